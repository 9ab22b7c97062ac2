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

BENCHMARK_CAPTURE(SetIntCommit, durable, true)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SetIntCommit, relaxed, false)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace furrow
