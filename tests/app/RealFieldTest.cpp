// The real farming levels' fields: the bar fills only once (nearly) every cell is worked. The
// cells' steps and the fields' sizes are content; a default step twice as large once won the
// first level with about half its field worked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/GameSystems.h"
#include "app/GameTypes.h"
#include "core/GameData.h"
#include "farming/FarmInteraction.h"
#include "farming/FarmableCell.h"
#include "farming/FarmingTool.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelInfo.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Slider.h"
#include "support/Registration.h"

namespace furrow::test {
namespace {

TEST(RealFields, EachFieldIsCompleteOnlyWhenNearlyEveryCellIsWorked) {
    Log::SetEchoToStderr(false);
    RegisterOnce({&RegisterAllTypes});
    const auto dataDir =
        std::filesystem::temp_directory_path() / ("furrow-fields-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    auto assets = std::make_shared<Assets>(FURROW_SOURCE_DIR "/assets");
    RegisterAllAssetLoaders(*assets);
    World world(assets);
    world.SetPreferences(Preferences::InMemory());
    GameSystems systems(world, dataDir, nullptr, std::make_unique<NullRenderDevice>(), 0);
    std::string error;
    auto list = assets->ReadBuildList(&error);
    ASSERT_TRUE(list) << error;
    world.SetBuildList(*list);
    std::vector<std::string> errors;
    Asset<SetupSO> setup = assets->Load<SetupSO>("data/setup.asset.json", errors);
    ASSERT_TRUE(setup) << (errors.empty() ? "" : errors[0]);
    setup->sModeIndex = 0;
    setup->sLevelIndex = 0;
    ASSERT_TRUE(world.LoadSceneNow(2)) << world.LastLoadError();
    world.Step(0.02f);
    GameManager* gm = GameManager::GetInstance(world);
    ASSERT_TRUE(gm && gm->farmingLevelsParentObj && gm->farmInteraction && gm->farmingProgress);

    // One level after another in the one scene: its implement mounted and its field shown, as
    // the pick-up does, then its cells worked until the bar is full.
    int fields = 0;
    Object* levels = gm->farmingLevelsParentObj.Get();
    for (std::size_t level = 0; level < levels->ChildCount(); ++level) {
        SCOPED_TRACE("farming level " + std::to_string(level + 1));
        for (std::size_t other = 0; other < levels->ChildCount(); ++other)
            levels->Child(other)->SetActive(other == level);
        world.Step(0.02f);  // the level's start hides its field
        const LevelInfo* info = levels->Child(level)->GetComponent<LevelInfo>();
        Object* tool = gm->farmInteraction->farmingTools.at(level).Get();
        ASSERT_TRUE(info && info->farmingArea && tool);
        tool->SetActive(true);
        info->farmingArea->SetActive(true);
        for (int i = 0; i < 4; ++i) world.Step(0.02f);
        auto* working = tool->GetComponent<BoxCollider>();
        ASSERT_TRUE(working);
        working->SetEnabled(true);
        const std::vector<FarmableCell*> cells =
            info->farmingArea->GetComponentsInChildren<FarmableCell>();
        gm->farmingProgress->SetValue(0.0f);
        std::size_t worked = 0;
        while (worked < cells.size() && gm->farmingProgress->Value() < 1.0f)
            ComponentEvents::TriggerEnter(*cells[worked++], working);
        tool->SetActive(false);
        if (cells.empty()) continue;  // a delivery
        ++fields;
        EXPECT_GE(gm->farmingProgress->Value(), 1.0f) << "the whole field fills the bar";
        EXPECT_GE(static_cast<double>(worked), 0.95 * static_cast<double>(cells.size()))
            << "full after " << worked << " of " << cells.size() << " cells";
    }
    EXPECT_GE(fields, 4);
    std::filesystem::remove_all(dataDir);
}

}  // namespace
}  // namespace furrow::test
