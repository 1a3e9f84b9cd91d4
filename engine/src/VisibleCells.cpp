/*
 * Reads a small binary note that tells, cell by cell, which parts of a picture show anything, and
 * answers area queries against it. parse() must succeed first; describes() then ties the note to
 * one picture file by size, length and checksum, and anyShows() looks up the cells an area
 * touches. Without a note the queries answer yes, so nothing is wrongly left out.
 */
#include "eng/VisibleCells.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef SMOKESTACK_HAVE_ZLIB
#include <zlib.h>
#endif

namespace eng {

namespace {
constexpr size_t kHead = 28;  // up to the cells' bits

// Built byte by byte, so the result does not depend on the host's byte order or on alignment.
uint32_t le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t le64(const unsigned char* p) { return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32; }
}  // namespace

// Pass the result of one call as `crc` of the next to checksum data in pieces. Both branches give
// the same value for the same bytes.
uint32_t VisibleCells::crc32(const void* data, size_t n, uint32_t crc) {
    const auto* p = static_cast<const unsigned char*>(data);
#ifdef SMOKESTACK_HAVE_ZLIB
    // zlib takes its lengths as uInt: a long file goes in pieces.
    while (n > 0) {
        const size_t piece = std::min<size_t>(n, 1u << 30);
        crc = uint32_t(::crc32(crc, p, uInt(piece)));
        p += piece;
        n -= piece;
    }
    return crc;
#else
    static const auto table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
#endif
}

// Members are filled only after all checks have passed, so a failed parse leaves an empty note.
// `why` is written only on failure.
bool VisibleCells::parse(const std::string& bytes, std::string& why) {
    *this = VisibleCells();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < kHead + 4) {
        why = "too short";
        return false;
    }
    if (std::memcmp(b, "CELL", 4) != 0 || b[4] != 1) {
        why = "not a note of visible cells we know";
        return false;
    }
    const uint32_t w = le32(b + 8), h = le32(b + 12);
    if (b[5] != kCell || b[6] != 0 || b[7] != 0 || w == 0 || h == 0 || w > uint32_t(kMaxSide) || h > uint32_t(kMaxSide)) {
        why = "its cells or picture size are out of range";
        return false;
    }
    // Rounded up, so a partly covered cell at the right or bottom edge still counts.
    const size_t cols = (w + kCell - 1) / kCell, rows = (h + kCell - 1) / kCell, cells = cols * rows;
    if (bytes.size() != kHead + (cells + 7) / 8 + 4) {
        why = "its length is not the one its picture size gives";
        return false;
    }
    const size_t end = bytes.size() - 4;
    if (crc32(b, end) != le32(b + end)) {
        why = "its checksum does not match";
        return false;
    }
    // With 10 cells the last byte uses 2 bits, so shifting it right by 2 must leave zero.
    if (cells % 8 != 0 && (b[end - 1] >> (cells % 8)) != 0) {
        why = "bits past its last cell are set";
        return false;
    }
    w_ = int(w);
    h_ = int(h);
    cols_ = int(cols);
    rows_ = int(rows);
    fileLength_ = le64(b + 16);
    fileCrc_ = le32(b + 24);
    shows_.resize(cells);
    for (size_t k = 0; k < cells; ++k) shows_[k] = (b[kHead + k / 8] >> (k % 8)) & 1u;
    return true;
}

bool VisibleCells::describes(int width, int height, uint64_t fileLength, uint32_t fileCrc) const {
    return cols_ > 0 && width == w_ && height == h_ && fileLength == fileLength_ && fileCrc == fileCrc_;
}

// The area is in picture pixels, clipped to the picture first; one that ends up empty shows
// nothing. NaN edges answer true, since they cannot be turned into cell indices.
bool VisibleCells::anyShows(double u0, double v0, double u1, double v1) const {
    if (cols_ <= 0) return true;  // no note: anything may show
    if (std::isnan(u0) || std::isnan(v0) || std::isnan(u1) || std::isnan(v1)) return true;
    u0 = std::max(u0, 0.0);
    v0 = std::max(v0, 0.0);
    u1 = std::min(u1, double(w_));
    v1 = std::min(v1, double(h_));
    if (u1 <= u0 || v1 <= v0) return false;
    const int c0 = int(u0 / kCell), r0 = int(v0 / kCell);
    // The far edge is exclusive: an area ending exactly at kCell gives ceil(1) - 1 = 0 and does
    // not touch column 1.
    const int c1 = std::min(cols_ - 1, int(std::ceil(u1 / kCell)) - 1), r1 = std::min(rows_ - 1, int(std::ceil(v1 / kCell)) - 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (shows_[size_t(r) * size_t(cols_) + size_t(c)]) return true;
    return false;
}

}  // namespace eng
