/*
 * Turns trigger contacts and field-complete events into the working effects of an implement. On
 * its first run it copies camera and engine values from its asset into the session's selected
 * vehicle. After that, entering or leaving a "Farm" collider switches the effects and the progress
 * bar, while either FarmableCell event shuts the effects down through DisableEffects. The event
 * subscriptions last only while the tool is enabled.
 */
#include "farming/FarmingTool.h"

#include "farming/FarmableCell.h"
#include "farming/FarmingDetail.h"
#include "gameplay/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ClipAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace furrow {

using farming_detail::Show;

namespace {

// Keys for ReportOnce. The first three end OnFirstRun; kNoCamera is reported and the setup goes
// on.
enum Problem { kNoController, kNoAsset, kNoVehicle, kNoCamera };

// A null collider counts as not a farm, so both trigger handlers can pass theirs straight in.
bool IsFarm(const Collider* other) {
    return other && other->GetObject().CompareTag("Farm");
}

void ShowBar(GameManager* gm) {
    if (Slider* bar = gm ? gm->farmingProgress.Get() : nullptr) bar->GetObject().SetActive(true);
}

void HideBar(GameManager* gm) {
    if (Slider* bar = gm ? gm->farmingProgress.Get() : nullptr) bar->GetObject().SetActive(false);
}

}  // namespace

furrow::Animator* FarmingTool::Animator() const {
    return _animator.Get();
}

void FarmingTool::PlayAnimation(std::string state) {
    if (furrow::Animator* animator = _animator.Get()) animator->Play(state);
}

void FarmingTool::OnEnabled() {
    // The callbacks capture this, so OnDisabled must drop both subscriptions. The events are
    // static: completion of any field reaches every enabled tool.
    onFarmable_ = FarmableCell::OnFarmable.Listen([this] { DisableEffects(); });
    onFarmCollectible_ = FarmableCell::OnFarmCollectible.Listen([this] { DisableEffects(); });
}

void FarmingTool::OnDisabled() {
    onFarmable_.Reset();
    onFarmCollectible_.Reset();
}

// The vehicle takes this implement's pull and camera.
void FarmingTool::OnFirstRun() {
    gameManager = GameManager::GetInstance(GetWorld());
    GameManager* gm = gameManager.Get();
    // All three lookups come before the first write, so a missing controller, asset or vehicle
    // leaves the vehicle's values untouched.
    if (!gm)
        return ReportOnce(reported_, kNoController, *this, "FarmingTool: no session controller");
    const EngineCameraSO* values = _engineCameraSO.Get();
    if (!values)
        return ReportOnce(reported_, kNoAsset, *this, "FarmingTool: _engineCameraSO is not set");
    VehicleController* vehicle = gm->selectedVehicleController.Get();
    if (!vehicle)
        return ReportOnce(reported_, kNoVehicle, *this,
                          "FarmingTool: no selected vehicle controller");
    vehicle->tpsDistance = values->cameraTPSDistance;
    vehicle->tpsHeight = values->cameraTPSHeight;
    if (VehicleCamera* camera = gm->vehicleCamera.Get())
        camera->SetTarget(vehicle);
    else
        ReportOnce(reported_, kNoCamera, *this, "FarmingTool: the vehicle camera is not set");
    // One vector carries two engine values: x is the torque, y the RPM it belongs to. For example,
    // (600, 1500) sets maxEngineTorque 600 and maxEngineTorqueAtRPM 1500.
    vehicle->maxEngineTorque = values->maxEngineTorque.x;
    vehicle->maxEngineTorqueAtRPM = values->maxEngineTorque.y;
}

void FarmingTool::OnTriggerEnter(Collider* other) {
    if (!IsFarm(other)) return;
    if (AudioSource* a = _audioSource.Get()) a->Play();
    if (ParticleSystem* p = _particleSystem.Get()) p->Play();
    if (ClipAnimation* clip = _animation.Get()) clip->SetEnabled(true);
    Show(_lineRenderers, true);
    Show(_particlesContainer, true);
    if (playAnimatorAnimationInFarm) PlayAnimation(animationName);
    // Looked up again rather than read from gameManager, so the bar does not depend on OnFirstRun
    // having found a controller.
    ShowBar(GameManager::GetInstance(GetWorld()));
}

// Leaving keeps the line effects on; finishing the field turns them off.
void FarmingTool::OnTriggerLeave(Collider* other) {
    if (!IsFarm(other)) return;
    if (AudioSource* a = _audioSource.Get()) a->Stop();
    if (ParticleSystem* p = _particleSystem.Get()) p->Stop();
    if (ClipAnimation* clip = _animation.Get()) clip->SetEnabled(false);
    Show(_particlesContainer, false);
    HideBar(GameManager::GetInstance(GetWorld()));
}

// Leaves the progress bar and the animator's state alone; within this class only OnTriggerLeave
// hides the bar.
void FarmingTool::DisableEffects() {
    if (AudioSource* a = _audioSource.Get()) a->Stop();
    if (ParticleSystem* p = _particleSystem.Get()) p->Stop();
    if (ClipAnimation* clip = _animation.Get()) clip->SetEnabled(false);
    Show(_lineRenderers, false);
    Show(_particlesContainer, false);
}

}  // namespace furrow
