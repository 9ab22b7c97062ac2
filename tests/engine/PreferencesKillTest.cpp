// The preference store killed at every step: each write, sync, truncation and deletion that
// SQLite makes (the file layer of support/KillAtSync.h), and each step of a recovery. After every
// kill the store opens, and each value is the one before or after the interrupted step.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

using test::kill_at_sync::g_killBeforeStep;
using test::kill_at_sync::g_steps;
using test::kill_at_sync::Step;

// ---- the table

using Expect = std::map<std::string, std::vector<std::optional<int>>>;  // allowed values

// One row of the table. The setup and the step take only a path, so the test can rebuild the same
// starting state in a new folder for each kill point.
struct KillCase {
    const char* name;
    std::function<void(const fs::path&)> setup;  // before: no kills
    std::function<void(const fs::path&)> step;   // killed at each of its steps
    // nullopt stands for an absent key. {500, 100} accepts the old or the new number but not a
    // missing key; {nullopt, 1} accepts a key that was not yet written.
    Expect allowed;                              // after any kill
    // While false, the open after the kill must neither move a file aside nor log a line.
    bool repairAllowed = false;                  // the next open may finish a recovery
    std::function<void(const fs::path&)> check;  // after any kill, beside the values
};

// Changes the last character of the first match in place, so the length and the rest of the page
// stay as they were: "TotalCoins" with 'z' becomes "TotalCoinz".
void Damage(const fs::path& file, const std::string& key, char to) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    const std::size_t at = bytes.find(key, 4096);  // in the table, past the schema page
    ASSERT_NE(at, std::string::npos);
    f.seekp(static_cast<std::streamoff>(at + key.size() - 1));
    f.put(to);
}

// The temporary owner closes the store on return, so Damage edits a file that nobody holds open.
void StoreCoinsAndCar(const fs::path& file) {
    auto p = Preferences::Open(file);
    p->SetInt("TotalCoins", 1000);
    p->SetInt("Vehicles0", 1);
}

const KillCase kCases[] = {
    {"FirstStart",
     nullptr,
     [](const fs::path& file) {
         auto p = Preferences::Open(file);
         p->SetInt("Controls", 1);
         p->SetFloat("BGVolume", 0.5f);
         p->SetInt("Setup", 1);
     },
     {{"Controls", {std::nullopt, 1}}, {"Setup", {std::nullopt, 1}}},
     false,
     nullptr},
    {"BetweenTheWritesOfABatch",
     [](const fs::path& file) {
         auto p = Preferences::Open(file);
         p->SetInt("TotalCoins", 500);
     },
     [](const fs::path& file) {
         auto p = Preferences::Open(file);
         // Declared after p and so destroyed before it: the batch ends while its store is still
         // open.
         Preferences::Batch purchase(*p);
         p->SetInt("TotalCoins", 100);
         p->SetInt("Vehicles3", 1);
     },
     {{"TotalCoins", {500, 100}}, {"Vehicles3", {std::nullopt, 1}}},
     false,
     [](const fs::path& file) {
         auto p = Preferences::Open(file);
         // The allowed values are checked key by key and would accept 100 coins without the car.
         // This ties the two together: 100 exactly when Vehicles3 exists.
         EXPECT_EQ(p->GetInt("TotalCoins", 0) == 100, p->HasKey("Vehicles3")) << "both or neither";
     }},
    {"RecoveringADamagedKey",
     [](const fs::path& file) {
         StoreCoinsAndCar(file);
         Damage(file, "TotalCoins", 'z');
     },
     [](const fs::path& file) { Preferences::Open(file)->SetInt("TotalCoins", 1200); },
     {{"TotalCoins", {1000, 1200}}, {"Vehicles0", {1}}},
     true,
     nullptr},
    {"RecoveringATruncatedFile",
     [](const fs::path& file) {
         {
             auto p = Preferences::Open(file);
             p->SetDurable(false);
             for (int i = 0; i < 400; ++i) p->SetInt("k" + std::to_string(i), i);
             p->SetInt("TotalCoins", 1000);
         }
         // Cuts the last 4096 bytes off. Only k0 and k1, the first keys written, are required
         // back; TotalCoins went in last and the table makes no claim about it.
         fs::resize_file(file, fs::file_size(file) - 4096);
     },
     [](const fs::path& file) { Preferences::Open(file); },
     {{"k0", {0}}, {"k1", {1}}},
     true,
     nullptr},
    {"RecoveringALogWithoutItsFile",
     [](const fs::path& file) {
         // A kill leaves the log; then the main file goes.
         const pid_t pid = fork();
         if (pid == 0) {
             auto p = Preferences::Open(file);
             p->SetInt("TotalCoins", 1000);
             p->Sync();
             ::kill(::getpid(), SIGKILL);
         }
         waitpid(pid, nullptr, 0);
         fs::remove(file);
     },
     [](const fs::path& file) { Preferences::Open(file); },
     {{"TotalCoins", {1000}}},
     true,
     nullptr},
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class PreferencesKill : public ::testing::TestWithParam<KillCase> {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        // In place before the test opens a store, and inherited by the children that RunChild
        // forks.
        test::kill_at_sync::Install();
        std::string pattern = (fs::temp_directory_path() / "furrow-kill-XXXXXX").string();
        // mkdtemp fills in the X's inside pattern itself, so dir_ is taken from it only
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        Log::SetEchoToStderr(true);
    }

    // Runs the step in a child killed at step killAt (-1: never); returns the steps it made.
    static int RunChild(const KillCase& c, const fs::path& file, int killAt) {
        // The child sends its step count through this pipe as its last act. A killed child sends
        // nothing, the read meets end of file, and -1 comes back; that is how the test tells a
        // killed child from one that finished.
        int fds[2];
        if (pipe(fds) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // Set after the fork, so they change only the child's copies, and whatever the parent
            // had counted during the setup does not shift the numbering.
            g_steps = 0;
            g_killBeforeStep = killAt;
            // Steps reported by the store go through the same Step() as those of the file layer,
            // so one killAt covers both kinds.
            Preferences::SetStepHook([](const char*) { Step(); });
            c.step(file);
            const int steps = g_steps;
            if (write(fds[1], &steps, sizeof steps) != sizeof steps) _exit(2);
            // _exit skips the exit handlers and static destructors that the child inherited from
            // the test program.
            _exit(0);
        }
        // The parent must drop its own write end, or the read below would never see end of file
        // after a kill.
        close(fds[1]);
        int steps = -1;
        if (read(fds[0], &steps, sizeof steps) != sizeof steps) steps = -1;
        close(fds[0]);
        waitpid(pid, nullptr, 0);
        return steps;
    }

    fs::path dir_;
};

TEST_P(PreferencesKill, EveryValueIsTheOneBeforeOrAfter) {
    const KillCase& c = GetParam();
    const fs::path probe = dir_ / "count" / "prefs.sqlite3";
    fs::create_directories(probe.parent_path());
    if (c.setup) c.setup(probe);
    const int steps = RunChild(c, probe, -1);
    ASSERT_GT(steps, 0);
    int killed = 0;
    for (int k = 0; k < steps; ++k) {
        SCOPED_TRACE("killed at step " + std::to_string(k) + " of " + std::to_string(steps));
        const fs::path file = dir_ / std::to_string(k) / "prefs.sqlite3";
        fs::create_directories(file.parent_path());
        if (c.setup) c.setup(file);
        // The writer thread groups writes as its timing allows: on a busy machine a run may
        // make fewer steps than the counting run did, and end before the kill's step.
        const int made = RunChild(c, file, k);
        EXPECT_TRUE(made == -1 || made <= k) << "the child went past step " << k << " unkilled";
        killed += made == -1;
        LogCapture log;
        auto p = Preferences::Open(file);
        EXPECT_TRUE(p->Info().persistent);
        if (!c.repairAllowed) {
            EXPECT_TRUE(p->Info().movedAside.empty()) << "a kill is not damage";
            EXPECT_EQ(log.Lines(), std::vector<std::string>{});
        }
        for (const auto& [key, values] : c.allowed) {
            const std::optional<int> got =
                p->HasKey(key) ? std::optional<int>(p->GetInt(key, 0)) : std::nullopt;
            EXPECT_NE(std::find(values.begin(), values.end(), got), values.end())
                << key << " = " << (got ? std::to_string(*got) : "absent");
        }
        p.reset();
        if (c.check) c.check(file);
        // Nothing is left half-done for the start after.
        EXPECT_FALSE(fs::exists(file.string() + ".salvage-tmp"));
        EXPECT_FALSE(fs::exists(file.string() + ".salvaged"));
        if (HasFailure()) break;
    }
    EXPECT_GE(killed, (steps + 1) / 2) << "most steps must be reached and killed";
}

INSTANTIATE_TEST_SUITE_P(Table, PreferencesKill, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace furrow
