#include <unistd.h>

#include <filesystem>

#include "gameplay/GameplayRig.h"
#include "support/KillAtSync.h"

namespace furrow {
namespace {

// A win killed after each sync of its writes in turn: the file holds the win's coins and the
// level it unlocks together, or neither.
TEST(WinDurability, AKilledWinLeavesCoinsAndProgressTogetherOrNeither) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("furrow-win-" + std::to_string(::getpid()));
    const auto file = dir / "prefs.sqlite3";
    int killed = 0;
    for (int syncs = 1; syncs <= 5; ++syncs) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Preferences::Open(file)->SetInt("TotalCoins", 120);
        const test::ChildEnd end = test::RunKilledChild(syncs, [&](const auto& arm) {
            test::GameplayRig rig;
            rig.world.SetPreferences(Preferences::Open(file));
            GameManager* gm = rig.Load(0, 0);
            // Arming only after the level has loaded keeps the syncs of loading out of the count.
            arm();
            gm->LevelWin();
        });
        ASSERT_NE(end, test::ChildEnd::Failed) << syncs;
        killed += end == test::ChildEnd::KilledAtSync;
        auto prefs = Preferences::Open(file);
        const int coins = prefs->GetInt("TotalCoins", -1);
        const int progress = prefs->GetInt("FarmingLevelsUnlocked", 0);
        // The win adds 1000 coins, so 1120 goes with progress 1 and 120 with progress 0; any mix
        // means the two were stored apart.
        EXPECT_TRUE((coins == 1120 && progress == 1) || (coins == 120 && progress == 0))
            << "after " << syncs << " syncs: " << coins << " coins, progress " << progress;
    }
    // Without this check the test would also pass if every child finished its win untouched.
    EXPECT_GT(killed, 0) << "some kill fell inside the win";
    std::filesystem::remove_all(dir);
}

// The win's commit runs on the writer thread; leaving the scene (to the menu, the next level)
// waits for it. On slow storage the process killed right after the switch still has the win.
TEST(WinDurability, TheWinIsOnTheDiskBeforeTheSceneIsLeft) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("furrow-leave-" + std::to_string(::getpid()));
    const auto file = dir / "prefs.sqlite3";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Preferences::Open(file)->SetInt("TotalCoins", 120);
    const test::ChildEnd end = test::RunKilledChild(-1, [&](const auto&) {
        // Left alive: closing the store would wait for the commit too.
        auto* rig = new test::GameplayRig;
        rig->world.SetPreferences(Preferences::Open(file));
        GameManager* gm = rig->Load(0, 0);
        test::kill_at_sync::g_writeDelayMs = 200;
        gm->LevelWin();
        EXPECT_TRUE(rig->world.LoadSceneNow(0));  // killed as soon as this returns
    });
    ASSERT_EQ(end, test::ChildEnd::Finished);
    EXPECT_EQ(Preferences::Open(file)->GetInt("TotalCoins", -1), 1120);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace furrow
