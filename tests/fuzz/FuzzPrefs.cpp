// A damaged preference store made from rows we know. A few stores are written once at the start
// (a clean one, one with many keys and old versions of them, two killed with their log), each
// with the history of every value each key ever held. An input picks a store and damages its
// bytes (overwrites, runs of 0xFF or 0, flipped bits, pages copied over others, truncation, in
// the main file or the log); the target salvages it and checks every value that comes back: a
// value some sound row of that key held, or one the game's range check refuses, never a changed
// one, and never a key that was not written. One input in 64 also goes through the whole
// recovery as the game runs it: the store opens persistent, the damaged set moves aside
// unchanged, its values pass the same check, and the next start opens it clean.
//
// Files live on a memory file system and are reused from input to input; the salvage reads
// them read-only, so most inputs cost a few open and read calls.
#include <fuzzer/FuzzedDataProvider.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "FuzzSupport.h"
#include "core/PrefKeys.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/PrefsPages.h"
#include "platform/engine/PrefsStore.h"

using namespace furrow;
namespace fs = std::filesystem;
using Value = Preferences::Value;

namespace {

// Gives an empty string when the file can't be opened, so a missing file and an empty one look the
// same to the caller.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Points at the LogCapture on the stack of the current run, so that Fail can print its lines. It
// must be cleared before that object goes away.
LogCapture* g_log = nullptr;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    if (g_log)
        for (const std::string& line : g_log->Lines())
            std::fprintf(stderr, "  log: %s\n", line.c_str());
    std::abort();
}

// A store as written, and every value each of its keys ever held.
struct Base {
    std::string main, wal;
    std::map<std::string, std::set<std::pair<int, std::uint32_t>>> history;
};

struct Writes {
    std::vector<std::pair<std::string, Value>> list;
    std::set<std::size_t> commits;  // a commit after these writes (and after the last)
    void Commit() { commits.insert(list.size()); }
    void Int(const std::string& k, int v) {
        list.emplace_back(k, Value{Preferences::Kind::Int, static_cast<std::uint32_t>(v)});
    }
    void Float(const std::string& k, float v) {
        list.emplace_back(k, Value{Preferences::Kind::Float, std::bit_cast<std::uint32_t>(v)});
    }
};

// The keys a player's store holds after some play, with the coins and progress rewritten.
Writes GameWrites(int extraKeys, int rounds) {
    Writes w;
    w.Int("Setup", 1);
    w.Int("Controls", 1);
    w.Float("BGVolume", 0.5f);
    w.Float("SFXVolume", 0.75f);
    w.Int("MusicMute", 1);
    w.Int("SFXMute", 1);
    w.Int("QualitySetting", 2);
    w.Float("CameraFar", 180.0f);
    for (int v = 0; v < 6; ++v) w.Int("Vehicles" + std::to_string(v), v % 2);
    for (int i = 0; i < extraKeys; ++i) w.Int("Progress" + std::to_string(i), i * 7);
    w.Commit();
    // A win or a purchase a commit: the log of a killed store stays a few pages long.
    for (int r = 0; r < rounds; ++r) {
        w.Int("TotalCoins", 1000 + 250 * r);
        w.Int("LevelCoins", 50 * r);
        w.Int("FarmingLevels", r);
        w.Int("TipShown", r);
        if (r % 3 == 2) w.Int("Vehicles" + std::to_string(r % 6), 1);
        if (r % 5 == 4) w.Int("Progress" + std::to_string(r), -r);
        w.Commit();
    }
    return w;
}

// Writes the list in a child (killed after its last commit when kill is set, so the log stays).
Base MakeBase(const fs::path& dir, const Writes& writes, bool kill) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.sqlite3";
    const pid_t pid = fork();
    if (pid == 0) {
        auto p = Preferences::Open(file);
        p->SetDurable(false);
        auto batch = std::make_unique<Preferences::Batch>(*p);
        for (std::size_t i = 0; i < writes.list.size(); ++i) {
            const auto& [k, v] = writes.list[i];
            if (v.kind == Preferences::Kind::Int)
                p->SetInt(k, static_cast<std::int32_t>(v.bits));
            else
                p->SetFloat(k, std::bit_cast<float>(v.bits));
            if (writes.commits.contains(i + 1)) {
                batch.reset();
                p->Sync();
                batch = std::make_unique<Preferences::Batch>(*p);
            }
        }
        batch.reset();
        p->Sync();
        if (kill) ::kill(::getpid(), SIGKILL);
        p.reset();
        _exit(0);
    }
    waitpid(pid, nullptr, 0);
    Base b;
    b.main = Read(file);
    b.wal = Read(file.string() + "-wal");
    for (const auto& [k, v] : writes.list) b.history[k].insert({static_cast<int>(v.kind), v.bits});
    if (b.main.empty() && b.wal.empty()) Fail("a base store was not written");
    return b;
}

std::vector<Base>& Bases() {
    static std::vector<Base> bases = [] {
        Log::SetEchoToStderr(false);
        const fs::path dir = fuzz::ScratchRoot() / "bases";
        std::vector<Base> out;
        out.push_back(MakeBase(dir, GameWrites(0, 3), false));
        out.push_back(MakeBase(dir, GameWrites(200, 12), false));  // a few table pages
        out.push_back(MakeBase(dir, GameWrites(0, 6), true));
        out.push_back(MakeBase(dir, GameWrites(120, 12), true));
        fs::remove_all(dir);
        return out;
    }();
    return bases;
}

// Applies the input's damage to a copy of the base's files.
void Damage(FuzzedDataProvider& in, std::string& main, std::string& wal) {
    const int ops = in.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < ops && in.remaining_bytes() > 0; ++i) {
        std::string& f = in.ConsumeBool() && !wal.empty() ? wal : main;
        if (f.empty()) continue;
        const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, f.size() - 1);
        const std::size_t room = f.size() - at;
        switch (in.ConsumeIntegralInRange(0, 6)) {
            case 0: {  // bytes of the input
                const std::string bytes = in.ConsumeBytesAsString(std::min<std::size_t>(room, 64));
                f.replace(at, bytes.size(), bytes);
                break;
            }
            case 1:  // a run of 0xFF, as a worn flash cell reads, or of zeros
            case 2: {
                const char fill = in.ConsumeBool() ? '\xff' : '\0';
                const std::size_t n =
                    in.ConsumeIntegralInRange<std::size_t>(1, std::min<std::size_t>(room, 4096));
                std::fill_n(f.begin() + static_cast<long>(at), n, fill);
                break;
            }
            case 3:
                f[at] = static_cast<char>(f[at] ^ (1 << in.ConsumeIntegralInRange(0, 7)));
                break;
            case 4: {  // a page (or part of one) written over another
                const std::size_t from = in.ConsumeIntegralInRange<std::size_t>(0, f.size() - 1);
                const std::size_t n = std::min(
                    {in.ConsumeIntegralInRange<std::size_t>(1, 4096), room, f.size() - from});
                const std::string copy = f.substr(from, n);
                f.replace(at, n, copy);
                break;
            }
            case 5:
                f.resize(at);
                break;
            default: {  // one byte set to a value
                f[at] = static_cast<char>(in.ConsumeIntegral<std::uint8_t>());
                break;
            }
        }
    }
}

void CheckValue(const Base& base, const std::string& key, Value v, const char* where) {
    if (!PrefKeys::PlausibleSalvage(key, v)) return;  // refused: the game leaves it out
    const auto it = base.history.find(key);
    if (it == base.history.end())
        Fail(std::string(where) + ": the key \"" + key + "\" was never written");
    if (!it->second.contains({static_cast<int>(v.kind), v.bits}))
        Fail(std::string(where) + ": \"" + key + "\" came back as " +
             std::to_string(static_cast<std::int32_t>(v.bits)) + " (kind " +
             std::to_string(static_cast<int>(v.kind)) + "), which no sound row held");
}

void ClearDir(const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
}

// The game's whole recovery of the damaged set, as in play.
void FullCycle(const Base& base, const fs::path& file, const std::string& main) {
    Preferences::Options options;
    options.salvageCheck = PrefKeys::PlausibleSalvage;
    options.writerThread = false;
    {
        auto prefs = Preferences::Open(file, options);
        if (!prefs->Info().persistent) Fail("the store did not come up persistent");
        const fs::path moved = prefs->Info().movedAside;
        if (!moved.empty() && Read(moved) != main) Fail("the damaged file was changed");
        for (const auto& [key, history] : base.history) {
            (void)history;
            if (!prefs->HasKey(key)) continue;
            const int i = prefs->GetInt(key, 0);
            const float f = prefs->GetFloat(key, 0.0f);
            const bool isInt = prefs->GetInt(key, 1) == i;
            CheckValue(base, key,
                       isInt ? Value{Preferences::Kind::Int, static_cast<std::uint32_t>(i)}
                             : Value{Preferences::Kind::Float, std::bit_cast<std::uint32_t>(f)},
                       "open");
        }
        prefs->SetInt("TotalCoins", 7);
        if (!prefs->Sync()) Fail("a write to the recovered store failed");
    }
    {
        auto again = Preferences::Open(file, options);
        if (!again->Info().movedAside.empty()) Fail("the recovered store needed repair again");
        if (again->GetInt("TotalCoins", 0) != 7) Fail("a committed write was lost");
    }
    for (const char* leftover : {".salvage-tmp", ".salvaged"})
        if (fs::exists(file.string() + leftover)) Fail("a recovery left its temporary file");
}

// FURROW_FUZZ_MAKE_SEEDS=DIR: an input per store with no damage and with one of each kind.
void MaybeMakeSeeds() {
    const char* out = std::getenv("FURROW_FUZZ_MAKE_SEEDS");
    if (!out) return;
    fs::create_directories(out);
    for (int b = 0; b < 4; ++b)
        for (int kind = 0; kind <= 7; ++kind) {
            // Integers are taken from the end of an input, in this order: the store, the
            // number of damages, then per damage the file, the place and the kind.
            std::string taken = {static_cast<char>(b), static_cast<char>(kind < 7 ? 1 : 0)};
            if (kind < 7) taken += {'\0', '\x40', '\x10', static_cast<char>(kind), '\x20'};
            std::string seed = "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff";
            seed.append(taken.rbegin(), taken.rend());
            std::ofstream(
                fs::path(out) / ("store" + std::to_string(b) + "-" + std::to_string(kind)),
                std::ios::binary)
                << seed;
        }
    std::exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MaybeMakeSeeds();
    Bases();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Log::SetEchoToStderr(false);
    const std::vector<Base>& bases = Bases();
    FuzzedDataProvider in(data, size);
    const Base& base = bases[in.ConsumeIntegralInRange<std::size_t>(0, bases.size() - 1)];
    std::string main = base.main, wal = base.wal;
    Damage(in, main, wal);

    static const fs::path dir = fuzz::ScratchRoot() / "prefs";
    ClearDir(dir);
    const fs::path file = dir / "prefs.sqlite3";
    Write(file, main);
    if (!wal.empty()) Write(file.string() + "-wal", wal);
    LogCapture log;
    g_log = &log;

    // FURROW_FUZZ_KEEP=DIR: the damaged files of each input (main, then the log) for a fixture.
    if (const char* keep = std::getenv("FURROW_FUZZ_KEEP")) {
        Write(fs::path(keep) / "prefs.sqlite3", main);
        Write(fs::path(keep) / "prefs.sqlite3-wal", wal);
    }
    const bool walDamaged = prefs_pages::CheckWal(wal).Damaged();
    const prefs_store::Salvage salvage = prefs_store::SalvageSet(file, walDamaged);
    for (const auto& [key, candidate] : salvage.rows)
        CheckValue(base, key, candidate.value, "salvage");

    // The slower paths on a share of the inputs, picked by their bytes so that a finding replays.
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    // The read a store the game cannot write gets (a read-only or full disk).
    if (hash % 4 == 0)
        for (const auto& [key, value] : prefs_store::ReadWithoutWriting(file))
            CheckValue(base, key, value, "read-only read");
    if (hash % 64 == 1) {
        // The salvage read the files read-only; start from the damaged set as it was written.
        ClearDir(dir);
        Write(file, main);
        if (!wal.empty()) Write(file.string() + "-wal", wal);
        FullCycle(base, file, main);
    }
    g_log = nullptr;
    return 0;
}
