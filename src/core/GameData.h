#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Assets.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

// The data assets the game is configured with. Scenes refer to them by file; each file is
// loaded once per process and shared, and what the game writes into one stays in memory.
namespace furrow {

// The player's choices, handed from the menu scene to the level scene.
struct SetupSO {
    static constexpr bool kIsRecord = true;
    int sVehicleIndex = 0;  // garage vehicle chosen for play
    int sModeIndex = 0;     // 0 farming, 1 tug of war; index into each scene's mode list
    int sLevelIndex = 0;    // level within the mode
};

// One mode's level list.
struct LevelSelectSO {
    static constexpr bool kIsRecord = true;
    int totalLevels = 0;          // number of levels of the mode
    bool useLevelStatus = false;  // level buttons show played and current marks
    bool hasSeparateLevelNumber = false;
    int levelNumberChildCount = 0;  // child index of the level-number text
    bool hasLevelLock = false;
    int levelLockChildCount = 0;  // child index of the lock
    bool hasCurrentLevel = false;
    int currentLevelChildCount = 0;  // child index of the current-level mark
    bool hasLevelComplete = false;
    int levelCompleteChildCount = 0;  // child index of the completed mark
    float scrollSoundDelay = 0.0f;    // normalised scroll distance between two scroll sounds
    float ContentLeft = 0.0f;         // left offset of the list content, reference pixels
    float ContentRight = 0.0f;        // right offset of the list content, reference pixels
    std::string prefName;             // the mode's progress key in the preference store
    int levelForm = 0;                // run-time copy of the stored progress
    std::vector<int> levelRewards;    // coins a win of level i pays; none: the scene's amount
    bool hasLevelReward = false;
    int levelRewardChildCount = 0;  // child index of the reward text on each level button
};

// The coins a win of the level pays by the mode's list: nothing for a level past the list or an
// entry below zero (the scene's own amount is paid then).
std::optional<int> LevelReward(const LevelSelectSO& mode, int level);

// One garage vehicle's ratings and price.
struct VehicleSpecsSO {
    static constexpr bool kIsRecord = true;
    float vehicleSpeed = 0.0f;         // rating 0..100
    float vehicleAcceleration = 0.0f;  // rating 0..100
    float vehicleBraking = 0.0f;       // rating 0..100
    float vehicleHandling = 0.0f;      // rating 0..100
    int vehiclePrice = 0;              // coins
};

// One farming tool's settings for the vehicle that carries it.
struct EngineCameraSO {
    static constexpr bool kIsRecord = true;
    int toolIndex = 0;                // position among the pick-up point's and the vehicle's tools
    glm::vec2 maxEngineTorque{0.0f};  // x: max torque (N m), y: at engine speed (rpm)
    float cameraTPSDistance = 0.0f;   // metres behind the vehicle
    float cameraTPSHeight = 0.0f;     // metres above the vehicle
};

// The objective lines of one level.
struct DialogueSO {
    static constexpr bool kIsRecord = true;
    std::string startDialogue;
    std::string vehicleEnterDialogue;
    std::string machineAttachedDialogue;
    std::string fieldEnterDialogue;
    std::string cargoDeliveryDialogue;
};

// A paint: the texture set as the material's main texture when a vehicle spawns.
struct TextureMaterialSO {
    static constexpr bool kIsRecord = true;
    Asset<Texture> texture2D;
    Asset<Material> material;
};

void RegisterGameDataTypes();

}  // namespace furrow
