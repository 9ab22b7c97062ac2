#include "app/FrameLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace furrow {
namespace fs = std::filesystem;

namespace {

fs::path Resolved(const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
    return ec ? p.lexically_normal() : r;
}

// `inner` is `outer` or lies inside it.
bool Within(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // a trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

}  // namespace

FrameLog::~FrameLog() {
    Abandon();
}

const char* FrameLog::Header() {
    return "frame,step_ms,frame_ms,draw_calls,triangles,bytes_sent,allocations,field_progress";
}

bool FrameLog::Open(const fs::path& file, const std::vector<fs::path>& forbidden,
                    std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "--frame-log " + file.string() + ": " + why;
        return false;
    };
    Abandon();
    if (file.filename().empty() || file.filename() == "." || file.filename() == "..")
        return fail("names no file");
    // The folder resolved, the name as it is: the file itself is never followed.
    const fs::path target =
        Resolved(file.parent_path().empty() ? "." : file.parent_path()) / file.filename();
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (fs::is_symlink(status)) return fail("is a link; name the file itself");
    if (fs::is_directory(status)) return fail("is a folder");
    if (fs::exists(status) && !fs::is_regular_file(status)) return fail("is not a plain file");
    for (const fs::path& f : forbidden)
        if (!f.empty() && Within(target, Resolved(f)))
            return fail("is an input or the store of this run; name another file");
    file_ = target;
    partial_ = target.parent_path() /
               ("." + target.filename().string() + "." + std::to_string(::getpid()) + ".partial");
    // A fresh file of our own: never one already there, nor a link's target.
    const int fd =
        ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail(std::string("cannot be written (") + std::strerror(errno) + ")");
    out_ = ::fdopen(fd, "w");
    if (!out_) {
        ::close(fd);
        ::unlink(partial_.c_str());
        return fail("cannot be written");
    }
    failed_ = std::fprintf(out_, "%s\n", Header()) < 0;
    return true;
}

void FrameLog::Write(const FrameLogLine& l) {
    if (!out_) return;
    char allocations[24] = "";
    if (l.allocations >= 0) std::snprintf(allocations, sizeof allocations, "%lld", l.allocations);
    char progress[24] = "";
    if (l.fieldProgress >= 0.0f)
        std::snprintf(progress, sizeof progress, "%.4f", static_cast<double>(l.fieldProgress));
    if (std::fprintf(out_, "%lld,%.3f,%.3f,%d,%lld,%lld,%s,%s\n", l.frame, l.stepMs, l.frameMs,
                     l.drawCalls, l.triangles, l.bytesSent, allocations, progress) < 0)
        failed_ = true;
    // Now and then, so a long run that is killed keeps most of its lines.
    if (l.frame % 64 == 63 && std::fflush(out_) != 0) failed_ = true;
}

bool FrameLog::Close(std::string* error) {
    if (!out_) return true;
    bool ok = !failed_ && std::fflush(out_) == 0 && ::fsync(::fileno(out_)) == 0;
    ok = std::fclose(out_) == 0 && ok;
    out_ = nullptr;
    if (ok && std::rename(partial_.c_str(), file_.c_str()) == 0) return true;
    const std::string why = std::strerror(errno);
    ::unlink(partial_.c_str());
    if (error) *error = "--frame-log " + file_.string() + ": cannot be written (" + why + ")";
    return false;
}

void FrameLog::Abandon() {
    if (!out_) return;
    std::fclose(out_);
    out_ = nullptr;
    ::unlink(partial_.c_str());
}

}  // namespace furrow
