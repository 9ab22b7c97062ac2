// Start-up as a player meets it, windowed: each run starts the game in a process of its own on a
// fresh data folder and times, from the moment the process was started, the first frame on
// screen, the first frame of the main menu and the first frame in which a tap on the menu's Play
// button would land on it and work. Prints every run and the medians.
//
//   furrow_startup_bench [--runs N] [furrow's options]   (a display is needed: under xvfb-run
//                                                         -s "-screen 0 1280x720x24" without one)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace furrow {
namespace {

using Clock = std::chrono::steady_clock;

long long Now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

// In the child: says when each moment came, on stdout, then ends the run.
class Moments : public RunObserver {
public:
    void Stepped(World& world, const Graphics&, double) override {
        if (!first_) first_ = Say("first-frame");
        const auto& list = world.BuildList();
        if (list.size() < 2 || world.ActiveScene().file != list[1]) return;
        if (!menu_) menu_ = Say("menu");
        if (!play_) play_ = world.FindObject("Play Button");
        if (Tappable(world, play_.Get())) {
            Say("interactive");
            world.Quit();
        }
    }

private:
    static bool Say(const char* what) {
        std::cout << what << " " << Now() << "\n" << std::flush;
        return true;
    }
    // Shown, nothing over it, and usable: a finger there would press it.
    static bool Tappable(World& world, Object* o) {
        UiSystem* ui = world.GetSystem<UiSystem>();
        const auto* rt = o ? o->GetComponent<RectTransform>() : nullptr;
        if (!ui || !rt || !o->ActiveInHierarchy()) return false;
        const Object* hit = ui->Raycast(rt->ScreenRect(UiSystem::ScreenSizeOf(world)).Center());
        if (!hit || (hit != o && !hit->IsChildOf(o))) return false;
        const auto* button = o->GetComponent<Selectable>();
        return !button || button->IsInteractable();
    }
    bool first_ = false, menu_ = false;
    Ref<Object> play_;
};

int Child(std::vector<std::string> args, const char* argv0) {
    std::string error;
    auto options = ParseArgs(args, &error);
    if (!options) {
        std::cerr << "furrow_startup_bench: " << error << "\n";
        return 2;
    }
    options->headless = false;
    options->frames = 60 * 30;  // gives up after half a minute of frames
    Moments moments;
    return Run(*options, argv0, &moments);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace
}  // namespace furrow

int main(int argc, char** argv) {
    using namespace furrow;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--child")
        return Child({args.begin() + 1, args.end()}, argv[0]);
    int runs = 5;
    if (args.size() >= 2 && args[0] == "--runs") {
        runs = std::max(1, std::atoi(args[1].c_str()));
        args.erase(args.begin(), args.begin() + 2);
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::cerr << "furrow_startup_bench: there is no display; run it under xvfb-run -s "
                     "\"-screen 0 1280x720x24\"\n";
        return 2;
    }
    const std::vector<const char*> moments = {"first-frame", "menu", "interactive"};
    std::vector<std::vector<double>> times(moments.size());
    for (int r = 0; r < runs; ++r) {
        const auto data =
            std::filesystem::temp_directory_path() /
            ("furrow-startup-bench-" + std::to_string(::getpid()) + "-" + std::to_string(r));
        std::filesystem::remove_all(data);
        std::vector<std::string> childArgs = {argv[0], "--child", "--data-dir", data.string()};
        childArgs.insert(childArgs.end(), args.begin(), args.end());
        int out[2];
        if (pipe(out) != 0) return 1;
        const long long start = Now();
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            std::vector<char*> cargs;
            for (auto& a : childArgs) cargs.push_back(a.data());
            cargs.push_back(nullptr);
            execv("/proc/self/exe", cargs.data());
            _exit(127);
        }
        close(out[1]);
        std::string said;
        char buf[4096];
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) said.append(buf, n);
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        std::filesystem::remove_all(data);
        std::istringstream lines(said);
        std::vector<double> run(moments.size(), -1.0);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string what;
            long long at = 0;
            if (!(words >> what >> at)) continue;  // the game's own lines
            for (std::size_t m = 0; m < moments.size(); ++m)
                if (what == moments[m]) run[m] = static_cast<double>(at - start) / 1000.0;
        }
        std::printf("run %d:", r + 1);
        for (std::size_t m = 0; m < moments.size(); ++m) {
            std::printf("  %s %.0f ms", moments[m], run[m]);
            if (run[m] >= 0.0) times[m].push_back(run[m]);
        }
        std::printf("\n");
        if (run.back() < 0.0) {
            std::fprintf(stderr, "furrow_startup_bench: the menu never became interactive\n");
            return 1;
        }
    }
    std::printf("median of %d:", runs);
    for (std::size_t m = 0; m < moments.size(); ++m)
        std::printf("  %s %.0f ms", moments[m], Median(times[m]));
    std::printf("\n");
    return 0;
}
