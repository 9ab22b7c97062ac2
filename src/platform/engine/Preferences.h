#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace furrow {

namespace prefs_store {
struct Changes;
}

// The game's key-value preferences. Each case-sensitive key holds a 32-bit int or a 32-bit
// float; reading a key with the other type gives the default. Reads come from memory; every
// write is handed at once to a writer that commits it durably (on a thread of its own on the
// desktop, so that a sync never stalls a frame), and there is no save step. Main thread only.
//
// A write that fails (a full or read-only disk) stays in memory and counts as unsaved until a
// later attempt lands: the next write, the next scene, the exit. Every row carries a checksum.
//
// One copy of the game per data folder: Open takes an exclusive flock on the store's folder.
// The kernel drops it when the process ends however it ends, so a killed copy never leaves a
// stale lock, and the folder itself is locked (no lock file), which works on a read-only disk.
//
// A damaged file is never deleted: whatever can still be read from it and its log, and proves
// sound, is written to a fresh file beside it; then it is renamed with its -wal and -shm files
// to "<file>.damaged-<UTC YYYYMMDDTHHMMSSZ>[-n]" and the fresh file takes its name. When the
// fresh file cannot be written (a full disk) the damaged one stays where it is and is recovered
// at a later start. A recovery that a kill interrupts goes on at the next start, and a
// moved-aside file whose salvage never reached the store is salvaged then too.
class Preferences {
public:
    enum class Kind : std::uint8_t { Int = 0, Float = 1 };
    // An int as its two's-complement bits or a float as its IEEE bits: exact for -0 and NaN.
    struct Value {
        Kind kind;
        std::uint32_t bits;
        bool operator==(const Value&) const = default;
    };
    using Values = std::unordered_map<std::string, Value>;

    // How the store came up, so the game can tell the player.
    struct OpenInfo {
        bool persistent = false;  // false: writes cannot reach the file now (they stay unsaved)
        bool wal = false;         // the file runs with a write-ahead log
        bool otherCopy = false;   // another process holds the folder; nothing was read
        std::filesystem::path movedAside;  // where a damaged file went; empty when none was
        int salvagedKeys = 0;              // keys recovered from a damaged file
        int refusedKeys = 0;               // salvaged values out of their range, left out
        std::string problem;               // why the store is not persistent, when it is not
    };

    struct Options {
        // Whether a value read back from a damaged file is plausible (coins not negative, a
        // flag 0 or 1); one that is not is left out. Null: every value is.
        std::function<bool(const std::string& key, Value value)> salvageCheck;
        // Commit on a thread of its own. Off: every commit runs inside the write that makes it
        // (a browser without threads).
        bool writerThread = true;
    };

    // Never returns null and never throws for a bad file: damage and fallbacks are logged.
    static std::unique_ptr<Preferences> Open(const std::filesystem::path& file);
    static std::unique_ptr<Preferences> Open(const std::filesystem::path& file, Options options);
    // A store with no file: values last as long as it does (tools, and worlds given no store).
    static std::unique_ptr<Preferences> InMemory();

    // Tries once more to save what is unsaved, then closes the file.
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

    // Changes that are not known to be on the disk: being written, or kept after a failed
    // write. Does not wait.
    int UnsavedChanges() const;
    // Waits until every change made so far has been tried once; true when none is unsaved.
    bool Sync();
    // Tries now to save what a failed write left unsaved (and to bring up a store that could
    // not be opened), then waits as Sync does. The game calls it at each scene change and at
    // the exit.
    bool Retry();
    // Why the last write failed; empty once a later one succeeded.
    const std::string& LastError() const { return lastError_; }
    // Once a frame: hands the writer's outcomes to the observers, on the main thread.
    void Poll();

    // Durable (the default) syncs every commit to the disk. Relaxed only survives a crash of the
    // game, not of the machine: for measurements, not for play.
    void SetDurable(bool durable);

    // Called at each step of a recovery ("salvaged", "salvage written", "salvage ready",
    // "moved aside", "salvage in place"): the fault tests kill the process there. Null in play.
    static void SetStepHook(void (*hook)(const char* step));

    // Called after every write that changes a value (DeleteAll: an empty key), committed or
    // not yet: run traces for the soak harnesses. The writes are counted from 1 in this order.
    void SetWriteObserver(std::function<void(const std::string& key, Value value)> observer) {
        observer_ = std::move(observer);
    }
    // Called on the main thread after every commit that reached the file: the browser build
    // copies the file to the page's persistent storage then.
    void SetCommitObserver(std::function<void()> observer) {
        commitObserver_ = std::move(observer);
    }
    // What became of the writes, on the main thread: saved says that every write up to the
    // writes-th (as the write observer counts them) is on the disk; error is empty then, and
    // tells why otherwise. Called for the first failure after a success (or the start), and
    // for the first success after a failure.
    struct SaveReport {
        bool saved = false;
        long long writes = 0;
        std::string error;
    };
    void AddSaveObserver(std::function<void(const SaveReport&)> observer) {
        saveObservers_.push_back(std::move(observer));
    }

private:
    struct Writer;

    Preferences();
    void Set(const std::string& key, Value v);
    void Hand();
    void EndBatch();
    bool BringUp();
    void RecoverDamaged(const std::string& reason, bool walDamaged);
    void AdoptAsideSets(const std::vector<std::string>& known);
    void Report(bool saved, long long writes, const std::string& error);

    std::filesystem::path file_;
    Options options_;
    OpenInfo info_;
    Values values_;
    std::unique_ptr<Writer> writer_;                 // null for a store with no file
    std::unique_ptr<prefs_store::Changes> pending_;  // made in an open Batch, not yet handed
    std::string downReason_;                         // why the file is not open, while it is not
    bool recoveryPending_ = false;  // the file is damaged and its recovery could not finish
    double lastBringUp_ = -1.0;     // steady seconds of the last attempt to open the file
    bool failing_ = false;          // the last outcome was a failure
    std::string lastError_;
    long long writes_ = 0;  // writes made, as the observer counts them
    int batchDepth_ = 0;    // open Batches; writes wait for the last to end
    int lockFd_ = -1;       // the folder's lock
    std::function<void(const std::string&, Value)> observer_;
    std::function<void()> commitObserver_;
    std::vector<std::function<void(const SaveReport&)>> saveObservers_;
};

}  // namespace furrow
