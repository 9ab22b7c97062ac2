#pragma once

// The store's file beneath Preferences: opening and checking it through SQLite, committing
// changes, salvaging what a damaged set of files still holds, and moving such a set aside.
// Preferences decides when. Nothing here logs except where it says so; nothing keeps state.
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Preferences.h"
#include "platform/engine/PrefsPages.h"

namespace furrow::prefs_store {

namespace fs = std::filesystem;

// Everything SQLite keeps beside the database; a damaged file moves with all of them.
constexpr const char* kSuffixes[] = {"", "-wal", "-shm", "-journal"};

struct ConnCloser {
    void operator()(sqlite3* c) const { sqlite3_close_v2(c); }
};
using Conn = std::unique_ptr<sqlite3, ConnCloser>;

struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

struct Result {
    int rc = SQLITE_OK;
    std::string message;
    bool Ok() const { return rc == SQLITE_OK; }
};

// An open, checked store.
struct Db {
    Conn conn;  // declared first, so the statements are finalized before it closes
    Stmt begin, commit, rollback, upsert, clear, salvaged;
    bool durable = true;
};

// Changes the file has not seen yet: a clear (DeleteAll) first, then the values, and the names of
// moved-aside files whose salvage they carry.
struct Changes {
    bool clear = false;
    std::map<std::string, Preferences::Value> sets;
    std::set<std::string> salvagedFiles;
    bool Empty() const { return !clear && sets.empty() && salvagedFiles.empty(); }
    int Count() const { return static_cast<int>(sets.size()) + (clear ? 1 : 0); }
    // These changes followed by later ones.
    void Then(Changes later);
};

enum class Health { Ok, Damaged, Unusable };

struct Attempt {
    Health health = Health::Unusable;
    std::string reason;
    std::unique_ptr<Db> db;
    Preferences::Values values;
    std::set<std::string> salvagedFiles;  // moved-aside files already salvaged into this store
    bool wal = false;
};

// Opens, checks and loads the store at file; a store of the former format gets its checksums.
// On anything but Ok the connection is closed without a checkpoint, so a damaged set of files
// stays exactly as it was found.
Attempt OpenStore(const fs::path& file);
// What a store that cannot be written holds (a read-only disk), read without writing a byte.
Preferences::Values ReadWithoutWriting(const fs::path& file);
// One transaction; rolled back whole when any part fails.
Result Commit(Db& db, const Changes& changes);
Result SetDurable(Db& db, bool durable);

// A -wal or -shm file that does not fit its database; empty when they fit.
std::string CompanionProblem(const fs::path& file);

struct Candidate {
    Preferences::Value value;
    bool proven = false;  // its checksum matched; rows from before checksums cannot prove
};
struct Salvage {
    std::map<std::string, Candidate> rows;
    bool complete = false;
    bool summed = false;  // the set is of the format with sums: only proven rows count
    int fromIndex = 0;    // keys whose row was damaged, proven again under the key index's copy
    int fromPages = 0;    // keys read from the file's pages where SQLite could not reach them
    int fromLog = 0;      // keys taken from log frames that SQLite would have dropped
    // A sound row always wins over one that cannot prove itself; between equals, the first.
    void Offer(const std::string& key, Candidate c, bool newer = false);
};
// Everything that can still be read from a damaged set. walDamaged: the log holds commits past
// a damaged frame, which are newer than what SQLite reads.
Salvage SalvageSet(const fs::path& file, bool walDamaged);
// Whether the bytes of a set show the format with checksums (then only proven rows count). The
// rows of its pages, when already scanned.
bool SummedFormat(const std::string& main, const std::string& wal,
                  const std::vector<prefs_pages::Row>* pageRows = nullptr,
                  const std::vector<prefs_pages::Row>* walRows = nullptr);

// Writes values into a new store beside file and, once it is whole on disk, gives it the ready
// name; the store records salvagedFrom as salvaged. False, with nothing left behind, when not.
bool StageSalvage(const fs::path& file, const Preferences::Values& values,
                  const std::string& salvagedFrom, std::string* error);
fs::path SalvageTemp(const fs::path& file);
fs::path SalvageReady(const fs::path& file);

// A name for a moved-aside set that no file has yet: "<file>.damaged-<UTC stamp>[-n]".
std::optional<fs::path> FreeAsideName(const fs::path& file);
// Renames file and its companions to to (or, when taken by then, to another free name); nullopt
// and *error on failure, with everything back where it was.
std::optional<fs::path> MoveAside(const fs::path& file, const fs::path& to, std::string* error);
// The moved-aside sets beside file, by the name of their main file.
std::vector<fs::path> AsideSets(const fs::path& file);

fs::path WithSuffix(const fs::path& file, const char* suffix);
bool Exists(const fs::path& p);
std::string ReadFile(const fs::path& p);
void RemoveSet(const fs::path& file);
// Returns 0 or an errno; never replaces an existing file.
int RenameNoReplace(const fs::path& from, const fs::path& to);
void SyncDir(const fs::path& dir);

extern void (*g_stepHook)(const char*);
void Step(const char* step);

}  // namespace furrow::prefs_store
