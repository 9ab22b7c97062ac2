// The interface's cost per frame in the sandbox, the main menu and a level, with every system
// the game wires (headless): what a windowed frame does (lay out and build the draw lists)
// and what a headless frame does, each with the heap allocations it makes.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/GameTypes.h"
#include "platform/engine/World.h"
#include "platform/ui/UiSystem.h"
#include "support/Allocations.h"
#include "support/GameWorld.h"

namespace furrow {
namespace {

template <class Frame>
void InterfaceFrames(benchmark::State& state, const char* scene, Frame frame) {
    bench::GameWorld game;
    World& world = game.GetWorld();
    if (!world.LoadSceneFileNow(scene)) {
        state.SkipWithError("the scene does not load");
        return;
    }
    for (int i = 0; i < 60; ++i) world.Step(1.0f / 60.0f);  // settled, buffers grown
    UiSystem& ui = game.Systems().Ui();
    frame(world, ui);
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) frame(world, ui);
    const auto allocations = static_cast<double>(bench::AllocationCount() - before);
    state.counters["allocs/frame"] =
        allocations /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

// A windowed frame: the interface's end-of-frame hook, then the draw data the window draws.
void InterfaceWindowed(benchmark::State& state, const char* scene) {
    InterfaceFrames(state, scene, [](World& world, UiSystem& ui) {
        ui.Input(world);
        ui.Present(world);
        benchmark::DoNotOptimize(ui.DrawData());
    });
}
BENCHMARK_CAPTURE(InterfaceWindowed, sandbox, "scenes/sandbox.scene.json")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(InterfaceWindowed, menu, "scenes/menu.scene.json")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(InterfaceWindowed, level, "scenes/level.scene.json")
    ->Unit(benchmark::kMicrosecond);

// A headless frame: nobody draws the interface.
void InterfaceHeadless(benchmark::State& state, const char* scene) {
    InterfaceFrames(state, scene, [](World& world, UiSystem& ui) {
        ui.Input(world);
        ui.Present(world);
    });
}
BENCHMARK_CAPTURE(InterfaceHeadless, sandbox, "scenes/sandbox.scene.json")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace furrow
