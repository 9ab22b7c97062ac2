/*
 * Trigger reactions for three separate components. Entering the vehicle marks the session as
 * entered through the game manager, then switches the level's objects from the approach to the
 * tool step. The other two act on whatever enters them: one switches animated objects off, the
 * other moves objects back to a fixed spot. They share no state, and each returns early when what
 * it needs is absent.
 */
#include "farming/VehicleEnter.h"

#include "farming/FarmInteraction.h"
#include "farming/FarmingDetail.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelInfo.h"
#include "platform/animation/Animator.h"
#include "platform/character/CharacterMovement.h"
#include "platform/physics/Collider.h"

namespace furrow {

using farming_detail::Show;

namespace {

// Tells the missing pieces apart in reported_, so reporting one does not silence another.
enum Problem { kNoController, kNoToolActivator, kNoDialogue };

}  // namespace

void VehicleEnter::OnTriggerEnter(Collider* other) {
    if (!other || !other->GetObject().GetComponent<CharacterMovement>()) return;  // not the farmer
    GameManager* gm = GameManager::GetInstance(GetWorld());
    if (!gm)
        return ReportOnce(reported_, kNoController, *this, "VehicleEnter: no session controller");
    gm->hasEntered = true;
    gm->DisplayVintage(gm->greenSplash);
    gm->EnterExit(true);
    Show(driver, true);
    LevelInfo* level = gm->levelInfo.Get();
    // Without a level the farmer is still in and the driver shown; only the level's own changes
    // are skipped.
    if (!level) return;
    Show(level->enterParticles, false);
    if (const ToolActivatorBase* tool = level->toolActivator.Get()) {
        if (Object* marker = tool->ParticleObj()) marker->SetActive(true);
        if (Object* trigger = tool->Trigger()) trigger->SetActive(true);
    } else {
        ReportOnce(reported_, kNoToolActivator, *this,
                   "VehicleEnter: the level has no toolActivator");
    }
    Show(level->preToolLR, true);
    // An empty line still counts: only a missing asset shows nothing.
    if (const DialogueSO* lines = level->dialogueSO.Get())
        gm->DisplayDialogue(lines->vehicleEnterDialogue);
    else
        ReportOnce(reported_, kNoDialogue, *this, "VehicleEnter: the level has no dialogueSO");
}

void TractorDisabler::OnTriggerEnter(Collider* other) {
    if (!other) return;
    Object& o = other->GetObject();
    auto* animator = o.GetComponent<Animator>();
    if (!animator) return;
    m_Animator = animator;
    o.SetActive(false);
}

void Reseter::OnTriggerEnter(Collider* other) {
    if (!target || !other) return;
    Object& o = other->GetObject();
    target = &o;
    // glm takes w first, so this quaternion is the identity: no rotation.
    o.SetPositionAndRotation({0.0f, 2.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

}  // namespace furrow
