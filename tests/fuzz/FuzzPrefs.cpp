// A damaged preference store: the input is the main file's bytes, optionally followed by the
// marker and the bytes of its write-ahead log. Whatever the bytes, the store opens persistent,
// the damaged set moves aside unchanged, and the next start opens it clean.
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <iterator>

#include "FuzzSupport.h"
#include "platform/engine/Preferences.h"

using namespace furrow;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kWalMarker = "\n--furrow-wal--\n";

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

LogCapture* g_log = nullptr;

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    if (g_log)
        for (const std::string& line : g_log->Lines())
            std::fprintf(stderr, "  log: %s\n", line.c_str());
    std::abort();
}

// FURROW_FUZZ_MAKE_SEEDS=DIR: real stores as seeds (empty, the game's keys, many keys, and one
// killed with its log), then exits.
void MaybeMakeSeeds() {
    const char* out = std::getenv("FURROW_FUZZ_MAKE_SEEDS");
    if (!out) return;
    Log::SetEchoToStderr(false);
    const fs::path dir = fuzz::ScratchRoot() / "seeds";
    fs::create_directories(out);
    auto store = [&](const std::string& name, int keys, bool kill) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path file = dir / "prefs.sqlite3";
        const pid_t pid = fork();
        if (pid == 0) {
            auto p = Preferences::Open(file);
            p->SetDurable(false);
            for (int i = 0; i < keys; ++i) p->SetInt("Vehicles" + std::to_string(i), i % 2);
            p->SetInt("TotalCoins", 1000);
            p->SetFloat("BGVolume", 0.5f);
            p->Sync();
            if (kill) ::kill(::getpid(), SIGKILL);
            p.reset();
            _exit(0);
        }
        waitpid(pid, nullptr, 0);
        std::string bytes = Read(file);
        if (fs::exists(file.string() + "-wal"))
            bytes += std::string(kWalMarker) + Read(file.string() + "-wal");
        std::ofstream(fs::path(out) / name, std::ios::binary) << bytes;
    };
    store("empty", 0, false);
    store("game", 30, false);
    store("many", 800, false);
    store("killed", 30, true);
    fs::remove_all(fuzz::ScratchRoot());
    std::exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MaybeMakeSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::atomic<int> run{0};
    Log::SetEchoToStderr(false);
    const fs::path dir = fuzz::ScratchRoot() / ("prefs-" + std::to_string(run++));
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.sqlite3";
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto cut = input.find(kWalMarker);
    const std::string main(input.substr(0, cut));
    std::ofstream(file, std::ios::binary) << main;
    if (cut != std::string_view::npos)
        std::ofstream(file.string() + "-wal", std::ios::binary)
            << input.substr(cut + kWalMarker.size());
    LogCapture log;
    g_log = &log;
    {
        auto prefs = Preferences::Open(file);
        if (!prefs->Info().persistent) Fail("the store did not come up persistent");
        const fs::path moved = prefs->Info().movedAside;
        if (!moved.empty() && Read(moved) != main) Fail("the damaged file was changed");
        prefs->SetInt("TotalCoins", 7);
        if (!prefs->Sync()) Fail("a write to the recovered store failed");
    }
    {
        auto again = Preferences::Open(file);
        if (!again->Info().movedAside.empty()) Fail("the recovered store needed repair again");
        if (again->GetInt("TotalCoins", 0) != 7) Fail("a committed write was lost");
    }
    for (const char* leftover : {".salvage-tmp", ".salvaged"})
        if (fs::exists(file.string() + leftover)) Fail("a recovery left its temporary file");
    g_log = nullptr;
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
