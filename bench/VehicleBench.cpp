#include <benchmark/benchmark.h>

#include <memory>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/physics/Physics.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {
namespace {

// One fixed step of a vehicle driving on the ground: the controller's step (engine, gears,
// brakes, steering) and the physics step with its four wheel rays. It runs as one frame of
// one fixed step, so the frame's own bookkeeping (small with these few objects) is included.
void VehicleDrivingStep(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    World world;
    world.AddSystem(std::make_unique<PhysicsWorld>());
    Object* ground = world.CreateObject("Ground");
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({1000, 1, 1000});

    Object* tractor = world.CreateObject("Tractor");
    tractor->SetPosition({0, 0.45f, 0});
    auto* box = tractor->AddComponent<BoxCollider>();
    box->SetSize({1.8f, 0.8f, 3.6f});
    box->SetCenter({0, 0.6f, 0});
    tractor->AddComponent<RigidBody>()->SetMass(1500);
    auto* vehicle = tractor->AddComponent<VehicleController>();
    VehicleInputs& controls = VehicleInputs::Of(world);
    controls = VehicleInputs{};
    controls.throttle = 0.6f;
    controls.steer = 0.3f;  // a wide circle that stays on the ground
    for (int i = 0; i < 250; ++i) world.Step(0.02f);

    for (auto _ : state) world.Step(0.02f);
    state.counters["km/h"] = vehicle->Speed();
    state.counters["grounded"] = vehicle->GroundedWheelCount();
    controls = VehicleInputs{};
}

BENCHMARK(VehicleDrivingStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace furrow
