// The autoplay bot in the real game: from the boot scene on a fresh data folder, through the
// menus, to the win screen of the first farming level, and what the win leaves in the store.
#include <gtest/gtest.h>

#include <sstream>

#include "app/RealGame.h"
#include "platform/animation/Animation.h"

namespace furrow::test {
namespace {

// At this step 30 frames are one second of game time, so a limit of 12000 frames is 400 s.
constexpr float kDt = 1.0f / 30.0f;

TEST(Autoplay, WinsTheFirstFarmingLevelFromTheBootSceneAndTheStoreHoldsTheWin) {
    Game game("farm1");
    std::ostringstream said;
    Autoplay bot(*game.world, {0, 0}, said);
    ASSERT_TRUE(game.Play(bot, 12000)) << said.str();
    EXPECT_EQ(bot.ExitCode(), 0) << said.str();
    // Every milestone, in order.
    const std::string lines = said.str();
    const int reward = game.Reward("farming", 0);
    const std::string coins = "coins " + std::to_string(reward);
    std::size_t at = 0;
    for (const std::string m : {"main menu", "garage", "mode selection", "level selection",
                                "level started: farming level 1", "in the tractor",
                                "engine started", "tool attached", "field 25%", "field 50%",
                                "field 75%", "field 100%", "won farming level 1", coins.c_str()}) {
        const std::size_t found = lines.find("autoplay: " + m, at);
        ASSERT_NE(found, std::string::npos) << "no \"" << m << "\" after the ones before:\n"
                                            << lines;
        at = found;
    }
    Preferences& prefs = game.world->Prefs();
    EXPECT_EQ(prefs.GetInt("TotalCoins", -1), reward);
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
    // Each level says what happened in it, the second as the first.
    const std::string lines = said.str();
    std::size_t at = 0;
    for (const char* m : {"level started: tug of war level 1", "engine started", "pulling",
                          "won tug of war level 1", "level started: tug of war level 2",
                          "engine started", "pulling", "won tug of war level 2"}) {
        const std::size_t found = lines.find(std::string("autoplay: ") + m, at);
        ASSERT_NE(found, std::string::npos) << "no \"" << m << "\" after the ones before:\n"
                                            << lines;
        at = found + 1;
    }
    EXPECT_EQ(game.world->Prefs().GetInt("TugOfWarLevelsUnlocked", -1), 2);
    EXPECT_EQ(game.world->Prefs().GetInt("TotalCoins", -1),
              game.Reward("tugofwar", 0) + game.Reward("tugofwar", 1));
}

// The delivery level has no field: the bot says the hitch and the win, and no field's quarters
// it never saw.
TEST(Autoplay, ALevelWithoutAFieldSaysNoFieldProgress) {
    Game game("deliver");
    game.world->Prefs().SetInt("FarmingLevelsUnlocked", 4);
    std::ostringstream said;
    Autoplay bot(*game.world, {0, 4}, said);
    ASSERT_TRUE(game.Play(bot, 12000)) << said.str();
    EXPECT_EQ(bot.ExitCode(), 0) << said.str();
    const std::string lines = said.str();
    EXPECT_NE(lines.find("autoplay: tool attached"), std::string::npos) << lines;
    EXPECT_NE(lines.find("autoplay: won farming level 5"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("autoplay: field"), std::string::npos) << lines;
}

// A goal the content has no level for is refused at once, naming what there is.
TEST(Autoplay, AGoalBeyondTheContentsLevelsIsRefused) {
    struct Case {
        AutoplayGoal goal;
        const char* says;
    } cases[] = {{{0, 6}, "farming has 6 levels, 0 to 5"},
                 {{1, 3}, "tug of war has 3 levels, 0 to 2"},
                 {{2, 0}, "there is no mode 2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        Game game("refuse");
        std::ostringstream said;
        Autoplay bot(*game.world, c.goal, said);
        ASSERT_TRUE(game.Play(bot, 300)) << said.str();
        EXPECT_EQ(bot.ExitCode(), 2);
        EXPECT_NE(said.str().find(std::string("autoplay: refused: ") + "--autoplay-level " +
                                  std::to_string(c.goal.mode) + ":" + std::to_string(c.goal.level) +
                                  ": " + c.says),
                  std::string::npos)
            << said.str();
    }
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
    // Runs for up to 1800 frames, one minute, and stops sooner once a hen was scared and the
    // neighbour is gone.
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
        // Latched with |=, because the fright may be over before the loop ends. A hen without an
        // Animator is a null entry.
        for (Animator* hen : hens) scared |= hen && hen->CurrentStateName() == "Scared";
        // Measured while he is active and then kept, since he is gone by the end.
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
