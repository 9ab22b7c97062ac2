#pragma once

// Shared by the files that implement GameManager; not for other code.
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/services/Advertising.h"
#include "settings_audio/SoundManager.h"

namespace furrow::gameplay_detail {

inline void Show(const Ref<Object>& object, bool active) {
    if (Object* o = object.Get()) o->SetActive(active);
}

inline SoundManager* Sounds(World& world) {
    return SoundManager::Instance(world);
}

// The session's banner moves between two places: small top-left in play, small top over a
// screen that holds play (pause, the end screens, a cutscene).
inline void SwitchBanner(World& world, Banner hide, Banner show) {
    if (auto* ads = world.GetSystem<Advertising>()) {
        ads->HideBanner(hide);
        ads->ShowBanner(show);
    }
}

}  // namespace furrow::gameplay_detail
