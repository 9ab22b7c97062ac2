#include "farming/FarmInteraction.h"

#include "platform/engine/Reflection.h"

namespace furrow {

void RegisterFarmInteractionTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterType<FarmInteraction>("FarmInteraction")
        .Field("farmingTools", &FarmInteraction::farmingTools)
        .Field("hasShown", &FarmInteraction::hasShown);
    RegisterType<ToolActivator>("ToolActivator")
        .Field("particleObj", &ToolActivator::particleObj)
        .Field("trigger", &ToolActivator::trigger);
}

}  // namespace furrow
