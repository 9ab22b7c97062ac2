/*
 * Ends a level by one of two routes that meet in SimpleLevelWin::LevelWin. A field-complete event
 * makes FinishFarming refresh its cell list, change each cell and call the win beside it after
 * each one. Without a FinishFarming on the object, an implement entering the trigger freezes the
 * vehicle, plays its animation and reaches the same win after a wait. LevelWin then stops the
 * vehicle and passes control to the GameManager.
 */
#include "farming/FinishFarming.h"

#include "farming/FarmableCell.h"
#include "farming/FarmingDetail.h"
#include "farming/FarmingTool.h"
#include "farming/GridGenerator.h"
#include "gameplay/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"

namespace furrow {

namespace {

// Used by SimpleLevelWin: kNoController ends the call, while kNoVehicle is reported and the win
// still goes ahead.
enum Problem { kNoController, kNoVehicle };

}  // namespace

// ---------------------------------------------------------------- FinishFarming

void FinishFarming::OnEnabled() {
    onFarmable_ = FarmableCell::OnFarmable.Listen([this] { FarmingSimpleComplete(); });
    onFarmCollectible_ =
        FarmableCell::OnFarmCollectible.Listen([this] { FarmingCollectibleComplete(); });
}

void FinishFarming::OnDisabled() {
    onFarmable_.Reset();
    onFarmCollectible_.Reset();
}

// Overwrites cell with the grid's current list on every event. True means only that a grid exists:
// with an empty list the passes loop zero times and call no win.
bool FinishFarming::TakeCells() {
    gridGenerator = GetObject().GetComponent<GridGenerator>();
    if (!gridGenerator) return false;  // not a field: the events are someone else's
    cell = gridGenerator->Grids();
    return true;
}

// Every raise repeats the whole pass; the win inside is paid once by the session.
void FinishFarming::FarmingSimpleComplete() {
    if (!TakeCells()) return;
    const Ref<FinishFarming> self(this);
    // A nested event would run TakeCells and reassign cell, invalidating a loop over the member
    // itself; the local copy keeps this pass stable.
    const std::vector<Ref<Object>> cells = cell;  // a win may raise the events again
    for (const Ref<Object>& c : cells) {
        Object* o = c.Get();
        BoxCollider* box = o ? o->GetComponent<BoxCollider>() : nullptr;
        if (!box) return;  // the cells after it stay as they are
        box->SetEnabled(false);
        // The template's child order matters: child 0 is the look hidden here, child 1 the one
        // shown.
        if (Object* upper = o->Child(0)) upper->SetActive(false);
        if (Object* below = o->Child(1)) below->SetActive(true);
        if (auto* win = GetObject().GetComponent<SimpleLevelWin>()) win->LevelWin();
        if (!self) return;  // the win took the field down
    }
}

void FinishFarming::FarmingCollectibleComplete() {
    if (!TakeCells()) return;
    const Ref<FinishFarming> self(this);
    const std::vector<Ref<Object>> cells = cell;
    // Unlike the simple pass, a cell that no longer exists does not stop the loop and still calls
    // the win: three entries with the second one gone hide two cells and call LevelWin three
    // times.
    for (const Ref<Object>& c : cells) {
        if (Object* o = c.Get()) o->SetActive(false);
        if (auto* win = GetObject().GetComponent<SimpleLevelWin>()) win->LevelWin();
        if (!self) return;
    }
}

// ---------------------------------------------------------------- SimpleLevelWin

void SimpleLevelWin::LevelWin() {
    gameManager = GameManager::GetInstance(GetWorld());
    GameManager* gm = gameManager.Get();
    if (!gm)
        return ReportOnce(reported_, kNoController, *this, "SimpleLevelWin: no session controller");
    VehicleController* vehicle = gm->selectedVehicleController.Get();
    if (vehicle)
        vehicle->SetCanControl(false);
    else
        ReportOnce(reported_, kNoVehicle, *this, "SimpleLevelWin: no selected vehicle controller");
    // Set before the call below, so UpdateGameplayState runs with CutScene already in place.
    gm->state = GameplayScreens::CutScene;
    gm->UpdateGameplayState();
    if (RigidBody* body = vehicle ? vehicle->Rigid() : nullptr)
        body->SetConstraints(RigidbodyConstraints::FreezeAll);
    gm->LevelWin();
}

// No guard of its own: each entry of an implement starts another wait and another win.
void SimpleLevelWin::OnTriggerEnter(Collider* other) {
    if (GetObject().GetComponent<FinishFarming>()) return;  // a field wins by its events
    FarmingTool* tool = other ? other->GetObject().GetComponent<FarmingTool>() : nullptr;
    if (!tool) return;
    gameManager = GameManager::GetInstance(GetWorld());
    GameManager* gm = gameManager.Get();
    if (!gm)
        return ReportOnce(reported_, kNoController, *this, "SimpleLevelWin: no session controller");
    gm->DisplayVintage(gm->greenSplash);
    VehicleController* vehicle = gm->selectedVehicleController.Get();
    // Holds the vehicle still during the animation; its controls are switched off only later, in
    // LevelWin.
    if (RigidBody* body = vehicle ? vehicle->Rigid() : nullptr)
        body->SetConstraints(RigidbodyConstraints::FreezeAll);
    tool->PlayAnimation(tool->animationName);
    const Animator* animator = tool->Animator();
    // A current state of 2.5 seconds puts the win 2.5 seconds away; without an animator the wait
    // is 0.
    StartSequence(AnimationDisableDelay(animator ? animator->CurrentStateLength(0) : 0.0f));
}

// The delay is taken by value, so the coroutine keeps its own copy across the wait. LevelWin looks
// the controller and vehicle up again afterwards, so no pointer from the trigger is carried over.
Sequence SimpleLevelWin::AnimationDisableDelay(float seconds) {
    co_await Wait(seconds);
    LevelWin();
}

}  // namespace furrow
