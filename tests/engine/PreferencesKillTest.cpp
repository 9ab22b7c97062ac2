// The preference store killed at every step: each write, sync, truncation and deletion that
// SQLite makes, and each step of a recovery. After every kill the store opens, and each value is
// the one before or after the interrupted step.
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

namespace furrow {
namespace {

namespace fs = std::filesystem;

// ---- a file system layer under SQLite that counts the steps that change files

int g_steps = 0;
int g_killAt = -1;
sqlite3_vfs* g_real = nullptr;

void Tick() {
    if (g_steps++ == g_killAt) ::kill(::getpid(), SIGKILL);
}

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
};
sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<ShimFile*>(f)->real;
}

int Close(sqlite3_file* f) {
    return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return Real(f)->pMethods->xRead(Real(f), b, n, o);
}
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    Tick();
    return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    Tick();
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    Tick();
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int l) {
    return Real(f)->pMethods->xLock(Real(f), l);
}
int Unlock(sqlite3_file* f, int l) {
    return Real(f)->pMethods->xUnlock(Real(f), l);
}
int CheckReserved(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int Characteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int del) {
    return Real(f)->pMethods->xShmUnmap(Real(f), del);
}
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), o, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
    return Real(f)->pMethods->xUnfetch(Real(f), o, p);
}

const sqlite3_io_methods kMethods = {
    3,        Close,         Read,        Write,      Truncate,        Sync,   FileSize, Lock,
    Unlock,   CheckReserved, FileControl, SectorSize, Characteristics, ShmMap, ShmLock,  ShmBarrier,
    ShmUnmap, Fetch,         Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    const int rc = g_real->xOpen(g_real, name, shim->real, flags, outFlags);
    shim->base.pMethods = shim->real->pMethods ? &kMethods : nullptr;
    return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    Tick();
    return g_real->xDelete(g_real, name, syncDir);
}

void InstallCountingVfs() {
    static sqlite3_vfs shim;
    if (g_real) return;
    g_real = sqlite3_vfs_find(nullptr);
    shim = *g_real;
    shim.szOsFile = g_real->szOsFile + static_cast<int>(sizeof(ShimFile));
    shim.zName = "furrow-kill";
    shim.xOpen = Open;
    shim.xDelete = Delete;
    sqlite3_vfs_register(&shim, 1);
}

// ---- the table

using Expect = std::map<std::string, std::vector<std::optional<int>>>;  // allowed values

struct KillCase {
    const char* name;
    std::function<void(const fs::path&)> setup;  // before: no kills
    std::function<void(const fs::path&)> step;   // killed at each of its steps
    Expect allowed;                              // after any kill
    bool repairAllowed = false;                  // the next open may finish a recovery
    std::function<void(const fs::path&)> check;  // after any kill, beside the values
};

void Damage(const fs::path& file, const std::string& key, char to) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    const std::size_t at = bytes.find(key, 4096);  // in the table, past the schema page
    ASSERT_NE(at, std::string::npos);
    f.seekp(static_cast<std::streamoff>(at + key.size() - 1));
    f.put(to);
}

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
         Preferences::Batch purchase(*p);
         p->SetInt("TotalCoins", 100);
         p->SetInt("Vehicles3", 1);
     },
     {{"TotalCoins", {500, 100}}, {"Vehicles3", {std::nullopt, 1}}},
     false,
     [](const fs::path& file) {
         auto p = Preferences::Open(file);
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
        InstallCountingVfs();
        std::string pattern = (fs::temp_directory_path() / "furrow-kill-XXXXXX").string();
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
        int fds[2];
        if (pipe(fds) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            g_steps = 0;
            g_killAt = killAt;
            Preferences::SetStepHook([](const char*) { Tick(); });
            c.step(file);
            const int steps = g_steps;
            if (write(fds[1], &steps, sizeof steps) != sizeof steps) _exit(2);
            _exit(0);
        }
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
    for (int k = 0; k < steps; ++k) {
        SCOPED_TRACE("killed at step " + std::to_string(k) + " of " + std::to_string(steps));
        const fs::path file = dir_ / std::to_string(k) / "prefs.sqlite3";
        fs::create_directories(file.parent_path());
        if (c.setup) c.setup(file);
        EXPECT_EQ(RunChild(c, file, k), -1) << "the child was not killed";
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
}

INSTANTIATE_TEST_SUITE_P(Table, PreferencesKill, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace furrow
