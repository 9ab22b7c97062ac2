#pragma once

// Shared by the files that implement GameManager; not for other code.
#include "platform/engine/Object.h"
#include "settings_audio/SoundManager.h"

namespace furrow::gameplay_detail {

inline void Show(const Ref<Object>& object, bool active) {
    if (Object* o = object.Get()) o->SetActive(active);
}

inline SoundManager* Sounds() {
    return SoundManager::Instance();
}

}  // namespace furrow::gameplay_detail
