// How the level's tractors drive, measured on the real scene: a tractor is heavy, slow enough to
// work a field in rows, not a kart that crosses it in a blink.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>

#include "app/RealGame.h"
#include "core/GameData.h"
#include "gameplay/GameManager.h"
#include "platform/engine/Angles.h"
#include "platform/engine/Object.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kFieldSide = 26 * 0.83f;  // metres: a field's cells along one side

struct Drove {
    float crossing = -1.0f;  // seconds from a standstill to a field's side travelled
    float topSpeed = 0.0f;   // km/h after ten seconds of full throttle
    float stop = 0.0f;       // metres from top speed to a standstill under full brake
};

// The garage's vehicle on the first level, in the cab with the engine running and the
// plough's engine values, settled on its wheels.
struct Tractor {
    explicit Tractor(int vehicle, const std::string& tag = "") : game("feel" + tag) {
        World& w = *game.world;
        std::vector<std::string> errors;
        setup = w.GetAssets().Load<SetupSO>("data/setup.asset.json", errors);
        EXPECT_TRUE(setup);
        if (!setup) return;
        *setup = SetupSO{vehicle, 0, 0};
        EXPECT_TRUE(w.LoadSceneNow(2)) << w.LastLoadError();
        for (int i = 0; i < 10; ++i) w.Step(kDt);
        GameManager* gm = w.FindFirst<GameManager>();
        auto plough =
            w.GetAssets().Load<EngineCameraSO>("data/tools/plough_level1.asset.json", errors);
        EXPECT_TRUE(plough);
        if (!gm || !gm->selectedVehicleController || !plough) return;
        v = gm->selectedVehicleController.Get();
        gm->EnterExit(true);
        v->maxEngineTorque = plough->maxEngineTorque.x;
        v->maxEngineTorqueAtRPM = plough->maxEngineTorque.y;
        v->StartEngine(true);
        for (int i = 0; i < 30; ++i) w.Step(kDt);
    }
    ~Tractor() {
        if (setup) *setup = SetupSO{};
    }
    // Frames of dt until `seconds` of game time have passed, the controls set before each
    // from the time they start at.
    void Drive(float dt, double seconds, const std::function<VehicleInputs(double)>& controls) {
        World& w = *game.world;
        const double from = w.GetTime().TimeSinceStart();
        while (w.GetTime().TimeSinceStart() - from < seconds - 1e-6) {
            VehicleInputs::Of(w) = controls(w.GetTime().TimeSinceStart() - from);
            w.Step(dt);
        }
        VehicleInputs::Of(w) = VehicleInputs{};
    }

    Game game;
    Asset<SetupSO> setup;
    VehicleController* v = nullptr;
};

Drove Drive(int vehicle) {
    Tractor t(vehicle, std::to_string(vehicle));
    if (!t.v) return {};
    VehicleController& v = *t.v;
    Drove run;
    const glm::vec3 from = v.GetObject().Position();
    const glm::vec3 ahead = v.GetObject().Forward();
    t.Drive(kDt, 10.0, [&](double at) {
        VehicleInputs in;
        in.throttle = 1.0f;
        if (run.crossing < 0.0f && glm::dot(v.GetObject().Position() - from, ahead) >= kFieldSide)
            run.crossing = static_cast<float>(at);
        return in;
    });
    run.topSpeed = v.Speed();
    const glm::vec3 braking = v.GetObject().Position();
    run.stop = -1.0f;
    t.Drive(kDt, 5.0, [&](double) {
        VehicleInputs in;
        if (run.stop >= 0.0f) return in;  // stopped: held still, not backing away
        in.brake = 1.0f;
        if (std::abs(v.Speed()) < 0.2f) run.stop = glm::length(v.GetObject().Position() - braking);
        return in;
    });
    return run;
}

TEST(DrivingFeel, ATractorTakesSecondsToCrossAFieldAndStopsWithinItsLength) {
    for (int vehicle : {0, 1}) {
        SCOPED_TRACE("vehicle " + std::to_string(vehicle));
        const Drove run = Drive(vehicle);
        std::cout << "vehicle " << vehicle << ": crosses a field in " << run.crossing
                  << " s, top speed " << run.topSpeed << " km/h, stops in " << run.stop << " m\n";
        EXPECT_GT(run.crossing, 5.0f) << "a kart, not a tractor";
        EXPECT_LT(run.crossing, 9.0f) << "too slow to be fun";
        EXPECT_LT(run.topSpeed, 16.0f);
        EXPECT_LT(run.stop, 4.0f) << "the brakes must hold a heavy tractor at a field's end";
    }
}

// The same controls over the same seconds drive the tractor the same way whatever the frame
// rate: the engine, the steering and the physics count fixed steps, not frames.
TEST(DrivingFeel, TheSameControlsDriveTheSameWayAtEveryFrameRate) {
    const auto controls = [](double at) {
        VehicleInputs in;
        in.throttle = at < 4.0 ? 1.0f : 0.0f;
        in.steer = at >= 1.5 && at < 3.0 ? 1.0f : (at >= 3.0 && at < 3.6 ? -0.5f : 0.0f);
        in.brake = at >= 4.5 ? 1.0f : 0.0f;
        return in;
    };
    glm::vec3 reference{0.0f};
    float referenceHeading = 0.0f;
    for (float dt : {kDt, 0.05f, 0.1f}) {
        SCOPED_TRACE("frames of " + std::to_string(dt) + " s");
        Tractor t(0, "rate");
        ASSERT_TRUE(t.v);
        const glm::vec3 from = t.v->GetObject().Position();
        t.Drive(dt, 6.0, controls);
        const glm::vec3 moved = t.v->GetObject().Position() - from;
        const float heading = HeadingDegrees(t.v->GetObject().Forward());
        if (dt == kDt) {
            reference = moved;
            referenceHeading = heading;
            EXPECT_GT(glm::length(moved), 8.0f);
        }
        EXPECT_LT(glm::distance(moved, reference), 0.05f);
        EXPECT_NEAR(AngleDelta(heading, referenceHeading), 0.0f, 0.5f);
    }
}

}  // namespace
}  // namespace furrow::test
