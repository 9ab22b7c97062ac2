#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace furrow {

// A reference a scene had to set and left empty, or a value out of range: one log line per
// component and problem (a bit of the component's own flags), naming the object; afterwards
// the operation skips it quietly.
inline void ReportOnce(std::uint32_t& reported, int bit, const Component& who,
                       const std::string& what) {
    const std::uint32_t mask = 1u << bit;
    if (reported & mask) return;
    reported |= mask;
    Log::Warning(what + " (" + who.GetObject().Path() + ")");
}

}  // namespace furrow
