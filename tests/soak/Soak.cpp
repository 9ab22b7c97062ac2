// Soak harnesses that drive the real furrow executable from outside.
//
//   furrow-soak monkey FURROW --seeds N --frames F [--assets DIR] [--first-seed S]
//       Random taps, holds, drags and keys (seeded) in every scene of the build list and every
//       scene file under assets/scenes. Each run must end cleanly (no sanitizer report), and
//       its trace must show coins never negative, progress and owned vehicles never falling,
//       and at most one end screen (win or fail) per level played.
//   furrow-soak kill --kills K [--max-delay S|auto] [--seed S] -- FURROW ARGS...
//       Runs the command again and again on one data folder, killing it with SIGKILL at a
//       random moment each time. With auto the moments reach a tenth past one whole run,
//       timed first in a folder of its own, so that kills land all through a run however
//       busy the machine is. After each kill the store must open without repair and hold
//       no fewer coins, unlocks or owned vehicles than a value the run wrote or had. With
//       --damage every run starts on a store whose key index is damaged (its rows are sound),
//       so the kills land in the recovery too: after each, the next start finishes it and
//       every value is back.
//   furrow-soak damage --trials N [--seed S]
//       Damages a store of the game's keys at random (runs of 0xFF or 0 over rows, flipped key
//       and value bytes, stray bytes, truncation), N times, and opens it as the game does:
//       counts the salvaged values that differ from the sound ones (must be 0).
//   furrow-soak wal --trials N [--seed S] -- FURROW ARGS...
//       A store killed with 80 commits in its log, 64 bytes of one early frame damaged, then
//       the game started on it: the damage must be detected, the log set aside as found,
//       the recovery logged, and the last commit salvaged.
//   furrow-soak prefs FILE [get KEY...] [set KEY=INT...] | damage-index
//       Reads or writes keys of a store, or damages its key index (not its rows), for scripts.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include "core/PrefKeys.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"

namespace fs = std::filesystem;
using furrow::Preferences;

namespace {

// The type every check throws through Fail. It does not derive from std::exception, so main can
// tell it apart: a Failure ends with exit code 1 and its text alone, while a standard exception
// also prints the usage. Monkey catches it per run and goes on with the next one.
struct Failure {
    std::string what;
};

[[noreturn]] void Fail(const std::string& what) {
    throw Failure{what};
}

// ---------------------------------------------------------------- running furrow

// Starts argv with stdout and stderr to logFile; returns the child's pid.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& logFile) {
    // From here two processes run this code. The parent returns the pid at once and must reap the
    // child with waitpid, as each caller does; the child leaves by execv or _exit and does not
    // return to the caller.
    const pid_t pid = fork();
    if (pid < 0) Fail("fork failed");
    if (pid == 0) {
        FILE* log = std::fopen(logFile.c_str(), "w");
        // If the log file can't be opened, the child keeps the harness's own stdout and stderr.
        // Mode "w" empties the file, so where runs share a folder the log holds the latest run's
        // output.
        if (log) {
            dup2(fileno(log), 1);
            dup2(fileno(log), 2);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // The last argument 0 means a value already in the environment wins, so a caller can still
        // choose another audio driver; otherwise the runs need no sound device.
        setenv("ALSOFT_DRIVERS", "null", 0);
        execv(args[0], args.data());
        std::perror("execv");
        // Reached when execv failed. _exit skips the exit handlers and the stdio buffers copied
        // from the parent, which would otherwise be written twice. The parent sees 127 as an
        // ordinary failing exit code.
        _exit(127);
    }
    return pid;
}

// A file that is missing or can't be read gives an empty string, not an error. The JSON callers
// then get a discarded value, which fails their is_object test.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Keeps a failure message short: the end of the output is where a crash or a sanitizer report
// shows. A longer text is cut to its last bytes, with "..." in front to mark the cut.
std::string Tail(const fs::path& p, std::size_t bytes = 3000) {
    const std::string text = ReadText(p);
    return text.size() <= bytes ? text : "..." + text.substr(text.size() - bytes);
}

// ---------------------------------------------------------------- what a run wrote

// The keys that only grow: each mode's progress key (from the level lists of the assets) and
// the vehicles owned.
std::set<std::string> ProgressKeys(const fs::path& assets) {
    std::set<std::string> keys;
    std::error_code ec;
    // With the error code passed, a missing folder gives an empty walk instead of an exception, so
    // the set may come back empty; the checks then watch just the coins and the vehicles.
    for (const auto& e : fs::recursive_directory_iterator(assets, ec)) {
        if (!e.is_regular_file() || !e.path().string().ends_with(".asset.json")) continue;
        // The last argument turns parse exceptions off: a malformed file becomes a discarded value
        // and is passed over, so one bad asset does not stop the harness.
        const auto j = nlohmann::json::parse(ReadText(e.path()), nullptr, false);
        if (j.is_object() && j.value("type", "") == "LevelSelectSO" && j.contains("fields") &&
            j["fields"].is_object() && j["fields"].contains("prefName") &&
            j["fields"]["prefName"].is_string())
            keys.insert(j["fields"]["prefName"].get<std::string>());
    }
    return keys;
}

// A prefix test, so it holds for "Vehicles0" as well as "Vehicles12". CheckTrace uses it to choose
// the keys that may not fall; coins are left out, since spending lowers them.
bool GrowsOnly(const std::set<std::string>& progress, const std::string& key) {
    return progress.contains(key) || key.starts_with("Vehicles");
}

// One parsed line of the trace. Which fields are filled depends on kind: a "pref" line sets key
// and type, and value when the type is int; any other kind puts the rest of its line into text.
struct TraceLine {
    long long frame = 0;
    std::string kind;  // pref, state, scene, session, prefs, ended
    std::string key;
    std::string type;
    long long value = 0;
    std::string text;
};

// Reads lines of the form WORD FRAME KIND REST and drops the first word. A rest of " saved 7"
// becomes the text "saved 7", without the separating space, so callers can compare texts exactly.
// A missing file gives an empty list, which Monkey treats as a failure.
std::vector<TraceLine> ReadTrace(const fs::path& file) {
    std::vector<TraceLine> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        TraceLine t;
        std::string word;
        s >> word >> t.frame >> t.kind;
        if (t.kind == "pref") {
            s >> t.key >> t.type;
            if (t.type == "int") s >> t.value;
        } else {
            std::getline(s, t.text);
            if (!t.text.empty() && t.text[0] == ' ') t.text.erase(0, 1);
        }
        lines.push_back(std::move(t));
    }
    return lines;
}

// The invariants of one run's trace, given the values the store held before it.
void CheckTrace(const std::vector<TraceLine>& trace, const std::set<std::string>& progress,
                std::map<std::string, long long> values) {
    // Walks the trace in order, with values as a private copy of the last known integers. The copy
    // is updated as it goes, so each write is compared with the one just before it, not with the
    // start of the run.
    int endScreens = 0;
    for (const TraceLine& t : trace) {
        const std::string at = "frame " + std::to_string(t.frame) + ": ";
        // A clear wipes the baselines: after it a progress key may start again from a low value
        // without counting as a fall.
        if (t.kind == "prefs" && t.text == "cleared") values.clear();
        if (t.kind == "session") endScreens = 0;
        // The order of the && terms matters: the counter goes up for Win and Fail lines and no
        // others. The two share it, so a Win followed by a Fail in one session is caught just like
        // two Wins.
        if (t.kind == "state" && (t.text == "Win" || t.text == "Fail") && ++endScreens > 1)
            Fail(at + "a second end screen (" + t.text + ") in one level");
        if (t.kind != "pref" || t.type != "int") continue;
        if (t.key == "TotalCoins" && t.value < 0)
            Fail(at + "TotalCoins went negative: " + std::to_string(t.value));
        // The first write of a key has no baseline and passes. After that an equal value is fine
        // and a lower one fails: 3, 3, 4 passes, while 3, 2 stops at the 2.
        if (GrowsOnly(progress, t.key) && values.contains(t.key) && t.value < values[t.key])
            Fail(at + t.key + " fell from " + std::to_string(values[t.key]) + " to " +
                 std::to_string(t.value));
        values[t.key] = t.value;
    }
}

// ---------------------------------------------------------------- monkey

std::vector<std::string> SceneArgs(const fs::path& assets) {
    // Each entry has the form OPTION=VALUE, which Monkey splits at the "=" into two arguments.
    // Scenes of the build list come first, by index, and then the scene files that the list does
    // not name.
    std::vector<std::string> scenes;
    const auto build = nlohmann::json::parse(ReadText(assets / "build.json"), nullptr, false);
    std::set<std::string> listed;
    if (build.is_object() && build.contains("scenes") && build["scenes"].is_array())
        for (std::size_t i = 0; i < build["scenes"].size(); ++i) {
            // The index is the position in the list, so an entry that isn't a string still gets a
            // run. Such an entry just adds no name to listed.
            scenes.push_back("--scene=" + std::to_string(i));
            if (build["scenes"][i].is_string())
                listed.insert(build["scenes"][i].get<std::string>());
        }
    std::vector<std::string> others;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(assets / "scenes", ec)) {
        // The path is made relative to the assets folder, with forward slashes, so that it can be
        // compared with the strings of build.json and handed to the game as it is.
        const std::string rel = e.path().lexically_relative(assets).generic_string();
        if (e.is_regular_file() && rel.ends_with(".scene.json") && !listed.contains(rel))
            others.push_back("--scene-file=" + rel);
    }
    // Directory walks come in no fixed order. Sorting ties each run number to the same scene on
    // every machine, which a repeat of the same command line depends on.
    std::sort(others.begin(), others.end());
    scenes.insert(scenes.end(), others.begin(), others.end());
    return scenes;
}

// Seeded random input over a 1280x720 window: taps and holds on any point, drags across it,
// and the keys a player drives and pauses with.
std::string MonkeyScript(std::uint32_t seed, long long frames) {
    // Everything in the script is drawn from this one generator, in a fixed order, so the same
    // seed and frame count give the same script again with the same standard library. An added or
    // moved draw changes every script after that point.
    std::mt19937 rng(seed);
    auto pick = [&](long long lo, long long hi) {
        return std::uniform_int_distribution<long long>(lo, hi)(rng);
    };
    const char* keys[] = {"Up", "Down",  "Left",  "Right",  "W", "A",    "S",
                          "D",  "Space", "Enter", "Escape", "P", "Back", "LeftShift"};
    std::ostringstream out;
    // Nothing starts in the last 130 frames. The longest hold or key lasts 120, so even one begun
    // at the latest frame, frames - 131, is released 11 frames before the end. main's minimum of
    // 200 frames leaves room too: the first action comes by frame 20, well before 70.
    for (long long f = pick(0, 20); f < frames - 130; f += pick(3, 40)) {
        const long long x = pick(0, 1279), y = pick(0, 719);
        // The ten equally likely values set the mix: four in ten are taps, and holds, drags and
        // keys get two in ten each.
        switch (pick(0, 9)) {
            case 0:
            case 1:
            case 2:
            case 3:
                out << "tap " << f << ":" << x << "," << y << "\n";
                break;
            case 4:
            case 5:
                out << "hold " << f << ":" << x << "," << y << ":" << pick(5, 120) << "\n";
                break;
            case 6:
            case 7:
                // The draws sit inside one chain of <<, which C++17 evaluates from left to right,
                // so the end point and the duration are drawn in the order in which they are
                // printed.
                out << "drag " << f << ":" << x << "," << y << ":" << pick(0, 1279) << ","
                    << pick(0, 719) << ":" << pick(3, 60) << "\n";
                break;
            default:
                out << "key " << f << ":" << keys[pick(0, std::size(keys) - 1)] << ":"
                    << pick(1, 120) << "\n";
        }
    }
    return out.str();
}

std::map<std::string, long long> StoreInts(const fs::path& file, const std::set<std::string>& keys,
                                           bool* repaired) {
    std::map<std::string, long long> out;
    // Opening the store is itself the test, as it carries out any repair that is due. A caller
    // that wants to see the files as a killed run left them must look before calling this.
    auto prefs = Preferences::Open(file);
    // Either sign counts as a repair: a damaged store was moved aside, or the one in use is not
    // persistent. Callers that don't care pass a null pointer.
    if (repaired) *repaired = !prefs->Info().movedAside.empty() || !prefs->Info().persistent;
    // Keys the store does not have are left out of the map rather than read as 0, so that Kill can
    // tell a lost value from a zero.
    for (const std::string& k : keys)
        if (prefs->HasKey(k)) out[k] = prefs->GetInt(k, 0);
    return out;
}

int Monkey(const std::string& furrow, int seeds, long long frames, fs::path assets, int firstSeed) {
    if (assets.empty()) assets = FURROW_SOURCE_DIR "/assets";
    const auto scenes = SceneArgs(assets);
    const auto progress = ProgressKeys(assets);
    if (scenes.empty()) Fail("no scenes in " + assets.string());
    const fs::path work = fs::temp_directory_path() / ("furrow-monkey-" + std::to_string(getpid()));
    // Raised to the number of scenes so that each one is visited at least once: 10 seeds over 14
    // scenes make 14 runs. With more seeds than scenes the list is gone through again.
    const int runs = std::max<int>(seeds, static_cast<int>(scenes.size()));
    int failures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < runs; ++r) {
        const std::uint32_t seed = static_cast<std::uint32_t>(firstSeed + r);
        // The scene follows from the run number, not from the seed, so the same seed under another
        // --first-seed can meet another scene. The replay line printed on failure names the scene
        // that was really used.
        const std::string& scene = scenes[static_cast<std::size_t>(r) % scenes.size()];
        const fs::path dir = work / ("seed-" + std::to_string(seed));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "input.txt") << MonkeyScript(seed, frames);
        // Frames have a fixed length here, so a run does not depend on the speed of the machine:
        // 5000 frames of 0.02 s are 100 s of game time, however long they take.
        const std::vector<std::string> argv = {furrow,
                                               "--headless",
                                               "--fixed-dt",
                                               "0.02",
                                               "--frames",
                                               std::to_string(frames),
                                               scene.substr(0, scene.find('=')),
                                               scene.substr(scene.find('=') + 1),
                                               "--assets",
                                               assets.string(),
                                               "--data-dir",
                                               dir.string(),
                                               "--input",
                                               (dir / "input.txt").string(),
                                               "--trace",
                                               (dir / "trace.txt").string()};
        std::string line;
        for (const auto& a : argv) line += a + " ";
        try {
            const pid_t pid = Spawn(argv, dir / "out.txt");
            int status = 0;
            waitpid(pid, &status, 0);
            // Two ways to fail: a nonzero exit code, which includes the 127 of a failed execv, or
            // death by a signal. WEXITSTATUS means something only after a normal exit, so
            // WIFEXITED is asked first.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                Fail("furrow ended with " +
                     (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                        : "signal " + std::to_string(WTERMSIG(status))) +
                     ":\n" + Tail(dir / "out.txt"));
            const auto trace = ReadTrace(dir / "trace.txt");
            // The closing "ended" line shows that the trace is whole. Without this check a trace
            // cut short would pass CheckTrace simply because it has less in it.
            if (trace.empty() || trace.back().kind != "ended") Fail("the trace does not end");
            // The data folder was emptied before the run, so there are no earlier values to hold
            // the trace against.
            CheckTrace(trace, progress, {});
            bool repaired = false;
            // The values read here are dropped; the call is made for the repaired flag.
            StoreInts(dir / "prefs.sqlite3", progress, &repaired);
            if (repaired) Fail("the store needed repair after a clean run");
            std::cout << "monkey seed " << seed << " " << scene << ": ok\n";
            // Reached only when the run passed every check. A failed run jumps to the handler and
            // keeps its folder, which the replay line needs for its input file.
            fs::remove_all(dir);
        } catch (const Failure& f) {
            ++failures;
            std::cout << "monkey seed " << seed << " " << scene << ": FAILED: " << f.what
                      << "\n  replay: " << line << "\n  (input and trace kept in " << dir << ")\n";
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "monkey: " << runs << " runs x " << frames << " frames over " << scenes.size()
              << " scenes in " << static_cast<int>(seconds) << " s\n";
    std::cout << (runs - failures) << " passed, " << failures << " failed\n";
    if (failures == 0) fs::remove_all(work);
    return failures == 0 ? 0 : 1;
}

// ---------------------------------------------------------------- kill -9

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. It works beneath SQLite, so the store must be closed: an open
// connection would not learn that its pages had changed.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Damages the key index of a closed store and nothing else: the table's rows stay sound, so a
// recovery must bring every value back.
void DamageIndex(const fs::path& file) {
    int root = 0, pageSize = 0;
    {
        // SQLite is used just to find where the index lies. The connection is read-only and is
        // closed before the bytes are patched, so it neither writes to the file nor holds old
        // pages.
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db,
                                   "SELECT rootpage FROM sqlite_schema WHERE name = "
                                   "'sqlite_autoindex_prefs_1'",
                                   -1, &s, nullptr) == SQLITE_OK &&
                sqlite3_step(s) == SQLITE_ROW)
                root = sqlite3_column_int(s, 0);
            sqlite3_finalize(s);
            if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr) == SQLITE_OK &&
                sqlite3_step(s) == SQLITE_ROW)
                pageSize = sqlite3_column_int(s, 0);
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
    }
    // Both numbers stay 0 when a query finds nothing. Page 1 holds the schema, so an index can't
    // have its root below page 2, and 512 is SQLite's smallest page size.
    if (root < 2 || pageSize < 512) Fail("no key index in " + file.string());
    std::string bytes = ReadBytes(file);
    // SQLite counts pages from 1: root page 3 with pages of 4096 bytes starts at offset 8192.
    const std::size_t page = static_cast<std::size_t>(root - 1) * pageSize;
    const std::size_t at = bytes.find("TotalCoins", page);
    // The search runs on to the end of the file, so a hit past this page may be the key in a table
    // row. Patching that would break a row, which this function must not do.
    if (at == std::string::npos || at >= page + static_cast<std::size_t>(pageSize))
        Fail("the key index of " + file.string() + " holds no TotalCoins");
    // The index entry now reads "XotalCoins" while the row still says "TotalCoins". The length is
    // the same, so nothing else on the page shifts, and the mismatch between index and table is
    // the whole damage.
    bytes[at] = 'X';
    WriteBytes(file, bytes);
}

// The runner's exit code for a run that ended with changes it could not save.
constexpr int kUnsavedExit = 4;

// Each round starts the command on the same folder, kills it or lets it finish, works out from the
// trace what the store may hold and what it must hold, then opens the store and compares. What it
// finds becomes the starting point of the next round, so the state builds up over all the kills.
int Kill(std::vector<std::string> command, int kills, double maxDelay, std::uint32_t seed,
         bool damage) {
    if (command.empty()) Fail("no command after --");
    const fs::path dir = fs::temp_directory_path() / ("furrow-kill-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path store = dir / "prefs.sqlite3";
    std::set<std::string> watched = {"TotalCoins"};
    for (const auto& k : ProgressKeys(FURROW_SOURCE_DIR "/assets")) watched.insert(k);
    for (int v = 0; v < 64; ++v) watched.insert("Vehicles" + std::to_string(v));
    // Zero stands for "auto". The timed run gets a folder of its own so that the first counted run
    // still begins without a store.
    if (maxDelay <= 0.0) {
        std::vector<std::string> argv = command;
        argv.insert(argv.end(), {"--data-dir", (dir / "timing").string()});
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        waitpid(Spawn(argv, dir / "out.txt"), &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            Fail("the command failed on its own:\n" + Tail(dir / "out.txt"));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // A run of 2 s gives delays of up to 2.2 s, so some runs get to finish. The floor of 0.05
        // keeps the upper bound above the 0.02 at which the delays start when --damage is off.
        maxDelay = std::max(0.05, 1.1 * took.count());
        fs::remove_all(dir / "timing");
        std::cout << "kill: a whole run takes " << took.count() << " s\n";
    }
    std::mt19937 rng(seed);
    // Recovery runs in the first moments of a start: kills from the very first millisecond.
    std::uniform_real_distribution<double> delay(damage ? 0.0 : 0.02, maxDelay);
    std::map<std::string, long long> before;
    int killed = 0, finished = 0, repaired = 0, lost = 0, wrote = 0;
    int midRecovery = 0;  // kills that left a salvage written or the store moved aside
    int beforeEnd = 0;    // kills after which the next start still had a recovery to do
    for (int i = 0; i < kills; ++i) {
        if (damage) {
            // The first round, or one that finds no store, makes a small one with the TotalCoins
            // key that DamageIndex looks for. The inner block closes it before its bytes are
            // patched.
            if (!fs::exists(store)) {
                auto p = Preferences::Open(store);
                p->SetInt("TotalCoins", 1000 + i);
                p->SetInt("Vehicles0", 1);
            }
            DamageIndex(store);
        }
        std::vector<std::string> argv = command;
        argv.insert(argv.end(), {"--data-dir", dir.string(), "--trace", (dir / "trace").string()});
        const pid_t pid = Spawn(argv, dir / "out.txt");
        const auto wait = std::chrono::duration<double>(delay(rng));
        const auto until = std::chrono::steady_clock::now() + wait;
        int status = 0;
        bool exited = false;
        while (std::chrono::steady_clock::now() < until && !exited) {
            // WNOHANG returns at once: 0 while the child runs, its pid once it has ended and been
            // reaped. That also fills in status, so an exited child must not be waited for again.
            exited = waitpid(pid, &status, WNOHANG) == pid;
            if (!exited) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!exited) {
            // The pid is still this child's even if it ended since the last poll, because an
            // unreaped process keeps its number. The waitpid that follows reaps it, so no two runs
            // work on the folder at once.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ++killed;
        } else if (!WIFEXITED(status) ||
                   (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != kUnsavedExit)) {
            Fail("the command failed on its own:\n" + Tail(dir / "out.txt"));
        } else {
            ++finished;
        }
        // What the run may have left: the values before it, or any it wrote. And what it
        // reported saved ("prefs saved W": every write up to the W-th is on the disk) must be
        // there: the value as of the report, or one written after it. A run that finished
        // saved everything, unless it said it did not.
        std::map<std::string, std::set<long long>> allowed;
        // The starting values are allowed for each key, as a run killed early may have saved
        // nothing. With 100 before and writes of 120 and 150, any of the three passes and 130 does
        // not.
        for (const auto& [k, v] : before) allowed[k].insert(v);
        bool cleared = false, wroteHere = false, toldUnsaved = false;
        long long writes = 0, savedUpTo = 0;
        std::vector<std::pair<std::string, long long>> written;  // key, or "" for a clear
        for (const TraceLine& t : ReadTrace(dir / "trace")) {
            if (t.kind == "prefs" && t.text == "cleared") {
                cleared = true;
                written.emplace_back("", 0);
                ++writes;
            }
            // The substr skips "saved ", leaving the number. The largest report counts, as each
            // one covers every write up to its own number.
            if (t.kind == "prefs" && t.text.starts_with("saved "))
                savedUpTo = std::max(savedUpTo, std::stoll(t.text.substr(6)));
            if (t.kind == "prefs" && t.text.starts_with("unsaved")) toldUnsaved = true;
            if (t.kind == "pref") {
                ++writes;
                written.emplace_back(t.type == "int" ? t.key : "\x01", t.value);
            }
            if (t.kind == "pref" && t.type == "int" && watched.contains(t.key)) {
                allowed[t.key].insert(t.value);
                wroteHere = wroteHere || t.key == "TotalCoins";
            }
        }
        // A clean exit without an "unsaved" line counts as a report that covers everything, so
        // each key's last write must then be on the disk.
        if (exited && WEXITSTATUS(status) == 0 && !toldUnsaved) savedUpTo = writes;
        if (exited && WEXITSTATUS(status) == kUnsavedExit && !toldUnsaved)
            Fail("the run exited unsaved without its trace saying so");
        // Per watched key: the value the last saved write gave it, and every value after.
        std::map<std::string, std::set<long long>> mustHold;
        std::set<std::string> atSave;  // keys a saved write gave a value
        for (std::size_t w = 0; w < written.size(); ++w) {
            const auto& [key, value] = written[w];
            // Positions start at 0 and reports count from 1, so "saved 2" covers positions 0 and
            // 1. With coins written as 10, 20, 30 and two saved, the store must hold 20 or 30: 10
            // was replaced by a saved write, and 30 may or may not have arrived.
            const bool saved = static_cast<long long>(w) < savedUpTo;
            if (key.empty()) {
                // A clear: saved, it starts afresh; not yet saved, the old values may stay.
                mustHold.clear();
                // Once an unsaved clear is met, nothing definite can be asked for: the store may
                // show the state before it or after it. The looser check against allowed still
                // applies.
                if (!saved) break;
                atSave.clear();
                continue;
            }
            if (!watched.contains(key)) continue;
            if (saved) {
                atSave.insert(key);
                // Assigned, not inserted: a later saved write makes the earlier values out of
                // date, so finding one of those counts as a loss.
                mustHold[key] = {value};
            } else if (atSave.contains(key)) {
                // A key with no saved write in this run is left out of mustHold, since its old
                // value may rightly still be there. The allowed set covers that case.
                mustHold[key].insert(value);
            }
        }
        if (wroteHere) ++wrote;
        // This has to be read before StoreInts opens the store, because that call finishes the
        // recovery and removes the signs of a half-done one.
        const bool halfWay =
            damage && (fs::exists(store.string() + ".salvaged") ||
                       fs::exists(store.string() + ".salvage-tmp") || !fs::exists(store));
        midRecovery += halfWay;
        bool needsRepair = false;
        const auto after = StoreInts(store, watched, &needsRepair);
        if (damage) {
            // The start after the kill finishes the recovery and leaves nothing half-done.
            for (const char* leftover : {".salvaged", ".salvage-tmp"})
                if (fs::exists(store.string() + leftover)) {
                    ++lost;
                    std::cout << "kill " << i << ": " << leftover << " left after a start\n";
                }
            // The store still needed its recovery and none of the files showed that one had begun,
            // so the kill came before the recovery wrote anything.
            if (needsRepair && !halfWay) ++beforeEnd;
        } else if (needsRepair) {
            ++repaired;
            std::cout << "kill " << i << ": the store needed repair\n";
        }
        for (const auto& [k, values] : mustHold) {
            const auto it = after.find(k);
            // The key has to be present with one of the listed values; missing counts as lost here
            // even if the run cleared the store, as a saved clear has already emptied the demands
            // that came before it.
            if (values.empty() || (it != after.end() && values.contains(it->second))) continue;
            ++lost;
            std::cout << "kill " << i << ": " << k << " is "
                      << (it == after.end() ? "gone" : std::to_string(it->second))
                      << ", though the run reported a write of it saved\n";
        }
        for (const auto& [k, values] : allowed) {
            const auto it = after.find(k);
            // Absent is fine for a key the store did not have yet, or that the run cleared.
            const bool ok =
                it != after.end() ? values.contains(it->second) : cleared || !before.contains(k);
            if (!ok) {
                ++lost;
                std::cout << "kill " << i << ": " << k << " is "
                          << (it == after.end() ? "gone" : std::to_string(it->second))
                          << ", which the run neither had nor wrote\n";
            }
        }
        // The next round is judged by what is on the disk now, not by what should be there, so one
        // loss is not counted again in each later round.
        before = after;
    }
    std::cout << "kill: " << kills << " runs, " << killed << " killed, " << finished
              << " finished first, " << wrote << " got as far as paying coins; " << repaired
              << " stores needed repair, " << lost << " values lost\n";
    if (damage)
        std::cout << "kill: " << kills << " recoveries, " << beforeEnd
                  << " killed before their recovery wrote anything, " << midRecovery
                  << " killed half-way (a salvage on the disk or the store moved aside)\n";
    // With --damage every store is expected to need repair, so repaired is not counted there and
    // stays 0; the verdict then rests on the lost values.
    const bool ok = repaired == 0 && lost == 0;
    std::cout << (ok ? kills : 0) << " passed, " << (ok ? 0 : 1) << " failed\n";
    if (ok) fs::remove_all(dir);
    return ok ? 0 : 1;
}

// ---------------------------------------------------------------- random damage

using Value = Preferences::Value;

// The keys of a player's store after some play, as the game writes them.
std::map<std::string, Value> GameStore() {
    using Kind = Preferences::Kind;
    // Ints and floats are both kept as 32 raw bits beside their kind, so two values compare
    // exactly, without rounding.
    auto i = [](int v) { return Value{Kind::Int, static_cast<std::uint32_t>(v)}; };
    auto f = [](float v) { return Value{Kind::Float, std::bit_cast<std::uint32_t>(v)}; };
    std::map<std::string, Value> keys = {
        {"TotalCoins", i(1234)}, {"LevelCoins", i(150)},   {"FarmingLevels", i(4)},
        {"TugLevels", i(2)},     {"Controls", i(1)},       {"BGVolume", f(0.5f)},
        {"SFXVolume", f(0.8f)},  {"MusicMute", i(1)},      {"SFXMute", i(1)},
        {"MuteAudio", i(0)},     {"QualitySetting", i(2)}, {"CameraFar", f(180.0f)},
        {"Setup", i(1)},         {"TipShown", i(7)},
    };
    // Vehicles 0, 3 and 6 are owned and the other five are not, so both values occur among the
    // keys. With the 14 keys above, the store has 22.
    for (int v = 0; v < 8; ++v) keys["Vehicles" + std::to_string(v)] = i(v % 3 == 0 ? 1 : 0);
    return keys;
}

void WriteStore(const fs::path& file, const std::map<std::string, Value>& keys) {
    // The store closes when p goes out of scope. RandomDamage reads the file's bytes straight
    // after this call and needs the keys to be in it by then.
    auto p = Preferences::Open(file);
    for (const auto& [k, v] : keys) {
        if (v.kind == Preferences::Kind::Int)
            p->SetInt(k, static_cast<std::int32_t>(v.bits));
        else
            p->SetFloat(k, std::bit_cast<float>(v.bits));
    }
}

std::optional<Value> Read(const Preferences& p, const std::string& key) {
    if (!p.HasKey(key)) return std::nullopt;
    // Finds the kind by asking twice with different defaults. A stored int gives the same answer
    // both times, such as 1234 and 1234; a float key gives back the defaults 0 and 1, which
    // differ, so it is read as a float.
    const int i = p.GetInt(key, 0);
    if (p.GetInt(key, 1) == i) return Value{Preferences::Kind::Int, static_cast<std::uint32_t>(i)};
    return Value{Preferences::Kind::Float, std::bit_cast<std::uint32_t>(p.GetFloat(key, 0.0f))};
}

int RandomDamage(int trials, std::uint32_t seed) {
    const fs::path dir = fs::temp_directory_path() / ("furrow-damage-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const auto keys = GameStore();
    WriteStore(dir / "sound" / "prefs.sqlite3", keys);
    // Each trial starts from this copy in memory, so damage does not add up from one trial to the
    // next.
    const std::string sound = ReadBytes(dir / "sound" / "prefs.sqlite3");
    std::mt19937 rng(seed);
    auto pick = [&](std::size_t lo, std::size_t hi) {
        return std::uniform_int_distribution<std::size_t>(lo, hi)(rng);
    };
    // Where the rows are: every key's offset on the table's pages (past the schema page).
    std::vector<std::size_t> rows;
    for (const auto& [k, v] : keys) {
        (void)v;
        // Each place where a key's name occurs after the first 4096 bytes is kept, so a key's copy
        // in the index is a target as well as its row.
        for (std::size_t at = sound.find(k, 4096); at != std::string::npos;
             at = sound.find(k, at + 1))
            rows.push_back(at);
    }
    const char* kinds[] = {"16 bytes of 0xFF over a row",
                           "a key byte flipped",
                           "a value byte changed",
                           "stray bytes",
                           "a run of zeros",
                           "the file cut short"};
    std::map<std::string, int> differ, lostKeys, damaged;
    int totalDiffer = 0, totalLost = 0, recovered = 0, refused = 0;
    for (int t = 0; t < trials; ++t) {
        std::string bytes = sound;
        const std::size_t kind = pick(0, std::size(kinds) - 1);
        const std::size_t row = rows[pick(0, rows.size() - 1)];
        switch (kind) {
            case 0: {
                // The run starts between 6 bytes before the key and 18 after it, so it can cover
                // the bytes in front of the name, the name itself or what follows. The min keeps
                // all 16 bytes inside the file.
                const std::size_t at = std::min(bytes.size() - 16, row - 6 + pick(0, 24));
                std::fill_n(bytes.begin() + static_cast<long>(at), 16, '\xff');
                break;
            }
            case 1:
                // Flips one bit in the first eight bytes from the start of the name. For a shorter
                // key such as "Setup" the flip may land just behind the name.
                bytes[row + pick(0, 7)] ^= static_cast<char>(1 << pick(0, 7));
                break;
            case 2:
                // Offsets 8 to 20 from the start of the name: the end of a long name, the value,
                // or the bytes after it. The new byte is random and may equal the old one, so a
                // trial can leave the store as it was.
                bytes[std::min(bytes.size() - 1, row + 8 + pick(0, 12))] =
                    static_cast<char>(pick(0, 255));
                break;
            case 3:
                // n counts down and also serves as the offset, so the bytes at + 1 to at + n are
                // written. The largest at is size - 65 and the largest n is 64, which reaches the
                // last byte and no further.
                for (std::size_t n = pick(1, 64), at = pick(0, bytes.size() - 65); n > 0; --n)
                    bytes[at + n] = static_cast<char>(pick(0, 255));
                break;
            case 4: {
                // The start leaves 512 bytes behind it, the longest run drawn below, so the zeros
                // stay inside the file.
                const std::size_t at = pick(0, bytes.size() - 513);
                std::fill_n(bytes.begin() + static_cast<long>(at), pick(1, 512), '\0');
                break;
            }
            default:
                // The new length runs from 0 to one byte less than the whole, so an empty file is
                // among the cases.
                bytes.resize(pick(0, bytes.size() - 1));
        }
        const fs::path file = dir / std::to_string(t) / "prefs.sqlite3";
        fs::create_directories(file.parent_path());
        WriteBytes(file, bytes);
        Preferences::Options options;
        options.salvageCheck = furrow::PrefKeys::PlausibleSalvage;
        auto p = Preferences::Open(file, options);
        if (!p->Info().persistent)
            Fail("trial " + std::to_string(t) + ": the store is not persistent");
        if (!p->Info().movedAside.empty()) ++recovered;
        refused += p->Info().refusedKeys;
        ++damaged[kinds[kind]];
        for (const auto& [k, v] : keys) {
            const auto got = Read(*p, k);
            // A key that didn't come back is counted but doesn't fail the test, since damage can
            // destroy a row for good. A key that comes back with another value does, because the
            // player would get a wrong number without any sign of it.
            if (!got) {
                ++totalLost;
                ++lostKeys[kinds[kind]];
            } else if (!(*got == v)) {
                ++totalDiffer;
                ++differ[kinds[kind]];
                // Both values are printed as the integers of their bits, also for floats: a sound
                // 0.5 shows as 1056964608.
                std::cout << "damage " << t << " (" << kinds[kind] << "): " << k << " came back as "
                          << static_cast<std::int32_t>(got->bits) << " instead of "
                          << static_cast<std::int32_t>(v.bits) << "\n";
            }
        }
        // Closes the store before its folder is deleted.
        p.reset();
        fs::remove_all(file.parent_path());
    }
    for (const char* k : kinds)
        std::cout << "damage: " << k << ": " << damaged[k] << " trials, " << differ[k]
                  << " values changed, " << lostKeys[k] << " keys lost\n";
    std::cout << "damage: " << trials << " damaged stores of " << keys.size() << " keys, "
              << recovered << " recovered, " << totalDiffer << " salvaged values differ from the "
              << "sound ones, " << totalLost << " keys lost, " << refused << " refused\n";
    fs::remove_all(dir);
    const bool ok = totalDiffer == 0;
    std::cout << (ok ? trials : 0) << " passed, " << (ok ? 0 : 1) << " failed\n";
    return ok ? 0 : 1;
}

// ---------------------------------------------------------------- damaged log

int WalDamage(std::vector<std::string> command, int trials, std::uint32_t seed) {
    if (command.empty()) Fail("no command after --");
    const fs::path dir = fs::temp_directory_path() / ("furrow-wal-" + std::to_string(getpid()));
    std::mt19937 rng(seed);
    int detected = 0, setAside = 0, logged = 0, salvaged = 0;
    for (int t = 0; t < trials; ++t) {
        // An empty folder for each trial: a log set aside in an earlier one would otherwise be
        // found by the scan below.
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path store = dir / "prefs.sqlite3";
        // The base store is written and closed before the fork, so the child opens it afresh and
        // no SQLite connection crosses the fork, which SQLite does not support.
        WriteStore(store, {{"TotalCoins", Value{Preferences::Kind::Int, 500}}});
        // The writes happen in a child that kills itself, because a clean close would normally
        // merge the log into the store and delete it, leaving nothing to damage.
        const pid_t pid = fork();
        if (pid == 0) {
            auto p = Preferences::Open(store);
            p->SetDurable(false);  // a kill of the process, not of the machine: no sync needed
            for (int i = 0; i < 80; ++i) {
                p->SetInt("Late", i);
                p->Sync();  // a commit each
            }
            ::kill(::getpid(), SIGKILL);
        }
        waitpid(pid, nullptr, 0);
        const fs::path wal = store.string() + "-wal";
        std::string bytes = ReadBytes(wal);
        // A frame of SQLite's log is a 24-byte header and one page, and the log begins with a
        // 32-byte header of its own. The sums below hold for pages of 4096 bytes.
        const std::size_t frame = 24 + 4096;
        // At least 40 frames, while the damage goes into the first 30, so ten or more follow it.
        // SQLite's own replay stops at the first frame whose checksum fails, which is what puts
        // those later commits at risk.
        if (bytes.size() < 32 + 40 * frame) Fail("the log holds too few frames");
        // 64 bytes inside the page of one of the first 30 frames.
        const std::size_t at = 32 + std::uniform_int_distribution<std::size_t>(0, 29)(rng) * frame +
                               24 + std::uniform_int_distribution<std::size_t>(0, 4096 - 64)(rng);
        // XOR with a nonzero value changes every byte it touches, so the damage is real whatever
        // the page held. Random bytes might by chance repeat the old ones.
        for (std::size_t i = 0; i < 64; ++i)
            bytes[at + i] = static_cast<char>(bytes[at + i] ^ 0x5a);
        WriteBytes(wal, bytes);
        std::vector<std::string> argv = command;
        argv.insert(argv.end(), {"--data-dir", dir.string()});
        int status = 0;
        waitpid(Spawn(argv, dir / "out.txt"), &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            Fail("the game failed on a damaged log:\n" + Tail(dir / "out.txt"));
        const std::string log = ReadText(dir / "furrow.log");
        bool walKept = false, any = false;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.starts_with("prefs.sqlite3.damaged-") && name.ends_with("-wal")) {
                any = true;
                // The file set aside must equal the damaged log byte for byte, so a log that was
                // replayed, cut or rewritten before it was moved does not count.
                walKept = walKept || ReadBytes(e.path()) == bytes;
            }
        }
        // Detection and reporting are recognised by phrases in the game's log file. If the wording
        // of those messages changes, these two searches must change with it.
        const bool found = log.find("write-ahead log") != std::string::npos;
        const bool told = log.find("moved it to") != std::string::npos;
        auto p = Preferences::Open(store);
        // The child's last commit wrote 79. A missing key reads as -1, and an older commit as a
        // smaller number, so neither passes for the last one.
        const bool late = p->GetInt("Late", -1) == 79;
        detected += found;
        setAside += any && walKept;
        logged += told;
        salvaged += late;
        if (!(found && walKept && told && late))
            std::cout << "wal " << t << ": detected " << found << ", set aside as found " << walKept
                      << ", logged " << told << ", last commit salvaged " << late << "\n";
    }
    std::cout << "wal: " << trials << " logs with 64 damaged bytes: " << detected << " detected, "
              << setAside << " set aside as found, " << logged << " logged, " << salvaged
              << " with the last commit salvaged\n";
    const bool ok = detected == trials && setAside == trials && logged == trials;
    if (ok) fs::remove_all(dir);
    std::cout << (ok ? trials : 0) << " passed, " << (ok ? 0 : 1) << " failed\n";
    return ok ? 0 : 1;
}

// ---------------------------------------------------------------- a store, for scripts

int PrefsTool(const fs::path& file, const std::vector<std::string>& args) {
    // Handled before the store is opened, since DamageIndex patches the bytes of a closed file. It
    // is recognised as the first word after the file name and nowhere else.
    if (!args.empty() && args[0] == "damage-index") {
        DamageIndex(file);
        return 0;
    }
    auto p = Preferences::Open(file);
    if (!p->Info().persistent && !p->Info().problem.empty())
        std::cerr << "furrow-soak: " << p->Info().problem << "\n";
    bool get = false;
    for (const std::string& a : args) {
        // The two words switch the mode for the arguments after them and may be mixed, so "set A=1
        // get A" prints the new value. Before either word, arguments are taken as KEY=INT.
        if (a == "get" || a == "set") {
            get = a == "get";
            continue;
        }
        if (get) {
            std::cout << a << "=" << (p->HasKey(a) ? std::to_string(p->GetInt(a, 0)) : "absent")
                      << "\n";
            continue;
        }
        const auto eq = a.find('=');
        if (eq == std::string::npos) Fail("set wants KEY=INT, not " + a);
        // The first "=" ends the key. Text that isn't a number makes stoi throw, which main
        // answers with the usage.
        p->SetInt(a.substr(0, eq), std::stoi(a.substr(eq + 1)));
    }
    // Saving is asked for explicitly so that the exit code can tell a script whether the values
    // reached the store.
    return p->Sync() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The harness opens stores itself, and damaged ones on purpose; without this, the log lines
    // from that would mix with its own messages on stderr.
    furrow::Log::SetEchoToStderr(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    auto usage = [] {
        std::cerr << "usage: furrow-soak monkey FURROW --seeds N --frames F [--assets DIR] "
                     "[--first-seed S]\n"
                     "       furrow-soak kill --kills K [--max-delay S|auto] [--seed S] [--damage] "
                     "-- FURROW ARGS...\n"
                     "       furrow-soak damage --trials N [--seed S]\n"
                     "       furrow-soak wal --trials N [--seed S] -- FURROW ARGS...\n"
                     "       furrow-soak prefs FILE [get KEY...] [set KEY=INT...] | damage-index\n";
        return 2;
    };
    try {
        if (args.size() >= 2 && args[0] == "monkey") {
            int seeds = 10, first = 1;
            long long frames = 5000;
            fs::path assets;
            for (std::size_t i = 2; i + 1 < args.size(); i += 2) {
                if (args[i] == "--seeds")
                    seeds = std::stoi(args[i + 1]);
                else if (args[i] == "--frames")
                    frames = std::stoll(args[i + 1]);
                else if (args[i] == "--assets")
                    assets = args[i + 1];
                else if (args[i] == "--first-seed")
                    first = std::stoi(args[i + 1]);
                else
                    return usage();
            }
            // MonkeyScript leaves the last 130 frames free of new actions, so a much shorter run
            // could have no input at all.
            if (seeds < 1 || frames < 200) return usage();
            return Monkey(args[1], seeds, frames, assets, first);
        }
        if (!args.empty() && args[0] == "kill") {
            int kills = 20;
            double maxDelay = 2.0;
            std::uint32_t seed = 1;
            bool damage = false;
            std::size_t i = 1;
            for (; i < args.size() && args[i] != "--"; i += 2) {
                if (args[i] == "--damage") {
                    damage = true;
                    // This option has no value, but the loop steps by two. Going back one first
                    // makes the net step one, so the argument after it is not skipped.
                    --i;
                    continue;
                }
                if (i + 1 >= args.size()) return usage();
                if (args[i] == "--kills")
                    kills = std::stoi(args[i + 1]);
                else if (args[i] == "--max-delay")
                    maxDelay = args[i + 1] == "auto" ? 0.0 : std::stod(args[i + 1]);
                else if (args[i] == "--seed")
                    seed = static_cast<std::uint32_t>(std::stoul(args[i + 1]));
                else
                    return usage();
            }
            // The loop must have stopped at a "--", or there is no command to run. A delay of 0
            // stands for auto, and any other has to exceed 0.02, the lower bound from which Kill
            // draws.
            if (i >= args.size() || kills < 1 || !(maxDelay == 0.0 || maxDelay > 0.02))
                return usage();
            return Kill({args.begin() + static_cast<long>(i) + 1, args.end()}, kills, maxDelay,
                        seed, damage);
        }
        if (!args.empty() && (args[0] == "damage" || args[0] == "wal")) {
            int trials = args[0] == "damage" ? 250 : 20;
            std::uint32_t seed = 1;
            std::size_t i = 1;
            for (; i < args.size() && args[i] != "--"; i += 2) {
                if (i + 1 >= args.size()) return usage();
                if (args[i] == "--trials")
                    trials = std::stoi(args[i + 1]);
                else if (args[i] == "--seed")
                    seed = static_cast<std::uint32_t>(std::stoul(args[i + 1]));
                else
                    return usage();
            }
            if (trials < 1) return usage();
            // This mode runs no command, so every argument must have been used up as an option; a
            // "--" leads to the usage.
            if (args[0] == "damage") return i == args.size() ? RandomDamage(trials, seed) : usage();
            if (i >= args.size()) return usage();
            return WalDamage({args.begin() + static_cast<long>(i) + 1, args.end()}, trials, seed);
        }
        if (args.size() >= 2 && args[0] == "prefs")
            return PrefsTool(args[1], {args.begin() + 2, args.end()});
    } catch (const Failure& f) {
        std::cerr << "furrow-soak: " << f.what << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "furrow-soak: " << e.what() << "\n";
        return usage();
    }
    return usage();
}
