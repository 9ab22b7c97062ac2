#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/services/ButtonShine.h"

namespace furrow::test {
namespace {

class ButtonShineTest : public ::testing::Test {
public:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        world.GetTime().SetTimeScale(0.0f);  // the win screen stops time; the shine goes on
        shine = world.CreateObject("Buy")->AddComponent<ButtonShine>();
        shine->duration = 1.0f;
        shine->delay = 0.5f;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.25f);
    }
    World world;
    ButtonShine* shine = nullptr;
};

TEST_F(ButtonShineTest, SweepsThenWaitsThenSweepsAgain) {
    EXPECT_TRUE(shine->IsPlaying());  // plays on enable
    Frames(2);
    EXPECT_TRUE(shine->IsShining());
    EXPECT_FLOAT_EQ(shine->Position(), 0.5f);
    Frames(2);  // the sweep is over: the delay runs
    EXPECT_FALSE(shine->IsShining());
    EXPECT_TRUE(shine->IsPlaying());
    Frames(3);  // 0.5 s delay, then a quarter of the next sweep
    EXPECT_TRUE(shine->IsShining());
    EXPECT_FLOAT_EQ(shine->Position(), 0.25f);
    world.Step(20.0f);  // a long stall keeps the rhythm of 1.5 s cycles
    EXPECT_TRUE(shine->IsShining());
    EXPECT_NEAR(shine->Position(), 0.75f, 1e-4f);
}

TEST_F(ButtonShineTest, OneShotStopsAndDisablingHidesIt) {
    shine->loop = false;
    Frames(5);
    EXPECT_FALSE(shine->IsPlaying());
    EXPECT_EQ(shine->Position(), 0.0f);

    shine->Play();
    Frames(1);
    EXPECT_FLOAT_EQ(shine->Position(), 0.25f);
    shine->SetEnabled(false);
    EXPECT_FALSE(shine->IsShining());
    shine->SetEnabled(true);  // enabled again: starts from the left edge
    EXPECT_TRUE(shine->IsShining());
    EXPECT_EQ(shine->Position(), 0.0f);
}

}  // namespace
}  // namespace furrow::test
