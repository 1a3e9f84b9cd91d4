// Tiled maps: the layer encodings, tilesets in and out of the map, flip bits, where the
// cells land, and that a layer only sends the cells on screen to the renderer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#if __has_include(<zlib.h>)
#include <zlib.h>
// Without this macro the `deflated` helper and the zlib and gzip rows are compiled out, and the
// encoding test still covers csv, plain base64 and xml cells.
#define TEST_HAVE_ZLIB 1
#endif

#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Layer.h"
#include "eng/Renderer.h"
#include "eng/TMXTiledMap.h"
#include "eng/Texture.h"
#include "../support/AssetFixtures.h"
#include "../support/ColourChecks.h"
#include "../support/TempFolder.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Black is also what the drawing tests expect to read where no tile was drawn.
const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255),
    kBlack(0, 0, 0, 255);

::testing::AssertionResult near(Color4B got, Color4B want, int tol = 8) { return colours::within(got, want, tol); }

// Commas go between cells and a line break after the last one, so there is no trailing comma that
// could read as an extra cell: {1, 2, 0} gives "1,2,0" between two line breaks.
std::string csv(const std::vector<uint32_t>& cells) {
    std::string s = "\n";
    for (size_t i = 0; i < cells.size(); ++i) s += std::to_string(cells[i]) + (i + 1 < cells.size() ? "," : "\n");
    return s;
}

// Packs a cell as four bytes, lowest first, as TMX binary layer data needs. The order comes from
// the shifts and not from the machine: 258 (0x102) becomes 02 01 00 00.
std::string littleEndian(const std::vector<uint32_t>& cells) {
    std::string b;
    for (uint32_t v : cells)
        for (int k = 0; k < 4; ++k) b.push_back(char((v >> (8 * k)) & 0xff));
    return b;
}

// Encodes by hand, three bytes to four letters, with "=" filling up a short last group. The
// `uint8_t` casts matter: a plain `char` above 127 may be negative and would smear ones over the
// higher bits. The bytes 01 00 00 00 give "AQAA" and then "AA==", which is the cell with gid 1.
std::string base64(const std::string& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as `i + 2 < size` because `size() - 2` is unsigned and would wrap round to a huge
    // number for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        for (int k = 3; k >= 0; --k) out.push_back(abc[(v >> (6 * k)) & 63]);
    }
    // One byte left over fills two letters and needs two "=", two bytes fill three letters and
    // need one. With a length divisible by three neither branch runs.
    if (i + 1 == bytes.size()) {
        unsigned v = uint8_t(bytes[i]) << 16;
        out += std::string{abc[(v >> 18) & 63], abc[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        unsigned v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        out += std::string{abc[(v >> 18) & 63], abc[(v >> 12) & 63], abc[(v >> 6) & 63], '='};
    }
    return out;
}

#ifdef TEST_HAVE_ZLIB
// windowBits 15 writes a zlib stream, 31 a gzip one.
std::string deflated(const std::string& raw, int windowBits) {
    z_stream s{};
    // The stream has to be set up before `deflateBound` is asked, since the bound depends on the
    // window and header chosen here.
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // The buffer is made large enough for the worst case, so that the single `deflate` call with
    // `Z_FINISH` below can write the whole stream without a loop for more output.
    std::string out(deflateBound(&s, uLong(raw.size())) + 32, '\0');
    // zlib's input pointer is not const by default, but `deflate` just reads through it, so the
    // cast does not let `raw` change.
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    s.avail_in = uInt(raw.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    // Cuts the buffer down to the bytes really written; the unused tail would otherwise be encoded
    // into the map as well.
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}
#endif

// Gives each test its own folder, director and running scene. A test writes pictures and a map
// into the folder, loads the map by its name there and, for drawing, adds it to `scene`, calls
// `drawScene` and then looks at pixels or at the counts.
class TmxTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testdirs::makeTempFolder("smokestack-tmx");
        director = Director::getInstance();
        // Screen and design resolution are the same 1280 x 720, so the positions in the tests can
        // be read as pixels of the headless picture.
        director->setBackend(createHeadlessBackend(1280, 720));
        director->setDesignResolutionSize(1280, 720);
        // Makes names such as "m.tmx" resolve inside the temporary folder, so it has to come
        // before the first load.
        FileUtils::getInstance()->setSearchPaths({dir + "/"});
        scene = Scene::create();
        director->runWithScene(scene);
    }
    // The scene is let go while the director still exists, and the folder goes last. The texture
    // cache is emptied because several tests write a different picture under the same name,
    // "tiles.png".
    void TearDown() override {
        scene.reset();
        TextureCache::getInstance()->removeAll();
        Director::destroyInstance();
        testdirs::removeFolder(dir);
    }

    // A picture whose texel (x, y) (y down) has the colour `fn` gives.
    void writePng(const std::string& name, int w, int h, const std::function<Color4B(int, int)>& fn) {
        fixtures::writePng(dir + "/" + name, w, h, [&fn](int x, int y) {
            const Color4B c = fn(x, y);
            return fixtures::argb(c.r, c.g, c.b, c.a);
        });
    }
    void writeSolidPng(const std::string& name, int w, int h, Color4B c) {
        fixtures::writePng(dir + "/" + name, w, h, fixtures::argb(c.r, c.g, c.b, c.a));
    }
    void writeText(const std::string& name, const std::string& text) {
        // Lets tests write into subfolders, such as "sets/sheet.tsx", without preparing them.
        fs::create_directories(fs::path(dir + "/" + name).parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and a loader called next sees the full text.
        std::ofstream(dir + "/" + name) << text;
    }

    // Wraps `body` in a map element without checking it. Callers put the tilesets before the
    // layers. Sizes are ints here, so the tests for sizes such as "1e40" or "nan" write their own
    // map tag.
    static std::string mapXml(const std::string& orientation, int w, int h, int tw, int th, const std::string& body) {
        std::ostringstream o;
        o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" tiledversion=\"1.10.2\" orientation=\""
          << orientation << "\" renderorder=\"right-down\" width=\"" << w << "\" height=\"" << h << "\" tilewidth=\""
          << tw << "\" tileheight=\"" << th << "\" infinite=\"0\" nextlayerid=\"3\" nextobjectid=\"1\">\n"
          << body << "</map>\n";
        return o.str();
    }
    // Columns and tile count come from whole divisions with no margin or spacing: a 64 x 32
    // picture with 32 x 32 tiles has 2 columns and 2 tiles, so with firstgid 1 it owns gids 1 and
    // 2.
    static std::string tileset(int firstGid, const std::string& image, int tw, int th, int iw, int ih) {
        std::ostringstream o;
        o << " <tileset firstgid=\"" << firstGid << "\" name=\"t" << firstGid << "\" tilewidth=\"" << tw
          << "\" tileheight=\"" << th << "\" tilecount=\"" << (iw / tw) * (ih / th) << "\" columns=\"" << iw / tw
          << "\">\n  <image source=\"" << image << "\" width=\"" << iw << "\" height=\"" << ih << "\"/>\n </tileset>\n";
        return o.str();
    }
    // `dataAttrs` and `extra` are glued straight onto the tag, so a non-empty one has to start
    // with a space. The layers all get id 1; the tests tell them apart by name.
    static std::string layer(const std::string& name, int w, int h, const std::string& dataAttrs,
                             const std::string& data, const std::string& extra = "") {
        return " <layer id=\"1\" name=\"" + name + "\" width=\"" + std::to_string(w) + "\" height=\"" +
               std::to_string(h) + "\"" + extra + ">\n  <data" + dataAttrs + ">" + data + "</data>\n </layer>\n";
    }

    // Writes the file, replacing one of the same name, and loads it. The result is empty when the
    // map is refused, and `TMXTiledMap::lastError()` then holds the reason.
    Ptr<TMXTiledMap> load(const std::string& file, const std::string& xml) {
        writeText(file, xml);
        return TMXTiledMap::create(file);
    }

    // Reads back one pixel of the last drawn picture at a design position, where y points up. The
    // backend's value has alpha in the top byte, then red, green and blue, and is taken apart in
    // that order.
    Color4B pixel(float designX, float designY) {
        Vec2 p = director->getRenderer()->designToPixels(Vec2(designX, designY));
        std::vector<uint32_t> px;
        EXPECT_TRUE(director->getBackend()->readPixels(int(p.x), int(p.y), 1, 1, px));
        // A failed read has already been reported by the line above; the zero just avoids indexing
        // an empty vector, and the test goes on.
        const uint32_t v = px.empty() ? 0 : px[0];
        return Color4B(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24));
    }
    const RenderStats& stats() { return director->getRenderer()->stats(); }

    std::string dir;
    Director* director = nullptr;
    Ptr<Scene> scene;
};

// ---------------------------------------------------------------- reading

TEST_F(TmxTest, EveryLayerEncodingGivesTheSameCellsWithTheirFlipBits) {
    writeSolidPng("tiles.png", 64, 32, kWhite);
    const uint32_t H = kTMXFlippedHorizontally, V = kTMXFlippedVertically, D = kTMXFlippedDiagonally;
    // Six cells for a 3 x 2 layer: a plain tile, an empty cell, one cell for each flip bit alone
    // and one with all three bits set.
    const std::vector<uint32_t> cells{1, 2 | H, 0, 1 | V, 2 | D, 1 | H | V | D};
    std::string xmlCells;
    for (uint32_t c : cells) xmlCells += "<tile gid=\"" + std::to_string(c) + "\"/>";
    struct Case {
        const char* name;
        std::string attrs, data;
    };
    // The rows differ in the data element alone, so a mismatch points at the decoder for that
    // encoding. The base64 row has line breaks and blanks around the text, which the reader has to
    // skip.
    std::vector<Case> cases{
        {"csv", " encoding=\"csv\"", csv(cells)},
        {"base64", " encoding=\"base64\"", "\n   " + base64(littleEndian(cells)) + "\n  "},
        {"xml cells", "", xmlCells},
    };
#ifdef TEST_HAVE_ZLIB
    cases.push_back({"zlib", " encoding=\"base64\" compression=\"zlib\"", base64(deflated(littleEndian(cells), 15))});
    cases.push_back({"gzip", " encoding=\"base64\" compression=\"gzip\"", base64(deflated(littleEndian(cells), 31))});
#endif
    for (const Case& c : cases) {
        auto map = load("enc.tmx", mapXml("isometric", 3, 2, 64, 32,
                                          tileset(1, "tiles.png", 32, 32, 64, 32) + layer("Ground", 3, 2, c.attrs, c.data)));
        // Stops the test here when a load fails, since the lines below go through the pointer.
        ASSERT_TRUE(map) << c.name << ": " << TMXTiledMap::lastError();
        TMXLayer* ground = map->getLayer("Ground");
        ASSERT_NE(ground, nullptr) << c.name;
        // The stored cells keep their flip bits; it is `getTileGIDAt` that splits a cell into a
        // bare gid and its flags.
        EXPECT_EQ(ground->cells, cells) << c.name;
        uint32_t flags = 0;
        // Row by row: cell (x, y) is entry y * width + x.
        EXPECT_EQ(ground->getTileGIDAt(Vec2(1, 0), &flags), 2u) << c.name;
        EXPECT_EQ(flags, H) << c.name;
        // Cell (2, 1) is entry 1 * 3 + 2 = 5, the one with all three bits, and the gid has to come
        // back as a bare 1.
        EXPECT_EQ(ground->getTileGIDAt(Vec2(2, 1), &flags), 1u) << c.name;
        EXPECT_EQ(flags, H | V | D) << c.name;
        EXPECT_EQ(ground->getTileGIDAt(Vec2(2, 0), &flags), 0u) << c.name;
        // Without a check on x, (3, 0) would be entry 3, which is cell (0, 1) with gid 1, so a
        // wrong answer shows up as 1 and not 0. The call also shows that the flags pointer may be
        // left out.
        EXPECT_EQ(ground->getTileGIDAt(Vec2(3, 0)), 0u) << c.name << ": outside the layer";
    }
}

TEST_F(TmxTest, MapSizesNamedLayersAndTheirVisibility) {
    writeSolidPng("tiles.png", 128, 64, kWhite);
    std::vector<uint32_t> cells(100 * 100, 1);
    // The map sits in a subfolder and names its picture as "../tiles.png", a path that starts from
    // the map's own folder.
    auto map = load("map/tile_map.tmx",
                    mapXml("isometric", 100, 100, 128, 64,
                           tileset(1, "../tiles.png", 128, 64, 128, 64) + layer("Ground", 100, 100, " encoding=\"csv\"", csv(cells)) +
                               layer("Grid", 100, 100, " encoding=\"csv\"", csv(cells), " visible=\"0\" opacity=\"0.5\"")));
    ASSERT_TRUE(map) << TMXTiledMap::lastError();
    EXPECT_EQ(map->getMapSize(), Size(100, 100));
    EXPECT_EQ(map->getTileSize(), Size(128, 64));
    EXPECT_EQ(map->getMapOrientation(), TMXOrientation::Isometric);
    // The box round the diamond is (W + H) half tiles each way: 200 * 64 = 12800 wide and 200 * 32
    // = 6400 high.
    EXPECT_EQ(map->getContentSize(), Size(12800, 6400));
    ASSERT_EQ(map->getLayers().size(), 2u);
    EXPECT_EQ(map->getLayers()[0]->getLayerName(), "Ground");
    EXPECT_EQ(map->getLayer("Ground"), map->getLayers()[0]);
    EXPECT_EQ(map->getLayer("missing"), nullptr);
    TMXLayer* grid = map->getLayer("Grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->isVisible());
    // Half of 255 is 127.5, and the layer's opacity is rounded up to 128, not cut to 127.
    EXPECT_EQ(grid->getOpacity(), 128);
    EXPECT_LT(map->getLayer("Ground")->getLocalZOrder(), grid->getLocalZOrder()) << "file order is draw order";
    // The top corner of an isometric cell: x = tw/2 (W + x - y), y = th/2 (2H - x - y).
    const struct {
        Vec2 cell, at;
    } corners[] = {{{0, 0}, {6400, 6400}}, {{50, 50}, {6400, 3200}}, {{99, 0}, {12736, 3232}}, {{24, 80}, {2816, 3072}}};
    // For cell (24, 80) the formula gives x = 64 * (100 + 24 - 80) = 2816 and y = 32 * (200 - 24 -
    // 80) = 3072. The map is 100 x 100, so these are all cells inside it.
    for (const auto& c : corners) EXPECT_EQ(grid->getPositionAt(c.cell), c.at) << c.cell.x << "," << c.cell.y;
}

// Two kinds of tileset share one map: a sheet cut into a grid, kept in its own tsx file, and a
// collection with one picture per tile. The test goes from gid to tileset to source rectangle,
// then checks where the drawn tiles land.
TEST_F(TmxTest, TilesetsFromTsxFilesAndPictureCollectionsResolveEachId) {
    // 2 columns x 2 rows of 16 x 8 tiles with a 2-texel margin and 1-texel spacing.
    writeSolidPng("sets/sheet.png", 2 + 16 + 1 + 16 + 2, 2 + 8 + 1 + 8 + 2, kWhite);
    // The tsx names its picture as plain "sheet.png", which lies next to it in sets/, while the
    // map is in maps/. So the path has to be taken from the tsx file's folder and not from the
    // map's.
    writeText("sets/sheet.tsx",
              "<?xml version=\"1.0\"?>\n<tileset version=\"1.10\" name=\"sheet\" tilewidth=\"16\" tileheight=\"8\" "
              "spacing=\"1\" margin=\"2\" tilecount=\"4\" columns=\"2\">\n <tileoffset x=\"3\" y=\"-5\"/>\n"
              " <image source=\"sheet.png\" width=\"37\" height=\"21\"/>\n</tileset>\n");
    writeSolidPng("objects/tree.png", 20, 40, kGreen);
    writeSolidPng("objects/rock.png", 12, 6, kBlue);
    // The sheet owns gids 1 to 4. The collection starts at 5 and has tiles 0 and 3, which are gids
    // 5 and 8; gids 6 and 7 fall in the gap between them and have no picture.
    const std::string sets =
        " <tileset firstgid=\"1\" source=\"../sets/sheet.tsx\"/>\n"
        " <tileset firstgid=\"5\" name=\"objects\" tilewidth=\"20\" tileheight=\"40\" tilecount=\"2\" columns=\"0\">\n"
        "  <grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/>\n"
        "  <tile id=\"0\"><image width=\"20\" height=\"40\" source=\"../objects/tree.png\"/></tile>\n"
        "  <tile id=\"3\"><image width=\"12\" height=\"6\" source=\"../objects/rock.png\"/></tile>\n"
        " </tileset>\n";
    auto map = load("maps/m.tmx", mapXml("orthogonal", 2, 1, 16, 8,
                                         sets + layer("Ground", 2, 1, " encoding=\"csv\"", "4,8")));
    ASSERT_TRUE(map) << TMXTiledMap::lastError();
    ASSERT_EQ(map->getTilesets().size(), 2u);
    EXPECT_EQ(map->getTilesets()[0].tileOffset, Vec2(3, -5));
    // Source rectangles count from the picture's top-left corner. The second column starts at 2 +
    // 16 + 1 = 19 and the second row at 2 + 8 + 1 = 11, which are margin, tile and spacing added
    // up.
    const struct {
        uint32_t gid;
        const char* picture;  // "" = nothing to draw
        Rect src;
    } cases[] = {
        {1, "sheet.png", Rect(2, 2, 16, 8)},   {2, "sheet.png", Rect(19, 2, 16, 8)},
        {3, "sheet.png", Rect(2, 11, 16, 8)},  {4 | kTMXFlippedVertically, "sheet.png", Rect(19, 11, 16, 8)},
        {5, "tree.png", Rect(0, 0, 20, 40)},   {6, "", Rect()},
        {8, "rock.png", Rect(0, 0, 12, 6)},    {9, "", Rect()},
    };
    for (const auto& c : cases) {
        // The gid goes in with its flip bits, as in the row for gid 4, so `tilesetFor` has to
        // ignore them. Gids 6 and 9 still belong to the collection although it has no picture for
        // them.
        const TMXTileset* set = map->tilesetFor(c.gid);
        ASSERT_NE(set, nullptr) << c.gid;
        Texture2D* tex = nullptr;
        Rect src;
        // `lookup` wants the id within the tileset, so the flags are masked off first and
        // `firstGid` subtracted after: 4 with a flip bit becomes 4 and then 3, the second column
        // of the second row.
        bool found = set->lookup((c.gid & ~kTMXFlagsMask) - set->firstGid, &tex, &src);
        EXPECT_EQ(found, std::string(c.picture) != "") << c.gid;
        if (!found) continue;
        ASSERT_NE(tex, nullptr);
        EXPECT_NE(tex->getKey().find(c.picture), std::string::npos) << c.gid << " gave " << tex->getKey();
        EXPECT_EQ(src, c.src) << c.gid;
    }
    // Gid 0 marks an empty cell and belongs to no tileset.
    EXPECT_EQ(map->tilesetFor(0), nullptr);

    // Both cells draw: the sheet tile moved by its tileset offset, the rock from the collection.
    std::vector<TMXTileQuad> drawn;
    // The view is far larger than the 32 x 8 map, so a missing tile cannot be put down to culling.
    map->getLayer("Ground")->forEachTileIn(Rect(-100, -100, 300, 300), [&](const TMXTileQuad& q) { drawn.push_back(q); });
    ASSERT_EQ(drawn.size(), 2u);
    // The tileset's offset is (3, -5) with y pointing down, while layer positions have y pointing
    // up, so the tile moves 3 right and 5 up.
    EXPECT_EQ(drawn[0].dst, Rect(0 + 3, 0 + 5, 16, 8));
    EXPECT_TRUE(drawn[0].flipY == false && drawn[0].diagonal == false);
    // The rock keeps its own 12 x 6 size and is not stretched to the 16 x 8 cell that starts at x
    // = 16.
    EXPECT_EQ(drawn[1].dst, Rect(16, 0, 12, 6)) << "a picture stands on its cell's bottom-left corner";
}

// A refused map has to give an empty pointer together with a message that names the cause. In
// contrast to a missing picture, a missing tsx file refuses the whole map.
TEST_F(TmxTest, BrokenMapsAreRefusedWithTheReason) {
    writeSolidPng("tiles.png", 64, 32, kWhite);
    // A valid tileset for the rows that need one, so that the fault named in the row is the one
    // thing wrong with the map.
    const std::string ts = tileset(1, "tiles.png", 64, 32, 64, 32);
    // `reason` is a part of the message, not all of it. In the zstd row the data is a valid single
    // cell, so the compression name is all there is to object to; "AQ*A" holds a character outside
    // the base64 alphabet; 1e40 is above the largest float, about 3.4e38.
    const struct {
        const char* name;
        std::string xml;
        const char* reason;
    } cases[] = {
        {"not xml", "<map orientation=", "not valid XML"},
        {"hexagonal", mapXml("hexagonal", 2, 2, 64, 32, ts), "orientation"},
        {"no size", mapXml("isometric", 0, 2, 64, 32, ts), "size"},
        {"infinite", "<map orientation=\"isometric\" width=\"2\" height=\"2\" tilewidth=\"64\" tileheight=\"32\" infinite=\"1\"/>",
         "infinite"},
        {"too few cells", mapXml("isometric", 2, 2, 64, 32, ts + layer("Ground", 2, 2, " encoding=\"csv\"", "1,1,1")),
         "3 cells instead of 4"},
        {"not a number", mapXml("isometric", 2, 2, 64, 32, ts + layer("Ground", 2, 2, " encoding=\"csv\"", "1,x,1,1")),
         "not a tile id"},
        {"bad base64", mapXml("isometric", 1, 1, 64, 32, ts + layer("Ground", 1, 1, " encoding=\"base64\"", "AQ*A")),
         "base64"},
        {"zstd", mapXml("isometric", 1, 1, 64, 32, ts + layer("Ground", 1, 1, " encoding=\"base64\" compression=\"zstd\"", "AQAAAA==")),
         "zstd"},
        {"missing tsx", mapXml("isometric", 1, 1, 64, 32, " <tileset firstgid=\"1\" source=\"gone.tsx\"/>\n"), "gone.tsx"},
        {"tile height past a float",
         "<map orientation=\"isometric\" width=\"2\" height=\"2\" tilewidth=\"64\" tileheight=\"1e40\"/>", "too large"},
        {"tile width not a number",
         "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"nan\" tileheight=\"32\"/>", "size"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(load("bad.tmx", c.xml)) << c.name;
        // The message is read right after the failed load, before the next row's load can replace
        // it.
        EXPECT_NE(TMXTiledMap::lastError().find(c.reason), std::string::npos)
            << c.name << ": " << TMXTiledMap::lastError();
    }
    // A map file that does not exist takes the same way out as a broken one, and the message names
    // the file.
    EXPECT_FALSE(TMXTiledMap::create("nowhere.tmx"));
    EXPECT_NE(TMXTiledMap::lastError().find("nowhere.tmx"), std::string::npos);
}

TEST_F(TmxTest, AMissingPictureLeavesItsTilesUndrawnButTheMapLoads) {
    auto map = load("m.tmx", mapXml("isometric", 2, 2, 64, 32,
                                    tileset(1, "absent.png", 64, 32, 64, 32) + layer("Ground", 2, 2, " encoding=\"csv\"", "1,1,1,1")));
    ASSERT_TRUE(map) << TMXTiledMap::lastError();
    scene->addChild(map);
    director->drawScene();
    // The count is filled in by drawing, so it is read after `drawScene`. The gids stay readable,
    // because a lost picture affects drawing and not the map's data.
    EXPECT_EQ(map->getLayer("Ground")->getDrawnTileCount(), 0);
    EXPECT_EQ(map->getLayer("Ground")->getTileGIDAt(Vec2(1, 1)), 1u);
}

// ---------------------------------------------------------------- drawing

TEST_F(TmxTest, IsometricCellsLandWhereTheMapFormulaPutsThem) {
    writeSolidPng("red.png", 64, 32, kRed);
    // A single filled cell among a hundred empty ones, so a coloured pixel can come from that cell
    // alone.
    std::vector<uint32_t> cells(10 * 10, 0);
    cells[5 * 10 + 3] = 1;  // cell (3, 5)
    auto map = load("m.tmx", mapXml("isometric", 10, 10, 64, 32,
                                    tileset(1, "red.png", 64, 32, 64, 32) + layer("Ground", 10, 10, " encoding=\"csv\"", csv(cells))));
    ASSERT_TRUE(map) << TMXTiledMap::lastError();
    map->setPosition(100, 50);
    scene->addChild(map);
    director->drawScene();
    // Top corner of (3, 5): x = 32 (10 + 3 - 5) = 256, y = 16 (20 - 3 - 5) = 192; the picture
    // fills the cell's box below it: x 224..288, y 160..192.
    EXPECT_TRUE(near(pixel(100 + 256, 50 + 176), kRed));
    EXPECT_TRUE(near(pixel(100 + 226, 50 + 162), kRed));
    EXPECT_TRUE(near(pixel(100 + 256, 50 + 198), kBlack));
    EXPECT_TRUE(near(pixel(100 + 256, 50 + 154), kBlack));
    EXPECT_TRUE(near(pixel(100 + 218, 50 + 176), kBlack));
    EXPECT_TRUE(near(pixel(100 + 294, 50 + 176), kBlack));
    // Empty cells are not sent to the renderer: 99 of the 100 cells have gid 0.
    EXPECT_EQ(stats().quads, 1);
}

// Four different quarters make each of the tested flips and turns tell apart from the others,
// which a one-coloured tile could not do.
TEST_F(TmxTest, FlipBitsMirrorAndTurnThePicture) {
    // Texels: top-left red, top-right green, bottom-left blue, bottom-right white.
    writePng("quad.png", 16, 16, [](int x, int y) {
        return y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite);
    });
    const uint32_t H = kTMXFlippedHorizontally, V = kTMXFlippedVertically, D = kTMXFlippedDiagonally;
    // The diagonal flip swaps the top-right and bottom-left corners and is applied before the
    // other two. For D with H the rows red green / blue white become red blue / green white, and
    // mirroring then gives blue red / white green, a clockwise turn. Mirroring first would give
    // the anticlockwise one.
    const struct {
        const char* name;
        uint32_t flags;
        Color4B topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {"none", 0, kRed, kGreen, kBlue, kWhite},
        {"horizontal", H, kGreen, kRed, kWhite, kBlue},
        {"vertical", V, kBlue, kWhite, kRed, kGreen},
        {"diagonal", D, kRed, kBlue, kGreen, kWhite},
        {"turned clockwise", D | H, kBlue, kRed, kWhite, kGreen},
        {"turned anticlockwise", D | V, kGreen, kWhite, kRed, kBlue},
        {"half turn", H | V, kWhite, kBlue, kGreen, kRed},
    };
    for (const auto& c : cases) {
        // Takes away the previous case's map, so that just one map is on the scene.
        scene->removeAllChildren();
        auto map = load("flip.tmx", mapXml("orthogonal", 1, 1, 16, 16,
                                           tileset(1, "quad.png", 16, 16, 16, 16) +
                                               layer("Ground", 1, 1, " encoding=\"csv\"", std::to_string(1u | c.flags))));
        ASSERT_TRUE(map) << TMXTiledMap::lastError();
        // Blows the 16-unit tile up to 200 units, so a quarter is 100 x 100 and the samples sit at
        // its centre, far from edges where colours could blend.
        map->setScale(12.5f);
        map->setPosition(300, 200);  // covers x 300..500, y 200..400
        scene->addChild(map);
        director->drawScene();
        EXPECT_TRUE(near(pixel(350, 350), c.topLeft)) << c.name << " top left";
        EXPECT_TRUE(near(pixel(450, 350), c.topRight)) << c.name << " top right";
        EXPECT_TRUE(near(pixel(350, 250), c.bottomLeft)) << c.name << " bottom left";
        EXPECT_TRUE(near(pixel(450, 250), c.bottomRight)) << c.name << " bottom right";
    }
}

TEST_F(TmxTest, OnlyTheCellsOnScreenAreSentToTheRenderer) {
    // Flat ground plus some tall pictures (trees) that reach up over the cells behind them.
    writeSolidPng("ground.png", 64, 32, kGreen);
    writeSolidPng("tall.png", 64, 96, kBlue);
    const int W = 100, H = 100;
    std::vector<uint32_t> ground(W * H, 1), trees(W * H, 0);
    // Every seventh cell gets a tree. A row has 100 cells and 100 is not a multiple of 7, so the
    // trees shift from row to row and do not line up in columns.
    for (int i = 0; i < W * H; i += 7) trees[i] = 2;
    auto map = load("big.tmx", mapXml("isometric", W, H, 64, 32,
                                      tileset(1, "ground.png", 64, 32, 64, 32) + tileset(2, "tall.png", 64, 96, 64, 96) +
                                          layer("Ground", W, H, " encoding=\"csv\"", csv(ground)) +
                                          layer("Trees", W, H, " encoding=\"csv\"", csv(trees))));
    ASSERT_TRUE(map) << TMXTiledMap::lastError();
    // Scale and position are set on a parent node, so culling has to work from the map's full
    // transform and not just from its own position.
    auto holder = Node::create();
    scene->addChild(holder);
    holder->addChild(map);

    // Cells whose picture overlaps the 1280 x 720 screen, counted over the whole map.
    auto expected = [&](const std::vector<uint32_t>& cells) {
        const AffineTransform t = map->getNodeToWorldTransform();
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint32_t gid = cells[y * W + x];
                if (!gid) continue;
                float ih = gid == 1 ? 32 : 96;
                // The cell's box is 64 wide and starts half a tile left of its top corner and one
                // tile height below it: cell (0, 0) has its top corner at (3200, 3200) and its box
                // at (3168, 3168). Taller pictures keep that bottom edge and grow upwards.
                Rect r(float(x - y + H - 1) * 32, float(W + H) * 16 - float(x + y + 2) * 16, 64, ih);
                Rect s = t.applyRect(r);
                // The comparisons are strict, so a picture that just touches the screen's edge
                // does not count as visible.
                if (s.getMaxX() > 0 && s.getMinX() < 1280 && s.getMaxY() > 0 && s.getMinY() < 720) ++n;
            }
        return n;
    };
    // The centre view shows x 2560..3840 and y 1240..1960 of a 6400 x 3200 map. The corner views
    // leave part of the screen without map, and the last one moves the map away altogether, where
    // the right count is zero.
    const struct {
        const char* name;
        float scale;
        Vec2 position;
    } views[] = {
        {"centre", 1.0f, {-2560, -1240}},   {"zoomed out", 0.7f, {-1600, -800}}, {"zoomed in", 1.5f, {-4200, -2000}},
        {"left corner", 1.0f, {500, -1300}}, {"bottom corner", 1.0f, {-2600, 300}}, {"off the map", 1.0f, {3000, 3000}},
    };
    for (const auto& v : views) {
        holder->setScale(v.scale);
        holder->setPosition(v.position);
        director->drawScene();
        const int g = expected(ground), t = expected(trees);
        EXPECT_EQ(map->getLayer("Ground")->getDrawnTileCount(), g) << v.name;
        EXPECT_EQ(map->getLayer("Trees")->getDrawnTileCount(), t) << v.name;
        // The quads of the two layers are all the scene draws, so the renderer's total has to be
        // their sum.
        EXPECT_EQ(stats().quads, g + t) << v.name;
        EXPECT_EQ(stats().culled, 0) << v.name << ": nothing off screen reaches the renderer";
        // Caps the ground at 2000 of its 10,000 cells, also for the zoomed-out view.
        EXPECT_LT(g, W * H / 5) << v.name;
    }
    holder->setScale(1);
    holder->setPosition(-2560, -1240);
    director->drawScene();
    // A lower bound, so that drawing next to nothing cannot pass. A diamond covers 64 * 32 / 2 =
    // 1024 square units, so a 1280 x 720 screen takes about 900 ground tiles.
    EXPECT_GT(stats().quads, 500) << "a screenful of cells";
}

TEST_F(TmxTest, ViewsPastAnyNumberVisitOnlyCellsOfTheMap) {
    // A camera far away, or one whose transform gave no numbers at all, must neither walk
    // outside the grid nor turn its floats into out-of-range cell indexes.
    writeSolidPng("tiles.png", 64, 32, kWhite);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The huge view still holds the map: it starts at -3e38 and ends near 4e37, so its edges are
    // finite but far beyond what an int can hold. Views with NaN in them compare false with
    // everything and have to visit no cell.
    const struct {
        const char* name;
        Rect view;
        bool all;  // every cell, or none
    } views[] = {
        {"the whole map", Rect(-100, -100, 5000, 5000), true},
        {"reaching to infinity", Rect(-100, -100, inf, inf), true},
        {"huge but finite", Rect(-3e38f, -3e38f, 3.4e38f, 3.4e38f), true},
        {"far right", Rect(1e30f, 0, 100, 100), false},
        {"far below", Rect(0, -1e30f, 100, 100), false},
        {"not a number", Rect(nan, nan, 100, 100), false},
        {"no size", Rect(0, 0, nan, nan), false},
    };
    // The two orientations turn a view into cell ranges by different formulas, so both get the
    // same views.
    for (const char* orientation : {"isometric", "orthogonal"}) {
        auto map = load("m.tmx", mapXml(orientation, 4, 3, 64, 32,
                                        tileset(1, "tiles.png", 64, 32, 64, 32) +
                                            layer("Ground", 4, 3, " encoding=\"csv\"", csv(std::vector<uint32_t>(12, 1)))));
        ASSERT_TRUE(map) << TMXTiledMap::lastError();
        for (const auto& v : views) {
            std::vector<std::pair<int, int>> seen;
            map->getLayer("Ground")->forEachTileIn(v.view, [&](const TMXTileQuad& q) { seen.emplace_back(q.x, q.y); });
            // Checked apart from the count, since twelve visits alone would not show that they
            // were twelve cells inside the 4 x 3 grid.
            for (auto [x, y] : seen) EXPECT_TRUE(x >= 0 && x < 4 && y >= 0 && y < 3) << orientation << " " << v.name;
            EXPECT_EQ(seen.size(), v.all ? 12u : 0u) << orientation << " " << v.name;
        }
    }
}

TEST_F(TmxTest, OneTilesetPictureGoesOutAsOneBatchAndHiddenLayersDrawNothing) {
    writeSolidPng("ground.png", 64, 32, kGreen);
    // A diamond, as isometric tiles are: neighbours' pictures overlap only where they are clear.
    writePng("grid.png", 64, 32, [](int x, int y) {
        // Measures from the texel's centre, hence the 0.5. Texel (0, 0) gives 31.5 / 32 + 15.5 /
        // 16, about 1.95, and stays clear; texel (32, 16) gives about 0.05 and is white.
        bool in = std::abs(x + 0.5f - 32) / 32 + std::abs(y + 0.5f - 16) / 16 <= 1;
        return in ? kWhite : Color4B(0, 0, 0, 0);
    });
    std::vector<uint32_t> cells(40 * 40, 1), grid(40 * 40, 2);
    auto map = load("m.tmx", mapXml("isometric", 40, 40, 64, 32,
                                    tileset(1, "ground.png", 64, 32, 64, 32) + tileset(2, "grid.png", 64, 32, 64, 32) +
                                        layer("Ground", 40, 40, " encoding=\"csv\"", csv(cells)) +
                                        layer("Grid", 40, 40, " encoding=\"csv\"", csv(grid), " visible=\"0\"")));
    ASSERT_TRUE(map) << TMXTiledMap::lastError();
    // The map is 2560 x 1280, so this puts its middle on the screen with tiles filling the view.
    map->setPosition(-640, -320);
    scene->addChild(map);
    director->drawScene();
    EXPECT_GT(stats().quads, 100);
    // The Grid layer is in the map but hidden, so its picture must not cost a batch.
    EXPECT_EQ(stats().batches, 1);
    EXPECT_TRUE(near(pixel(640, 360), kGreen));

    map->getLayer("Grid")->setVisible(true);
    map->getLayer("Grid")->setOpacity(128);
    director->drawScene();
    EXPECT_EQ(stats().batches, 2) << "each layer is one batch";
    // The centre of cell (20, 19): top corner (32 (40 + 1), 1280 - 16 * 39), half a tile down.
    EXPECT_TRUE(near(pixel(1312 - 640, 640 - 320), Color4B(128, 255, 128, 255), 4))
        << "the grid at half opacity over the grass";
}

}  // namespace
