/*
 * Cuts messages to a bounded size and hands them to stderr or a console, to a log file and to live
 * captures. Log::Write splits a message into lines, ClipLine shortens each, and Emit applies the
 * caps per run and per asset file before printing and saving it. Captures are served after that,
 * directly from Write, so the caps do not touch them. All of it shares one LogState without a
 * lock, so calls must come from one thread.
 */
#include "platform/engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unordered_map>

namespace furrow {
namespace {

// A file can put any text in a message (a type name of 200,000 characters, an error per object
// that names it): what the log keeps of it is bounded.
constexpr std::size_t kMaxQuoted = 120;            // bytes of one quoted value
constexpr std::size_t kMaxLine = 2000;             // bytes of one line
constexpr int kMaxLinesPerFile = 100;              // lines that name one asset file, per run
constexpr std::size_t kMaxLinesPerRun = 20000;     // lines to stderr and the file, per run
constexpr std::uintmax_t kRotateBytes = 4u << 20;  // furrow.log becomes furrow.log.1 past this

// written and perFile are never reset: opening another file or rotating does not give a run new
// allowance.
struct LogState {
    std::ofstream file;
    std::filesystem::path path;
    std::uintmax_t fileBytes = 0;
    bool echo = true;
    LogLevel shown = LogLevel::Warning;
    Log::Console console = nullptr;
    std::vector<LogCapture*> captures;
    std::size_t written = 0;
    std::unordered_map<std::string, int> perFile;
};

// Built at first use, so static initialisers in other files can log already.
LogState& State() {
    static LogState state;
    return state;
}

// Never half a UTF-8 character.
std::size_t CharBoundary(std::string_view text, std::size_t at) {
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80) --at;
    // Callers pass an at below text.size(). If one character fills bytes 119 to 121, a cut at 120
    // moves back to 119 and drops the character whole.
    return at;
}

// Quoted values are shortened first, so a line that was long only because of one value may need no
// cut. If 2,500 bytes are still left, 2,000 stay and "... (500 more bytes)" follows, so the result
// can be a little longer than kMaxLine.
std::string ClipLine(std::string_view line) {
    std::string out = ClipQuoted(line);
    if (out.size() <= kMaxLine) return out;
    const std::size_t cut = CharBoundary(out, kMaxLine);
    const std::size_t dropped = out.size() - cut;
    out.resize(cut);
    return out + "... (" + std::to_string(dropped) + " more bytes)";
}

// The asset file a loader's line names first ("materials/x.material.json: ..."), or "".
std::string_view NamedFile(std::string_view line) {
    // Only the text before the first ": " is considered, so a line that starts "Instantiate: "
    // names no file even if a .json path comes later.
    const auto colon = line.find(": ");
    if (colon == std::string_view::npos) return {};
    const std::string_view head = line.substr(0, colon);
    return head.ends_with(".json") ? head : std::string_view();
}

// The file is closed before its name moves. The fresh file starts empty, so the byte count
// restarts with it.
void Rotate(LogState& s) {
    s.file.close();
    std::error_code ec;
    std::filesystem::rename(s.path, s.path.string() + ".1", ec);
    s.file.open(s.path, std::ios::trunc);
    s.fileBytes = 0;
}

// One line to stderr (when its level is shown) and the file, within the caps.
void Emit(LogState& s, LogLevel level, const std::string& line) {
    if (s.written > kMaxLinesPerRun) return;
    std::string text = line;
    if (s.written == kMaxLinesPerRun) {
        text = "(the log has had " + std::to_string(kMaxLinesPerRun) +
               " lines in this run; the rest are not kept)";
    } else if (const std::string_view file = NamedFile(line); !file.empty()) {
        const int n = ++s.perFile[std::string(file)];
        if (n > kMaxLinesPerFile + 1) return;
        if (n == kMaxLinesPerFile + 1)
            text = std::string(file) + ": (" + std::to_string(kMaxLinesPerFile) +
                   " lines about this file in this run; the rest are not kept)";
    }
    ++s.written;
    // Levels are ordered with Error lowest, so with Warning shown, Error and Warning pass while
    // Info and Debug do not. The file below takes every level.
    if (s.echo && level <= s.shown) {
        if (s.console) {
            s.console(level, text);
        } else {
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fputc('\n', stderr);
        }
    }
    if (s.file.is_open()) {
        const char* name = LogLevelName(level);
        s.file << name << ": " << text << '\n';
        s.file.flush();  // a crash must not eat the lines that explain it
        // Counted by hand to avoid asking the file system each time: "error: abc" and its newline
        // are 5 + 2 + 3 + 1 = 11 bytes. The check follows the write, so a file can pass the limit
        // by part of a line.
        s.fileBytes += std::strlen(name) + 2 + text.size() + 1;
        if (s.fileBytes >= kRotateBytes) Rotate(s);
    }
}

}  // namespace

std::string ClipQuoted(std::string_view text) {
    std::string out;
    out.reserve(std::min(text.size(), kMaxLine + 64));
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('"', i);
        if (open == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, open + 1 - i));
        // A backslash skips the character after it, so an escaped quote does not end the value.
        // That skip can step past the end, hence the min below.
        std::size_t close = open + 1;
        while (close < text.size() && text[close] != '"') close += text[close] == '\\' ? 2 : 1;
        close = std::min(close, text.size());
        const std::string_view value = text.substr(open + 1, close - open - 1);
        if (value.size() <= kMaxQuoted) {
            out.append(value);
        } else {
            out.append(value.substr(0, CharBoundary(value, kMaxQuoted)));
            out.append("...");
        }
        // A value that was never closed runs to the end of the text and gets no closing quote. A
        // closed one of 200 bytes becomes its first 120, "...", the quote and " (200 bytes)".
        if (close < text.size()) out.push_back('"');
        if (value.size() > kMaxQuoted) out += " (" + std::to_string(value.size()) + " bytes)";
        i = close + 1;
    }
    return out;
}

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Error:
            return "error";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Info:
            return "info";
        case LogLevel::Debug:
            break;
    }
    return "debug";
}

// Goes through LogLevelName, so the two cannot drift apart. The match is exact: "Warning" with a
// capital gives nullopt.
std::optional<LogLevel> ParseLogLevel(std::string_view name) {
    for (LogLevel l : {LogLevel::Error, LogLevel::Warning, LogLevel::Info, LogLevel::Debug})
        if (name == LogLevelName(l)) return l;
    return std::nullopt;
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::string kept;
    for (std::size_t start = 0;;) {
        const auto end = message.find('\n', start);
        // Without another newline, end is npos and substr stops at the end of the message. A
        // message that ends in a newline gives one more, empty line.
        const std::string line = ClipLine(message.substr(start, end - start));
        Emit(s, level, line);
        kept += line;
        if (end == std::string_view::npos) break;
        kept.push_back('\n');
        start = end + 1;
    }
    // A capture gets the whole message as one entry, its shortened lines joined again, so a
    // message of three lines counts once in Count. Both vectors grow together, which keeps their
    // indexes matched.
    for (LogCapture* c : s.captures) {
        c->lines_.push_back(kept);
        c->levels_.push_back(level);
    }
}

void Log::SetShownLevel(LogLevel level) {
    State().shown = level;
}

LogLevel Log::ShownLevel() {
    return State().shown;
}

void Log::SetConsole(Console console) {
    State().console = console;
}

bool Log::OpenFile(const std::filesystem::path& file) {
    LogState& s = State();
    s.file.close();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    s.path = file;
    s.fileBytes = std::filesystem::file_size(file, ec);
    // file_size returns the largest possible value on failure, so without this a new file would be
    // rotated at once.
    if (ec) s.fileBytes = 0;
    if (s.fileBytes >= kRotateBytes) {
        Rotate(s);
    } else {
        s.file.open(file, std::ios::app);
    }
    // A folder that could not be created is not reported on its own; it shows here, as a file that
    // did not open.
    return s.file.is_open();
}

void Log::CloseFile() {
    State().file.close();
}

void Log::SetEchoToStderr(bool echo) {
    State().echo = echo;
}

// State keeps the bare address until the destructor takes it out, so captures may nest and end in
// any order.
LogCapture::LogCapture() {
    State().captures.push_back(this);
}

LogCapture::~LogCapture() {
    auto& v = State().captures;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

int LogCapture::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

int LogCapture::Count(std::string_view text, LogLevel level) const {
    int n = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (levels_[i] == level && lines_[i].find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace furrow
