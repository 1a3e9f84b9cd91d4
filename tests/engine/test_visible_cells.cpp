// A big picture's note of visible cells: the reader refuses anything but a whole note of the
// very file beside it (and says so once), and a picture not decoded yet whose visible cells
// all fall off the output stays in its file, while the frame is the one the decoded picture
// gives wherever it stands.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Layer.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/VisibleCells.h"
#include "SdlDevice.h"
#include "../support/AssetFixtures.h"
#include "../support/TempFolder.h"

using namespace eng;

namespace {

constexpr int kW = 640, kH = 384;  // 20 x 12 cells
// Clear everywhere (its colours vary, the alpha is 0) but for one block in the top right
// cell (texels 576..607 x 0..31) and a pixel of the cell below it.
fixtures::Argb corner(int x, int y) {
    if ((x >= 576 && x < 608 && y < 32) || (x == 600 && y == 40)) return fixtures::argb(230, uint8_t(x), uint8_t(y * 5), 200);
    return fixtures::argb(uint8_t(x * 7), uint8_t(y * 3), 90, 0);
}

void setU32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (8 * i));
}
// The note's own checksum made right again after a change, so that what is tested is the change.
void resealed(std::string& b) {
    setU32(b, b.size() - 4, VisibleCells::crc32(b.data(), b.size() - 4));
}

class VisibleCellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::destroyInstance();
        dir = Director::getInstance();
        dir->setBackend(createHeadlessBackend(320, 180));
        dir->setDesignResolutionSize(320, 180);
        scene = Scene::create();
        dir->runWithScene(scene);
        saved = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setSearchPaths({folder.path() + "/"});
        fixtures::writePngWithNote(folder.path() + "/corner.png", kW, kH, corner);
        note = readAll(folder.path() + "/corner.png.cells");
        setLogSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Warning) warnings.push_back(line);
        });
    }
    void TearDown() override {
        setLogSink(nullptr);
        scene.reset();
        TextureCache::getInstance()->removeAll();
        FileUtils::getInstance()->setSearchPaths(saved);
        Director::destroyInstance();
    }
    static std::string readAll(const std::string& path) {
        SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
        std::string out;
        if (!rw) return out;
        out.resize(size_t(SDL_RWsize(rw)));
        SDL_RWread(rw, out.data(), 1, out.size());
        SDL_RWclose(rw);
        return out;
    }
    std::vector<Uint32> frame() {
        dir->drawScene();
        std::vector<Uint32> px(320 * 180);
        SDL_RenderReadPixels(sdlRenderer(dir->getBackend()), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 320 * 4);
        return px;
    }

    testdirs::TempFolder folder{"smokestack-visible-cells"};
    std::vector<std::string> saved;
    std::vector<std::string> warnings;
    std::string note;
    Director* dir = nullptr;
    Ptr<Scene> scene;
};

TEST_F(VisibleCellsTest, ReadsTheCellsOfItsPicture) {
    VisibleCells cells;
    std::string why;
    ASSERT_TRUE(cells.parse(note, why)) << why;
    EXPECT_EQ(cells.width(), kW);
    EXPECT_EQ(cells.height(), kH);
    ASSERT_EQ(cells.cols(), 20);
    ASSERT_EQ(cells.rows(), 12);
    for (int r = 0; r < cells.rows(); ++r)
        for (int c = 0; c < cells.cols(); ++c)
            EXPECT_EQ(cells.shows(c, r), c == 18 && r <= 1) << c << "," << r;
    const std::string png = readAll(folder.path() + "/corner.png");
    EXPECT_TRUE(cells.describes(kW, kH, png.size(), VisibleCells::crc32(png.data(), png.size())));
    // texel ranges, clamped to the picture
    EXPECT_TRUE(cells.anyShows(570, 0, 580, 10));
    EXPECT_FALSE(cells.anyShows(0, 0, 576, 384));
    EXPECT_FALSE(cells.anyShows(608, 0, 700, 384));
    EXPECT_TRUE(cells.anyShows(-100, -100, 1000, 1000));
    EXPECT_FALSE(cells.anyShows(580, 10, 580, 20)) << "an empty range holds no texel";
}

TEST_F(VisibleCellsTest, RefusesANoteThatIsNotWhole) {
    // 20 x 12 cells fill their 30 bytes; 20 x 11 leave four bits of the last one spare.
    fixtures::writePng(folder.path() + "/short.png", kW, 352, corner);
    const std::string shortNote = fixtures::cellsNote(folder.path() + "/short.png", kW, 352, corner);
    VisibleCells sound;
    std::string whyNot;
    ASSERT_TRUE(sound.parse(shortNote, whyNot)) << whyNot;
    const std::vector<std::pair<const char*, std::function<void(std::string&)>>> cases = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"cut in its header", [](std::string& b) { b.resize(20); }},
        {"last byte missing", [](std::string& b) { b.pop_back(); }},
        {"a byte too many", [](std::string& b) { b += '\0'; }},
        {"a cell's bit flipped", [](std::string& b) { b[30] = char(b[30] ^ 0x04); }},
        {"its checksum flipped", [](std::string& b) { b[b.size() - 1] = char(b[b.size() - 1] ^ 0x80); }},
        {"another magic", [](std::string& b) { b[0] = 'X', resealed(b); }},
        {"another version", [](std::string& b) { b[4] = 2, resealed(b); }},
        {"other cells", [](std::string& b) { b[5] = 16, resealed(b); }},
        {"no width", [](std::string& b) { setU32(b, 8, 0), resealed(b); }},
        {"too wide", [](std::string& b) { setU32(b, 8, 100000), resealed(b); }},
        // 641 x 384 is 21 x 12 cells: more bits than the note holds
        {"a size its bits do not fit", [](std::string& b) { setU32(b, 8, kW + 1), resealed(b); }},
        {"a bit past the last cell",
         [&shortNote](std::string& b) {
             b = shortNote;
             b[b.size() - 5] = char(b[b.size() - 5] | 0x80);
             resealed(b);
         }},
    };
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        std::string bytes = note;
        damage(bytes);
        VisibleCells cells;
        std::string why;
        EXPECT_FALSE(cells.parse(bytes, why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(cells.cols(), 0);
    }
}

TEST_F(VisibleCellsTest, TheCacheTakesOnlyANoteOfTheVeryFile) {
    const std::string dirPath = folder.path() + "/";
    const std::vector<std::pair<const char*, std::function<void(const std::string& png)>>> cases = {
        {"absent.png", [](const std::string&) {}},
        {"truncated.png",
         [this](const std::string& png) { fixtures::writeBytes(png + ".cells", note.substr(0, note.size() - 3)); }},
        // a sound note of a picture one row taller
        {"wrong_size.png",
         [](const std::string& png) {
             fixtures::writePng(png + ".other", kW, kH + 1, corner);
             std::string other = fixtures::cellsNote(png + ".other", kW, kH + 1, corner);
             fixtures::writeBytes(png + ".cells", other);
         }},
        // the note of corner.png beside a copy whose one clear texel became another clear texel
        {"wrong_checksum.png",
         [this](const std::string& png) {
             fixtures::writePng(png, kW, kH, [](int x, int y) { return x == 3 && y == 3 ? 0u : corner(x, y); });
             fixtures::writeBytes(png + ".cells", note);
         }},
        {"damaged.png",
         [this](const std::string& png) {
             std::string bytes = note;
             bytes[40] = char(bytes[40] ^ 1);
             fixtures::writeBytes(png + ".cells", bytes);
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        warnings.clear();
        fixtures::writePng(dirPath + name, kW, kH, corner);
        make(dirPath + name);
        Texture2D* tex = TextureCache::getInstance()->addImage(name);
        ASSERT_NE(tex, nullptr);
        EXPECT_TRUE(tex->isPending());
        EXPECT_EQ(tex->visibleCells(), nullptr);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind(std::string(name) + ": no note of its visible cells to use (", 0), 0u) << warnings[0];
        // Told once: the same picture loaded again after the cache let go of it says nothing.
        TextureCache::getInstance()->removeAll();
        ASSERT_NE(TextureCache::getInstance()->addImage(name), nullptr);
        EXPECT_EQ(warnings.size(), 1u);
    }
    warnings.clear();
    Texture2D* good = TextureCache::getInstance()->addImage("corner.png");
    ASSERT_NE(good, nullptr);
    ASSERT_NE(good->visibleCells(), nullptr);
    EXPECT_TRUE(good->visibleCells()->shows(18, 0));
    // A small picture has no note and needs none.
    fixtures::writePng(dirPath + "small.png", 511, 300, corner);
    ASSERT_NE(TextureCache::getInstance()->addImage("small.png"), nullptr);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// Where the picture stands, as a sprite's position, scale, turn and flips.
struct Placement {
    const char* name;
    float x, y, scale, rotation;
    bool flipX, flipY;
    bool staysInFile;  // its visible cells are all off the 320 x 180 output
};

TEST_F(VisibleCellsTest, APictureIsDecodedOnlyWhenAVisibleCellLandsOnTheOutput) {
    // At scale 1 the picture spans x - 320 .. x + 320 and y - 192 .. y + 192 (design points,
    // y up); its visible block lies at x + 256 .. x + 288, y + 160 .. y + 192 (y + 152 for the
    // pixel under it), mirrored by the flips. Each picture's box covers the output.
    const std::vector<Placement> cases = {
        {"centred: the block above and right of the output", 160, 90, 1, 0, false, false, true},
        {"lower left: the block on the output", 0, 0, 1, 0, false, false, false},
        {"mirrored: the block left of the output", 160, 90, 1, 0, true, false, true},
        {"high up: the block above the output", -100, 300, 1, 0, false, false, true},
        {"high up, upside down: the block on it", -100, 300, 1, 0, false, true, false},
        {"half size: the block's corner on it", 160, 90, 0.5f, 0, false, false, false},
        {"turned half round: the block lower left of it", 160, 90, 1, 180, false, false, true},
        {"turned a little: the block's corner on it", 0, -20, 1, 10, false, false, false},
        {"the block a pixel right of the output", 65, -110, 1, 0, false, false, false},
        {"the block ten pixels right of the output", 74, -110, 1, 0, false, false, true},
    };
    SDL_Surface* s = IMG_Load((folder.path() + "/corner.png").c_str());
    ASSERT_NE(s, nullptr);
    Ptr<Texture2D> eager = textureFromSurface(s, "eager");
    SDL_FreeSurface(s);
    ASSERT_TRUE(eager);
    scene->addChild(LayerColor::create(Color4B(20, 90, 40, 255)));
    for (const Placement& p : cases) {
        SCOPED_TRACE(p.name);
        auto place = [&](Texture2D* tex) {
            auto sprite = Sprite::createWithTexture(tex);
            sprite->setPosition(p.x, p.y);
            sprite->setScale(p.scale);
            sprite->setRotation(p.rotation);
            sprite->setFlippedX(p.flipX);
            sprite->setFlippedY(p.flipY);
            scene->addChild(sprite);
            return sprite;
        };
        auto a = place(eager);
        const std::vector<Uint32> expected = frame();
        scene->removeChild(a);
        TextureCache::getInstance()->removeAll();
        Texture2D* lazy = TextureCache::getInstance()->addImage("corner.png");
        ASSERT_TRUE(lazy && lazy->isPending() && lazy->visibleCells());
        auto b = place(lazy);
        EXPECT_EQ(frame(), expected);
        EXPECT_EQ(lazy->isPending(), p.staysInFile);
        scene->removeChild(b);
    }
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(VisibleCellsTest, WithoutItsNoteAPictureOverTheOutputIsDecodedAsBefore) {
    fixtures::writePng(folder.path() + "/bare.png", kW, kH, corner);
    Texture2D* tex = TextureCache::getInstance()->addImage("bare.png");
    ASSERT_TRUE(tex && tex->isPending());
    auto sprite = Sprite::createWithTexture(tex);
    sprite->setPosition(160, 90);  // the block off the output, as in the first case above
    scene->addChild(sprite);
    frame();
    EXPECT_FALSE(tex->isPending());
    EXPECT_TRUE(tex->isLoaded());
}

// The art tools' notes, read by the engine: every generated PNG with a side of 512 or more has
// one, and its cells are those the decoded picture shows.
TEST_F(VisibleCellsTest, EveryBigGeneratedPictureHasANoteOfWhatItShows) {
    namespace fs = std::filesystem;
    const fs::path assets = SMOKESTACK_TEST_ASSET_DIR;
    if (!fs::is_directory(assets)) GTEST_SKIP() << "needs the built assets";
    int big = 0;
    for (const auto& e : fs::recursive_directory_iterator(assets)) {
        if (!e.is_regular_file() || e.path().extension() != ".png") continue;
        const std::string file = e.path().string();
        SDL_Surface* decoded = IMG_Load(file.c_str());
        ASSERT_NE(decoded, nullptr) << file;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(decoded);
        ASSERT_NE(s, nullptr) << file;
        if (s->w < VisibleCells::kBigSide && s->h < VisibleCells::kBigSide) {
            SDL_FreeSurface(s);
            continue;
        }
        SCOPED_TRACE(file);
        ++big;
        Texture2D* tex = TextureCache::getInstance()->addImage(file);
        ASSERT_TRUE(tex && tex->isPending());
        const VisibleCells* cells = tex->visibleCells();
        ASSERT_NE(cells, nullptr) << (warnings.empty() ? "" : warnings.back());
        std::vector<uint8_t> shows(size_t(cells->cols() * cells->rows()), 0);
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x)
                if (row[x] >> 24) shows[size_t(y / VisibleCells::kCell * cells->cols() + x / VisibleCells::kCell)] = 1;
        }
        SDL_FreeSurface(s);
        int wrong = 0;
        for (int r = 0; r < cells->rows(); ++r)
            for (int c = 0; c < cells->cols(); ++c) wrong += cells->shows(c, r) != bool(shows[size_t(r * cells->cols() + c)]);
        EXPECT_EQ(wrong, 0) << "cells that the note has wrong";
    }
    EXPECT_GT(big, 8) << "the map's frame alone has eight";
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

}  // namespace
