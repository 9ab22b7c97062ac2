// A scene file: built, and when it loads, run for a few frames with every system of the game.
#include <cstdlib>

#include "FuzzSupport.h"
#include "app/GameSystems.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/World.h"

using namespace furrow;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No sound device: opening one for every input was most of an execution. The sound system
    // runs on its silent backend, as on a machine without sound.
    ::setenv("ALSOFT_DRIVERS", "none", 1);
    fuzz::MaybeWriteDictionary(
        {"\"objects\":", "\"children\":", "\"components\":", "\"prefab\":", "\"overrides\":",
         "\"fields\":", "\"id\":", "\"type\":", "\"target\":", "\"op\":", "\"arg\":", "prefabs/"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& assets = fuzz::ScratchAssets();
    World world(assets);  // new for each input: nothing carries over
    GameSystems systems(world, fuzz::ScratchRoot() / "data", nullptr,
                        std::make_unique<NullRenderDevice>(), 0);
    fuzz::WriteFile(assets->Root() / "scenes/fuzz.scene.json", data, size);
    fuzz::ForgetInputLoads(*assets);
    std::vector<std::string> errors;
    { auto roots = BuildSceneTree(world, "scenes/fuzz.scene.json", errors); }
    fuzz::CheckErrors(errors);
    if (errors.empty() && world.LoadSceneFileNow("scenes/fuzz.scene.json"))
        for (int i = 0; i < 3; ++i) world.Step(0.02f);
    return 0;
}
