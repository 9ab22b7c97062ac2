// The frame of a field and the load of a large scene, in a world with every system the game
// wires (headless): what a level pays for its cells, not what an empty world pays.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "support/GameWorld.h"

namespace furrow {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class Ticking : public Component {
public:
    Ticking() : Component(TickFrame) {}
    float value = 0.0f;

protected:
    void OnFrame() override { value += GetTime().DeltaTime(); }
};

class Idle : public Component {
public:
    int cell = 0;
};

// A square field of N cells as a level has them: a trigger box and a mesh each, and C (a
// component that ticks every frame, or one that waits for its trigger).
template <class C>
void FrameWith(benchmark::State& state) {
    bench::GameWorld game;
    World& world = game.GetWorld();
    Object* root = world.CreateObject("Field");
    const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(state.range(0)))));
    for (int i = 0; i < state.range(0); ++i) {
        Object* cell = world.CreateObject("Cell " + std::to_string(i), root);
        cell->SetPosition({static_cast<float>(i % side), 0.0f, static_cast<float>(i / side)});
        auto* box = cell->AddComponent<BoxCollider>();
        box->SetSize({0.8f, 0.4f, 0.8f});
        box->SetTrigger(true);
        cell->AddComponent<MeshRenderer>();
        cell->AddComponent<C>();
    }
    for (int i = 0; i < 5; ++i) world.Step(kDt);  // first runs and layouts out of the way
    for (auto _ : state) world.Step(kDt);
    state.counters["cells"] = static_cast<double>(state.range(0));
}

void BM_FrameTicking(benchmark::State& s) {
    FrameWith<Ticking>(s);
}
void BM_FrameIdle(benchmark::State& s) {
    FrameWith<Idle>(s);
}
BENCHMARK(BM_FrameTicking)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameIdle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// N fingers reported down in one frame and lifted in the next (a flood of touch events, a
// script of many holds): what the input latch pays for them.
void BM_FingerFlood(benchmark::State& state) {
    World world;
    Input& input = *world.AddSystem(std::make_unique<Input>());
    const auto n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int f = 0; f < n; ++f) input.PressFinger(1, f, {1.0f, 1.0f});
        world.Step(kDt);
        for (int f = 0; f < n; ++f) input.ReleaseFinger(1, f, {1.0f, 1.0f});
        world.Step(kDt);
        world.Step(kDt);
    }
    state.counters["touches"] = static_cast<double>(input.TouchCount());
}
BENCHMARK(BM_FingerFlood)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Replacing the scene with a file of 1000 cells, and the frame that follows, in which the old
// scene is freed: a level loading over the last one, again and again without piling up.
void BM_LoadScene1000(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "furrow-bench-scene";
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "big.scene.json");
        out << "{\"objects\": [{\"name\": \"Field\", \"id\": \"field\", \"children\": [";
        for (int i = 0; i < 1000; ++i) {
            out << (i ? "," : "") << "{\"name\": \"Cell " << i << "\", \"id\": \"c" << i
                << "\", \"tag\": \"Farm\", \"position\": [" << i % 32 << ", 0, " << i / 32
                << "], \"components\": [{\"type\": \"BenchIdle\", \"fields\": {\"cell\": " << i
                << "}}, {\"type\": \"BenchTicking\"}, {\"type\": \"MeshRenderer\"}, "
                << "{\"type\": \"BoxCollider\", \"fields\": {\"isTrigger\": true}}]}";
        }
        out << "]}]}";
    }
    {
        bench::GameWorld game(dir);
        World& world = game.GetWorld();
        for (auto _ : state) {
            if (!world.LoadSceneFileNow("big.scene.json")) state.SkipWithError("load failed");
            world.Step(kDt);
        }
        state.counters["peakMB"] = bench::PeakMegabytes();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);

}  // namespace

void RegisterBenchTypes() {
    RegisterType<Ticking>("BenchTicking").Field("value", &Ticking::value);
    RegisterType<Idle>("BenchIdle").Field("cell", &Idle::cell);
}

}  // namespace furrow
