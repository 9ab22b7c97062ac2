// Frame cost of the scheduler and load time of a large scene file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/World.h"

namespace furrow {
namespace {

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


template <class C>
void FrameWith(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    World world;
    Object* root = world.CreateObject("Field");
    for (int i = 0; i < state.range(0); ++i)
        world.CreateObject("Cell " + std::to_string(i), root)->AddComponent<C>();
    world.Step(0.016f);  // first runs out of the way
    for (auto _ : state) world.Step(0.016f);
    state.SetLabel("per frame");
}

void BM_FrameTicking(benchmark::State& s) {
    FrameWith<Ticking>(s);
}
void BM_FrameIdle(benchmark::State& s) {
    FrameWith<Idle>(s);
}
BENCHMARK(BM_FrameTicking)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameIdle)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LoadScene1000(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    const auto dir = std::filesystem::temp_directory_path() / "furrow-bench-scene";
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "big.scene.json");
        out << "{\"objects\": [{\"name\": \"Field\", \"id\": \"field\", \"children\": [";
        for (int i = 0; i < 1000; ++i) {
            out << (i ? "," : "") << "{\"name\": \"Cell " << i << "\", \"id\": \"c" << i
                << "\", \"tag\": \"Farm\", \"position\": [" << i % 32 << ", 0, " << i / 32
                << "], \"components\": [{\"type\": \"BenchIdle\", \"fields\": {\"cell\": " << i
                << "}}, {\"type\": \"BenchTicking\"}]}";
        }
        out << "]}]}";
    }
    World world(std::make_shared<Assets>(dir));
    for (auto _ : state) {
        if (!world.LoadSceneFileNow("big.scene.json")) state.SkipWithError("load failed");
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
