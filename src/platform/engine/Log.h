#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace furrow {

// How much a line matters, most first. Error: something failed (a file refused, a save lost);
// Warning: the game goes on around a fault (data out of range, a reference not set); Info: what
// a run did (its renderer, a signal); Debug: chatter a developer turns on.
enum class LogLevel { Error, Warning, Info, Debug };

// "error", "warning", "info", "debug".
const char* LogLevelName(LogLevel level);
std::optional<LogLevel> ParseLogLevel(std::string_view name);

// The game's log: each line goes to stderr when its level is shown there (warnings and above
// unless set), to the log file once one is opened (every level, each line led by its level's
// name), and to every live LogCapture (every level). Main thread only, like the rest of the
// runtime.
//
// What a file can make it write is bounded: a quoted value keeps its first 120 bytes, a line its
// first 2000; stderr and the file take at most 100 lines that name one asset file and 20,000
// lines in all per run (captures see every line); the file moves to furrow.log.1 (replacing
// the one before) when it reaches 4 MiB, at opening or while written.
class Log {
public:
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
    static void Write(LogLevel level, std::string_view line);

    // The least level stderr (or the console, see SetConsole) shows; Warning unless set.
    static void SetShownLevel(LogLevel level);
    static LogLevel ShownLevel();

    // Opens (appending) the log file; later lines go there too. Returns false if it cannot.
    static bool OpenFile(const std::filesystem::path& file);
    static void CloseFile();

    // Tests and tools keep stderr quiet; captures and the file still see every line.
    static void SetEchoToStderr(bool echo);
    // Where shown lines go instead of stderr (a browser's console, which has levels of its
    // own); null for stderr again.
    using Console = void (*)(LogLevel level, const std::string& line);
    static void SetConsole(Console console);
};

// The text with every quoted value longer than 120 bytes cut to that, its length said after it.
std::string ClipQuoted(std::string_view text);

// Collects every line logged while it lives, whatever its level; tests assert on what the game
// wrote.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines_; }
    // The level of each line of Lines().
    const std::vector<LogLevel>& Levels() const { return levels_; }
    // Number of lines that contain the text (at that level, if given).
    int Count(std::string_view text) const;
    int Count(std::string_view text, LogLevel level) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    void Clear() {
        lines_.clear();
        levels_.clear();
    }

private:
    friend class Log;
    std::vector<std::string> lines_;
    std::vector<LogLevel> levels_;
};

}  // namespace furrow
