// The tug-of-war match on the real level scene, driven through the controls record as the
// on-screen pedals drive it: the same pull stands the same at any frame rate, the rope
// is drawn whole from the start, a countdown gives the player the first move, and on wet ground
// easing off when the wheels spin pulls harder than flooring it.
#include <gtest/gtest.h>

#include <functional>

#include "app/RealGame.h"
#include "core/GameData.h"
#include "gameplay/GameManager.h"
#include "gameplay/TugOfWar.h"
#include "platform/engine/Object.h"
#include "platform/physics/RopeJoint.h"
#include "platform/render/LineRenderer.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow::test {
namespace {

struct Match {
    explicit Match(int level, const std::string& tag) : game("tug" + tag) {
        World& w = *game.world;
        std::vector<std::string> errors;
        auto setup = w.GetAssets().Load<SetupSO>("data/setup.asset.json", errors);
        EXPECT_TRUE(setup);
        if (setup) *setup = SetupSO{0, 1, level};
        EXPECT_TRUE(w.LoadSceneNow(2)) << w.LastLoadError();
        w.Step(0.02f);
        gm = w.FindFirst<GameManager>();
        tug = w.FindFirst<TugOfWar>();
    }
    ~Match() {
        if (std::vector<std::string> errors;
            auto setup = game.world->GetAssets().Load<SetupSO>("data/setup.asset.json", errors))
            *setup = SetupSO{};
    }
    VehicleController* Player() const { return gm ? gm->selectedVehicleController.Get() : nullptr; }
    // Frames of dt seconds until `until` holds or the seconds run out; throttle() is held on the
    // pedal from the engine start (one second in) on. False when the time ran out.
    bool Play(float dt, double seconds, const std::function<float()>& throttle,
              const std::function<bool()>& until) {
        World& w = *game.world;
        const double end = w.GetTime().TimeSinceStart() + seconds;
        while (w.GetTime().TimeSinceStart() < end) {
            if (!started && w.GetTime().TimeSinceStart() >= 1.0) {
                gm->ToggleVehicleEngine(true);
                started = true;
            }
            VehicleInputs& controls = VehicleInputs::Of(w);
            controls = VehicleInputs{};
            if (started) controls.throttle = throttle();
            w.Step(dt);
            if (until()) return true;
        }
        return false;
    }
    std::string Status() const { return tug && tug->status ? tug->status->text : "?"; }

    Game game;
    GameManager* gm = nullptr;
    TugOfWar* tug = nullptr;
    bool started = false;
};

TEST(TugOfWar, TheSamePullStandsTheSameAtEveryFrameRate) {
    float reference = -1.0f;
    glm::vec3 rivalAt{0.0f};
    for (float dt : {1.0f / 60.0f, 0.05f, 0.1f}) {
        SCOPED_TRACE("frames of " + std::to_string(dt) + " s");
        Match m(0, "rate");
        ASSERT_TRUE(m.gm && m.tug);
        // The engine at one second, the count of three, then eight seconds of pulling.
        m.Play(
            dt, 12.0, [] { return 1.0f; }, [] { return false; });
        const float standing = m.tug->Standing();
        const glm::vec3 rival = m.tug->opponent->GetObject().Position();
        if (reference < 0.0f) {
            reference = standing;
            rivalAt = rival;
            EXPECT_GT(standing, 0.6f) << "full throttle is not winning the first match";
        }
        EXPECT_NEAR(standing, reference, 0.01f);
        EXPECT_LT(glm::distance(rival, rivalAt), 0.1f);
    }
}

TEST(TugOfWar, TheRopeIsWholeAndACountdownGivesThePlayerTheFirstMove) {
    Match m(0, "start");
    ASSERT_TRUE(m.gm && m.tug);
    // Before the pull: from the rival's end to the player's hitch, lying on the ground where it
    // sags to it, never through it.
    const LineRenderer* line = m.tug->ropeLine.Get();
    ASSERT_TRUE(line);
    ASSERT_GE(line->PositionCount(), 2);
    const RopeJoint& rope = *m.tug->rope;
    EXPECT_LT(glm::distance(line->WorldPosition(0), rope.AnchorPosition()), 0.05f);
    EXPECT_LT(glm::distance(line->WorldPosition(line->PositionCount() - 1),
                            rope.ConnectedAnchorPosition()),
              0.05f);
    for (int i = 0; i < line->PositionCount(); ++i)
        EXPECT_GT(line->WorldPosition(i).y, 0.0f) << "rope point " << i << " under the ground";
    EXPECT_NEAR(m.tug->Standing(), 0.5f, 0.02f);

    // The engine runs: three, two, one while the rival holds, then it pulls.
    std::vector<std::string> said;
    float heldUntil = -1.0f;
    const auto none = [] { return 0.0f; };
    m.Play(0.05f, 10.0, none, [&] {
        const std::string s = m.Status();
        if (said.empty() || said.back() != s) said.push_back(s);
        if (m.tug->Effort() == 0.0f) heldUntil = m.tug->MatchTime();
        return m.tug->MatchTime() >= m.tug->startDelay + 0.5f;
    });
    EXPECT_EQ(said, (std::vector<std::string>{"", "3", "2", "1", "PULL!"}));
    EXPECT_NEAR(heldUntil, m.tug->startDelay, 0.06f);
    EXPECT_TRUE(m.tug->you && m.tug->you->GetObject().ActiveSelf()) << "no marker on the player";

    // Pulled with nothing in reply, the player is losing, and the meter says so.
    m.Play(0.05f, 4.0, none, [] { return false; });
    EXPECT_LT(m.tug->Standing(), 0.45f);
}

// Level 2's wet ground: flooring it digs the tyres in; lifting off whenever the wheelspin warning
// shows, as a player is told to, pulls the rival further in the same time.
TEST(TugOfWar, OnWetGroundEasingOffPullsHarderThanFlooringIt) {
    float standing[2] = {};
    bool warned[2] = {};
    for (int easeOff = 0; easeOff < 2; ++easeOff) {
        SCOPED_TRACE(easeOff ? "easing off" : "flat out");
        Match m(1, easeOff ? "ease" : "floor");
        ASSERT_TRUE(m.gm && m.tug);
        m.Play(
            0.05f, 14.0,
            [&] {
                const bool spin = m.Status() == m.tug->spinText;
                warned[easeOff] |= spin;
                return easeOff && spin ? 0.0f : 1.0f;
            },
            [&] { return m.gm->addCoins || m.gm->showAds; });
        standing[easeOff] = m.tug->Standing();
    }
    EXPECT_TRUE(warned[0]) << "flooring it on wet ground spun no wheel";
    EXPECT_GT(standing[1], standing[0] + 0.05f);
}

}  // namespace
}  // namespace furrow::test
