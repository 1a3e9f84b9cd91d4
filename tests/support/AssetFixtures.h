#pragma once
// Pictures (PNG) and sprite sheets (.plist) that tests, benchmarks and fuzz targets write for
// themselves. The PNG encoder is our own over zlib, so writing a fixture needs no SDL.
// A file that cannot be written throws: a test reports it, a benchmark stops.
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fixtures {

// 0xAARRGGBB, straight (not premultiplied) alpha.
using Argb = std::uint32_t;
constexpr Argb argb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return (Argb(a) << 24) | (Argb(r) << 16) | (Argb(g) << 8) | Argb(b);
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

// An RGBA picture whose texel (x, y), y down from the top, has the colour `pixel` gives.
inline void writePng(const std::filesystem::path& file, int w, int h, const std::function<Argb(int x, int y)>& pixel) {
    if (w <= 0 || h <= 0) throw std::invalid_argument("empty picture " + file.string());
    std::string raw;
    raw.reserve(size_t(h) * (size_t(w) * 4 + 1));
    for (int y = 0; y < h; ++y) {
        raw += '\0';  // no filter
        for (int x = 0; x < w; ++x) {
            const Argb c = pixel(x, y);
            raw += char(c >> 16), raw += char(c >> 8), raw += char(c), raw += char(c >> 24);
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("cannot compress " + file.string());
    packed.resize(packedSize);

    auto be32 = [](std::string& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out += char(v >> shift);
    };
    std::string png = "\x89PNG\r\n\x1a\n";
    auto chunk = [&](const char* type, const std::string& data) {
        be32(png, std::uint32_t(data.size()));
        const std::string body = type + data;
        png += body;
        be32(png, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string header;
    be32(header, std::uint32_t(w));
    be32(header, std::uint32_t(h));
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", "");
    writeBytes(file, png);
}

inline void writePng(const std::filesystem::path& file, int w, int h, Argb colour) {
    writePng(file, w, h, [colour](int, int) { return colour; });
}

// Rectangles of solid colour on a clear picture; a later one paints over an earlier one.
struct Area {
    int x, y, w, h;
};
struct Paint {
    Area area;
    Argb colour;
};
inline void writePng(const std::filesystem::path& file, int w, int h, std::initializer_list<Paint> paints) {
    const std::vector<Paint> list(paints);
    writePng(file, w, h, [&list](int x, int y) {
        Argb c = 0;
        for (const Paint& p : list)
            if (x >= p.area.x && x < p.area.x + p.area.w && y >= p.area.y && y < p.area.y + p.area.h) c = p.colour;
        return c;
    });
}

// The note of a big picture's visible cells (eng/VisibleCells.h) for the PNG file `png`, as
// the art tools write it: a cell shows when `pixel` gives any of its texels alpha above 0.
inline std::string cellsNote(const std::filesystem::path& png, int w, int h,
                             const std::function<Argb(int x, int y)>& pixel) {
    std::ifstream in(png, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) throw std::runtime_error("cannot read " + png.string());
    constexpr int kCell = 32;
    const int cols = (w + kCell - 1) / kCell, rows = (h + kCell - 1) / kCell;
    std::string bits(size_t(cols * rows + 7) / 8, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixel(x, y) >> 24) {
                const int k = y / kCell * cols + x / kCell;
                bits[size_t(k / 8)] = char(bits[size_t(k / 8)] | (1 << (k % 8)));
            }
    auto le = [](std::string& out, std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += char(v >> (8 * i));
    };
    std::string note = "CELL";
    note += char(1), note += char(kCell), note += '\0', note += '\0';
    le(note, std::uint64_t(w), 4);
    le(note, std::uint64_t(h), 4);
    le(note, file.size(), 8);
    le(note, crc32(0, reinterpret_cast<const Bytef*>(file.data()), uInt(file.size())), 4);
    note += bits;
    le(note, crc32(0, reinterpret_cast<const Bytef*>(note.data()), uInt(note.size())), 4);
    return note;
}

// A PNG picture and its note of visible cells beside it ("<file>.cells").
inline void writePngWithNote(const std::filesystem::path& file, int w, int h,
                             const std::function<Argb(int x, int y)>& pixel) {
    writePng(file, w, h, pixel);
    writeBytes(file.string() + ".cells", cellsNote(file, w, h, pixel));
}

// ---------------------------------------------------------------- sprite sheets

// "{a,b}" and "{{x,y},{w,h}}", as sheets write their numbers.
inline std::string pair(int a, int b) { return "{" + std::to_string(a) + "," + std::to_string(b) + "}"; }
inline std::string rect(int x, int y, int w, int h) { return "{" + pair(x, y) + "," + pair(w, h) + "}"; }

// One frame of a sheet. The values are text, so that a test can also write damaged ones.
struct SheetFrame {
    std::string name;
    std::string frame;             // where it is in the picture
    std::string offset = "{0,0}";  // left out when empty
    bool rotated = false;
    std::string sourceSize;        // left out when empty
    std::string sourceColorRect;   // left out when empty
};
// An upright frame at (x, y) of w x h texels, its own source size.
inline SheetFrame frameAt(const std::string& name, int x, int y, int w, int h) {
    return SheetFrame{name, rect(x, y, w, h), "{0,0}", false, pair(w, h), ""};
}

// A sheet (format 2) of `frames` over the picture `texture` beside it (no metadata when empty).
inline std::string plistText(const std::string& texture, const std::vector<SheetFrame>& frames) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict><key>frames</key><dict>";
    for (const SheetFrame& f : frames) {
        s += "<key>" + f.name + "</key><dict><key>frame</key><string>" + f.frame + "</string>";
        if (!f.offset.empty()) s += "<key>offset</key><string>" + f.offset + "</string>";
        s += std::string("<key>rotated</key>") + (f.rotated ? "<true/>" : "<false/>");
        if (!f.sourceColorRect.empty()) s += "<key>sourceColorRect</key><string>" + f.sourceColorRect + "</string>";
        if (!f.sourceSize.empty()) s += "<key>sourceSize</key><string>" + f.sourceSize + "</string>";
        s += "</dict>";
    }
    s += "</dict>";
    if (!texture.empty())
        s += "<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>" +
             texture + "</string></dict>";
    return s + "</dict></plist>\n";
}

inline void writePlist(const std::filesystem::path& file, const std::string& texture,
                       const std::vector<SheetFrame>& frames) {
    writeBytes(file, plistText(texture, frames));
}

}  // namespace fixtures
