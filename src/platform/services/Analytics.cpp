/*
 * Turns each event into a line of compact JSON and appends it to a file, or keeps it in memory for
 * tests. Both file overloads build a record, pass it through Dump and hand the text to Write,
 * which calls Open first, so a lost file is retried with the next event. Open and Write share one
 * flag, so an object logs at most one warning however often either fails.
 */
#include "platform/services/Analytics.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace furrow {
namespace {

// UTC with milliseconds: "2024-05-01T10:00:00.123Z".
std::string TimeStamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so the two parts belong together; 7 ms is
    // printed as ".007".
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms));
    return out;
}

// Texts that are not valid UTF-8 are written with replacement characters instead of
// throwing in the middle of the game's flow.
std::string Dump(const nlohmann::ordered_json& record) {
    // Indent -1 keeps the record on one line, and line breaks inside a text are escaped, so an
    // event can't split into two lines.
    return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

FileAnalytics::FileAnalytics(std::filesystem::path file) : file_(std::move(file)) {
    Open();
}

bool FileAnalytics::Open() {
    if (out_.is_open()) return true;
    std::error_code ec;
    // An error here is not reported by itself: if the folder is missing, the open below fails and
    // logs it.
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    out_.clear();
    out_.open(file_, std::ios::out | std::ios::app | std::ios::binary);
    if (out_.is_open()) return true;
    if (!failureLogged_) {
        failureLogged_ = true;
        Log::Warning("Analytics: cannot write " + file_.string() + ": " + std::strerror(errno) +
                     "; events are dropped");
    }
    return false;
}

void FileAnalytics::Write(const std::string& line) {
    if (!Open()) return;
    out_ << line << '\n';
    out_.flush();  // one event per line, on disk before the game goes on
    if (out_.good()) {
        ++written_;
        return;
    }
    if (!failureLogged_) {
        failureLogged_ = true;
        Log::Warning("Analytics: writing " + file_.string() + " failed; events are dropped");
    }
    // Without closing, Open would see an open stream and return early, leaving its error state
    // set.
    out_.close();  // reopened with the next event
}

void FileAnalytics::LogEvent(const std::string& name) {
    Write(Dump({{"time", TimeStamp()}, {"event", name}}));
}

void FileAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                             const std::string& parameterValue) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    params[parameterName] = parameterValue;
    Write(Dump({{"time", TimeStamp()}, {"event", name}, {"params", std::move(params)}}));
}

void RecordingAnalytics::LogEvent(const std::string& name) {
    // The false flag keeps this distinct from an event whose parameter name and value are both
    // empty.
    events_.push_back({name, false, {}, {}});
}

void RecordingAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                  const std::string& parameterValue) {
    events_.push_back({name, true, parameterName, parameterValue});
}

}  // namespace furrow
