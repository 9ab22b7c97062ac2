#pragma once

// The store's file beneath Preferences: opening and checking it through SQLite, salvaging what a
// damaged set of files still holds, and moving such a set aside. Preferences decides when.
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Preferences.h"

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

struct Statements {
    Stmt begin, commit, rollback, upsert, clear;
};

struct Result {
    int rc = SQLITE_OK;
    std::string message;
    bool Ok() const { return rc == SQLITE_OK; }
};

enum class Health { Ok, Damaged, Unusable };

struct Attempt {
    Health health = Health::Unusable;
    std::string reason;
    Conn conn;
    Statements st;
    Preferences::Values values;
    bool wal = false;
};

struct Salvage {
    Preferences::Values values;
    bool complete = false;
    int fromIndex = 0;  // keys whose row was damaged, read back from the key index
    int fromPages = 0;  // keys read from the file's pages where SQLite could not reach them
};

Result Exec(sqlite3* c, const char* sql, std::string* first = nullptr);
sqlite3_int64 Encode(Preferences::Value v);
fs::path WithSuffix(const fs::path& file, const char* suffix);
bool Exists(const fs::path& p);
// Opens, checks and loads the store at file. On anything but Ok the connection is closed
// without a checkpoint, so a damaged set of files stays exactly as it was found.
Attempt OpenStore(const fs::path& file);
// A -wal or -shm file that does not fit its database; empty when they fit.
std::string CompanionProblem(const fs::path& file);
extern void (*g_stepHook)(const char*);
void Step(const char* step);
void SyncDir(const fs::path& dir);
fs::path SalvageTemp(const fs::path& file);
fs::path SalvageReady(const fs::path& file);
void RemoveSet(const fs::path& file);
int RenameNoReplace(const fs::path& from, const fs::path& to);
std::optional<fs::path> MoveAside(const fs::path& file, std::string* error);
Salvage SalvageSet(const fs::path& file);
bool StageSalvage(const fs::path& file, const Preferences::Values& values, std::string* error);

}  // namespace furrow::prefs_store
