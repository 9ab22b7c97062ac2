// The interface's cost per frame in the sandbox scene, with every system the game wires
// (headless): what a windowed frame does (lay out and build the draw lists) and what a
// headless frame does, each with the heap allocations it makes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/GameSystems.h"
#include "app/GameTypes.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/ui/UiSystem.h"
#include "support/Allocations.h"

namespace furrow {
namespace {

struct Sandbox {
    Sandbox() {
        Log::SetEchoToStderr(false);
        dataDir = std::filesystem::temp_directory_path() /
                  ("furrow-bench-ui-" + std::to_string(::getpid()));
        auto assets = std::make_shared<Assets>(FURROW_SOURCE_DIR "/assets");
        RegisterAllAssetLoaders(*assets);
        world = std::make_unique<World>(assets);
        systems = std::make_unique<GameSystems>(*world, dataDir, nullptr,
                                                std::make_unique<NullRenderDevice>(), 1);
        loaded = world->LoadSceneFileNow("scenes/sandbox.scene.json");
        for (int i = 0; i < 60; ++i) world->Step(1.0f / 60.0f);  // settled, buffers grown
    }
    ~Sandbox() {
        systems.reset();
        world.reset();
        std::filesystem::remove_all(dataDir);
    }

    std::filesystem::path dataDir;
    std::unique_ptr<World> world;
    std::unique_ptr<GameSystems> systems;
    bool loaded = false;
};

template <class Frame>
void InterfaceFrames(benchmark::State& state, Frame frame) {
    Sandbox s;
    if (!s.loaded) {
        state.SkipWithError("the sandbox scene does not load");
        return;
    }
    UiSystem& ui = s.systems->Ui();
    frame(*s.world, ui);
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) frame(*s.world, ui);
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
