/*
 * Runs two groups of type registrations behind a static flag, so later calls return at once.
 */
#include "presentation/Helpers.h"

#include "presentation/ProfileReader.h"
#include "presentation/SmallHelpers.h"

namespace furrow {

void RegisterPresentationHelperTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterSmallHelperTypes();
    RegisterProfileReaderTypes();
}

}  // namespace furrow
