#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

// `--frame-log FILE`: one CSV line a frame, for measuring a run from outside. The lines go to a
// temporary file beside FILE, renamed to FILE when the run ends (a killed run leaves only the
// temporary one); FILE is never one of the run's inputs or its store, and never written
// through a link.
class FrameLog {
public:
    FrameLog() = default;
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    // False with the reason when FILE is one of `forbidden` (compared as resolved paths), a
    // folder, or cannot be written.
    bool Open(const std::filesystem::path& file,
              const std::vector<std::filesystem::path>& forbidden, std::string* error);
    bool IsOpen() const { return out_ != nullptr; }
    void Write(const FrameLogLine& line);
    // Finishes the file and gives it its name; false with the reason when a write failed.
    bool Close(std::string* error);

    static const char* Header();

private:
    void Abandon();

    std::FILE* out_ = nullptr;
    std::filesystem::path file_, partial_;
    bool failed_ = false;
};

}  // namespace furrow
