// The autoplay bot in the real game: from the boot scene on a fresh data folder, through the
// menus, to the win screen of the first farming level, and what the win leaves in the store.
#include <gtest/gtest.h>

#include <sstream>

#include "app/RealGame.h"
#include "platform/animation/Animation.h"

namespace furrow::test {
namespace {

constexpr float kDt = 1.0f / 30.0f;

TEST(Autoplay, WinsTheFirstFarmingLevelFromTheBootSceneAndTheStoreHoldsTheWin) {
    Game game("farm1");
    std::ostringstream said;
    Autoplay bot(*game.world, {0, 0}, said);
    ASSERT_TRUE(game.Play(bot, 12000)) << said.str();
    EXPECT_EQ(bot.ExitCode(), 0) << said.str();
    // Every milestone, in order.
    const std::string lines = said.str();
    std::size_t at = 0;
    for (const char* m : {"main menu", "garage", "mode selection", "level selection",
                          "level started: farming level 1", "in the tractor", "engine started",
                          "tool attached", "field 25%", "field 50%", "field 75%", "field 100%",
                          "won farming level 1", "coins 1000"}) {
        const std::size_t found = lines.find(std::string("autoplay: ") + m, at);
        ASSERT_NE(found, std::string::npos) << "no \"" << m << "\" after the ones before:\n"
                                            << lines;
        at = found;
    }
    Preferences& prefs = game.world->Prefs();
    EXPECT_EQ(prefs.GetInt("TotalCoins", -1), 1000);
    EXPECT_EQ(prefs.GetInt("FarmingLevelsUnlocked", -1), 1) << "level 2 is open";
    EXPECT_EQ(prefs.GetInt("Vehicles0", -1), 1) << "the first tractor is the player's";
    EXPECT_EQ(prefs.GetInt("TugOfWarLevelsUnlocked", 0), 0);
}

TEST(Autoplay, ALockedGoalIsReachedByWinningTheLevelsBeforeIt) {
    Game game("tug2");
    std::ostringstream said;
    Autoplay bot(*game.world, {1, 1}, said);
    ASSERT_TRUE(game.Play(bot, 6000)) << said.str();
    EXPECT_EQ(bot.ExitCode(), 0) << said.str();
    const std::string lines = said.str();
    const std::size_t first = lines.find("autoplay: won tug of war level 1");
    const std::size_t second = lines.find("autoplay: won tug of war level 2");
    ASSERT_NE(first, std::string::npos) << lines;
    ASSERT_NE(second, std::string::npos) << lines;
    EXPECT_LT(first, second);
    EXPECT_EQ(game.world->Prefs().GetInt("TugOfWarLevelsUnlocked", -1), 2);
    EXPECT_EQ(game.world->Prefs().GetInt("TotalCoins", -1), 2000);
}

// The farm around the field lives: the horse walks its round and its whinny startles the hens;
// the neighbour drives his tractor up the road and the lane out takes him away.
TEST(Autoplay, TheFarmAroundTheLevelMoves) {
    Game game("world");
    ASSERT_TRUE(game.world->LoadSceneNow(2)) << game.world->LastLoadError();
    Object* horse = nullptr;
    Object* neighbour = nullptr;
    std::vector<Animator*> hens;
    glm::vec3 horseFrom{}, neighbourFrom{};
    bool scared = false, drove = false;
    for (int i = 0; i < 30 * 60 && !(scared && neighbour && !neighbour->ActiveInHierarchy()); ++i) {
        game.world->Step(kDt);
        if (!horse) {  // the farm shows once the level has set itself up
            horse = game.world->FindObject("Walking Horse");
            neighbour = game.world->FindObject("Neighbour");
            if (!horse || !neighbour) continue;
            horseFrom = horse->Position();
            neighbourFrom = neighbour->Position();
            for (const char* name : {"Hen 1", "Hen 2", "Hen 3"})
                if (Object* hen = game.world->FindObject(name))
                    hens.push_back(hen->GetComponent<Animator>());
            ASSERT_EQ(hens.size(), 3u);
        }
        for (Animator* hen : hens) scared |= hen && hen->CurrentStateName() == "Scared";
        if (neighbour->ActiveInHierarchy())
            drove |= glm::distance(neighbour->Position(), neighbourFrom) > 100.0f;
    }
    ASSERT_TRUE(horse && neighbour) << "no Walking Horse or Neighbour in the level";
    EXPECT_GT(glm::distance(horse->Position(), horseFrom), 3.0f) << "the horse stood still";
    EXPECT_TRUE(scared) << "no hen took fright at the whinny";
    EXPECT_TRUE(drove) << "the neighbour did not drive up the road";
    EXPECT_FALSE(neighbour->ActiveInHierarchy()) << "the lane out did not take the neighbour";
}

}  // namespace
}  // namespace furrow::test
