#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace furrow {

// What names a file on disk, whatever path reached it: its device and inode, links followed.
struct FileId {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileId&) const = default;
};
std::optional<FileId> IdentityOf(const std::filesystem::path& path);

// True when a and b are one file: the same device and inode (through links and hard links), or,
// while one of them does not exist yet, the same name in the same folder.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);
// True when path (existing or not) lies inside folder, both with their links resolved.
bool InsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

// A file written under a fresh name beside its target and renamed over it, so that what the
// target named before is never truncated or written through (a link, a hard link, the store):
// a reader sees the old file or the new one, never half of one. Every write is checked.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();  // an unpublished temporary file is removed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file (a new name; never an existing file or a link).
    bool Open(const std::filesystem::path& target, std::string* error);
    bool IsOpen() const { return fd_ >= 0; }
    // Where the bytes are until published (to check them before they take the target's name).
    const std::filesystem::path& TempPath() const { return temp_; }
    // Every byte, or false with the reason (a full disk, say).
    bool Write(std::string_view bytes, std::string* error);
    // Flushes to disk and renames over the target; the file stays open for more writes (a
    // trace that a killed run keeps).
    bool Publish(std::string* error);
    // Flushes, closes and, unless published already, renames over the target.
    bool Commit(std::string* error);

private:
    bool Sync(std::string* error);
    std::filesystem::path target_, temp_;
    int fd_ = -1;
    bool published_ = false;
};

// The whole file at once through a ReplacingFile.
bool WriteFileReplacing(const std::filesystem::path& target, std::string_view bytes,
                        std::string* error);

}  // namespace furrow
