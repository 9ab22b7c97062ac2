#include "platform/engine/PrefsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/PrefsPages.h"

namespace furrow::prefs_store {

namespace fs = std::filesystem;

static_assert(sizeof(int) == 4 && sizeof(float) == 4, "preferences hold 32-bit values");

using Value = Preferences::Value;
using Kind = Preferences::Kind;

// Floats are kept as their bits in an INTEGER column: a REAL column turns NaN into NULL and
// stores -0.0 as 0. A rowid table lets salvage step past a damaged page one row at a time. The
// sum is the row's checksum; it is NULL only while a store of the former format is upgraded.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT NOT NULL UNIQUE, "
    "kind INTEGER NOT NULL, "   // 0 int, 1 float
    "value INTEGER NOT NULL, "  // the int, or the float's bits as 0..2^32-1
    "sum INTEGER)";
// The moved-aside files whose salvage this store holds: a later start salvages only the others.
constexpr const char* kSalvagedSchema =
    "CREATE TABLE IF NOT EXISTS salvaged(name TEXT PRIMARY KEY) WITHOUT ROWID";

namespace {

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Failures that say nothing about the file's contents (locks, I/O, permissions, memory).
bool IsEnvironment(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_FULL:
        case SQLITE_PROTOCOL:
            return true;
        default:
            return false;
    }
}

Result Fail(sqlite3* c, int rc) {
    return {rc, c ? sqlite3_errmsg(c) : sqlite3_errstr(rc)};
}

Result Prepare(sqlite3* c, const char* sql, Stmt& out) {
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v2(c, sql, -1, &s, nullptr);
    out.reset(s);
    return rc == SQLITE_OK ? Result{} : Fail(c, rc);
}

// Runs sql to the end; *first receives the first column of the first row.
Result Exec(sqlite3* c, const char* sql, std::string* first = nullptr) {
    Stmt s;
    if (Result r = Prepare(c, sql, s); !r.Ok()) return r;
    bool seen = false;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        if (first && !seen) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
            *first = text ? text : "";
        }
        seen = true;
    }
    return rc == SQLITE_DONE ? Result{} : Fail(c, rc);
}

std::optional<sqlite3_int64> QueryInt(sqlite3* c, const char* sql) {
    Stmt s;
    if (!Prepare(c, sql, s).Ok() || sqlite3_step(s.get()) != SQLITE_ROW ||
        sqlite3_column_type(s.get(), 0) != SQLITE_INTEGER)
        return std::nullopt;
    return sqlite3_column_int64(s.get(), 0);
}

// A row as SQLite returns it: (key, kind, value[, sum]) from column col on.
struct RawRow {
    std::string key;
    Value value;
    std::optional<std::int64_t> sum;  // absent: the store has no sums, or a NULL one
};

// Reads a row starting at column col; nullopt for a row this game never writes.
std::optional<RawRow> DecodeRow(sqlite3_stmt* s, int col, bool withSum) {
    if (sqlite3_column_type(s, col) != SQLITE_TEXT ||
        sqlite3_column_type(s, col + 1) != SQLITE_INTEGER ||
        sqlite3_column_type(s, col + 2) != SQLITE_INTEGER)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    const int bytes = sqlite3_column_bytes(s, col);
    if (!text) return std::nullopt;
    const sqlite3_int64 kind = sqlite3_column_int64(s, col + 1);
    const sqlite3_int64 value = sqlite3_column_int64(s, col + 2);
    RawRow row{std::string(text, static_cast<std::size_t>(bytes)), {}, std::nullopt};
    if (kind == 0 && value >= std::numeric_limits<std::int32_t>::min() &&
        value <= std::numeric_limits<std::int32_t>::max())
        row.value = Value{Kind::Int, static_cast<std::uint32_t>(static_cast<std::int32_t>(value))};
    else if (kind == 1 && value >= 0 && value <= std::numeric_limits<std::uint32_t>::max())
        row.value = Value{Kind::Float, static_cast<std::uint32_t>(value)};
    else
        return std::nullopt;
    if (withSum) {
        const int type = sqlite3_column_type(s, col + 3);
        if (type == SQLITE_INTEGER)
            row.sum = sqlite3_column_int64(s, col + 3);
        else if (type != SQLITE_NULL)
            return std::nullopt;
    }
    return row;
}

bool HasSumColumn(sqlite3* c) {
    Stmt s;
    return Prepare(c, "SELECT sum FROM prefs LIMIT 0", s).Ok();
}

sqlite3_int64 Encode(Value v) {
    return v.kind == Kind::Int ? sqlite3_int64{static_cast<std::int32_t>(v.bits)}
                               : sqlite3_int64{v.bits};
}

bool BindRow(sqlite3_stmt* s, const std::string& key, Value v) {
    return sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8) ==
               SQLITE_OK &&
           sqlite3_bind_int(s, 2, static_cast<int>(v.kind)) == SQLITE_OK &&
           sqlite3_bind_int64(s, 3, Encode(v)) == SQLITE_OK &&
           sqlite3_bind_int64(s, 4, prefs_pages::RowSum(key, v)) == SQLITE_OK;
}

constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value, sum) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value, "
    "sum = excluded.sum";

}  // namespace

fs::path WithSuffix(const fs::path& file, const char* suffix) {
    return file.string() + suffix;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

void Changes::Then(Changes later) {
    salvagedFiles.merge(later.salvagedFiles);
    if (later.clear) {
        clear = true;
        sets = std::move(later.sets);
        return;
    }
    for (auto& [key, value] : later.sets) sets.insert_or_assign(key, value);
}

Attempt OpenStore(const fs::path& file) {
    Attempt a;
    a.db = std::make_unique<Db>();
    auto fail = [&a](Health h, const std::string& what, const Result& r) {
        a.health = h;
        a.reason = what + ": " + r.message;
        a.db.reset();  // statements first (declared after the connection), then the close
        return std::move(a);
    };
    // What the file says of itself is damage unless it is the machine speaking (locks, I/O,
    // permissions): "unsupported file format" too, which the header's version bytes give, and
    // running out of memory on a store of a few hundred keys, which a damaged record that asks
    // for a huge allocation gives. Moving such a file aside loses nothing.
    auto classify = [](const Result& r) {
        return IsDamage(r.rc) || !IsEnvironment(r.rc) || (r.rc & 0xff) == SQLITE_NOMEM
                   ? Health::Damaged
                   : Health::Unusable;
    };
    auto tableHealth = [](const Result& r) {
        return IsEnvironment(r.rc) ? Health::Unusable : Health::Damaged;
    };

    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);  // else open fails
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.string().c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    a.db->conn.reset(raw);
    if (rc != SQLITE_OK) {
        const Result r = Fail(raw, rc);
        return fail(IsDamage(rc) ? Health::Damaged : Health::Unusable, "open", r);
    }
    sqlite3* c = raw;
    sqlite3_db_config(c, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(c, 1000);

    // Read-only checks first: nothing is written to a file until it has proved sound. The full
    // check, not the quick one: only it compares the table with its key index, and a key
    // damaged in one of the two would otherwise read as absent while writes land in a row
    // nobody reads. A store of a few hundred keys checks in well under a millisecond.
    std::string check;
    if (Result r = Exec(c, "PRAGMA integrity_check", &check); !r.Ok())
        return fail(classify(r), "integrity check", r);
    if (check != "ok") return fail(Health::Damaged, "integrity check", {SQLITE_CORRUPT, check});

    std::string tables;
    if (Result r = Exec(c, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'", &tables);
        !r.Ok())
        return fail(classify(r), "schema", r);
    bool hasSums = true;
    if (tables != "0") {
        // A table this game cannot read (other columns, odd rows) counts as damage too: it is
        // moved aside rather than written over.
        hasSums = HasSumColumn(c);
        // No sum column, yet the bytes show one: the schema's text is damaged, and the rows
        // (one of them damaged too, maybe) would be taken as a former store's and given sums.
        if (!hasSums && SummedFormat(ReadFile(file), ReadFile(WithSuffix(file, "-wal"))))
            return fail(Health::Damaged, "schema",
                        {SQLITE_CORRUPT, "the table has lost its checksum column"});
        Stmt s;
        if (Result r = Prepare(c,
                               hasSums ? "SELECT key, kind, value, sum FROM prefs"
                                       : "SELECT key, kind, value FROM prefs",
                               s);
            !r.Ok())
            return fail(tableHealth(r), "reading prefs", r);
        int step;
        while ((step = sqlite3_step(s.get())) == SQLITE_ROW) {
            auto row = DecodeRow(s.get(), 0, hasSums);
            if (!row)
                return fail(Health::Damaged, "reading prefs", {SQLITE_MISMATCH, "unknown row"});
            // In a store with sums a row without one cannot prove itself: damage (a byte of
            // its header turned its sum into NULL) reads that way, and would be blessed here.
            if (!row->sum && hasSums)
                return fail(Health::Damaged, "reading prefs",
                            {SQLITE_CORRUPT, "a row has no checksum"});
            if (row->sum && *row->sum != prefs_pages::RowSum(row->key, row->value))
                return fail(Health::Damaged, "reading prefs",
                            {SQLITE_CORRUPT, "a row fails its checksum"});
            a.values.insert_or_assign(std::move(row->key), row->value);
        }
        if (step != SQLITE_DONE)
            return fail(tableHealth(Fail(c, step)), "reading prefs", Fail(c, step));
        Stmt names;
        if (Prepare(c, "SELECT name FROM salvaged", names).Ok())
            while (sqlite3_step(names.get()) == SQLITE_ROW)
                if (const auto* n =
                        reinterpret_cast<const char*>(sqlite3_column_text(names.get(), 0)))
                    a.salvagedFiles.insert(n);
    }
    if (sqlite3_db_readonly(c, "main") == 1)
        return fail(Health::Unusable, "open", {SQLITE_READONLY, "the file is read-only"});

    std::string mode;
    if (Result r = Exec(c, "PRAGMA journal_mode=WAL", &mode); !r.Ok())
        return fail(classify(r), "journal mode", r);
    a.wal = mode == "wal";
    if (!a.wal)
        Log::Warning("Preferences: " + file.string() +
                     " could not switch to a write-ahead log (journal mode is \"" + mode +
                     "\"); commits still sync, only slower");
    if (Result r = Exec(c, "PRAGMA synchronous=FULL"); !r.Ok())
        return fail(classify(r), "synchronous", r);
    if (Result r = Exec(c, kSchema); !r.Ok()) return fail(classify(r), "schema", r);
    if (Result r = Exec(c, kSalvagedSchema); !r.Ok()) return fail(classify(r), "schema", r);

    // A store of the former format: every row gets its sum in one transaction, so an
    // interrupted upgrade leaves the store as it was.
    if (!hasSums) {
        Result r = Exec(c, "BEGIN IMMEDIATE");
        if (r.Ok() && !hasSums) r = Exec(c, "ALTER TABLE prefs ADD COLUMN sum INTEGER");
        Stmt update;
        if (r.Ok()) r = Prepare(c, "UPDATE prefs SET sum = ?4 WHERE key = ?1", update);
        for (auto it = a.values.begin(); r.Ok() && it != a.values.end(); ++it) {
            if (!BindRow(update.get(), it->first, it->second) ||
                sqlite3_step(update.get()) != SQLITE_DONE)
                r = Fail(c, sqlite3_errcode(c));
            sqlite3_reset(update.get());
        }
        if (r.Ok()) r = Exec(c, "COMMIT");
        if (!r.Ok()) {
            if (!sqlite3_get_autocommit(c)) Exec(c, "ROLLBACK");
            return fail(tableHealth(r), "adding checksums", r);
        }
    }

    const std::pair<Stmt*, const char*> statements[] = {
        {&a.db->begin, "BEGIN IMMEDIATE"},
        {&a.db->commit, "COMMIT"},
        {&a.db->rollback, "ROLLBACK"},
        {&a.db->upsert, kUpsert},
        {&a.db->clear, "DELETE FROM prefs"},
        {&a.db->salvaged, "INSERT OR IGNORE INTO salvaged(name) VALUES(?1)"},
    };
    for (const auto& [stmt, sql] : statements) {
        // An error here means a prefs table of another shape (e.g. key not unique).
        if (Result r = Prepare(c, sql, *stmt); !r.Ok())
            return fail(IsEnvironment(r.rc) ? Health::Unusable : Health::Damaged, "prepare", r);
    }
    sqlite3_db_config(c, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    a.health = Health::Ok;
    return a;
}

Result Commit(Db& db, const Changes& changes) {
    sqlite3* c = db.conn.get();
    Result out;
    auto run = [&](sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW && out.Ok()) out = Fail(c, rc);
        sqlite3_reset(s);
        return out.Ok();
    };
    bool ok = run(db.begin.get());
    if (ok && changes.clear) ok = run(db.clear.get());
    for (auto it = changes.sets.begin(); ok && it != changes.sets.end(); ++it) {
        sqlite3_stmt* s = db.upsert.get();
        if (!BindRow(s, it->first, it->second)) {
            out = Fail(c, sqlite3_errcode(c));
            ok = false;
        } else {
            ok = run(s);
        }
        sqlite3_clear_bindings(s);
    }
    for (auto it = changes.salvagedFiles.begin(); ok && it != changes.salvagedFiles.end(); ++it) {
        sqlite3_stmt* s = db.salvaged.get();
        ok = sqlite3_bind_text64(s, 1, it->data(), it->size(), SQLITE_STATIC, SQLITE_UTF8) ==
                 SQLITE_OK &&
             run(s);
        sqlite3_clear_bindings(s);
    }
    if (ok) ok = run(db.commit.get());
    if (!ok && !sqlite3_get_autocommit(c)) {
        sqlite3_step(db.rollback.get());
        sqlite3_reset(db.rollback.get());
    }
    if (!ok && out.Ok()) out = {SQLITE_ERROR, sqlite3_errmsg(c)};
    return out;
}

Result SetDurable(Db& db, bool durable) {
    if (db.durable == durable) return {};
    Result r =
        Exec(db.conn.get(), durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    if (r.Ok()) db.durable = durable;
    return r;
}

// A -wal or -shm file that does not fit its database: SQLite would silently drop the log (a
// missing or empty database) or serve the older pages without saying so (a missing log).
std::string CompanionProblem(const fs::path& file) {
    std::error_code ec;
    const bool hasMain = Exists(file);
    const bool emptyMain = hasMain && fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0;
    const bool hasWal = Exists(WithSuffix(file, "-wal"));
    const bool hasShm = Exists(WithSuffix(file, "-shm"));
    if (hasWal && (!hasMain || emptyMain))
        return "its write-ahead log has no database; opening would discard the log";
    if (hasShm && !hasWal) return "its write-ahead log is missing; its last commits may be lost";
    return {};
}

namespace {

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
    return text;
}

}  // namespace

void (*g_stepHook)(const char*) = nullptr;

void Step(const char* step) {
    if (g_stepHook) g_stepHook(step);
}

// Makes the renames in a folder survive a crash of the machine, not only of the game.
void SyncDir(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string ReadFile(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return {};  // a folder under the name reads as nothing
    std::ifstream in(p, std::ios::binary);
    std::string bytes;
    char block[16384];
    while (in.read(block, sizeof block) || in.gcount() > 0)
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// A recovery writes the salvage beside the store before the damaged file leaves its name:
// first under the temporary name (incomplete until renamed), then under the ready one.
fs::path SalvageTemp(const fs::path& file) {
    return WithSuffix(file, ".salvage-tmp");
}
fs::path SalvageReady(const fs::path& file) {
    return WithSuffix(file, ".salvaged");
}

void RemoveSet(const fs::path& file) {
    std::error_code ec;
    for (const char* suffix : kSuffixes) fs::remove(WithSuffix(file, suffix), ec);
}

int RenameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef __linux__
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // No kernel support: check then rename; only this game writes its preference folder.
    if (Exists(to)) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::optional<fs::path> FreeAsideName(const fs::path& file) {
    const std::string stamp = UtcStamp();
    for (int n = 0; n < 1000; ++n) {
        std::string name = file.string() + ".damaged-" + stamp;
        if (n) name += '-' + std::to_string(n);
        const fs::path base = name;
        // A stale companion under the new name would be read as part of the moved set.
        if (std::none_of(std::begin(kSuffixes), std::end(kSuffixes),
                         [&](const char* s) { return Exists(WithSuffix(base, s)); }))
            return base;
    }
    return std::nullopt;
}

std::optional<fs::path> MoveAside(const fs::path& file, const fs::path& to, std::string* error) {
    std::vector<const char*> present;
    for (const char* suffix : kSuffixes)
        if (Exists(WithSuffix(file, suffix))) present.push_back(suffix);
    std::optional<fs::path> base = to;
    for (int tries = 0; base && tries < 1000; ++tries) {
        std::vector<const char*> moved;
        int err = 0;
        for (const char* suffix : present) {
            err = RenameNoReplace(WithSuffix(file, suffix), WithSuffix(*base, suffix));
            if (err) break;
            moved.push_back(suffix);
        }
        if (!err) return base;
        for (const char* suffix : moved)
            RenameNoReplace(WithSuffix(*base, suffix), WithSuffix(file, suffix));
        if (err != EEXIST) {
            *error = std::strerror(err);
            return std::nullopt;
        }
        base = FreeAsideName(file);
    }
    *error = "no free name";
    return std::nullopt;
}

std::vector<fs::path> AsideSets(const fs::path& file) {
    std::set<fs::path> bases;
    const std::string prefix = file.filename().string() + ".damaged-";
    std::error_code ec;
    for (const auto& entry :
         fs::directory_iterator(file.has_parent_path() ? file.parent_path() : fs::path("."), ec)) {
        std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            if (name.ends_with(suffix)) name.resize(name.size() - std::strlen(suffix));
        bases.insert(entry.path().parent_path() / name);
    }
    return {bases.begin(), bases.end()};
}

void Salvage::Offer(const std::string& key, Candidate c, bool newer) {
    const auto [it, inserted] = rows.try_emplace(key, c);
    if (inserted) return;
    if ((c.proven && !it->second.proven) || (newer && c.proven >= it->second.proven))
        it->second = c;
}

namespace {

// A read-only connection; immutable: no locks, no log, no index file (nothing is created).
Conn OpenReadOnly(const fs::path& file, bool immutable) {
    std::string uri = "file:";
    for (const char ch : file.string()) {
        // The path goes into a URI: escape what the URI gives a meaning to.
        if (ch == '%' || ch == '?' || ch == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(ch));
            uri += hex;
        } else {
            uri += ch;
        }
    }
    uri += immutable ? "?immutable=1" : "?mode=ro";
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Conn conn(raw);
    if (rc != SQLITE_OK) conn.reset();
    return conn;
}

// Copies every row that still reads. A full scan stops at the first bad page, so after an
// error the rowids are probed one by one until a row reads again, and the scan resumes there.
Salvage SalvageFrom(const fs::path& file) {
    Salvage out;
    // SQLite deletes the log of an empty database on open, even read-only: leave such a set be.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) == 0 || ec) return out;
    // Read-only, so the damaged set stays as found: no checkpoint, no rollback of a journal.
    // A full disk cannot take the index file a read of a logged store needs; without a log
    // the file alone is the whole store, and it is read as a file that cannot change.
    Conn conn;
    bool withSum = false;
    Stmt scan, point;
    const bool noLog = ReadFile(WithSuffix(file, "-wal")).empty();
    for (const bool immutable : {false, true}) {
        if (immutable && !noLog) break;
        scan.reset();
        point.reset();
        conn = OpenReadOnly(file, immutable);
        if (!conn) continue;
        sqlite3* c = conn.get();
        sqlite3_db_config(c, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // A schema entry whose pages are gone (a truncated file) must not hide the others.
        Exec(c, "PRAGMA writable_schema=ON");
        withSum = HasSumColumn(c);
        out.summed = out.summed || withSum;
        if (Prepare(c,
                    withSum ? "SELECT rowid, key, kind, value, sum FROM prefs WHERE rowid >= ?1 "
                              "ORDER BY rowid"
                            : "SELECT rowid, key, kind, value FROM prefs WHERE rowid >= ?1 "
                              "ORDER BY rowid",
                    scan)
                .Ok() &&
            Prepare(c,
                    withSum ? "SELECT key, kind, value, sum FROM prefs WHERE rowid = ?1"
                            : "SELECT key, kind, value FROM prefs WHERE rowid = ?1",
                    point)
                .Ok())
            break;
        scan.reset();
    }
    if (!scan || !point) return out;
    sqlite3* c = conn.get();
    // One read transaction for every query below: a probe per rowid would otherwise take and
    // drop the file's locks each time.
    Exec(c, "BEGIN");

    constexpr sqlite3_int64 kMax = std::numeric_limits<sqlite3_int64>::max();
    const std::optional<sqlite3_int64> last = QueryInt(c, "SELECT max(rowid) FROM prefs");
    // Probing stops after as many rowids as the file could hold rows (a row takes more than 8
    // bytes), in all: a damaged page may claim any last rowid, and the start must not hang.
    std::int64_t probes = static_cast<std::int64_t>(fs::file_size(file, ec) / 8) + 64;
    std::map<sqlite3_int64, RawRow> byRowid;  // rows that failed their sum, for the index
    auto keep = [&](sqlite3_stmt* s, int col, sqlite3_int64 rowid) {
        auto row = DecodeRow(s, col, withSum);
        if (!row) {
            out.complete = false;
            return;
        }
        if (row->sum && *row->sum != prefs_pages::RowSum(row->key, row->value)) {
            out.complete = false;
            byRowid.emplace(rowid, std::move(*row));
            return;
        }
        out.Offer(row->key, {row->value, row->sum.has_value()});
    };

    out.complete = true;
    sqlite3_int64 next = 1;  // this game never writes rowids below 1
    for (;;) {
        sqlite3_bind_int64(scan.get(), 1, next);
        int step;
        bool atEnd = false;
        while ((step = sqlite3_step(scan.get())) == SQLITE_ROW) {
            const sqlite3_int64 rowid = sqlite3_column_int64(scan.get(), 0);
            keep(scan.get(), 1, rowid);
            if (rowid == kMax) {
                atEnd = true;
                break;
            }
            next = std::max(next, rowid + 1);
        }
        sqlite3_reset(scan.get());
        if (atEnd || step == SQLITE_DONE) break;
        out.complete = false;
        const sqlite3_int64 end = last ? *last : kMax;
        bool resumed = false;
        while (!resumed && next <= end && probes-- > 0) {
            sqlite3_bind_int64(point.get(), 1, next);
            if (sqlite3_step(point.get()) == SQLITE_ROW) {
                keep(point.get(), 0, next);
                resumed = true;
            }
            sqlite3_reset(point.get());
            if (next == kMax) break;
            ++next;
        }
        if (!resumed) break;
    }

    // The key index holds a second copy of every key. A row whose own key was damaged proves
    // itself again under the index's copy: its value comes back under that key. Without sums
    // (the former format) nothing can prove it, and a damaged key is left out.
    Stmt index;
    if (!byRowid.empty() &&
        Prepare(c, "SELECT key, rowid FROM prefs INDEXED BY sqlite_autoindex_prefs_1", index)
            .Ok()) {
        while (sqlite3_step(index.get()) == SQLITE_ROW) {
            if (sqlite3_column_type(index.get(), 0) != SQLITE_TEXT) continue;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(index.get(), 0));
            const std::string key(text,
                                  static_cast<std::size_t>(sqlite3_column_bytes(index.get(), 0)));
            const auto row = byRowid.find(sqlite3_column_int64(index.get(), 1));
            if (row == byRowid.end() || !row->second.sum ||
                *row->second.sum != prefs_pages::RowSum(key, row->second.value))
                continue;
            const bool had = out.rows.contains(key) && out.rows.at(key).proven;
            out.Offer(key, {row->second.value, true});
            if (!had) ++out.fromIndex;
        }
    }
    return out;
}

}  // namespace

Salvage SalvageSet(const fs::path& file, bool walDamaged) {
    Salvage out = SalvageFrom(file);
    auto add = [&out](const std::vector<prefs_pages::Row>& rows, bool newer, int& counter) {
        for (const auto& row : rows) {
            const auto it = out.rows.find(row.key);
            const bool had = it != out.rows.end();
            const Candidate before = had ? it->second : Candidate{};
            out.Offer(row.key, {row.value, row.proven}, newer);
            const Candidate& now = out.rows.at(row.key);
            if (!had || !(now.value == before.value) || now.proven != before.proven) ++counter;
        }
    };
    // The log's frames past its damage hold the newest commits: they win over SQLite's read.
    const std::string main = ReadFile(file), wal = ReadFile(WithSuffix(file, "-wal"));
    const std::vector<prefs_pages::Row> walRows = prefs_pages::ScanWal(wal);
    const std::vector<prefs_pages::Row> pageRows = prefs_pages::ScanDatabase(main);
    if (walDamaged) add(walRows, true, out.fromLog);
    // A row that cannot prove itself is taken only from a store of the former format, which
    // has no sums at all: in one with sums it is a damaged row (its sum read as NULL, or the
    // schema's text damaged so that SQLite reads the table without its sum column).
    out.summed = out.summed || SummedFormat(main, wal, &pageRows, &walRows);
    const bool unproven = std::any_of(out.rows.begin(), out.rows.end(),
                                      [](const auto& row) { return !row.second.proven; });
    if (!out.complete || (out.summed && unproven)) {
        add(walRows, false, out.fromPages);
        add(pageRows, false, out.fromPages);
    }
    if (out.summed) std::erase_if(out.rows, [](const auto& row) { return !row.second.proven; });
    return out;
}

bool SummedFormat(const std::string& main, const std::string& wal,
                  const std::vector<prefs_pages::Row>* pageRows,
                  const std::vector<prefs_pages::Row>* walRows) {
    // The schema's text is on the first page and in the log's copy of it; a proven row on any
    // page says so too, when that text is damaged.
    for (const std::string* bytes : {&main, &wal})
        if (bytes->find("sum INTEGER") != std::string::npos) return true;
    auto proven = [](const std::vector<prefs_pages::Row>& rows) {
        return std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.proven; });
    };
    return proven(pageRows ? *pageRows : prefs_pages::ScanDatabase(main)) ||
           proven(walRows ? *walRows : prefs_pages::ScanWal(wal));
}

Preferences::Values ReadWithoutWriting(const fs::path& file) {
    Preferences::Values values;
    for (const char* uri : {"file:%s?mode=ro", "file:%s?immutable=1"}) {
        std::string name;
        for (const char ch : file.string()) {
            // The path goes into a URI: escape what the URI gives a meaning to.
            if (ch == '%' || ch == '?' || ch == '#') {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(ch));
                name += hex;
            } else {
                name += ch;
            }
        }
        std::string full(uri);
        full.replace(full.find("%s"), 2, name);
        sqlite3* raw = nullptr;
        const int rc =
            sqlite3_open_v2(full.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        Conn conn(raw);
        if (rc != SQLITE_OK) continue;
        sqlite3* c = conn.get();
        const bool withSum = HasSumColumn(c);
        // A table that SQLite reads without its sums in a store that has them: a damaged schema.
        if (!withSum && SummedFormat(ReadFile(file), ReadFile(WithSuffix(file, "-wal"))))
            return values;
        Stmt s;
        if (!Prepare(c,
                     withSum ? "SELECT key, kind, value, sum FROM prefs"
                             : "SELECT key, kind, value FROM prefs",
                     s)
                 .Ok())
            continue;
        Preferences::Values read;
        int step;
        while ((step = sqlite3_step(s.get())) == SQLITE_ROW)
            if (auto row = DecodeRow(s.get(), 0, withSum);
                row &&
                (!withSum || (row->sum && *row->sum == prefs_pages::RowSum(row->key, row->value))))
                read.insert_or_assign(std::move(row->key), row->value);
        if (step != SQLITE_DONE) continue;
        values = std::move(read);
        // An immutable read ignores the log: its committed frames are newer.
        if (std::string_view(uri).find("immutable") != std::string_view::npos)
            for (const auto& row : prefs_pages::ScanWal(ReadFile(WithSuffix(file, "-wal"))))
                if (row.proven) values.insert_or_assign(row.key, row.value);
        return values;
    }
    return values;
}

bool StageSalvage(const fs::path& file, const Preferences::Values& values,
                  const std::string& salvagedFrom, std::string* error) {
    const fs::path temp = SalvageTemp(file);
    RemoveSet(temp);
    bool ok = false;
    {
        Attempt a = OpenStore(temp);
        if (a.health != Health::Ok) {
            *error = a.reason;
        } else {
            Changes all;
            all.sets.insert(values.begin(), values.end());
            if (!salvagedFrom.empty()) all.salvagedFiles.insert(salvagedFrom);
            const Result r = Commit(*a.db, all);
            ok = r.Ok();
            if (!ok) *error = r.message;
        }
        // Closing checkpoints the log into the file (synced) and removes it.
    }
    if (ok && (Exists(WithSuffix(temp, "-wal")) || Exists(WithSuffix(temp, "-journal")))) {
        ok = false;
        *error = "its log was not folded into the file";
    }
    if (ok) {
        Step("salvage written");
        const int err = RenameNoReplace(temp, SalvageReady(file));
        ok = err == 0;
        if (!ok) *error = std::strerror(err);
        SyncDir(file.parent_path());
    }
    if (!ok) RemoveSet(temp);
    return ok;
}

}  // namespace furrow::prefs_store
