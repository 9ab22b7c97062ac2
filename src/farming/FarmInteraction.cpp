#include "farming/FarmInteraction.h"

#include "farming/FarmingDetail.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelInfo.h"
#include "platform/engine/Reflection.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/VehicleController.h"

namespace furrow {

using farming_detail::Show;

namespace {

// Bit positions for ReportOnce, which shifts 1 by them into a 32-bit mask, so values must stay
// below 32. kNoDialogue is 4 and occupies mask value 16.
enum Problem { kNoController, kToolOutOfRange, kNoToolSO, kNoLevel, kNoDialogue, kNoArea };

// A vehicle carries its FarmInteraction on the object of its body; a collider may sit on a
// child of it.
FarmInteraction* VehicleOf(const Collider& other) {
    // The collider's own object is tried first; the body is the fallback, and a collider without
    // one yields null, which the caller takes as not a vehicle.
    if (auto* f = other.GetObject().GetComponent<FarmInteraction>()) return f;
    const RigidBody* body = other.AttachedRigidBody();
    return body ? body->GetObject().GetComponent<FarmInteraction>() : nullptr;
}

// Does nothing when the session has no selected vehicle or the vehicle has no body.
void FreezeVehicle(GameManager& gm) {
    VehicleController* vehicle = gm.selectedVehicleController.Get();
    if (RigidBody* body = vehicle ? vehicle->Rigid() : nullptr)
        body->SetConstraints(RigidbodyConstraints::FreezeAll);
}

}  // namespace

// ---------------------------------------------------------------- the field entrance

void FarmInteraction::OnTriggerEnter(Collider* other) {
    if (!other || !other->GetObject().CompareTag("Farm")) return;
    gameManager = GameManager::GetInstance(GetWorld());
    GameManager* gm = gameManager.Get();
    if (!gm)
        return ReportOnce(reported_, kNoController, *this,
                          "FarmInteraction: no session controller");
    if (Object* marker = other->GetObject().Child(0)) marker->SetActive(false);
    if (Slider* bar = gm->farmingProgress.Get()) bar->GetObject().SetActive(true);
    // Indexed by the level number here, by the asset's tool index when attaching: the scenes
    // put each level's implement at its level's position.
    if (const FarmInteractionBase* vehicle = gm->farmInteraction.Get()) {
        const int level = gm->levelNumber;
        if (level >= 0 && level < static_cast<int>(vehicle->farmingTools.size())) {
            Object* tool = vehicle->farmingTools[static_cast<std::size_t>(level)].Get();
            if (auto* working = tool ? tool->GetComponent<BoxCollider>() : nullptr)
                working->SetEnabled(true);
        } else {
            ReportOnce(reported_, kToolOutOfRange, *this,
                       "FarmInteraction: level " + std::to_string(level) + " is outside the " +
                           std::to_string(vehicle->farmingTools.size()) + " farming tools");
        }
    }
    if (hasShown) return;
    hasShown = true;
    gm->DisplayVintage(gm->greenSplash);
    const LevelInfo* level = gm->levelInfo.Get();
    // The line to the field has led there, wherever the field was entered: it would go on
    // pointing at its last point across the work.
    if (level) Show(level->postToolLR, false);
    if (const DialogueSO* lines = level ? level->dialogueSO.Get() : nullptr)
        gm->DisplayDialogue(lines->fieldEnterDialogue);
    else
        ReportOnce(reported_, kNoDialogue, *this, "FarmInteraction: the level has no dialogueSO");
}

// ---------------------------------------------------------------- the pick-up point

void ToolActivator::OnTriggerEnter(Collider* other) {
    if (!other) return;
    FarmInteraction* vehicle = VehicleOf(*other);
    farmInteraction = vehicle;
    if (!vehicle || entered) return;
    entered = true;
    gameManager = GameManager::GetInstance(GetWorld());
    GameManager* gm = gameManager.Get();
    if (!gm)
        return ReportOnce(reported_, kNoController, *this, "ToolActivator: no session controller");
    gm->DisplayVintage(gm->greenSplash);
    const LevelInfo* level = gm->levelInfo.Get();
    if (const DialogueSO* lines = level ? level->dialogueSO.Get() : nullptr)
        gm->DisplayDialogue(lines->machineAttachedDialogue);
    else
        ReportOnce(reported_, kNoDialogue, *this, "ToolActivator: the level has no dialogueSO");
    toolsOnTractor = vehicle->farmingTools;
    // Frozen from here on; closing the dialogue box frees it again.
    FreezeVehicle(*gm);
    StartSequence(Delay());
}

Sequence ToolActivator::Delay() {
    co_await Wait(1.5);
    GameManager* gm = gameManager.Get();
    const EngineCameraSO* tool = toolSO.Get();
    if (!tool) ReportOnce(reported_, kNoToolSO, *this, "ToolActivator: toolSO is not set");
    const int index = tool ? tool->toolIndex : -1;
    auto inside = [index](const std::vector<Ref<Object>>& list) {
        return index >= 0 && index < static_cast<int>(list.size());
    };
    if (tool && (!inside(tools) || !inside(toolsOnTractor)))
        ReportOnce(reported_, kToolOutOfRange, *this,
                   "ToolActivator: tool index " + std::to_string(index) + " is outside the " +
                       std::to_string(tools.size()) + " loose and " +
                       std::to_string(toolsOnTractor.size()) + " mounted tools");
    if (inside(tools)) Show(tools[static_cast<std::size_t>(index)], false);
    if (inside(toolsOnTractor)) Show(toolsOnTractor[static_cast<std::size_t>(index)], true);
    const LevelInfo* level = gm ? gm->levelInfo.Get() : nullptr;
    if (level) {
        if (level->farmingArea)
            Show(level->farmingArea, true);
        else
            ReportOnce(reported_, kNoArea, *this, "ToolActivator: the level has no farmingArea");
        // The line to the tool has led there; only the one to the field goes on.
        Show(level->preToolLR, false);
        Show(level->postToolLR, true);
    } else {
        ReportOnce(reported_, kNoLevel, *this, "ToolActivator: the session has no level");
    }
    if (Object* vehicle = gm ? gm->selectedVehicle.Get() : nullptr)
        vehicle->SetEulerAngles({0.0f, rotationAfterTool, 0.0f});
    Show(particleObj, false);
    Show(trigger, false);
    entered = false;
}

void RegisterFarmInteractionTypes() {
    // Listed here, not declared with FURROW_FIELD: files give the base's two fields around the
    // class's own one, an order that declarations in two classes cannot have.
    RegisterType<FarmInteraction>("FarmInteraction")
        .Field("farmingTools", &FarmInteraction::farmingTools)
        .Field("gameManager", &FarmInteraction::gameManager)
        .Field("hasShown", &FarmInteraction::hasShown);
    RegisterType<ToolActivator>("ToolActivator");
}

}  // namespace furrow
