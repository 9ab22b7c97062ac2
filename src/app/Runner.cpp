#include "app/Runner.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <thread>

#include "app/Autoplay.h"
#include "app/FrameLog.h"
#include "app/GameSystems.h"
#include "app/GameTypes.h"
#include "app/GameWindow.h"
#include "core/PrefKeys.h"
#include "frontend/MenuScreens.h"
#include "gameplay/GameManager.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/backend/sdl_gl/GlRenderDevice.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Files.h"
#include "platform/engine/HeapCount.h"
#include "platform/engine/Log.h"
#include "platform/engine/Notices.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/input/Key.h"
#include "platform/render/Graphics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"
#include "presentation/ProfileReader.h"

namespace furrow {
namespace fs = std::filesystem;

namespace {

// Set by SIGINT, SIGTERM and SIGHUP (the terminal closed): the main loop ends the game as
// closing the window does, so the preference store closes cleanly. A second signal ends the
// process at once.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void OnStopSignal(int signal) {
    g_stopSignal = signal;
    std::signal(signal, SIG_DFL);
}

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// Ctrl+Q: no game control uses it, and it is what closes a desktop program.
bool QuitKeyPressed(const Input& input) {
    return input.GetKeyDown(Key::Q) &&
           (input.GetKey(Key::LeftControl) || input.GetKey(Key::RightControl));
}

// What the harnesses read of a run: scene switches, preference writes, end screens. Written
// under a fresh name and renamed over the target before the first line (whatever the target
// named before is never truncated), then line by line, so a killed run keeps what it traced.
class Trace {
public:
    bool Open(const fs::path& file, std::string* error) {
        return file_.Open(file, error) && file_.Publish(error);
    }
    bool On() const { return file_.IsOpen(); }
    void Line(long long frame, const std::string& text) {
        if (!On() || !error_.empty()) return;
        file_.Write("frame " + std::to_string(frame) + " " + text + "\n", &error_);
    }
    // The reason the trace is incomplete (a full disk), or "".
    std::string Close() {
        if (On() && error_.empty()) file_.Commit(&error_);
        return error_;
    }

private:
    ReplacingFile file_;
    std::string error_;
};

// The reason an output option may not write where it points, or "": never over the store, its
// journal or its other files, the log, an input script or anything in the assets folder, compared
// by what the names reach (links and hard links followed), not by how they are spelt.
std::string OutputRefusal(const RunOptions& options, const fs::path& dataDir,
                          const fs::path& assetsDir) {
    struct Output {
        std::string option;
        fs::path file;
    };
    std::vector<Output> outputs;
    if (!options.trace.empty()) outputs.push_back({"--trace", options.trace});
    if (!options.screenshot.empty()) outputs.push_back({"--screenshot", options.screenshot});
    if (!options.frameLog.empty()) outputs.push_back({"--frame-log", options.frameLog});
    for (const RunOptions::Shot& shot : options.shots) outputs.push_back({"--shot", shot.file});
    struct Kept {
        fs::path file;
        std::string what;
    };
    std::vector<Kept> kept;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        kept.push_back({dataDir / (std::string("prefs.sqlite3") + suffix),
                        *suffix ? "the preference store's journal" : "the preference store"});
    kept.push_back({dataDir / "furrow.log", "the log"});
    kept.push_back({dataDir / "analytics.jsonl", "the analytics record"});
    for (const fs::path& script : options.inputScripts) kept.push_back({script, "an input script"});
    const auto dataId = IdentityOf(dataDir);
    for (const Output& out : outputs) {
        const std::string head = out.option + " \"" + out.file.string() + "\" ";
        for (const Kept& k : kept)
            if (SameFile(out.file, k.file))
                return head + "is " + k.what + " (" + k.file.string() + "); name another file";
        std::error_code ec;
        const fs::path real = fs::weakly_canonical(fs::absolute(out.file, ec), ec);
        // A damaged store moved aside and its salvage carry the store's name.
        if (!ec && real.filename().string().starts_with("prefs.sqlite3") && dataId &&
            IdentityOf(real.parent_path()) == dataId)
            return head + "is one of the preference store's files; name another file";
        if (InsideFolder(out.file, assetsDir))
            return head + "is inside the assets folder " + assetsDir.string() +
                   "; name a file outside it";
    }
    for (std::size_t i = 0; i < outputs.size(); ++i)
        for (std::size_t j = i + 1; j < outputs.size(); ++j)
            if (SameFile(outputs[i].file, outputs[j].file))
                return outputs[i].option + " and " + outputs[j].option + " name the same file \"" +
                       outputs[j].file.string() + "\"";
    return {};
}

// Next to the executable (build or install tree), then the source tree it was built from.
fs::path FindAssets(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    const fs::path dir = exe.parent_path();
    for (const fs::path& candidate : {dir / "assets", dir / ".." / "share" / "furrow" / "assets",
                                      fs::path(FURROW_DEFAULT_ASSETS)})
        if (fs::is_regular_file(candidate / "build.json", ec)) return candidate;
    return fs::path(FURROW_DEFAULT_ASSETS);
}

}  // namespace

std::string SceneFileInAssets(const std::string& scene, const Assets& assets) {
    if (assets.Resolve(scene, nullptr)) return scene;
    const fs::path given(scene);
    std::error_code ec;
    // A bare name is the assets folder's alone: a file of that name where the game was started
    // is not taken in its place.
    if (!given.is_absolute() && !given.has_parent_path()) return scene;
    if (!fs::is_regular_file(given, ec)) return scene;
    const fs::path full = fs::weakly_canonical(fs::absolute(given, ec), ec);
    const fs::path rel = full.lexically_relative(assets.Root());
    if (ec || rel.empty() || *rel.begin() == "..") return scene;
    return rel.generic_string();
}

namespace {

// Prints frame time, draw calls and triangles about once a second of real time, and what the
// memory goes on.
class StatsLine {
public:
    void Frame(const World& world, const Graphics& graphics) {
        using Clock = std::chrono::steady_clock;
        const auto now = Clock::now();
        if (frames_ == 0 && start_ == Clock::time_point{}) start_ = now;
        ++frames_;
        const float elapsed = std::chrono::duration<float>(now - start_).count();
        if (elapsed < 1.0f) return;
        const FrameStats& s = graphics.Stats();
        std::cout << "frame " << std::fixed << std::setprecision(2) << 1000.0f * elapsed / frames_
                  << " ms (" << std::setprecision(1) << frames_ / elapsed << " fps), "
                  << s.drawCalls << " draw calls, " << s.triangles << " triangles\n"
                  << "memory " << MemoryByKindText(MeasureMemory(world)) << "\n"
                  << std::flush;
        frames_ = 0;
        start_ = now;
    }

private:
    std::chrono::steady_clock::time_point start_{};
    int frames_ = 0;
};

}  // namespace

fs::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "furrow";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "furrow";
    return fs::current_path() / "furrow-data";
}

struct GameRun::State {
    RunOptions options;
    RunObserver* observer = nullptr;
    fs::path dataDir, assetsDir;
    Trace trace;
    FrameLog frameLog;
    std::shared_ptr<Assets> assets;
    std::unique_ptr<GameWindow> window;
    std::unique_ptr<World> world;
    std::unique_ptr<GameSystems> systems;
    Graphics* graphics = nullptr;
    Input* input = nullptr;
    long long frame = 0;
    long long frames = -1;  // the last frame + 1, or -1 for no end
    bool sceneFailed = false;
    std::optional<int> failed;  // the exit code of a run that failed mid-way
    StatsLine stats;
    std::unique_ptr<Autoplay> bot;
    std::string lastScene;
    Ref<GameManager> session;
    Ref<MenuScreenManager> menu;
    bool hadSession = false, hadMenu = false;
    GameplayScreens sessionState = GameplayScreens::None;
    std::string menuScreen;
    Ref<Selectable> focus;  // the keyboard focus last traced

    // The session and the menu are looked for again only when the scene changed or the one
    // found has gone (a reload): a search every frame walks every field cell.
    void FindSessionAndMenu(bool sceneChanged) {
        if (sceneChanged || (hadSession && !session)) {
            GameManager* gm = world->FindFirst<GameManager>();
            session = gm;
            hadSession = gm != nullptr;
            sessionState = GameplayScreens::None;
            if (gm) trace.Line(frame, "session started");
        }
        if (sceneChanged || (hadMenu && !menu)) {
            menu = world->FindFirst<MenuScreenManager>();
            hadMenu = menu.Get() != nullptr;
        }
    }

    // The world has logged the loader's message (stderr and the log file); say it only once.
    int LoadFailed(const std::string& what) const {
        std::cerr << "furrow: " << what << " failed to load from " << assetsDir
                  << " (the error is above, and in " << (dataDir / "furrow.log") << ")\n";
        return 1;
    }
};

GameRun::GameRun(std::unique_ptr<State> state) : s_(std::move(state)) {}
GameRun::~GameRun() = default;

World& GameRun::GetWorld() {
    return *s_->world;
}

std::unique_ptr<GameRun> GameRun::Start(const RunOptions& options, const char* argv0,
                                        RunObserver* observer, int* code) {
    auto fail = [code](int c) -> std::unique_ptr<GameRun> {
        *code = c;
        return nullptr;
    };
    auto s = std::make_unique<State>();
    s->options = options;
    s->observer = observer;
    const fs::path dataDir = s->dataDir =
        options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        std::cerr << "furrow: cannot make the data folder " << dataDir << ": " << ec.message()
                  << "\n";
        return fail(2);
    }
    Log::SetShownLevel(options.logLevel.value_or(LogLevel::Warning));
#ifndef __EMSCRIPTEN__
    // In a page the log is the console; a file would only fill the browser's storage.
    if (!Log::OpenFile(dataDir / "furrow.log"))
        Log::Warning("furrow: cannot write the log file " + (dataDir / "furrow.log").string());
#endif

    RegisterAllTypes();
    const fs::path assetsDir = s->assetsDir =
        options.assetsDir.empty() ? FindAssets(argv0) : options.assetsDir;
    if (!fs::is_regular_file(assetsDir / "build.json", ec)) {
        std::cerr << "furrow: " << assetsDir << " is not an assets folder (it has no build.json)\n";
        return fail(2);
    }
    if (std::string why = OutputRefusal(options, dataDir, assetsDir); !why.empty()) {
        std::cerr << "furrow: " << why << "\n";
        return fail(2);
    }
    if (options.headless && (!options.screenshot.empty() || !options.shots.empty())) {
        std::cerr << "furrow: " << (options.screenshot.empty() ? "--shot" : "--screenshot")
                  << " needs a window; drop --headless\n";
        return fail(2);
    }
    Trace& trace = s->trace;
    if (!options.trace.empty()) {
        std::string why;
        if (!trace.Open(options.trace, &why)) {
            std::cerr << "furrow: cannot write the trace file: " << why << "\n";
            return fail(2);
        }
    }
    auto assets = s->assets = std::make_shared<Assets>(assetsDir);
    RegisterAllAssetLoaders(*assets);
    if (!options.frameLog.empty()) {
        std::string why;
        if (!s->frameLog.Open(options.frameLog, &why)) {
            std::cerr << "furrow: cannot write the frame log: " << why << "\n";
            return fail(2);
        }
    }

    // From before the store opens: a stop that comes while it opens, or while the window does,
    // still ends the run through the clean close.
    g_stopSignal = 0;
    CatchStopSignals();

    // One copy of the game per data folder: a second one would overwrite the first's progress
    // with what it read at its start. Before the window, so a refused copy opens none.
    Preferences::Options storeOptions;
    storeOptions.salvageCheck = PrefKeys::PlausibleSalvage;
    auto prefs = Preferences::Open(dataDir / "prefs.sqlite3", std::move(storeOptions));
    if (prefs->Info().otherCopy) {
        std::cerr << "furrow: another copy of the game is using the data folder " << dataDir
                  << "; close it first (or give this one another --data-dir)\n";
        return fail(3);
    }

    // The window comes first: the world's systems draw into its context.
    std::unique_ptr<RenderDevice> device;
    if (!options.headless) {
        std::string error;
        s->window = OpenGameWindow(options, &error);
        if (s->window) {
            auto gl = GlRenderDevice::Create(*s->window, &error);
            if (gl) {
                Log::Info("Renderer: " + gl->Description());
                device = std::move(gl);
            } else {
                s->window.reset();
            }
        }
        if (!s->window) {
            std::cerr << "furrow: " << error << "; running headless\n";
            setenv("ALSOFT_DRIVERS", "null", 0);
            if (!options.screenshot.empty() || !options.shots.empty()) {
                std::cerr << "furrow: no window, so no screenshot\n";
                return fail(1);
            }
        }
    }
    if (!device) device = std::make_unique<NullRenderDevice>();
    // Again after the window: SDL puts its own handlers in, which would only queue a quit event.
    CatchStopSignals();

    s->world = std::make_unique<World>(assets);
    World& world = *s->world;
    world.SetPreferences(std::move(prefs));
    {
        // A failed save is told: once on screen, and in the trace each time it changes.
        State* state = s.get();
        World* w = &world;
        world.Prefs().AddSaveObserver([state, w](const Preferences::SaveReport& r) {
            if (r.saved) {
                state->trace.Line(state->frame, "prefs saved " + std::to_string(r.writes));
                return;
            }
            state->trace.Line(state->frame, "prefs not saved: " + EscapeControl(r.error));
            w->State<Notices>().Raise(PrefKeys::SaveFailedNotice);
        });
    }
    if (trace.On()) {
        State* state = s.get();
        world.Prefs().SetWriteObserver([state](const std::string& key, Preferences::Value v) {
            Trace& t = state->trace;
            if (key.empty()) return t.Line(state->frame, "prefs cleared");
            t.Line(state->frame,
                   "pref " + EscapeControl(key) + " " +
                       (v.kind == Preferences::Kind::Int
                            ? "int " + std::to_string(static_cast<std::int32_t>(v.bits))
                            : "float " + std::to_string(std::bit_cast<float>(v.bits))));
        });
    }
    s->systems = std::make_unique<GameSystems>(world, dataDir, s->window.get(), std::move(device),
                                               options.quality, options.gizmos);
    s->graphics = &s->systems->GetGraphics();

    std::string error;
    auto buildList = assets->ReadBuildList(&error);
    if (!buildList) {
        std::cerr << "furrow: " << (assetsDir / "").string() << error << "\n";
        return fail(2);
    }
    world.SetBuildList(*buildList);
    State* state = s.get();
    world.onSceneLoadFailed = [state](const std::string&) { state->sceneFailed = true; };

    const std::string sceneFile = SceneFileInAssets(options.sceneFile, *assets);
    using Clock = std::chrono::steady_clock;
    const auto loadStart = Clock::now();
    const bool loaded = options.sceneFile.empty() ? world.LoadSceneNow(options.scene)
                                                  : world.LoadSceneFileNow(sceneFile);
    if (!loaded)
        return fail(s->LoadFailed(
            options.sceneFile.empty() ? "scene " + std::to_string(options.scene) : sceneFile));
    if (observer)
        observer->Loaded(world, std::chrono::duration<double>(Clock::now() - loadStart).count());
    // The overlay keeps itself across scene loads.
    if (options.stats) world.CreateObject("Profiler")->AddComponent<ProfileReader>();

    // A screenshot is of frame N (--frames N), or of the first frame.
    // With the bot and no --frames it is of the screen the bot finished on.
    s->frames = options.screenshot.empty() || options.autoplay ? options.frames
                                                               : std::max(options.frames, 1LL);
    s->input = world.GetSystem<Input>();
    if (options.autoplay)
        s->bot = std::make_unique<Autoplay>(world, options.autoplayGoal, std::cout);
    return std::unique_ptr<GameRun>(new GameRun(std::move(s)));
}

bool GameRun::Frame(float realDt) {
    State& s = *s_;
    if (s.failed || (s.frames >= 0 && s.frame >= s.frames)) return false;
    const RunOptions& options = s.options;
    World& world = *s.world;
    if (g_stopSignal) {
        Log::Info("furrow: stopped by signal " + std::to_string(g_stopSignal));
        return false;
    }
    using Clock = std::chrono::steady_clock;
    const auto frameStart = Clock::now();
    const std::uint64_t allocationsBefore = HeapAllocations();
    // Scripted input goes in ahead of the frame, as the window's events do.
    ApplyScriptedInput(options.input, s.frame, *s.input);
    const float dt = options.fixedDt > 0.0f ? options.fixedDt : realDt;
    if (s.bot) s.bot->BeforeFrame();
    const auto stepStart = Clock::now();
    world.Step(dt);
    const auto stepEnd = Clock::now();
    if (s.observer)
        s.observer->Stepped(world, *s.graphics,
                            std::chrono::duration<double>(stepEnd - stepStart).count());
    if (s.sceneFailed) {
        s.failed = s.LoadFailed("a scene");
        return false;
    }
    if (s.trace.On() || s.frameLog.IsOpen()) {
        const Scene& scene = world.ActiveScene();
        const std::string now = std::to_string(scene.buildIndex) + " " + scene.file;
        const bool changed = now != s.lastScene;
        if (changed) s.trace.Line(s.frame, "scene " + (s.lastScene = now));
        s.FindSessionAndMenu(changed);
    }
    if (s.trace.On()) {
        if (GameManager* gm = s.session.Get(); gm && gm->state != s.sessionState)
            s.trace.Line(s.frame, "state " + EnumName(s.sessionState = gm->state));
        // The menu canvas on show: what a script driving the window waits for.
        const MenuScreenController* shown = s.menu ? s.menu->lastActiveCanvas.Get() : nullptr;
        const std::string screen = shown ? EnumName(shown->screenType) : "";
        if (screen != s.menuScreen && !(s.menuScreen = screen).empty())
            s.trace.Line(s.frame, "screen " + screen);
        // Where the keyboard's focus is shown: what a script pressing keys waits for.
        const UiSystem* ui = world.GetSystem<UiSystem>();
        Selectable* focus = ui ? ui->Focused() : nullptr;
        if (focus != s.focus.Get() && (s.focus = focus))
            s.trace.Line(s.frame, "focus " + focus->GetObject().Name());
    }
    const FrameStats ui = s.systems->DrawInterface();
    if (options.stats) s.stats.Frame(world, *s.graphics);
    // With the bot, the picture is of the screen it finished on.
    const bool botDone = s.bot && s.bot->Done();
    std::vector<const std::string*> captures;
    for (const RunOptions::Shot& shot : options.shots)
        if (shot.frame == s.frame) captures.push_back(&shot.file);
    if (!options.screenshot.empty() && (s.frame + 1 == s.frames || botDone))
        captures.push_back(&options.screenshot);
    for (const std::string* file : captures) {
        std::string error;
        if (!s.graphics->Capture(*file, &error)) {
            std::cerr << "furrow: " << error << "\n";
            s.failed = 1;
            return false;
        }
    }
    if (s.window) s.window->Swap();
    if (s.frameLog.IsOpen()) {
        const FrameStats& drawn = s.graphics->Stats();
        FrameLogLine line;
        line.frame = s.frame;
        line.stepMs = std::chrono::duration<double, std::milli>(stepEnd - stepStart).count();
        line.frameMs = std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
        line.drawCalls = drawn.drawCalls + ui.drawCalls;
        line.triangles = drawn.triangles + ui.triangles;
        line.bytesSent = drawn.bytesSent + ui.bytesSent;
        if (HeapAllocationsCounted())
            line.allocations = static_cast<long long>(HeapAllocations() - allocationsBefore);
        if (const GameManager* gm = s.session.Get())
            if (const Slider* bar = gm->farmingProgress.Get()) line.fieldProgress = bar->Value();
        s.frameLog.Write(line);
    }
    if (QuitKeyPressed(*s.input)) {
        Log::Info("furrow: Ctrl+Q pressed");
        return false;
    }
    if (world.QuitRequested() || botDone) return false;
    ++s.frame;
    return true;
}

int GameRun::Finish() {
    State& s = *s_;
    std::string error;
    // A run whose measurements were lost does not end as a success.
    const int logged = s.frameLog.Close(&error) ? 0 : 1;
    if (logged) std::cerr << "furrow: " << error << "\n";
    if (s.failed) return *s.failed;
    if (!s.world->QuitRequested()) s.world->Quit();
    // Nothing unsaved is reported saved: a run that ends with changes off the disk says so.
    Preferences& prefs = s.world->Prefs();
    if (!prefs.Retry()) {
        const int unsaved = prefs.UnsavedChanges();
        s.trace.Line(s.frame, "prefs unsaved " + std::to_string(unsaved));
        s.trace.Line(s.frame, "ended");
        s.trace.Close();
        std::cerr << "furrow: progress not saved: " << unsaved
                  << " change(s) could not be written to " << (s.dataDir / "prefs.sqlite3") << " ("
                  << prefs.LastError() << ")\n";
        if (s.bot) std::cout << "autoplay: progress not saved\n";
        return 4;
    }
    s.trace.Line(s.frame, "ended");
    if (std::string why = s.trace.Close(); !why.empty()) {
        std::cerr << "furrow: the trace is incomplete: " << why << "\n";
        return 1;
    }
    if (s.bot && !s.bot->Done()) {
        std::cout << "autoplay: gave up: the run ended first\n";
        return 1;
    }
    const int code = s.bot ? s.bot->ExitCode() : 0;
    return code ? code : logged;
}

int Run(const RunOptions& options, const char* argv0, RunObserver* observer) {
    int code = 0;
    auto run = GameRun::Start(options, argv0, observer, &code);
    if (!run) return code;
    using Clock = std::chrono::steady_clock;
    // Real time is paced to 60 frames a second when nothing else (vsync) paces us; --fps paces
    // to its own rate, fixed frames too, so a slow phone can be played by hand.
    const bool paced = options.fps > 0 || options.fixedDt <= 0.0f;
    const auto frameBudget =
        std::chrono::microseconds(1'000'000 / (options.fps > 0 ? options.fps : 60));
    auto last = Clock::now();
    float dt = 0.0f;
    do {
        auto now = Clock::now();
        if (paced && now - last < frameBudget) {
            std::this_thread::sleep_for(frameBudget - (now - last));
            now = Clock::now();
        }
        dt = options.fixedDt > 0.0f ? options.fixedDt
                                    : std::chrono::duration<float>(now - last).count();
        last = now;
    } while (run->Frame(dt));
    return run->Finish();
}

}  // namespace furrow
