// An input script (--input): refused with a message that names the file and the line, or read
// into events that keep to their ranges and then play into the input system without fault.
#include <cmath>

#include "FuzzSupport.h"
#include "app/ScriptedInput.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"

using namespace furrow;

namespace {

void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

// FURROW_FUZZ_MAKE_SEEDS=DIR: a few scripts as a player's run would have them, then exits.
void MaybeMakeSeeds() {
    const char* out = std::getenv("FURROW_FUZZ_MAKE_SEEDS");
    if (!out) return;
    fuzz::fs::create_directories(out);
    const char* seeds[] = {
        "tap 30:640,360\n",
        "# a drive\ntap 3:10,20\n  hold 5:30,40:10   # pedal\n\ndrag 6:0,0:100,0:4\nkey 7:Up:30\n",
        "key 5:LeftControl:10\nkey 8:Q\n",
        "hold 0:100.5,600:120\r\ndrag 10:100,600:900,600:30\r\nkey 40:Space\r\n",
    };
    int n = 0;
    for (const char* s : seeds)
        std::ofstream(fuzz::fs::path(out) / ("script-" + std::to_string(n++) + ".txt")) << s;
    std::exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MaybeMakeSeeds();
    fuzz::MaybeWriteDictionary({"tap ", "hold ", "drag ", "key ", ":", ",", "#", "Space", "Escape",
                                "LeftControl", "1000000000000"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::fs::path file = [] {
        Log::SetEchoToStderr(false);
        fuzz::fs::create_directories(fuzz::ScratchRoot());
        return fuzz::ScratchRoot() / "input.txt";
    }();
    static World& world = *new World();
    static Input& input = *world.AddSystem(std::make_unique<Input>());
    fuzz::WriteFile(file, data, size);
    std::vector<ScriptedInput> events;
    const std::string error = ReadInputScript(file, events);
    if (!error.empty()) {
        bool oneLine = error.rfind(file.string() + ":", 0) == 0;
        for (const char c : error) oneLine = oneLine && c != '\n';
        if (!oneLine) Fail("an error that does not name the file on one line: " + error);
        return 0;
    }
    long long last = 0;
    for (const ScriptedInput& e : events) {
        const bool point = std::isfinite(e.from.x) && std::isfinite(e.from.y) &&
                           std::isfinite(e.to.x) && std::isfinite(e.to.y) && e.from.x >= 0 &&
                           e.from.y >= 0 && e.to.x >= 0 && e.to.y >= 0;
        if (e.frame < 0 || e.frames < 1 || e.ReleaseFrame() < e.frame || !point)
            Fail("an event out of its ranges was read");
        last = std::max(last, e.ReleaseFrame());
    }
    // The events of the first frames, played as a run plays them.
    for (long long f = 0; f <= std::min(last, 8LL); ++f) {
        ApplyScriptedInput(events, f, input);
        world.Step(0.02f);
        if (input.Touches().size() > Input::kMaxFingers) Fail("more touches than fingers");
    }
    input.CancelAllTouches();
    input.ReleaseAllKeys();
    world.Step(0.02f);
    world.Step(0.02f);
    return 0;
}
