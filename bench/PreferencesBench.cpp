#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Runner.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"

namespace furrow {
namespace {

namespace fs = std::filesystem;

// A new folder beside the game's own data: the temp folder may be held in memory, where a
// synced write costs no more than a relaxed one.
bool MakeStoreFolder(benchmark::State& state, fs::path* dir) {
    std::error_code ec;
    const fs::path parent = DefaultDataDir();
    fs::create_directories(parent, ec);
    std::string pattern = (parent / "prefs-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        // A machine without a writable home still runs the benchmark, saying where.
        pattern = (fs::temp_directory_path() / "furrow-prefs-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            state.SkipWithError("cannot make a folder for the store");
            return false;
        }
        state.SetLabel("in the temp folder");
    }
    *dir = pattern;
    return true;
}

// One SetInt committed, synced to the disk or relaxed, on a store beside the game's: what the
// writer pays for a commit (inline, so that every write is its own commit).
void SetIntCommit(benchmark::State& state, bool durable) {
    fs::path dir;
    if (!MakeStoreFolder(state, &dir)) return;
    {
        Preferences::Options inline_;
        inline_.writerThread = false;
        auto prefs = Preferences::Open(dir / "prefs.sqlite3", inline_);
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
    fs::path dir;
    if (!MakeStoreFolder(state, &dir)) return;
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

// What the frame in which a level is won pays for saving it: the win's coins and progress in
// one batch, durable. On the writer thread (as on the desktop) or inline (a page without
// threads, and how every build saved before the writer). The commit itself is waited for
// outside the timing, so that each iteration is one real, synced commit.
void WinSaveInFrame(benchmark::State& state, bool writerThread) {
    fs::path dir;
    if (!MakeStoreFolder(state, &dir)) return;
    {
        Preferences::Options options;
        options.writerThread = writerThread;
        auto prefs = Preferences::Open(dir / "prefs.sqlite3", options);
        int coins = 0;
        for (auto _ : state) {
            {
                Preferences::Batch win(*prefs);
                prefs->SetInt("TotalCoins", coins += 1000);
                prefs->SetInt("FarmingLevelsUnlocked", coins / 1000);
            }
            state.PauseTiming();
            if (!prefs->Sync()) state.SkipWithError("a write failed");
            state.ResumeTiming();
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

BENCHMARK(OpenStore)->Arg(40)->Arg(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SetIntCommit, durable, true)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SetIntCommit, relaxed, false)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WinSaveInFrame, inline, false)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WinSaveInFrame, writer_thread, true)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace furrow
