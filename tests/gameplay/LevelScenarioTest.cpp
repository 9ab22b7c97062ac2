#include <unistd.h>

#include <filesystem>

#include "gameplay/GameplayRig.h"
#include "platform/character/CharacterMovement.h"

namespace furrow {
namespace {

// The test level from its creation to the win screen, driven only through the scene's buttons,
// the operations the level's triggers call and frames; the coins must be on disk afterwards.
TEST(LevelScenario, FromCreationThroughTheEngineToTheWinScreenAndTheStoredCoins) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("furrow-gameplay-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "prefs.sqlite3";

    {
        test::GameplayRig rig;
        rig.world.SetPreferences(Preferences::Open(file));
        rig.Prefs().SetInt("TotalCoins", 120);
        LogCapture log;
        GameManager* gm = rig.Load(0, 0, 2);
        ASSERT_NE(gm, nullptr);
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

        // The start line is typed out and closes itself.
        rig.Frames(5);
        EXPECT_TRUE(rig.Active("UI/DialogueCanvas/ObjectiveContainer"));
        rig.Seconds(1.0);
        EXPECT_FALSE(rig.Active("UI/DialogueCanvas/ObjectiveContainer"));
        EXPECT_GT(rig.Plays("type"), 0);

        // The farmer walks to the tractor and into its entry trigger.
        Object* farmer = gm->Character();
        const glm::vec3 toEntry =
            gm->Vehicle()->Find("EntryTrigger")->Position() - farmer->Position();
        farmer->GetComponent<CharacterMovement>()->SetMoveInput(
            glm::normalize(glm::vec2(toEntry.x, toEntry.z)));
        for (int i = 0; i < 150 && !gm->hasEntered; ++i) rig.Frames(1);
        ASSERT_TRUE(gm->hasEntered);
        EXPECT_FALSE(farmer->ActiveInHierarchy());
        EXPECT_TRUE(rig.Active("UI/VehicleCanvas"));
        EXPECT_TRUE(gm->vehicleMainCamera->Enabled());
        // Its line plays the level's first cutscene; then the line is closed.
        rig.Seconds(2.2);
        ASSERT_EQ(gm->state, GameplayScreens::Resume);
        gm->OnObjectiveOKButton();

        rig.Find("UI/InGameScreen/EngineStart")->GetComponent<Button>()->Press();
        rig.Seconds(1.6);
        VehicleController* tractor = gm->selectedVehicleController.Get();
        ASSERT_TRUE(tractor->EngineRunning());
        EXPECT_TRUE(rig.Active("UI/InGameScreen/Controls"));

        // Drive off: the controls record moves the tractor along its heading.
        const glm::vec3 from = gm->Vehicle()->Position();
        VehicleInputs::Of(rig.world).throttle = 1.0f;
        rig.Seconds(2.0);
        VehicleInputs::Of(rig.world).throttle = 0.0f;
        const glm::vec3 moved = gm->Vehicle()->Position() - from;
        EXPECT_GT(glm::dot(moved, gm->Vehicle()->Forward()), 1.0f);

        // The field is done: the delivery point wins the level.
        gm->LevelWin();
        rig.Seconds(5.1);
        ASSERT_EQ(gm->state, GameplayScreens::Win);
        rig.Seconds(1.2);
        EXPECT_EQ(rig.Find("UI/WinScreen/CoinText")->GetComponent<Text>()->text, "1000");
        EXPECT_EQ(rig.Find("UI/WinScreen/TotalText")->GetComponent<Text>()->text, "1120");
        EXPECT_EQ(rig.world.GetTime().TimeScale(), 0.0f);
    }

    auto stored = Preferences::Open(file);
    EXPECT_EQ(stored->GetInt("TotalCoins", 0), 1120);
    EXPECT_EQ(stored->GetInt("LevelCoins", -1), 0);
    EXPECT_EQ(stored->GetInt("FarmingLevelsUnlocked", 0), 1);
    stored.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace furrow
