// The browser's entry point. The options come from the page's address (web/pre.js turns
// "?autoplay&fixed-dt=0.0166" into "--autoplay --fixed-dt 0.0166"), and the frames from the
// browser's frame callback: main sets the run up and returns, and the page lives on.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "AutoplayDetail.h"
#include "app/Runner.h"
#include "core/PrefKeys.h"
#include "platform/backend/web/WebConsole.h"
#include "platform/backend/web/WebStorage.h"
#include "platform/engine/Log.h"
#include "platform/engine/Notices.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/World.h"
#include "platform/render/Graphics.h"

namespace furrow {

// clang-format off
EM_JS(void, furrow_web_say, (const char* text), {
    var status = document.getElementById("status");
    if (!status) return;
    status.textContent = UTF8ToString(text);
    status.hidden = false;
});
EM_JS(int, furrow_web_hidden, (), { return document.hidden ? 1 : 0; });
EM_JS(double, furrow_web_since_load, (), { return performance.now(); });
EM_JS(double, furrow_web_pixel_ratio, (), { return window.devicePixelRatio || 1; });
// The page's tests stop the game on a screen of their choosing (Module.furrowPauseOn, an
// element's name) to look at what it has stored by then; the name, or "" for none.
EM_JS(int, furrow_web_pause_on, (char* name, int size), {
    var wanted = Module.furrowPauseOn;
    if (typeof wanted !== "string") return 0;
    stringToUTF8(wanted, name, size);
    return 1;
});
EM_JS(void, furrow_web_paused, (), { Module.furrowPauseOn = undefined; Module.pauseMainLoop(); });
EM_JS(void, furrow_web_ended, (int code), { Module.furrowExit = code; });
// The "turn your phone" notice covers the canvas (index.html shows it in portrait on a touch
// screen): nothing under it needs drawing.
EM_JS(int, furrow_web_covered, (), {
    var turn = Module.furrowTurn || (Module.furrowTurn = matchMedia("(orientation: portrait) and (pointer: coarse)"));
    return turn.matches ? 1 : 0;
});
// A phone: a touch screen no wider than a small tablet, in CSS pixels.
EM_JS(int, furrow_web_phone, (), {
    return matchMedia("(pointer: coarse)").matches && Math.max(screen.width, screen.height) <= 1024 ? 1 : 0;
});
// A page cannot close itself: the player's quit goes back to the start-up screen, once the
// last save has reached the browser's storage.
EM_JS(void, furrow_web_back_to_title, (), {
    var s = Module.furrowStorage;
    (function reload() {
        if (s && s.busy) return setTimeout(reload, 20);
        location.reload();
    })();
});
// clang-format on

namespace {

constexpr long long kPhoneScenePixels = 1280 * 720;

// The page has its own folders and its own canvas; these have nothing to name there.
constexpr const char* kNotInBrowser[] = {"--data-dir", "--assets", "--screenshot",
                                         "--shot",     "--window", "--frame-log"};

struct Page {
    std::unique_ptr<GameRun> run;
    std::unique_ptr<autoplay::Eyes> eyes;  // for the page's tests: what the screen shows
    long long frames = 0;                  // frames run so far
    // Without a canvas a run of fixed steps plays as fast as it can, as it does on the desktop,
    // giving the browser its thread back once a callback.
    bool flatOut = false;
    double last = 0.0;             // ms, the last frame's start
    std::string scene;             // the scene shown, to say when it changes
    bool bounded = false;          // the run ends by itself (the bot, a frame count)
    bool toldUnsaved = false;      // the notice of a failed save is up
    Graphics* graphics = nullptr;  // null headless
};
Page g_page;

void SayScene(Page& p) {
    const Scene& scene = p.run->GetWorld().ActiveScene();
    const std::string now = std::to_string(scene.buildIndex) + " " + scene.file;
    if (now == p.scene) return;
    p.scene = now;
    std::printf("furrow: scene %s shown %.0f ms after the page began loading\n", now.c_str(),
                furrow_web_since_load());
    std::fflush(stdout);
}

void End(Page& p) {
    const bool playerQuit = p.run->GetWorld().QuitRequested() && !p.bounded;
    const int code = p.run->Finish();
    p.eyes.reset();
    p.run.reset();  // closes the store
    WebStorage::Persist();
    emscripten_cancel_main_loop();
    std::printf("furrow: ended (exit code %d)\n", code);
    std::fflush(stdout);
    if (playerQuit && code == 0) {
        std::printf("furrow: back to the start-up screen\n");
        std::fflush(stdout);
        return furrow_web_back_to_title();
    }
    furrow_web_say(code == 0 ? "Furrow has ended. Reload the page to play again."
                             : "Furrow stopped with an error (the console says why).");
    furrow_web_ended(code);
}

bool PauseAsked(Page& p) {
    char name[128];
    if (!furrow_web_pause_on(name, sizeof name) || !p.eyes->Shown(name)) return false;
    furrow_web_paused();
    std::printf("furrow: paused on the %s\n", name);
    std::fflush(stdout);
    return true;
}

void OnFrame(void* arg) {
    Page& p = *static_cast<Page*>(arg);
    const double now = furrow_web_since_load();
    // A hidden page is paused: the time away is not game time.
    if (furrow_web_hidden()) {
        p.last = 0.0;
        return;
    }
    // The browser runs frames at the display's rate; after a stall (a long garbage collection,
    // a background tab) the game goes on from where it was rather than leaping ahead.
    const float dt =
        p.last > 0.0 ? static_cast<float>(std::min(now - p.last, 250.0) / 1000.0) : 1.0f / 60.0f;
    p.last = now;
    if (p.graphics) p.graphics->SetCovered(furrow_web_covered() != 0);
    // The browser's storage failing is the full disk of the page: the same notice, once.
    if (!p.toldUnsaved && WebStorage::SavingFailed()) {
        p.toldUnsaved = true;
        p.run->GetWorld().State<Notices>().Raise(PrefKeys::SaveFailedNotice);
    }
    const double until = now + 12.0;
    do {
        if (!p.run->Frame(dt)) return End(p);
        ++p.frames;
        SayScene(p);
        if (PauseAsked(p)) return;
    } while (p.flatOut && furrow_web_since_load() < until);
}

}  // namespace

// For the page's tests and the console: a preference as the game reads it.
extern "C" EMSCRIPTEN_KEEPALIVE int furrow_pref_int(const char* key, int fallback) {
    if (!g_page.run || !key) return fallback;
    return g_page.run->GetWorld().Prefs().GetInt(key, fallback);
}

// Whether a user-interface element of the name is on the screen (1), and can take a tap
// there (2), and where its centre is in CSS pixels (y down): the page's tests tap it with real
// touch events.
extern "C" EMSCRIPTEN_KEEPALIVE int furrow_ui_shown(const char* name) {
    if (!g_page.eyes || !name) return 0;
    const Object* o = g_page.eyes->Shown(name);
    return !o ? 0 : g_page.eyes->CanTap(*o) ? 2 : 1;
}
extern "C" EMSCRIPTEN_KEEPALIVE double furrow_ui_centre(const char* name, int axis) {
    if (!g_page.eyes || !name) return -1.0;
    const Object* o = g_page.eyes->Shown(name);
    if (!o) return -1.0;
    return g_page.eyes->Centre(*o)[axis == 0 ? 0 : 1] / furrow_web_pixel_ratio();
}
// Frames run since the page started: frame time is the time between two readings over this.
extern "C" EMSCRIPTEN_KEEPALIVE double furrow_frames() {
    return static_cast<double>(g_page.frames);
}
// Whether the game has raised a notice with this text in this visit (1) or not (0).
extern "C" EMSCRIPTEN_KEEPALIVE int furrow_notice_raised(const char* text) {
    if (!g_page.run || !text) return 0;
    for (const std::string& r : g_page.run->GetWorld().State<Notices>().Raised())
        if (r == text) return 1;
    return 0;
}
// Frames whose picture was drawn (the others kept the last one).
extern "C" EMSCRIPTEN_KEEPALIVE double furrow_frames_drawn() {
    return g_page.graphics ? static_cast<double>(g_page.graphics->FramesDrawn()) : 0.0;
}

}  // namespace furrow

int main(int argc, char** argv) {
    using namespace furrow;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    for (const std::string& a : args)
        if (std::find(std::begin(kNotInBrowser), std::end(kNotInBrowser), a) !=
            std::end(kNotInBrowser))
            error = a + " does not apply in the browser (the page has its own files and canvas)";
    std::optional<RunOptions> options;
    if (error.empty()) options = ParseArgs(args, &error);
    if (!options) {
        if (error.empty()) {  // ?help
            std::cout << Usage() << std::flush;
            furrow_web_say("The options are listed in the console.");
            return 0;
        }
        std::cerr << "furrow: " << error << "\n";
        furrow_web_say(("Furrow cannot start: " + error).c_str());
        return 2;
    }
    options->assetsDir = "/assets";
    options->dataDir = "/data";
    // The console is the page's only log: every line goes there at its level, where the
    // console's own filter hides the chatter unless asked.
    if (!options->logLevel) options->logLevel = LogLevel::Debug;
    SendLogToConsole();
    if (!WebStorage::IsPersistent(options->dataDir))
        Log::Warning(
            "furrow: the browser keeps no storage for this page; progress lasts this visit");
    int code = 0;
    g_page.run = GameRun::Start(*options, argv[0], nullptr, &code);
    if (!g_page.run) {
        furrow_web_say("Furrow could not start (the console says why).");
        return code;
    }
    g_page.flatOut = options->headless && options->fixedDt > 0.0f;
    g_page.bounded = options->autoplay || options->frames >= 0;
    if (!options->headless) {
        // The browser shows the last picture until a frame draws: a still screen costs nothing.
        g_page.graphics = g_page.run->GetWorld().GetSystem<Graphics>();
        if (g_page.graphics) g_page.graphics->SetKeepUnchanged(true);
        // A phone's dense screen (3.4 million pixels at three to a CSS pixel) draws the 3D
        // scene at no more than 1280x720's pixels; the interface stays sharp.
        if (g_page.graphics && furrow_web_phone())
            g_page.graphics->SetPixelBudget(kPhoneScenePixels);
    }
    g_page.eyes = std::make_unique<autoplay::Eyes>(g_page.run->GetWorld());
    g_page.run->GetWorld().Prefs().SetCommitObserver(WebStorage::Persist);
    WebStorage::Persist();  // opening may have repaired or created the store
    SayScene(g_page);
    emscripten_set_main_loop_arg(OnFrame, &g_page, 0, EM_FALSE);
    return 0;
}
