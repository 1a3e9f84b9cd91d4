// The texture cache's PNG pictures are decoded when first drawn: the size comes from the
// file's header before that, the drawing is the same as a picture decoded at once, and a
// file that turns out broken is reported the way every loader reports one.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Layer.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "SdlDevice.h"
#include "../support/AssetFixtures.h"
#include "../support/TempFolder.h"

using namespace eng;

namespace {

// Colour and see-through varying over the picture, so that a wrong texel or blend shows.
fixtures::Argb pattern(int x, int y) {
    // Alpha runs from 40 to 254, never fully clear or fully solid, so each texel takes part in
    // blending. Red and green wrap at 256: x = 36 gives 324, stored as 68.
    return fixtures::argb(uint8_t(x * 9), uint8_t(y * 13), uint8_t((x * y) % 251), uint8_t(40 + (x + y) * 5 % 215));
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test starts with a sound pattern.png in a folder of its own and a sink collecting warnings,
// since when a warning is logged is part of what is checked.
class LazyPictureTest : public ::testing::Test {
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
        fixtures::writePng(folder.path() + "/pattern.png", 37, 21, pattern);
        // Installed last, so warnings from the setup are not counted. It captures the fixture, so
        // TearDown has to remove it before the fixture goes.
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
    // The whole output after one frame of the scene as it stands.
    std::vector<Uint32> frame() {
        dir->drawScene();
        std::vector<Uint32> px(320 * 180);
        // A null rectangle means the whole output. The pitch, 320 * 4 bytes, has to match the row
        // length of px.
        SDL_RenderReadPixels(sdlRenderer(dir->getBackend()), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 320 * 4);
        return px;
    }
    // The uneven scale and the 30 degree turn bring sampling and edges into play, so a picture
    // that differs slightly in size or placing shows up.
    Ptr<Sprite> place(Texture2D* tex, float x, float y) {
        auto s = Sprite::createWithTexture(tex);
        s->setPosition(x, y);
        s->setScale(2.5f);
        s->setRotation(30);
        scene->addChild(s);
        return s;
    }
    // A copy of pattern.png under `name`, its bytes changed as `damage` says.
    std::string damaged(const std::string& name, const std::function<void(std::string&)>& damage) {
        std::string bytes = readAll(folder.path() + "/pattern.png");
        damage(bytes);
        fixtures::writeBytes(folder.path() + "/" + name, bytes);
        return name;
    }

    testdirs::TempFolder folder{"smokestack-lazy-pictures"};
    std::vector<std::string> saved;
    std::vector<std::string> warnings;
    Director* dir = nullptr;
    Ptr<Scene> scene;
};

TEST_F(LazyPictureTest, HasItsSizeBeforeItIsDecoded) {
    Texture2D* tex = TextureCache::getInstance()->addImage("pattern.png");
    ASSERT_NE(tex, nullptr);
    EXPECT_TRUE(tex->isPending());
    // Loaded and pending hold together here: the texture is usable and has its size, but its
    // pixels have not been decoded.
    EXPECT_TRUE(tex->isLoaded());
    EXPECT_EQ(tex->getPixelsWide(), 37);
    EXPECT_EQ(tex->getPixelsHigh(), 21);
    auto sprite = Sprite::create("pattern.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getTexture(), tex);
    EXPECT_EQ(sprite->getContentSize(), Size(37, 21));
    EXPECT_TRUE(tex->isPending()) << "sizing a sprite decoded the picture";

    scene->addChild(sprite);
    sprite->setPosition(100, 100);
    frame();
    EXPECT_FALSE(tex->isPending());
    EXPECT_TRUE(tex->isLoaded());
    EXPECT_EQ(tex->getPixelsWide(), 37);
    EXPECT_EQ(tex->getPixelsHigh(), 21);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(LazyPictureTest, DrawsAsThePictureDecodedAtOnce) {
    const std::string file = folder.path() + "/pattern.png";
    // Decoded directly through SDL_image, outside the cache, to give a reference that has nothing
    // delayed about it. The surface is the caller's to free.
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    Ptr<Texture2D> eager = textureFromSurface(s, "eager");
    SDL_FreeSurface(s);
    ASSERT_TRUE(eager);
    Texture2D* lazy = TextureCache::getInstance()->addImage("pattern.png");
    ASSERT_TRUE(lazy && lazy->isPending());

    // A coloured ground makes the picture's alpha matter; over black, some blending mistakes could
    // pass unseen.
    scene->addChild(LayerColor::create(Color4B(20, 90, 40, 255)));
    auto a = place(eager, 160, 90);
    const std::vector<Uint32> expected = frame();
    scene->removeChild(a);
    auto b = place(lazy, 160, 90);
    // This frame decodes the picture while drawing it, the next finds it ready. Both must match
    // the reference in all 57600 pixels, with no tolerance.
    EXPECT_EQ(frame(), expected);
    EXPECT_FALSE(lazy->isPending());
    EXPECT_EQ(frame(), expected) << "the second frame of it differs";
}

TEST_F(LazyPictureTest, IsNotDecodedWhileOffTheOutput) {
    Texture2D* tex = TextureCache::getInstance()->addImage("pattern.png");
    ASSERT_NE(tex, nullptr);
    // Scaled, the picture is 92.5 x 52.5, so it reaches at most about 53 from its centre however
    // it is turned. At x = -200 it stays well off the output.
    auto sprite = place(tex, -200, 90);
    const std::vector<Uint32> empty = frame();
    EXPECT_TRUE(tex->isPending());
    sprite->setPosition(160, 90);
    EXPECT_NE(frame(), empty);
    EXPECT_FALSE(tex->isPending());
}

// A PNG's signature and header chunk take 33 bytes; the next chunk starts with 4 bytes of length
// and 4 of type. The first case keeps 10 bytes of that chunk's data, the second garbles from byte
// 45 up to the 12-byte end chunk, and the third sets the length's second byte, claiming at least
// 0x200000 bytes.
TEST_F(LazyPictureTest, ABrokenFileIsReportedOnceWhenFirstDrawn) {
    // The header is sound, so the size is known; what follows it is not.
    const std::vector<std::pair<const char*, std::function<void(std::string&)>>> cases = {
        {"truncated.png", [](std::string& b) { b.resize(33 + 8 + 10); }},
        {"scrambled.png", [](std::string& b) { for (size_t i = 45; i < b.size() - 12; ++i) b[i] = char(b[i] ^ 0x5a); }},
        // a chunk longer than the file: libpng, left to it, reads the same bytes for ever
        {"long_chunk.png", [](std::string& b) { b[33 + 1] = char(0x20); }},
    };
    scene->addChild(LayerColor::create(Color4B(20, 90, 40, 255)));
    // Taken before any picture is placed: a broken one must leave exactly this image, with no
    // partial drawing.
    const std::vector<Uint32> background = frame();
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        warnings.clear();
        Texture2D* tex = TextureCache::getInstance()->addImage(damaged(name, damage));
        ASSERT_NE(tex, nullptr);
        EXPECT_TRUE(TextureCache::getInstance()->lastError().empty());
        EXPECT_EQ(tex->getPixelsWide(), 37);
        auto sprite = place(tex, 160, 90);
        EXPECT_EQ(frame(), background);
        ASSERT_EQ(warnings.size(), 1u);
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(warnings[0].rfind(std::string(name) + ": not a picture we can read (", 0), 0u) << warnings[0];
        EXPECT_FALSE(tex->isLoaded());
        // The failed picture is dropped from the cache, so the name no longer leads to it.
        EXPECT_EQ(TextureCache::getInstance()->cachedImage(name), nullptr);
        EXPECT_EQ(frame(), background);
        EXPECT_EQ(warnings.size(), 1u) << "reported again";
        // Removed so that the next case is again compared with the bare background.
        scene->removeChild(sprite);
    }
}

TEST_F(LazyPictureTest, ABrokenHeaderFailsTheLoadAtOnce) {
    // The inner lambda copies i, so it stays good after flip returns. In the header, byte 1 is in
    // the signature, 17 in the width and 30 in the checksum, which also covers the width. Cutting
    // at 20 ends the file right after the width.
    auto flip = [](size_t i) { return [i](std::string& b) { b[i] = char(b[i] ^ 0xff); }; };
    const std::vector<std::pair<const char*, std::function<void(std::string&)>>> cases = {
        {"signature.png", flip(1)},
        {"crc.png", flip(30)},
        {"width.png", flip(17)},
        {"cut.png", [](std::string& b) { b.resize(20); }},
    };
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        warnings.clear();
        EXPECT_EQ(TextureCache::getInstance()->addImage(damaged(name, damage)), nullptr);
        const std::string& error = TextureCache::getInstance()->lastError();
        EXPECT_EQ(error.rfind(std::string(name) + ": not a picture we can read (", 0), 0u) << error;
        ASSERT_EQ(warnings.size(), 1u);
        // The warning and lastError() carry the same text, so a caller may show either.
        EXPECT_EQ(warnings[0], error);
    }
}

TEST_F(LazyPictureTest, APictureWaitingWhenTheDeviceGoesIsNeverDecoded) {
    // Held by Ptr so that the texture object outlives the Director, and with it the device,
    // destroyed below.
    Ptr<Texture2D> tex = TextureCache::getInstance()->addImage("pattern.png");
    ASSERT_TRUE(tex && tex->isPending());
    auto sprite = Sprite::createWithTexture(tex);
    scene.reset();
    Director::destroyInstance();
    dir = Director::getInstance();
    dir->setBackend(createHeadlessBackend(320, 180));
    dir->setDesignResolutionSize(320, 180);
    scene = Scene::create();
    dir->runWithScene(scene);
    // Neither loaded nor pending: the wait is given up for good, and the sprite drawn below must
    // add no quad.
    EXPECT_FALSE(tex->isLoaded());
    EXPECT_FALSE(tex->isPending());
    sprite->setPosition(160, 90);
    scene->addChild(sprite);
    frame();
    EXPECT_EQ(dir->getRenderer()->stats().quads, 0);
    // Asked for again, the name gives a picture of the new device.
    Texture2D* again = TextureCache::getInstance()->addImage("pattern.png");
    ASSERT_NE(again, nullptr);
    // tex still holds the old object, so its address cannot have been reused and the comparison is
    // sound.
    EXPECT_NE(again, tex.get());
    sprite->setTexture(again);
    frame();
    EXPECT_EQ(dir->getRenderer()->stats().quads, 1);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

}  // namespace
