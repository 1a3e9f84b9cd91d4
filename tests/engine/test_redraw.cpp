// The window draws only frames that differ from the one on screen: what counts as a change,
// and that the headless loop still draws every frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "eng/Action.h"
#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/Layer.h"
#include "eng/Sprite.h"
#include "eng/TMXTiledMap.h"
#include "eng/Widgets.h"
#include "SdlDevice.h"
#include "../support/AssetFixtures.h"

using namespace eng;

namespace {

Ptr<Texture2D> solidTexture(int w, int h, Color4B c, const std::string& key) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    Ptr<Texture2D> t = textureFromSurface(s, key);
    SDL_FreeSurface(s);
    return t;
}

// A headless surface that counts what reaches the screen, with input from a script and a
// choice of pacing (a paced backend runs the window's loop).
struct CountingBackend : Backend {
    std::unique_ptr<Backend> surface = createHeadlessBackend(320, 180);
    bool paced = false;
    int polls = 0, presents = 0;
    std::function<void(int, InputSink&)> script = [](int, InputSink&) {};
    RenderDevice* renderDevice() override { return surface->renderDevice(); }
    Size pixelSize() const override { return surface->pixelSize(); }
    void pollEvents(InputSink& sink) override { script(polls++, sink); }
    void present() override { ++presents; }
    double now() const override { return 0; }
    bool isHeadless() const override { return !paced; }
    bool saveScreenshot(const std::string&, std::string&) override { return false; }
    bool paceFrames() const override { return paced; }
};

class RedrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::destroyInstance();
        d = Director::getInstance();
        auto b = std::make_unique<CountingBackend>();
        backend = b.get();
        d->setBackend(std::move(b));
        scene = Scene::create();
        d->runWithScene(scene);
        red = solidTexture(16, 16, Color4B(255, 0, 0, 255), "red");
        blue = solidTexture(16, 16, Color4B(0, 0, 255, 255), "blue");
        layer = Layer::create();
        scene->addChild(layer);
        sprite = Sprite::createWithTexture(red);
        sprite->setPosition(100, 100);
        layer->addChild(sprite);
        label = Label::createWithTTF("12 coins", "Arial Bold", 20);
        label->setPosition(200, 200);
        layer->addChild(label);
    }
    void TearDown() override {
        sprite.reset();
        label.reset();
        layer.reset();
        scene.reset();
        red.reset();
        blue.reset();
        Director::destroyInstance();
    }
    // One frame as the window loop runs it: step, then draw when it changed.
    bool frame() {
        d->stepFrame(false);
        return d->drawIfChanged();
    }
    // How many of `n` frames were drawn.
    int drawnOf(int n) {
        int drawn = 0;
        for (int i = 0; i < n; ++i) drawn += frame() ? 1 : 0;
        return drawn;
    }
    Director* d = nullptr;
    CountingBackend* backend = nullptr;
    Ptr<Scene> scene;
    Ptr<Layer> layer;
    Ptr<Sprite> sprite;
    Ptr<Label> label;
    Ptr<Texture2D> red, blue;
};

TEST_F(RedrawTest, AFrameWithNothingChangedIsNeitherDrawnNorPresented) {
    // Timers and actions that change nothing on screen do not count.
    int ticks = 0;
    layer->schedule([&](float) { ++ticks; }, "tick");
    sprite->runAction(RepeatForever::create(DelayTime::create(0.1f)));
    EXPECT_TRUE(frame());  // the first frame
    const int presents = backend->presents;
    EXPECT_EQ(drawnOf(120), 0);
    EXPECT_EQ(backend->presents, presents);
    EXPECT_EQ(d->getPresentCount(), 1u);
    EXPECT_EQ(ticks, 121);
    EXPECT_EQ(d->getFrameCount(), 121u);  // the clock still steps every frame

    d->setRedrawEveryFrame(true);
    EXPECT_EQ(drawnOf(5), 5);
}

TEST_F(RedrawTest, EachChangeOnScreenDrawsOneFrame) {
    auto extra = Sprite::createWithTexture(blue);
    extra->setPosition(105, 100);
    auto bar = ProgressTimer::create(Sprite::createWithTexture(blue).get());
    bar->setType(ProgressTimer::Type::Bar);
    bar->setPercentage(10);
    bar->setPosition(50, 50);
    layer->addChild(bar);
    auto panel = Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(red, Rect(0, 0, 16, 16)).get());
    panel->setPosition(250, 120);
    layer->addChild(panel);
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"moved", [&] { sprite->setPosition(101, 100); }},
        {"moved less than a pixel", [&] { sprite->setPosition(101.25f, 100); }},
        {"scaled", [&] { sprite->setScale(1.5f); }},
        {"turned", [&] { sprite->setRotation(10); }},
        {"hidden", [&] { sprite->setVisible(false); }},
        {"shown", [&] { sprite->setVisible(true); }},
        {"faded", [&] { sprite->setOpacity(128); }},
        {"tinted", [&] { sprite->setColor(Color3B(0, 255, 0)); }},
        {"another texture", [&] { sprite->setTexture(blue); }},
        {"another frame", [&] { sprite->setSpriteFrame(SpriteFrame::create(blue, Rect(0, 0, 8, 8)).get()); }},
        {"flipped", [&] { sprite->setFlippedX(true); }},
        {"a new text", [&] { label->setString("13 coins"); }},
        {"a sprite added", [&] { layer->addChild(extra); }},
        {"drawing order", [&] { extra->setLocalZOrder(-1); }},
        {"a sprite removed", [&] { extra->removeFromParent(); }},
        {"its parent moved", [&] { layer->setPosition(3, 0); }},
        {"its parent faded", [&] { layer->setOpacity(200); }},
        {"a bar filled", [&] { bar->setPercentage(40); }},
        {"a panel stretched", [&] { panel->setContentSize(Size(40, 20)); }},
        {"the clear colour", [&] { d->setClearColor(Color4B(10, 20, 30, 255)); }},
        {"a redraw asked for", [&] { d->setNeedsRedraw(); }},
        {"the scene replaced", [&] { d->runWithScene(Scene::create()); }},
    };
    EXPECT_TRUE(frame());
    EXPECT_FALSE(frame());
    for (const auto& c : cases) {
        c.change();
        EXPECT_TRUE(frame()) << c.what;
        EXPECT_FALSE(frame()) << c.what << ": drawn again with nothing new";
    }
}

TEST_F(RedrawTest, ActionsDrawTheFramesInWhichTheyChangeSomething) {
    frame();
    // Half a second of movement: each of its 30 frames that moves the sprite is drawn (the
    // action's first step starts it without moving), then nothing.
    sprite->runAction(MoveBy::create(0.5f, Vec2(60, 0)));
    const int moving = drawnOf(32);
    EXPECT_GE(moving, 30);
    EXPECT_LE(moving, 31);
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 160);
    EXPECT_EQ(drawnOf(30), 0);
    // A picture changing every 0.1 s is drawn when it changes, six times a second.
    std::vector<Ptr<SpriteFrame>> frames = {SpriteFrame::create(red, Rect(0, 0, 16, 16)),
                                            SpriteFrame::create(blue, Rect(0, 0, 16, 16))};
    sprite->runAction(RepeatForever::create(Animate::create(Animation::create(frames, 0.1f).get())));
    const int drawn = drawnOf(60);
    EXPECT_GE(drawn, 9);
    EXPECT_LE(drawn, 11);
}

TEST_F(RedrawTest, SpritesOffTheOutputDoNotCount) {
    frame();
    sprite->setPosition(-500, 100);  // leaves the output: drawn once without it
    EXPECT_TRUE(frame());
    for (float x : {-480.f, -400.f, -100.f}) {
        sprite->setPosition(x, 100);
        EXPECT_FALSE(frame()) << x;
    }
    sprite->setPosition(-7, 100);  // its right edge is on the output again
    EXPECT_TRUE(frame());
    sprite->setPosition(100, 2000);
    EXPECT_TRUE(frame());
    sprite->setPosition(100, 1500);
    EXPECT_FALSE(frame());
}

TEST_F(RedrawTest, ATileChangedOnTheMapDrawsAFrame) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("eng_redraw_" + std::to_string(::getpid()));
    fixtures::writePng(dir / "tiles.png", 32, 16, [](int x, int) { return x < 16 ? 0xFFFF0000u : 0xFF0000FFu; });
    const std::string xml =
        "<map version=\"1.10\" orientation=\"orthogonal\" width=\"4\" height=\"4\" tilewidth=\"16\" "
        "tileheight=\"16\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"2\" "
        "columns=\"2\"><image source=\"tiles.png\" width=\"32\" height=\"16\"/></tileset><layer id=\"1\" "
        "name=\"ground\" width=\"4\" height=\"4\"><data encoding=\"csv\">1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1</data>"
        "</layer></map>";
    auto map = TMXTiledMap::createWithXML(xml, dir.string() + "/");
    fs::remove_all(dir);
    ASSERT_NE(map, nullptr);
    TMXLayer* ground = map->getLayer("ground");
    ASSERT_NE(ground, nullptr);
    layer->addChild(map);
    EXPECT_TRUE(frame());
    EXPECT_FALSE(frame());
    ground->setTileGID(2, Vec2(1, 1));
    EXPECT_TRUE(frame());
    EXPECT_FALSE(frame());
    ground->setTileGID(2, Vec2(1, 1));  // the same tile again: nothing to show
    EXPECT_FALSE(frame());
}

// The window's loop, paced in real time: input, a resize and an exposure each bring one
// frame even though the scene shows them nowhere; the frames between are not drawn.
TEST_F(RedrawTest, TheWindowLoopDrawsForInputResizeAndExposure) {
    backend->paced = true;
    std::vector<int> eventPolls;
    backend->script = [&](int poll, InputSink& in) {
        switch (poll) {
            case 10: in.touchBegan(0, Vec2(10, 10)); break;
            case 20: in.touchEnded(0, Vec2(10, 10)); break;
            case 30: in.backKey(); break;
            case 40: in.resized(320, 180); break;
            case 50: in.exposed(); break;
            case 60: in.zoom(Vec2(5, 5), 1.1f); break;
            case 70: in.quit(); break;
            default: break;
        }
    };
    d->mainLoop();
    EXPECT_EQ(backend->polls, 71);
    EXPECT_GT(d->getFrameCount(), 7u);  // frames were stepped between the events
    EXPECT_EQ(backend->presents, 7);    // the first frame and one for each event
}

TEST_F(RedrawTest, TheHeadlessLoopStillDrawsEveryFrame) {
    backend->script = [&](int poll, InputSink& in) {
        if (poll == 20) in.quit();
    };
    d->mainLoop();
    EXPECT_EQ(d->getFrameCount(), 20u);
    EXPECT_EQ(backend->presents, 20);
}

}  // namespace
