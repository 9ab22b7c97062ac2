// The heap allocations of a steady frame of the game, with every system it wires (headless):
// the main menu standing, a level on foot standing and in the tractor driving a circle. The
// time is the frame's; the counter the allocations each frame makes (a steady frame makes none).
#include <benchmark/benchmark.h>

#include <functional>

#include "gameplay/GameManager.h"
#include "platform/engine/World.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleInputs.h"
#include "support/Allocations.h"
#include "support/GameWorld.h"

namespace furrow {
namespace {

constexpr float kDt = 1.0f / 60.0f;

void SteadyFrames(benchmark::State& state, const char* scene,
                  const std::function<void(World&)>& setup) {
    bench::GameWorld game;
    World& world = game.GetWorld();
    if (!world.LoadSceneFileNow(scene)) return state.SkipWithError("the scene does not load");
    world.Step(kDt);
    if (setup) setup(world);
    for (int i = 0; i < 300; ++i) world.Step(kDt);  // settled: caches and buffers grown
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) world.Step(kDt);
    state.counters["allocs/frame"] =
        static_cast<double>(bench::AllocationCount() - before) /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_SteadyMenuFrame(benchmark::State& state) {
    SteadyFrames(state, "scenes/menu.scene.json", nullptr);
}
BENCHMARK(BM_SteadyMenuFrame)->Unit(benchmark::kMicrosecond);

void BM_SteadyLevelFrameOnFoot(benchmark::State& state) {
    SteadyFrames(state, "scenes/level.scene.json", nullptr);
}
BENCHMARK(BM_SteadyLevelFrameOnFoot)->Unit(benchmark::kMicrosecond);

void BM_SteadyLevelFrameDriving(benchmark::State& state) {
    SteadyFrames(state, "scenes/level.scene.json", [](World& world) {
        GameManager* gm = GameManager::GetInstance(world);
        if (!gm || !gm->selectedVehicleController) return;
        gm->EnterExit(true);
        gm->selectedVehicleController->StartEngine(true);
        VehicleInputs::Of(world).throttle = 0.4f;
        VehicleInputs::Of(world).steer = 0.5f;
    });
}
BENCHMARK(BM_SteadyLevelFrameDriving)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace furrow
