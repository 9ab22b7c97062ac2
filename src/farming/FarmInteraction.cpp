#include "farming/FarmInteraction.h"

#include "platform/engine/Reflection.h"

namespace furrow {

void RegisterFarmInteractionTypes() {
    RegisterType<FarmInteraction>("FarmInteraction")
        .Field("farmingTools", &FarmInteraction::farmingTools)
        .Field("hasShown", &FarmInteraction::hasShown);
    RegisterType<ToolActivator>("ToolActivator")
        .Field("particleObj", &ToolActivator::particleObj)
        .Field("trigger", &ToolActivator::trigger);
}

}  // namespace furrow
