#pragma once

#include <cstdint>
#include <vector>

#include "core/GameData.h"
#include "gameplay/FarmingParts.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Object.h"

namespace furrow {

class GameManager;

// The vehicle's side of farming: the implements mounted on it and the field entrance. Entering
// a "Farm" volume hides the volume's first child (its marker), shows the progress bar and
// switches on the working collider of the implement at the level number; the first entry also
// shows the field line with a splash.
class FarmInteraction : public FarmInteractionBase {
public:
    // farmingTools and hasShown: see FarmInteractionBase.
    Ref<GameManager> gameManager;  // looked up on entry

protected:
    void OnTriggerEnter(Collider* other) override;

private:
    std::uint32_t reported_ = 0;
};

// The level's implement pick-up point. A vehicle entering its trigger is frozen and, 1.5 s
// later, carries the implement: the loose model goes, the mounted one shows, the field and the
// second guidance line appear and the vehicle is turned to a set heading.
class ToolActivator : public ToolActivatorBase {
public:
    FURROW_FIELDS(ToolActivator);
    // The implement picked up here; only its toolIndex is read
    FURROW_FIELD(Asset<EngineCameraSO>, toolSO);
    // The loose implement models of the level, by tool index
    FURROW_FIELD(std::vector<Ref<Object>>, tools);
    FURROW_FIELD(Ref<Object>, particleObj);  // optional marker effect around the pick-up point
    FURROW_FIELD(Ref<Object>, trigger);      // optional; carries the pick-up trigger volume
    // Yaw in degrees given to the vehicle after attaching
    FURROW_FIELD(float, rotationAfterTool) = 90.0f;
    FURROW_FIELD(Ref<FarmInteraction>, farmInteraction);  // the entering vehicle's
    // Copied from that vehicle's farmingTools
    FURROW_FIELD(std::vector<Ref<Object>>, toolsOnTractor);
    FURROW_FIELD(Ref<GameManager>, gameManager);  // looked up on entry
    FURROW_FIELD(bool, entered) = false;          // from the entry until the attachment is done

    Object* ParticleObj() const override { return particleObj.Get(); }
    Object* Trigger() const override { return trigger.Get(); }

protected:
    void OnTriggerEnter(Collider* other) override;

private:
    Sequence Delay();
    std::uint32_t reported_ = 0;
};

// Registers FarmInteraction and ToolActivator, once per process.
void RegisterFarmInteractionTypes();

}  // namespace furrow
