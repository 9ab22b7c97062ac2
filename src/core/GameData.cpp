#include "core/GameData.h"

#include "platform/engine/Reflection.h"

namespace furrow {

void RegisterGameDataTypes() {
    RegisterType<SetupSO>("SetupSO")
        .Field("sVehicleIndex", &SetupSO::sVehicleIndex)
        .Field("sModeIndex", &SetupSO::sModeIndex)
        .Field("sLevelIndex", &SetupSO::sLevelIndex);
    RegisterType<LevelSelectSO>("LevelSelectSO")
        .Field("totalLevels", &LevelSelectSO::totalLevels)
        .Field("useLevelStatus", &LevelSelectSO::useLevelStatus)
        .Field("hasSeparateLevelNumber", &LevelSelectSO::hasSeparateLevelNumber)
        .Field("levelNumberChildCount", &LevelSelectSO::levelNumberChildCount)
        .Field("hasLevelLock", &LevelSelectSO::hasLevelLock)
        .Field("levelLockChildCount", &LevelSelectSO::levelLockChildCount)
        .Field("hasCurrentLevel", &LevelSelectSO::hasCurrentLevel)
        .Field("currentLevelChildCount", &LevelSelectSO::currentLevelChildCount)
        .Field("hasLevelComplete", &LevelSelectSO::hasLevelComplete)
        .Field("levelCompleteChildCount", &LevelSelectSO::levelCompleteChildCount)
        .Field("scrollSoundDelay", &LevelSelectSO::scrollSoundDelay)
        .Field("ContentLeft", &LevelSelectSO::ContentLeft)
        .Field("ContentRight", &LevelSelectSO::ContentRight)
        .Field("prefName", &LevelSelectSO::prefName)
        .Field("levelForm", &LevelSelectSO::levelForm)
        .Field("levelRewards", &LevelSelectSO::levelRewards)
        .Field("hasLevelReward", &LevelSelectSO::hasLevelReward)
        .Field("levelRewardChildCount", &LevelSelectSO::levelRewardChildCount);
    RegisterType<VehicleSpecsSO>("VehicleSpecsSO")
        .Field("vehicleSpeed", &VehicleSpecsSO::vehicleSpeed)
        .Field("vehicleAcceleration", &VehicleSpecsSO::vehicleAcceleration)
        .Field("vehicleBraking", &VehicleSpecsSO::vehicleBraking)
        .Field("vehicleHandling", &VehicleSpecsSO::vehicleHandling)
        .Field("vehiclePrice", &VehicleSpecsSO::vehiclePrice);
    RegisterType<EngineCameraSO>("EngineCameraSO")
        .Field("toolIndex", &EngineCameraSO::toolIndex)
        .Field("maxEngineTorque", &EngineCameraSO::maxEngineTorque)
        .Field("cameraTPSDistance", &EngineCameraSO::cameraTPSDistance)
        .Field("cameraTPSHeight", &EngineCameraSO::cameraTPSHeight);
    RegisterType<DialogueSO>("DialogueSO")
        .Field("startDialogue", &DialogueSO::startDialogue)
        .Field("vehicleEnterDialogue", &DialogueSO::vehicleEnterDialogue)
        .Field("machineAttachedDialogue", &DialogueSO::machineAttachedDialogue)
        .Field("fieldEnterDialogue", &DialogueSO::fieldEnterDialogue)
        .Field("cargoDeliveryDialogue", &DialogueSO::cargoDeliveryDialogue);
    RegisterType<TextureMaterialSO>("TextureMaterialSO")
        .Field("texture2D", &TextureMaterialSO::texture2D)
        .Field("material", &TextureMaterialSO::material);
}

std::optional<int> LevelReward(const LevelSelectSO& mode, int level) {
    if (level < 0 || level >= static_cast<int>(mode.levelRewards.size())) return std::nullopt;
    const int coins = mode.levelRewards[static_cast<std::size_t>(level)];
    if (coins < 0) return std::nullopt;
    return coins;
}

}  // namespace furrow
