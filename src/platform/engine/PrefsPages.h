#pragma once

// Reads the preference rows straight from the pages of a damaged store, where SQLite itself
// cannot reach them: a table whose interior pages are gone, a truncated file, a write-ahead log
// without its database. Every byte is outside input; nothing here trusts an offset it has not
// checked.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Preferences.h"

namespace furrow::prefs_pages {

using Row = std::pair<std::string, Preferences::Value>;

// Rows of table leaf pages in a main database file, in file order. The page size comes from the
// header, or is 4096 when the header is unreadable.
std::vector<Row> ScanDatabase(std::string_view file);

// Rows of the pages of a write-ahead log's committed frames, the latest version of each page
// first. pageSize 0: take it from the log's header.
std::vector<Row> ScanWal(std::string_view wal);

// The page size a main file's header gives, or 0.
std::uint32_t HeaderPageSize(std::string_view file);

}  // namespace furrow::prefs_pages
