#pragma once

#include <vector>

#include "gameplay/FarmingParts.h"
#include "platform/engine/Object.h"

namespace furrow {

// The vehicle's side of farming: the implements mounted on this vehicle. Only what the level
// set-up needs so far; the field entrance and the tool hand-over come with the farming code.
class FarmInteraction : public FarmInteractionBase {
public:
    std::vector<Ref<Object>> farmingTools;  // implements mounted on this vehicle, inactive at first
    bool hasShown = false;                  // the field-entrance message has been shown
};

// The level's implement pick-up point. Only the marker and the trigger object that the level
// start switches off so far.
class ToolActivator : public ToolActivatorBase {
public:
    Ref<Object> particleObj;  // optional marker effect around the pick-up point
    Ref<Object> trigger;      // optional; carries the pick-up trigger volume

    Object* ParticleObj() const override { return particleObj.Get(); }
    Object* Trigger() const override { return trigger.Get(); }
};

// Registers FarmInteraction and ToolActivator, once per process.
void RegisterFarmInteractionTypes();

}  // namespace furrow
