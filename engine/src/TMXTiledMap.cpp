/*
 * Loads Tiled maps, orthogonal or isometric, and draws their tile layers. Both create functions
 * clear the shared error and hand the XML to load(), which reads the sizes, then the tilesets,
 * then the layers. A layer keeps its cells as raw 32-bit values, flip bits included, row by row
 * from the top. To draw, it brings the screen back into its own space, walks the cells that could
 * show there, and asks the map for the tileset and the tileset for the picture. Rows in the file
 * count downwards while positions here have y up, so heights are subtracted from the map's height.
 */
#include "eng/TMXTiledMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <pugixml.hpp>

#ifdef SMOKESTACK_HAVE_ZLIB
#include <zlib.h>
#endif

#include "eng/FileUtils.h"
#include "eng/LoadError.h"
#include "eng/Log.h"
#include "eng/Renderer.h"

namespace eng {

namespace {

// One error text for all maps: both create functions clear it first, so lastError() speaks of the
// latest load alone.
LoadError g_error;

// Without the closing slash, which joinPath puts back: "maps/a.tmx" gives "maps".
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string joinPath(const std::string& folder, const std::string& file) {
    // An absolute path stays as it is. An empty name stays empty too, so that loadPicture can tell
    // there is no picture instead of being given a folder.
    if (file.empty() || file[0] == '/' || folder.empty()) return file;
    return folder + "/" + file;
}

bool decodeBase64(const char* text, std::string& out) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    // Each letter adds six bits to acc, and a byte is taken off the top as soon as eight are
    // there. "TWE=" gives two bytes: after T and W twelve bits are held, one byte leaves and four
    // bits stay; E makes ten, the second byte leaves, and the last two bits are dropped. Older
    // bits shifted out of the unsigned acc do no harm, since the mask keeps just the byte wanted.
    out.clear();
    unsigned acc = 0;
    int bits = 0;
    bool padding = false;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        int v = value(c);
        if (v < 0 || padding) return false;  // a letter after the padding is not base64 either
        acc = (acc << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((acc >> bits) & 0xff));
        }
    }
    return true;
}

#ifdef SMOKESTACK_HAVE_ZLIB
// zlib or gzip (told apart by their headers); the size of the result is known.
bool inflateExactly(const std::string& in, size_t want, std::string& out, std::string& error) {
    // Sized before zlib starts, because inflate writes straight into this buffer and avail_out is
    // its limit.
    out.assign(want, '\0');
    z_stream s;
    std::memset(&s, 0, sizeof s);
    // 15 is the largest window size, and adding 32 makes zlib detect the zlib or gzip header by
    // itself.
    if (inflateInit2(&s, 15 + 32) != Z_OK) {
        error = "zlib did not start";
        return false;
    }
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(want);
    // The whole input and the whole output buffer are there at once, so one call with Z_FINISH
    // must reach the end of the stream. Data that would need more room than `want` does not reach
    // it, and data that ends early is caught by the count.
    int rc = inflate(&s, Z_FINISH);
    size_t got = want - s.avail_out;
    // Released before the result is judged, so that the failing path frees zlib's state too.
    inflateEnd(&s);
    if (rc != Z_STREAM_END || got != want) {
        error = "compressed layer data is damaged or of the wrong size";
        return false;
    }
    return true;
}
#endif

// Cells of one <data> element, flip bits kept.
bool readCells(pugi::xml_node data, size_t count, std::vector<uint32_t>& cells, std::string& error) {
    if (data.child("chunk")) {
        error = "infinite maps (chunked layers) are not supported";
        return false;
    }
    std::string encoding = data.attribute("encoding").as_string();
    std::string compression = data.attribute("compression").as_string();
    cells.clear();
    cells.reserve(count);
    // Without an encoding each cell is a <tile> element. A missing gid reads as 0, an empty cell.
    if (encoding.empty()) {
        for (pugi::xml_node t = data.child("tile"); t; t = t.next_sibling("tile"))
            cells.push_back(uint32_t(t.attribute("gid").as_ullong()));
    } else if (encoding == "csv") {
        const char* p = data.child_value();
        while (*p) {
            if (*p == ',' || *p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') {
                ++p;
                continue;
            }
            char* end = nullptr;
            // Read as 64 bits so that a value too large for a cell is noticed instead of cut off.
            // The full unsigned 32-bit range is allowed, since the flip bits sit at its top.
            unsigned long long v = std::strtoull(p, &end, 10);
            if (end == p || v > 0xffffffffull) {
                error = "layer data holds something that is not a tile id";
                return false;
            }
            cells.push_back(uint32_t(v));
            p = end;
        }
    } else if (encoding == "base64") {
        std::string bytes;
        if (!decodeBase64(data.child_value(), bytes)) {
            error = "layer data is not valid base64";
            return false;
        }
        if (!compression.empty()) {
#ifdef SMOKESTACK_HAVE_ZLIB
            if (compression != "zlib" && compression != "gzip") {
                error = "layer compression " + compression + " is not supported (use zlib, gzip or none)";
                return false;
            }
            std::string raw;
            // Four bytes per cell, so a 10x10 layer must unpack to exactly 400 bytes.
            if (!inflateExactly(bytes, count * 4, raw, error)) return false;
            bytes.swap(raw);
#else
            error = "compressed layers are not supported in this build (save the map uncompressed)";
            return false;
#endif
        }
        if (bytes.size() % 4 != 0) {
            error = "base64 layer data is not a whole number of tile ids";
            return false;
        }
        for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
            // Ids are stored low byte first and are put together by hand, which works on any host:
            // bytes 1, 2, 0, 0 give 1 + 512 = 513. The cast to uint8_t is needed because a plain
            // char may be signed, and bytes from 128 up would then spill ones into the higher
            // bits.
            auto b = [&](size_t k) { return uint32_t(uint8_t(bytes[i + k])); };
            cells.push_back(b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24));
        }
    } else {
        error = "layer encoding " + encoding + " is not supported";
        return false;
    }
    // The layer's methods index the cells as y * width + x and check against width and height
    // alone, so a list of any other length must not get through.
    if (cells.size() != count) {
        error = "layer has " + std::to_string(cells.size()) + " cells instead of " + std::to_string(count);
        return false;
    }
    return true;
}

Texture2D* loadPicture(const std::string& path) {
    if (path.empty()) return nullptr;
    Texture2D* tex = TextureCache::getInstance()->addImage(path);
    return tex;  // the texture cache has said why when it is null
}

// The contents of a <tileset> (embedded, or the root of a .tsx); pictures relative to `folder`.
void readTileset(pugi::xml_node n, const std::string& folder, TMXTileset& ts) {
    // firstGid is not set here: it belongs to the map and not to the tileset's own file, so load()
    // fills it in beforehand.
    ts.name = n.attribute("name").as_string();
    ts.tileSize = Size(n.attribute("tilewidth").as_float(), n.attribute("tileheight").as_float());
    ts.spacing = n.attribute("spacing").as_int();
    ts.margin = n.attribute("margin").as_int();
    ts.columns = n.attribute("columns").as_int();
    ts.tileCount = n.attribute("tilecount").as_int();
    if (pugi::xml_node off = n.child("tileoffset"))
        ts.tileOffset = Vec2(off.attribute("x").as_float(), off.attribute("y").as_float());
    if (pugi::xml_node img = n.child("image")) {
        ts.image = loadPicture(joinPath(folder, img.attribute("source").as_string()));
        if (ts.image && ts.columns <= 0 && ts.tileSize.width > 0) {
            // The last column has no spacing after it, so one spacing is added before dividing by
            // tile plus spacing. A picture 272 wide with margin 1, spacing 2 and tiles of 32 gives
            // 272 / 34 = 8 columns.
            float usable = float(ts.image->getPixelsWide()) - 2.0f * float(ts.margin) + float(ts.spacing);
            ts.columns = std::max(1, int(usable / (ts.tileSize.width + float(ts.spacing))));
        }
    }
    // Tilesets made of single pictures: each is stored under its local id. Tiles without an image
    // carry other data and are passed over, and a picture that fails to load is left out, so
    // lookup() finds nothing for that id.
    for (pugi::xml_node t = n.child("tile"); t; t = t.next_sibling("tile")) {
        pugi::xml_node img = t.child("image");
        if (!img) continue;
        if (Texture2D* tex = loadPicture(joinPath(folder, img.attribute("source").as_string())))
            ts.tiles[uint32_t(t.attribute("id").as_uint())] = tex;
    }
}

// A cell index from a float that may be huge or not a number (a map with absurd sizes or
// offsets, seen through a camera far away): clamped, so the caller's own limits decide.
int cellIndex(float v) {
    // Converting a NaN or a float outside int's range to int is undefined in C++. The bound of 1e9
    // also leaves the callers room to add or subtract a map's height without overflow.
    if (std::isnan(v)) return 0;
    return int(std::clamp(v, -1e9f, 1e9f));
}

// Drawing positions, y up, for a map of `w` x `h` cells of `tw` x `th` pixels.
struct Grid {
    TMXOrientation o;
    int w, h;
    float tw, th, pixelsHigh;
    // The isometric formula puts the leftmost cell, (0, h - 1), at 0. In a map 3 cells high with
    // tiles 64 wide, cell (0, 0) starts at 2 * 32 = 64.
    float cellLeft(int x, int y) const {
        return o == TMXOrientation::Isometric ? float(x - y + h - 1) * tw / 2 : float(x) * tw;
    }
    // The lowest cell comes out at 0 in both layouts: row h - 1 in an orthogonal map, cell (w - 1,
    // h - 1) in an isometric one.
    float cellBottom(int x, int y) const {
        return o == TMXOrientation::Isometric ? pixelsHigh - float(x + y + 2) * th / 2 : pixelsHigh - float(y + 1) * th;
    }
};

}  // namespace

// ---------------------------------------------------------------- TMXTileset

bool TMXTileset::lookup(uint32_t localId, Texture2D** tex, Rect* src) const {
    // As soon as a tileset has single pictures, or no sheet, just those count, and an id without
    // one has nothing to draw. Otherwise the id is turned into a column and a row of the sheet.
    if (!tiles.empty() || !image) {
        auto it = tiles.find(localId);
        if (it == tiles.end() || !it->second) return false;
        *tex = it->second.get();
        *src = Rect(0, 0, float(it->second->getPixelsWide()), float(it->second->getPixelsHigh()));
        return true;
    }
    if (columns <= 0 || tileSize.width <= 0 || tileSize.height <= 0) return false;
    // A tile count of 0 means it was not given; the test against the picture's edges below is then
    // the limit.
    if (tileCount > 0 && localId >= uint32_t(tileCount)) return false;
    // With 8 columns, margin 1, spacing 2 and tiles of 32, id 10 is column 2, row 1, which gives x
    // = 1 + 2 * 34 = 69 and y = 1 + 34 = 35.
    float x = float(margin) + float(localId % uint32_t(columns)) * (tileSize.width + float(spacing));
    float y = float(margin) + float(localId / uint32_t(columns)) * (tileSize.height + float(spacing));
    if (x + tileSize.width > float(image->getPixelsWide()) || y + tileSize.height > float(image->getPixelsHigh()))
        return false;
    *tex = image.get();
    *src = Rect(x, y, tileSize.width, tileSize.height);
    return true;
}

// ---------------------------------------------------------------- TMXLayer

TMXLayer::TMXLayer(TMXTiledMap* map, std::string name, int width, int height)
    : map_(map), name_(std::move(name)), width_(width), height_(height) {
    // Id 0 is an empty cell, so a new layer draws nothing until its cells are filled.
    cells.assign(size_t(width) * size_t(height), 0);
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& cell, uint32_t* flags) const {
    // floor and not a plain cast, which would round -0.5 to 0 and take a point outside the map for
    // the first cell.
    int x = int(std::floor(cell.x)), y = int(std::floor(cell.y));
    if (flags) *flags = 0;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    uint32_t v = cells[size_t(y) * size_t(width_) + size_t(x)];
    if (flags) *flags = v & kTMXFlagsMask;
    // 0 stands both for an empty cell and for one outside the layer.
    return v & ~kTMXFlagsMask;
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& cell) {
    int x = int(std::floor(cell.x)), y = int(std::floor(cell.y));
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Stored as given, flip bits included. An id without a tileset is accepted here and skipped
    // when drawing.
    cells[size_t(y) * size_t(width_) + size_t(x)] = gid;
}

Vec2 TMXLayer::getPositionAt(const Vec2& cell) const {
    if (!map_) return Vec2();
    // Gives the top left corner of an orthogonal cell and the top corner of an isometric one. In a
    // 4x3 isometric map of 64x32 tiles, 112 high, cell (1, 0) is at (4 * 32, 112 - 16) = (128,
    // 96). Fractions and cells outside the layer work too, as nothing is rounded or clamped.
    const Size ts = map_->getTileSize();
    const float top = map_->getContentSize().height;
    if (map_->getMapOrientation() == TMXOrientation::Isometric)
        return Vec2((cell.x - cell.y + float(height_)) * ts.width / 2, top - (cell.x + cell.y) * ts.height / 2);
    return Vec2(cell.x * ts.width, top - cell.y * ts.height);
}

void TMXLayer::forEachTileIn(const Rect& visible, const std::function<void(const TMXTileQuad&)>& fn) const {
    if (!map_ || width_ <= 0 || height_ <= 0) return;
    // A view that is not a number (a camera transform gone wrong) shows nothing.
    if (std::isnan(visible.origin.x) || std::isnan(visible.origin.y) || std::isnan(visible.size.width) ||
        std::isnan(visible.size.height))
        return;
    const Size ts = map_->getTileSize();
    if (ts.width <= 0 || ts.height <= 0) return;
    const Grid g{map_->getMapOrientation(), width_, height_, ts.width, ts.height, map_->getContentSize().height};

    // Cells whose own rectangle meets this widened rectangle may have a picture inside `visible`.
    const Size big = map_->largestTile_;
    const Vec2 off = map_->largestOffset_;
    // A picture stands on its cell's lower left corner and may be larger than the cell, so it
    // reaches right and up. The search therefore goes further left and down: with pictures 96 wide
    // on cells of 32, by 64. The offset widens all four sides, as it holds the largest shift
    // without its sign.
    const float ex0 = visible.getMinX() - (off.x + big.width - g.tw), ex1 = visible.getMaxX() + off.x;
    const float ey0 = visible.getMinY() - (big.height - g.th) - off.y, ey1 = visible.getMaxY() + off.y;

    // Looks up one cell and passes it on if its picture meets the view. Empty cells, ids without a
    // tileset and tiles without a picture are skipped silently.
    auto emit = [&](int x, int y) {
        uint32_t raw = cells[size_t(y) * size_t(width_) + size_t(x)];
        uint32_t gid = raw & ~kTMXFlagsMask;
        if (gid == 0) return;
        const TMXTileset* set = map_->tilesetFor(gid);
        if (!set) return;
        TMXTileQuad q;
        // Tilesets count from 0: id 105 in a tileset that starts at 101 is local id 4. The
        // subtraction cannot wrap, since tilesetFor returns a tileset starting at or below the id.
        if (!set->lookup(gid - set->firstGid, &q.texture, &q.src)) return;
        q.x = x;
        q.y = y;
        q.diagonal = (raw & kTMXFlippedDiagonally) != 0;
        q.flipX = (raw & kTMXFlippedHorizontally) != 0;
        q.flipY = (raw & kTMXFlippedVertically) != 0;
        // A diagonal flip lays the picture on its side, so a 32x64 picture covers 64x32.
        const float w = q.diagonal ? q.src.size.height : q.src.size.width;
        const float h = q.diagonal ? q.src.size.width : q.src.size.height;
        // Pictures stand on the bottom-left corner of their cell, moved by the tileset's offset.
        q.dst = Rect(g.cellLeft(x, y) + set->tileOffset.x, g.cellBottom(x, y) - set->tileOffset.y, w, h);
        // The cell ranges below are generous, for they use the largest picture of the whole map.
        // This test on the actual picture decides, and touching an edge does not count as visible.
        if (q.dst.getMaxX() <= visible.getMinX() || q.dst.getMinX() >= visible.getMaxX() ||
            q.dst.getMaxY() <= visible.getMinY() || q.dst.getMinY() >= visible.getMaxY())
            return;
        fn(q);
    };

    if (g.o == TMXOrientation::Orthogonal) {
        // Rows count from the top, so the upper edge of the view gives the first row. On a map 320
        // high with rows of 32, a view from y 256 to 320 yields rows 0 to 2, and emit then drops
        // row 2, whose own top is at 256.
        int x0 = std::max(0, cellIndex(std::floor(ex0 / g.tw)) - 1);
        int x1 = std::min(width_ - 1, cellIndex(std::ceil(ex1 / g.tw)));
        int y0 = std::max(0, cellIndex(std::floor((g.pixelsHigh - ey1) / g.th)) - 1);
        int y1 = std::min(height_ - 1, cellIndex(std::ceil((g.pixelsHigh - ey0) / g.th)));
        // From the top row down, so a tall picture in a lower row covers the row behind it.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) emit(x, y);
        return;
    }
    // Isometric: a cell's left edge depends on s = x - y, its height on d = x + y. Screen rows
    // (d) go from the top down and each row from left to right, as Tiled draws them.
    int sMin = cellIndex(std::floor(2 * ex0 / g.tw)) - height_ - 1, sMax = cellIndex(std::ceil(2 * ex1 / g.tw)) - height_ + 1;
    // Solved from cellBottom, where the bottom edge is pixelsHigh - (d + 2) * th / 2; hence the 2
    // taken off for the first row.
    int dMin = cellIndex(std::floor(2 * (g.pixelsHigh - ey1) / g.th)) - 2;
    int dMax = cellIndex(std::ceil(2 * (g.pixelsHigh - ey0) / g.th));
    dMin = std::max(dMin, 0);
    dMax = std::min(dMax, width_ + height_ - 2);
    for (int d = dMin; d <= dMax; ++d) {
        // x = (d + s) / 2 in [0, width) and y = (d - s) / 2 in [0, height).
        int lo = std::max({sMin, -d, d - 2 * (height_ - 1)});
        // The limits keep x and y inside the layer, so emit can index without a check. In a 4x3
        // layer, row d = 3 has s from -1 to 3, which visits cells (1, 2), (2, 1) and (3, 0).
        int hi = std::min({sMax, 2 * (width_ - 1) - d, d});
        // d and s must both be even or both be odd, or x and y would not be whole numbers. That is
        // also why s moves in steps of 2.
        if ((lo + d) % 2 != 0) ++lo;
        for (int s = lo; s <= hi; s += 2) emit((d + s) / 2, (d - s) / 2);
    }
}

void TMXLayer::draw(Renderer& r, const AffineTransform& toWorld, uint8_t opacity, const Color3B& color) {
    // Reset before the early return, so a fully transparent layer counts no tiles.
    drawn_ = 0;
    if (opacity == 0) return;
    // The screen, brought back into the layer's space.
    const Size screen = r.getDesignSize();
    const AffineTransform back = toWorld.inverse();
    const Vec2 c[4] = {back.apply(Vec2(0, 0)), back.apply(Vec2(screen.width, 0)),
                       back.apply(Vec2(screen.width, screen.height)), back.apply(Vec2(0, screen.height))};
    // All four corners are needed because the layer may be turned. The box around them can take in
    // tiles beside the screen, but misses none that lie on it.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const Color4B tint(color.r, color.g, color.b, opacity);
    forEachTileIn(Rect(x0, y0, x1 - x0, y1 - y0), [&](const TMXTileQuad& q) {
        const AffineTransform at = toWorld.concat(AffineTransform{1, 0, 0, 1, q.dst.origin.x, q.dst.origin.y});
        if (q.diagonal) {
            // Turned and mirrored: the renderer's turned-picture path with the upright size.
            Rect src(q.src.origin.x, q.src.origin.y, q.src.size.height, q.src.size.width);
            // A quarter turn alone is not a diagonal flip; the two differ by one mirroring, which
            // the inverted flipY supplies.
            r.drawQuad(q.texture, src, q.dst.size, at, tint, q.flipX, !q.flipY, true);
        } else {
            r.drawQuad(q.texture, q.src, q.dst.size, at, tint, q.flipX, q.flipY, false);
        }
        ++drawn_;
    });
}

// ---------------------------------------------------------------- TMXTiledMap

const std::string& TMXTiledMap::lastError() { return g_error.text(); }

Ptr<TMXTiledMap> TMXTiledMap::create(const std::string& tmxFile) {
    g_error.clear();
    FileUtils* fu = FileUtils::getInstance();
    std::string full = fu->fullPathForFilename(tmxFile);
    bool ok = false;
    // With no path found, `ok` stays false and the missing file is reported below.
    std::string xml = full.empty() ? std::string() : fu->getDataFromFile(full, &ok);
    if (!ok) {
        g_error.fail(tmxFile, "not found");
        return nullptr;
    }
    auto map = make<TMXTiledMap>();
    if (!map->load(xml, folderOf(full), tmxFile)) return nullptr;
    return map;
}

Ptr<TMXTiledMap> TMXTiledMap::createWithXML(const std::string& xml, const std::string& folder) {
    g_error.clear();
    // The folder is the base for external tilesets and pictures, as the XML itself has no place on
    // disk. "map text" takes the file's name in error messages.
    auto map = make<TMXTiledMap>();
    if (!map->load(xml, folder, "map text")) return nullptr;
    return map;
}

const TMXTileset* TMXTiledMap::tilesetFor(uint32_t gid) const {
    // Flip bits are dropped first, so a raw cell value can be passed as well. With tilesets
    // starting at 1 and 101, id 100 belongs to the first and 101 to the second; an id below the
    // lowest start gives null.
    gid &= ~kTMXFlagsMask;
    // Sorted by first id: the last one starting at or below the id holds it.
    for (auto it = tilesets_.rbegin(); it != tilesets_.rend(); ++it)
        if (it->firstGid <= gid) return &*it;
    return nullptr;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
    // When several layers share a name, the first in file order is returned.
    for (TMXLayer* l : layers_)
        if (l->getLayerName() == name) return l;
    return nullptr;
}

bool TMXTiledMap::load(const std::string& xml, const std::string& folder, const std::string& what) {
    auto fail = [&](const std::string& why) { return g_error.fail(what, why); };
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) return fail("not valid XML");
    pugi::xml_node root = doc.child("map");
    if (!root) return fail("no <map> element");
    std::string orientation = root.attribute("orientation").as_string();
    if (orientation == "isometric")
        orientation_ = TMXOrientation::Isometric;
    else if (orientation == "orthogonal")
        orientation_ = TMXOrientation::Orthogonal;
    else
        return fail("orientation '" + orientation + "' is not supported");
    if (root.attribute("infinite").as_int() != 0) return fail("infinite maps are not supported");
    const int w = root.attribute("width").as_int(), h = root.attribute("height").as_int();
    tileSize_ = Size(root.attribute("tilewidth").as_float(), root.attribute("tileheight").as_float());
    // Missing attributes read as 0 and are turned down here too. The upper limit also bounds the
    // memory for the cells of a layer.
    if (w <= 0 || h <= 0 || w > 10000 || h > 10000 || tileSize_.width <= 0 || tileSize_.height <= 0)
        return fail("map or tile size missing");
    // Beyond this the map's pixel size is no longer a number we can draw with.
    if (!(tileSize_.width <= 1e5f && tileSize_.height <= 1e5f)) return fail("tile size too large");
    mapSize_ = Size(float(w), float(h));
    // An isometric map is as wide as its two sides together, in half tiles: 4x3 cells of 64x32
    // make 7 * 32 = 224 by 7 * 16 = 112. Layers and cell positions rely on this size, so it must
    // be set before they are read.
    if (orientation_ == TMXOrientation::Isometric)
        setContentSize(Size(float(w + h) * tileSize_.width / 2, float(w + h) * tileSize_.height / 2));
    else
        setContentSize(Size(float(w) * tileSize_.width, float(h) * tileSize_.height));

    for (pugi::xml_node n = root.child("tileset"); n; n = n.next_sibling("tileset")) {
        TMXTileset ts;
        ts.firstGid = n.attribute("firstgid").as_uint(1);
        // The map's own element holds just the first id and the file; everything else is in the
        // .tsx. Pictures named there are relative to the .tsx file's folder, which may differ from
        // the map's.
        if (const char* source = n.attribute("source").as_string(); *source) {
            const std::string path = joinPath(folder, source);
            bool ok = false;
            std::string text = FileUtils::getInstance()->getDataFromFile(path, &ok);
            pugi::xml_document tsx;
            if (!ok || !tsx.load_buffer(text.data(), text.size()) || !tsx.child("tileset"))
                return fail(std::string("tileset ") + source + " could not be read");
            readTileset(tsx.child("tileset"), folderOf(path), ts);
        } else {
            readTileset(n, folder, ts);
        }
        tilesets_.push_back(std::move(ts));
    }
    // tilesetFor searches from the back and relies on this order. Sorting moves the elements, so
    // it must come before anything keeps a pointer to one.
    std::stable_sort(tilesets_.begin(), tilesets_.end(),
                     [](const TMXTileset& a, const TMXTileset& b) { return a.firstGid < b.firstGid; });
    for (const TMXTileset& ts : tilesets_) {
        Size s = ts.tileSize;
        for (auto& [id, tex] : ts.tiles)
            if (tex) s = Size(std::max(s.width, float(tex->getPixelsWide())), std::max(s.height, float(tex->getPixelsHigh())));
        // A diagonal flip turns a picture on its side.
        float m = std::max(s.width, s.height);
        // forEachTileIn widens its search by these two values, and if they were too small, tiles
        // would vanish at the screen's edge while still partly in view. A 32x64 picture counts as
        // 64x64, as it may be used either way round.
        largestTile_ = Size(std::max(largestTile_.width, m), std::max(largestTile_.height, m));
        largestOffset_ = Vec2(std::max(largestOffset_.x, std::fabs(ts.tileOffset.x)),
                              std::max(largestOffset_.y, std::fabs(ts.tileOffset.y)));
    }

    // Tile layers in file order; groups pass their offset, opacity and visibility down.
    struct Inherited {
        // Handed down by value, so what one group changes does not reach the layers beside it.
        Vec2 offset;
        float opacity = 1;
        bool visible = true;
    };
    std::string error;
    // A std::function and not a plain lambda, because it calls itself for nested groups.
    std::function<bool(pugi::xml_node, Inherited)> readLayers = [&](pugi::xml_node parent, Inherited in) {
        for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
            const std::string kind = n.name();
            if (kind != "layer" && kind != "group") continue;
            Inherited here = in;
            // Offsets in the file point down, hence the minus. Nested offsets add up and opacities
            // multiply: a layer at 0.5 in a group at 0.5 gets 0.25, stored as 64 out of 255.
            here.offset += Vec2(n.attribute("offsetx").as_float(), -n.attribute("offsety").as_float());
            here.opacity *= n.attribute("opacity").as_float(1.0f);
            // A hidden group hides whatever is inside it, whatever the layers themselves say.
            here.visible = here.visible && n.attribute("visible").as_int(1) != 0;
            if (kind == "group") {
                if (!readLayers(n, here)) return false;
                continue;
            }
            // A layer without a size of its own has the map's.
            const int lw = n.attribute("width").as_int(w), lh = n.attribute("height").as_int(h);
            if (lw <= 0 || lh <= 0 || lw > 10000 || lh > 10000) {
                error = std::string("layer ") + n.attribute("name").as_string() + " has no size";
                return false;
            }
            auto layer = make<TMXLayer>(this, n.attribute("name").as_string(), lw, lh);
            if (!readCells(n.child("data"), size_t(lw) * size_t(lh), layer->cells, error)) {
                error = std::string("layer ") + layer->getLayerName() + ": " + error;
                return false;
            }
            // The map's size and not the layer's own: forEachTileIn measures heights from the
            // map's top.
            layer->setContentSize(getContentSize());
            layer->setPosition(here.offset);
            layer->setOpacity(uint8_t(std::lround(std::clamp(here.opacity, 0.0f, 1.0f) * 255)));
            layer->setVisible(here.visible);
            layer->setName(layer->getLayerName());
            // The number of layers so far serves as drawing order, so file order holds across
            // groups too, which have no node of their own.
            addChild(layer.get(), int(layers_.size()));
            layers_.push_back(layer.get());
        }
        return true;
    };
    if (!readLayers(root, Inherited{})) {
        // Layers read before the failure are taken out again, from the children and from the list
        // alike, so that getLayer cannot return one that is no longer part of the map.
        removeAllChildren();
        layers_.clear();
        return fail(error);
    }
    return true;
}

}  // namespace eng
