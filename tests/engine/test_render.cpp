// Drawing through the headless backend: where things land, blending, batching, culling,
// pictures cut to the screen, screenshots, and the window backend's input and settings (on
// SDL's dummy video driver).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/Layer.h"
#include "eng/Renderer.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "SdlDevice.h"
#include "../support/ColourChecks.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// A node that draws whatever the test asks, in its own content space.
class DrawNode : public Node {
public:
    std::function<void(Renderer&, const AffineTransform&)> fn;
    void draw(Renderer& r, const AffineTransform& t, uint8_t, const Color3B&) override {
        if (fn) fn(r, t);
    }
};

Ptr<Texture2D> solidTexture(int w, int h, Color4B c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    Ptr<Texture2D> t = textureFromSurface(s, "solid");
    SDL_FreeSurface(s);
    return t;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { start(1280, 720); }
    void TearDown() override {
        scene.reset();
        Director::destroyInstance();
    }
    void start(int w, int h) {
        scene.reset();
        Director::destroyInstance();
        dir = Director::getInstance();
        dir->setBackend(createHeadlessBackend(w, h));
        ASSERT_NE(dir->getRenderer(), nullptr);
        scene = Scene::create();
        dir->runWithScene(scene);
    }
    // Colour of one output pixel (x right, y down from the top-left corner).
    Color4B pixel(int x, int y) {
        Uint32 v = 0;
        SDL_Rect r{x, y, 1, 1};
        SDL_RenderReadPixels(sdlRenderer(dir->getBackend()), &r, SDL_PIXELFORMAT_ARGB8888, &v, 4);
        return Color4B(Uint8(v >> 16), Uint8(v >> 8), Uint8(v), Uint8(v >> 24));
    }
    // The pixel under a design point.
    Color4B at(float x, float y) {
        Vec2 p = dir->getRenderer()->designToPixels(Vec2(x, y));
        return pixel(int(p.x), int(p.y));
    }
    Ptr<LayerColor> rect(Color4B c, float x, float y, float w, float h) {
        auto l = LayerColor::create(c, w, h);
        l->setPosition(x, y);
        scene->addChild(l);
        return l;
    }
    const RenderStats& stats() { return dir->getRenderer()->stats(); }

    Director* dir = nullptr;
    Ptr<Scene> scene;
};

::testing::AssertionResult near(Color4B got, Color4B want, int tol = 2) { return colours::within(got, want, tol); }

const Color4B kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kBlack(0, 0, 0, 255), kWhite(255, 255, 255, 255);

// ---------------------------------------------------------------- placement

struct OutputCase {
    int w, h;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class PlacementTest : public RenderTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(PlacementTest, RectLandsAtItsDesignPlaceWithYUp) {
    start(GetParam().w, GetParam().h);
    rect(kRed, 200, 100, 100, 50);  // design x 200..300, y 100..150
    dir->drawScene();
    const float sx = GetParam().w / 1280.0f, sy = GetParam().h / 720.0f;
    // Inside, in output pixels: y counted from the top.
    EXPECT_TRUE(near(pixel(int(250 * sx), int((720 - 125) * sy)), kRed));
    // Where it would be without the flip stays clear.
    EXPECT_TRUE(near(pixel(int(250 * sx), int(125 * sy)), kBlack));
    // Just outside each edge.
    EXPECT_TRUE(near(pixel(int(190 * sx), int((720 - 125) * sy)), kBlack));
    EXPECT_TRUE(near(pixel(int(310 * sx), int((720 - 125) * sy)), kBlack));
    EXPECT_TRUE(near(pixel(int(250 * sx), int((720 - 160) * sy)), kBlack));
    EXPECT_TRUE(near(pixel(int(250 * sx), int((720 - 90) * sy)), kBlack));
}

// Exact fit: the design area stretches over any output, aspect not kept.
INSTANTIATE_TEST_SUITE_P(Outputs, PlacementTest,
                         ::testing::Values(OutputCase{1280, 720}, OutputCase{640, 360}, OutputCase{1000, 1000},
                                           OutputCase{1920, 1080}));

TEST_F(RenderTest, DesignAndPixelMappingInvertEachOther) {
    Renderer* r = dir->getRenderer();
    for (Size out : {Size(1280, 720), Size(800, 600), Size(333, 777)}) {
        r->setOutputSize(int(out.width), int(out.height));
        for (Vec2 p : {Vec2(0, 0), Vec2(1280, 720), Vec2(17.5f, 600.25f)}) {
            Vec2 back = r->pixelsToDesign(r->designToPixels(p));
            EXPECT_NEAR(back.x, p.x, 1e-3) << out.width << "x" << out.height;
            EXPECT_NEAR(back.y, p.y, 1e-3);
        }
        EXPECT_NEAR(r->designToPixels(Vec2(0, 0)).y, out.height, 1e-3);  // bottom-left is the last row
    }
}

TEST_F(RenderTest, RotationAndScaleFollowTheNodeTransform) {
    // A 200x20 bar turned 90 degrees clockwise about its centre becomes a 20x200 bar.
    auto bar = rect(kRed, 0, 0, 200, 20);
    bar->setIgnoreAnchorPointForPosition(false);
    bar->setAnchorPoint(Vec2(0.5f, 0.5f));
    bar->setPosition(640, 360);
    bar->setRotation(90);
    dir->drawScene();
    EXPECT_TRUE(near(at(640, 440), kRed));
    EXPECT_TRUE(near(at(640, 280), kRed));
    EXPECT_TRUE(near(at(720, 360), kBlack));
    bar->setRotation(0);
    bar->setScale(0.5f);
    dir->drawScene();
    EXPECT_TRUE(near(at(680, 360), kRed));  // 100 wide now: 590..690
    EXPECT_TRUE(near(at(700, 360), kBlack));
}

// A sprite of four coloured quarters (red top-left, blue top-right, green bottom-left,
// white bottom-right), 8x8 texels shown 10 times as large.
Ptr<Sprite> quarters() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    const SDL_Rect q[4] = {{0, 0, 4, 4}, {4, 0, 4, 4}, {0, 4, 4, 4}, {4, 4, 4, 4}};
    const Uint32 c[4] = {0xFFFF0000, 0xFF0000FF, 0xFF00FF00, 0xFFFFFFFF};
    for (int i = 0; i < 4; ++i) SDL_FillRect(s, &q[i], c[i]);
    Ptr<Texture2D> t = textureFromSurface(s, "quarters");
    SDL_FreeSurface(s);
    return Sprite::createWithTexture(t);
}

TEST_F(RenderTest, TurnedAndMirroredSpritesShowTheirPictureAccordingly) {
    const Color4B kGreen(0, 255, 0, 255);
    struct Case {
        const char* name;
        float rotation, scaleX, scaleY;
        bool flipX, flipY;
        Vec2 red, blue, green, white;  // offsets from the centre (design, y up)
    } cases[] = {
        {"upright", 0, 10, 10, false, false, {-20, 20}, {20, 20}, {-20, -20}, {20, -20}},
        {"quarter turn", 90, 10, 10, false, false, {20, 20}, {20, -20}, {-20, 20}, {-20, -20}},
        {"half turn", 180, 10, 10, false, false, {20, -20}, {-20, -20}, {20, 20}, {-20, 20}},
        {"three quarters", 270, 10, 10, false, false, {-20, -20}, {-20, 20}, {20, -20}, {20, 20}},
        {"turned, mirrored by scale", 90, -10, 10, false, false, {20, -20}, {20, 20}, {-20, -20}, {-20, 20}},
        {"turned, flipped", 90, 10, 10, true, false, {20, -20}, {20, 20}, {-20, -20}, {-20, 20}},
        {"turned, upside down by scale", 90, 10, -10, false, false, {-20, 20}, {-20, -20}, {20, 20}, {20, -20}},
        {"turned, flipped upside down", 90, 10, 10, false, true, {-20, 20}, {-20, -20}, {20, 20}, {20, -20}},
        {"mirrored by scale", 0, -10, 10, false, false, {20, 20}, {-20, 20}, {20, -20}, {-20, -20}},
        {"eighth turn", 45, 10, 10, false, false, {0, 28}, {28, 0}, {-28, 0}, {0, -28}},
    };
    auto sp = quarters();
    sp->setPosition(640, 360);
    scene->addChild(sp);
    for (const auto& c : cases) {
        sp->setRotation(c.rotation);
        sp->setScale(c.scaleX, c.scaleY);
        sp->setFlippedX(c.flipX);
        sp->setFlippedY(c.flipY);
        dir->drawScene();
        EXPECT_TRUE(near(at(640 + c.red.x, 360 + c.red.y), kRed)) << c.name;
        EXPECT_TRUE(near(at(640 + c.blue.x, 360 + c.blue.y), kBlue)) << c.name;
        EXPECT_TRUE(near(at(640 + c.green.x, 360 + c.green.y), kGreen)) << c.name;
        EXPECT_TRUE(near(at(640 + c.white.x, 360 + c.white.y), kWhite)) << c.name;
        EXPECT_TRUE(near(at(640 + 60, 360 + 5), kBlack)) << c.name;  // nothing beyond its size
    }
}

TEST_F(RenderTest, TintAndOpacityReachTurnedSpritesAndStayOnThem) {
    auto turned = quarters();
    turned->setPosition(400, 360);
    turned->setScale(10);
    turned->setRotation(90);
    turned->setColor(Color3B(0, 255, 0));
    scene->addChild(turned);
    auto faded = quarters();
    faded->setPosition(640, 360);
    faded->setScale(10);
    faded->setRotation(30);
    faded->setOpacity(128);
    scene->addChild(faded);
    auto plain = quarters();  // same texture after both: drawn untinted
    plain->setPosition(900, 360);
    plain->setScale(10);
    scene->addChild(plain);
    dir->drawScene();
    EXPECT_TRUE(near(at(400 - 20, 360 - 20), Color4B(0, 255, 0, 255)));  // white quarter, tinted green
    EXPECT_TRUE(near(at(400 + 20, 360 + 20), kBlack));                   // red quarter loses its red
    // 30 below the centre of the turned one lies in its white quarter (content 15,-26), half strength.
    EXPECT_TRUE(near(at(640, 360 - 30), Color4B(128, 128, 128, 255), 3));
    EXPECT_TRUE(near(at(900 - 20, 360 + 20), kRed));
    EXPECT_TRUE(near(at(900 + 20, 360 - 20), kWhite));
}

// ---------------------------------------------------------------- blending

TEST_F(RenderTest, OpacityBlendsOverWhatIsBelow) {
    rect(kBlue, 0, 0, 1280, 720);
    auto top = rect(kRed, 100, 100, 100, 100);
    top->setOpacity(128);
    dir->drawScene();
    EXPECT_TRUE(near(at(150, 150), Color4B(128, 0, 127, 255), 3));
    // Opacity cascades to children.
    top->setOpacity(255);
    auto parent = Node::create();
    parent->setOpacity(64);
    scene->addChild(parent);
    auto child = LayerColor::create(kWhite, 50, 50);
    child->setPosition(400, 400);
    parent->addChild(child);
    dir->drawScene();
    EXPECT_TRUE(near(at(425, 425), Color4B(64, 64, 255, 255), 3));
}

TEST_F(RenderTest, TintMultipliesTheTexture) {
    auto tex = solidTexture(8, 8, kWhite);
    auto sp = Sprite::createWithTexture(tex);
    sp->setScale(10);
    sp->setPosition(300, 300);
    sp->setColor(Color3B(255, 128, 0));
    scene->addChild(sp);
    dir->drawScene();
    EXPECT_TRUE(near(at(300, 300), Color4B(255, 128, 0, 255)));
}

TEST_F(RenderTest, AdditiveBlendAddsColour) {
    rect(Color4B(100, 0, 0, 255), 0, 0, 1280, 720);
    auto tex = solidTexture(8, 8, Color4B(100, 50, 0, 255));
    auto sp = Sprite::createWithTexture(tex);
    sp->setScale(10);
    sp->setPosition(300, 300);
    sp->setBlendAdditive(true);
    scene->addChild(sp);
    dir->drawScene();
    EXPECT_TRUE(near(at(300, 300), Color4B(200, 50, 0, 255)));
}

// ---------------------------------------------------------------- batching and culling

TEST_F(RenderTest, QuadsOfOneTextureGoOutAsOneBatch) {
    auto tex = solidTexture(4, 4, kWhite);
    for (int i = 0; i < 100; ++i) {
        auto sp = Sprite::createWithTexture(tex);
        sp->setPosition(float(10 + (i % 20) * 60), float(10 + (i / 20) * 60));
        sp->setScale(1 + float(i % 3), i % 4 ? 1.0f : -1.0f);
        sp->setFlippedX(i % 5 == 0);
        scene->addChild(sp);
    }
    dir->drawScene();
    EXPECT_EQ(stats().quads, 100);
    EXPECT_EQ(stats().batches, 1);
    EXPECT_EQ(stats().culled, 0);
}

TEST_F(RenderTest, TextureChangesStartNewBatches) {
    auto a = solidTexture(4, 4, kWhite), b = solidTexture(4, 4, kRed);
    for (int i = 0; i < 100; ++i) {
        auto sp = Sprite::createWithTexture(i % 2 ? b : a);
        sp->setPosition(float(10 + i * 12), 300);
        scene->addChild(sp);
    }
    dir->drawScene();
    EXPECT_EQ(stats().quads, 100);
    EXPECT_EQ(stats().batches, 100);

    // Grouped by texture, the same sprites need two.
    scene->removeAllChildren();
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 50; ++i) {
            auto sp = Sprite::createWithTexture(t ? b : a);
            sp->setPosition(float(10 + i * 12), 300);
            scene->addChild(sp);
        }
    dir->drawScene();
    EXPECT_EQ(stats().batches, 2);
}

TEST_F(RenderTest, SolidRectsBatchTogetherAndBlendModeSplits) {
    for (int i = 0; i < 10; ++i) rect(kRed, float(i * 20), 0, 10, 10);
    dir->drawScene();
    EXPECT_EQ(stats().batches, 1);

    auto tex = solidTexture(4, 4, kWhite);
    for (int i = 0; i < 4; ++i) {
        auto sp = Sprite::createWithTexture(tex);
        sp->setPosition(float(100 + i * 20), 300);
        sp->setBlendAdditive(i == 2);
        scene->addChild(sp);
    }
    dir->drawScene();
    // rects | sprites 0,1 | sprite 2 additive | sprite 3
    EXPECT_EQ(stats().batches, 4);
}

TEST_F(RenderTest, OffScreenQuadsAreCulled) {
    auto tex = solidTexture(10, 10, kWhite);
    const Vec2 places[] = {{-100, 300}, {1400, 300}, {600, -50}, {600, 800}, {640, 360}, {-4, 360}};
    for (Vec2 p : places) {
        auto sp = Sprite::createWithTexture(tex);
        sp->setPosition(p);
        scene->addChild(sp);
    }
    dir->drawScene();
    EXPECT_EQ(stats().culled, 4);
    EXPECT_EQ(stats().quads, 2);  // the centred one and the one half over the left edge
    EXPECT_TRUE(near(pixel(0, 360), kWhite));
}

TEST_F(RenderTest, QuadsWhoseCornersAreNoNumbersDrawNothing) {
    // Scales that overflow to infinity make 0 * inf corners: nothing of them can show, and
    // they must not reach the maths that turns corners into whole pixels.
    auto tex = solidTexture(10, 10, kWhite);
    auto outer = Node::create();
    outer->setScale(3e38f);
    auto inner = Node::create();
    inner->setScale(3e38f);
    scene->addChild(outer);
    outer->addChild(inner);
    inner->addChild(Sprite::createWithTexture(tex));
    auto box = LayerColor::create(kRed, 10, 10);
    inner->addChild(box);
    dir->drawScene();
    EXPECT_EQ(stats().quads, 0);
    EXPECT_EQ(stats().culled, 2);
    EXPECT_TRUE(near(pixel(640, 360), kBlack));
}

// ---------------------------------------------------------------- clipping

TEST_F(RenderTest, ClipStackNestsAndEmptyClipDrawsNothing) {
    auto n = make<DrawNode>();
    scene->addChild(n);
    Rect inner;
    n->fn = [&](Renderer& r, const AffineTransform& t) {
        r.pushClip(Rect(100, 100, 200, 200));
        r.drawSolidRect(Rect(0, 0, 1280, 720), t, kBlue);
        r.pushClip(inner);
        r.drawSolidRect(Rect(0, 0, 1280, 720), t, kRed);
        r.popClip();
        r.popClip();
    };
    inner = Rect(250, 250, 200, 200);  // overlaps the outer clip at 250..300
    dir->drawScene();
    EXPECT_TRUE(near(at(275, 275), kRed));
    EXPECT_TRUE(near(at(350, 350), kBlack));  // inside inner, outside outer
    EXPECT_TRUE(near(at(150, 150), kBlue));   // outer only
    EXPECT_TRUE(near(at(50, 50), kBlack));

    inner = Rect(500, 500, 10, 10);  // no overlap: nothing of the red may show
    dir->drawScene();
    EXPECT_TRUE(near(at(150, 150), kBlue));
    EXPECT_TRUE(near(at(505, 505), kBlack));
    EXPECT_TRUE(near(at(50, 50), kBlack));
    EXPECT_TRUE(near(pixel(0, 0), kBlack));  // not even the corner SDL is left with
}

// ---------------------------------------------------------------- pictures cut to the screen

// Big scaled pictures mostly off screen are cut to the part that shows before SDL sees them.
// Whatever is cut, the screen must show what SDL draws for the whole copy.

// Every texel its own colour (x in red, y in green), its alpha cycling through clear, solid
// and see-through values unless `solid`.
Ptr<Texture2D> patternTexture(int w, int h, bool solid = false) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    const Uint8 alphas[5] = {255, 0, 200, 255, 77};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Uint8 a = solid ? 255 : alphas[(x + 2 * y) % 5];
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                SDL_MapRGBA(s->format, Uint8(x), Uint8(y), Uint8(60 + (x ^ y) % 128), a);
        }
    Ptr<Texture2D> t = textureFromSurface(s, "pattern");
    SDL_FreeSurface(s);
    return t;
}

class CutTest : public RenderTest {
protected:
    static constexpr Color4B kBack{40, 90, 160, 255};
    static constexpr Uint32 kBackPixel = 0x285AA0;  // kBack as screen() reads it
    void SetUp() override {
        RenderTest::SetUp();
        dir->setClearColor(kBack);
    }
    // The whole output, colour only.
    std::vector<Uint32> screen() {
        std::vector<Uint32> px(1280 * 720);
        SDL_RenderReadPixels(sdlRenderer(dir->getBackend()), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 1280 * 4);
        for (Uint32& p : px) p &= 0xFFFFFF;
        return px;
    }
    // A sprite of `tex` scaled by `scale`, its top-left corner at output pixel (x, y).
    Ptr<Sprite> place(Texture2D* tex, float scale, float x, float y) {
        auto sp = Sprite::createWithTexture(tex);
        sp->setAnchorPoint(Vec2(0, 0));
        sp->setScale(scale);
        sp->setPosition(x, 720 - y - tex->getPixelsHigh() * scale);
        scene->addChild(sp);
        return sp;
    }
    // What SDL draws for the whole picture as one copy, uncut.
    std::vector<Uint32> sdlCopy(Texture2D* tex, SDL_Rect src, SDL_Rect dst, int flip, Color4B tint,
                                SDL_BlendMode mode) {
        SDL_Renderer* r = sdlRenderer(dir->getBackend());
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawColor(r, kBack.r, kBack.g, kBack.b, 255);
        SDL_RenderClear(r);
        SDL_SetTextureBlendMode(sdlTexture(tex), mode);
        SDL_SetTextureColorMod(sdlTexture(tex), tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(sdlTexture(tex), tint.a);
        SDL_RenderCopyEx(r, sdlTexture(tex), &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
        SDL_SetTextureColorMod(sdlTexture(tex), 255, 255, 255);
        SDL_SetTextureAlphaMod(sdlTexture(tex), 255);
        SDL_SetTextureBlendMode(sdlTexture(tex), SDL_BLENDMODE_BLEND);
        SDL_RenderFlush(r);
        return screen();
    }
};

// Pixels of `got` differing from `want` inside [x0, x1) x [y0, y1), with the first few named.
::testing::AssertionResult samePixels(const std::vector<Uint32>& got, const std::vector<Uint32>& want, int x0 = 0,
                                      int y0 = 0, int x1 = 1280, int y1 = 720) {
    int bad = 0;
    std::ostringstream first;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (got[y * 1280 + x] != want[y * 1280 + x] && ++bad <= 3)
                first << " (" << x << "," << y << "): " << std::hex << got[y * 1280 + x] << " not "
                      << want[y * 1280 + x] << std::dec;
    if (bad == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad << " pixels differ, first" << first.str();
}

TEST_F(CutTest, BigScaledPicturesMostlyOffScreenShowWhatTheWholeCopyShows) {
    struct Case {
        const char* name;
        float scale;
        int x, y;  // top-left corner, output pixels
        bool flipX, flipY;
        Color3B colour;
        uint8_t opacity;
        bool additive;
        Rect part{};  // of the texture, when not all of it
        bool negativeScale = false;  // mirrored by the node's scale instead of flipped
    } cases[] = {
        {"x2 past the left edge", 2, -250, 100, false, false, Color3B::WHITE, 255, false},
        {"x3 past the top-right corner", 3, 1180, -300, false, false, Color3B::WHITE, 255, false},
        {"x1.5 past the bottom", 1.5f, 500, 680, false, false, Color3B::WHITE, 255, false},
        {"x0.7 past the left edge", 0.7f, -100, 300, false, false, Color3B::WHITE, 255, false},
        {"x10 past all four edges", 10, -117, -203, false, false, Color3B::WHITE, 255, false},
        {"mirrored, x2 past the right edge", 2, 1220, 50, true, false, Color3B::WHITE, 255, false},
        {"upside down, x2 past the top", 2, 300, -200, false, true, Color3B::WHITE, 255, false},
        {"tinted and faded, x2 past the left edge", 2, -250, 100, false, false, Color3B(255, 128, 64), 160, false},
        {"additive, x3 past the top-left corner", 3, -400, -200, false, false, Color3B::WHITE, 255, true},
        {"unscaled, mirrored, past the left edge", 1, -120, 200, true, false, Color3B::WHITE, 255, false},
        {"x2, mirrored and upside down, past the bottom-right corner", 2, 1100, 600, true, true, Color3B::WHITE, 255,
         false},
        {"part of a sheet, unscaled, mirrored, past the top", 1, 400, -50, true, false, Color3B::WHITE, 255, false,
         Rect(30, 20, 100, 90)},
        {"part of a sheet, x2.5 past the right edge", 2.5f, 1100, 300, false, false, Color3B::WHITE, 255, false,
         Rect(30, 20, 100, 90)},
        {"mirrored by its scale, x2 past the left edge", 2, -250, 100, false, false, Color3B::WHITE, 255, false, Rect(),
         true},
    };
    auto tex = patternTexture(160, 120);
    for (const Case& c : cases) {
        scene->removeAllChildren();
        const Rect part = c.part.size.width > 0 ? c.part : Rect(0, 0, 160, 120);
        auto sp = Sprite::createWithSpriteFrame(SpriteFrame::create(tex, part));
        sp->setAnchorPoint(Vec2(0, 0));
        sp->setScale(c.scale);
        sp->setPosition(float(c.x), 720 - c.y - part.size.height * c.scale);
        if (c.negativeScale) {
            sp->setScaleX(-c.scale);  // the picture now lies left of its position
            sp->setPositionX(c.x + part.size.width * c.scale);
        }
        scene->addChild(sp);
        sp->setFlippedX(c.flipX);
        sp->setFlippedY(c.flipY);
        sp->setColor(c.colour);
        sp->setOpacity(c.opacity);
        sp->setBlendAdditive(c.additive);
        dir->drawScene();
        EXPECT_EQ(stats().quads, 1) << c.name;
        const std::vector<Uint32> got = screen();
        const SDL_Rect src{int(part.origin.x), int(part.origin.y), int(part.size.width), int(part.size.height)};
        const SDL_Rect whole{c.x, c.y, int(std::lround(src.w * c.scale)), int(std::lround(src.h * c.scale))};
        const int flip = (c.flipX != c.negativeScale ? SDL_FLIP_HORIZONTAL : 0) | (c.flipY ? SDL_FLIP_VERTICAL : 0);
        const Color4B tint(c.colour.r, c.colour.g, c.colour.b, c.opacity);
        EXPECT_TRUE(samePixels(got, sdlCopy(tex, src, whole, flip, tint,
                                            c.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND)))
            << c.name;
    }
}

// Where no texel edge meets a pixel edge near the screen's edge (493 pixels for 200 texels),
// each pixel still shows the texel under its centre. A pixel whose centre is within 0.03 of a
// pixel of a texel edge may show either texel: SDL steps through texels in 1/65536ths.
TEST_F(CutTest, OddScalesKeepEveryTexelWhereItBelongs) {
    auto tex = patternTexture(200, 100, true);
    const float scale = 2.465f;  // 200 texels over 493 pixels (the corners are rounded)
    for (bool mirrored : {false, true}) {
        scene->removeAllChildren();
        const float left = mirrored ? 1040.25f : -400.75f;
        auto sp = place(tex, scale, left, 300.25f);
        sp->setFlippedX(mirrored);
        dir->drawScene();
        const std::vector<Uint32> got = screen();
        const double x0 = std::round(left), x1 = std::round(left + 200.0 * scale);
        const double y0 = std::round(300.25), y1 = std::round(300.25 + 100.0 * scale);
        int checked = 0, wrong = 0;
        std::ostringstream firstWrong;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                const Uint32 p = got[y * 1280 + x];
                const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                if (!inside) {
                    wrong += p != kBackPixel;  // the background
                    continue;
                }
                // Texel coordinates of the pixel's centre; either neighbour near an edge.
                double u = (x + 0.5 - x0) * 200 / (x1 - x0), v = (y + 0.5 - y0) * 100 / (y1 - y0);
                if (mirrored) u = 200 - u;
                const double nearU = std::fabs(u - std::round(u)) * (x1 - x0) / 200;
                const double nearV = std::fabs(v - std::round(v)) * (y1 - y0) / 100;
                if (nearU < 0.03 || nearV < 0.03) continue;
                ++checked;
                const int tx = int(p >> 16 & 0xFF), ty = int(p >> 8 & 0xFF);
                if (tx != int(u) || ty != int(v)) {
                    if (wrong == 0)
                        firstWrong << "(" << x << "," << y << ") shows texel " << tx << "," << ty << " not " << int(u)
                                   << "," << int(v);
                    ++wrong;
                }
            }
        EXPECT_GT(checked, 15000) << "mirrored " << mirrored;
        EXPECT_EQ(wrong, 0) << "mirrored " << mirrored << ": " << firstWrong.str();
    }
}

// A clip rect cutting a scaled picture: inside it the picture as the whole copy shows it,
// outside only the background. A clip edge falling inside a texel (x3 at an odd offset) must
// not shift the texels.
TEST_F(CutTest, ClipRectsCutScaledPicturesWithoutMovingTheirTexels) {
    auto tex = patternTexture(160, 120, true);
    struct Case {
        const char* name;
        float scale;
        int x, y;
        Rect clip;  // design points, y up
    } cases[] = {
        {"x3 past the clip's top and the output's left", 3, -200, 100, Rect(101, 201, 301, 301)},
        {"x1.5 past the clip's right, all on the output", 1.5f, 500, 200, Rect(450, 300, 171, 200)},
        {"x2 wholly inside the clip", 2, 500, 200, Rect(400, 100, 600, 600)},
    };
    auto n = make<DrawNode>();
    scene->addChild(n);
    for (const Case& c : cases) {
        const Size size(160 * c.scale, 120 * c.scale);
        n->fn = [&](Renderer& r, const AffineTransform& t) {
            r.pushClip(c.clip);
            const AffineTransform at = t.concat(AffineTransform{1, 0, 0, 1, float(c.x), 720 - c.y - size.height});
            r.drawQuad(tex, Rect(0, 0, 160, 120), size, at, kWhite);
            r.popClip();
        };
        dir->drawScene();
        const std::vector<Uint32> got = screen();
        const std::vector<Uint32> want =
            sdlCopy(tex, SDL_Rect{0, 0, 160, 120}, SDL_Rect{c.x, c.y, int(size.width), int(size.height)}, 0, kWhite,
                    SDL_BLENDMODE_BLEND);
        const int cx0 = int(c.clip.getMinX()), cx1 = int(c.clip.getMaxX());
        const int cy0 = 720 - int(c.clip.getMaxY()), cy1 = 720 - int(c.clip.getMinY());
        EXPECT_TRUE(samePixels(got, want, cx0, cy0, cx1, cy1)) << c.name << ": inside the clip";
        std::vector<Uint32> outside = got;
        for (int y = cy0; y < cy1; ++y)
            for (int x = cx0; x < cx1; ++x) outside[y * 1280 + x] = kBackPixel;
        EXPECT_TRUE(samePixels(outside, std::vector<Uint32>(1280 * 720, kBackPixel))) << c.name << ": outside";
    }
}

// A scaled picture blends alike wholly in view and reaching past the output's edge (SDL's own
// scaled copy rounds see-through texels differently in the two cases).
TEST_F(CutTest, ScaledPicturesBlendAlikeInViewAndPastTheEdge) {
    auto tex = patternTexture(160, 120);
    for (float scale : {2.0f, 1.5f}) {
        scene->removeAllChildren();
        place(tex, scale, 600, 200);
        dir->drawScene();
        const std::vector<Uint32> inView = screen();
        scene->removeAllChildren();
        place(tex, scale, -60, 200);  // 660 pixels to the left: the same texels on the same pixel phase
        dir->drawScene();
        const std::vector<Uint32> past = screen();
        const int w = int(160 * scale), h = int(120 * scale);
        std::vector<Uint32> moved(1280 * 720, 0);
        for (int y = 200; y < 200 + h; ++y)
            for (int x = 0; x < w - 60; ++x) moved[y * 1280 + 600 + 60 + x] = past[y * 1280 + x];
        EXPECT_TRUE(samePixels(inView, moved, 660, 200, 600 + w, 200 + h)) << "x" << scale;
    }
}

// ---------------------------------------------------------------- screenshots

TEST_F(RenderTest, ScreenshotWritesAReadablePng) {
    rect(kRed, 0, 0, 640, 720);  // the left half
    dir->drawScene();
    fs::path dir_ = fs::temp_directory_path() / ("eng_shot_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::string file = (dir_ / "shot.png").string();
    ASSERT_TRUE(dir->getBackend()->saveScreenshot(file));
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 1280);
    EXPECT_EQ(s->h, 720);
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    auto px = [&](int x, int y) { return static_cast<Uint32*>(c->pixels)[y * (c->pitch / 4) + x] & 0xFFFFFF; };
    EXPECT_EQ(px(10, 10), 0xFF0000u);
    EXPECT_EQ(px(1270, 10), 0x000000u);
    SDL_FreeSurface(c);
    SDL_FreeSurface(s);
    EXPECT_FALSE(dir->getBackend()->saveScreenshot((dir_ / "no" / "such" / "folder.png").string()));
    fs::remove_all(dir_);
}

TEST_F(RenderTest, ReadPixelsGivesTheOutputRowByRowFromTheTopLeft) {
    rect(kRed, 0, 720 - 2, 3, 2);  // output pixels x 0..2, y 0..1
    rect(kBlue, 3, 720 - 1, 1, 1);  // output pixel (3, 0)
    dir->drawScene();
    Backend* b = dir->getBackend();
    std::vector<uint32_t> px;
    ASSERT_TRUE(b->readPixels(1, 0, 4, 3, px));
    ASSERT_EQ(px.size(), 12u);
    const uint32_t R = 0xFFFF0000, B = 0xFF0000FF, K = 0xFF000000;
    EXPECT_EQ(px, (std::vector<uint32_t>{R, R, B, K, R, R, K, K, K, K, K, K}));
    // The same as SDL reads pixel by pixel.
    for (int y = 0; y < 3; ++y)
        for (int x = 1; x < 5; ++x) {
            const Color4B c = pixel(x, y);
            const uint32_t v = px[size_t(y * 4 + (x - 1))];
            EXPECT_EQ(v, uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b) << x << "," << y;
        }

    struct Outside {
        int x, y, w, h;
    };
    for (Outside o : {Outside{-1, 0, 2, 2}, Outside{0, -1, 2, 2}, Outside{1279, 0, 2, 1}, Outside{0, 719, 1, 2},
                      Outside{0, 0, 0, 5}, Outside{0, 0, 5, -1}}) {
        px.assign(3, 7);
        EXPECT_FALSE(b->readPixels(o.x, o.y, o.w, o.h, px)) << o.x << "," << o.y << " " << o.w << "x" << o.h;
        EXPECT_TRUE(px.empty());
    }
    EXPECT_TRUE(b->readPixels(1279, 719, 1, 1, px));  // the last pixel is on the output
}

TEST_F(RenderTest, HeadlessClockIsTheGameClock) {
    Backend* b = dir->getBackend();
    EXPECT_TRUE(b->isHeadless());
    EXPECT_FALSE(b->paceFrames());
    for (int i = 0; i < 120; ++i) dir->stepFrame(false);
    EXPECT_DOUBLE_EQ(b->now(), 2.0);
}

TEST_F(RenderTest, TexturesSurviveTheRendererGoingAway) {
    // A sprite kept past its backend must neither free nor draw a dead SDL texture.
    auto sp = Sprite::createWithTexture(solidTexture(4, 4, kWhite));
    ASSERT_TRUE(sp && sp->getTexture());
    start(320, 200);
    EXPECT_FALSE(sp->getTexture()->isLoaded());
    scene->addChild(sp);
    dir->drawScene();
    EXPECT_EQ(stats().quads, 0);
}


// ---------------------------------------------------------------- the kept picture

// A node drawn as a kept section, as the map layer is.
class KeptNode : public Node {
public:
    void visit(Renderer& r, const AffineTransform& t, uint8_t op, const Color3B& c) override {
        r.beginKeptSection();
        Node::visit(r, t, op, c);
        r.endKeptSection();
    }
};

// A picture with soft edges and a see-through middle, so that what lies below shows and
// neighbouring copies blend into each other.
Ptr<Texture2D> softPicture(int w, int h, Uint8 r, Uint8 g, Uint8 b, bool hollow) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = std::abs(x + 0.5f - w / 2.0f) / (w / 2.0f) + std::abs(y + 0.5f - h / 2.0f) / (h / 2.0f);
            int a = d > 1 ? 0 : d > 0.9f ? int(255 * (1 - d) * 10) : 255;
            if (hollow) a = d < 0.6f ? 0 : std::min(255, int((d - 0.6f) * 600));
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                SDL_MapRGBA(s->format, Uint8(r + (x * 7 + y * 3) % 40), Uint8(g + (x ^ y) % 32), b, Uint8(a));
        }
    Ptr<Texture2D> t = textureFromSurface(s, "soft");
    SDL_FreeSurface(s);
    return t;
}

class KeptFrameTest : public RenderTest, public ::testing::WithParamInterface<float> {
protected:
    std::vector<Uint32> screen() {
        std::vector<Uint32> px(1280 * 720);
        SDL_RenderReadPixels(sdlRenderer(dir->getBackend()), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 1280 * 4);
        return px;
    }
    // This frame drawn from the kept picture, then drawn whole: the two must be the same bits.
    ::testing::AssertionResult keptIsWhole() {
        Renderer* r = dir->getRenderer();
        r->setFrameKeeping(true);
        dir->drawScene();
        keptQuads = r->stats().quads;
        const std::vector<Uint32> kept = screen();
        r->setFrameKeeping(false);
        dir->drawScene();
        r->setFrameKeeping(true);
        return samePixels(kept, screen());
    }
    int keptQuads = 0;
};

TEST_P(KeptFrameTest, EveryFrameIsTheOneAWholeDrawGives) {
    const float zoom = GetParam();
    ASSERT_TRUE(dir->getRenderer()->keepsFrames());
    rect(Color4B(84, 102, 0, 255), 0, 0, 1280, 720);  // drawn before the section, as the town's background
    auto kept = make<KeptNode>();
    scene->addChild(kept);
    auto map = Node::create();
    map->setScale(zoom);
    map->setPosition(-313.25f, -97.5f);
    kept->addChild(map);
    Ptr<Texture2D> tile = softPicture(96, 48, 90, 160, 60, false), house = softPicture(120, 110, 200, 90, 80, false);
    Ptr<Texture2D> frame = softPicture(1600, 900, 40, 120, 50, true);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x) {
            auto t = Sprite::createWithTexture(tile);
            t->setPosition(x * 96 + (y % 2) * 48, y * 24);
            map->addChild(t);
        }
    std::vector<Sprite*> houses;
    for (int k = 0; k < 24; ++k) {
        auto h = Sprite::createWithTexture(house);
        h->setPosition(150 + (k % 6) * 230, 150 + (k / 6) * 190);
        h->setFlippedX(k % 5 == 2);
        if (k % 7 == 3) h->setRotation(30);
        map->addChild(h, 1);
        houses.push_back(h);
    }
    auto border = Sprite::createWithTexture(frame);
    border->setScale(2.0f);
    border->setPosition(1000, 500);
    map->addChild(border, 2);
    auto cloud = Sprite::createWithTexture(house);  // after the section: drawn every frame
    cloud->setOpacity(150);
    scene->addChild(cloud);

    // Each step changes something, then the frame is drawn both ways.
    const std::vector<std::pair<const char*, std::function<void(int)>>> steps = {
        {"nothing", [](int) {}},
        {"a house moves", [&](int i) { houses[5]->setPosition(houses[5]->getPosition() + Vec2(3.0f + i, -2)); }},
        {"a mirrored house moves", [&](int) { houses[2]->setPosition(houses[2]->getPosition() + Vec2(-7, 1)); }},
        {"a turned house turns", [&](int i) { houses[3]->setRotation(30.0f + 5 * i); }},
        {"a house fades", [&](int i) { houses[9]->setOpacity(Uint8(200 - 30 * i)); }},
        {"a house goes", [&](int) { houses[14]->setVisible(!houses[14]->isVisible()); }},
        {"a house is added", [&](int i) {
             auto h = Sprite::createWithTexture(house);
             h->setPosition(400 + 40 * i, 300);
             map->addChild(h, 1);
         }},
        {"a tile under the frame changes", [&](int i) { map->getChildren()[size_t(40 + i)]->setColor(Color3B(200, 100, 100)); }},
        {"the cloud moves", [&](int i) { cloud->setPosition(200 + 50 * i, 400); }},
        {"the map pans by whole pixels", [&](int) { map->setPosition(map->getPosition() + Vec2(16, -8)); }},
        {"the map pans by a fraction", [&](int) { map->setPosition(map->getPosition() + Vec2(0.5f, 0.25f)); }},
        {"the map zooms", [&](int i) { map->setScale(zoom * (1 + 0.01f * i)); }},
    };
    int steadyQuads = -1;
    for (int round = 0; round < 3; ++round)
        for (const auto& [what, change] : steps) {
            change(round);
            EXPECT_TRUE(keptIsWhole()) << what << ", round " << round;
            // And once more, unchanged: the frame after a change mends the picture.
            EXPECT_TRUE(keptIsWhole()) << what << " (held still), round " << round;
            if (std::string(what) == "nothing" && round > 0) steadyQuads = keptQuads;
        }
    // A frame like the one before draws nothing of the section again, nor the background
    // before it (the picture's copy covers it): only the cloud after it.
    EXPECT_EQ(steadyQuads, 1);
}

// Draws its children inside a clip, as a scrolling panel does.
class ClipNode : public Node {
public:
    void visit(Renderer& r, const AffineTransform& t, uint8_t op, const Color3B& c) override {
        r.pushClip(Rect(100, 80, 900, 500));
        Node::visit(r, t, op, c);
        r.popClip();
    }
};

// What is drawn before the section is held back from the frame's start: it must still reach
// the output whenever the frame does not end in the kept picture's copy.
TEST_P(KeptFrameTest, WhatComesBeforeTheSectionStillShows) {
    auto backdrop = rect(Color4B(84, 102, 0, 255), 0, 0, 1280, 720);
    auto stripe = rect(Color4B(0, 0, 200, 255), 0, 300, 1280, 40);  // also before the section
    auto clip = make<ClipNode>();
    scene->addChild(clip);
    auto kept = make<KeptNode>();
    kept->setScale(GetParam());
    scene->addChild(kept);
    Ptr<Texture2D> house = softPicture(120, 110, 200, 90, 80, false);
    std::vector<Sprite*> houses;
    for (int k = 0; k < 12; ++k) {
        auto h = Sprite::createWithTexture(house);
        h->setPosition(150 + (k % 4) * 300, 150 + (k / 4) * 200);
        kept->addChild(h);
        houses.push_back(h);
    }
    auto moveInto = [&](Node* parent) {
        Ptr<Node> hold = kept;
        kept->removeFromParent();
        parent->addChild(kept);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"nothing", [] {}},
        {"the backdrop changes colour", [&] { backdrop->setColor(Color3B(120, 40, 40)); }},
        {"a stripe before the section moves", [&] { stripe->setPosition(0, 420); }},
        {"the section goes", [&] { kept->setVisible(false); }},
        {"the section comes back", [&] { kept->setVisible(true); }},
        {"a house moves", [&] { houses[3]->setPosition(houses[3]->getPosition() + Vec2(9, 4)); }},
        {"the section inside a clip", [&] { moveInto(clip.get()); }},
        {"a house moves in the clip", [&] { houses[5]->setPosition(houses[5]->getPosition() + Vec2(-6, 3)); }},
        {"the section out of the clip", [&] { moveInto(scene.get()); }},
        {"the backdrop goes", [&] { backdrop->setVisible(false); }},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& [what, change] : steps) {
            change();
            EXPECT_TRUE(keptIsWhole()) << what << ", round " << round;
            EXPECT_TRUE(keptIsWhole()) << what << " (held still), round " << round;
        }
}

INSTANTIATE_TEST_SUITE_P(Zooms, KeptFrameTest, ::testing::Values(0.7f, 0.83f, 1.0f, 1.27f, 1.5f));

TEST_F(RenderTest, FramesAreDrawnWholeWhenKeepingIsOff) {
    auto kept = make<KeptNode>();
    scene->addChild(kept);
    auto a = LayerColor::create(kRed, 100, 100);
    kept->addChild(a);
    Renderer* r = dir->getRenderer();
    r->setFrameKeeping(false);
    EXPECT_FALSE(r->keepsFrames());
    for (int i = 0; i < 3; ++i) {
        dir->drawScene();
        EXPECT_EQ(stats().quads, 1);
        EXPECT_TRUE(near(at(50, 50), kRed));
    }
}

// ---------------------------------------------------------------- the window backend

class WindowBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Never a real window from the test suite.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        folder = fs::temp_directory_path() / ("eng_window_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        opts.settingsFile = (folder / "window.cfg").string();
    }
    void TearDown() override {
        backend.reset();
        Director::destroyInstance();
        fs::remove_all(folder);
    }
    bool open() {
        backend = createWindowBackend(opts);
        return backend != nullptr;
    }
    std::string settings() {
        std::ifstream in(opts.settingsFile);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    fs::path folder;
    WindowOptions opts;
    std::unique_ptr<Backend> backend;
};

TEST_F(WindowBackendTest, MouseIsOneFingerWheelZoomsKeysGoBack) {
    if (!open()) GTEST_SKIP() << "no dummy video driver: " << SDL_GetError();
    std::vector<std::string> seen;
    InputSink sink;
    auto rec = [&](const char* what, int id, Vec2 p) {
        seen.push_back(std::string(what) + " " + std::to_string(id) + " " + std::to_string(int(p.x)) + "," +
                       std::to_string(int(p.y)));
    };
    sink.touchBegan = [&](int id, Vec2 p) { rec("began", id, p); };
    sink.touchMoved = [&](int id, Vec2 p) { rec("moved", id, p); };
    sink.touchEnded = [&](int id, Vec2 p) { rec("ended", id, p); };
    float zoom = 0;
    sink.zoom = [&](Vec2, float f) { zoom = f; };
    int backs = 0;
    sink.backKey = [&] { ++backs; };
    std::vector<bool> focus;
    sink.focus = [&](bool f) { focus.push_back(f); };
    bool quit = false;
    sink.quit = [&] { quit = true; };
    backend->pollEvents(sink);  // drain whatever the window opened with
    seen.clear();
    focus.clear();

    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;  // no button down: not a touch
    e.motion.x = 5;
    e.motion.y = 5;
    push(e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;  // only the left button is the finger
    push(e);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 50;
    push(e);
    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 110;
    e.motion.y = 60;
    push(e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 120;
    e.button.y = 70;
    push(e);
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    e.wheel.preciseY = 2;
    push(e);
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_AC_BACK, SDLK_a}) {
        e = SDL_Event{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        push(e);
    }
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.repeat = 1;  // a held key is one press
    push(e);
    for (Uint8 w : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        e = SDL_Event{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = w;
        push(e);
    }
    e = SDL_Event{};
    e.type = SDL_QUIT;
    push(e);
    backend->pollEvents(sink);

    std::vector<std::string> want{"began 0 100,50", "moved 0 110,60", "ended 0 120,70"};
    EXPECT_EQ(seen, want);
    EXPECT_NEAR(zoom, 1.21f, 1e-4);
    EXPECT_EQ(backs, 3);
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
    EXPECT_TRUE(quit);
}

TEST_F(WindowBackendTest, SizeAndFullscreenAreKeptBetweenRuns) {
    {
        std::ofstream out(opts.settingsFile);
        out << "width=900\nheight=500\nfullscreen=0\n";
    }
    if (!open()) GTEST_SKIP() << "no dummy video driver: " << SDL_GetError();
    EXPECT_EQ(backend->pixelSize(), Size(900, 500));
    InputSink sink;
    int resized = 0;
    sink.resized = [&](int, int) { ++resized; };
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F11;
    SDL_PushEvent(&e);
    backend->pollEvents(sink);
    EXPECT_GE(resized, 1);
    backend.reset();
    std::string s = settings();
    EXPECT_NE(s.find("fullscreen=1"), std::string::npos) << s;
    EXPECT_NE(s.find("width=900"), std::string::npos) << s;
    EXPECT_NE(s.find("height=500"), std::string::npos) << s;
}

TEST_F(WindowBackendTest, DamagedSettingsFallBackToTheAskedSize) {
    for (const char* text : {"width=0\nheight=-5\n", "width=abc\nheight=600\n", "width=99999999999\nheight=720\n",
                             "garbage without equals\n", ""}) {
        {
            std::ofstream out(opts.settingsFile);
            out << text;
        }
        opts.width = 640;
        opts.height = 480;
        if (!open()) GTEST_SKIP() << "no dummy video driver: " << SDL_GetError();
        EXPECT_EQ(backend->pixelSize(), Size(640, 480)) << "settings: " << text;
        backend.reset();
    }
}

}  // namespace
