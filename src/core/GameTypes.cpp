#include "core/GameTypes.h"

#include "core/MovePathUpdateManager.h"

namespace furrow {

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterCoreTypes();
}

}  // namespace furrow
