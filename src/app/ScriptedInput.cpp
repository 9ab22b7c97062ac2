/*
 * Turns the text of scripted events into ScriptedInput records and plays them into Input as
 * fingers and keys. ParseScripted splits one value at its colons and checks each part;
 * ReadInputScript loads a size-limited file, strips each line and passes the value on to
 * ParseScripted, adding the events to the caller's list. ApplyScriptedInput then picks from that
 * list by frame number. It keeps no state between calls, so it relies on being called for each
 * frame in turn with an unchanged list.
 */
#include "app/ScriptedInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/input/Input.h"

namespace furrow {
namespace {

// The touch device scripted fingers come from; SDL numbers its own devices from 0 and uses -1
// for the mouse.
constexpr std::int64_t kScriptedTouchDevice = -100;
// Frames and durations stay far from overflow when added.
constexpr long long kMaxFrame = 1'000'000'000'000LL;
// A script of a million events fits in this many bytes; a larger file is not a script.
constexpr std::size_t kMaxScriptBytes = 32u << 20;
constexpr std::size_t kMaxScriptEvents = 1'000'000;

// The whole file, or "" with *error set: only a regular file of at most kMaxScriptBytes (a
// folder, a pipe or a device such as /dev/zero is refused before a byte is read).
std::string ReadScriptFile(const std::filesystem::path& file, std::string* error) {
    // Non-blocking: opening a pipe must not wait for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = file.string() + ": cannot be read (" + std::strerror(errno) + ")";
        return {};
    }
    // Closes the descriptor on every return below. It is declared after the check above, so it
    // never holds a failed descriptor.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Asks the open descriptor, not the path, so the file checked is the one that gets read even
    // if the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        *error = file.string() + ": cannot be read (" + std::strerror(errno) + ")";
        return {};
    }
    if (S_ISDIR(st.st_mode)) {
        *error = file.string() + ": is a folder, not an input script";
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        *error =
            file.string() + ": is not a regular file (a pipe or a device?), not an input script";
        return {};
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxScriptBytes) {
        *error = file.string() + ": is " + std::to_string(st.st_size) +
                 " bytes; an input script is at most " + std::to_string(kMaxScriptBytes >> 20) +
                 " MiB";
        return {};
    }
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came; that is no failure, so try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = file.string() + ": cannot be read (" + std::strerror(errno) + ")";
            return {};
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        // It grew while being read.
        if (text.size() > kMaxScriptBytes) {
            *error = file.string() + ": is more than " + std::to_string(kMaxScriptBytes >> 20) +
                     " MiB; an input script is at most that";
            return {};
        }
    }
    return text;
}

// Parses a number that must fill the whole text. from_chars skips no spaces and takes no leading
// plus, so "12" passes while "", " 12", "+12" and "12x" fail. out may be changed even on failure:
// "12x" leaves 12 in it.
template <class T>
bool WholeText(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Accepts min to kMaxFrame, both included. A start and a duration at the limit add up to
// 2,000,000,000,000, well inside a long long.
bool Frame(std::string_view text, long long& out, long long min) {
    return WholeText(text, out) && out >= min && out <= kMaxFrame;
}

// "X,Y": a point of the window, both finite and not negative.
bool Point(std::string_view text, glm::vec2& out) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    if (!WholeText(text.substr(0, comma), out.x) || !WholeText(text.substr(comma + 1), out.y))
        return false;
    // from_chars also reads "inf" and "nan" as floats, so the finite check is needed. Each
    // coordinate must be below one million.
    return std::isfinite(out.x) && std::isfinite(out.y) && out.x >= 0.0f && out.y >= 0.0f &&
           out.x < 1e6f && out.y < 1e6f;
}

// The parts are views into text and live no longer than it does. Empty parts are kept, so "5::3"
// gives "5", "" and "3", and an empty text gives one empty part; the callers' part counts depend
// on this.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(sep, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

}  // namespace

const char* ScriptedKindName(ScriptedInput::Kind kind) {
    switch (kind) {
        case ScriptedInput::Kind::Tap:
            return "tap";
        case ScriptedInput::Kind::Hold:
            return "hold";
        case ScriptedInput::Kind::Drag:
            return "drag";
        case ScriptedInput::Kind::Key:
            return "key";
    }
    return "?";
}

const char* ScriptedSyntax(ScriptedInput::Kind kind) {
    switch (kind) {
        case ScriptedInput::Kind::Tap:
            return "FRAME:X,Y";
        case ScriptedInput::Kind::Hold:
            return "FRAME:X,Y:FRAMES";
        case ScriptedInput::Kind::Drag:
            return "FRAME:X,Y:X2,Y2:FRAMES";
        case ScriptedInput::Kind::Key:
            return "FRAME:KEY[:FRAMES]";
    }
    return "?";
}

std::optional<ScriptedInput> ParseScripted(ScriptedInput::Kind kind, std::string_view text) {
    using K = ScriptedInput::Kind;
    const auto parts = Split(text, ':');
    ScriptedInput e;
    e.kind = kind;
    if (parts.empty() || !Frame(parts[0], e.frame, 0)) return std::nullopt;
    switch (kind) {
        case K::Tap:
            if (parts.size() != 2 || !Point(parts[1], e.from)) return std::nullopt;
            e.to = e.from;
            // A tap at frame 30 presses in frame 30 and releases in frame 32.
            e.frames = 2;
            return e;
        case K::Hold:
            // The least duration is 1, so the release never falls in the press frame and
            // ApplyScriptedInput never divides by zero.
            if (parts.size() != 3 || !Point(parts[1], e.from) || !Frame(parts[2], e.frames, 1))
                return std::nullopt;
            e.to = e.from;
            return e;
        case K::Drag:
            if (parts.size() != 4 || !Point(parts[1], e.from) || !Point(parts[2], e.to) ||
                !Frame(parts[3], e.frames, 1))
                return std::nullopt;
            return e;
        case K::Key:
            if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
            e.key = KeyFromName(parts[1]);
            if (e.key == Key::None) return std::nullopt;
            // Without a third part the key keeps the struct's default of 2 frames.
            if (parts.size() == 3 && !Frame(parts[2], e.frames, 1)) return std::nullopt;
            return e;
    }
    return std::nullopt;
}

std::string ReadInputScript(const std::filesystem::path& file, std::vector<ScriptedInput>& out) {
    std::string error;
    // An empty file also gives an empty text, so only the error string tells failure from a script
    // without events.
    std::istringstream in(ReadScriptFile(file, &error));
    if (!error.empty()) return error;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = file.string() + ":" + std::to_string(number) + ": ";
        // The comment goes first, so that the spaces left in front of the '#' are trimmed with the
        // line's end.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        const auto start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        const std::string_view text = std::string_view(line).substr(start);
        // Only the first space separates word and value. A second one would stay at the front of
        // the value and make the frame number fail to parse.
        const auto space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        bool known = false;
        for (auto kind : {ScriptedInput::Kind::Tap, ScriptedInput::Kind::Hold,
                          ScriptedInput::Kind::Drag, ScriptedInput::Kind::Key}) {
            if (word != ScriptedKindName(kind)) continue;
            known = true;
            const std::string_view value =
                space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
            auto e = ParseScripted(kind, value);
            // Events from earlier lines stay in out when a later line fails.
            if (!e) return where + "\"" + std::string(value) + "\" is not " + ScriptedSyntax(kind);
            out.push_back(*e);
        }
        if (!known)
            return where + "expected tap, hold, drag or key, got \"" + std::string(word) + "\"";
        // Counts the whole list, including events that were in out before this file.
        if (out.size() > kMaxScriptEvents) return where + "more than a million events";
    }
    return {};
}

// Both ends of an event are matched by exact frame number, so a skipped frame could lose a press
// or leave a finger down.
void ApplyScriptedInput(const std::vector<ScriptedInput>& events, long long frame, Input& input) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        const ScriptedInput& e = events[i];
        if (frame < e.frame || frame > e.ReleaseFrame()) continue;
        if (e.kind == ScriptedInput::Kind::Key) {
            if (frame == e.frame) input.PressKey(e.key);
            if (frame == e.ReleaseFrame()) input.ReleaseKey(e.key);
            continue;
        }
        // The index in the list is the finger's id, so overlapping events use separate fingers and
        // a release matches its press.
        const auto finger = static_cast<std::int64_t>(i);
        // A drag from x 100 to 300 starting at frame 10 and lasting 20 frames is at t = 0.25, x =
        // 150, in frame 15, and is released at 300 in frame 30.
        const float t = static_cast<float>(frame - e.frame) / static_cast<float>(e.frames);
        const glm::vec2 at = e.from + (e.to - e.from) * t;
        // Between press and release a tap or hold sends nothing; only a drag moves.
        if (frame == e.frame)
            input.PressFinger(kScriptedTouchDevice, finger, at);
        else if (frame == e.ReleaseFrame())
            input.ReleaseFinger(kScriptedTouchDevice, finger, at);
        else if (e.kind == ScriptedInput::Kind::Drag)
            input.MoveFinger(kScriptedTouchDevice, finger, at);
    }
}

}  // namespace furrow
