#pragma once
// Which 32 x 32 cells of a big picture hold any texel that shows (alpha above 0), from a note
// the art tools write beside the PNG file ("<file>.cells"). With it a picture that would show
// nothing on the output is known to, without decoding it.
//
// The note, little-endian: "CELL", version 1 (one byte), the cell's side 32 (one byte), two
// zero bytes, the picture's width and height (4 bytes each), the PNG file's length (8 bytes)
// and the crc32 of its bytes (4), then one bit a cell (row by row from the top left, the
// lowest bit of each byte first, the last byte's unused bits zero), then the crc32 of all the
// bytes before it (4).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class VisibleCells {
public:
    static constexpr int kCell = 32;      // texels a side
    static constexpr int kBigSide = 512;  // pictures with a side this long or longer have a note
    static constexpr int kMaxSide = 8192;

    // Reads a note's bytes; false, with the reason in `why`, when they are not one whole note.
    bool parse(const std::string& bytes, std::string& why);
    // Whether the note is of this very file: the picture's size, the file's length and crc32.
    bool describes(int width, int height, uint64_t fileLength, uint32_t fileCrc) const;

    int width() const { return w_; }
    int height() const { return h_; }
    int cols() const { return cols_; }
    int rows() const { return rows_; }
    uint64_t fileLength() const { return fileLength_; }
    uint32_t fileCrc() const { return fileCrc_; }
    bool shows(int col, int row) const {
        return col >= 0 && row >= 0 && col < cols_ && row < rows_ && shows_[size_t(row) * size_t(cols_) + size_t(col)];
    }
    // Whether a cell that any texel of [u0, u1) x [v0, v1) lies in shows (texels, y down;
    // clamped to the picture).
    bool anyShows(double u0, double v0, double u1, double v1) const;

    static uint32_t crc32(const void* data, size_t n, uint32_t crc = 0);

private:
    int w_ = 0, h_ = 0, cols_ = 0, rows_ = 0;
    uint64_t fileLength_ = 0;
    uint32_t fileCrc_ = 0;
    std::vector<uint8_t> shows_;
};

}  // namespace eng
