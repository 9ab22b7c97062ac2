/*
 * Turns frame costs into CSV rows that gather in pending_ and go to the file in blocks. Open must
 * succeed first, since Write ignores rows while the file is closed. The first write error stays in
 * error_, later text is then dropped, and Close commits the file only if there was none.
 */
#include "app/FrameLog.h"

#include <cstdio>

namespace furrow {

const char* FrameLog::Header() {
    return "frame,step_ms,frame_ms,draw_calls,triangles,bytes_sent,allocations,field_progress";
}

bool FrameLog::Open(const std::filesystem::path& file, std::string* error) {
    if (!file_.Open(file, error)) return false;
    pending_ = std::string(Header()) + "\n";
    error_.clear();
    return true;
}

void FrameLog::Write(const FrameLogLine& l) {
    if (!IsOpen()) return;
    char allocations[24] = "";
    // A negative count leaves its field empty instead of printing -1, so the row keeps the eight
    // columns that Header names, in the same order.
    if (l.allocations >= 0) std::snprintf(allocations, sizeof allocations, "%lld", l.allocations);
    char progress[24] = "";
    if (l.fieldProgress >= 0.0f)
        std::snprintf(progress, sizeof progress, "%.4f", static_cast<double>(l.fieldProgress));
    char line[192];
    std::snprintf(line, sizeof line, "%lld,%.3f,%.3f,%d,%lld,%lld,%s,%s\n", l.frame, l.stepMs,
                  l.frameMs, l.drawCalls, l.triangles, l.bytesSent, allocations, progress);
    pending_ += line;
    // Now and then, so a long run that is killed keeps most of its lines.
    if (pending_.size() >= 8192) Flush();
}

void FrameLog::Flush() {
    if (error_.empty() && !pending_.empty()) file_.Write(pending_, &error_);
    pending_.clear();
}

bool FrameLog::Close(std::string* error) {
    if (!IsOpen()) return true;
    Flush();
    if (error_.empty()) file_.Commit(&error_);
    if (error_.empty()) return true;
    if (error) *error = "--frame-log: " + error_;
    return false;
}

}  // namespace furrow
