/*
 * Gathers the front end's registration calls behind one function, so a caller needs a single
 * header instead of one for each screen and helper.
 */
#include "frontend/Frontend.h"

#include "frontend/AnimationHelpers.h"
#include "frontend/LevelSelect.h"
#include "frontend/Loading.h"
#include "frontend/MenuButtonController.h"
#include "frontend/MenuManager.h"
#include "frontend/MenuScreens.h"
#include "frontend/SceneLoaders.h"

namespace furrow {

void RegisterFrontendTypes() {
    RegisterMenuScreenTypes();
    RegisterMenuManagerTypes();
    RegisterMenuButtonTypes();
    RegisterLevelSelectTypes();
    RegisterLoadingTypes();
    RegisterSceneLoaderTypes();
    RegisterAnimationHelperTypes();
}

}  // namespace furrow
