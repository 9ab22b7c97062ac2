/*
 * Writes files so that a reader never meets a half-written one, and answers whether two paths mean
 * the same file or lie inside a folder. A ReplacingFile goes through Open, one or more Writes,
 * then Commit, or Publish when more writes are to follow. The bytes collect in a temporary file
 * beside the target, are flushed, and only then renamed over it. Failures return false with a
 * reason in error, and the destructor removes a temporary file that was never published.
 */
#include "platform/engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace furrow {
namespace fs = std::filesystem;

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

// A bare name such as "save.json" has no parent path, and an empty path cannot be opened or
// examined, so "." stands for it.
fs::path Folder(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// A rename lives in the folder's own data, so the folder is flushed too, or a power cut could undo
// it. This is best effort: the new file is already in place, so failures are not reported.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// Any failure of stat gives nullopt, a missing file and an unreadable folder alike.
std::optional<FileId> IdentityOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino)};
}

// Where a chain of links ends, the last link dangling included (a name not made yet).
static fs::path FollowLinks(fs::path path) {
    // The bound ends a loop of links that point at each other; after 40 hops the path reached so
    // far is returned.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
        const fs::path to = fs::read_symlink(path, ec);
        if (ec) return path;
        // A relative link counts from the folder that holds it: /a/b/link pointing to ../c becomes
        // /a/b/../c.
        path = to.is_absolute() ? to : Folder(path) / to;
    }
    return path;
}

bool SameFile(const fs::path& given, const fs::path& other) {
    const fs::path a = FollowLinks(given), b = FollowLinks(other);
    const auto ia = IdentityOf(a), ib = IdentityOf(b);
    // When both exist the identities decide alone, so hard links with different names match.
    // Otherwise the names and the folders' identities are compared, and a folder that does not
    // exist gives false.
    if (ia && ib) return *ia == *ib;
    if (a.filename() != b.filename() || a.filename().empty()) return false;
    const auto fa = IdentityOf(Folder(a)), fb = IdentityOf(Folder(b));
    return fa && fb && *fa == *fb;
}

bool InsideFolder(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) return false;
    // weakly_canonical resolves the part that exists and tidies the rest, so a file not made yet
    // can be tested.
    const fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return false;
    const fs::path rel = full.lexically_relative(root);
    // From root /data/scenes, /data/other/x is ../other/x and so outside, while the folder itself
    // is "." and counts as inside. A whole path component is compared, so a file named "..x" is
    // not mistaken for a step up.
    return !rel.empty() && *rel.begin() != "..";
}

// ---------------------------------------------------------------- ReplacingFile

ReplacingFile::~ReplacingFile() {
    // temp_ stays empty until Open succeeds, so a failed Open leaves nothing to remove.
    if (fd_ >= 0) ::close(fd_);
    if (!published_ && !temp_.empty()) ::unlink(temp_.c_str());
}

bool ReplacingFile::Open(const fs::path& target, std::string* error) {
    if (target.filename().empty()) {
        *error = target.string() + ": not a file name";
        return false;
    }
    target_ = target;
    // Only a file is replaced: a device, a pipe or a folder of that name is someone else's.
    if (struct stat st{}; ::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *error = target.string() + ": is not a regular file";
        return false;
    }
    std::random_device random;
    // O_EXCL never opens what is there already, a planted link included.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%d-%08x.tmp", static_cast<int>(::getpid()),
                      static_cast<unsigned>(random()));
        // The temporary name sits in the target's folder because rename cannot cross file systems.
        // For save.json and process 1234 it looks like .save.json.1234-0000beef.tmp.
        const fs::path temp = Folder(target) / ("." + target.filename().string() + suffix);
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = temp;
            return true;
        }
        // Only a name already taken is worth another random suffix; other errors would come back
        // each time.
        if (errno != EEXIST) {
            *error = target.string() + ": cannot be written (" + Reason(errno) + ")";
            return false;
        }
    }
    *error = target.string() + ": cannot be written (no free temporary name beside it)";
    return false;
}

bool ReplacingFile::Write(std::string_view bytes, std::string* error) {
    if (fd_ < 0) {
        *error = target_.string() + ": not open";
        return false;
    }
    // write may take fewer bytes than offered: if 4 of 10 go out, the remaining 6 are offered
    // again. An interrupted call is repeated, and a write of zero bytes is reported as a full disk
    // so that the loop cannot spin.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error =
                target_.string() + ": cannot be written (" + Reason(n < 0 ? errno : ENOSPC) + ")";
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReplacingFile::Sync(std::string* error) {
    // EINVAL and EROFS mean that this kind of file cannot be synced, not that data was lost, so
    // they pass.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
        *error = target_.string() + ": cannot be written (" + Reason(errno) + ")";
        return false;
    }
    return true;
}

// The descriptor follows the file through the rename, so later Writes land in the file that now
// has the target's name. A second Publish does nothing, not even a flush; Commit flushes what came
// after.
bool ReplacingFile::Publish(std::string* error) {
    if (fd_ < 0) {
        *error = target_.string() + ": not open";
        return false;
    }
    if (published_) return true;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (!Sync(error)) return false;
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        *error = target_.string() + ": cannot be replaced (" + Reason(errno) + ")";
        return false;
    }
    published_ = true;
    SyncFolder(Folder(target_));
    return true;
}

bool ReplacingFile::Commit(std::string* error) {
    if (fd_ < 0) {
        *error = target_.string() + ": not open";
        return false;
    }
    if (!Sync(error)) return false;
    const int fd = fd_;
    // Cleared before close so that the destructor cannot close the number again, even when close
    // fails; by then it may belong to another file.
    fd_ = -1;
    // A file system may report a failed write only at close.
    if (::close(fd) != 0) {
        *error = target_.string() + ": cannot be written (" + Reason(errno) + ")";
        return false;
    }
    if (published_) return true;
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        *error = target_.string() + ": cannot be replaced (" + Reason(errno) + ")";
        return false;
    }
    published_ = true;
    SyncFolder(Folder(target_));
    return true;
}

// The first step that fails ends the chain, and file's destructor then removes the temporary file,
// leaving the old target as it was.
bool WriteFileReplacing(const fs::path& target, std::string_view bytes, std::string* error) {
    ReplacingFile file;
    return file.Open(target, error) && file.Write(bytes, error) && file.Commit(error);
}

}  // namespace furrow
