/*
 * Recovers preference rows by decoding SQLite pages directly, without walking the table's tree. A
 * database file is cut into equal pages, while a write-ahead log is first reduced to one committed
 * frame per page; both then go through ScanPage, which hands each plausible cell to DecodeRecord.
 * Whatever does not fit the expected shape is dropped without an error, so a result may be partial
 * or empty.
 */
#include "platform/engine/PrefsPages.h"

#include <limits>
#include <map>
#include <optional>

namespace furrow::prefs_pages {
namespace {

using Kind = Preferences::Kind;
using Value = Preferences::Value;

// Big-endian: the bytes 10 00 give 4096. It does no bounds check, so the caller must know that at
// + bytes lies within b, with bytes at most 4.
std::uint32_t Be(std::string_view b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// A SQLite varint at b[at..end); nullopt when it runs past end.
std::optional<std::uint64_t> Varint(std::string_view b, std::size_t& at, std::size_t end) {
    std::uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end) return std::nullopt;
        const auto byte = static_cast<unsigned char>(b[at++]);
        // Eight bytes have given 7 bits each; the ninth has no continuation flag and gives all 8,
        // making 64. A short case: 81 00 is 128.
        if (i == 8) return (v << 8) | byte;
        v = (v << 7) | (byte & 0x7f);
        if (!(byte & 0x80)) return v;
    }
    return v;
}

bool ValidPageSize(std::uint32_t size) {
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// The integer of a record column with serial type t at body[at..]; nullopt for other types.
std::optional<std::int64_t> IntColumn(std::string_view b, std::uint64_t t, std::size_t at,
                                      std::size_t end) {
    static const int kBytes[] = {0, 1, 2, 3, 4, 6, 8};
    if (t == 8) return 0;
    if (t == 9) return 1;
    if (t < 1 || t > 6) return std::nullopt;
    const int n = kBytes[t];
    if (at + static_cast<std::size_t>(n) > end) return std::nullopt;
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    // The single byte ff has n = 1 and bit 7 set, so the upper 56 bits are filled and the result
    // is -1. Eight-byte values need no filling, and shifting by 64 would be undefined.
    if (n < 8 && (v >> (8 * n - 1)) & 1) v |= ~std::uint64_t{0} << (8 * n);  // sign-extend
    return static_cast<std::int64_t>(v);
}

std::size_t ColumnBytes(std::uint64_t t) {
    static const std::size_t kBytes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (t < 10) return kBytes[t];
    if (t < 12) return std::numeric_limits<std::size_t>::max();  // reserved: not ours
    return static_cast<std::size_t>((t - (t % 2 ? 13 : 12)) / 2);
}

// One (key TEXT, kind INT, value INT, ...) record of a table leaf cell; nullopt for any other.
std::optional<Row> DecodeRecord(std::string_view b, std::size_t at, std::size_t end) {
    // The payload 04 17 01 01 "music" 00 05 has a 4-byte header, its size byte included. Type 0x17
    // is a text of (23 - 13) / 2 = 5 bytes and each 01 a one-byte integer, giving kind 0 and value
    // 5.
    std::size_t h = at;
    const auto headerSize = Varint(b, h, end);
    if (!headerSize || *headerSize > end - at) return std::nullopt;
    const std::size_t headerEnd = at + static_cast<std::size_t>(*headerSize);
    std::uint64_t types[3];
    for (auto& t : types) {
        const auto v = Varint(b, h, headerEnd);
        if (!v) return std::nullopt;
        t = *v;
    }
    if (types[0] < 13 || types[0] % 2 == 0) return std::nullopt;  // the key is a text
    std::size_t body = headerEnd;
    const std::size_t keyBytes = ColumnBytes(types[0]);
    if (keyBytes > end - body) return std::nullopt;
    std::string key(b.substr(body, keyBytes));
    body += keyBytes;
    const auto kind = IntColumn(b, types[1], body, end);
    if (!kind) return std::nullopt;
    body += ColumnBytes(types[1]);
    const auto value = IntColumn(b, types[2], body, end);
    if (!value) return std::nullopt;
    // Either kind is kept as 32 bits, so an Int of -1 becomes ffffffff; a value outside the range
    // of its kind drops the row instead of being cut down.
    if (*kind == 0 && *value >= std::numeric_limits<std::int32_t>::min() &&
        *value <= std::numeric_limits<std::int32_t>::max())
        return Row{std::move(key),
                   Value{Kind::Int, static_cast<std::uint32_t>(static_cast<std::int32_t>(*value))}};
    if (*kind == 1 && *value >= 0 && *value <= std::numeric_limits<std::uint32_t>::max())
        return Row{std::move(key), Value{Kind::Float, static_cast<std::uint32_t>(*value)}};
    return std::nullopt;
}

// The rows of one page if it is a table leaf page; header at 100 on page 1.
void ScanPage(std::string_view page, bool first, std::vector<Row>& out) {
    const std::size_t hdr = first ? 100 : 0;
    if (page.size() < hdr + 8 || static_cast<unsigned char>(page[hdr]) != 0x0d) return;
    const std::size_t cells = Be(page, hdr + 3, 2);
    const std::size_t pointers = hdr + 8;
    if (pointers + 2 * cells > page.size()) return;
    // Payloads above this size spill to overflow pages; keys of this game are far shorter.
    const std::size_t maxLocal = page.size() - 35;
    for (std::size_t i = 0; i < cells; ++i) {
        // Offsets count from the start of the page, even on page 1 where hdr is 100. One that
        // points into the header or the pointer array cannot be a cell.
        std::size_t at = Be(page, pointers + 2 * i, 2);
        if (at < pointers + 2 * cells || at >= page.size()) continue;
        const auto payload = Varint(page, at, page.size());
        // The second varint is the rowid, read just to move at on to the payload.
        if (!payload || *payload > maxLocal || !Varint(page, at, page.size())) continue;
        if (*payload > page.size() - at) continue;
        if (auto row = DecodeRecord(page, at, at + static_cast<std::size_t>(*payload)))
            out.push_back(std::move(*row));
    }
}

}  // namespace

std::uint32_t HeaderPageSize(std::string_view file) {
    if (file.size() < 100 || file.substr(0, 16) != std::string_view("SQLite format 3\0", 16))
        return 0;
    std::uint32_t size = Be(file, 16, 2);
    // The two-byte field cannot hold 65536, so the format writes 1 for it.
    if (size == 1) size = 65536;
    return ValidPageSize(size) ? size : 0;
}

std::vector<Row> ScanDatabase(std::string_view file) {
    std::vector<Row> out;
    std::uint32_t pageSize = HeaderPageSize(file);
    if (!pageSize) pageSize = 4096;
    for (std::size_t at = 0; at < file.size(); at += pageSize)
        ScanPage(file.substr(at, pageSize), at == 0, out);
    return out;
}

std::vector<Row> ScanWal(std::string_view wal) {
    std::vector<Row> out;
    if (wal.size() < 32) return out;
    const std::uint32_t magic = Be(wal, 0, 4);
    if (magic != 0x377f0682u && magic != 0x377f0683u) return out;
    const std::uint32_t pageSize = Be(wal, 8, 4);
    if (!ValidPageSize(pageSize)) return out;
    const std::uint32_t salt1 = Be(wal, 16, 4), salt2 = Be(wal, 20, 4);
    // Frames of the log's current generation up to its last commit; each page's last version.
    std::map<std::uint32_t, std::size_t> latest, committed;
    for (std::size_t at = 32; at + 24 + pageSize <= wal.size(); at += 24 + pageSize) {
        if (Be(wal, at + 8, 4) != salt1 || Be(wal, at + 12, 4) != salt2) break;
        // Take frames for page 2, page 3, page 2 with a commit mark, then page 3 without one: the
        // scan uses page 2 from the third frame and page 3 from the second.
        latest[Be(wal, at, 4)] = at + 24;
        if (Be(wal, at + 4, 4) != 0) committed = latest;
    }
    for (const auto& [page, at] : committed) ScanPage(wal.substr(at, pageSize), page == 1, out);
    return out;
}

}  // namespace furrow::prefs_pages
