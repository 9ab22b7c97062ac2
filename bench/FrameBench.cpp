// The headless frame benchmark: runs the game as `furrow --headless` does, with any of its
// options (a scene, a scene file, scripted input, the bot), and prints what the run cost: for
// each scene played its load, its frames (median, slowest) and their draw calls and bytes sent
// (the 3D frame, not the interface), the frames that completed a field, peak memory, and how
// much faster than real time it played.
//
//   furrow_frame_bench [furrow's options]   (headless; --frames 600 --fixed-dt 1/60 unless given;
//                                            a --quality given holds over the stored one)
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
    Measure()
        : farmable_(FarmableCell::OnFarmable.Listen([this] { fieldDone_ = true; })),
          collectible_(FarmableCell::OnFarmCollectible.Listen([this] { fieldDone_ = true; })) {}

    // A quality named on the command line holds over the one the game keeps in its store
    // (its settings choose one by the device's memory on a first run).
    void HoldQuality(int level) { quality_ = level; }

    void Loaded(World& world, double seconds) override {
        Hold(world);
        load_ = seconds;
        scenes_.push_back({0, world.ActiveScene().file});
    }
    void Stepped(World& world, const Graphics& graphics, double seconds) override {
        Hold(world);
        const FrameStats& s = graphics.Stats();
        frames_.push_back({seconds, s.drawCalls, s.bytesSent});
        const std::size_t frame = frames_.size() - 1;
        if (scenes_.empty() || world.ActiveScene().file != scenes_.back().file)
            scenes_.push_back({frame, world.ActiveScene().file});
        if (fieldDone_) fieldFrames_.push_back(frame);
        fieldDone_ = false;
    }

    void Print(double wall, float dt) const {
        const double played = static_cast<double>(frames_.size()) * dt;
        // The q-th share of a set of numbers (0.5: the median, 1: the largest).
        auto share = [](std::vector<double> v, double q) {
            if (v.empty()) return 0.0;
            std::sort(v.begin(), v.end());
            return v[std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1)))];
        };
        auto ms = [](double s) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.3f ms", s * 1000.0);
            return std::string(buf);
        };
        // One line per scene played, its load and its frames (the first frame of a scene
        // switched to is the one that loaded it).
        for (std::size_t i = 0; i < scenes_.size(); ++i) {
            const Segment& seg = scenes_[i];
            const std::size_t end = i + 1 < scenes_.size() ? scenes_[i + 1].first : frames_.size();
            std::vector<double> times, draws, bytes;
            std::size_t slowest = seg.first;
            for (std::size_t f = seg.first; f < end; ++f) {
                times.push_back(frames_[f].seconds);
                draws.push_back(frames_[f].drawCalls);
                bytes.push_back(static_cast<double>(frames_[f].bytesSent));
                if (frames_[f].seconds > frames_[slowest].seconds) slowest = f;
            }
            std::cout << "scene              " << seg.file << "\n"
                      << "  load             " << ms(i == 0 ? load_ : frames_[seg.first].seconds)
                      << (i == 0 ? " (before the first frame)" : " (its first frame)") << "\n";
            if (times.empty()) continue;
            std::cout << "  frames           " << times.size() << ": median "
                      << ms(share(times, 0.5)) << ", 90% " << ms(share(times, 0.9)) << ", slowest "
                      << ms(frames_[slowest].seconds) << " (frame " << slowest << ")\n"
                      << "  draw calls       median " << share(draws, 0.5) << ", most "
                      << share(draws, 1.0) << "\n"
                      << "  bytes sent       median " << share(bytes, 0.5) << ", most "
                      << share(bytes, 1.0) << "\n";
        }
        for (std::size_t frame : fieldFrames_)
            std::cout << "field completed    frame " << frame << ": " << ms(frames_[frame].seconds)
                      << "\n";
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::cout << "peak memory        " << usage.ru_maxrss / 1024 << " MB\n";
        if (wall > 0.0)
            std::cout << "speed              " << played << " s of game in " << wall
                      << " s: " << static_cast<long long>(played / wall) << "x real time\n";
    }

private:
    void Hold(World& world) const {
        Graphics* graphics = world.GetSystem<Graphics>();
        if (quality_ >= 0 && graphics && graphics->QualityLevel() != quality_)
            graphics->SetQualityLevel(quality_);
    }

    struct Segment {
        std::size_t first = 0;  // frame
        std::string file;
    };
    double load_ = 0.0;
    std::vector<FrameRecord> frames_;
    std::vector<Segment> scenes_;
    std::vector<std::size_t> fieldFrames_;
    bool fieldDone_ = false;
    int quality_ = -1;
    // Last, so that they leave before the fields their calls write.
    Subscription farmable_, collectible_;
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
    if (std::find(args.begin(), args.end(), "--quality") != args.end())
        measure.HoldQuality(options->quality);
    const auto start = std::chrono::steady_clock::now();
    const int rc = Run(*options, argv[0], &measure);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.Print(wall, options->fixedDt);
    std::error_code ec;
    std::filesystem::remove_all(own, ec);
    return rc;
}
