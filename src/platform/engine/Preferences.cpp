#include "platform/engine/Preferences.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/PrefsStore.h"

namespace furrow {

namespace fs = std::filesystem;
using namespace prefs_store;

struct Preferences::Db {
    Conn conn;  // declared first, so the statements are finalized before it closes
    Statements st;
};

Preferences::Preferences() = default;
Preferences::~Preferences() = default;

std::unique_ptr<Preferences> Preferences::InMemory() {
    return std::unique_ptr<Preferences>(new Preferences());
}

void Preferences::SetStepHook(void (*hook)(const char* step)) {
    g_stepHook = hook;
}

// A recovery that a kill interrupted goes on from where it stopped: an incomplete salvage is
// dropped (the damaged set still holds everything), a ready one replaces what is left of the
// damaged set, which is moved aside first.
static void ResumeRecovery(const fs::path& file) {
    if (Exists(SalvageTemp(file))) RemoveSet(SalvageTemp(file));
    if (!Exists(SalvageReady(file))) return;
    const bool leftovers = std::any_of(std::begin(kSuffixes), std::end(kSuffixes),
                                       [&](const char* s) { return Exists(WithSuffix(file, s)); });
    if (leftovers) {
        std::string error;
        const auto moved = MoveAside(file, &error);
        if (!moved) {
            Log::Debug("Preferences: cannot finish the recovery of " + file.string() +
                       " (moving the damaged file aside: " + error + ")");
            return;
        }
        Log::Debug("Preferences: finishing an interrupted recovery of " + file.string() +
                   "; moved what was left of the damaged file to " + moved->string());
    }
    if (RenameNoReplace(SalvageReady(file), file) != 0) {
        Log::Debug("Preferences: cannot finish the recovery of " + file.string() + " (" +
                   std::strerror(errno) + ")");
        return;
    }
    SyncDir(file.parent_path());
    Log::Debug("Preferences: finished an interrupted recovery of " + file.string() +
               " with the keys salvaged before");
}

std::unique_ptr<Preferences> Preferences::Open(const fs::path& file) {
    std::unique_ptr<Preferences> prefs(new Preferences());
    prefs->file_ = file;
    ResumeRecovery(file);
    std::string reason = CompanionProblem(file);
    if (reason.empty()) {
        Attempt a = OpenStore(file);
        if (a.health == Health::Ok) {
            prefs->db_.reset(new Db{std::move(a.conn), std::move(a.st)});
            prefs->values_ = std::move(a.values);
            prefs->info_.persistent = true;
            prefs->info_.wal = a.wal;
            return prefs;
        }
        if (a.health == Health::Unusable) {
            Log::Debug("Preferences: cannot use " + file.string() + " (" + a.reason +
                       "); preferences live in memory, changes last this session only");
            prefs->values_ = std::move(a.values);  // a read-only file still gives its values
            return prefs;
        }
        reason = a.reason;
    }
    prefs->RecoverDamaged(reason);
    return prefs;
}

void Preferences::RecoverDamaged(const std::string& reason) {
    Salvage salvage = SalvageSet(file_);
    Step("salvaged");
    // The salvage reaches the disk before the damaged file leaves its name, so that a kill at
    // any point leaves either the damaged set or the salvage under the store's name.
    std::string stageError;
    const bool staged = StageSalvage(file_, salvage.values, &stageError);
    Step("salvage ready");

    std::string error;
    const std::optional<fs::path> moved = MoveAside(file_, &error);
    if (!moved) {
        RemoveSet(SalvageReady(file_));
        Log::Debug("Preferences: " + file_.string() + " is damaged (" + reason +
                   ") and cannot be moved aside (" + error +
                   "); using what it still holds, changes last this session only");
        values_ = std::move(salvage.values);
        info_.salvagedKeys = static_cast<int>(values_.size());
        return;
    }
    Step("moved aside");
    SyncDir(file_.parent_path());
    info_.movedAside = *moved;
    info_.salvagedKeys = static_cast<int>(salvage.values.size());
    Log::Debug("Preferences: " + file_.string() + " is damaged (" + reason + "); moved it to " +
               moved->string());
    std::string how;
    if (salvage.fromIndex) how += "; " + std::to_string(salvage.fromIndex) + " from the key index";
    if (salvage.fromPages) how += "; " + std::to_string(salvage.fromPages) + " from its pages";
    Log::Debug("Preferences: salvaged " + std::to_string(info_.salvagedKeys) + " keys from " +
               moved->string() + how + (salvage.complete ? "" : "; the rest could not be read"));

    if (staged) {
        if (RenameNoReplace(SalvageReady(file_), file_) != 0) {
            Log::Debug("Preferences: cannot put the salvage in place (" +
                       std::string(std::strerror(errno)) + ")");
            RemoveSet(SalvageReady(file_));
        }
        SyncDir(file_.parent_path());
        Step("salvage in place");
    } else {
        Log::Debug("Preferences: cannot stage the salvage (" + stageError +
                   "); writing it into a new file");
    }

    Attempt fresh = OpenStore(file_);
    if (fresh.health != Health::Ok) {
        Log::Debug("Preferences: cannot start a new " + file_.string() + " (" + fresh.reason +
                   "); preferences live in memory, changes last this session only");
        values_ = std::move(salvage.values);
        return;
    }
    db_.reset(new Db{std::move(fresh.conn), std::move(fresh.st)});
    info_.persistent = true;
    info_.wal = fresh.wal;
    values_ = std::move(salvage.values);
    // What the staged file lacks (nothing, unless it could not be staged) is written now.
    for (const auto& [key, value] : values_) {
        const auto it = fresh.values.find(key);
        if (it == fresh.values.end() || !(it->second == value)) unsaved_.insert(key);
    }
    if (!unsaved_.empty()) Flush("the salvaged keys");
}

int Preferences::GetInt(const std::string& key, int def) const {
    const auto it = values_.find(key);
    if (it == values_.end() || it->second.kind != Kind::Int) return def;
    return static_cast<std::int32_t>(it->second.bits);
}

float Preferences::GetFloat(const std::string& key, float def) const {
    const auto it = values_.find(key);
    if (it == values_.end() || it->second.kind != Kind::Float) return def;
    return std::bit_cast<float>(it->second.bits);
}

bool Preferences::HasKey(const std::string& key) const {
    return values_.contains(key);
}

void Preferences::SetInt(const std::string& key, int v) {
    Set(key, {Kind::Int, static_cast<std::uint32_t>(v)});
}

void Preferences::SetFloat(const std::string& key, float v) {
    Set(key, {Kind::Float, std::bit_cast<std::uint32_t>(v)});
}

void Preferences::Set(const std::string& key, Value v) {
    const auto [it, inserted] = values_.try_emplace(key, v);
    if (!inserted) {
        // Sliders write every frame; a value already on disk needs no commit.
        if (it->second == v && !unsaved_.contains(key)) return;
        it->second = v;
    }
    if (observer_) observer_(key, v);
    if (!db_) return;
    unsaved_.insert(key);
    if (batchDepth_ == 0) Flush("\"" + key + "\"");
}

void Preferences::EndBatch() {
    if (--batchDepth_ > 0 || !db_) return;
    if (!unsaved_.empty() || unsavedClear_)
        Flush("a batch of " + std::to_string(unsaved_.size()) + " key(s)");
}

void Preferences::DeleteAll() {
    values_.clear();
    if (observer_) observer_({}, Value{});
    if (!db_) return;
    unsaved_.clear();
    unsavedClear_ = true;
    if (batchDepth_ == 0) Flush("DeleteAll");
}

int Preferences::UnsavedChanges() const {
    return static_cast<int>(unsaved_.size()) + (unsavedClear_ ? 1 : 0);
}

void Preferences::SetDurable(bool durable) {
    if (!db_) return;
    const Result r =
        Exec(db_->conn.get(), durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    if (!r.Ok()) Log::Debug("Preferences: cannot change durability: " + r.message);
}

// Commits every unsaved change in one transaction; on failure keeps them for the next write.
bool Preferences::Flush(const std::string& what) {
    sqlite3* c = db_->conn.get();
    std::string message;
    auto run = [&](sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) message = sqlite3_errmsg(c);
        sqlite3_reset(s);
        return rc;
    };
    int rc = run(db_->st.begin.get());
    if (rc == SQLITE_DONE && unsavedClear_) rc = run(db_->st.clear.get());
    for (auto it = unsaved_.begin(); rc == SQLITE_DONE && it != unsaved_.end(); ++it) {
        const auto found = values_.find(*it);
        if (found == values_.end()) continue;
        sqlite3_stmt* s = db_->st.upsert.get();
        rc = sqlite3_bind_text64(s, 1, it->data(), it->size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(s, 2, static_cast<int>(found->second.kind));
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(s, 3, Encode(found->second));
        if (rc == SQLITE_OK)
            rc = run(s);
        else
            message = sqlite3_errstr(rc);
        sqlite3_clear_bindings(s);
    }
    if (rc == SQLITE_DONE) rc = run(db_->st.commit.get());
    if (rc == SQLITE_DONE) {
        unsaved_.clear();
        unsavedClear_ = false;
        if (commitObserver_) commitObserver_();
        return true;
    }
    if (!sqlite3_get_autocommit(c)) run(db_->st.rollback.get());
    Log::Debug("Preferences: could not save " + what + " to " + file_.string() + " (" + message +
               "); " + std::to_string(UnsavedChanges()) +
               " change(s) kept in memory, retried with the next write");
    return false;
}

}  // namespace furrow
