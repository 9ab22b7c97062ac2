#include "app/Runner.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "core/GameTypes.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/World.h"

namespace furrow {
namespace fs = std::filesystem;

const char* Usage() {
    return "usage: furrow [--headless] [--frames N] [--fixed-dt SECONDS] [--scene INDEX]\n"
           "              [--scene-file FILE] [--data-dir DIR] [--assets DIR] [--stats]\n"
           "              [--screenshot FILE]\n";
}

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
        } else if (a == "--help" || a == "-h") {
            *error = "";
            return std::nullopt;
        } else {
            *error = "unknown option " + a;
            return std::nullopt;
        }
    }
    return o;
}

namespace {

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

}  // namespace

int Run(const RunOptions& options, const char* argv0) {
    const fs::path dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!Log::OpenFile(dataDir / "furrow.log"))
        Log::Debug("furrow: cannot write the log file in " + dataDir.string());

    RegisterGameTypes();
    auto assets =
        std::make_shared<Assets>(options.assetsDir.empty() ? FindAssets(argv0) : options.assetsDir);
    World world(assets);
    world.SetPreferences(Preferences::Open(dataDir / "prefs.sqlite3"));

    std::string error;
    auto buildList = assets->ReadBuildList(&error);
    if (!buildList) {
        std::cerr << "furrow: " << error << "\n";
        return 2;
    }
    world.SetBuildList(*buildList);
    bool sceneFailed = false;
    world.onSceneLoadFailed = [&](const std::string&) { sceneFailed = true; };

    const bool loaded = options.sceneFile.empty() ? world.LoadSceneNow(options.scene)
                                                  : world.LoadSceneFileNow(options.sceneFile);
    if (!loaded) {
        std::cerr << "furrow: the scene failed to load:\n" << world.LastLoadError() << "\n";
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const auto frameBudget = std::chrono::microseconds(16667);
    for (long long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        float dt = options.fixedDt;
        if (dt <= 0.0f) {
            // Real time, paced to 60 frames a second when nothing else paces us.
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
        if (world.QuitRequested()) break;
    }
    if (!world.QuitRequested()) world.Quit();
    return 0;
}

}  // namespace furrow
