/*
 * Checks the animator, the clip component and the controller loader by writing small JSON files,
 * stepping a world in fixed frames and comparing poses, events and messages with values worked out
 * by hand. The fixture builds a fresh asset folder and world for each test, and MakeRig turns a
 * controller file into a three-object rig. Events come back through EventSink, a component whose
 * operations are found by name. Most expected numbers follow from the frame length, so changing it
 * means working them out again.
 */
#include <gtest/gtest.h>

#include "platform/animation/Animation.h"
#include "platform/engine/Log.h"
#include "support/Registration.h"
#include "support/TempAssets.h"

namespace furrow::test {
namespace {

// Seconds per frame. The tests choose lengths that are whole multiples of it, so that clips and
// fades end on a frame.
constexpr float kDt = 0.1f;

// Receives animation events the way game components do: by operation name.
class EventSink : public Component {
public:
    // A copy of the event's values plus the frame it arrived in, which lets a test pair up events
    // from the same frame.
    struct Heard {
        std::string function;
        float weight;
        float time;
        std::int64_t frame;
    };
    std::vector<Heard> heard;
    std::vector<float> floats;

    // Takes the whole event, while Footstep below takes a float; the two cover both ways of
    // receiving one.
    void OnAnimatonEvent(AnimationEvent e) {
        heard.push_back({e.functionName, e.weight, e.time, GetTime().FrameCount()});
    }
    void Footstep(float loudness) { floats.push_back(loudness); }

    // The names must equal the "function" strings in the JSON of the tests.
    static void Register() {
        RegisterType<EventSink>("EventSink")
            .Op("OnAnimatonEvent", &EventSink::OnAnimatonEvent)
            .Op("Footstep", &EventSink::Footstep);
    }
};

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        // SetUp runs before every test in the process, so the types go through RegisterOnce, while
        // the loaders and the system below belong to this test's own files and world.
        test::RegisterOnce({&RegisterAnimationTypes, &EventSink::Register});
        RegisterAnimationLoaders(*files.Get());
        world.AddSystem(std::make_unique<AnimationSystem>());
    }
    // A rig: Root (animator, sink) > Arm > Hand.
    Animator* MakeRig(const std::string& controllerFile,
                      const std::function<void(Object& root)>& before = nullptr) {
        std::vector<std::string> errors;
        auto controller = files.Get()->Load<AnimatorController>(controllerFile, errors);
        // errors[0] is evaluated only when the expectation fails, and then the list is not empty.
        EXPECT_TRUE(errors.empty()) << errors[0];
        Object* root = world.CreateObject("Root");
        // Kept inactive until the controller is set and before has run, so the animator starts
        // with its controller in place and takes the changed pose as its rest pose.
        root->SetActive(false);
        Object* arm = world.CreateObject("Arm", root);
        world.CreateObject("Hand", arm);
        sink = root->AddComponent<EventSink>();
        auto* animator = root->AddComponent<Animator>();
        animator->controller = controller;
        if (before) before(*root);
        root->SetActive(true);
        return animator;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }

    // Declared before the world, which is built from it: members are created in this order and
    // destroyed in reverse, so the world goes first.
    TempAssets files;
    World world{files.Get()};
    EventSink* sink = nullptr;
};

TEST_F(AnimatorTest, PlaysStatesByNameAndMovesDescendants) {
    files.Write("anim/arm.controller.json", R"({
        "defaultState": "Idle",
        "states": [
            {"name": "Idle", "length": 2, "loop": true},
            {"name": "Lift", "speed": 2, "next": "Idle",
             "tracks": [
                {"path": "Arm/Hand", "property": "position",
                 "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [0, 4, 0]}]},
                {"path": "Arm", "property": "rotation",
                 "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [0, 90, 0]}]},
                {"path": "Arm/Hand", "property": "active",
                 "keys": [{"time": 0, "value": true}, {"time": 1, "value": false}]}]}]})");
    // The rest value, found when the animator starts and restored when Lift no longer plays.
    Animator* animator = MakeRig("anim/arm.controller.json", [](Object& root) {
        // Differs on every axis from what the Lift track ends on, so a pose that was not restored
        // would show.
        root.Find("Arm/Hand")->SetLocalPosition({5, 5, 5});
    });
    Object* arm = animator->GetObject().Find("Arm");
    Object* hand = animator->GetObject().Find("Arm/Hand");

    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(animator->CurrentStateLength(), 2.0f);
    animator->Play("Lift");
    EXPECT_EQ(animator->CurrentStateName(), "Lift");
    EXPECT_FLOAT_EQ(animator->CurrentStateLength(), 1.0f);  // length 2 at speed 2

    // Three frames of 0.1 s at speed 2. Of a clip of length 2 that is 0.3, giving a height of 4 *
    // 0.3 = 1.2 and an angle of 90 * 0.3 = 27. The active key at time 1 has not been reached, so
    // the hand is still on.
    Frames(3);  // 0.6 s of clip time
    EXPECT_NEAR(hand->LocalPosition().y, 1.2f, 1e-4f);
    EXPECT_NEAR(arm->LocalEulerAngles().y, 27.0f, 1e-3f);
    EXPECT_TRUE(hand->ActiveSelf());
    EXPECT_NEAR(animator->NormalizedTime(), 0.3f, 1e-4f);
    // A restart here would leave the clip at 0.4 after two frames, with the hand on and at height
    // 0.8; the expected 2.0 shows that the time ran on from 0.6.
    animator->Play("Lift");  // already playing: goes on
    Frames(2);               // 1.0 s: the step key switches the hand off
    EXPECT_FALSE(hand->ActiveSelf());
    EXPECT_NEAR(hand->LocalPosition().y, 2.0f, 1e-4f);

    // Ten frames in all make 2.0 s of clip time, the whole of Lift, so its "next" state takes
    // over. The rest pose is checked one frame later.
    Frames(5);  // ran its length: on to Idle, which leaves everything at rest
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    Frames(1);
    EXPECT_EQ(hand->LocalPosition(), glm::vec3(5, 5, 5));
    EXPECT_TRUE(hand->ActiveSelf());

    // An unknown name is logged once and leaves the current state playing.
    LogCapture log;
    animator->Play("Jump");
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_EQ(log.Count("no state \"Jump\""), 1);
}

TEST_F(AnimatorTest, CrossFadeFiresBothStatesEventsWithWeightsThatSumToOne) {
    // Each state loops every frame and fires once per loop.
    files.Write("anim/walk.controller.json", R"({"states": [
        {"name": "Walk", "length": 0.1, "loop": true,
         "events": [{"time": 0.05, "function": "OnAnimatonEvent"},
                    {"time": 0.05, "function": "Footstep", "float": 0.8}]},
        {"name": "Run", "length": 0.1, "loop": true,
         "events": [{"time": 0.05, "function": "OnAnimatonEvent"}]}]})");
    Animator* animator = MakeRig("anim/walk.controller.json");
    // A loop is as long as a frame, so each frame passes the event time once: two frames give two
    // recorded events and two footsteps. No default state is named, and Walk, the first one,
    // plays.
    Frames(2);
    ASSERT_EQ(sink->heard.size(), 2u);
    EXPECT_FLOAT_EQ(sink->heard[0].weight, 1.0f);
    EXPECT_EQ(sink->floats, (std::vector<float>{0.8f, 0.8f}));  // a float operation gets the float

    sink->heard.clear();
    // A fade of 0.5 s lasts five frames, and the target counts as the current state from the start
    // of it.
    animator->CrossFade("Run", 0.5f);
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_EQ(animator->CurrentStateName(), "Run");
    Frames(5);
    EXPECT_FALSE(animator->IsInTransition());
    // Five frames times two states. Walk's event still arrives in the last frame, where Run's
    // weight is already 1 and its own is therefore 0.
    ASSERT_EQ(sink->heard.size(), 10u);  // both states, every frame of the fade
    float lastRun = 0.0f;
    // The events carry no state name, so the pairs rely on order: in each frame the state being
    // left comes first, then the new one, whose weight must rise from frame to frame.
    for (std::size_t i = 0; i < sink->heard.size(); i += 2) {
        const auto& walk = sink->heard[i];
        const auto& run = sink->heard[i + 1];
        EXPECT_EQ(walk.frame, run.frame);
        EXPECT_NEAR(walk.weight + run.weight, 1.0f, 1e-5f);
        EXPECT_GT(run.weight, lastRun);
        lastRun = run.weight;
    }
    EXPECT_FLOAT_EQ(lastRun, 1.0f);
    sink->heard.clear();
    Frames(1);
    ASSERT_EQ(sink->heard.size(), 1u);  // Run alone
    EXPECT_FLOAT_EQ(sink->heard[0].weight, 1.0f);
}

TEST_F(AnimatorTest, RequestsBeforeEnableAndUnscaledTime) {
    files.Write("anim/menu.controller.json", R"({"states": [
        {"name": "Hidden", "length": 1},
        {"name": "Show", "length": 1, "tracks": [{"property": "scale",
            "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [1, 1, 1]}]}]}]})");
    Animator* animator = MakeRig("anim/menu.controller.json");
    Object& root = animator->GetObject();
    root.SetActive(false);
    // The request arrives while the object is inactive and has to be kept until it is enabled;
    // otherwise the first state, Hidden, would be current below.
    animator->Play("Show");  // e.g. from a component enabled before the animator
    root.SetActive(true);
    EXPECT_EQ(animator->CurrentStateName(), "Show");

    world.GetTime().SetTimeScale(0.0f);
    // At time scale 0 the clip stays at its first key, which has scale 0.
    Frames(2);
    EXPECT_EQ(root.LocalScale(), glm::vec3(0));  // the game is paused
    animator->updateMode = AnimatorUpdateMode::UnscaledTime;
    Frames(2);
    // Two frames of unscaled time, 0.2 s into a ramp from 0 to 1 that lasts 1 s.
    EXPECT_NEAR(root.LocalScale().x, 0.2f, 1e-4f);  // menus move on
}

TEST_F(AnimatorTest, ClipAnimationFromASceneFilePlaysWhileEnabled) {
    files.Write("anim/spin.clip.json", R"({"length": 1, "loop": true, "tracks": [
        {"property": "rotation",
         "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 360, 0]}]}]})");
    // Fan names a clip file and Bob holds his clip inline, so both ways of giving a clip are
    // loaded.
    files.Write("main.scene.json", R"({"objects": [
        {"name": "Fan", "components": [{"type": "ClipAnimation",
            "fields": {"clip": "anim/spin.clip.json"}}]},
        {"name": "Bob", "components": [
            {"type": "EventSink"},
            {"type": "ClipAnimation", "fields": {"clip": {"length": 0.2, "tracks": [
                {"property": "position",
                 "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.2, "value": [0, 1, 0]}]}],
              "events": [{"time": 0.2, "function": "OnAnimatonEvent"}]}}}]}]})");
    ASSERT_TRUE(world.LoadSceneFileNow("main.scene.json")) << world.LastLoadError();
    Object* fan = world.FindObject("Fan");
    Object* bob = world.FindObject("Bob");
    auto* sinkOfBob = bob->GetComponent<EventSink>();

    Frames(3);
    // 0.3 s of a full turn per second: 0.3 * 360 = 108.
    EXPECT_NEAR(fan->LocalEulerAngles().y, 108.0f, 1e-3f);
    EXPECT_EQ(bob->LocalPosition(), glm::vec3(0, 1, 0));  // ran once and holds
    EXPECT_FALSE(bob->GetComponent<ClipAnimation>()->IsPlaying());
    // Bob's event lies exactly on the end of his clip of 0.2 s; it must fire once, and not again
    // in the third frame.
    EXPECT_EQ(sinkOfBob->heard.size(), 1u);

    fan->GetComponent<ClipAnimation>()->SetEnabled(false);
    Frames(2);
    EXPECT_NEAR(fan->LocalEulerAngles().y, 108.0f, 1e-3f);  // held where it was
    fan->GetComponent<ClipAnimation>()->SetEnabled(true);   // from the start again
    Frames(1);
    // One frame from the start is 36 degrees; going on from the held angle would give 144.
    EXPECT_NEAR(fan->LocalEulerAngles().y, 36.0f, 1e-3f);
}

TEST_F(AnimatorTest, FileErrorsNameTheFileAndField) {
    // A broken file's text, the path of the field the message must name, and a part of what it
    // must say about it.
    struct Case {
        const char* text;
        const char* field;
        const char* says;
    };
    const Case cases[] = {
        {R"({"states": [{"name": "A", "length": "long"}]})", "states[0].length",
         "a time in seconds"},
        {R"({"states": [{"name": "A", "tracks": [{"property": "colour",
             "keys": [{"time": 0, "value": [0, 0, 0]}]}]}]})",
         "states[0].tracks[0].property", "one of position, rotation, scale, active"},
        {R"({"states": [{"name": "A", "tracks": [{"property": "position",
             "keys": [{"time": 0, "value": [0, 0]}]}]}]})",
         "states[0].tracks[0].keys[0].value", "3 numbers"},
        {R"({"states": [{"name": "A"}, {"name": "B", "next": "C"}]})", "states[1].next",
         "no state named \"C\""},
        {R"({"defaultState": "Z", "states": [{"name": "A"}]})", "defaultState",
         "no state named \"Z\""},
        {R"({"states": [{"name": "A", "lenght": 1}]})", "states[0]", "unknown key \"lenght\""},
        {R"({"states": [{"name": "A", "clip": "anim/none.clip.json"}]})", "states[0].clip",
         "no such file"},
        {R"({"states": [)", "", "line 1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A name of its own per case, so a message that names another case's file does not pass.
        const std::string file = "anim/bad" + std::to_string(n++) + ".controller.json";
        files.Write(file, c.text);
        std::vector<std::string> errors;
        EXPECT_FALSE(files.Get()->Load<AnimatorController>(file, errors));
        // Stops the test here if there is no error, since the lines below read errors[0].
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].find(file), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(std::string(c.field)), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    }
}

}  // namespace
}  // namespace furrow::test
