// Fields at scale: the frame a field completes in, the frame a field is worked in, and the cost
// of switching off or destroying a level whose cells each hold a mesh and a waiting sequence.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "app/GameTypes.h"
#include "farming/FarmInteraction.h"
#include "farming/FarmableCell.h"
#include "farming/FarmingTool.h"
#include "farming/GridGenerator.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelInfo.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/audio/AudioSource.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Graphics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleInputs.h"
#include "settings_audio/SoundManager.h"
#include "support/GameWorld.h"

namespace furrow {
namespace {

constexpr float kDt = 0.02f;

constexpr float kSpacing = 0.83f;

// The farming test level with its field made side x side cells 0.8 m across, the plough mounted
// and its working collider on, headless, without rendering: game logic and physics only.
struct Farm {
    explicit Farm(int side)
        : assets(std::make_shared<Assets>(FURROW_SOURCE_DIR "/tests/data/farming")), world(assets) {
        Log::SetEchoToStderr(false);
        RegisterAllAssetLoaders(*assets);
        world.SetPreferences(Preferences::InMemory());
        world.AddSystem(std::make_unique<PhysicsWorld>());
        world.AddSystem(std::make_unique<AnimationSystem>());
        world.SetBuildList({"farm_level.scene.json"});
        // The sound service the boot scene leaves behind (without it every sound call searches
        // the scene for one).
        Object* sound = world.CreateObject("Sound");
        sound->SetActive(false);
        auto* sm = sound->AddComponent<SoundManager>();
        sm->bgAudioSource = sound->AddComponent<AudioSource>();
        sm->sfxAudioSource = sound->AddComponent<AudioSource>();
        sound->SetActive(true);
        std::vector<std::string> errors;
        auto setup = assets->Load<SetupSO>("data/setup.asset.json", errors);
        setup->sLevelIndex = 0;
        if (!world.LoadSceneNow(0)) return;
        gm = GameManager::GetInstance(world);
        world.Step(kDt);  // the level's start hides the field
        Object* fieldObj = gm->levelInfo->farmingArea.Get();
        field = fieldObj->GetComponent<GridGenerator>();
        field->width = field->depth = side;
        field->width_Space = field->depth_Space = kSpacing;
        auto* area = fieldObj->GetComponent<BoxCollider>();
        area->SetSize({side * kSpacing + 4.0f, 2.0f, side * kSpacing + 4.0f});
        area->SetCenter({side * kSpacing * 0.5f, 1.0f, side * kSpacing * 0.5f});
        plough = &gm->farmInteraction->farmingTools[0]->GetComponent<FarmingTool>()->GetObject();
        plough->SetActive(true);
        fieldObj->SetActive(true);
        for (int i = 0; i < 4; ++i) world.Step(kDt);  // cells built and found
        for (const Ref<Object>& c : field->Grids()) {
            auto* cell = c->GetComponent<FarmableCell>();
            cell->bCollider->SetSize({0.8f, 1.0f, 0.8f});
            cells.push_back(cell);
        }
        working = plough->GetComponent<BoxCollider>();
        working->SetEnabled(true);
        ok = static_cast<int>(cells.size()) == side * side;
    }
    // The world position of the corner shared by cells (ix, iz) and (ix + 1, iz + 1).
    glm::vec3 Corner(int ix, int iz) const {
        return field->GetObject().Position() +
               glm::vec3(kSpacing * (ix + 1.5f), 0.0f, kSpacing * (iz + 1.5f));
    }
    // Puts the tractor so that its plough (3 m behind it) sits at a point.
    void PloughAt(const glm::vec3& p, float yaw = 0.0f) {
        Object* tractor = gm->Vehicle();
        const glm::quat r = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0));
        tractor->SetPositionAndRotation(p + r * glm::vec3(0, 0.45f, 3.0f), r);
        if (auto* body = tractor->GetComponent<RigidBody>()) {
            body->SetVelocity(glm::vec3(0.0f));
            body->SetAngularVelocity(glm::vec3(0.0f));
        }
    }

    std::shared_ptr<Assets> assets;
    World world;
    GameManager* gm = nullptr;
    GridGenerator* field = nullptr;
    Object* plough = nullptr;
    BoxCollider* working = nullptr;
    std::vector<FarmableCell*> cells;
    bool ok = false;
};

// The frame in which a 26 x 26 field completes: four cells react in it (the plough, 1.6 m
// square, lands on the corner four cells share), the fourth fills the bar, and the completion
// pass finishes all 676 cells, each calling the win. Between frames the field and the session
// are put back as they were before it.
void BM_FieldCompletes(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    Farm farm(side);
    if (!farm.ok) return state.SkipWithError("the farm did not load");
    farm.working->SetSize({1.6f, 1.0f, 1.6f});
    farm.PloughAt(farm.Corner(side / 2, side / 2));
    GameManager& gm = *farm.gm;
    int finished = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gm.StopAllSequences();  // the wins under way
        gm.addCoins = gm.winPanelStateEnabled = gm.showWinPanel = gm.showAds = false;
        for (FarmableCell* c : farm.cells) {
            c->bCollider->SetEnabled(true);
            c->upperObj->SetActive(true);
            c->belowObj->SetActive(false);
        }
        farm.working->SetEnabled(false);
        farm.world.Step(kDt);
        gm.farmingProgress->SetValue(1.0f - 3.5f * farm.cells[0]->cropProgress);
        farm.working->SetEnabled(true);  // inside the cells: four enters at the next step
        state.ResumeTiming();
        farm.world.Step(kDt);
        state.PauseTiming();
        finished = 0;
        for (FarmableCell* c : farm.cells) finished += !c->upperObj->ActiveSelf();
        if (!gm.addCoins) state.SkipWithError("the field did not complete");
        state.ResumeTiming();
    }
    state.counters["cells"] = side * side;
    state.counters["finished"] = finished;
}
BENCHMARK(BM_FieldCompletes)->Arg(26)->Unit(benchmark::kMillisecond);

// A frame of a field being worked: the tractor drives a circle through it with the plough on,
// the cells reacting as it passes (they stay live, so every lap works them again).
void BM_FieldWorked(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    Farm farm(side);
    if (!farm.ok) return state.SkipWithError("the farm did not load");
    Object* spare = farm.world.CreateObject("Spare");
    auto* dummy = spare->AddComponent<BoxCollider>();
    for (FarmableCell* c : farm.cells) {
        c->bCollider = dummy;  // the reaction switches this one off, never the cell's own
        c->cropProgress = 0.0f;
    }
    farm.PloughAt(farm.Corner(13, 19), 90.0f);  // the same circle in every field
    VehicleController* tractor = farm.gm->selectedVehicleController.Get();
    farm.gm->EnterExit(true);
    tractor->StartEngine(true);
    for (int i = 0; i < 20; ++i) farm.world.Step(kDt);
    VehicleInputs::Of(farm.world).throttle = 0.6f;
    VehicleInputs::Of(farm.world).steer = 0.6f;          // a circle about 14 m across
    for (int i = 0; i < 100; ++i) farm.world.Step(kDt);  // up to speed, on the circle
    for (auto _ : state) farm.world.Step(kDt);
    VehicleInputs::Of(farm.world) = VehicleInputs{};
    int touched = 0;
    for (FarmableCell* c : farm.cells) touched += !c->upperObj->ActiveSelf();
    state.counters["cells"] = side * side;
    state.counters["touched"] = touched;
}
BENCHMARK(BM_FieldWorked)->Arg(26)->Arg(100)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- the field shown

// The game's level (every system the game wires, headless) with its first farming field made
// side x side cells, from its load to just after the field is shown as the implement's hitch
// shows it, two seconds into the level: the time is the slowest of the frame after the field
// is shown (its cells placed) and the five after it (taken in by physics and the renderer, found
// by the tag search); the counters give the level's first frame and the slowest frame between.
void BM_FieldShown(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int side = static_cast<int>(state.range(0));
    double first = 0.0, between = 0.0;
    auto timed = [](World& world) {
        const auto t0 = Clock::now();
        world.Step(1.0f / 60.0f);
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    for (auto _ : state) {
        bench::GameWorld game;
        World& world = game.GetWorld();
        if (!world.LoadSceneFileNow("scenes/level.scene.json"))
            return state.SkipWithError("the level does not load");
        GameManager* gm = GameManager::GetInstance(world);
        Object* area = gm && gm->levelInfo ? gm->levelInfo->farmingArea.Get() : nullptr;
        GridGenerator* grid = area ? area->GetComponentInChildren<GridGenerator>(true) : nullptr;
        if (!grid) return state.SkipWithError("the level has no field");
        grid->width = grid->depth = side;
        const std::size_t children = grid->GetObject().ChildCount();
        first = timed(world);
        between = 0.0;
        for (int i = 0; i < 120; ++i) between = std::max(between, timed(world));
        area->SetActive(true);
        double shown = 0.0;
        for (int i = 0; i < 6; ++i) shown = std::max(shown, timed(world));
        if (grid->GetObject().ChildCount() != children + static_cast<std::size_t>(side * side))
            return state.SkipWithError("the field did not build");
        state.SetIterationTime(shown);
    }
    state.counters["cells"] = side * side;
    state.counters["firstFrameMs"] = first * 1000.0;
    state.counters["slowestBeforeMs"] = between * 1000.0;
}
// One level a repetition (--benchmark_repetitions for more): each loads the game's level anew.
BENCHMARK(BM_FieldShown)
    ->Arg(26)
    ->Arg(100)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- unloading

// Holds a long wait from the moment it is enabled, as a cell in the middle of its animation does.
class Waiting : public Component {
protected:
    void OnEnabled() override { StartSequence(Wait()); }

private:
    static Sequence Wait() { co_await furrow::Wait(1000.0); }
};

// A level whose side x side cells each carry a trigger, a farmable cell with a mesh shown and a
// mesh hidden, and a waiting sequence; rendering and physics are in the world.
struct Level {
    explicit Level(int side)
        : world(std::make_shared<Assets>(FURROW_SOURCE_DIR "/tests/data/farming")) {
        Log::SetEchoToStderr(false);
        static const bool registered = [] {
            RegisterType<Waiting>("BenchWaiting");
            return true;
        }();
        (void)registered;
        world.AddSystem(std::make_unique<PhysicsWorld>());
        world.AddSystem(std::make_unique<Graphics>(std::make_unique<NullRenderDevice>(), 1));
        level = world.CreateObject("Level");
        Object* field = world.CreateObject("Field", level);
        Object* cell = world.CreateObject("Cell", field);
        cell->SetActive(false);
        auto* box = cell->AddComponent<BoxCollider>();
        box->SetTrigger(true);
        auto* farmable = cell->AddComponent<FarmableCell>();
        farmable->bCollider = box;
        Object* upper = world.CreateObject("Upper", cell);
        upper->AddComponent<MeshRenderer>();
        Object* below = world.CreateObject("Below", cell);
        below->AddComponent<MeshRenderer>();
        below->SetActive(false);
        farmable->upperObj = upper;
        farmable->belowObj = below;
        cell->AddComponent<Waiting>();
        for (int i = 0; i < side * side; ++i) {
            Object* copy = world.Instantiate(*cell, field);
            copy->SetLocalPosition({kSpacing * (i % side), 0.0f, kSpacing * (i / side)});
            copy->SetActive(true);
        }
        world.DestroyImmediate(cell);
        world.Step(kDt);
    }
    World world;
    Object* level = nullptr;
};

// The win and fail screens switch the level off.
void BM_LevelSwitchedOff(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto l = std::make_unique<Level>(side);
        state.ResumeTiming();
        l->level->SetActive(false);
        state.PauseTiming();
        l.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = side * side;
}
BENCHMARK(BM_LevelSwitchedOff)->Arg(26)->Arg(50)->Arg(71)->Arg(100)->Unit(benchmark::kMillisecond);

// Restart and next level replace the scene: its objects are destroyed at once and freed at
// the end of that frame.
void BM_LevelUnloaded(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto l = std::make_unique<Level>(side);
        state.ResumeTiming();
        if (!l->world.LoadSceneFileNow("empty.scene.json")) state.SkipWithError("no empty scene");
        l->world.Step(kDt);
        state.PauseTiming();
        l.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = side * side;
}
BENCHMARK(BM_LevelUnloaded)->Arg(26)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace furrow
