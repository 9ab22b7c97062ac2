// The renderer at field scale: switching a field of meshed cells off and destroying it, the
// 26 x 26 field a level has today against the 100 x 100 one it must not hitch with.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/MeshRenderer.h"

namespace furrow {
namespace {

// A world with a camera and a field of side x side cells, a box renderer each, drawn once.
struct MeshedField {
    explicit MeshedField(int side) {
        Log::SetEchoToStderr(false);
        graphics =
            world.AddSystem(std::make_unique<Graphics>(std::make_unique<NullRenderDevice>()));
        Object* eye = world.CreateObject("Camera");
        eye->SetPosition({side * 0.5f, side * 1.2f, -side * 0.3f});
        eye->SetEulerAngles({60, 0, 0});
        eye->AddComponent<Camera>()->farClip = 2000.0f;
        field = world.CreateObject("Field");
        for (int i = 0; i < side * side; ++i) {
            Object* cell = world.CreateObject("Cell " + std::to_string(i), field);
            cell->SetLocalPosition(
                {static_cast<float>(i % side), 0.0f, static_cast<float>(i / side)});
            cell->SetLocalScale({0.8f, 0.1f, 0.8f});
            cell->AddComponent<MeshRenderer>();
        }
        world.Step(0.02f);
    }

    World world;
    Graphics* graphics = nullptr;
    Object* field = nullptr;
};

// Setting up a field takes far longer than what is timed, so each iteration builds its own
// outside the clock.
void BM_SwitchOffMeshedField(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<MeshedField>(side);
        state.ResumeTiming();
        rig->field->SetActive(false);
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = side * side;
}

// The frame at whose end the field is destroyed (as finishing or leaving a level does).
void BM_DestroyMeshedField(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<MeshedField>(side);
        state.ResumeTiming();
        rig->world.Destroy(rig->field);
        rig->world.Step(0.02f);
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = side * side;
}

BENCHMARK(BM_SwitchOffMeshedField)->Arg(26)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyMeshedField)->Arg(26)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace furrow
