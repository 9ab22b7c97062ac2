/*
 * Checks the objective box, the cutscenes that lines start in the vehicle and the colour splash,
 * by calling the level's manager and stepping the loaded test level. A line closes an open box at
 * once and opens its own a frame later, so the tests step one frame before they read the result.
 * In the vehicle that opening also plays the cutscene at the level's cutSceneCount, which moves on
 * when the cutscene ends. Each test has its own rig, so no box, count or recorded call carries
 * over.
 */
#include "gameplay/GameplayRig.h"
#include "presentation/TypeWriterUI.h"

namespace furrow {
namespace {

using test::GameplayRig;
using Calls = std::vector<std::string>;

struct ObjectivesTest : ::testing::Test {
    void SetUp() override {
        gm = rig.Load();
        // 60 steps of 0.02 s make 1.2 s. With the start line still open, a test's first line would
        // close that box as well and upset its counts.
        rig.Frames(60);  // the start line has been typed and closed
        ASSERT_FALSE(BoxOpen());
        // Emptied last, so that a test compares only the ad calls its own actions cause.
        rig.ads->Clear();
    }
    bool BoxOpen() { return rig.Active("UI/DialogueCanvas/ObjectiveContainer"); }
    std::string BoxText() {
        return rig.Find("UI/DialogueCanvas/ObjectiveContainer/ObjectiveText")
            ->GetComponent<Text>()
            ->text;
    }
    // The line the typewriter is typing.
    std::string Typed() {
        // The writer field holds the whole line from the frame the box opens, while the Text holds
        // only the part typed so far and a trailing underscore.
        return rig.Find("UI/DialogueCanvas/ObjectiveContainer/ObjectiveText")
            ->GetComponent<TypeWriterUI>()
            ->writer;
    }
    GameplayRig rig;
    GameManager* gm = nullptr;
};

TEST_F(ObjectivesTest, ALineOpensTheBoxAFrameLaterAndTheNextLineClosesItFirst) {
    gm->DisplayDialogue("Find the tractor");
    EXPECT_FALSE(BoxOpen());
    rig.Frames(1);
    EXPECT_TRUE(BoxOpen());
    EXPECT_FALSE(rig.Active("UI/InGameScreen"));
    EXPECT_FALSE(rig.Active("UI/CharacterCanvas"));
    EXPECT_TRUE(rig.Active("UI/DialogueCanvas"));
    // In Resume the tick brings the in-play screen and the controls back; the box stays open.
    rig.Frames(3);
    EXPECT_TRUE(rig.Active("UI/InGameScreen"));
    EXPECT_TRUE(rig.Active("UI/CharacterCanvas"));
    EXPECT_TRUE(BoxOpen());

    rig.Frames(1);
    const int buttonPlays = rig.Plays("button");
    gm->DisplayDialogue("Drive");
    EXPECT_FALSE(BoxOpen()) << "the open box is closed at once";
    // The list runs from the end of SetUp, so opening the first line and closing it together
    // account for exactly one hide and one show.
    EXPECT_EQ(rig.ads->Calls(), (Calls{"HideBanner(SmallTop)", "ShowBanner(SmallTopLeft)"}));
    rig.Frames(1);
    EXPECT_EQ(rig.Plays("button"), buttonPlays + 1);
    EXPECT_TRUE(BoxOpen());
    rig.Frames(1);
    // The second frame after the call: one opened the box, this one typed the first letter.
    // Leftovers of the previous line would show here.
    EXPECT_EQ(BoxText(), "D_") << "typed afresh";
    rig.Frames(50);
    EXPECT_FALSE(BoxOpen()) << "the typewriter closes it half a second after typing";
}

TEST_F(ObjectivesTest, TheOkButtonWithNoBoxOnlyPlaysItsSound) {
    const int buttonPlays = rig.Plays("button");
    // Both are hidden by hand because closing a box brings the play controls back; if the button
    // ran that path with no box open, they would reappear.
    rig.Find("UI/InGameScreen")->SetActive(false);
    rig.Find("UI/CharacterCanvas")->SetActive(false);
    gm->OnObjectiveOKButton();
    rig.Frames(1);
    EXPECT_EQ(rig.Plays("button"), buttonPlays + 1);
    EXPECT_TRUE(rig.ads->Calls().empty());
    EXPECT_FALSE(rig.Active("UI/InGameScreen")) << "nothing of a closing box happens";
    EXPECT_FALSE(rig.Active("UI/CharacterCanvas"));
}

// Closing the box in the vehicle frees it and gives the driving controls back.
TEST_F(ObjectivesTest, TheOkButtonInTheVehicleFreesItAndShowsTheDrivingControls) {
    // Puts the farmer in the vehicle without walking him to the trigger, so no vehicle-entry line
    // gets in the way.
    gm->hasEntered = true;
    gm->EnterExit(true);
    gm->levelInfo->cutSceneCount = 2;  // none left to play
    // Frozen by hand, so that None after the button press can only come from closing the box.
    gm->selectedVehicleController->Rigid()->SetConstraints(RigidbodyConstraints::FreezeAll);
    gm->DisplayDialogue("Drive on");
    rig.Frames(1);
    ASSERT_TRUE(BoxOpen());
    EXPECT_FALSE(rig.Active("UI/VehicleCanvas"));
    rig.Find("UI/DialogueCanvas/ObjectiveContainer/OKButton")->GetComponent<Button>()->Press();
    EXPECT_FALSE(BoxOpen());
    EXPECT_EQ(rig.Constraints(), RigidbodyConstraints::None);
    EXPECT_TRUE(rig.Active("UI/VehicleCanvas"));
    EXPECT_FALSE(rig.Active("UI/CharacterCanvas"));
}

TEST_F(ObjectivesTest, LinesInTheVehiclePlayTheCutscenesInOrder) {
    ASSERT_TRUE(rig.GetIn());  // the entry trigger shows the first line itself
    LevelInfo* level = gm->levelInfo.Get();
    struct Step {
        const char* line;      // null: the vehicle-entry line already on its way
        const char* cutscene;  // null: none is left
        double duration;
    } steps[] = {
        {nullptr, "Cut 0", 2.0},
        {"Drive to the field", "Cut 1", 3.0},
        {"Plough", nullptr, 0.0},
    };
    // Counts the cutscenes finished so far, which is also the position the level must play next.
    int played = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line ? s.line : "vehicle-entry line");
        if (s.line) gm->DisplayDialogue(s.line);
        rig.Frames(1);
        EXPECT_EQ(Typed(), s.line ? s.line : "Start the engine");
        EXPECT_TRUE(BoxOpen());
        // With cutSceneCount at 2 and two cutscenes in the list, the line opens its box, play goes
        // on and the count stays at 2.
        if (!s.cutscene) {
            EXPECT_EQ(gm->state, GameplayScreens::Resume);
            EXPECT_EQ(level->cutSceneCount, played);
            break;
        }
        const std::string cut = std::string("FarmingLevels/Level 0/Cutscenes/") + s.cutscene;
        EXPECT_EQ(gm->state, GameplayScreens::CutScene);
        EXPECT_TRUE(rig.Active(cut));
        EXPECT_TRUE(rig.Active("UI/CutSceneScreen"));
        EXPECT_EQ(rig.Constraints(), RigidbodyConstraints::FreezeAll);
        EXPECT_FALSE(gm->vehicleMainCamera->Enabled());
        // Brackets the end of the cutscene: for Cut 0 it still runs after 1.9 s and is over after
        // 2.02 s.
        rig.Seconds(s.duration - 0.1);
        EXPECT_TRUE(rig.Active(cut));
        EXPECT_TRUE(BoxOpen()) << "the typewriter leaves the box open during a cutscene";
        rig.Seconds(0.12);
        EXPECT_FALSE(rig.Active(cut));
        EXPECT_EQ(gm->state, GameplayScreens::Resume);
        EXPECT_FALSE(rig.Active("FarmingLevels/Level 0/Cutscenes"));
        EXPECT_EQ(rig.Constraints(), RigidbodyConstraints::None);
        EXPECT_EQ(level->cutSceneCount, ++played);
        // 30 frames are 0.6 s, longer than the half second after which the typewriter closes a box
        // on its own, so this box has to wait for the button.
        rig.Frames(30);
        EXPECT_TRUE(BoxOpen()) << "play resumes with the box still open";
        gm->OnObjectiveOKButton();
        EXPECT_FALSE(BoxOpen());
    }

    // A count that no list position matches plays nothing and says so.
    level->cutSceneCount = -1;
    // Captures from here on, so the count of 1 covers this line's message alone.
    LogCapture log;
    gm->DisplayDialogue("Again");
    rig.Frames(1);
    EXPECT_EQ(gm->state, GameplayScreens::Resume);
    EXPECT_EQ(log.Count("cutscene -1 is outside the 2 cutscenes"), 1);
}

TEST_F(ObjectivesTest, ALineOnFootPlaysNoCutscene) {
    gm->DisplayDialogue("Walk to the tractor");
    rig.Frames(1);
    EXPECT_EQ(gm->state, GameplayScreens::Resume);
    EXPECT_EQ(gm->levelInfo->cutSceneCount, 0);
}

TEST_F(ObjectivesTest, OneColourSplashAtATime) {
    Object* splash = rig.Find("UI/Vintage");
    gm->DisplayVintage(gm->greenSplash);
    // Ignored while the green splash is up: the sprite stays green and the coin sound plays once
    // for both calls.
    gm->DisplayVintage(gm->redSplash);
    EXPECT_TRUE(splash->ActiveSelf());
    EXPECT_EQ(splash->GetComponent<UiImage>()->sprite.path, "textures/splash_green.texture.json");
    rig.Frames(1);
    EXPECT_EQ(rig.Plays("coin"), 1);
    // The splash is still up 0.22 s after the first call and gone by 0.32 s; after that a new
    // colour is accepted.
    rig.Seconds(0.2);
    EXPECT_TRUE(splash->ActiveSelf());
    rig.Seconds(0.1);
    EXPECT_FALSE(splash->ActiveSelf());
    gm->DisplayVintage(gm->blueSplash);
    EXPECT_EQ(splash->GetComponent<UiImage>()->sprite.path, "textures/splash_blue.texture.json");
}

}  // namespace
}  // namespace furrow
