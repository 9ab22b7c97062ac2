#include <gtest/gtest.h>

#include "gameplay/GameplayRig.h"
#include "presentation/TypeWriterUI.h"

namespace furrow {
namespace {

// An objective box with a typed text, and a bare controller that owns the box.
struct TypeWriterRig {
    static constexpr float kDt = 0.25f;  // one character per frame with the delays below

    TypeWriterRig() {
        test::RegisterEverything(*assets);
        auto backend = std::make_unique<NullAudioBackend>();
        // The audio system takes ownership of the backend below, so the plain pointer for counting
        // plays has to be taken before the move.
        audio = backend.get();
        world.AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
        test::MakeSoundService(world);
        box = world.CreateObject("Box");
        // The box stays inactive while it is put together, so the typewriter cannot start before
        // its delays are set. The controller gets the same treatment for its container.
        box->SetActive(false);
        text = world.CreateObject("Text", box)->AddComponent<Text>();
        writer = text->GetObject().AddComponent<TypeWriterUI>();
        writer->delayBeforeStart = kDt;
        writer->timeBtwChars = kDt;
        Object* controller = world.CreateObject("GameManager");
        controller->SetActive(false);
        gm = controller->AddComponent<GameManager>();
        gm->objectiveContainer = box;
        controller->SetActive(true);
    }
    // The element's text right after the box opens and after each following frame.
    std::vector<std::string> Type(const std::string& content, int frames) {
        text->text = content;
        box->SetActive(true);
        std::vector<std::string> shown{text->text};
        for (int i = 0; i < frames; ++i) {
            world.Step(kDt);
            // Only changes are kept: a frame that leaves the text as it was adds no entry, so the
            // result gives the order of the texts and not how long each one stayed.
            if (shown.back() != text->text) shown.push_back(text->text);
        }
        return shown;
    }

    std::shared_ptr<Assets> assets = std::make_shared<Assets>(".");
    World world{assets};
    NullAudioBackend* audio = nullptr;
    Object* box = nullptr;
    Text* text = nullptr;
    TypeWriterUI* writer = nullptr;
    GameManager* gm = nullptr;
};

TEST(TypeWriterUI, TextFramesWithAndWithoutTheLeadingCursor) {
    struct Case {
        const char* name;
        std::string content, cursor;
        bool cursorBeforeDelay;
        std::vector<std::string> frames;
        int sounds;
    } cases[] = {
        {"cursor shown in the delay", "ab", "_", true, {"_", "a_", "ab_", "ab"}, 2},
        {"cursor after the delay", "ab", "_", false, {"", "a_", "ab_", "ab"}, 1},
        {"no cursor", "ab", "", false, {"", "a", "ab"}, 1},
        {"a two-unit cursor", "ab", "<>", true, {"<>", "a<>", "ab<>", "ab"}, 2},
        // Two 16-bit units: the character shows once both are typed.
        {"a character outside the basic plane",
         "a\xF0\x9F\x98\x80",
         "_",
         false,
         {"", "a_", "a\xF0\x9F\x98\x80_", "a\xF0\x9F\x98\x80"},
         2},
        {"an empty text", "", "_", false, {""}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TypeWriterRig rig;
        rig.writer->leadingChar = c.cursor;
        rig.writer->leadingCharBeforeDelay = c.cursorBeforeDelay;
        // Six steps are enough for the longest case, "a" plus a two-unit character: three steps
        // type the units, one takes the cursor away and two make up the half second.
        EXPECT_EQ(rig.Type(c.content, 6), c.frames);
        EXPECT_EQ(test::Plays(*rig.audio, "type"), c.sounds);
        EXPECT_FALSE(rig.box->ActiveSelf()) << "the box closes half a second after typing";
        EXPECT_EQ(rig.writer->writer, c.content);
    }
}

TEST(TypeWriterUI, TheBoxStaysOpenInACutsceneAndTypingStopsAtTimeScaleZero) {
    TypeWriterRig rig;
    rig.gm->state = GameplayScreens::CutScene;
    // A two-character text would have closed its box by the fifth step, so after eight it is the
    // cutscene state that keeps it open.
    EXPECT_EQ(rig.Type("ok", 8).back(), "ok");
    EXPECT_TRUE(rig.box->ActiveSelf());

    TypeWriterRig paused;
    paused.world.GetTime().SetTimeScale(0.0f);
    // The single entry is the blank text from opening the box; eight steps at scale zero add
    // nothing.
    EXPECT_EQ(paused.Type("ok", 8), (std::vector<std::string>{""}));
    paused.world.GetTime().SetTimeScale(1.0f);
    paused.world.Step(TypeWriterRig::kDt);
    EXPECT_EQ(paused.text->text, "o");
}

// A line hidden half-typed (the engine start hides the dialogue canvas for a moment) goes on
// where it stopped when shown again; a text written meanwhile is typed afresh.
TEST(TypeWriterUI, AHiddenLineGoesOnWhereItStopped) {
    TypeWriterRig rig;
    rig.writer->leadingChar = "_";
    rig.Type("abc", 2);
    ASSERT_EQ(rig.text->text, "ab_");
    rig.box->SetActive(false);
    rig.world.Step(TypeWriterRig::kDt);
    rig.box->SetActive(true);
    std::vector<std::string> shown{rig.text->text};
    for (int i = 0; i < 4; ++i) {
        rig.world.Step(TypeWriterRig::kDt);
        if (shown.back() != rig.text->text) shown.push_back(rig.text->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"ab_", "abc_", "abc"}));
    EXPECT_EQ(rig.writer->writer, "abc");

    rig.box->SetActive(false);
    EXPECT_EQ(rig.Type("xy", 4), (std::vector<std::string>{"", "x_", "xy_", "xy"}));

    // Typed out in a cutscene, hidden and shown again: not typed a second time, and closed.
    TypeWriterRig cut;
    cut.gm->state = GameplayScreens::CutScene;
    cut.Type("ok", 6);
    cut.gm->state = GameplayScreens::Resume;
    cut.box->SetActive(false);
    cut.box->SetActive(true);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cut.text->text, "ok");
        cut.world.Step(TypeWriterRig::kDt);
    }
    EXPECT_FALSE(cut.box->ActiveSelf());
}

// The pace is the same in time whatever the frame length: a line of 20 characters at 0.05 s
// each is typed in about a second at 60 frames a second and at 5.
TEST(TypeWriterUI, ALineTakesAsLongAtAnyFrameRate) {
    for (const double dt : {1.0 / 60.0, 0.2}) {
        SCOPED_TRACE(dt);
        TypeWriterRig rig;
        rig.writer->delayBeforeStart = 0.0f;
        rig.writer->timeBtwChars = 0.05f;
        const std::string line = "Tap START to go now.";
        rig.text->text = line;
        rig.box->SetActive(true);
        double typed = -1.0, closed = -1.0, t = 0.0;
        while (t < 3.0 && closed < 0.0) {
            rig.world.Step(static_cast<float>(dt));
            t += dt;
            if (typed < 0.0 && rig.text->text == line) typed = t;
            if (!rig.box->ActiveSelf()) closed = t;
        }
        EXPECT_NEAR(typed, 1.0, 0.2 + 1e-6);
        // One more character's pause, then half a second.
        EXPECT_NEAR(closed - typed, 0.55, dt + 1e-6);
        // A click a frame at most: five characters at once sound as one.
        EXPECT_LE(test::Plays(*rig.audio, "type"), static_cast<int>(1.0 / dt) + 1);
    }
}

// Half a second after the last character, not before, the typewriter closes the box.
TEST(TypeWriterUI, TheBoxClosesHalfASecondAfterTyping) {
    TypeWriterRig rig;
    rig.text->text = "ab";
    rig.box->SetActive(true);
    rig.world.Step(TypeWriterRig::kDt);  // the delay before the first character
    rig.world.Step(TypeWriterRig::kDt);  // "a"
    rig.world.Step(TypeWriterRig::kDt);  // "ab": typed
    ASSERT_EQ(rig.text->text, "ab");
    // The half second is two steps of 0.25 s from here: still open after the first, closed after
    // the second.
    rig.world.Step(TypeWriterRig::kDt);  // 0.25 s
    EXPECT_TRUE(rig.box->ActiveSelf());
    rig.world.Step(TypeWriterRig::kDt);  // 0.5 s
    EXPECT_FALSE(rig.box->ActiveSelf());
}

}  // namespace
}  // namespace furrow
