#include "platform/engine/Preferences.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/PrefsPages.h"
#include "platform/engine/PrefsStore.h"

namespace furrow {

namespace fs = std::filesystem;
using namespace prefs_store;

namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Another copy of the game on the same folder would overwrite this one's values with the ones
// it read at its start. -1 with *otherCopy when another process holds the folder; -1 alone
// when it cannot be locked at all (the game then goes on unlocked).
int LockFolder(const fs::path& dir, bool* otherCopy) {
#ifdef __EMSCRIPTEN__
    (void)dir;
    (void)otherCopy;
    return -1;  // the page keeps one writer across tabs itself
#else
    std::error_code ec;
    if (!dir.empty()) fs::create_directories(dir, ec);
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno == EWOULDBLOCK) *otherCopy = true;
    ::close(fd);
    return -1;
#endif
}

bool WalDamage(const fs::path& file, std::string* reason) {
    const fs::path wal = WithSuffix(file, "-wal");
    if (!Exists(wal)) return false;
    const prefs_pages::WalCheck check = prefs_pages::CheckWal(ReadFile(wal));
    if (!check.Damaged()) return false;
    *reason = check.badHeader ? "its write-ahead log has a damaged header over " +
                                    std::to_string(check.frames) + " frame(s)"
                              : "its write-ahead log has " + std::to_string(check.lostCommits) +
                                    " commit(s) past a damaged frame, which would be dropped (" +
                                    std::to_string(check.replayed) + " of " +
                                    std::to_string(check.frames) + " frames replay)";
    return true;
}

// A recovery that a kill interrupted goes on from where it stopped: an incomplete salvage is
// dropped (the damaged set still holds everything), a ready one replaces what is left of the
// damaged set, which is moved aside first.
void ResumeRecovery(const fs::path& file) {
    if (Exists(SalvageTemp(file))) RemoveSet(SalvageTemp(file));
    if (!Exists(SalvageReady(file))) return;
    const bool leftovers = std::any_of(std::begin(kSuffixes), std::end(kSuffixes),
                                       [&](const char* s) { return Exists(WithSuffix(file, s)); });
    if (leftovers) {
        std::string error = "no free name";
        const auto name = FreeAsideName(file);
        const auto moved = name ? MoveAside(file, *name, &error) : std::nullopt;
        if (!moved) {
            Log::Error("Preferences: cannot finish the recovery of " + file.string() +
                       " (moving the damaged file aside: " + error + ")");
            return;
        }
        Log::Warning("Preferences: finishing an interrupted recovery of " + file.string() +
                     "; moved what was left of the damaged file to " + moved->string());
    }
    if (const int err = RenameNoReplace(SalvageReady(file), file); err != 0) {
        Log::Error("Preferences: cannot finish the recovery of " + file.string() + " (" +
                   std::strerror(err) + ")");
        return;
    }
    SyncDir(file.parent_path());
    Log::Info("Preferences: finished an interrupted recovery of " + file.string() +
              " with the keys salvaged before");
}

}  // namespace

// Commits what the main thread hands over. On the desktop it runs on a thread of its own, so a
// durable commit (a sync of the disk, milliseconds on a phone) never lands inside a frame; the
// main thread only merges the change into a queue. Everything here is guarded by m, except the
// connection, which only Attempt uses and only while busy.
struct Preferences::Writer {
    struct Outcome {
        bool ok = false;
        bool wrote = false;
        long long writes = 0;
        std::string error;
    };

    std::mutex m;
    std::condition_variable wake, idle;
    Changes queued;  // handed over and not yet written, or kept after a failure
    int inflight = 0;
    std::uint64_t handed = 0, tried = 0;
    long long writesHanded = 0;
    bool busy = false, stop = false, durable = true;
    std::vector<Outcome> outcomes;
    std::unique_ptr<Db> db;  // null while the file cannot be opened
    std::string downReason;
    bool threaded = false;
    std::thread thread;

    // The writes of the last hand-over: a retry of what failed claims no more than those (the
    // writes of an open Batch are made but not handed yet).
    long long Handed() {
        std::lock_guard lock(m);
        return writesHanded;
    }

    void Hand(Changes c, long long writes) {
        {
            std::lock_guard lock(m);
            queued.Then(std::move(c));
            writesHanded = writes;
            ++handed;
        }
        if (threaded)
            wake.notify_one();
        else
            Attempt();
    }

    // Writes everything queued in one transaction; on failure puts it back under newer changes.
    void Attempt() {
        std::unique_lock lock(m);
        if (tried == handed) return;
        Changes take = std::move(queued);
        queued = {};
        const std::uint64_t gen = handed;
        const long long writes = writesHanded;
        inflight = take.Count();
        busy = true;
        Db* d = db.get();
        const bool durableNow = durable;
        const std::string down = downReason;
        lock.unlock();
        Result r;
        if (!take.Empty()) {
            if (!d) {
                r = {SQLITE_CANTOPEN, down};
            } else {
                r = prefs_store::SetDurable(*d, durableNow);
                if (r.Ok()) r = Commit(*d, take);
            }
        }
        lock.lock();
        busy = false;
        inflight = 0;
        tried = gen;
        if (!r.Ok()) {
            take.Then(std::move(queued));
            queued = std::move(take);
        }
        outcomes.push_back({r.Ok(), !take.Empty() && r.Ok(), writes, r.message});
        idle.notify_all();
    }

    void Loop() {
        std::unique_lock lock(m);
        for (;;) {
            wake.wait(lock, [this] { return stop || handed > tried; });
            if (handed > tried) {
                lock.unlock();
                Attempt();
                lock.lock();
            } else if (stop) {
                return;
            }
        }
    }

    void WaitIdle() {
        std::unique_lock lock(m);
        idle.wait(lock, [this] { return tried == handed && !busy; });
    }

    // The connection, once the writer is idle.
    void SetDb(std::unique_ptr<Db> next) {
        WaitIdle();
        std::lock_guard lock(m);
        db = std::move(next);
    }
};

Preferences::Preferences() : pending_(std::make_unique<Changes>()) {}

Preferences::~Preferences() {
    if (!writer_) return;
    Retry();
    if (writer_->thread.joinable()) {
        {
            std::lock_guard lock(writer_->m);
            writer_->stop = true;
        }
        writer_->wake.notify_one();
        writer_->thread.join();
    }
    if (UnsavedChanges() > 0)
        Log::Error("Preferences: closing " + file_.string() + " with " +
                   std::to_string(UnsavedChanges()) + " change(s) unsaved (" + lastError_ + ")");
    writer_->db.reset();  // closing folds the log into the file
    if (lockFd_ >= 0) ::close(lockFd_);
}

std::unique_ptr<Preferences> Preferences::InMemory() {
    return std::unique_ptr<Preferences>(new Preferences());
}

void Preferences::SetStepHook(void (*hook)(const char* step)) {
    g_stepHook = hook;
}

// Values read back from a damaged set that are plausible, with a count of those that are not.
static Preferences::Values Checked(const Salvage& salvage, const Preferences::Options& options,
                                   int* refused) {
    Preferences::Values out;
    for (const auto& [key, candidate] : salvage.rows) {
        if (options.salvageCheck && !options.salvageCheck(key, candidate.value)) {
            ++*refused;
            continue;
        }
        out.emplace(key, candidate.value);
    }
    return out;
}

std::unique_ptr<Preferences> Preferences::Open(const fs::path& file) {
    return Open(file, Options{});
}

std::unique_ptr<Preferences> Preferences::Open(const fs::path& file, Options options) {
    std::unique_ptr<Preferences> prefs(new Preferences());
    Preferences& p = *prefs;
    p.file_ = file;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    options.writerThread = false;
#endif
    p.options_ = std::move(options);

    bool otherCopy = false;
    p.lockFd_ = LockFolder(file.parent_path(), &otherCopy);
    if (otherCopy) {
        p.info_.otherCopy = true;
        p.info_.problem = "another copy of the game is using " + file.parent_path().string();
        Log::Warning("Preferences: " + p.info_.problem + "; its store is left alone");
        return prefs;
    }
    p.writer_ = std::make_unique<Writer>();
    p.writer_->threaded = p.options_.writerThread;

    ResumeRecovery(file);
    std::string reason;
    const bool walDamaged = WalDamage(file, &reason);
    if (!walDamaged) reason = CompanionProblem(file);
    if (reason.empty()) {
        Attempt a = OpenStore(file);
        if (a.health == Health::Ok) {
            p.writer_->db = std::move(a.db);
            p.values_ = std::move(a.values);
            p.info_.persistent = true;
            p.info_.wal = a.wal;
            p.AdoptAsideSets({a.salvagedFiles.begin(), a.salvagedFiles.end()});
        } else if (a.health == Health::Unusable) {
            // A read-only disk still shows what the store holds; writes wait for a retry.
            // The check could not run (a full disk cannot take the log's index file), so a
            // damaged row may be among them: what salvage proves sound fills the gaps.
            p.values_ = ReadWithoutWriting(file);
            if (p.values_.empty()) p.values_ = std::move(a.values);
            int refused = 0;
            for (const auto& [key, value] : Checked(SalvageSet(file, false), p.options_, &refused))
                p.values_.emplace(key, value);
            p.downReason_ = p.info_.problem = "cannot use " + file.string() + " (" + a.reason + ")";
            Log::Error("Preferences: " + p.info_.problem + "; read " +
                       std::to_string(p.values_.size()) +
                       " keys from it, and changes stay in memory until it can be written");
        } else {
            reason = a.reason;
        }
    }
    if (!reason.empty()) p.RecoverDamaged(reason, walDamaged);
    p.writer_->downReason = p.downReason_;
    p.lastBringUp_ = SteadySeconds();
    if (p.writer_->threaded) p.writer_->thread = std::thread([w = p.writer_.get()] { w->Loop(); });
    p.Poll();
    return prefs;
}

void Preferences::RecoverDamaged(const std::string& reason, bool walDamaged) {
    const bool atOpen = !recoveryPending_;
    Salvage salvage = SalvageSet(file_, walDamaged);
    int refused = 0;
    Values found = Checked(salvage, options_, &refused);
    Step("salvaged");
    // The salvage reaches the disk before the damaged file leaves its name, so that a kill at
    // any point leaves either the damaged set or the salvage under the store's name; and a disk
    // too full for the salvage leaves the damaged file where it is, for a later start.
    std::string error = "no free name";
    const std::optional<fs::path> aside = FreeAsideName(file_);
    const bool staged = aside && StageSalvage(file_, found, aside->filename().string(), &error);
    Step("salvage ready");
    if (atOpen) {
        info_.salvagedKeys = static_cast<int>(found.size());
        info_.refusedKeys = refused;
        values_ = found;
    }
    auto stayPending = [&](const std::string& why) {
        recoveryPending_ = true;
        downReason_ = info_.problem = file_.string() + " is damaged and " + why;
        if (writer_) writer_->downReason = downReason_;
        Log::Error("Preferences: " + file_.string() + " is damaged (" + reason + ") and " + why +
                   "; it stays where it is, and this session's " + std::to_string(found.size()) +
                   " salvaged keys and changes stay in memory");
    };
    if (!staged) return stayPending("its salvage cannot be written (" + error + ")");

    const std::optional<fs::path> moved = MoveAside(file_, *aside, &error);
    if (!moved) {
        RemoveSet(SalvageReady(file_));
        return stayPending("cannot be moved aside (" + error + ")");
    }
    Step("moved aside");
    SyncDir(file_.parent_path());
    info_.movedAside = *moved;
    Log::Warning("Preferences: " + file_.string() + " is damaged (" + reason + "); moved it to " +
                 moved->string());
    std::string how;
    if (salvage.fromIndex) how += "; " + std::to_string(salvage.fromIndex) + " from the key index";
    if (salvage.fromPages) how += "; " + std::to_string(salvage.fromPages) + " from its pages";
    if (salvage.fromLog)
        how += "; " + std::to_string(salvage.fromLog) + " from log frames past the damage";
    if (refused) how += "; " + std::to_string(refused) + " left out as out of range";
    Log::Info("Preferences: salvaged " + std::to_string(found.size()) + " keys from " +
              moved->string() + how + (salvage.complete ? "" : "; the rest could not be read"));

    // From here the salvage is on the disk; what fails now is finished by a later start.
    if (const int err = RenameNoReplace(SalvageReady(file_), file_); err != 0)
        return stayPending("its salvage cannot be put in place (" +
                           std::string(std::strerror(err)) + ")");
    SyncDir(file_.parent_path());
    Step("salvage in place");

    Attempt fresh = OpenStore(file_);
    if (fresh.health != Health::Ok) {
        downReason_ = info_.problem =
            "cannot open the recovered " + file_.string() + " (" + fresh.reason + ")";
        if (writer_) writer_->downReason = downReason_;
        Log::Error("Preferences: " + info_.problem + "; changes stay in memory until it can be");
        recoveryPending_ = false;
        return;
    }
    recoveryPending_ = false;
    downReason_.clear();
    info_.persistent = true;
    info_.wal = fresh.wal;
    // What the staged file lacks (nothing, unless it changed under us) is written now.
    Changes missing;
    if (atOpen)
        for (const auto& [key, value] : values_) {
            const auto it = fresh.values.find(key);
            if (it == fresh.values.end() || !(it->second == value)) missing.sets[key] = value;
        }
    writer_->SetDb(std::move(fresh.db));
    if (!missing.Empty()) writer_->Hand(std::move(missing), writer_->Handed());
    AdoptAsideSets({fresh.salvagedFiles.begin(), fresh.salvagedFiles.end()});
}

// A moved-aside set that the store has no record of was never salvaged into it (an earlier
// build emptied the store on a full disk that way). Its keys that the store lacks come back;
// a key the store holds is newer than anything in the set.
void Preferences::AdoptAsideSets(const std::vector<std::string>& known) {
    for (const fs::path& base : AsideSets(file_)) {
        const std::string name = base.filename().string();
        if (std::find(known.begin(), known.end(), name) != known.end()) continue;
        std::string walReason;
        const Salvage salvage = SalvageSet(base, WalDamage(base, &walReason));
        int refused = 0;
        Changes adopt;
        for (const auto& [key, value] : Checked(salvage, options_, &refused)) {
            if (values_.contains(key)) continue;
            values_.emplace(key, value);
            adopt.sets.emplace(key, value);
        }
        adopt.salvagedFiles.insert(name);
        info_.salvagedKeys += adopt.Count();
        Log::Info("Preferences: " + base.string() + " was moved aside but never salvaged; " +
                  std::to_string(adopt.Count()) + " of its keys were missing here and are back" +
                  (refused ? "; " + std::to_string(refused) + " left out as out of range" : ""));
        writer_->Hand(std::move(adopt), writer_->Handed());
    }
}

bool Preferences::BringUp() {
    lastBringUp_ = SteadySeconds();
    if (writer_->db) return true;
    if (recoveryPending_) {
        std::string reason;
        const bool walDamaged = WalDamage(file_, &reason);
        ResumeRecovery(file_);
        if (Exists(file_) && !Exists(SalvageReady(file_))) {
            if (reason.empty()) reason = "found at the start";
            RecoverDamaged(reason, walDamaged);
            return writer_->db != nullptr;
        }
    }
    Attempt a = OpenStore(file_);
    if (a.health != Health::Ok) return false;
    recoveryPending_ = false;
    downReason_.clear();
    info_.problem.clear();
    writer_->SetDb(std::move(a.db));
    Log::Info("Preferences: " + file_.string() + " can be written again");
    return true;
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
        if (it->second == v) {
            // Sliders write every frame; a value already handed over needs no commit. While
            // writes fail, any write is the cue to try again.
            if (failing_ && batchDepth_ == 0) Hand();
            return;
        }
        it->second = v;
    }
    ++writes_;
    if (observer_) observer_(key, v);
    if (!writer_) return;
    pending_->sets.insert_or_assign(key, v);
    if (batchDepth_ == 0) Hand();
}

void Preferences::DeleteAll() {
    values_.clear();
    ++writes_;
    if (observer_) observer_({}, Value{});
    if (!writer_) return;
    pending_->clear = true;
    pending_->sets.clear();
    if (batchDepth_ == 0) Hand();
}

void Preferences::EndBatch() {
    if (--batchDepth_ > 0 || !writer_) return;
    if (!pending_->Empty()) Hand();
}

void Preferences::Hand() {
    if (!writer_->db && SteadySeconds() - lastBringUp_ >= 1.0) BringUp();
    Changes c = std::move(*pending_);
    *pending_ = {};
    writer_->Hand(std::move(c), writes_);
    if (!writer_->threaded) Poll();
}

int Preferences::UnsavedChanges() const {
    if (!writer_) return 0;
    std::lock_guard lock(writer_->m);
    return pending_->Count() + writer_->queued.Count() + writer_->inflight;
}

bool Preferences::Sync() {
    if (!writer_) return true;
    if (writer_->threaded) writer_->WaitIdle();
    Poll();
    return UnsavedChanges() == 0;
}

bool Preferences::Retry() {
    if (!writer_) return true;
    if (!writer_->db) BringUp();
    bool again = false;
    {
        std::lock_guard lock(writer_->m);
        again = !writer_->queued.Empty();
    }
    if (again) writer_->Hand({}, writer_->Handed());
    return Sync();
}

void Preferences::SetDurable(bool durable) {
    if (!writer_) return;
    std::lock_guard lock(writer_->m);
    writer_->durable = durable;
}

void Preferences::Poll() {
    if (!writer_) return;
    std::vector<Writer::Outcome> outcomes;
    {
        std::lock_guard lock(writer_->m);
        outcomes.swap(writer_->outcomes);
    }
    for (const Writer::Outcome& o : outcomes) {
        if (o.ok) {
            if (failing_) {
                failing_ = false;
                lastError_.clear();
                Log::Info("Preferences: saved to " + file_.string() + " after all");
            }
            if (o.wrote && commitObserver_) commitObserver_();
        } else {
            lastError_ = o.error;
            if (!failing_)
                Log::Error("Preferences: could not save to " + file_.string() + " (" + o.error +
                           "); " + std::to_string(UnsavedChanges()) +
                           " change(s) kept in memory, retried with the next write, the next "
                           "scene and the exit");
            failing_ = true;
        }
        Report(o.ok, o.writes, o.error);
    }
}

void Preferences::Report(bool saved, long long writes, const std::string& error) {
    const SaveReport report{saved, writes, error};
    for (const auto& observer : saveObservers_) observer(report);
}

}  // namespace furrow
