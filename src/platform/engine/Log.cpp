/*
 * Hands each debug line to stderr, to an append-mode file and to the registered captures,
 * whichever of them are on. All calls share one state object; a capture enters its own address
 * there when built and takes it out when destroyed, so Debug writes only into live ones.
 */
#include "platform/engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace furrow {
namespace {

struct LogState {
    std::ofstream file;
    bool echo = true;
    std::vector<LogCapture*> captures;
};

// Built on the first call, so static initialisers elsewhere can log too.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Debug(std::string_view line) {
    LogState& s = State();
    if (s.echo) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.file.is_open()) {
        s.file << line << '\n';
        s.file.flush();  // a crash must not eat the lines that explain it
    }
    for (LogCapture* c : s.captures) c->lines_.emplace_back(line);
}

bool Log::OpenFile(const std::filesystem::path& file) {
    LogState& s = State();
    // An ofstream that is already open refuses a second open.
    s.file.close();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    s.file.open(file, std::ios::app);
    return s.file.is_open();
}

void Log::CloseFile() {
    State().file.close();
}

void Log::SetEchoToStderr(bool echo) {
    State().echo = echo;
}

LogCapture::LogCapture() {
    State().captures.push_back(this);
}

LogCapture::~LogCapture() {
    auto& v = State().captures;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// Counts lines, not occurrences: two hits in one line count once.
int LogCapture::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

}  // namespace furrow
