// The store on a disk that fills up at every step of a write, a batch and a recovery: from that
// step on every write, truncation, sync and deletion fails (the file layer of
// support/KillAtSync.h), as on a phone out of storage. After each: no value that was reported
// saved is lost, nothing unsaved is reported saved, and once there is room again a retry saves
// everything. The same flows then run on a real small disk where the machine allows one.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "support/KillAtSync.h"

namespace furrow {
namespace {

namespace fs = std::filesystem;
using test::kill_at_sync::g_failFromStep;
using test::kill_at_sync::g_steps;

struct Flow {
    const char* name;
    std::function<void(const fs::path&)> setup;  // with room
    std::function<void(Preferences&)> writes;    // on the filling disk
    std::map<std::string, int> before;           // what the store holds after setup
    std::map<std::string, int> after;            // what the writes set
    bool together = false;                       // the writes are one batch
};

void DamageKey(const fs::path& file, const std::string& key) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    const std::size_t at = bytes.find(key, 4096);
    ASSERT_NE(at, std::string::npos);
    f.seekp(static_cast<std::streamoff>(at + key.size() - 1));
    f.put('z');
}

void Store(const fs::path& file, const std::map<std::string, int>& values) {
    auto p = Preferences::Open(file);
    for (const auto& [k, v] : values) p->SetInt(k, v);
}

const Flow kFlows[] = {
    {"FirstStart",
     nullptr,
     [](Preferences& p) {
         p.SetInt("Controls", 1);
         p.SetInt("Setup", 1);
     },
     {},
     {{"Controls", 1}, {"Setup", 1}}},
    {"AWin",
     [](const fs::path& f) {
         Store(f, {{"TotalCoins", 120}});
     },
     [](Preferences& p) {
         Preferences::Batch win(p);
         p.SetInt("TotalCoins", 1120);
         p.SetInt("FarmingLevelsUnlocked", 1);
     },
     {{"TotalCoins", 120}},
     {{"TotalCoins", 1120}, {"FarmingLevelsUnlocked", 1}},
     true},
    {"ARecovery",
     [](const fs::path& f) {
         Store(f, {{"TotalCoins", 1000}, {"Vehicles0", 1}});
         DamageKey(f, "TotalCoins");
     },
     [](Preferences& p) { p.SetInt("Vehicles1", 1); },
     {{"TotalCoins", 1000}, {"Vehicles0", 1}},
     {{"Vehicles1", 1}}},
};

std::optional<int> Get(const Preferences& p, const std::string& key) {
    return p.HasKey(key) ? std::optional<int>(p.GetInt(key, 0)) : std::nullopt;
}

// Runs flow with the disk full from step fullFrom on (-1: never). Returns the steps it made;
// *saved says whether the store reported every write saved. With room again before the close
// when freeBeforeClose, a retry must then save everything.
int RunFlow(const Flow& flow, const fs::path& file, int fullFrom, bool freeBeforeClose, bool* saved,
            bool* retried) {
    g_failFromStep = -1;
    g_steps = 0;
    g_failFromStep = fullFrom;
    auto p = Preferences::Open(file);
    flow.writes(*p);
    *saved = p->Sync();
    for (const auto& [k, v] : flow.before)
        EXPECT_TRUE(Get(*p, k) == v || (flow.after.contains(k) && Get(*p, k) == flow.after.at(k)))
            << "in memory, " << k;
    const int steps = g_steps;
    if (freeBeforeClose) {
        g_failFromStep = -1;
        *retried = p->Retry();
    }
    p.reset();
    g_failFromStep = -1;
    return steps;
}

void PrintTo(const Flow& f, std::ostream* os) {
    *os << f.name;
}

class PreferencesFull : public ::testing::TestWithParam<Flow> {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        test::kill_at_sync::Install();
        std::string pattern = (fs::temp_directory_path() / "furrow-full-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        g_failFromStep = -1;
        std::error_code ec;
        fs::remove_all(dir_, ec);
        Log::SetEchoToStderr(true);
    }

    // After a run: what was reported saved is there, and every key holds its value from
    // before or after the writes; a batch is there whole or not at all.
    void Check(const Flow& flow, const fs::path& file, bool saved) {
        auto p = Preferences::Open(file);
        EXPECT_TRUE(p->Info().persistent);
        int landed = 0;
        for (const auto& [k, v] : flow.after) {
            const bool there = Get(*p, k) == v;
            landed += there;
            if (saved) {
                EXPECT_TRUE(there) << k << " was reported saved";
            }
        }
        if (flow.together && landed != 0) {
            EXPECT_EQ(landed, static_cast<int>(flow.after.size())) << "half a batch";
        }
        for (const auto& [k, v] : flow.before) {
            const std::optional<int> got = Get(*p, k);
            EXPECT_TRUE(got == v || (flow.after.contains(k) && got == flow.after.at(k)))
                << k << " = " << (got ? std::to_string(*got) : "absent");
        }
    }

    fs::path dir_;
};

TEST_P(PreferencesFull, NothingReportedSavedIsLost) {
    const Flow& flow = GetParam();
    const fs::path probe = dir_ / "count" / "prefs.sqlite3";
    fs::create_directories(probe.parent_path());
    if (flow.setup) flow.setup(probe);
    bool saved = false, retried = false;
    const int steps = RunFlow(flow, probe, -1, false, &saved, &retried);
    ASSERT_TRUE(saved);
    ASSERT_GT(steps, 0);
    int unsaved = 0;
    for (int k = 0; k <= steps; ++k) {
        for (const bool freeBeforeClose : {false, true}) {
            SCOPED_TRACE("full from step " + std::to_string(k) + " of " + std::to_string(steps) +
                         (freeBeforeClose ? ", room again before the close" : ""));
            const fs::path file =
                dir_ / (std::to_string(k) + (freeBeforeClose ? "r" : "")) / "prefs.sqlite3";
            fs::create_directories(file.parent_path());
            if (flow.setup) flow.setup(file);
            RunFlow(flow, file, k, freeBeforeClose, &saved, &retried);
            unsaved += !saved;
            if (freeBeforeClose) {
                EXPECT_TRUE(retried) << "a retry with room did not save";
            }
            Check(flow, file, saved || freeBeforeClose);
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(unsaved, 0) << "no step of the flow ever failed a write";
}

// The same flows on a real disk of 256 KB, filled up but for a little room, in steps.
TEST_P(PreferencesFull, OnASmallDiskThatFills) {
    const Flow& flow = GetParam();
    const fs::path disk = dir_ / "disk";
    fs::create_directories(disk);
    const pid_t pid = fork();
    if (pid == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit(77);
        int failures = 0, unsaved = 0;
        for (int room = 0; room <= 40 && failures == 0; room += 4) {
            if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) _exit(77);
            const fs::path file = disk / "prefs.sqlite3";
            if (flow.setup) flow.setup(file);
            {
                // Fill, then give back room KB.
                std::ofstream filler(disk / "filler", std::ios::binary);
                const std::string block(4096, 'x');
                while (filler.write(block.data(), block.size())) {
                }
            }
            fs::resize_file(disk / "filler", fs::file_size(disk / "filler") - room * 1024u);
            bool saved = false, retried = false;
            RunFlow(flow, file, -1, false, &saved, &retried);
            unsaved += !saved;
            fs::remove(disk / "filler");
            Check(flow, file, saved);
            failures += ::testing::Test::HasFailure();
            umount(disk.c_str());
        }
        _exit(failures ? 1 : unsaved ? 0 : 2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_NE(WEXITSTATUS(status), 1) << "a check failed on the small disk (see above)";
    EXPECT_NE(WEXITSTATUS(status), 2) << "the disk never filled";
}

INSTANTIATE_TEST_SUITE_P(Table, PreferencesFull, ::testing::ValuesIn(kFlows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace furrow
