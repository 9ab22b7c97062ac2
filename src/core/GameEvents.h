#pragma once

#include "platform/engine/Events.h"

namespace furrow {

// Static events raised in one game folder and heard in another. They live here so that the
// two folders need not include each other; the raising class names them as its own.
struct GameEvents {
    // A purchase in the garage has lowered and stored the coin total.
    static inline StaticEvent OnCoinsCharged;
};

}  // namespace furrow
