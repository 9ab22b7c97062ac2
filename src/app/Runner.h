#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/ScriptedInput.h"
#include "platform/engine/Log.h"

namespace furrow {

class Assets;

// What the command line asks for. Each option is a row of the table in Options.cpp.
struct RunOptions {
    bool headless = false;
    long long frames = -1;  // < 0: until the game quits
    float fixedDt = 0.0f;   // > 0: every frame lasts exactly this long (seconds)
    int fps = 0;            // > 0: frames paced to at most this many a second (a slow phone's)
    int scene = 0;          // build index of the first scene
    std::string sceneFile;  // or a scene file outside the build list
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;
    bool stats = false;
    bool gizmos = false;     // the debug overlay of paths, field layouts and markers
    std::string screenshot;  // PNG of the last frame (--frames N, else the first)
    // PNGs of chosen frames along the way: what a scripted player saw when.
    struct Shot {
        long long frame = 0;
        std::string file;
    };
    std::vector<Shot> shots;
    int quality = 1;         // graphics quality level 0..2
    int windowWidth = 1280;  // window size in pixels
    int windowHeight = 720;
    std::vector<ScriptedInput> input;  // taps, holds, drags and keys, in the order given
    std::vector<std::filesystem::path> inputScripts;  // the files --input read them from
    std::filesystem::path trace;     // where to write what the run did, for the harnesses
    std::filesystem::path frameLog;  // where to write a CSV line a frame of what it cost
    bool autoplay = false;           // the bot plays, to the win screen of autoplayGoal
    AutoplayGoal autoplayGoal;
    std::optional<LogLevel> logLevel;  // what stderr shows; unset: the platform's default
};

// The assets-relative name of --scene-file's scene: the name itself when the assets folder has
// it; else, for a name given as a path (absolute, or with a folder part) to a file inside the
// assets folder ("assets/scenes/x.scene.json" from the source tree), that file's name there.
// Anything else is passed on as it is, and the loader refuses it by name.
std::string SceneFileInAssets(const std::string& scene, const Assets& assets);

// Parses argv; an error message instead when the line is wrong, and an empty message with
// nullopt for --help.
std::optional<RunOptions> ParseArgs(const std::vector<std::string>& args, std::string* error);
// The usage line and the table of every option, its meaning, default and range.
std::string Usage();

class Graphics;
class World;

// Told what a run does as it goes, with the run's own timings: the headless frame benchmark
// measures the game through this.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    // The first scene has loaded, in this many seconds (before the first frame).
    virtual void Loaded(World& world, double seconds) {
        (void)world;
        (void)seconds;
    }
    // A frame has run; its World::Step took this many seconds.
    virtual void Stepped(World& world, const Graphics& graphics, double seconds) {
        (void)world;
        (void)graphics;
        (void)seconds;
    }
};

// One run of the game, set up by Start and then driven one frame at a time: by Run's loop on
// the desktop, by the browser's frame callback in a page (which must never block).
class GameRun {
public:
    // Opens the window (unless headless), the preference store and the first scene. Null when
    // the run cannot start, with the exit code in *code and the reason on stderr.
    static std::unique_ptr<GameRun> Start(const RunOptions& options, const char* argv0,
                                          RunObserver* observer, int* code);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // Runs one frame that lasts realDt seconds (--fixed-dt overrides it). False once the run is
    // over: the frames asked for are done, the game or a signal ended it, or it failed.
    bool Frame(float realDt);
    // Ends the run as the game ends (the world quits and closes the store); the exit code.
    int Finish();
    World& GetWorld();

private:
    struct State;
    explicit GameRun(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

// Runs the game to its end, paced to 60 frames a second where nothing else (vsync) paces it;
// returns the process exit code.
int Run(const RunOptions& options, const char* argv0, RunObserver* observer = nullptr);
// Where the game keeps its data unless told (--data-dir): $XDG_DATA_HOME/furrow.
std::filesystem::path DefaultDataDir();

}  // namespace furrow
