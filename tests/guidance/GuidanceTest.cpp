/*
 * Steps a small world frame by frame and checks two ways of following a list of points: a drawn
 * guidance line that collapses behind the player, and movers that travel from waypoint to
 * waypoint. The line reads its settings on activation, so its tests build it switched off, set the
 * fields and then switch it on. Both work only on certain frames, the line by its update rate and
 * the movers by a shared tick, so the tests line up with the frame counter before they measure.
 * Expected values follow from a step of 1/60 second.
 */
#include <gtest/gtest.h>

#include "app/GameTypes.h"
#include "guidance/LineRendererPathDrawer.h"
#include "guidance/UM_MovePathScript.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/World.h"
#include "platform/render/LineRenderer.h"
#include "support/Registration.h"

namespace furrow {
namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// A guidance line of six points five metres apart along +Z, a player to follow, frames of
// 1/60 s.
class GuidanceLine : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        test::RegisterOnce({&RegisterAllTypes});
        // An in-memory store keeps the quality settings written here off the disk and away from
        // other tests.
        world.SetPreferences(Preferences::InMemory());
        playerObj = world.CreateObject("Player");
        // Twenty metres before the first point, far outside the reach distance of 2, so nothing is
        // reached until a test moves the player.
        playerObj->SetPosition({0, 0, -20});
    }
    LineRendererPathDrawer* MakeLine(int points = 6, bool active = true) {
        lineObj = world.CreateObject("Line");
        // Built switched off so that activation, which sets up the line, finds the renderer, the
        // player and all points in place. Pass false for active to set more fields first, then
        // switch the object on.
        lineObj->SetActive(false);
        line = lineObj->AddComponent<LineRenderer>();
        line->color = {0.2f, 0.4f, 0.9f, 1.0f};
        drawer = lineObj->AddComponent<LineRendererPathDrawer>();
        drawer->lineRenderer = line;
        drawer->player = playerObj;
        drawer->PathHeightOffset = 0.5f;
        for (int i = 0; i < points; ++i) {
            Object* p = world.CreateObject("P" + std::to_string(i), lineObj);
            p->SetPosition({0, 0, 5.0f * i});
            drawer->points_objs.emplace_back(p);
        }
        if (active) lineObj->SetActive(true);
        return drawer;
    }
    Object* Point(int i) const { return drawer->points_objs[static_cast<std::size_t>(i)].Get(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(1.0f / 60.0f);
    }
    // Steps to the next frame whose counter is a multiple of k.
    void ToMultipleOf(int k) {
        // Steps before it tests, so a call made on a matching frame moves on to the next one. Two
        // calls in a row therefore give two separate updates.
        do Frames(1);
        while (world.GetTime().FrameCount() % k != 0);
    }

    World world;
    Object* playerObj = nullptr;
    Object* lineObj = nullptr;
    LineRenderer* line = nullptr;
    LineRendererPathDrawer* drawer = nullptr;
};

TEST_F(GuidanceLine, TheUpdateRateFollowsTheStoredQuality) {
    // The stored values 0, 1 and 2 give a rate of 3, 2 and 1 frames, and an absent key counts as
    // 0. Other values leave the rate as it was, so 5 and -3 keep the 2 set beforehand.
    struct Case {
        int stored;  // -1: absent
        int left;    // the rate a previous activation or the scene left
        int rate;
    } cases[] = {{-1, 2, 3}, {0, 2, 3},  {1, 2, 2}, {2, 2, 1},
                 {5, 2, 2},  {-3, 2, 2}, {5, 0, 0}};  // no frame count: every frame, never a
                                                      // division by zero
    for (const Case& c : cases) {
        SCOPED_TRACE("QualitySetting " + std::to_string(c.stored));
        if (!drawer) MakeLine();
        // The setting is read on activation, so the line is switched off before the store and the
        // old rate are changed.
        lineObj->SetActive(false);
        if (c.stored == -1)
            world.Prefs().DeleteAll();
        else
            world.Prefs().SetInt("QualitySetting", c.stored);
        drawer->updateRate = c.left;
        lineObj->SetActive(true);
        EXPECT_EQ(drawer->updateRate, c.rate);
        // Vertices follow a moved point only on frames counted by the rate.
        ToMultipleOf(6);
        // Six is a multiple of the rates 1, 2 and 3, so from here f and the frame counter agree on
        // which frames are due. The point gets a new x each frame, and the vertex matches it only
        // if it was updated in that same frame. With rate 3 that happens at f = 3 and 6.
        for (int f = 1; f <= 6; ++f) {
            Point(5)->SetPosition({1.0f * f, 0, 25});
            Frames(1);
            const bool updated = line->positions[5].x == 1.0f * f;
            EXPECT_EQ(updated, f % std::max(c.rate, 1) == 0) << "frame " << f;
        }
    }
}

TEST_F(GuidanceLine, ReachingAPointCollapsesItAndEveryPointBefore) {
    MakeLine();
    ASSERT_EQ(line->PositionCount(), 6);
    // Points 2 and 4 are more than 5 metres away, so points 0 to 2 can only move because they come
    // before the reached point 3.
    playerObj->SetPosition({1.5f, 0, 15});  // within 2 of point 3
    ToMultipleOf(3);
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(Point(i)->Position(), playerObj->Position()) << i;
    EXPECT_EQ(Point(4)->Position(), glm::vec3(0, 0, 20));
    ToMultipleOf(3);  // vertices before the reached one follow at the next update
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(line->positions[i], playerObj->Position() + kUp * 0.5f);
    EXPECT_EQ(line->positions[4], glm::vec3(0, 0.5f, 20));
    EXPECT_EQ(line->positions[5], glm::vec3(0, 0.5f, 25));

    // Exactly the reach distance away counts; a hair beyond does not.
    playerObj->SetPosition({0, 0, 22});
    ToMultipleOf(3);
    EXPECT_EQ(Point(4)->Position(), playerObj->Position());
    playerObj->SetPosition({0, 0, 22.99f});  // 2.01 from the last point
    ToMultipleOf(3);
    EXPECT_EQ(Point(5)->Position(), glm::vec3(0, 0, 25.0f));
    EXPECT_EQ(Point(4)->Position(), playerObj->Position()) << "reached points follow";

    // Points once reached stay moved, also when the line is switched off and on again.
    playerObj->SetPosition({40, 0, 40});
    lineObj->SetActive(false);
    lineObj->SetActive(true);
    ToMultipleOf(3);
    // Activation forgets which points were reached but does not put them back. Point 0 stays where
    // it last followed the player, and the player, now far away, no longer draws it along.
    EXPECT_EQ(Point(0)->Position(), glm::vec3(0, 0, 22.99f));
}

TEST_F(GuidanceLine, TheLastPointSwitchesTheLineOffOnlyWhenAsked) {
    for (bool disableOnEnd : {true, false}) {
        SCOPED_TRACE(disableOnEnd ? "disableOnEnd" : "stays");
        if (lineObj) world.DestroyImmediate(lineObj);
        // Left inactive so that disableOnEnd is set before the line is activated.
        MakeLine(6, false);
        drawer->disableOnEnd = disableOnEnd;
        lineObj->SetActive(true);
        // The points before the end are at least 5 metres away, so they must be collapsed by the
        // last one being reached.
        playerObj->SetPosition({0, 0, 25});  // straight to the end; earlier points never reached
        ToMultipleOf(3);
        EXPECT_EQ(lineObj->ActiveSelf(), !disableOnEnd);
        EXPECT_EQ(line->positions[5], glm::vec3(0, 0.5f, 25)) << "the last vertex is still set";
        for (int i = 0; i < 6; ++i) EXPECT_EQ(Point(i)->Position(), glm::vec3(0, 0, 25));
    }
}

TEST_F(GuidanceLine, AnEmptyPathDrawsNothing) {
    MakeLine(0);
    Frames(6);
    EXPECT_EQ(line->PositionCount(), 0);
    // Replaces the list of points and sets the vertex count at once, without waiting for a frame.
    drawer->SetUpLine({playerObj});
    EXPECT_EQ(line->PositionCount(), 1);
    EXPECT_EQ(drawer->points_objs.size(), 1u);
}

// White to grey and back, one way in pingPongDuration seconds of game time.
TEST_F(GuidanceLine, TheColourPulsesWhileBlinkPathIsSet) {
    MakeLine(6, false);
    lineObj->SetActive(true);  // blinkPath cleared at activation: the colour stays
    Frames(10);
    EXPECT_EQ(line->color, glm::vec4(0.2f, 0.4f, 0.9f, 1.0f));

    lineObj->SetActive(false);
    // Set before activation, because that is when the pulse starts; setting it on a running line
    // does not start one.
    drawer->blinkPath = true;
    drawer->pingPongDuration = 0.5f;
    lineObj->SetActive(true);
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        const double t = world.GetTime().TimeSinceStart();
        // One way takes 0.5 seconds, so a full cycle takes 1. At t = 0.25 lerp is 0.5 and red is
        // 0.75; at t = 0.75 it is 0.5 again on the way back. The phase comes from the world's time
        // and not from the moment of activation.
        const double phase = std::fmod(t, 1.0);
        const float expected = static_cast<float>(phase < 0.5 ? phase / 0.5 : (1.0 - phase) / 0.5);
        ASSERT_NEAR(drawer->lerp, expected, 1e-4f) << "t = " << t;
        ASSERT_NEAR(line->color.r, 1.0f - 0.5f * expected, 1e-4f);
        ASSERT_EQ(line->color.a, 1.0f);
    }
    world.GetTime().SetTimeScale(0.0f);
    const glm::vec4 held = line->color;
    Frames(10);
    EXPECT_EQ(line->color, held) << "the pulse stands still with the game";
    world.GetTime().SetTimeScale(1.0f);
    drawer->blinkPath = false;
    // The colour is sampled one frame after the flag is cleared, so a last write in that frame
    // does not count as pulsing.
    Frames(1);
    const glm::vec4 stopped = line->color;
    Frames(20);
    EXPECT_EQ(line->color, stopped);
    drawer->blinkPath = true;
    Frames(20);
    EXPECT_EQ(line->color, stopped) << "only a new activation starts it again";
}

TEST_F(GuidanceLine, PathPointsAreTheActiveDescendantsInHierarchyOrder) {
    MakeLine(3);
    // A child of P1, so it must be listed after its parent and before P2. The line's own object is
    // not part of the result.
    Object* nested = world.CreateObject("P1a", Point(1));
    world.CreateObject("Hidden", lineObj)->SetActive(false);
    std::vector<std::string> names;
    for (Object* o : PathPoints(*lineObj)) names.push_back(o->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"P0", "P1", "P1a", "P2"}));
    nested->SetActive(false);
    EXPECT_EQ(PathPoints(*lineObj).size(), 3u);
}

// ---------------------------------------------------------------- waypoint movers

class Movers : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        test::RegisterOnce({&RegisterAllTypes});
        // Movers advance only on this manager's tick. An interval of 3 makes that every third
        // frame, or 20 ticks a second here.
        world.CreateObject("Tick")->AddComponent<MovePathUpdateManager>()->interval = 3;
    }
    UM_EditorPath* MakePath(std::vector<glm::vec3> points) {
        Object* o = world.CreateObject("Path");
        auto* path = o->AddComponent<UM_EditorPath>();
        for (std::size_t i = 0; i < points.size(); ++i) {
            Object* p = world.CreateObject("W" + std::to_string(i), o);
            p->SetPosition(points[i]);
            path->path_objs.emplace_back(p);
        }
        return path;
    }
    // Returns the mover with path and speed already set, before any frame has run. The world owns
    // the object, so a test that needs it gone destroys it through the world.
    UM_MovePathScript* MakeMover(UM_EditorPath* path, glm::vec3 at, float speed) {
        Object* o = world.CreateObject("Cart");
        o->SetPosition(at);
        auto* m = o->AddComponent<UM_MovePathScript>();
        m->PathFollow = path;
        m->speed = speed;
        return m;
    }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
    World world;
};

TEST_F(Movers, TicksEveryThirdFrameSoSpeedThreeCoversAboutAMetreASecond) {
    UM_EditorPath* path = MakePath({{0, 0, 100}});
    UM_MovePathScript* mover = MakeMover(path, {0, 0, 0}, 3.0f);
    Frames(60);
    // 60 frames hold 20 ticks, and each moves speed times one frame's time: 3 / 60 = 0.05 metres,
    // 1 metre in all. The tolerance is just over one tick's step.
    EXPECT_NEAR(mover->GetObject().Position().z, 1.0f, 0.06f);
    // It faces where it goes.
    EXPECT_GT(glm::dot(mover->GetObject().Forward(), glm::vec3(0, 0, 1)), 0.99f);
}

// Each tick turns a share of the way to the waypoint: rotationSpeed x the frame's time, at
// most all of it. The slerp turns the angle by that share.
TEST_F(Movers, EachTickTurnsAShareOfTheWayToTheWaypoint) {
    struct Case {
        float rotationSpeed;
        // 5 x 1/60 is a twelfth: the first tick turns 90 / 12 = 7.5 degrees, the second 82.5 / 12
        // = 6.875 more, 14.375 in all. 120 x 1/60 = 2 is capped at 1, so the whole turn happens in
        // the first tick.
        float afterOneTick, afterTwo;  // degrees of heading, from 0 towards 90
    } cases[] = {{5.0f, 7.5f, 14.375f}, {120.0f, 90.0f, 90.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotationSpeed);
        UM_EditorPath* path = MakePath({{1000, 0, 0}});
        UM_MovePathScript* mover = MakeMover(path, {0, 0, 0}, 0.0f);  // turns where it stands
        mover->rotationSpeed = c.rotationSpeed;
        auto heading = [&] {
            const glm::vec3 f = mover->GetObject().Forward();
            // Taking x before z gives 0 degrees along +Z and 90 along +X, where the waypoint lies.
            return glm::degrees(std::atan2(f.x, f.z));
        };
        while (world.GetTime().FrameCount() % 3 != 2) Frames(1);
        // The loop above stopped one frame short of a multiple of 3, so this frame is a tick.
        Frames(1);
        EXPECT_NEAR(heading(), c.afterOneTick, 0.01f);
        Frames(3);
        EXPECT_NEAR(heading(), c.afterTwo, 0.01f);
        world.DestroyImmediate(&mover->GetObject());
        world.DestroyImmediate(&path->GetObject());
    }
}

TEST_F(Movers, TheReachTestUsesTheDistanceBeforeTheMove) {
    UM_EditorPath* path = MakePath({{0, 0, 1.5f}, {0, 0, 10}});
    UM_MovePathScript* mover = MakeMover(path, {0, 0, 0}, 30.0f);  // 0.5 m per tick at 60 fps
    while (world.GetTime().FrameCount() % 3 != 2) Frames(1);
    Frames(1);  // tick 1: 1.5 m away, moves to 0.5 m
    EXPECT_NEAR(mover->GetObject().Position().z, 0.5f, 1e-4f);
    // The move ended 0.5 metres from the waypoint, which is within reach. The index stays at 0
    // because the test used the 1.5 metres from before the move.
    EXPECT_EQ(mover->currentWayPointID, 0);
    Frames(3);  // tick 2: 1.0 m away before the move: reached
    EXPECT_NEAR(mover->GetObject().Position().z, 1.0f, 1e-4f);
    EXPECT_EQ(mover->currentWayPointID, 1);

    // Starting within reach advances on the first tick.
    UM_MovePathScript* near = MakeMover(path, {0, 0, 1.0f}, 1.0f);
    Frames(3);
    EXPECT_EQ(near->currentWayPointID, 1);
}

TEST_F(Movers, ALoopingMoverStartsOverAndAStoppingOneStopsForGood) {
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "disableOnEnd" : "looping");
        UM_EditorPath* path = MakePath({{0, 0, 0}, {0, 0, 2}, {2, 0, 2}});
        UM_MovePathScript* mover = MakeMover(path, {0, 0, 0}, 60.0f);  // a metre per tick
        mover->disableOnEnd = stop;
        std::vector<int> ids;
        // A stopping mover passes through the indices 1, 1, 2, 2, 3: it starts on the first
        // waypoint, then needs two ticks for each 2 metre stretch, since 1 metre counts as
        // reached. Eight ticks leave room for a looping one to begin again.
        for (int tick = 0; tick < 8; ++tick) {
            Frames(3);
            ids.push_back(mover->currentWayPointID);
        }
        if (stop) {
            EXPECT_EQ(ids.back(), 3) << "one past the last";
            EXPECT_FALSE(mover->Enabled());
            const glm::vec3 at = mover->GetObject().Position();
            Frames(9);
            EXPECT_EQ(mover->GetObject().Position(), at);
            // OnUpdate is shared by all movers, so a count of 0 also relies on the looping mover
            // of the first pass having been destroyed.
            EXPECT_EQ(MovePathUpdateManager::OnUpdate.Count(), 0u) << "no longer on the tick";
        } else {
            // The first tick already moves on to index 1, so a 0 in the list can only come from
            // starting over.
            EXPECT_NE(std::find(ids.begin(), ids.end(), 0), ids.end());
            EXPECT_TRUE(mover->Enabled());
            EXPECT_GE(*std::max_element(ids.begin(), ids.end()), 2);
            EXPECT_LT(*std::max_element(ids.begin(), ids.end()), 3);
            world.DestroyImmediate(&mover->GetObject());
        }
        world.DestroyImmediate(&path->GetObject());
    }
}

TEST_F(Movers, ASingleWaypointHoldsALoopingMover) {
    UM_EditorPath* path = MakePath({{3, 0, 4}});
    UM_MovePathScript* mover = MakeMover(path, {0, 0, 0}, 60.0f);
    // The waypoint is 5 metres away (3, 4, 5) and a tick covers one metre. Ten ticks bring the
    // mover there and leave several standing on the spot, where the direction to the waypoint has
    // no length and normalising it would give NaN.
    Frames(30);
    EXPECT_LT(glm::distance(mover->GetObject().Position(), glm::vec3(3, 0, 4)), 1e-4f);
    EXPECT_EQ(mover->currentWayPointID, 0);
    EXPECT_TRUE(mover->Enabled());
    for (float v : {mover->GetObject().Rotation().x, mover->GetObject().Rotation().w})
        EXPECT_FALSE(std::isnan(v)) << "standing on its waypoint keeps a heading";
}

TEST_F(Movers, AMissingPathOrAnIndexOutsideItIsReportedOnce) {
    LogCapture log;
    UM_MovePathScript* lost = MakeMover(nullptr, {0, 0, 0}, 1.0f);
    UM_MovePathScript* outside = MakeMover(MakePath({{0, 0, 5}}), {0, 0, 0}, 1.0f);
    outside->currentWayPointID = 4;
    // Four ticks pass, so a message written on each tick would be counted four times.
    Frames(12);
    EXPECT_EQ(log.Count("PathFollow is not set"), 1);
    EXPECT_EQ(log.Count("waypoint 4 of 1 is not there"), 1);
    EXPECT_EQ(lost->GetObject().Position(), glm::vec3(0.0f));
}

}  // namespace
}  // namespace furrow
