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
    int fields = 0;
    for (int level = 0; level < 6; ++level) {
        SCOPED_TRACE("farming level " + std::to_string(level + 1));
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
        setup->sLevelIndex = level;
        ASSERT_TRUE(world.LoadSceneNow(2)) << world.LastLoadError();
        world.Step(0.02f);
        GameManager* gm = GameManager::GetInstance();
        ASSERT_TRUE(gm && gm->levelInfo && gm->farmInteraction && gm->farmingProgress);
        ASSERT_EQ(gm->levelNumber, level);

        // The implement mounted and the field shown, as the pick-up does.
        Object* tool = gm->farmInteraction->farmingTools.at(static_cast<std::size_t>(level)).Get();
        ASSERT_TRUE(tool);
        tool->SetActive(true);
        gm->levelInfo->farmingArea->SetActive(true);
        for (int i = 0; i < 4; ++i) world.Step(0.02f);
        auto* working = tool->GetComponent<BoxCollider>();
        ASSERT_TRUE(working);
        working->SetEnabled(true);
        std::vector<FarmableCell*> cells;
        for (Object* o : world.FindObjectsWithTag("Grid"))
            if (auto* cell = o->GetComponent<FarmableCell>()) cells.push_back(cell);
        if (cells.empty()) continue;  // a delivery
        ++fields;

        std::size_t worked = 0;
        while (worked < cells.size() && gm->farmingProgress->Value() < 1.0f)
            ComponentEvents::TriggerEnter(*cells[worked++], working);
        EXPECT_GE(gm->farmingProgress->Value(), 1.0f) << "the whole field fills the bar";
        EXPECT_GE(static_cast<double>(worked), 0.95 * static_cast<double>(cells.size()))
            << "full after " << worked << " of " << cells.size() << " cells";
    }
    EXPECT_GE(fields, 4);
    std::filesystem::remove_all(dataDir);
}

}  // namespace
}  // namespace furrow::test
