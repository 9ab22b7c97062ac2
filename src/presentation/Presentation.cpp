#include "presentation/Presentation.h"

namespace furrow {

void RegisterCustomEventsType();

void RegisterPresentationTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterCustomEventsType();
}

}  // namespace furrow
