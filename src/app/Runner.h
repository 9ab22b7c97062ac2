#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace furrow {

// A finger put down on the window at a frame and lifted two frames later, as a player taps.
struct ScriptedTap {
    long long frame = 0;  // the press is seen in this frame (counted from 0)
    float x = 0.0f;       // window pixels from the left
    float y = 0.0f;       // window pixels from the top
};

// What the command line asks for.
struct RunOptions {
    bool headless = false;
    long long frames = -1;  // < 0: until the game quits
    float fixedDt = 0.0f;   // > 0: every frame lasts exactly this long (seconds)
    int scene = 0;          // build index of the first scene
    std::string sceneFile;  // or a scene file outside the build list
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;
    bool stats = false;
    std::string screenshot;  // PNG of the last frame (--frames N, else the first)
    int quality = 1;         // graphics quality level 0..2
    std::vector<ScriptedTap> taps;
};

// Parses argv; an error message instead when the line is wrong.
std::optional<RunOptions> ParseArgs(const std::vector<std::string>& args, std::string* error);
const char* Usage();

// Runs the game; returns the process exit code.
int Run(const RunOptions& options, const char* argv0);

}  // namespace furrow
