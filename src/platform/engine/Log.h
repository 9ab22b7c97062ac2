#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace furrow {

// The debug log: every line goes to stderr, to the log file once one is opened, and to every
// live LogCapture. Main thread only, like the rest of the runtime.
//
// What a file can make it write is bounded: a quoted value keeps its first 120 bytes, a line its
// first 2000; stderr and the file take at most 100 lines that name one asset file and 20,000
// lines in all per run (captures see every line); the file moves to furrow.log.1 (replacing
// the one before) when it reaches 4 MiB, at opening or while written.
class Log {
public:
    static void Debug(std::string_view line);

    // Opens (appending) the log file; later lines go there too. Returns false if it cannot.
    static bool OpenFile(const std::filesystem::path& file);
    static void CloseFile();

    // Tests and tools keep stderr quiet; captures and the file still see every line.
    static void SetEchoToStderr(bool echo);
};

// The text with every quoted value longer than 120 bytes cut to that, its length said after it.
std::string ClipQuoted(std::string_view text);

// Collects every line logged while it lives; tests assert on what the game wrote.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines_; }
    // Number of lines that contain the text.
    int Count(std::string_view text) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    void Clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<std::string> lines_;
};

}  // namespace furrow
