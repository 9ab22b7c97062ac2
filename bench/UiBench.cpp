// The interface's cost per frame in the sandbox scene, with every system the game wires
// (headless): what a windowed frame does (lay out and build the draw lists) and what a
// headless frame does, each with the heap allocations it makes.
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
void InterfaceFrames(benchmark::State& state, Frame frame) {
    bench::GameWorld game;
    World& world = game.GetWorld();
    if (!world.LoadSceneFileNow("scenes/sandbox.scene.json")) {
        state.SkipWithError("the sandbox scene does not load");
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
void BM_InterfaceSandboxWindowed(benchmark::State& state) {
    InterfaceFrames(state, [](World& world, UiSystem& ui) {
        ui.Input(world);
        ui.Present(world);
        benchmark::DoNotOptimize(ui.DrawData());
    });
}
BENCHMARK(BM_InterfaceSandboxWindowed)->Unit(benchmark::kMicrosecond);

// A headless frame: nobody draws the interface.
void BM_InterfaceSandboxHeadless(benchmark::State& state) {
    InterfaceFrames(state, [](World& world, UiSystem& ui) {
        ui.Input(world);
        ui.Present(world);
    });
}
BENCHMARK(BM_InterfaceSandboxHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace furrow
