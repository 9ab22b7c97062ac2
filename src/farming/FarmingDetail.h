#pragma once

// Shared by the farming components; not for other code.
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace furrow::farming_detail {

inline void Show(const Ref<Object>& object, bool active) {
    if (Object* o = object.Get()) o->SetActive(active);
}

// A reference the scene had to set and left empty, or a value out of range: one log line per
// component and problem (bit), then the operation skips it quietly.
inline void ReportOnce(std::uint32_t& reported, int bit, const Component& who,
                       const std::string& what) {
    const std::uint32_t mask = 1u << bit;
    if (reported & mask) return;
    reported |= mask;
    Log::Debug(what + " (" + who.GetObject().Path() + ")");
}

}  // namespace furrow::farming_detail
