#pragma once

// Reads the preference rows straight from the pages of a damaged store, where SQLite itself
// cannot reach them: a table whose interior pages are gone, a truncated file, a write-ahead log
// without its database. Every byte is outside input; nothing here trusts an offset it has not
// checked.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Preferences.h"

namespace furrow::prefs_pages {

// The checksum stored with every row: over the key, the kind and the value, so that a row whose
// key or value changed on the disk no longer matches.
std::int64_t RowSum(std::string_view key, Preferences::Value value);

struct Row {
    std::string key;
    Preferences::Value value;
    // The row carries its checksum and it matches. Rows written before checksums existed carry
    // none; a row whose checksum does not match is never returned.
    bool proven = false;
};

// Rows of table leaf pages in a main database file, in file order. The page size comes from the
// header, or is 4096 when the header is unreadable.
std::vector<Row> ScanDatabase(std::string_view file);

// Rows of the pages of a write-ahead log's frames of the current generation (the header's salts)
// up to the last commit, the latest version of each page first. Frames that do not belong are
// stepped over, not taken as the end: damage in one frame must not hide the frames after it.
std::vector<Row> ScanWal(std::string_view wal);

// What SQLite will make of a write-ahead log: it replays frames up to the last commit before the
// first frame whose checksum or salt does not fit, and silently drops everything after.
struct WalCheck {
    int frames = 0;          // whole frames in the file
    int replayed = 0;        // frames SQLite replays
    int lostCommits = 0;     // sound commits after the break, which SQLite would drop
    bool badHeader = false;  // frames present under a header that does not verify
    bool Damaged() const { return lostCommits > 0 || badHeader; }
};
WalCheck CheckWal(std::string_view wal);

// The page size a main file's header gives, or 0.
std::uint32_t HeaderPageSize(std::string_view file);

}  // namespace furrow::prefs_pages
