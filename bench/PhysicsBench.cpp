#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/physics/BulletAccess.h"
#include "platform/physics/Physics.h"
#include "support/GameWorld.h"

namespace furrow {
namespace {

// One fixed step of a field of static trigger cells (each its own object with a trigger box, as
// the field generator builds them) while a tool box on a kinematic body sweeps across it.
void TriggerFieldStep(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    World world;
    auto* physics = world.AddSystem(std::make_unique<PhysicsWorld>());

    Object* ground = world.CreateObject("Ground");
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({500, 1, 500});

    const int count = static_cast<int>(state.range(0));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    constexpr float kSpacing = 0.83f;
    Object* field = world.CreateObject("Field");
    for (int i = 0; i < count; ++i) {
        Object* cell = world.CreateObject("Cell " + std::to_string(i), field);
        cell->SetLocalPosition({static_cast<float>(i % side) * kSpacing, 0.2f,
                                static_cast<float>(i / side) * kSpacing});
        auto* box = cell->AddComponent<BoxCollider>();
        box->SetSize({0.8f, 0.4f, 0.8f});
        box->SetTrigger(true);
    }

    Object* tractor = world.CreateObject("Tractor");
    tractor->AddComponent<RigidBody>()->SetKinematic(true);
    Object* tool = world.CreateObject("Tool", tractor);
    tool->SetLocalPosition({0, 0.3f, -2});
    auto* toolBox = tool->AddComponent<BoxCollider>();
    toolBox->SetSize({2.5f, 0.5f, 0.6f});
    toolBox->SetTrigger(true);

    const float length = static_cast<float>(side) * kSpacing;
    const float row = length * 0.5f;
    float x = 0.0f;
    tractor->SetPosition({x, 0, row});
    physics->FixedStep(world, 0.02f);  // takes every collider in

    std::size_t overlaps = 0;
    for (auto _ : state) {
        x += 0.1f;  // 5 m/s at 50 steps a second
        if (x > length) x = 0.0f;
        tractor->SetPosition({x, 0, row});
        physics->FixedStep(world, 0.02f);
        overlaps += physics->GetCounts().overlaps;
    }
    state.counters["cells"] = static_cast<double>(count);
    state.counters["overlaps"] = static_cast<double>(overlaps) /
                                 static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

// Repetitions come from the command line (--benchmark_repetitions=9), not from here.
BENCHMARK(TriggerFieldStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A physics step of the game's level as it starts (every system the game wires, headless): the
// counter is how many objects Bullet measures anew each step, the awake ones (it leaves the
// bounds of sleeping objects alone), of all it holds.
void BM_LevelPhysicsStep(benchmark::State& state) {
    bench::GameWorld game;
    World& world = game.GetWorld();
    if (!world.LoadSceneFileNow("scenes/level.scene.json"))
        return state.SkipWithError("the level does not load");
    for (int i = 0; i < 60; ++i) world.Step(1.0f / 60.0f);
    auto* physics = world.GetSystem<PhysicsWorld>();
    for (auto _ : state) physics->FixedStep(world, 0.02f);
    const btCollisionObjectArray& objects = BulletWorld(*physics).getCollisionObjectArray();
    int awake = 0;
    for (int i = 0; i < objects.size(); ++i) awake += objects[i]->isActive() ? 1 : 0;
    state.counters["remeasured/step"] = awake;
    state.counters["objects"] = objects.size();
}
BENCHMARK(BM_LevelPhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace furrow
