#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace furrow {

// The debug log: every line goes to stderr, to the log file once one is opened, and to every
// live LogCapture. Main thread only, like the rest of the runtime.
class Log {
public:
    static void Debug(std::string_view line);

    // Opens (appending) the log file; later lines go there too. Returns false if it cannot.
    static bool OpenFile(const std::filesystem::path& file);
    static void CloseFile();

    // Tests and tools keep stderr quiet; captures and the file still see every line.
    static void SetEchoToStderr(bool echo);
};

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
