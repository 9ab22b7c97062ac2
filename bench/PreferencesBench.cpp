#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"

namespace furrow {
namespace {

namespace fs = std::filesystem;

// One SetInt as the game does it, synced to the disk or relaxed, on a store in a new temp folder.
void SetIntCommit(benchmark::State& state, bool durable) {
    std::string pattern = (fs::temp_directory_path() / "furrow-prefs-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot make a temp folder");
        return;
    }
    const fs::path dir = pattern;
    {
        auto prefs = Preferences::Open(dir / "prefs.sqlite3");
        if (!prefs->Info().persistent) {
            state.SkipWithError("the store is not persistent");
        } else {
            prefs->SetDurable(durable);
            int coins = 0;
            for (auto _ : state)
                prefs->SetInt("TotalCoins", ++coins);  // a new value: a real commit
            if (prefs->UnsavedChanges() != 0) state.SkipWithError("a write failed");
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Opening a store of N keys, which checks the whole file (table against key index) and reads
// every row: what a start of the game pays. 40 keys is the game's store; 2000 a large one.
void OpenStore(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "furrow-prefs-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot make a temp folder");
        return;
    }
    const fs::path dir = pattern;
    Log::SetEchoToStderr(false);
    {
        auto prefs = Preferences::Open(dir / "prefs.sqlite3");
        prefs->SetDurable(false);
        for (int i = 0; i < state.range(0); ++i) prefs->SetInt("Key" + std::to_string(i), i);
    }
    for (auto _ : state) {
        auto prefs = Preferences::Open(dir / "prefs.sqlite3");
        if (!prefs->Info().persistent || !prefs->Info().movedAside.empty())
            state.SkipWithError("the store did not open clean");
    }
    Log::SetEchoToStderr(true);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

BENCHMARK(OpenStore)->Arg(40)->Arg(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SetIntCommit, durable, true)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SetIntCommit, relaxed, false)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace furrow
