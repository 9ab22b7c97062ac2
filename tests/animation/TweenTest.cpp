/*
 * Drives float tweens and the TweenAnimation component through whole World steps and checks what
 * they write and how often they report completion. The fixture's setter stores the latest number
 * in value and its settings raise completions, so a test starts a tween, runs frames and reads
 * those two fields. The AnimationSystem has to be in the world before frames run, and the Owner
 * component bounds the life of the tweens started on it.
 */
#include <gtest/gtest.h>

#include "platform/animation/Animation.h"
#include "platform/engine/Log.h"
#include "support/Registration.h"

namespace furrow::test {
namespace {

constexpr float kDt = 0.1f;

// Something that owns tweens, as a canvas group fader would.
class Owner : public Component {};

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        test::RegisterOnce({&RegisterAnimationTypes});
        world.AddSystem(std::make_unique<AnimationSystem>());
        owner = world.CreateObject("Fader")->AddComponent<Owner>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
    World world;
    Owner* owner = nullptr;
    float value = -1.0f;
    int completions = 0;
    // Captures this, so tweens of one test share the counter, and a count checked later is the
    // running total unless the test resets it.
    TweenSettings Counting(Ease ease = Ease::Linear) {
        TweenSettings s;
        s.ease = ease;
        s.onComplete = [this] { ++completions; };
        return s;
    }
    std::function<void(float)> Setter() {
        return [this](float v) { value = v; };
    }
};

TEST_F(TweenTest, ReachesItsValueAtHalfTimeAndCompletesOnce) {
    struct Case {
        Ease ease;
        float half;
    };
    // At half time OutQuad has gone 1 - 0.5 * 0.5 = 0.75 of the way to 10 and InQuad 0.5 * 0.5 =
    // 0.25; Linear and InOutSine both pass the middle.
    for (const Case c : {Case{Ease::Linear, 5.0f}, Case{Ease::OutQuad, 7.5f},
                         Case{Ease::InQuad, 2.5f}, Case{Ease::InOutSine, 5.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        completions = 0;
        TweenHandle h = Tween::Float(*owner, 0.0f, 10.0f, 1.0f, Setter(), Counting(c.ease));
        Frames(5);
        EXPECT_NEAR(value, c.half, 1e-4f);
        EXPECT_TRUE(h.IsActive());
        EXPECT_EQ(completions, 0);
        Frames(5);
        EXPECT_FLOAT_EQ(value, 10.0f);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(h.IsActive());
        Frames(3);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsPaused) {
    world.GetTime().SetTimeScale(0.0f);
    float scaled = 0.0f;
    Tween::Float(
        *owner, 0.0f, 1.0f, 1.0f, [&](float v) { scaled = v; }, Counting());
    // Both tweens count into completions, so the single completion at the end belongs to this one.
    TweenSettings unscaled = Counting();
    unscaled.unscaledTime = true;
    unscaled.delay = 0.2f;
    Tween::Float(*owner, 1.0f, 0.0f, 0.4f, Setter(), unscaled);  // a menu fading out
    Frames(1);
    EXPECT_FLOAT_EQ(value, -1.0f);  // still in its delay
    Frames(1);
    EXPECT_FLOAT_EQ(value, 1.0f);  // the delay is over: it starts
    Frames(2);
    EXPECT_NEAR(value, 0.5f, 1e-4f);
    Frames(2);
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(scaled, 0.0f);  // the scaled one has not moved
}

TEST_F(TweenTest, KillsAndOwnersEndTweens) {
    TweenHandle h = Tween::Float(*owner, 0.0f, 10.0f, 1.0f, Setter(), Counting());
    Frames(2);
    h.Kill();
    Frames(2);
    EXPECT_NEAR(value, 2.0f, 1e-4f);  // stopped where it was, not completed
    EXPECT_EQ(completions, 0);

    h = Tween::Float(*owner, 0.0f, 10.0f, 1.0f, Setter(), Counting());
    Frames(1);
    // Jumps to the end value and reports completion inside the call, before another frame runs.
    h.Kill(true);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(completions, 1);

    h = Tween::Float(*owner, 0.0f, 10.0f, 1.0f, Setter(), Counting());
    Frames(1);
    // One frame has brought value to 1; the ten frames after re-enabling would carry a surviving
    // tween to 10.
    owner->SetEnabled(false);  // dies with its owner
    Frames(1);
    EXPECT_FALSE(h.IsActive());
    owner->SetEnabled(true);
    Frames(10);
    EXPECT_NEAR(value, 1.0f, 1e-4f);
    EXPECT_EQ(completions, 1);

    h = Tween::Float(*owner, 0.0f, 10.0f, 1.0f, Setter(), Counting());
    // owner dangles from here on, so this case comes last and asks only the handle and the system.
    world.DestroyImmediate(&owner->GetObject());
    Frames(1);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(world.GetSystem<AnimationSystem>()->TweenCount(), 0u);
}

TEST_F(TweenTest, YoyoLoopsEndWhereTheyStarted) {
    // Two loops are one pass up and one back, 0.5 s apiece. At 0.7 s the way back is 0.2 / 0.5 =
    // 0.4 done, so value is 1 - 0.4 = 0.6. Completion is reported once, not per pass.
    TweenSettings s = Counting();
    s.loops = 2;
    s.loopType = LoopType::Yoyo;
    Tween::Float(*owner, 0.0f, 1.0f, 0.5f, Setter(), s);
    Frames(7);  // 0.7 s: on the way back
    EXPECT_NEAR(value, 0.6f, 1e-4f);
    Frames(3);
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, TweenAnimationPlaysOnDemandFromItsFirstPose) {
    Object* cell = world.CreateObject("Cell");
    cell->SetLocalScale(glm::vec3(2.0f));
    cell->SetLocalPosition({1, 0, 0});
    auto* punch = cell->AddComponent<TweenAnimation>();
    punch->type = TweenAnimationType::PunchScale;
    punch->amount = glm::vec3(0.5f);
    punch->duration = 1.0f;
    punch->vibrato = 2;
    int done = 0;
    punch->onComplete.AddListener([&] { ++done; });

    punch->Play();
    Frames(2);  // swinging out
    EXPECT_GT(cell->LocalScale().x, 2.0f);
    punch->Play();  // playing: goes on
    // Restores the scale inside the call, with no frame in between. The run it cuts off at 0.2 s
    // does not report, so done ends at 1.
    punch->Restart();
    EXPECT_EQ(cell->LocalScale(), glm::vec3(2.0f));  // back to the first pose
    Frames(10);
    EXPECT_EQ(cell->LocalScale(), glm::vec3(2.0f));  // settled
    EXPECT_EQ(done, 1);

    auto* move = cell->AddComponent<TweenAnimation>();
    move->type = TweenAnimationType::MoveBy;
    move->amount = {0, 3, 0};
    move->ease = Ease::Linear;
    move->duration = 1.0f;
    move->Play();
    Frames(5);
    EXPECT_NEAR(cell->LocalPosition().y, 1.5f, 1e-4f);
    cell->SetActive(false);  // mid-move: back to where it started
    EXPECT_EQ(cell->LocalPosition(), glm::vec3(1, 0, 0));
    cell->SetActive(true);
    move->Play();
    Frames(10);
    EXPECT_EQ(cell->LocalPosition(), glm::vec3(1, 3, 0));
    // The first pose has y = 0, so one frame gives 0.1 * 3 = 0.3; starting from the end would give
    // 3.3.
    move->Play();  // again from the first pose, not from where it ended
    Frames(1);
    EXPECT_NEAR(cell->LocalPosition().y, 0.3f, 1e-4f);
}

}  // namespace
}  // namespace furrow::test
