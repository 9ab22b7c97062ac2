// The GPU-cost benchmark: what drawing a level costs where the GPU is the slow part. It runs the
// game windowed on a private virtual X server, drawn by Mesa's software renderer (every pixel
// costs processor time, as every pixel costs a weak phone's GPU; one thread of it unless
// --threads says otherwise, so the machine's many cores do not hide it), once in the level scene
// and once in a scene with nothing but a camera, and prints each run's frames (median and 90%
// whole-frame time, draw calls, triangles, bytes sent, processor time) and the ratios of the two.
//
//   furrow_gpu_bench [--quality Q] [--window WxH] [--frames N] [--warmup N] [--threads N]
//                    [--furrow PATH] [-- furrow options]
//
// The frames come from the game's own --frame-log; the options after "--" go to the level's
// run (another scene, the bot...). --furrow runs another build of the game (one from before a
// change, to set the two side by side); it finds its assets as it always does.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace fs = std::filesystem;

struct Settings {
    int quality = 0;
    std::string window = "1280x720";
    int frames = 300;
    int warmup = 60;
    int threads = 1;  // the software renderer's
    std::string furrow = FURROW_EXE;
    std::vector<std::string> levelArgs;
};

struct Frames {
    std::vector<double> ms;
    std::vector<double> draws, triangles, bytes;
    double cpuMs = 0.0;  // processor time a frame over the whole run, its start included
};

double Share(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1,
                      static_cast<std::size_t>(q * static_cast<double>(v.size() - 1)))];
}

// Runs a command to its end; its exit code, or -1, and the processor time it took (all its
// threads: the software renderer's with the game's).
int RunCommand(const std::vector<std::string>& args, const std::vector<std::string>& env,
               double* cpuSeconds) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::perror("furrow_gpu_bench: exec");
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child) return -1;
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    *cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A virtual X server of our own, on a display it chooses itself, so that runs beside each
// other never share one.
class VirtualDisplay {
public:
    bool Start(const std::string& screen, std::string* error) {
        int fds[2];
        if (::pipe(fds) != 0) return Fail(error, "no pipe");
        pid_ = ::fork();
        if (pid_ < 0) return Fail(error, "cannot fork");
        if (pid_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
                     (screen + "x24").c_str(), "-nolisten", "tcp", "-noreset", nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) return Fail(error, "Xvfb did not start (is the xvfb package there?)");
        display_ = ":" + number;
        return true;
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Display() const { return display_; }

private:
    static bool Fail(std::string* error, const char* why) {
        *error = why;
        return false;
    }
    pid_t pid_ = -1;
    std::string display_;
};

std::optional<Frames> ReadLog(const fs::path& file, int warmup) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    Frames f;
    std::string line;
    std::getline(in, line);  // the header
    for (int n = 0; std::getline(in, line); ++n) {
        if (n < warmup) continue;
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, ',');) cells.push_back(cell);
        if (cells.size() < 6) return std::nullopt;
        f.ms.push_back(std::stod(cells[2]));
        f.draws.push_back(std::stod(cells[3]));
        f.triangles.push_back(std::stod(cells[4]));
        f.bytes.push_back(std::stod(cells[5]));
    }
    if (f.ms.empty()) return std::nullopt;
    return f;
}

void Print(const char* name, const Frames& f) {
    std::printf(
        "%-8s frame median %7.2f ms, 90%% %7.2f ms; draw calls %4.0f, triangles %7.0f, "
        "bytes sent %7.0f (medians of %zu frames); processor %7.2f ms a frame\n",
        name, Share(f.ms, 0.5), Share(f.ms, 0.9), Share(f.draws, 0.5), Share(f.triangles, 0.5),
        Share(f.bytes, 0.5), f.ms.size(), f.cpuMs);
}

int Usage(const std::string& why) {
    if (!why.empty()) std::cerr << "furrow_gpu_bench: " << why << "\n";
    std::cerr << "usage: furrow_gpu_bench [--quality 0..2] [--window WxH] [--frames N] "
                 "[--warmup N] [--threads N] [--furrow PATH] [-- furrow options for the level]\n";
    return why.empty() ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            s.levelArgs.assign(args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        }
        if (a == "--help") return Usage("");
        if (i + 1 >= args.size()) return Usage(a + " needs a value");
        const std::string& v = args[++i];
        try {
            if (a == "--quality") {
                s.quality = std::stoi(v);
                if (s.quality < 0 || s.quality > 2) return Usage("--quality is 0, 1 or 2");
            } else if (a == "--furrow") {
                s.furrow = v;
            } else if (a == "--window") {
                s.window = v;  // furrow judges it
            } else if (a == "--frames") {
                s.frames = std::stoi(v);
                if (s.frames < 1 || s.frames > 100000) return Usage("--frames is 1..100000");
            } else if (a == "--threads") {
                s.threads = std::stoi(v);
                if (s.threads < 1 || s.threads > 64) return Usage("--threads is 1..64");
            } else if (a == "--warmup") {
                s.warmup = std::stoi(v);
                if (s.warmup < 0 || s.warmup > 100000) return Usage("--warmup is 0..100000");
            } else {
                return Usage("unknown option " + a);
            }
        } catch (const std::exception&) {
            return Usage(a + ": \"" + v + "\" is not a whole number");
        }
    }

    std::string error;
    VirtualDisplay display;
    if (!display.Start(s.window, &error)) {
        std::cerr << "furrow_gpu_bench: " << error << "\n";
        return 1;
    }
    const fs::path dir =
        fs::temp_directory_path() / ("furrow-gpu-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Mesa's software renderer whatever the machine has, and no sound card.
    const std::vector<std::string> env = {"DISPLAY=" + display.Display(), "LIBGL_ALWAYS_SOFTWARE=1",
                                          "LP_NUM_THREADS=" + std::to_string(s.threads),
                                          "ALSOFT_DRIVERS=null", "MESA_SHADER_CACHE_DISABLE=true"};
    auto run = [&](const char* name, std::vector<std::string> extra) -> std::optional<Frames> {
        const fs::path log = dir / (std::string(name) + ".csv");
        std::vector<std::string> cmd = {s.furrow,
                                        "--window",
                                        s.window,
                                        "--quality",
                                        std::to_string(s.quality),
                                        "--fixed-dt",
                                        "0.0166",
                                        "--frames",
                                        std::to_string(s.warmup + s.frames),
                                        "--data-dir",
                                        (dir / name).string(),
                                        "--frame-log",
                                        log.string()};
        cmd.insert(cmd.end(), extra.begin(), extra.end());
        double cpu = 0.0;
        const int rc = RunCommand(cmd, env, &cpu);
        if (rc != 0) {
            std::cerr << "furrow_gpu_bench: the " << name << " run failed (exit " << rc << ")\n";
            return std::nullopt;
        }
        auto frames = ReadLog(log, s.warmup);
        if (!frames) std::cerr << "furrow_gpu_bench: the " << name << " run logged no frames\n";
        if (frames) frames->cpuMs = 1000.0 * cpu / (s.warmup + s.frames);
        return frames;
    };
    std::vector<std::string> levelArgs = {"--scene", "2"};
    levelArgs.insert(levelArgs.end(), s.levelArgs.begin(), s.levelArgs.end());
    const auto level = run("level", levelArgs);
    const auto trivial =
        level ? run("trivial", {"--assets", FURROW_BENCH_DATA "/trivial"}) : std::nullopt;
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!level || !trivial) return 1;

    std::printf("software renderer (%d thread%s), %s, quality %d, %d frames after %d\n", s.threads,
                s.threads == 1 ? "" : "s", s.window.c_str(), s.quality, s.frames, s.warmup);
    Print("level", *level);
    Print("trivial", *trivial);
    const double t = Share(trivial->ms, 0.5);
    std::printf("ratio    level / trivial %.2fx\n", t > 0.0 ? Share(level->ms, 0.5) / t : 0.0);
    // Frame times follow how busy the machine is; the processor time spent drawing much less so.
    std::printf("ratio    level / trivial %.2fx of processor time\n",
                trivial->cpuMs > 0.0 ? level->cpuMs / trivial->cpuMs : 0.0);
    return 0;
}
