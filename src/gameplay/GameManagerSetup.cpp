// Level, vehicle and farmer set-up; getting in and out; the engine.
#include "gameplay/GameManager.h"

#include "gameplay/GameManagerDetail.h"
#include "gameplay/LevelInfo.h"
#include "gameplay/TimerController.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/services/CameraShaker.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSceneRegistry.h"

namespace furrow {

using gameplay_detail::Show;
using gameplay_detail::Sounds;

// ---------------------------------------------------------------- level set-up

void GameManager::SpawnLevel() {
    EnableEnvironment();
    if (selectedMode == 1) {
        EnableLevel(tugOfWarLevelsParentObj.Get());
        // The flag is set directly, without EnterExit, so cameras, listener and canvases are not
        // switched here. A later EnterExit replaces the value.
        hasEntered = true;  // tug of war starts in the vehicle
    } else if (selectedMode == 0) {
        EnableLevel(farmingLevelsParentObj.Get());
        hasEntered = false;
    } else {
        Log::Warning("GameManager: mode " + std::to_string(selectedMode) + " has no levels");
    }
}

void GameManager::EnableEnvironment() {
    // The end screens hide the environment through this second reference.
    selectedEnvironment = environmentObj;
    if (!environmentObj) return Missing("environmentObj");
    environmentObj->SetActive(true);
}

void GameManager::EnableLevel(Object* levelsParent) {
    if (!levelsParent)
        return Missing(selectedMode == 1 ? "tugOfWarLevelsParentObj" : "farmingLevelsParentObj");
    if (!levelsParent->ActiveSelf()) levelsParent->SetActive(true);
    // The level number is a child index. A negative one is caught before the cast, which would
    // turn it into a huge unsigned index.
    Object* level =
        levelNumber >= 0 ? levelsParent->Child(static_cast<std::size_t>(levelNumber)) : nullptr;
    if (!level) {
        Log::Warning("GameManager: level " + std::to_string(levelNumber) + " is outside the " +
                     std::to_string(levelsParent->ChildCount()) + " levels of mode " +
                     std::to_string(selectedMode));
        return;
    }
    // LevelSetup reads selectedLevel, so it has to be stored before that call.
    selectedLevel = level;
    level->SetActive(true);
    LevelSetup();
}

void GameManager::LevelSetup() {
    levelInfo = selectedLevel ? selectedLevel->GetComponent<LevelInfo>() : nullptr;
    if (!levelInfo) return Missing("the selected level's LevelInfo");
    useTimer = levelInfo->useTimer;
    if (!useTimer && timerContainer) timerContainer->SetActive(false);
    // One clock serves every timed level; each level says how long its own countdown is.
    if (TimerController* clock = timeController.Get(); useTimer && clock) {
        // Zero or less keeps the clock's own time, so a timed level without a countdown runs on
        // the scene's value.
        if (levelInfo->countdownSeconds > 0.0f) {
            clock->time = levelInfo->countdownSeconds;
            clock->useSeconds = true;
        }
    }
}

// Needs SpawnLevel to have run, because the spawn point comes from levelInfo. Without a spawn
// point the paint is already applied, but selectedVehicle stays unset and no model is activated.
void GameManager::SpawnVehicle() {
    Object* parent = vehiclesParentObj.Get();
    if (!parent) return Missing("vehiclesParentObj");
    if (!parent->ActiveSelf()) parent->SetActive(true);
    const int model = PaintVehicle();
    Object* vehicle = model >= 0 ? parent->Child(static_cast<std::size_t>(model)) : nullptr;
    if (!vehicle) {
        Log::Warning("GameManager: vehicle model " + std::to_string(model) + " is outside the " +
                     std::to_string(parent->ChildCount()) + " models");
        return;
    }
    Object* spawn = levelInfo ? levelInfo->vehicleSpawnPosition.Get() : nullptr;
    if (!spawn) return Missing("the level's vehicleSpawnPosition");
    selectedVehicle = vehicle;
    // The model is placed before it is activated, so it does not first appear at its old spot.
    vehicle->SetPosition(spawn->Position());
    vehicle->SetRotation(spawn->Rotation());
    vehicle->SetActive(true);

    selectedVehicleController = vehicle->GetComponent<VehicleController>();
    vehicleAudioListener =
        vehicleMainCamera ? vehicleMainCamera->GetObject().GetComponent<AudioListener>() : nullptr;
    farmInteraction = vehicle->GetComponent<FarmInteractionBase>();
    if (!vehicleAudioListener) Missing("the audio listener on vehicleMainCamera");
    if (!farmInteraction) Missing("the selected vehicle's FarmInteraction");

    if (VehicleController* controller = selectedVehicleController.Get()) {
        // The controller's volumes are saved before anything mutes it. Muting overwrites them with
        // zeros, and RestoreVehicleVolume can bring back only what is kept here.
        selectedVehicleIdleVolume = controller->engineIdleVolume;
        selectedVehicleMinVolume = controller->engineMinVolume;
        selectedVehicleMaxVolume = controller->engineMaxVolume;
        if (RigidBody* body = controller->Rigid()) body->Sleep();
    } else {
        Missing("the selected vehicle's VehicleController");
    }

    // Only tug of war changes the chase camera; farming keeps the settings the scene gave it.
    if (selectedMode == 1) {
        if (VehicleCamera* camera = vehicleCamera.Get()) {
            camera->tpsDistance = 15.0f;
            camera->tpsHeight = 4.0f;
            camera->useOrbitInTPSCameraMode = false;
            camera->tpsLockY = false;
            camera->tpsOffset = {0.0f, 0.0f, -6.0f};
            camera->useOrbitReset = false;
        } else {
            Missing("vehicleCamera");
        }
    }
}

// Garage vehicles 0..3 are two models in two paint schemes each.
int GameManager::PaintVehicle() {
    // Vehicles 0 and 2 share model 0 and differ by one paint set; 1 and 3 share model 1, which
    // takes two sets each. Any other index is left unpainted and its lowest bit picks the model: 6
    // gives model 0, 7 gives model 1, and a negative index also gives 0 or 1.
    switch (vehicleNumber) {
        case 0:
            ApplyPaint(0);
            return 0;
        case 1:
            ApplyPaint(2);
            ApplyPaint(3);
            return 1;
        case 2:
            ApplyPaint(1);
            return 0;
        case 3:
            ApplyPaint(4);
            ApplyPaint(5);
            return 1;
        default:
            return vehicleNumber & 1;
    }
}

void GameManager::ApplyPaint(int paintSet) {
    // Only the upper end is checked, so callers must pass a set of 0 or more; PaintVehicle uses 0
    // to 5.
    if (paintSet >= static_cast<int>(textureMaterialScriptables.size())) {
        Log::Warning("GameManager: paint set " + std::to_string(paintSet) + " is outside the " +
                     std::to_string(textureMaterialScriptables.size()) + " paint sets");
        return;
    }
    const TextureMaterialSO* paint =
        textureMaterialScriptables[static_cast<std::size_t>(paintSet)].Get();
    if (!paint || !paint->material) return Missing("a paint set's material");
    // The paint goes onto the material, not the model, so vehicles sharing a model show whichever
    // set was applied last.
    paint->material->mainTexture = paint->texture2D;
}

void GameManager::SpawnFarmer() {
    Object* spawn = levelInfo ? levelInfo->characterSpawnPosition.Get() : nullptr;
    // A level without a farmer's spawn point is accepted silently. EnterExit is then not called,
    // and hasEntered keeps the value SpawnLevel chose.
    if (!spawn) return;
    if (Object* farmer = characterObj.Get()) {
        farmer->SetPosition(spawn->Position());
        farmer->SetRotation(spawn->Rotation());
        farmer->SetActive(true);
    } else {
        Missing("characterObj");
    }
    // Runs even when the farmer is missing, so the driving view is off and the engine stopped at
    // the start. SpawnVehicle has to come first, as the listener, the rigid body and the
    // controller used here are found there.
    EnterExit(false);
}

void GameManager::EnterExit(bool _enter) {
    hasEntered = _enter;
    if (Camera* camera = vehicleMainCamera.Get()) camera->SetEnabled(_enter);
    if (AudioListener* listener = vehicleAudioListener.Get()) listener->SetEnabled(_enter);
    Show(vehicleCanvas, _enter);
    Show(characterCanvas, !_enter);
    Object* farmer = characterObj.Get();
    if (_enter) {
        if (farmer) {
            // Hidden but attached, the farmer travels with the vehicle, which is what lets him
            // step out where it stopped.
            farmer->SetParent(selectedVehicle.Get(), true);
            farmer->SetActive(false);
        }
        // Getting in frees the body but leaves the engine as it is; starting it is left to the
        // start button.
        SetVehicleConstraints(RigidbodyConstraints::None);
    } else {
        // Back at the root the farmer stands where the vehicle carried him.
        if (farmer) {
            farmer->SetParent(nullptr, true);
            farmer->SetActive(true);
        }
        // An empty vehicle can still move along its axes but cannot turn or tip over.
        SetVehicleConstraints(RigidbodyConstraints::FreezeRotation);
        ToggleVehicleEngine(false);
    }
}

void GameManager::SetVehicleConstraints(RigidbodyConstraints constraints) {
    VehicleController* controller = selectedVehicleController.Get();
    RigidBody* body = controller ? controller->Rigid() : nullptr;
    if (!body) return Missing("the selected vehicle's rigid body");
    body->SetConstraints(constraints);
}

// The two buttons are kept opposite, so one of them is offered at a time. They switch even when
// there is no controller.
void GameManager::ToggleVehicleEngine(bool _state) {
    Show(enginestartButton, !_state);
    Show(engineStopButton, _state);
    VehicleController* controller = selectedVehicleController.Get();
    if (_state) {
        if (controller) controller->StartEngine(true);
        RestoreVehicleVolume();
    } else {
        if (controller) controller->KillEngine();
        // Stopping also mutes the controller, so the start branch has to restore the saved
        // volumes.
        VehicleVolume(0.0f, 0.0f, 0.0f);
    }
}

void GameManager::OnEngineStartButton() {
    if (SoundManager* sm = Sounds(GetWorld())) sm->PlayOnButtonSound();
    StartSequence(StartVehicleEngine());
}

Sequence GameManager::StartVehicleEngine() {
    // None takes the level's screens down while the engine cranks; Resume brings play back after
    // the wait.
    state = GameplayScreens::None;
    UpdateGameplayState();
    Show(enginestartButton, false);
    // The shake is optional: without a registry, an active camera or a shaker on it, the engine
    // starts all the same.
    if (Camera* camera = sceneManager ? sceneManager->ActiveMainCamera() : nullptr)
        if (auto* shaker = camera->GetObject().GetComponent<CameraShaker>())
            shaker->ShakeOnce(2.5f, 5.0f, 0.5f, 0.5f);
    if (SoundManager* sm = Sounds(GetWorld())) sm->PlayEngineStartSound();
    co_await Wait(1.5);
    ToggleVehicleEngine(true);
    Show(engineStopButton, true);
    state = GameplayScreens::Resume;
    UpdateGameplayState();
    Show(controls, true);
    SetVehicleConstraints(RigidbodyConstraints::None);
    RestoreVehicleVolume();
}

void GameManager::OnEngineStopButton() {
    // Freezing X and Z stops the vehicle rolling away, while Y stays free so it can settle on the
    // ground. Starting the engine, getting in or out, or closing an objective box in the vehicle
    // outside a cutscene replaces this.
    SetVehicleConstraints(RigidbodyConstraints::FreezePositionX |
                          RigidbodyConstraints::FreezePositionZ);
    Show(controls, false);
    state = GameplayScreens::Resume;
    UpdateGameplayState();
    ToggleVehicleEngine(false);
}

void GameManager::VehicleVolume(float _idle, float _min, float _max) {
    VehicleController* controller = selectedVehicleController.Get();
    if (!controller) return Missing("the selected vehicle's VehicleController");
    // Only the controller's values change, not the saved ones, so a mute can be undone.
    controller->engineIdleVolume = _idle;
    controller->engineMinVolume = _min;
    controller->engineMaxVolume = _max;
}

void GameManager::RestoreVehicleVolume() {
    VehicleVolume(selectedVehicleIdleVolume, selectedVehicleMinVolume, selectedVehicleMaxVolume);
}

void GameManager::SetVehicleTransform(Object* _transform) {
    Object* vehicle = selectedVehicle.Get();
    if (!_transform) return Missing("SetVehicleTransform's point");
    if (!vehicle) return Missing("selectedVehicle");
    const glm::vec3 point = _transform->Position();
    // Height is kept from the vehicle, not the point: a vehicle at height 1.2 sent to (10, 0, 30)
    // lands at (10, 1.2, 30).
    vehicle->SetPosition({point.x, vehicle->Position().y, point.z});
    vehicle->SetEulerAngles(_transform->EulerAngles());
    VehicleController* controller = selectedVehicleController.Get();
    if (RigidBody* body = controller ? controller->Rigid() : nullptr) {
        // Moving the object does not stop its body; without clearing both velocities it would
        // carry its old speed and spin on from the new place.
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
        body->Sleep();
    }
}

}  // namespace furrow
