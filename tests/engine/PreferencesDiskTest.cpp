// The store under a phone's conditions: a disk that is full or read-only, a second copy of the
// game on the same folder, and a store written by an older build.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"

namespace furrow {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Overwrite(const fs::path& p, std::size_t offset, std::size_t count, char fill) {
    std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    const std::string bytes(count, fill);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// While it lives every write to a regular file fails (EFBIG), as on a full disk.
class NoRoomToWrite {
public:
    NoRoomToWrite() {
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit none = saved_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoRoomToWrite() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }
    NoRoomToWrite(const NoRoomToWrite&) = delete;
    NoRoomToWrite& operator=(const NoRoomToWrite&) = delete;

private:
    rlimit saved_{};
    sighandler_t oldHandler_;
};

// Runs body in a child with a mount namespace of its own, so it may mount a small disk or make
// a folder read-only without touching the machine. The body's return is the child's exit code;
// 77 when the machine does not allow a private namespace.
constexpr int kNoNamespace = 77;
int InOwnMounts(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit(kNoNamespace);
        int code = 1;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A bind mount of path onto itself, read-only: even root cannot write through it.
bool MakeReadOnly(const fs::path& path) {
    return mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

class PreferencesDisk : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        std::string pattern = (fs::temp_directory_path() / "furrow-disk-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        file_ = dir_ / "prefs.sqlite3";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        Log::SetEchoToStderr(true);
    }

    fs::path dir_;
    fs::path file_;
};

// The keys of tests/data/prefs/legacy-game.sqlite3: a store the game wrote after one won level.
const std::map<std::string, int> kLegacyInts = {
    {"TipShown", 3},       {"MusicMute", 1}, {"SFXMute", 1},   {"Controls", 1},
    {"QualitySetting", 2}, {"Setup", 1},     {"Vehicles0", 1}, {"FarmingLevelsUnlocked", 1},
    {"TotalCoins", 1000},  {"LevelCoins", 0}};
const std::map<std::string, float> kLegacyFloats = {
    {"BGVolume", 0.7f}, {"SFXVolume", 1.0f}, {"CameraFar", 230.0f}};

void ExpectLegacyKeys(const Preferences& p) {
    for (const auto& [key, value] : kLegacyInts) EXPECT_EQ(p.GetInt(key, -7), value) << key;
    for (const auto& [key, value] : kLegacyFloats)
        EXPECT_FLOAT_EQ(p.GetFloat(key, -7.0f), value) << key;
}

const fs::path kLegacyStore = FURROW_TEST_DATA "/prefs/legacy-game.sqlite3";

TEST_F(PreferencesDisk, AStoreOfTheFormerFormatKeepsEveryKey) {
    fs::copy_file(kLegacyStore, file_);
    {
        LogCapture log;
        auto prefs = Preferences::Open(file_);
        EXPECT_TRUE(prefs->Info().persistent);
        EXPECT_TRUE(prefs->Info().movedAside.empty());
        ExpectLegacyKeys(*prefs);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{});
        prefs->SetInt("TotalCoins", 1500);
    }
    auto prefs = Preferences::Open(file_);
    EXPECT_TRUE(prefs->Info().movedAside.empty());
    EXPECT_EQ(prefs->GetInt("TotalCoins", 0), 1500);
    EXPECT_EQ(prefs->GetInt("FarmingLevelsUnlocked", 0), 1);
}

// A damaged store of the former format: its rows cannot prove themselves, so the range check
// is what stands between a changed value and the game. A value it refuses stays out.
TEST_F(PreferencesDisk, SalvagedValuesOutOfTheirRangeAreLeftOut) {
    fs::copy_file(kLegacyStore, file_);
    {
        std::fstream f(file_, std::ios::in | std::ios::out | std::ios::binary);
        f.write(std::string(100, 'Z').data(), 100);  // SQLite cannot read it: the pages can
    }
    Preferences::Options options;
    options.salvageCheck = [](const std::string& key, Preferences::Value v) {
        return key != "TotalCoins" || static_cast<std::int32_t>(v.bits) > 5000;
    };
    auto prefs = Preferences::Open(file_, options);
    EXPECT_FALSE(prefs->Info().movedAside.empty());
    EXPECT_EQ(prefs->Info().refusedKeys, 1);
    EXPECT_FALSE(prefs->HasKey("TotalCoins"));
    EXPECT_EQ(prefs->GetInt("FarmingLevelsUnlocked", 0), 1);
    EXPECT_EQ(prefs->GetInt("Vehicles0", 0), 1);
}

// Recovery on a full disk: the salvage cannot be written, so the damaged file must stay where
// it is (and be recovered at the next start with room) instead of leaving an empty store.
TEST_F(PreferencesDisk, RecoveryOnAFullDiskLeavesTheDamagedFileInPlace) {
    fs::copy_file(kLegacyStore, file_);
    Overwrite(file_, 0, 100, 'Z');
    const std::string damaged = ReadBytes(file_);
    {
        NoRoomToWrite full;
        auto prefs = Preferences::Open(file_);
        ExpectLegacyKeys(*prefs);  // what the salvage read serves this session
        prefs->SetInt("TotalCoins", 1100);
        EXPECT_GT(prefs->UnsavedChanges(), 0);
    }
    EXPECT_TRUE(ReadBytes(file_) == damaged) << "the damaged file was changed";
    auto prefs = Preferences::Open(file_);
    EXPECT_FALSE(prefs->Info().movedAside.empty());
    EXPECT_EQ(prefs->GetInt("FarmingLevelsUnlocked", 0), 1);
    EXPECT_EQ(prefs->GetInt("TotalCoins", 0), 1000);  // the unsaved 1100 died with the session
    prefs.reset();
    prefs = Preferences::Open(file_);
    EXPECT_TRUE(prefs->Info().movedAside.empty());
    ExpectLegacyKeys(*prefs);
}

// What an earlier build left after a recovery on a full disk: the damaged file moved aside and
// an empty store. The moved-aside file is salvaged on the next start, once.
TEST_F(PreferencesDisk, AMovedAsideFileThatWasNeverSalvagedIsSalvagedLater) {
    const fs::path aside = file_.string() + ".damaged-20260101T000000Z";
    fs::copy_file(kLegacyStore, aside);
    Overwrite(aside, 0, 100, 'Z');
    Preferences::Open(file_);  // an empty store, as the earlier build left it
    fs::remove(aside.string() + "-wal");
    {
        auto prefs = Preferences::Open(file_);
        ExpectLegacyKeys(*prefs);
        prefs->SetInt("TotalCoins", 40);  // spent after the salvage
        prefs->SetInt("Vehicles0", 0);
    }
    auto prefs = Preferences::Open(file_);
    EXPECT_EQ(prefs->GetInt("TotalCoins", 0), 40);
    EXPECT_EQ(prefs->GetInt("Vehicles0", -1), 0);
    EXPECT_EQ(prefs->GetInt("FarmingLevelsUnlocked", 0), 1);
    EXPECT_EQ(ReadBytes(aside).substr(0, 100), std::string(100, 'Z'));  // still there, as found
}

struct ReadOnlyCase {
    const char* name;
    bool killed;      // the last session was killed and left its -wal
    bool folderOnly;  // the folder is read-only, not the store's own files
};

class PreferencesReadOnly : public PreferencesDisk,
                            public ::testing::WithParamInterface<ReadOnlyCase> {};

// A read-only store still shows what it holds; a write to it is unsaved, never reported saved.
TEST_P(PreferencesReadOnly, ReadsWorkAndWritesStayUnsaved) {
    const ReadOnlyCase c = GetParam();
    {
        auto prefs = Preferences::Open(file_);
        prefs->SetInt("TotalCoins", 1000);
        prefs->SetInt("Vehicles0", 1);
    }
    if (c.killed) {
        const pid_t pid = fork();
        if (pid == 0) {
            auto p = Preferences::Open(file_);
            p->SetInt("TotalCoins", 1200);
            p->Sync();
            ::kill(::getpid(), SIGKILL);
        }
        waitpid(pid, nullptr, 0);
        ASSERT_TRUE(fs::exists(file_.string() + "-wal"));
    }
    const int expected = c.killed ? 1200 : 1000;
    const int code = InOwnMounts([&] {
        if (!MakeReadOnly(c.folderOnly ? dir_ : file_)) return kNoNamespace;
        auto prefs = Preferences::Open(file_);
        if (prefs->GetInt("TotalCoins", 0) != expected) return 10;
        if (prefs->GetInt("Vehicles0", 0) != 1) return 11;
        if (!prefs->Info().movedAside.empty()) return 12;
        prefs->SetInt("TotalCoins", 2000);
        if (prefs->UnsavedChanges() == 0) return 13;
        return 0;
    });
    if (code == kNoNamespace) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(code, 0) << "10: wrong coins, 11: wrong vehicle, 12: moved aside, 13: reported saved";
    auto prefs = Preferences::Open(file_);
    EXPECT_EQ(prefs->GetInt("TotalCoins", 0), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreferencesReadOnly,
                         ::testing::Values(ReadOnlyCase{"Folder", false, true},
                                           ReadOnlyCase{"FolderWithLog", true, true},
                                           ReadOnlyCase{"File", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two copies of the game on one folder: the second must not take the store the first holds.
TEST_F(PreferencesDisk, ASecondCopyOnTheFolderIsRefused) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        auto p = Preferences::Open(file_);
        p->SetInt("TotalCoins", 1000);
        const char ok = p->Sync() ? 'y' : 'n';
        if (write(fds[1], &ok, 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(fds[1]);
    char got = 0;
    ASSERT_EQ(read(fds[0], &got, 1), 1);
    ASSERT_EQ(got, 'y');
    close(fds[0]);
    {
        LogCapture log;
        auto second = Preferences::Open(file_);
        EXPECT_FALSE(second->Info().persistent);
        EXPECT_TRUE(log.Contains("another copy")) << ::testing::PrintToString(log.Lines());
        second->SetInt("TotalCoins", 1);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // The kernel let go of the killed copy's lock.
    auto prefs = Preferences::Open(file_);
    EXPECT_TRUE(prefs->Info().persistent);
    EXPECT_EQ(prefs->GetInt("TotalCoins", 0), 1000);
}

}  // namespace
}  // namespace furrow
