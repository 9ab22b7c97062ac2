#pragma once

// Kills a child process in the middle of the game's own writes: an SQLite file layer, made the
// default in the child, hands every call to the platform's layer and sends the process SIGKILL
// right after the n-th sync once armed. Syncs are where commits become durable, so sweeping n
// kills the child after every commit (and header write) that a flow makes in turn.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>

namespace furrow::test {

namespace kill_at_sync {

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
};

inline sqlite3_vfs* g_real = nullptr;
inline sqlite3_vfs g_shim;
inline int g_syncsLeft = -1;  // < 0: not armed

// Every change to a file (write, truncation, sync, deletion) is also a step; with
// g_killBeforeStep >= 0 the process is killed just before that step. The store's fault table
// sweeps it over every step of a write and of a recovery.
// With g_failFromStep >= 0 that step and every one after it fails instead, as on a disk that
// has filled up: the full-disk table sweeps that.
inline std::atomic<int> g_steps = 0;
inline int g_killBeforeStep = -1;
inline std::atomic<int> g_failFromStep = -1;
// Milliseconds every write waits before it reaches the file: a slow phone's storage, so that a
// commit is still under way when the main thread goes on.
inline std::atomic<int> g_writeDelayMs = 0;
// False when the step must fail.
inline bool Step() {
    const int step = g_steps++;
    if (step == g_killBeforeStep) kill(getpid(), SIGKILL);
    return g_failFromStep < 0 || step < g_failFromStep;
}

inline sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<ShimFile*>(f)->real;
}

inline const sqlite3_io_methods* Methods() {
    static const sqlite3_io_methods methods = {
        3,
        [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
        [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return Real(f)->pMethods->xRead(Real(f), b, n, o);
        },
        [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            if (!Step()) return SQLITE_FULL;
            if (g_writeDelayMs > 0) usleep(static_cast<useconds_t>(g_writeDelayMs) * 1000);
            return Real(f)->pMethods->xWrite(Real(f), b, n, o);
        },
        [](sqlite3_file* f, sqlite3_int64 size) {
            if (!Step()) return SQLITE_IOERR_TRUNCATE;
            return Real(f)->pMethods->xTruncate(Real(f), size);
        },
        [](sqlite3_file* f, int flags) {
            if (!Step()) return SQLITE_IOERR_FSYNC;
            const int rc = Real(f)->pMethods->xSync(Real(f), flags);
            if (g_syncsLeft > 0 && --g_syncsLeft == 0) kill(getpid(), SIGKILL);
            return rc;
        },
        [](sqlite3_file* f, sqlite3_int64* size) {
            return Real(f)->pMethods->xFileSize(Real(f), size);
        },
        [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
        [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
        [](sqlite3_file* f, int* out) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
        },
        [](sqlite3_file* f, int op, void* arg) {
            return Real(f)->pMethods->xFileControl(Real(f), op, arg);
        },
        [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
        [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
        [](sqlite3_file* f, int region, int size, int extend, void volatile** p) {
            return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, p);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
            return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
        },
        [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
        [](sqlite3_file* f, int deleteFlag) {
            return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
        },
        [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return Real(f)->pMethods->xFetch(Real(f), o, n, p);
        },
        [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return Real(f)->pMethods->xUnfetch(Real(f), o, p);
        },
    };
    return &methods;
}

inline int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    const int rc = g_real->xOpen(g_real, name, shim->real, flags, outFlags);
    shim->base.pMethods = shim->real->pMethods ? Methods() : nullptr;
    return rc;
}

inline int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    if (!Step()) return SQLITE_IOERR_DELETE;
    return g_real->xDelete(g_real, name, syncDir);
}

// Makes the shim the default file layer of this process (once).
inline void Install() {
    if (g_real) return;
    g_real = sqlite3_vfs_find(nullptr);
    g_shim = *g_real;
    g_shim.zName = "kill-at-sync";
    g_shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_real->szOsFile;
    g_shim.xOpen = Open;
    g_shim.xDelete = Delete;
    g_shim.pNext = nullptr;
    sqlite3_vfs_register(&g_shim, 1);
}

}  // namespace kill_at_sync

enum class ChildEnd { KilledAtSync, Finished, Failed };

// Runs body in a child process. The body sets up (opening the store, building the world),
// calls arm() just before the writes under test, then makes them. The child is killed after
// the syncs-th sync from arm() on; one whose body returns first is killed by the parent.
inline ChildEnd RunKilledChild(int syncs,
                               const std::function<void(const std::function<void()>& arm)>& body) {
    int fds[2];
    if (pipe(fds) != 0) return ChildEnd::Failed;
    const pid_t pid = fork();
    if (pid < 0) return ChildEnd::Failed;
    if (pid == 0) {
        close(fds[0]);
        kill_at_sync::Install();
        char done = 'f';
        try {
            body([syncs] { kill_at_sync::g_syncsLeft = syncs; });
            done = 'y';
        } catch (...) {
        }
        if (write(fds[1], &done, 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(fds[1]);
    char got = 0;
    const ssize_t n = read(fds[0], &got, 1);
    close(fds[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (n == 1) return got == 'y' ? ChildEnd::Finished : ChildEnd::Failed;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? ChildEnd::KilledAtSync
                                                              : ChildEnd::Failed;
}

}  // namespace furrow::test
