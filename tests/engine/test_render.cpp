// Drawing through the headless backend: where things land, blending, batching, culling,
// screenshots, and the window backend's input and settings (on SDL's dummy video driver).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/Layer.h"
#include "eng/Renderer.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"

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
    Ptr<Texture2D> t = Texture2D::fromSurface(s, "solid");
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
        SDL_RenderReadPixels(dir->getBackend()->renderer(), &r, SDL_PIXELFORMAT_ARGB8888, &v, 4);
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

::testing::AssertionResult near(Color4B got, Color4B want, int tol = 2) {
    auto d = [](int a, int b) { return std::abs(a - b); };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b)
                                         << ") want (" << int(want.r) << "," << int(want.g) << "," << int(want.b)
                                         << ")";
}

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
    Ptr<Texture2D> t = Texture2D::fromSurface(s, "quarters");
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
    EXPECT_EQ(sp->getTexture()->sdl(), nullptr);
    scene->addChild(sp);
    dir->drawScene();
    EXPECT_EQ(stats().quads, 0);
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
