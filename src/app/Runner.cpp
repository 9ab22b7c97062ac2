#include "app/Runner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <thread>

#include "app/GameSystems.h"
#include "app/GameTypes.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/backend/sdl_gl/GlRenderDevice.h"
#include "platform/backend/sdl_gl/SdlWindow.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/render/Graphics.h"

namespace furrow {
namespace fs = std::filesystem;

const char* Usage() {
    return "usage: furrow [--headless] [--frames N] [--fixed-dt SECONDS] [--scene INDEX]\n"
           "              [--scene-file FILE] [--data-dir DIR] [--assets DIR] [--stats]\n"
           "              [--screenshot FILE] [--quality 0|1|2] [--tap FRAME:X,Y]...\n"
           "  --tap FRAME:X,Y  a finger down at frame FRAME (from 0) on window pixel X,Y (from\n"
           "                   the top left) and up two frames later; may be repeated\n";
}

namespace {

template <class T>
bool WholeText(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// FRAME:X,Y, a frame number and a point of the window; nullopt when the text is not that.
std::optional<ScriptedTap> ParseTap(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto comma = text.find(',', colon);
    if (comma == std::string_view::npos) return std::nullopt;
    ScriptedTap tap;
    if (!WholeText(text.substr(0, colon), tap.frame) ||
        !WholeText(text.substr(colon + 1, comma - colon - 1), tap.x) ||
        !WholeText(text.substr(comma + 1), tap.y))
        return std::nullopt;
    if (tap.frame < 0 || !std::isfinite(tap.x) || !std::isfinite(tap.y) || tap.x < 0.0f ||
        tap.y < 0.0f)
        return std::nullopt;
    return tap;
}

}  // namespace

std::optional<RunOptions> ParseArgs(const std::vector<std::string>& args, std::string* error) {
    RunOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                *error = a + " needs " + what;
                return std::nullopt;
            }
            return args[++i];
        };
        auto number = [&](const char* what, auto& out) -> bool {
            auto v = value(what);
            if (!v) return false;
            try {
                std::size_t used = 0;
                if constexpr (std::is_floating_point_v<std::remove_reference_t<decltype(out)>>)
                    out = std::stof(*v, &used);
                else
                    out = std::stoll(*v, &used);
                if (used != v->size()) throw std::invalid_argument("trailing");
            } catch (const std::exception&) {
                *error = a + ": \"" + *v + "\" is not " + what;
                return false;
            }
            return true;
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--frames") {
            if (!number("a whole number", o.frames)) return std::nullopt;
        } else if (a == "--fixed-dt") {
            if (!number("a number of seconds", o.fixedDt)) return std::nullopt;
            if (!(o.fixedDt > 0.0f && o.fixedDt <= 1.0f)) {
                *error = "--fixed-dt must be above 0 and at most 1 second";
                return std::nullopt;
            }
        } else if (a == "--scene") {
            long long s = 0;
            if (!number("a build index", s)) return std::nullopt;
            o.scene = static_cast<int>(s);
        } else if (a == "--scene-file") {
            auto v = value("a scene file");
            if (!v) return std::nullopt;
            o.sceneFile = *v;
        } else if (a == "--data-dir") {
            auto v = value("a folder");
            if (!v) return std::nullopt;
            o.dataDir = *v;
        } else if (a == "--assets") {
            auto v = value("a folder");
            if (!v) return std::nullopt;
            o.assetsDir = *v;
        } else if (a == "--screenshot") {
            auto v = value("a file");
            if (!v) return std::nullopt;
            o.screenshot = *v;
        } else if (a == "--quality") {
            long long q = 0;
            if (!number("a quality level", q)) return std::nullopt;
            if (q < 0 || q > 2) {
                *error = "--quality must be 0, 1 or 2";
                return std::nullopt;
            }
            o.quality = static_cast<int>(q);
        } else if (a == "--tap") {
            auto v = value("FRAME:X,Y");
            if (!v) return std::nullopt;
            auto tap = ParseTap(*v);
            if (!tap) {
                *error = "--tap: \"" + *v +
                         "\" is not FRAME:X,Y (a frame number from 0, then window pixels from the "
                         "top left, e.g. 30:640,360)";
                return std::nullopt;
            }
            o.taps.push_back(*tap);
        } else if (a == "--help" || a == "-h") {
            *error = "";
            return std::nullopt;
        } else {
            *error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // A tap whose lift falls after the last frame would never click. A screenshot without
    // --frames is of the first frame.
    const long long frames = o.frames >= 0 ? o.frames : (o.screenshot.empty() ? -1 : 1);
    for (const ScriptedTap& tap : o.taps)
        if (frames >= 0 && tap.frame + 2 >= frames) {
            *error = "--tap at frame " + std::to_string(tap.frame) + " lifts at frame " +
                     std::to_string(tap.frame + 2) + ", after the run's last frame (" +
                     std::to_string(frames - 1) + ")";
            return std::nullopt;
        }
    return o;
}

namespace {

// The touch device the scripted taps come from; SDL numbers its own devices from 0 and uses -1
// for the mouse.
constexpr std::int64_t kScriptedTouchDevice = -100;

fs::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "furrow";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "furrow";
    return fs::current_path() / "furrow-data";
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

// A scene named by a path on disk inside the assets folder ("assets/scenes/x.scene.json" from the
// source tree) becomes the assets-relative name the loader takes; anything else is passed on
// as it is, and the loader judges it.
std::string AssetsRelative(const std::string& scene, const Assets& assets) {
    std::error_code ec;
    if (!fs::is_regular_file(scene, ec)) return scene;
    const fs::path full = fs::weakly_canonical(fs::absolute(scene, ec), ec);
    const fs::path rel = full.lexically_relative(assets.Root());
    if (ec || rel.empty() || *rel.begin() == "..") return scene;
    return rel.generic_string();
}

// Prints frame time, draw calls and triangles about once a second of real time.
class StatsLine {
public:
    void Frame(const Graphics& graphics) {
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
                  << std::flush;
        frames_ = 0;
        start_ = now;
    }

private:
    std::chrono::steady_clock::time_point start_{};
    int frames_ = 0;
};

}  // namespace

int Run(const RunOptions& options, const char* argv0) {
    const fs::path dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!Log::OpenFile(dataDir / "furrow.log"))
        Log::Debug("furrow: cannot write the log file in " + dataDir.string());

    if (options.headless && !options.screenshot.empty()) {
        std::cerr << "furrow: --screenshot needs a window; drop --headless\n";
        return 2;
    }

    RegisterAllTypes();
    auto assets =
        std::make_shared<Assets>(options.assetsDir.empty() ? FindAssets(argv0) : options.assetsDir);
    RegisterAllAssetLoaders(*assets);

    // The window comes first: the world's systems draw into its context.
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<RenderDevice> device;
    if (!options.headless) {
        std::string error;
        window = SdlWindow::Open(WindowOptions{}, &error);
        if (window) {
            auto gl = GlRenderDevice::Create(*window, &error);
            if (gl) {
                Log::Debug("Renderer: " + gl->Description());
                device = std::move(gl);
            } else {
                window.reset();
            }
        }
        if (!window) {
            std::cerr << "furrow: " << error << "; running headless\n";
            setenv("ALSOFT_DRIVERS", "null", 0);
            if (!options.screenshot.empty()) {
                std::cerr << "furrow: no window, so no screenshot\n";
                return 1;
            }
        }
    }
    if (!device) device = std::make_unique<NullRenderDevice>();

    World world(assets);
    world.SetPreferences(Preferences::Open(dataDir / "prefs.sqlite3"));
    GameSystems systems(world, dataDir, window.get(), std::move(device), options.quality);
    Graphics* graphics = &systems.GetGraphics();

    std::string error;
    auto buildList = assets->ReadBuildList(&error);
    if (!buildList) {
        std::cerr << "furrow: " << error << "\n";
        return 2;
    }
    world.SetBuildList(*buildList);
    bool sceneFailed = false;
    world.onSceneLoadFailed = [&](const std::string&) { sceneFailed = true; };

    const bool loaded = options.sceneFile.empty()
                            ? world.LoadSceneNow(options.scene)
                            : world.LoadSceneFileNow(AssetsRelative(options.sceneFile, *assets));
    if (!loaded) {
        std::cerr << "furrow: the scene failed to load:\n" << world.LastLoadError() << "\n";
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const auto frameBudget = std::chrono::microseconds(16667);
    // A screenshot is of frame N (--frames N), or of the first frame.
    const long long frames =
        options.screenshot.empty() ? options.frames : std::max(options.frames, 1LL);
    StatsLine stats;
    Input* input = world.GetSystem<Input>();
    for (long long frame = 0; frames < 0 || frame < frames; ++frame) {
        // Scripted taps go in as fingers, ahead of the frame, as the window's events do.
        for (std::size_t i = 0; i < options.taps.size(); ++i) {
            const ScriptedTap& tap = options.taps[i];
            const glm::vec2 at(tap.x, tap.y);
            const auto finger = static_cast<std::int64_t>(i);
            if (frame == tap.frame) input->PressFinger(kScriptedTouchDevice, finger, at);
            if (frame == tap.frame + 2) input->ReleaseFinger(kScriptedTouchDevice, finger, at);
        }
        float dt = options.fixedDt;
        if (dt <= 0.0f) {
            // Real time, paced to 60 frames a second when nothing else (vsync) paces us.
            auto now = Clock::now();
            if (now - last < frameBudget) std::this_thread::sleep_for(frameBudget - (now - last));
            now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        world.Step(dt);
        if (sceneFailed) {
            std::cerr << "furrow: a scene failed to load:\n" << world.LastLoadError() << "\n";
            return 1;
        }
        systems.DrawInterface();
        if (options.stats) stats.Frame(*graphics);
        if (!options.screenshot.empty() && frame + 1 == frames) {
            if (!graphics->Capture(options.screenshot, &error)) {
                std::cerr << "furrow: " << error << "\n";
                return 1;
            }
        }
        if (window) window->Swap();
        if (world.QuitRequested()) break;
    }
    if (!world.QuitRequested()) world.Quit();
    return 0;
}

}  // namespace furrow
