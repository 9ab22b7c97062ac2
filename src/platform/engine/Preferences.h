#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace furrow {

// The game's key-value preferences. Each case-sensitive key holds a 32-bit int or a 32-bit
// float; reading a key with the other type gives the default. Reads come from memory, and every
// write is committed to the file before it returns, so there is no save step. Main thread only.
//
// A damaged file is never deleted: whatever can still be read from it and its log is written to
// a fresh file beside it, then it is renamed with its -wal and -shm files to
// "<file>.damaged-<UTC YYYYMMDDTHHMMSSZ>[-n]" and the fresh file takes its name; play goes on
// with defaults for the rest. A recovery that a kill interrupts goes on at the next start.
class Preferences {
public:
    // How the store came up, so the game can tell the player.
    struct OpenInfo {
        bool persistent = false;  // false: the file is unusable; changes last this session only
        bool wal = false;         // the file runs with a write-ahead log
        std::filesystem::path movedAside;  // where a damaged file went; empty when none was
        int salvagedKeys = 0;              // keys recovered from the damaged file
    };

    // Never returns null and never throws for a bad file: damage and fallbacks are logged.
    static std::unique_ptr<Preferences> Open(const std::filesystem::path& file);
    // A store with no file: values last as long as it does (tools, and worlds given no store).
    static std::unique_ptr<Preferences> InMemory();

    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    int GetInt(const std::string& key, int def) const;
    float GetFloat(const std::string& key, float def) const;
    void SetInt(const std::string& key, int v);
    void SetFloat(const std::string& key, float v);
    bool HasKey(const std::string& key) const;
    void DeleteAll();

    // Values that belong together (coins and ownership, coins and progress): every write made
    // while a Batch lives is committed in one transaction when the last open Batch ends, so a
    // killed process keeps all of them or none. Reads see the new values at once.
    class [[nodiscard]] Batch {
    public:
        explicit Batch(Preferences& prefs) : prefs_(prefs) { ++prefs_.batchDepth_; }
        ~Batch() { prefs_.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Preferences& prefs_;
    };

    const OpenInfo& Info() const { return info_; }

    // Called at each step of a recovery ("salvaged", "salvage written", "salvage ready",
    // "moved aside", "salvage in place"): the fault tests kill the process there. Null in play.
    static void SetStepHook(void (*hook)(const char* step));

    // Changes kept in memory that the file lacks because a write failed (disk full, read-only
    // medium). Every later write retries them.
    int UnsavedChanges() const;

    // Durable (the default) syncs every commit to the disk. Relaxed only survives a crash of the
    // game, not of the machine: for measurements, not for play.
    void SetDurable(bool durable);

    enum class Kind : std::uint8_t { Int = 0, Float = 1 };
    // An int as its two's-complement bits or a float as its IEEE bits: exact for -0 and NaN.
    struct Value {
        Kind kind;
        std::uint32_t bits;
        bool operator==(const Value&) const = default;
    };
    using Values = std::unordered_map<std::string, Value>;

    // Called after every write that changes a value (DeleteAll: an empty key), committed or
    // not yet: run traces for the soak harnesses.
    void SetWriteObserver(std::function<void(const std::string& key, Value value)> observer) {
        observer_ = std::move(observer);
    }
    // Called after every commit that reached the file: the browser build copies the file to
    // the page's persistent storage then.
    void SetCommitObserver(std::function<void()> observer) {
        commitObserver_ = std::move(observer);
    }

private:
    struct Db;

    Preferences();
    void Set(const std::string& key, Value v);
    bool Flush(const std::string& what);
    void RecoverDamaged(const std::string& reason);
    void EndBatch();

    std::filesystem::path file_;
    OpenInfo info_;
    Values values_;
    std::unique_ptr<Db> db_;  // null for an in-memory store
    std::unordered_set<std::string> unsaved_;
    bool unsavedClear_ = false;  // a DeleteAll the file has not seen yet
    int batchDepth_ = 0;         // open Batches; writes wait for the last to end
    std::function<void(const std::string&, Value)> observer_;
    std::function<void()> commitObserver_;
};

}  // namespace furrow
