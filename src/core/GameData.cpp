/*
 * Registers the game's data asset types under their names and looks up the coins a level pays.
 */
#include "core/GameData.h"

#include "platform/engine/Reflection.h"

namespace furrow {

void RegisterGameDataTypes() {
    RegisterType<SetupSO>("SetupSO");
    RegisterType<LevelSelectSO>("LevelSelectSO");
    RegisterType<VehicleSpecsSO>("VehicleSpecsSO");
    RegisterType<EngineCameraSO>("EngineCameraSO");
    RegisterType<DialogueSO>("DialogueSO");
    RegisterType<TextureMaterialSO>("TextureMaterialSO");
}

std::optional<int> LevelReward(const LevelSelectSO& mode, int level) {
    if (level < 0 || level >= static_cast<int>(mode.levelRewards.size())) return std::nullopt;
    const int coins = mode.levelRewards[static_cast<std::size_t>(level)];
    // Zero is a real amount: with rewards {0, -1}, level 0 gives 0, levels 1 and 2 give nullopt.
    if (coins < 0) return std::nullopt;
    return coins;
}

}  // namespace furrow
