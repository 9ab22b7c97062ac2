/*
 * Drives simulated vehicles and checks their speed, gears, wheels and bodies, from plain driving
 * to a chassis that is frozen, asleep or kinematic and a field of trigger boxes. A test builds a
 * world, sets the shared controls, lets time run and reads the result from the vehicle. Controls
 * keep their value until overwritten, so a throttle set once acts in the later steps too. Runs
 * that are compared with each other each get a new world, so that nothing carries over.
 */
#include <gtest/gtest.h>

#include <functional>

#include "VehicleRig.h"

namespace furrow::test {
namespace {

// A 1.5 t vehicle at 0.45 m, switched off so that the caller can give it wheel models (they are
// read when the vehicle is created) before switching it on.
VehicleController* ModelledVehicle(VehicleRig& r, const char* name) {
    Object& body = *r.world.CreateObject(name);
    body.SetActive(false);
    body.SetPosition({0, 0.45f, 0});
    body.AddComponent<BoxCollider>()->SetSize({1.8f, 0.8f, 3.6f});
    body.AddComponent<RigidBody>()->SetMass(1500);
    return body.AddComponent<VehicleController>();
}

// Speed in km/h after holding full throttle from rest for the given seconds.
float SpeedAfterThrottle(float maxTorque, float seconds) {
    VehicleRig r;
    VehicleController* v = r.Vehicle();
    r.Seconds(1.0f);  // settle on the suspension
    // EXPECT and not ASSERT, because gtest's fatal checks return without a value and so do not
    // compile in a function that returns one.
    EXPECT_NEAR(v->Speed(), 0.0f, 0.2f);
    v->maxEngineTorque = maxTorque;  // set at run time, as an implement does
    r.Controls().throttle = 1.0f;
    r.Seconds(seconds);
    return v->Speed();
}

TEST(VehicleDriving, ThrottleFromRestGainsSpeedFasterWithMoreTorque) {
    const float weak = SpeedAfterThrottle(120.0f, 1.5f);
    const float strong = SpeedAfterThrottle(240.0f, 1.5f);
    EXPECT_GT(weak, 3.0f);
    // Twice the torque need not give twice the speed; from a weak run of 5 km/h the strong one has
    // to pass 7.
    EXPECT_GT(strong, weak * 1.4f);
}

TEST(VehicleDriving, TheGearsClimbAndTheSpeedStopsAtTheTopSpeed) {
    VehicleRig r;
    VehicleController* v = r.Vehicle();
    v->maxSpeed = 30.0f;
    r.Seconds(0.5f);
    r.Controls().throttle = 1.0f;
    r.Seconds(12.0f);
    // Checks both ways: 12 seconds must be enough to get near 30, and the vehicle must not run on
    // past 31.5.
    EXPECT_NEAR(v->Speed(), 30.0f, 1.5f);
    EXPECT_GE(v->CurrentGear(), 3);
    EXPECT_GE(v->EngineRPM(), v->minEngineRPM);
    EXPECT_LE(v->EngineRPM(), v->maxEngineRPM);
}

TEST(VehicleDriving, TheBrakeStopsTheVehicleAndHeldAtAStandstillDrivesBackwards) {
    VehicleRig r;
    VehicleController* v = r.Vehicle();
    r.Controls().throttle = 1.0f;
    r.Seconds(4.0f);
    ASSERT_GT(v->Speed(), 15.0f);
    r.Controls().throttle = 0.0f;
    r.Controls().brake = 1.0f;
    int steps = 0;
    // The cap of 300 steps ends the loop if the brake fails. The loop leaves off just above zero,
    // before the held brake can go on to select reverse.
    while (v->Speed() > 0.3f && steps < 300) {
        r.Steps(1);
        ++steps;
    }
    EXPECT_LT(steps * VehicleRig::kDt, 2.0f) << "stops from 15+ km/h within two seconds";
    EXPECT_GT(v->CurrentGear(), 0) << "stopping does not reverse on its own";
    // The brake is still fully on, and now acts as the reverse throttle.
    r.Seconds(2.0f);
    EXPECT_EQ(v->CurrentGear(), -1);
    EXPECT_LT(v->Speed(), -3.0f);
    EXPECT_GE(v->Speed(), -v->maxReverseSpeed - 1.0f);
}

TEST(VehicleDriving, SteeringTurnsTowardsTheSteeredSide) {
    for (float steer : {1.0f, -1.0f}) {
        VehicleRig r;
        VehicleController* v = r.Vehicle();
        r.Controls().throttle = 0.6f;
        r.Seconds(2.0f);
        const float before = Heading(v->GetObject());
        r.Controls().steer = steer;
        r.Seconds(2.0f);
        const float turned = Heading(v->GetObject()) - before;
        // Multiplying by the steer sign makes a turn to the right side positive in both runs: -40
        // turned with steer -1 gives 40.
        EXPECT_GT(turned * steer, 30.0f) << "steer " << steer << " turned " << turned;
        EXPECT_EQ(v->GroundedWheelCount(), 4) << "no wheel lifts in the turn";
    }
}

TEST(VehicleDriving, NoDrivingWithoutARunningEngineTheSwitchOnOrThePlayersSeat) {
    // Each case takes away one condition for driving after the vehicle is made. The last field
    // tells two kinds apart: with the engine killed the throttle still arrives but moves nothing,
    // while in the other cases the applied throttle itself stays 0.
    const struct {
        const char* name;
        std::function<void(VehicleRig&, VehicleController&)> set;
        bool controlsReachIt;
    } cases[] = {
        {"engine killed", [](VehicleRig&, VehicleController& v) { v.KillEngine(); }, true},
        {"driving input off", [](VehicleRig&, VehicleController& v) { v.SetCanControl(false); },
         false},
        {"another vehicle is the player's",
         [](VehicleRig& r, VehicleController&) {
             // A newly enabled player vehicle becomes the active one, so the first loses the
             // controls.
             r.Vehicle("Other", {10, 0.45f, 0});
         },
         false},
    };
    for (const auto& c : cases) {
        VehicleRig r;
        VehicleController* v = r.Vehicle();
        c.set(r, *v);
        // Lets the suspension settle before the start point is taken; the check below also leaves
        // out height for that reason.
        r.Seconds(0.5f);
        const glm::vec3 at = v->GetObject().Position();
        r.Controls().throttle = 1.0f;
        r.Controls().steer = 1.0f;
        r.Seconds(2.0f);
        const glm::vec3 moved = v->GetObject().Position() - at;
        EXPECT_LT(glm::length(glm::vec2(moved.x, moved.z)), 0.05f) << c.name;
        EXPECT_EQ(v->AppliedInputs().throttle, c.controlsReachIt ? 1.0f : 0.0f) << c.name;
    }
}

TEST(VehicleDriving, AVehicleThatIsNoPlayersDrivesFromItsOwnInputs) {
    VehicleRig r;
    VehicleController* player = r.Vehicle();
    VehicleController* opponent = r.Vehicle("Opponent", {10, 0.45f, 0});
    // On creation it was a player vehicle and the newest one. After this flag and the switch off
    // and on, the registry must name the first vehicle again.
    opponent->isPlayerVehicle = false;
    opponent->GetObject().SetActive(false);  // registered again as what it now is
    opponent->GetObject().SetActive(true);
    ASSERT_EQ(VehicleSceneRegistry::Of(r.world).ActivePlayerVehicle(), player);
    r.Seconds(0.5f);
    r.Controls().throttle = 1.0f;  // the player's
    opponent->driverInputs.handbrake = 1.0f;
    r.Seconds(1.0f);
    EXPECT_GT(player->Speed(), 3.0f);
    EXPECT_NEAR(opponent->Speed(), 0.0f, 0.3f) << "the shared record is not the opponent's";
    // Fresh inputs also release the handbrake, which would otherwise hold the opponent against its
    // throttle.
    opponent->driverInputs = VehicleInputs{};
    opponent->driverInputs.throttle = 1.0f;
    player->driverInputs.brake = 1.0f;  // means nothing to a player vehicle
    r.Seconds(1.0f);
    EXPECT_GT(opponent->Speed(), 3.0f);
    EXPECT_EQ(player->AppliedInputs().brake, 0.0f);
}

TEST(VehicleDriving, AGripZoneTakesTractionAwayWhileTheVehicleIsInIt) {
    // One run in its own world for each grip value, with the vehicle starting inside the zone, so
    // that the grip is the only difference between the speeds compared below.
    auto speedAfter = [](float grip) {
        VehicleRig r;
        VehicleController* v = r.Vehicle();
        v->maxEngineTorque = 900.0f;  // more than the tyres can hold on wet ground
        Object* zone = r.world.CreateObject("Wet Patch");
        zone->AddComponent<BoxCollider>()->SetSize({20, 4, 20});
        // As a trigger the box only reports overlap; a solid one would collide with the vehicle
        // standing in it.
        zone->GetComponent<BoxCollider>()->SetTrigger(true);
        zone->AddComponent<GripZone>()->grip = grip;
        r.Seconds(0.5f);
        EXPECT_NEAR(v->GroundGrip(), grip, 1e-6f);
        r.Controls().throttle = 1.0f;
        r.Seconds(1.0f);
        return v->Speed();
    };
    const float dry = speedAfter(1.0f);
    const float wet = speedAfter(0.15f);
    EXPECT_LT(wet, dry * 0.6f);
    // Low grip weakens the drive but must not remove it.
    EXPECT_GT(wet, 0.5f);
}

TEST(VehicleBody, BigRearWheelsStandOnTheGroundWithTheBodyLevel) {
    {
        VehicleRig r;
        // A classic tractor: small front wheels, big rear ones, both touching the same ground.
        VehicleController* v = ModelledVehicle(r, "Tractor");
        Object& body = v->GetObject();
        const float front = 0.45f, rear = 0.75f;
        auto wheel = [&](const char* name, float x, float z, float radius) {
            Object* w = r.world.CreateObject(name, &body);
            // Puts the bottom of a wheel 0.5 m below the body's origin whatever its radius: the
            // centres are at 0.45 - 0.5 = -0.05 and 0.75 - 0.5 = 0.25, and subtracting each radius
            // gives -0.5 for both.
            w->SetLocalPosition({x, radius - 0.5f, z});
            return w;
        };
        v->frontLeftWheel = wheel("FL", -0.8f, 1.3f, front);
        v->frontRightWheel = wheel("FR", 0.8f, 1.3f, front);
        v->rearLeftWheel = wheel("RL", -0.9f, -1.2f, rear);
        v->rearRightWheel = wheel("RR", 0.9f, -1.2f, rear);
        v->wheelRadius = front;
        v->rearWheelRadius = rear;
        v->wheelDrive = WheelDrive::Rear;
        // Only now, with models, radii and drive set, since switching on creates the vehicle from
        // them.
        body.SetActive(true);
        r.Seconds(2.0f);
        EXPECT_EQ(v->GroundedWheelCount(), 4);
        // Forward has length 1, so the arcsine of its y is the pitch angle.
        EXPECT_NEAR(glm::degrees(std::asin(body.Forward().y)), 0.0f, 1.0f) << "level";
        EXPECT_NEAR(body.Position().y, 0.45f, 0.1f);
        r.Controls().throttle = 1.0f;
        r.Seconds(1.5f);
        EXPECT_GT(v->Speed(), 3.0f) << "the big wheels drive";
    }
}

TEST(VehicleDriving, StartEngineWaitsItsStartTimeUnlessInstant) {
    VehicleRig r;
    VehicleController* v = r.Vehicle();
    // A vehicle starts with its engine running, so it has to be killed before a start can be
    // timed.
    v->KillEngine();
    v->engineStartTime = 1.0f;
    v->StartEngine();
    EXPECT_TRUE(v->EngineStarting());
    // 0.9 s and then 0.2 s more bracket the start time of 1 s: not running at 0.9, running at 1.1.
    r.Seconds(0.9f);
    EXPECT_FALSE(v->EngineRunning());
    r.Seconds(0.2f);
    EXPECT_TRUE(v->EngineRunning());
    EXPECT_FALSE(v->EngineStarting());
    v->KillEngine();
    v->StartEngine(true);
    // No step has run since the call, so the instant start takes effect within it.
    EXPECT_TRUE(v->EngineRunning());
}

TEST(VehicleDriving, BoostAddsTorqueOnlyOnVehiclesThatHaveIt) {
    float speeds[2];
    for (int hasBoost = 0; hasBoost < 2; ++hasBoost) {
        VehicleRig r;
        VehicleController* v = r.Vehicle();
        v->maxEngineTorque = 120.0f;
        v->useBoost = hasBoost == 1;
        r.Controls().throttle = 1.0f;
        // Boost is asked for in both runs, so only useBoost tells them apart.
        r.Controls().boost = 1.0f;
        r.Seconds(1.5f);
        EXPECT_EQ(v->Boosting(), hasBoost == 1);
        speeds[hasBoost] = v->Speed();
    }
    EXPECT_GT(speeds[1], speeds[0] * 1.3f);
}

// ---- the rigid body under game control

struct Driving : VehicleRig {
    // Leaves the vehicle moving with the throttle still fully on. The tests built on this rely on
    // both: they freeze a body in motion, and one expects it to drive on without new input.
    Driving() {
        v = Vehicle();
        body = v->Rigid();
        Controls().throttle = 1.0f;
        Seconds(2.0f);
    }
    VehicleController* v;
    RigidBody* body;
};

TEST(VehicleBody, FreezePositionXZStopsHorizontalMotionAtOnce) {
    Driving r;
    ASSERT_GT(r.v->Speed(), 8.0f);
    r.body->SetConstraints(RigidbodyConstraints::FreezePositionX |
                           RigidbodyConstraints::FreezePositionZ);
    const glm::vec3 at = r.v->GetObject().Position();
    r.Controls().steer = 1.0f;
    r.Seconds(1.0f);
    const glm::vec3 now = r.v->GetObject().Position();
    // Exact equality on purpose: a frozen axis must not creep at all, even with throttle and
    // steering held. Height is left free, so it gets a tolerance.
    EXPECT_EQ(now.x, at.x);
    EXPECT_EQ(now.z, at.z);
    EXPECT_NEAR(now.y, at.y, 0.1f) << "still stands on its wheels";
}

TEST(VehicleBody, FreezeAllHoldsTheBodyWhateverTheControls) {
    Driving r;
    r.body->SetConstraints(RigidbodyConstraints::FreezeAll);
    const glm::vec3 at = r.v->GetObject().Position();
    const glm::quat turn = r.v->GetObject().Rotation();
    r.Controls().steer = -1.0f;
    r.Controls().boost = 1.0f;
    r.Seconds(2.0f);
    EXPECT_EQ(r.v->GetObject().Position(), at);
    // Bullet renormalises an awake body's orientation each step: float noise, no turn.
    EXPECT_GT(std::abs(glm::dot(r.v->GetObject().Rotation(), turn)), 1.0f - 1e-6f);
    // Nothing touches the controls here; the throttle held since the rig was built has to move the
    // body again.
    r.body->SetConstraints(RigidbodyConstraints::None);
    r.Seconds(1.0f);
    EXPECT_GT(glm::length(r.v->GetObject().Position() - at), 1.0f) << "drives on once freed";
}

TEST(VehicleBody, SleepAndConstraintsSurviveTimeScaleZeroAndTheControlsWakeIt) {
    VehicleRig r;
    VehicleController* v = r.Vehicle();
    RigidBody* body = v->Rigid();
    r.Seconds(1.0f);
    body->SetConstraints(RigidbodyConstraints::FreezeRotation);
    body->Sleep();
    r.world.GetTime().SetTimeScale(0.0f);
    // Full throttle while time stands still must neither wake the body nor store up force for
    // later.
    r.Controls().throttle = 1.0f;
    const glm::vec3 at = v->GetObject().Position();
    r.Seconds(2.0f);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_EQ(body->Constraints(), RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(v->GetObject().Position(), at);

    r.world.GetTime().SetTimeScale(1.0f);
    // Released before time is switched on again, because a held throttle would wake the body and
    // the explicit sleep could not be checked.
    r.Controls().throttle = 0.0f;
    r.Seconds(1.0f);
    EXPECT_TRUE(body->IsSleeping()) << "an explicit sleep holds while nothing asks for motion";
    EXPECT_EQ(v->GetObject().Position(), at);

    r.Controls().throttle = 1.0f;
    r.Seconds(1.0f);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_GT(v->Speed(), 3.0f) << "the controls wake a sleeping chassis";
    EXPECT_LT(glm::length(body->Velocity()), 20.0f) << "no impulses piled up while it slept";
}

TEST(VehicleBody, AKinematicChassisIsReportedAndDoesNotDrive) {
    VehicleRig r;
    // Made before the vehicle, so it catches messages from creation onwards. The count of 1 after
    // a second of steps means the problem is reported once and not at each step.
    LogCapture log;
    VehicleController* v = r.Vehicle();
    v->Rigid()->SetKinematic(true);
    r.Controls().throttle = 1.0f;
    r.Seconds(1.0f);
    EXPECT_EQ(log.Count("a vehicle needs a dynamic body"), 1);
    // Exactly the starting place: a kinematic body does not fall or settle either.
    EXPECT_EQ(v->GetObject().Position(), glm::vec3(0, 0.45f, 0));
}

// Until the wheels are first cast against the ground (a chassis kinematic or asleep from the
// start), Bullet leaves their suspension unset: the wheel models must stay where the scene has
// them, not go where uninitialised memory puts them.
TEST(VehicleBody, TheWheelsOfAVehicleNotYetSimulatedStayWhereTheSceneHasThem) {
    VehicleRig r;
    VehicleController* v = ModelledVehicle(r, "Parked");
    Object& body = v->GetObject();
    // Set while the object is still switched off, so the vehicle has not had a single step as a
    // dynamic body.
    v->Rigid()->SetKinematic(true);
    Object* wheels[4];
    const glm::vec3 at[4] = {
        {-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.9f, 0.1f, -1.2f}, {0.9f, 0.1f, -1.2f}};
    for (int i = 0; i < 4; ++i) {
        wheels[i] = r.world.CreateObject("Wheel", &body);
        wheels[i]->SetLocalPosition(at[i]);
    }
    v->frontLeftWheel = wheels[0];
    v->frontRightWheel = wheels[1];
    v->rearLeftWheel = wheels[2];
    v->rearRightWheel = wheels[3];
    body.SetActive(true);
    r.Steps(3);
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 p = wheels[i]->LocalPosition();
        EXPECT_NEAR(glm::distance(p, at[i]), 0.0f, 1e-4f)
            << "wheel " << i << " at " << p.x << ", " << p.y << ", " << p.z;
    }
    // A wheel that was never cast has no ground contact to report.
    EXPECT_FALSE(v->WheelGrounded(0));
}

// ---- a field of trigger cells

class CellCounter : public Component {
public:
    // Counts entries by whatever collider comes in, so a cell that loses the vehicle and finds it
    // again shows up as 2.
    int enters = 0;
    bool vehicle = false;

protected:
    void OnTriggerEnter(Collider* other) override {
        ++enters;
        // Stays true once a vehicle has entered, whatever enters later; other is checked for null
        // before use.
        vehicle = vehicle || (other && other->GetObject().GetComponent<VehicleController>());
    }
};

TEST(VehicleTriggers, AllFourWheelsStayOnAFieldOfTriggerCellsAndTheCellsHearTheVehicle) {
    VehicleRig r;
    // 12 x 40 cells of 0.8 m with 0.83 m spacing, 1.2 m tall (the body rides 0.6 m up), right
    // where the wheels roll.
    std::vector<CellCounter*> cells;
    for (int row = 0; row < 40; ++row)
        for (int col = 0; col < 12; ++col) {
            Object* cell = r.world.CreateObject("Cell " + std::to_string(cells.size()));
            // Columns run from x = -4.5 to 4.63 and rows from z = 3 to 35.37, starting ahead of
            // the vehicle. Centred at 0.6 m with a height of 1.2 m, the cells reach down to ground
            // level, so wheel casts pass through them.
            cell->SetPosition({-4.5f + col * 0.83f, 0.6f, 3.0f + row * 0.83f});
            auto* box = cell->AddComponent<BoxCollider>();
            box->SetSize({0.8f, 1.2f, 0.8f});
            box->SetTrigger(true);
            cells.push_back(cell->AddComponent<CellCounter>());
        }
    VehicleController* v = r.Vehicle();
    r.Seconds(0.5f);
    const float restHeight = v->GetObject().Position().y;
    r.Controls().throttle = 0.7f;
    float lowest = restHeight;
    for (int i = 0; i < 210; ++i) {
        r.Steps(1);
        // Fatal, so a lost wheel is reported at the first step where it happens and not again for
        // the rest of the 210.
        ASSERT_EQ(v->GroundedWheelCount(), 4) << "step " << i;
        lowest = std::min(lowest, v->GetObject().Position().y);
    }
    EXPECT_GT(v->GetObject().Position().z, 30.0f) << "crossed the field";
    EXPECT_GT(lowest, restHeight - 0.1f) << "never sank into the cells";
    int heard = 0;
    for (const CellCounter* c : cells) {
        // Rolling on through a cell must not leave and enter it again.
        EXPECT_LE(c->enters, 1);
        heard += c->vehicle ? 1 : 0;
    }
    // The 1.8 m body covers two or three of the 12 columns over all 40 rows.
    EXPECT_GE(heard, 80);
    EXPECT_LE(heard, 120);
}

}  // namespace
}  // namespace furrow::test
