// The renderer at field scale, the 26 x 26 field a level has today against the 100 x 100 one
// it must not hitch with: a frame with the whole field in view while a tractor moves over it,
// and switching the field off and destroying it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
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

// The whole field in view, lit by a sun that casts shadows where the quality has them, with a
// tractor of a dozen parts driving across it.
void FieldFrame(benchmark::State& state, bool driving) {
    const int side = static_cast<int>(state.range(0));
    MeshedField rig(side);
    World& world = rig.world;
    rig.graphics->SetQualityLevel(static_cast<int>(state.range(1)));
    Object* eye = world.FindObject("Camera");
    eye->SetPosition({side * 0.5f, side * 0.75f + 5.0f, -side * 0.45f});
    eye->SetEulerAngles({50, 0, 0});
    world.CreateObject("Sun")->SetEulerAngles({50, 30, 0});
    world.FindObject("Sun")->AddComponent<Light>();
    Object* ground = world.CreateObject("Ground");
    ground->SetPosition({side * 0.5f, -0.05f, side * 0.5f});
    ground->SetLocalScale(glm::vec3(side * 0.12f, 1.0f, side * 0.12f));
    ground->AddComponent<MeshRenderer>()->SetMesh(PrimitiveMesh::Plane);
    Object* tractor = world.CreateObject("Tractor");
    for (int i = 0; i < 12; ++i) {
        Object* part = world.CreateObject("Part " + std::to_string(i), tractor);
        part->SetLocalPosition({(i % 3) * 0.6f, 0.5f + (i / 6) * 0.5f, (i / 3 % 2) * 1.2f});
        part->AddComponent<MeshRenderer>()->SetMesh(i < 4 ? PrimitiveMesh::Cylinder
                                                          : PrimitiveMesh::Box);
    }
    float x = 0.0f;
    auto frame = [&] {
        if (driving) x = x > side ? 0.0f : x + 0.1f;
        tractor->SetPosition({x, 0.0f, side * 0.5f});
        world.Step(0.02f);
    };
    for (int i = 0; i < 120; ++i) frame();  // settled: a parked tractor is kept too
    std::uint32_t cells = 0;
    for (const auto& b : rig.graphics->LastFrame().cameras[0].opaque)
        if (b.mesh == PrimitiveMesh::Box) cells = std::max(cells, b.count);
    if (cells < static_cast<std::uint32_t>(side * side)) {
        state.SkipWithError("the field is not all in view");
        return;
    }
    long long bytes = 0;
    for (auto _ : state) {
        frame();
        bytes += rig.graphics->Stats().bytesSent;
    }
    const FrameStats& stats = rig.graphics->Stats();
    state.counters["cells"] = side * side;
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["bytes/frame"] =
        static_cast<double>(bytes) /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_FieldFrame(benchmark::State& state) {
    FieldFrame(state, true);
}
BENCHMARK(BM_FieldFrame)
    ->ArgNames({"side", "quality"})
    ->ArgsProduct({{26, 100}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The same with the tractor parked: nothing moves, nothing is sent.
void BM_FieldFrameStill(benchmark::State& state) {
    FieldFrame(state, false);
}
BENCHMARK(BM_FieldFrameStill)
    ->ArgNames({"side", "quality"})
    ->ArgsProduct({{26, 100}, {1}})
    ->Unit(benchmark::kMicrosecond);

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
