#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"

namespace furrow {
namespace {

namespace fs = std::filesystem;

// Appends to the whole name and does not replace the extension: prefs.sqlite3 with "-wal" gives
// prefs.sqlite3-wal, the name SQLite uses for the log.
fs::path WithSuffix(const fs::path& p, const std::string& suffix) {
    return p.string() + suffix;
}

// A file that does not exist reads as an empty string; the damage test relies on this for stores
// without a log.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening for both reading and writing keeps the rest of the file; output mode alone would
// truncate it.
void Overwrite(const fs::path& p, std::size_t offset, std::size_t count, char fill) {
    std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    const std::string bytes(count, fill);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Compares file contents without printing them.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "contents differ (" << got.size() << " bytes, expected " << want.size() << ")";
}

// Floats are compared by their bits where == would mislead: -0.0f equals 0.0f, and a NaN does not
// equal itself.
std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// Zero padding gives keys of equal length, which sort in index order: 7 becomes k0007.
std::string ManyKey(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "k%04d", i);
    return text;
}

// Keys k0000.. with value 7 * index, committed and checkpointed by a clean close.
void WriteKeys(const fs::path& file, int count) {
    auto prefs = Preferences::Open(file);
    prefs->SetDurable(false);  // setup only; thousands of syncs would just slow the test
    for (int i = 0; i < count; ++i) prefs->SetInt(ManyKey(i), 7 * i);
}

// Runs the writes in a child that is SIGKILLed as soon as they return: a crash of the game,
// which leaves the -wal and -shm files behind.
void KillAfter(const fs::path& file, const std::function<void(Preferences&)>& writes) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        char ok = 'n';
        std::unique_ptr<Preferences> prefs;  // still open when the kill comes
        try {
            prefs = Preferences::Open(file);
            writes(*prefs);
            if (prefs->Info().persistent && prefs->Sync()) ok = 'y';
        } catch (...) {
        }
        if (write(fds[1], &ok, 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(fds[1]);
    char got = 0;
    const ssize_t n = read(fds[0], &got, 1);
    close(fds[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_EQ(n, 1) << "the child died before writing";
    ASSERT_EQ(got, 'y') << "the child's writes did not commit";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// Gives each test its own folder, removed afterwards, and keeps the log off stderr meanwhile.
// file_ is only a path at first; the test creates what belongs there.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        std::string pattern = (fs::temp_directory_path() / "furrow-prefs-XXXXXX").string();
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

// Each case writes to a new store; its check runs on the live store and again after reopening.
struct BasicCase {
    const char* name;
    std::function<void(Preferences&)> write;
    std::function<void(const Preferences&)> check;
};

const BasicCase kBasicCases[] = {
    {"AbsentKeysReadDefaults", [](Preferences& p) { p.SetInt("Other", 1); },
     [](const Preferences& p) {
         EXPECT_EQ(p.GetInt("Missing", 7), 7);
         EXPECT_EQ(p.GetFloat("Missing", 0.25f), 0.25f);
         EXPECT_FALSE(p.HasKey("Missing"));
     }},
    {"IntsRoundTrip",
     [](Preferences& p) {
         p.SetInt("Min", std::numeric_limits<int>::min());
         p.SetInt("Max", std::numeric_limits<int>::max());
         p.SetInt("Zero", 0);
         p.SetInt("Minus", -1);
     },
     [](const Preferences& p) {
         EXPECT_EQ(p.GetInt("Min", 5), std::numeric_limits<int>::min());
         EXPECT_EQ(p.GetInt("Max", 5), std::numeric_limits<int>::max());
         EXPECT_EQ(p.GetInt("Zero", 5), 0);
         EXPECT_EQ(p.GetInt("Minus", 5), -1);
     }},
    {"FloatsRoundTripBitExact",
     [](Preferences& p) {
         p.SetFloat("NegZero", -0.0f);
         // Two NaNs with chosen sign and payload bits. The store has to return the same bits, not
         // just some NaN.
         p.SetFloat("NaN", std::bit_cast<float>(0x7fc01234u));
         p.SetFloat("NegNaN", std::bit_cast<float>(0xffc00001u));
         p.SetFloat("Tiny", std::numeric_limits<float>::denorm_min());
         p.SetFloat("Inf", -std::numeric_limits<float>::infinity());
         p.SetFloat("Max", std::numeric_limits<float>::max());
         p.SetFloat("Tenth", 0.1f);
     },
     [](const Preferences& p) {
         EXPECT_EQ(Bits(p.GetFloat("NegZero", 1.0f)), Bits(-0.0f));
         EXPECT_EQ(Bits(p.GetFloat("NaN", 1.0f)), 0x7fc01234u);
         EXPECT_EQ(Bits(p.GetFloat("NegNaN", 1.0f)), 0xffc00001u);
         EXPECT_EQ(Bits(p.GetFloat("Tiny", 1.0f)), Bits(std::numeric_limits<float>::denorm_min()));
         EXPECT_EQ(Bits(p.GetFloat("Inf", 1.0f)), Bits(-std::numeric_limits<float>::infinity()));
         EXPECT_EQ(Bits(p.GetFloat("Max", 1.0f)), Bits(std::numeric_limits<float>::max()));
         EXPECT_EQ(Bits(p.GetFloat("Tenth", 1.0f)), Bits(0.1f));
     }},
    {"KeysAreCaseSensitive",
     [](Preferences& p) {
         p.SetInt("Coins", 1);
         p.SetInt("coins", 2);
     },
     [](const Preferences& p) {
         EXPECT_EQ(p.GetInt("Coins", 0), 1);
         EXPECT_EQ(p.GetInt("coins", 0), 2);
         EXPECT_FALSE(p.HasKey("COINS"));
     }},
    {"KeysAreTakenLiterally",
     [](Preferences& p) {
         p.SetInt("", 1);
         p.SetInt("a", 2);
         // The length is given because a plain literal would end at the zero byte and become "a",
         // the key just above.
         p.SetInt(std::string("a\0b", 3), 3);
         // Were keys pasted into the SQL text, this one would close the statement and empty the
         // table.
         p.SetInt("x'); DELETE FROM prefs; --", 4);
         p.SetInt("Трактор 🚜", 5);
     },
     [](const Preferences& p) {
         EXPECT_EQ(p.GetInt("", 0), 1);
         EXPECT_EQ(p.GetInt("a", 0), 2);
         EXPECT_EQ(p.GetInt(std::string("a\0b", 3), 0), 3);
         EXPECT_EQ(p.GetInt("x'); DELETE FROM prefs; --", 0), 4);
         EXPECT_EQ(p.GetInt("Трактор 🚜", 0), 5);
     }},
    {"TypeMismatchReadsDefault",
     [](Preferences& p) {
         p.SetInt("AnInt", 3);
         p.SetFloat("AFloat", 2.5f);
     },
     [](const Preferences& p) {
         // The stored 3 is not converted to 3.0f: a read of the other type gives the caller's
         // default, though the key still counts as present.
         EXPECT_EQ(p.GetFloat("AnInt", 9.0f), 9.0f);
         EXPECT_EQ(p.GetInt("AFloat", 4), 4);
         EXPECT_TRUE(p.HasKey("AnInt"));
         EXPECT_TRUE(p.HasKey("AFloat"));
     }},
    {"OverwriteChangesType",
     [](Preferences& p) {
         p.SetFloat("ToInt", 0.5f);
         p.SetInt("ToInt", 2);
         p.SetInt("ToFloat", 1);
         p.SetFloat("ToFloat", 1.5f);
         p.SetInt("Twice", 1);
         p.SetInt("Twice", 8);
     },
     [](const Preferences& p) {
         EXPECT_EQ(p.GetInt("ToInt", 0), 2);
         // The default comes back because the later SetInt replaced the float; a key holds one
         // value of one type, the last written.
         EXPECT_EQ(p.GetFloat("ToInt", -1.0f), -1.0f);
         EXPECT_EQ(p.GetFloat("ToFloat", 0.0f), 1.5f);
         EXPECT_EQ(p.GetInt("ToFloat", -1), -1);
         EXPECT_EQ(p.GetInt("Twice", 0), 8);
     }},
    {"DeleteAllRemovesEveryKey",
     [](Preferences& p) {
         p.SetInt("Coins", 100);
         p.SetFloat("Volume", 0.5f);
         p.DeleteAll();
         // Written after the deletion, to show that DeleteAll removes what was there and does not
         // affect later writes.
         p.SetInt("After", 1);
     },
     [](const Preferences& p) {
         EXPECT_FALSE(p.HasKey("Coins"));
         EXPECT_FALSE(p.HasKey("Volume"));
         EXPECT_EQ(p.GetInt("Coins", -1), -1);
         EXPECT_EQ(p.GetInt("After", 0), 1);
     }},
};

// GoogleTest finds this by argument lookup and prints the case's name on a failure; otherwise it
// would dump the raw bytes of the struct.
void PrintTo(const BasicCase& c, std::ostream* os) {
    *os << c.name;
}

// PreferencesTest itself takes no parameter, so that TEST_F can use it too; the parameter is mixed
// in here.
class PreferencesBasics : public PreferencesTest,
                          public ::testing::WithParamInterface<BasicCase> {};

TEST_P(PreferencesBasics, LiveAndAfterReopen) {
    LogCapture log;
    auto prefs = Preferences::Open(file_);
    ASSERT_TRUE(prefs->Info().persistent);
    EXPECT_TRUE(prefs->Info().wal);
    GetParam().write(*prefs);
    EXPECT_TRUE(prefs->Sync());
    {
        SCOPED_TRACE("live");
        GetParam().check(*prefs);
    }
    prefs.reset();
    prefs = Preferences::Open(file_);
    {
        SCOPED_TRACE("reopened");
        GetParam().check(*prefs);
    }
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

// The case names become parts of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PreferencesBasics, ::testing::ValuesIn(kBasicCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesTest, CommittedWriteSurvivesKill) {
    KillAfter(file_, [](Preferences& p) {
        p.SetInt("TotalCoins", 1234);
        p.SetFloat("BGVolume", 0.35f);
    });
    // Shows that the kill prevented a clean close, so the open below really has a log to read
    // from.
    ASSERT_TRUE(fs::exists(WithSuffix(file_, "-wal")));
    LogCapture log;
    auto prefs = Preferences::Open(file_);
    EXPECT_TRUE(prefs->Info().movedAside.empty());  // a crash is not damage
    EXPECT_EQ(prefs->GetInt("TotalCoins", 0), 1234);
    EXPECT_EQ(prefs->GetFloat("BGVolume", 0.0f), 0.35f);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

// A batch that the kill interrupts leaves every key as it was; one that ended leaves all new.
TEST_F(PreferencesTest, ABatchIsKeptWholeOrNotAtAll) {
    {
        auto prefs = Preferences::Open(file_);
        prefs->SetInt("TotalCoins", 500);
    }
    KillAfter(file_, [](Preferences& p) {
        Preferences::Batch together(p);
        p.SetInt("TotalCoins", 100);
        p.SetInt("Vehicles3", 1);
        EXPECT_EQ(p.GetInt("TotalCoins", 0), 100);  // reads see the batch at once
    });
    {
        auto prefs = Preferences::Open(file_);
        EXPECT_EQ(prefs->GetInt("TotalCoins", 0), 100);
        EXPECT_EQ(prefs->GetInt("Vehicles3", 0), 1);
    }
    // Killed inside the batch, after both writes: the file still holds the old pair.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        auto p = Preferences::Open(file_);
        Preferences::Batch together(*p);
        p->SetInt("TotalCoins", 0);
        p->SetInt("Vehicles4", 1);
        p->Sync();  // waits for nothing: no write of an open batch goes to the writer
        const char ok = 'y';
        if (write(fds[1], &ok, 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(fds[1]);
    char got = 0;
    ASSERT_EQ(read(fds[0], &got, 1), 1);
    close(fds[0]);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    auto prefs = Preferences::Open(file_);
    EXPECT_EQ(prefs->GetInt("TotalCoins", 0), 100);
    EXPECT_FALSE(prefs->HasKey("Vehicles4"));
}

// Table leaf pages (type 13) after the first, with their cell counts, read from a main file.
struct Leaf {
    std::size_t page;
    int cells;
};
// The page size is stored big-endian at bytes 16 and 17 of the header: 0x10 0x00 is 4096. 65536
// does not fit into two bytes, so the format writes it as 1.
std::size_t PageSize(const std::string& bytes) {
    const std::size_t size =
        (static_cast<unsigned char>(bytes.at(16)) << 8) | static_cast<unsigned char>(bytes.at(17));
    return size == 1 ? 65536 : size;
}
// Pages count from 1, so page n starts at (n - 1) * pageSize. Page 1 is skipped: it begins with
// the file header and holds the schema. The cell count is big-endian at bytes 3 and 4 of the page,
// so 0x01 0x2c means 300 rows. The loop takes whole pages only, which keeps a cut-off last page
// out.
std::vector<Leaf> TableLeaves(const std::string& bytes) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes.at(i)); };
    const std::size_t pageSize = PageSize(bytes);
    std::vector<Leaf> leaves;
    for (std::size_t page = 2; page * pageSize <= bytes.size(); ++page) {
        const std::size_t at = (page - 1) * pageSize;
        if (byte(at) == 13) leaves.push_back({page, (byte(at + 3) << 8) | byte(at + 4)});
    }
    return leaves;
}

// What a case expects of the recovery. It is built together with the damage because some numbers,
// such as the rows lost, are known only from the file just made.
struct Damage {
    int salvaged;                                   // keys recovered; -1: the check says
    std::vector<std::string> companions;            // suffixes moved along with the file
    std::function<void(const Preferences&)> check;  // on the recovered store
};

struct DamageCase {
    const char* name;
    std::function<Damage(const fs::path&)> make;
};

constexpr int kManyKeys = 2000;

const DamageCase kDamageCases[] = {
    // Two pages of the table in the main file go bad while the log holds a later commit: every
    // row on the other pages, and the logged one, must come back.
    {"DamagedPages",
     [](const fs::path& file) {
         WriteKeys(file, kManyKeys);
         // WriteKeys closed cleanly, so its rows are in the main file; this later commit is only
         // in the log.
         KillAfter(file, [](Preferences& p) { p.SetInt("Late", 42); });
         const std::string bytes = ReadBytes(file);
         const std::vector<Leaf> leaves = TableLeaves(bytes);
         EXPECT_GE(leaves.size(), 4u);
         // With at least four leaves the two picks differ: 4 leaves give indexes 1 and 2, 8 give 2
         // and 4.
         const Leaf first = leaves.at(leaves.size() / 4);
         const Leaf second = leaves.at(leaves.size() / 2);
         const std::size_t pageSize = PageSize(bytes);
         for (const Leaf& leaf : {first, second})
             Overwrite(file, (leaf.page - 1) * pageSize, pageSize, '\xa5');
         // One cell is one row, and the counts were read before the overwriting. If the two leaves
         // held 100 rows each, 2001 - 200 = 1801 keys would be salvaged: 1800 numbered ones and
         // "Late".
         const int lost = first.cells + second.cells;
         return Damage{kManyKeys + 1 - lost, {"-wal", "-shm"}, [lost](const Preferences& p) {
                           int present = 0;
                           for (int i = 0; i < kManyKeys; ++i) {
                               if (!p.HasKey(ManyKey(i))) continue;
                               ++present;
                               EXPECT_EQ(p.GetInt(ManyKey(i), -1), 7 * i) << ManyKey(i);
                           }
                           EXPECT_EQ(present, kManyKeys - lost);
                           EXPECT_EQ(p.GetInt("Late", 0), 42);
                       }};
     }},
    // SQLite cannot read past a damaged header; the rows are still on their pages.
    {"DamagedHeader",
     [](const fs::path& file) {
         WriteKeys(file, 50);
         // 100 bytes is the whole file header, so the page size field is lost as well; the pages'
         // own contents start right after it.
         Overwrite(file, 0, 100, 'Z');
         return Damage{50, {}, [](const Preferences& p) {
                           for (int i = 0; i < 50; ++i) EXPECT_EQ(p.GetInt(ManyKey(i), -1), 7 * i);
                       }};
     }},
    // Found by the fuzzer: a header that names a schema format SQLite does not know
    // made the store unusable (memory only, for good) instead of damaged.
    {"UnsupportedFormat",
     [](const fs::path& file) {
         WriteKeys(file, 50);
         Overwrite(file, 44, 4, '\x11');  // the schema format number
         return Damage{50, {}, [](const Preferences& p) {
                           for (int i = 0; i < 50; ++i) EXPECT_EQ(p.GetInt(ManyKey(i), -1), 7 * i);
                       }};
     }},
    // The log with the last commits is gone and only its index is left: the main file is an
    // older but readable state, and all of it comes back.
    {"MissingWal",
     [](const fs::path& file) {
         WriteKeys(file, 50);
         KillAfter(file, [](Preferences& p) {
             // Both writes live only in the log deleted below, so k0000 must read 0 again, its
             // value in the main file, and "Late" must be absent.
             p.SetInt(ManyKey(0), 999);
             p.SetInt("Late", 42);
         });
         fs::remove(WithSuffix(file, "-wal"));
         return Damage{50, {"-shm"}, [](const Preferences& p) {
                           for (int i = 0; i < 50; ++i) EXPECT_EQ(p.GetInt(ManyKey(i), -1), 7 * i);
                           EXPECT_FALSE(p.HasKey("Late"));
                       }};
     }},
    // An emptied main file beside a full log: SQLite would delete the log on open, but the
    // log's committed pages hold the rows.
    {"WalWithoutDatabase",
     [](const fs::path& file) {
         // The store is new and was never closed, so its contents are still in the log when the
         // main file is emptied.
         KillAfter(file, [](Preferences& p) { p.SetInt("Late", 42); });
         fs::resize_file(file, 0);
         return Damage{
             1, {"-wal", "-shm"}, [](const Preferences& p) { EXPECT_EQ(p.GetInt("Late", 0), 42); }};
     }},
    {"WalAlone",
     [](const fs::path& file) {
         WriteKeys(file, 3);
         KillAfter(file, [](Preferences& p) {
             p.SetInt(ManyKey(0), 999);
             p.SetFloat("Late", 0.5f);
         });
         fs::remove(file);
         // The log keeps whole pages. The page rewritten for k0000 also carries k0001 and k0002,
         // so 3 keys and "Late" make 4 although the main file is gone.
         return Damage{4, {"-wal", "-shm"}, [](const Preferences& p) {
                           EXPECT_EQ(p.GetInt(ManyKey(0), 0), 999);
                           EXPECT_EQ(p.GetFloat("Late", 0.0f), 0.5f);
                       }};
     }},
    // The file ends early, mid-table: the rows before the cut come back.
    {"Truncated",
     [](const fs::path& file) {
         WriteKeys(file, kManyKeys);
         const std::size_t size = fs::file_size(file);
         fs::resize_file(file, size / 2);
         // How many rows lie before the cut depends on the page layout, so no exact count is
         // given. The check wants more than 2000 / 3, that is at least 667 keys, each with its
         // right value.
         return Damage{-1, {}, [](const Preferences& p) {
                           int present = 0;
                           for (int i = 0; i < kManyKeys; ++i) {
                               if (!p.HasKey(ManyKey(i))) continue;
                               ++present;
                               EXPECT_EQ(p.GetInt(ManyKey(i), -1), 7 * i) << ManyKey(i);
                           }
                           EXPECT_GT(present, kManyKeys / 3);
                       }};
     }},
    // A key in the key index changes and every row stays sound: no row fails its checksum, but
    // writes find a key through the index, so the check must see it too; nothing is lost.
    {"KeyDamagedInTheIndex",
     [](const fs::path& file) {
         {
             auto prefs = Preferences::Open(file);
             prefs->SetInt("TotalCoins", 1000);
             prefs->SetInt("Vehicles0", 1);
         }
         std::string bytes = ReadBytes(file);
         const std::size_t pageSize = PageSize(bytes);
         std::size_t at = std::string::npos;
         for (std::size_t page = 2; page * pageSize <= bytes.size(); ++page) {
             const std::size_t start = (page - 1) * pageSize;
             const std::size_t found = bytes.find("TotalCoins", start);
             if (static_cast<unsigned char>(bytes[start]) == 10 && found < start + pageSize)
                 at = found;  // in an index leaf
         }
         EXPECT_NE(at, std::string::npos);
         Overwrite(file, at, 1, 'X');
         return Damage{2, {}, [](const Preferences& p) {
                           EXPECT_EQ(p.GetInt("TotalCoins", 0), 1000);
                           EXPECT_EQ(p.GetInt("Vehicles0", 0), 1);
                       }};
     }},
    // One byte of a key's row changes: the table and its key index disagree. The check finds
    // it, and the key comes back from the index.
    {"KeyDamagedInItsRow",
     [](const fs::path& file) {
         {
             auto prefs = Preferences::Open(file);
             prefs->SetInt("TotalCoins", 1000);
             prefs->SetInt("Vehicles0", 1);
         }
         std::string bytes = ReadBytes(file);
         const std::size_t pageSize = PageSize(bytes);
         const std::vector<Leaf> leaves = TableLeaves(bytes);
         EXPECT_EQ(leaves.size(), 1u);
         const std::size_t page = (leaves.at(0).page - 1) * pageSize;
         // The search starts at the leaf page, since the key's text also stands in the index and
         // that copy must stay intact. Offset 9 below is the last of the ten letters.
         const std::size_t at = bytes.find("TotalCoins", page);
         EXPECT_LT(at, page + pageSize);
         Overwrite(file, at + 9, 1, 'z');  // "TotalCoinz"
         return Damage{-1, {}, [](const Preferences& p) {
                           EXPECT_EQ(p.GetInt("TotalCoins", 0), 1000);
                           EXPECT_EQ(p.GetInt("Vehicles0", 0), 1);
                       }};
     }},
    // Damage inside a row that keeps the page well formed: 16 bytes of 0xFF over the coins'
    // value. The value must not come back as a balance (it read -1).
    {"ValueDamagedInItsRow",
     [](const fs::path& file) {
         {
             auto prefs = Preferences::Open(file);
             prefs->SetInt("Vehicles0", 1);
             prefs->SetInt("TotalCoins", 1234);
             prefs->SetInt("Controls", 2);
         }
         const std::string bytes = ReadBytes(file);
         const std::size_t at = bytes.find("TotalCoins", PageSize(bytes));
         EXPECT_NE(at, std::string::npos);
         Overwrite(file, at + 10, 16, '\xff');
         return Damage{-1, {}, [](const Preferences& p) {
                           EXPECT_NE(p.GetInt("TotalCoins", 0), -1);
                           EXPECT_GE(p.GetInt("TotalCoins", 0), 0);
                           EXPECT_EQ(p.GetInt("Vehicles0", 0), 1);
                       }};
     }},
    // One bit of a value flips and the row stays well formed: SQLite's check sees nothing, the
    // row's checksum does.
    {"ValueBitFlipped",
     [](const fs::path& file) {
         {
             auto prefs = Preferences::Open(file);
             prefs->SetInt("Vehicles0", 1);
             prefs->SetInt("TotalCoins", 1234);  // 0x04d2, two bytes after the key
         }
         const std::string bytes = ReadBytes(file);
         const std::size_t at = bytes.find("TotalCoins", PageSize(bytes));
         EXPECT_NE(at, std::string::npos);
         EXPECT_EQ(bytes.at(at + 11), '\xd2');
         Overwrite(file, at + 11, 1, '\xd3');
         return Damage{-1, {}, [](const Preferences& p) {
                           EXPECT_NE(p.GetInt("TotalCoins", 0), 1235);
                           EXPECT_EQ(p.GetInt("Vehicles0", 0), 1);
                       }};
     }},
    // A well-formed row with no checksum and another value, in a store with checksums: no
    // build of the game writes one, so it cannot prove itself.
    {"RowWithoutItsChecksum",
     [](const fs::path& file) {
         {
             auto prefs = Preferences::Open(file);
             prefs->SetInt("Vehicles0", 1);
             prefs->SetInt("TotalCoins", 1234);
         }
         sqlite3* db = nullptr;
         EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
         EXPECT_EQ(
             sqlite3_exec(db, "UPDATE prefs SET value = 99999, sum = NULL WHERE key = 'TotalCoins'",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
         sqlite3_close(db);
         return Damage{-1, {}, [](const Preferences& p) {
                           EXPECT_NE(p.GetInt("TotalCoins", 0), 99999);
                           EXPECT_EQ(p.GetInt("Vehicles0", 0), 1);
                       }};
     }},
    // Found by the fuzzer: a row whose header byte turned its checksum into NULL, with its value
    // changed too, is still a well-formed row; it read as one from before checksums and its
    // value was taken (and given a checksum of its own).
    {"ChecksumReadAsNull",
     [](const fs::path& file) {
         {
             auto prefs = Preferences::Open(file);
             prefs->SetInt("Vehicles0", 1);
             prefs->SetInt("TotalCoins", 1234);
         }
         const std::string bytes = ReadBytes(file);
         const std::size_t at = bytes.find("TotalCoins", PageSize(bytes));
         EXPECT_NE(at, std::string::npos);
         // The record header ends with the sum's type (6: 8 bytes); the value follows the key.
         EXPECT_EQ(bytes.at(at - 1), '\x06');
         Overwrite(file, at - 1, 1, '\0');
         Overwrite(file, at + 10, 1, '\x7f');
         return Damage{-1, {}, [](const Preferences& p) {
                           EXPECT_NE(p.GetInt("TotalCoins", 0), 0x7fd2);
                           EXPECT_EQ(p.GetInt("Vehicles0", 0), 1);
                       }};
     }},
    // A flipped key byte makes one row claim another's key: the sound row keeps its value,
    // and the damaged one comes back under its own key from the key index.
    {"KeyDamagedIntoAnother",
     [](const fs::path& file) {
         {
             auto prefs = Preferences::Open(file);
             prefs->SetInt("Vehicles2", 1);
             prefs->SetInt("Vehicles3", 0);
             prefs->SetInt("TotalCoins", 50);
         }
         const std::string bytes = ReadBytes(file);
         const std::size_t at = bytes.find("Vehicles3", PageSize(bytes));
         EXPECT_NE(at, std::string::npos);
         Overwrite(file, at + 8, 1, '2');
         return Damage{-1, {}, [](const Preferences& p) {
                           EXPECT_EQ(p.GetInt("Vehicles2", -1), 1);
                           EXPECT_EQ(p.GetInt("Vehicles3", -1), 0);
                           EXPECT_EQ(p.GetInt("TotalCoins", 0), 50);
                       }};
     }},
    // The same with the damaged row first: it must not win because it is read first.
    {"KeyDamagedIntoALaterOne",
     [](const fs::path& file) {
         {
             auto prefs = Preferences::Open(file);
             prefs->SetInt("Vehicles2", 1);
             prefs->SetInt("Vehicles3", 0);
         }
         const std::string bytes = ReadBytes(file);
         const std::size_t at = bytes.find("Vehicles2", PageSize(bytes));
         EXPECT_NE(at, std::string::npos);
         Overwrite(file, at + 8, 1, '3');
         return Damage{-1, {}, [](const Preferences& p) {
                           EXPECT_EQ(p.GetInt("Vehicles3", -1), 0);
                           EXPECT_EQ(p.GetInt("Vehicles2", -1), 1);
                       }};
     }},
    // 64 damaged bytes early in the log: SQLite replays the frames before them and silently
    // drops every commit after. The damage must be noticed, the log kept as found, and the
    // later commits salvaged from its frames.
    {"DamagedWalFrame",
     [](const fs::path& file) {
         WriteKeys(file, 3);
         KillAfter(file, [](Preferences& p) {
             for (int i = 0; i < 80; ++i) {
                 p.SetInt("Late", i);
                 p.Sync();  // a commit each
             }
         });
         const fs::path wal = WithSuffix(file, "-wal");
         const std::size_t frame = 24 + PageSize(ReadBytes(file));
         EXPECT_GT(fs::file_size(wal), 32 + 40 * frame);
         Overwrite(wal, 32 + 5 * frame + 24 + 1000, 64, '\x5a');
         return Damage{-1, {"-wal", "-shm"}, [](const Preferences& p) {
                           EXPECT_EQ(p.GetInt("Late", -1), 79);
                           for (int i = 0; i < 3; ++i) EXPECT_EQ(p.GetInt(ManyKey(i), -1), 7 * i);
                       }};
     }},
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class PreferencesDamage : public PreferencesTest,
                          public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PreferencesDamage, MovedAsideAndSalvaged) {
    const Damage damage = GetParam().make(file_);
    ASSERT_FALSE(HasFailure());
    const std::string mainBytes = ReadBytes(file_);
    const std::string walBytes = ReadBytes(WithSuffix(file_, "-wal"));

    LogCapture log;
    auto prefs = Preferences::Open(file_);
    const fs::path moved = prefs->Info().movedAside;
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.parent_path(), dir_);
    EXPECT_EQ(moved.filename().string().rfind("prefs.sqlite3.damaged-", 0), 0u) << moved;
    EXPECT_GE(log.Count(moved.string()), 1) << ::testing::PrintToString(log.Lines());

    // Nothing deleted or rewritten: the damaged set is byte for byte what was found.
    EXPECT_TRUE(SameBytes(ReadBytes(moved), mainBytes));
    for (const std::string& suffix : damage.companions)
        EXPECT_TRUE(fs::exists(WithSuffix(moved, suffix))) << suffix;
    if (!walBytes.empty()) {
        EXPECT_TRUE(SameBytes(ReadBytes(WithSuffix(moved, "-wal")), walBytes));
    }

    EXPECT_TRUE(prefs->Info().persistent);
    if (damage.salvaged >= 0) {
        EXPECT_EQ(prefs->Info().salvagedKeys, damage.salvaged);
    }
    damage.check(*prefs);

    // The new store works, and the salvage was committed to it.
    prefs->SetInt("Fresh", 5);
    EXPECT_TRUE(prefs->Sync());
    prefs.reset();
    log.Clear();
    prefs = Preferences::Open(file_);
    EXPECT_TRUE(prefs->Info().movedAside.empty());
    EXPECT_EQ(prefs->GetInt("Fresh", 0), 5);
    damage.check(*prefs);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, PreferencesDamage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The time part of a moved file's name, in UTC and to the second: 0 gives 19700101T000000Z.
std::string UtcStamp(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
    return text;
}

// Replays a fuzzer finding: a damaged file whose salvage probed for rows one rowid at a time for
// 40 seconds under the fuzzer (the probes are now bounded by the file's size). The input is the
// main file, then the marker and the log (see tests/fuzz/FuzzPrefs.cpp).
TEST_F(PreferencesTest, SalvageOfAnyFileEnds) {
    const std::string input = ReadBytes(FURROW_TEST_DATA "/prefs/probe-hang.bin");
    ASSERT_FALSE(input.empty());
    const std::string marker = "\n--furrow-wal--\n";
    const auto cut = input.find(marker);
    // Without a marker cut is npos, so the whole input becomes the main file and no log is
    // written. Each temporary stream closes at the end of its statement, so both files are
    // complete before the open.
    std::ofstream(file_, std::ios::binary) << input.substr(0, cut);
    if (cut != std::string::npos)
        std::ofstream(WithSuffix(file_, "-wal"), std::ios::binary)
            << input.substr(cut + marker.size());
    auto prefs = Preferences::Open(file_);
    EXPECT_TRUE(prefs->Info().persistent);
    EXPECT_FALSE(prefs->Info().movedAside.empty());
}

// Found by the fuzzer: a damaged file on which SQLite's own check runs out of memory (a damaged
// record asks for an allocation past its limit). Out of memory read as the machine's fault, so
// the store stayed in memory for good and no write ever reached the disk again.
TEST_F(PreferencesTest, AFileTheCheckRunsOutOfMemoryOnIsDamage) {
    fs::copy_file(FURROW_TEST_DATA "/prefs/nomem-at-check.sqlite3", file_);
    auto prefs = Preferences::Open(file_);
    EXPECT_TRUE(prefs->Info().persistent) << prefs->Info().problem;
    EXPECT_FALSE(prefs->Info().movedAside.empty());
    EXPECT_GT(prefs->Info().salvagedKeys, 100);
    prefs->SetInt("TotalCoins", 7);
    EXPECT_TRUE(prefs->Sync());
}

// Found by the fuzzer: damaged bytes in the schema's text made SQLite read the table without
// its sum column, and a key with a damaged byte came back as a row of the former format.
TEST_F(PreferencesTest, ATableThatLostItsChecksumColumnIsDamage) {
    fs::copy_file(FURROW_TEST_DATA "/prefs/schema-lost-its-sums.sqlite3", file_);
    auto prefs = Preferences::Open(file_);
    EXPECT_FALSE(prefs->Info().movedAside.empty());
    EXPECT_FALSE(
        prefs->HasKey("BGV\xef"
                      "lume"));
    EXPECT_EQ(prefs->GetInt("TotalCoins", 0), 1500);
    EXPECT_EQ(prefs->GetInt("Vehicles3", 0), 1);
    EXPECT_EQ(prefs->GetFloat("CameraFar", 0.0f), 180.0f);
}

TEST_F(PreferencesTest, MovingAsideNeverReplacesAFile) {
    // Leftovers hold the names of the next seconds; one is a lone companion.
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> squatters;
    // Takes the names for this second and the next two, so the moves below are likely to meet one.
    // For the first only the "-wal" name is taken: the main name is free there, but the set as a
    // whole is not.
    for (int s = 0; s < 3; ++s) {
        const fs::path base = file_.string() + ".damaged-" + UtcStamp(now + s);
        squatters.push_back(s == 0 ? WithSuffix(base, "-wal") : base);
        std::ofstream(squatters.back()) << "older";
    }
    WriteKeys(file_, 5);
    Overwrite(file_, 0, 100, 'Z');
    // The temporary store closes at the end of the statement. The first open has put a new store
    // at file_, and that one is damaged next, with another letter so the two moved files can be
    // told apart.
    const fs::path first = Preferences::Open(file_)->Info().movedAside;
    Overwrite(file_, 0, 100, 'Y');
    const fs::path second = Preferences::Open(file_)->Info().movedAside;

    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadBytes(first).substr(0, 100), std::string(100, 'Z'));
    EXPECT_EQ(ReadBytes(second).substr(0, 100), std::string(100, 'Y'));
    for (const fs::path& p : squatters) {
        EXPECT_EQ(ReadBytes(p), "older") << p;
        // The log's name must be free as well: a log moved along with the main file would
        // otherwise replace the lone companion.
        EXPECT_NE(WithSuffix(first, "-wal"), p);
        EXPECT_NE(first, p);
    }
}

// While it lives every write to a regular file fails (EFBIG), as on a full disk.
class NoRoomToWrite {
public:
    // Exceeding the size limit raises SIGXFSZ, which by default ends the process; once ignored,
    // the write fails with an error instead. Only the soft limit drops to 0, because an
    // unprivileged process could not raise a lowered hard limit again.
    NoRoomToWrite() {
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit none = saved_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    // Undone in reverse order: the limit is lifted before the signal gets its old handler back.
    ~NoRoomToWrite() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }
    // A copy would restore the saved limit and handler a second time, possibly in the middle of
    // another object's scope.
    NoRoomToWrite(const NoRoomToWrite&) = delete;
    NoRoomToWrite& operator=(const NoRoomToWrite&) = delete;

private:
    rlimit saved_{};
    sighandler_t oldHandler_;
};

TEST_F(PreferencesTest, FailedWriteKeepsValueAndIsRetried) {
    auto prefs = Preferences::Open(file_);
    prefs->SetInt("Before", 1);
    ASSERT_TRUE(prefs->Sync());
    std::vector<Preferences::SaveReport> reports;
    prefs->AddSaveObserver([&](const Preferences::SaveReport& r) { reports.push_back(r); });
    LogCapture log;
    {
        NoRoomToWrite full;
        prefs->SetInt("Coins", 2);
        EXPECT_FALSE(prefs->Sync());
    }
    EXPECT_EQ(prefs->GetInt("Coins", 0), 2);
    EXPECT_EQ(prefs->UnsavedChanges(), 1);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("could not save")) << log.Lines()[0];
    EXPECT_FALSE(prefs->LastError().empty());
    ASSERT_FALSE(reports.empty());
    EXPECT_FALSE(reports.back().saved);

    prefs->SetInt("After", 3);  // room again: the lost write goes in with this one
    EXPECT_TRUE(prefs->Sync());
    EXPECT_TRUE(reports.back().saved);
    EXPECT_EQ(reports.back().writes, 3);
    EXPECT_TRUE(prefs->LastError().empty());
    prefs.reset();
    prefs = Preferences::Open(file_);
    EXPECT_EQ(prefs->GetInt("Before", 0), 1);
    EXPECT_EQ(prefs->GetInt("Coins", 0), 2);
    EXPECT_EQ(prefs->GetInt("After", 0), 3);

    log.Clear();
    {
        NoRoomToWrite full;
        prefs->DeleteAll();
        prefs->SetFloat("Volume", 0.5f);
        EXPECT_FALSE(prefs->Sync());
    }
    EXPECT_EQ(log.Lines().size(), 1u);  // one line for the failure, not one per write
    EXPECT_FALSE(prefs->HasKey("Coins"));
    EXPECT_EQ(prefs->UnsavedChanges(), 2);
    EXPECT_TRUE(prefs->Retry());  // a scene change: room again, nothing new to write
    prefs.reset();
    prefs = Preferences::Open(file_);
    EXPECT_FALSE(prefs->HasKey("Before"));
    EXPECT_FALSE(prefs->HasKey("Coins"));
    EXPECT_EQ(prefs->GetFloat("Volume", 0.0f), 0.5f);
}

// A retry while a Batch is open saves the failed write, not the batch's: what it reports saved
// stops before the batch's writes, which reach the file only when the batch ends.
TEST_F(PreferencesTest, ARetryInsideABatchReportsOnlyWhatItSaved) {
    auto prefs = Preferences::Open(file_);
    std::vector<Preferences::SaveReport> reports;
    prefs->AddSaveObserver([&](const Preferences::SaveReport& r) { reports.push_back(r); });
    {
        NoRoomToWrite full;
        prefs->SetInt("TotalCoins", 500);
        EXPECT_FALSE(prefs->Sync());
    }
    {
        Preferences::Batch together(*prefs);
        prefs->SetInt("Vehicles2", 1);
        EXPECT_FALSE(prefs->Retry());
        ASSERT_FALSE(reports.empty());
        EXPECT_TRUE(reports.back().saved);
        EXPECT_EQ(reports.back().writes, 1);
        EXPECT_EQ(prefs->UnsavedChanges(), 1);
    }
    EXPECT_TRUE(prefs->Sync());
    EXPECT_EQ(reports.back().writes, 2);
}

// A write that fails is saved by the close, when there is room by then.
TEST_F(PreferencesTest, TheCloseSavesWhatAFailedWriteLeft) {
    {
        auto prefs = Preferences::Open(file_);
        {
            NoRoomToWrite full;
            prefs->SetInt("TotalCoins", 1200);
            EXPECT_FALSE(prefs->Sync());
        }
    }
    EXPECT_EQ(Preferences::Open(file_)->GetInt("TotalCoins", 0), 1200);
}

// Paths where no database file can be opened, for a reason other than damaged contents.
struct UnusableCase {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;  // returns the path to open
};

const UnusableCase kUnusableCases[] = {
    {"PathIsAFolder",
     [](const fs::path& dir) {
         fs::create_directory(dir / "prefs.sqlite3");
         return dir / "prefs.sqlite3";
     }},
    {"ParentIsAFile",
     [](const fs::path& dir) {
         std::ofstream(dir / "blocker") << "x";
         return dir / "blocker" / "prefs.sqlite3";
     }},
};

void PrintTo(const UnusableCase& c, std::ostream* os) {
    *os << c.name;
}

class PreferencesUnusable : public PreferencesTest,
                            public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(PreferencesUnusable, FallsBackToMemory) {
    const fs::path path = GetParam().make(dir_);
    const auto before = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
    LogCapture log;
    auto prefs = Preferences::Open(path);
    EXPECT_FALSE(prefs->Info().persistent);
    EXPECT_TRUE(prefs->Info().movedAside.empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(path.string())) << log.Lines()[0];
    prefs->SetInt("Coins", 3);
    prefs->SetFloat("Volume", 0.5f);
    EXPECT_EQ(prefs->GetInt("Coins", 0), 3);
    EXPECT_EQ(prefs->GetFloat("Volume", 0.0f), 0.5f);
    EXPECT_FALSE(prefs->Sync()) << "a write that reached no file is not saved";
    prefs->DeleteAll();
    EXPECT_FALSE(prefs->HasKey("Coins"));
    EXPECT_EQ(prefs->UnsavedChanges(), 1);  // the clear replaces the writes before it
    EXPECT_EQ(log.Lines().size(), 2u);      // the open, and the first failed write
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreferencesUnusable, ::testing::ValuesIn(kUnusableCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace furrow
