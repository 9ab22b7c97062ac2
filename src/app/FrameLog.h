#pragma once

#include <filesystem>
#include <string>

#include "platform/engine/Files.h"

namespace furrow {

// One line of the frame log: what a frame cost.
struct FrameLogLine {
    long long frame = 0;
    double stepMs = 0.0;   // World::Step
    double frameMs = 0.0;  // the whole frame: step, interface, picture shown
    int drawCalls = 0;     // the 3D frame and the interface
    long long triangles = 0;
    long long bytesSent = 0;      // to the graphics device
    long long allocations = -1;   // heap allocations in the frame; < 0: not counted
    float fieldProgress = -1.0f;  // the level's progress bar, 0..1; < 0: no field
};

// `--frame-log FILE`: one CSV line a frame, for measuring a run from outside. Written under a
// fresh name and given FILE's when the run ends (a killed run leaves only the temporary file);
// the run refuses a FILE that is one of its inputs or its store before it opens it.
class FrameLog {
public:
    bool Open(const std::filesystem::path& file, std::string* error);
    bool IsOpen() const { return file_.IsOpen(); }
    void Write(const FrameLogLine& line);
    // Finishes the file and gives it its name; false with the reason when a write failed.
    bool Close(std::string* error);

    static const char* Header();

private:
    void Flush();

    ReplacingFile file_;
    std::string pending_;
    std::string error_;
};

}  // namespace furrow
