#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Fields.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

// The data assets the game is configured with. Scenes refer to them by file; each file is
// loaded once per process and shared, and what the game writes into one stays in memory.
namespace furrow {

// The player's choices, handed from the menu scene to the level scene.
struct SetupSO {
    FURROW_FIELDS(SetupSO);
    static constexpr bool kIsRecord = true;
    FURROW_FIELD(int, sVehicleIndex) = 0;  // garage vehicle chosen for play
    // 0 farming, 1 tug of war; index into each scene's mode list
    FURROW_FIELD(int, sModeIndex) = 0;
    FURROW_FIELD(int, sLevelIndex) = 0;  // level within the mode
};

// One mode's level list.
struct LevelSelectSO {
    FURROW_FIELDS(LevelSelectSO);
    static constexpr bool kIsRecord = true;
    FURROW_FIELD(int, totalLevels) = 0;          // number of levels of the mode
    FURROW_FIELD(bool, useLevelStatus) = false;  // level buttons show played and current marks
    FURROW_FIELD(bool, hasSeparateLevelNumber) = false;
    FURROW_FIELD(int, levelNumberChildCount) = 0;  // child index of the level-number text
    FURROW_FIELD(bool, hasLevelLock) = false;
    FURROW_FIELD(int, levelLockChildCount) = 0;  // child index of the lock
    FURROW_FIELD(bool, hasCurrentLevel) = false;
    FURROW_FIELD(int, currentLevelChildCount) = 0;  // child index of the current-level mark
    FURROW_FIELD(bool, hasLevelComplete) = false;
    FURROW_FIELD(int, levelCompleteChildCount) = 0;  // child index of the completed mark
    // Normalised scroll distance between two scroll sounds
    FURROW_FIELD(float, scrollSoundDelay) = 0.0f;
    FURROW_FIELD(float, ContentLeft) = 0.0f;   // left offset of the list content, reference pixels
    FURROW_FIELD(float, ContentRight) = 0.0f;  // right offset of the list content, reference pixels
    FURROW_FIELD(std::string, prefName);       // the mode's progress key in the preference store
    FURROW_FIELD(int, levelForm) = 0;          // run-time copy of the stored progress
    // Coins a win of level i pays; none: the scene's amount
    FURROW_FIELD(std::vector<int>, levelRewards);
    FURROW_FIELD(bool, hasLevelReward) = false;
    // Child index of the reward text on each level button
    FURROW_FIELD(int, levelRewardChildCount) = 0;
};

// The coins a win of the level pays by the mode's list: nothing for a level past the list or an
// entry below zero (the scene's own amount is paid then).
std::optional<int> LevelReward(const LevelSelectSO& mode, int level);

// One garage vehicle's ratings and price.
struct VehicleSpecsSO {
    FURROW_FIELDS(VehicleSpecsSO);
    static constexpr bool kIsRecord = true;
    FURROW_FIELD(float, vehicleSpeed) = 0.0f;         // rating 0..100
    FURROW_FIELD(float, vehicleAcceleration) = 0.0f;  // rating 0..100
    FURROW_FIELD(float, vehicleBraking) = 0.0f;       // rating 0..100
    FURROW_FIELD(float, vehicleHandling) = 0.0f;      // rating 0..100
    FURROW_FIELD(int, vehiclePrice) = 0;              // coins
};

// One farming tool's settings for the vehicle that carries it.
struct EngineCameraSO {
    FURROW_FIELDS(EngineCameraSO);
    static constexpr bool kIsRecord = true;
    FURROW_FIELD(int, toolIndex) = 0;  // position among the pick-up point's and the vehicle's tools
    // X: max torque (N m), y: at engine speed (rpm)
    FURROW_FIELD(glm::vec2, maxEngineTorque){0.0f};
    FURROW_FIELD(float, cameraTPSDistance) = 0.0f;  // metres behind the vehicle
    FURROW_FIELD(float, cameraTPSHeight) = 0.0f;    // metres above the vehicle
};

// The objective lines of one level.
struct DialogueSO {
    FURROW_FIELDS(DialogueSO);
    static constexpr bool kIsRecord = true;
    FURROW_FIELD(std::string, startDialogue);
    FURROW_FIELD(std::string, vehicleEnterDialogue);
    FURROW_FIELD(std::string, machineAttachedDialogue);
    FURROW_FIELD(std::string, fieldEnterDialogue);
    FURROW_FIELD(std::string, cargoDeliveryDialogue);
};

// A paint: the texture set as the material's main texture when a vehicle spawns.
struct TextureMaterialSO {
    FURROW_FIELDS(TextureMaterialSO);
    static constexpr bool kIsRecord = true;
    FURROW_FIELD(Asset<Texture>, texture2D);
    FURROW_FIELD(Asset<Material>, material);
};

void RegisterGameDataTypes();

}  // namespace furrow
