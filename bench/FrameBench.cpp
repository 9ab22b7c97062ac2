// The headless frame benchmark: runs the game as `furrow --headless` does, with any of its
// options (a scene, a scene file, scripted input), and prints what the run cost: the scene's
// load, the frames (median, slowest), the frames that loaded another scene or completed a
// field, draw calls and bytes sent, peak memory, and how much faster than real time it played.
//
//   furrow_frame_bench [furrow's options]   (headless; --frames 600 --fixed-dt 1/60 unless given)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "farming/FarmableCell.h"
#include "platform/engine/World.h"
#include "platform/render/Graphics.h"

namespace furrow {
namespace {

struct FrameRecord {
    double seconds = 0.0;
    int drawCalls = 0;
    long long bytesSent = 0;
};

class Measure : public RunObserver {
public:
    Measure() {
        FarmableCell::OnFarmable.Subscribe(this, [this] { fieldDone_ = true; });
        FarmableCell::OnFarmCollectible.Subscribe(this, [this] { fieldDone_ = true; });
    }
    ~Measure() override {
        FarmableCell::OnFarmable.Unsubscribe(this);
        FarmableCell::OnFarmCollectible.Unsubscribe(this);
    }

    void Loaded(World& world, double seconds) override {
        load_ = seconds;
        scene_ = world.ActiveScene().file;
    }
    void Stepped(World& world, const Graphics& graphics, double seconds) override {
        const FrameStats& s = graphics.Stats();
        frames_.push_back({seconds, s.drawCalls, s.bytesSent});
        const std::size_t frame = frames_.size() - 1;
        if (world.ActiveScene().file != scene_) {
            scene_ = world.ActiveScene().file;
            switches_.push_back({frame, scene_});
        }
        if (fieldDone_) fieldFrames_.push_back(frame);
        fieldDone_ = false;
    }

    void Print(double wall, float dt) const {
        const double played = static_cast<double>(frames_.size()) * dt;
        auto ms = [](double s) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.3f ms", s * 1000.0);
            return std::string(buf);
        };
        std::vector<FrameRecord> sorted = frames_;
        std::cout << "first scene load   " << ms(load_) << "\n";
        if (sorted.empty()) return;
        auto at = [&](double q, auto field) {
            std::sort(
                sorted.begin(), sorted.end(),
                [&](const FrameRecord& a, const FrameRecord& b) { return field(a) < field(b); });
            return field(sorted[std::min(sorted.size() - 1,
                                         static_cast<std::size_t>(q * (sorted.size() - 1)))]);
        };
        auto time = [](const FrameRecord& r) { return r.seconds; };
        auto draws = [](const FrameRecord& r) { return static_cast<double>(r.drawCalls); };
        auto bytes = [](const FrameRecord& r) { return static_cast<double>(r.bytesSent); };
        std::size_t worst = 0;
        for (std::size_t i = 0; i < frames_.size(); ++i)
            if (frames_[i].seconds > frames_[worst].seconds) worst = i;
        std::cout << "frames             " << frames_.size() << "\n"
                  << "frame              median " << ms(at(0.5, time)) << ", 90% "
                  << ms(at(0.9, time)) << ", slowest " << ms(frames_[worst].seconds) << " (frame "
                  << worst << ")\n";
        for (const auto& [frame, file] : switches_)
            std::cout << "scene switch       frame " << frame << ": " << ms(frames_[frame].seconds)
                      << " (to " << file << ")\n";
        for (std::size_t frame : fieldFrames_)
            std::cout << "field completed    frame " << frame << ": " << ms(frames_[frame].seconds)
                      << "\n";
        std::cout << "draw calls         median " << at(0.5, draws) << ", most " << at(1.0, draws)
                  << "\n"
                  << "bytes sent         median " << at(0.5, bytes) << ", most " << at(1.0, bytes)
                  << "\n";
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::cout << "peak memory        " << usage.ru_maxrss / 1024 << " MB\n";
        if (wall > 0.0)
            std::cout << "speed              " << played << " s of game in " << wall
                      << " s: " << static_cast<long long>(played / wall) << "x real time\n";
    }

private:
    double load_ = 0.0;
    std::string scene_;
    std::vector<FrameRecord> frames_;
    std::vector<std::pair<std::size_t, std::string>> switches_;
    std::vector<std::size_t> fieldFrames_;
    bool fieldDone_ = false;
};

}  // namespace
}  // namespace furrow

int main(int argc, char** argv) {
    using namespace furrow;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ParseArgs(args, &error);
    if (!options) {
        std::cerr << (error.empty() ? Usage() : "furrow_frame_bench: " + error + "\n");
        return error.empty() ? 0 : 2;
    }
    options->headless = true;
    if (options->frames < 0) options->frames = 600;
    if (options->fixedDt <= 0.0f) options->fixedDt = 1.0f / 60.0f;
    setenv("ALSOFT_DRIVERS", "null", 0);
    // A data folder of its own unless one is named: a run must not touch the player's.
    const std::filesystem::path own = std::filesystem::temp_directory_path() /
                                      ("furrow-frame-bench-" + std::to_string(::getpid()));
    if (options->dataDir.empty()) options->dataDir = own;

    Measure measure;
    const auto start = std::chrono::steady_clock::now();
    const int rc = Run(*options, argv[0], &measure);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.Print(wall, options->fixedDt);
    std::error_code ec;
    std::filesystem::remove_all(own, ec);
    return rc;
}
