// The director without a window, file utilities and the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "eng/Action.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Layer.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "eng/Scheduler.h"
#include "eng/Touch.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// The director is a single shared object. Destroying it on both sides gives each test a frame
// count of zero and leaves no hooks behind that refer to a finished test's locals.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { Director::destroyInstance(); }
    void TearDown() override { Director::destroyInstance(); }
};

TEST_F(DirectorTest, StepsGameTimeInExactFramesWithoutABackend) {
    auto* d = Director::getInstance();
    EXPECT_EQ(d->getBackend(), nullptr);
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60.0);
    auto scene = Scene::create();
    d->runWithScene(scene);
    std::vector<std::string> order;
    auto n = Node::create();
    scene->addChild(n);
    n->schedule([&](float) { order.push_back("timer"); }, "t");
    // The delay gives the repeated sequence a length of one frame; with the instant callback alone
    // a round would take no time.
    n->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] { order.push_back("action"); }),
                                                        DelayTime::create(1 / 60.0f))));
    d->afterUpdate = [&] { order.push_back("after"); };
    for (int i = 0; i < 120; ++i) d->stepFrame(true);  // drawing is a no-op without a backend
    EXPECT_EQ(d->getFrameCount(), 120u);
    // 120 frames of 1/60 s make 2 s. EXPECT_DOUBLE_EQ allows only four units in the last place, so
    // rounding errors must not pile up from frame to frame.
    EXPECT_DOUBLE_EQ(d->getTotalTime(), 2.0);
    // Stops the test here if too little ran, as the lines below index the first three entries.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], "timer");  // timers, then actions, then the hook
    EXPECT_EQ(order[1], "action");
    EXPECT_EQ(order[2], "after");
    EXPECT_EQ(d->getWinSize(), Size(1280, 720));
}

TEST_F(DirectorTest, StoppedAnimationFreezesEverything) {
    auto* d = Director::getInstance();
    auto scene = Scene::create();
    d->runWithScene(scene);
    auto n = Node::create();
    scene->addChild(n);
    n->runAction(MoveBy::create(1, Vec2(60, 0)));
    int hooks = 0;
    d->afterUpdate = [&] { ++hooks; };
    // The first step only starts the move: after it the node is still at 0, as checked below.
    d->stepFrame(false);
    d->stopAnimation();
    // Stopped steps must not count as frames, call the hook or move the node.
    for (int i = 0; i < 30; ++i) d->stepFrame(false);
    EXPECT_EQ(d->getFrameCount(), 1u);
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(n->getPositionX(), 0);
    d->startAnimation();
    d->stepFrame(false);
    // 60 points in one second is 1 point per frame. A larger value would mean that the 30 stopped
    // steps had been made up for.
    EXPECT_EQ(n->getPositionX(), 1);
}

TEST_F(DirectorTest, ReplacingTheSceneStopsTheOldOne) {
    auto* d = Director::getInstance();
    auto first = Scene::create();
    d->runWithScene(first);
    auto n = Node::create();
    first->addChild(n);
    int runs = 0;
    n->schedule([&](float) { ++runs; }, "t");
    d->stepFrame(false);
    auto second = Scene::create();
    // The test still holds `first`, so its node lives on; the timer has to go because the scene
    // stops running, not because it is destroyed.
    d->runWithScene(second);
    EXPECT_EQ(d->getRunningScene(), second.get());
    EXPECT_FALSE(first->isRunning());
    EXPECT_FALSE(n->isScheduled("t"));
    d->stepFrame(false);
    // Still the one run from before the change of scene.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(second->isRunning());
}

TEST_F(DirectorTest, DestroyingTheDirectorReleasesTheScene) {
    bool gone = false;
    struct Tracked : Scene {
        bool* flag = nullptr;
        // Writes through `flag`, which therefore has to be set before the scene can be released.
        ~Tracked() override { *flag = true; }
    };
    {
        auto s = make<Tracked>();
        s->flag = &gone;
        // The local references end with this block, so that the director is the scene's last
        // owner.
        Director::getInstance()->runWithScene(s);
        auto child = Layer::create();
        // Touch and key listeners are registered outside the scene tree; these registrations must
        // not keep the layer or its scene alive.
        child->setTouchEnabled(true);
        child->setKeypadEnabled(true);
        s->addChild(child);
    }
    EXPECT_FALSE(gone);
    Director::destroyInstance();
    EXPECT_TRUE(gone);
    EXPECT_FALSE(Director::hasInstance());
}

// A backend with scripted input, drawing on a small headless surface.
struct ScriptedBackend : Backend {
    // The size given at the start. It stays as it is when the script reports a resize, so the new
    // size reaches the director through the event alone.
    int w, h;
    std::unique_ptr<Backend> surface;
    int polls = 0, presents = 0;
    // Gets the number of the poll, counted from 0, and must be set before the main loop starts,
    // since `pollEvents` calls it without a check.
    std::function<void(int, InputSink&)> script;
    ScriptedBackend(int w_, int h_) : w(w_), h(h_), surface(createHeadlessBackend(w_, h_)) {}
    // Drawing goes to a real headless surface, and null is passed on if none could be made; the
    // test asserts on this before it goes further.
    RenderDevice* renderDevice() override { return surface ? surface->renderDevice() : nullptr; }
    Size pixelSize() const override { return Size(float(w), float(h)); }
    void pollEvents(InputSink& sink) override { script(polls++, sink); }
    void present() override { ++presents; }
    // The clock stands still and pacing is off, so the loop's frames follow from the number of
    // polls and not from how fast the machine is.
    double now() const override { return 0; }
    bool isHeadless() const override { return true; }
    bool saveScreenshot(const std::string&, std::string&) override { return false; }
    bool paceFrames() const override { return false; }
};

struct InputLayer : Layer {
    std::vector<std::string> log;
    // Cuts the coordinates to whole numbers; the script uses points that come out whole after
    // scaling.
    static std::string at(Touch* t) {
        return std::to_string(int(t->getLocation().x)) + "," + std::to_string(int(t->getLocation().y));
    }
    // Claiming the touch is what brings the later moved, ended and cancelled calls to this layer.
    bool onTouchBegan(Touch* t) override {
        log.push_back("began " + at(t));
        return true;
    }
    void onTouchMoved(Touch* t) override { log.push_back("moved " + at(t)); }
    void onTouchEnded(Touch* t) override { log.push_back("ended " + at(t)); }
    void onTouchCancelled(Touch* t) override { log.push_back("cancelled " + at(t)); }
    void keyBackClicked() override { log.push_back("back"); }
};

TEST_F(DirectorTest, MainLoopFeedsInputInDesignPoints) {
    auto* d = Director::getInstance();
    // One pixel is two design points, and y is turned over because input counts from the top:
    // (160, 90) becomes (320, 720 - 180) = (320, 540).
    auto backend = std::make_unique<ScriptedBackend>(640, 360);  // half the design size
    ASSERT_NE(backend->renderDevice(), nullptr);
    // The director takes over the backend below. This pointer stays good for reading the counters
    // until the director is destroyed in TearDown.
    ScriptedBackend* b = backend.get();
    b->script = [](int poll, InputSink& in) {
        switch (poll) {
            case 0: in.touchBegan(0, Vec2(160, 90)); break;
            case 1:
                in.touchMoved(0, Vec2(170, 90));
                // Ends at another point than the move, so the log shows that the end carries its
                // own position: (170, 100) gives 340,520.
                in.touchEnded(0, Vec2(170, 100));
                break;
            case 2: in.zoom(Vec2(0, 0), 1.1f); break;
            case 3: in.backKey(); break;
            case 4:
                // The bottom left pixel corner, which is 0,0 in design points. No end is sent for
                // this touch, so the log's "cancelled" can only come from the loss of focus.
                in.touchBegan(0, Vec2(0, 360));
                in.focus(false);  // the finger is lost with the window
                in.focus(true);
                break;
            case 5:
                // From here one pixel is one design point: (100, 100) gives 100,620. With the old
                // factor of two it would have been 200,520.
                in.resized(1280, 720);
                in.touchBegan(0, Vec2(100, 100));
                in.touchEnded(0, Vec2(100, 100));
                break;
            // The seventh poll. No frame follows it, which is why six frames and six presents are
            // expected.
            default: in.quit(); break;
        }
    };
    d->setBackend(std::move(backend));
    ASSERT_NE(d->getRenderer(), nullptr);
    EXPECT_EQ(d->getWinSizeInPixels(), Size(640, 360));
    auto scene = Scene::create();
    d->runWithScene(scene);
    auto layer = make<InputLayer>();
    layer->setTouchMode(Layer::TouchMode::OneByOne);
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    scene->addChild(layer);
    std::vector<std::string> hooks;
    d->onZoom = [&](Vec2 p, float f) {
        // The factor is logged as tenths, rounded: 1.1 gives 11. The zoom point goes through the
        // same conversion as touches, so the top left corner (0, 0) reads 0,720.
        hooks.push_back("zoom " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + " x" +
                        std::to_string(int(f * 10 + 0.5f)));
    };
    d->onEnterBackground = [&] { hooks.push_back("background"); };
    d->onEnterForeground = [&] { hooks.push_back("foreground"); };

    d->mainLoop();

    EXPECT_TRUE(d->isQuitting());
    EXPECT_EQ(layer->log, (std::vector<std::string>{"began 320,540", "moved 340,540", "ended 340,520", "back",
                                                    "began 0,0", "cancelled 0,0", "began 100,620", "ended 100,620"}));
    EXPECT_EQ(hooks, (std::vector<std::string>{"zoom 0,720 x11", "background", "foreground"}));
    EXPECT_EQ(d->getFrameCount(), 6u);  // one frame per turn until the quit
    EXPECT_EQ(b->presents, 6);
    // Ended and cancelled touches alike must leave the dispatcher's books.
    EXPECT_EQ(d->getTouchDispatcher()->activeTouchCount(), 0u);
}

// ------------------------------------------------------------ files

class FileUtilsTest : public ::testing::Test {
protected:
    // Two folders with one file name in common, so that a test can tell by the path which folder
    // was searched first. The shared FileUtils settings are kept for TearDown.
    void SetUp() override {
        root = fs::temp_directory_path() / ("eng_files_" + std::to_string(::getpid()));
        // Clears what an earlier run that was cut short may have left under the same process id.
        fs::remove_all(root);
        fs::create_directories(root / "a" / "images");
        fs::create_directories(root / "b" / "images");
        write(root / "a" / "images" / "shared.png", "from a");
        write(root / "b" / "images" / "shared.png", "from b");
        // The length is given because the text holds a zero byte, where a plain C string would
        // end.
        write(root / "b" / "only_b.txt", std::string("x\0y", 3));
        saved = FileUtils::getInstance()->getSearchPaths();
        savedWritable = FileUtils::getInstance()->getWritablePath();
    }
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths(saved);
        FileUtils::getInstance()->setWritablePath(savedWritable);
        fs::remove_all(root);
    }
    static void write(const fs::path& p, const std::string& s) {
        std::ofstream o(p, std::ios::binary);
        o << s;
    }
    fs::path root;
    std::vector<std::string> saved;
    std::string savedWritable;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder) {
    auto* f = FileUtils::getInstance();
    // One path comes without a closing slash and one with it; lookups have to work for both, and
    // the first reads back with a slash added.
    f->setSearchPaths({(root / "a").string(), (root / "b").string() + "/"});
    EXPECT_EQ(f->getSearchPaths()[0], (root / "a").string() + "/");
    EXPECT_EQ(f->fullPathForFilename("images/shared.png"), (root / "a" / "images" / "shared.png").string());
    EXPECT_EQ(f->fullPathForFilename("only_b.txt"), (root / "b" / "only_b.txt").string());
    EXPECT_EQ(f->fullPathForFilename("missing.png"), "");
    EXPECT_EQ(f->fullPathForFilename("images"), "");  // folders are not files
    EXPECT_EQ(f->fullPathForFilename(""), "");
    std::string abs = (root / "b" / "images" / "shared.png").string();
    // An absolute path is taken as it is, and still has to exist.
    EXPECT_EQ(f->fullPathForFilename(abs), abs);
    EXPECT_EQ(f->fullPathForFilename((root / "nope").string()), "");
    EXPECT_TRUE(f->isFileExist("only_b.txt"));
    EXPECT_FALSE(f->isFileExist("only_a.txt"));
}

TEST_F(FileUtilsTest, ReadsWholeFilesAndSaysWhenItCannot) {
    auto* f = FileUtils::getInstance();
    f->setSearchPaths({(root / "b").string()});
    bool ok = false;
    EXPECT_EQ(f->getDataFromFile("only_b.txt", &ok), std::string("x\0y", 3));
    EXPECT_TRUE(ok);
    // An empty result alone could also mean an empty file; only the flag tells the two apart, and
    // it has to be reset from the earlier success.
    EXPECT_EQ(f->getDataFromFile("absent.txt", &ok), "");
    EXPECT_FALSE(ok);
}

TEST_F(FileUtilsTest, ReadsFilesOfEverySizeByteForByte) {
    auto* f = FileUtils::getInstance();
    for (size_t n : {0u, 1u, 4096u, 300001u}) {
        std::string bytes(n, '\0');
        // As 131 is odd, the bytes run through all 256 values before they repeat, and the size
        // shifts the start. For 300001 bytes the first two are 225 and 100, so dropped or
        // misplaced bytes show up.
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 131 + n) % 256);
        const std::string path = (root / ("sized_" + std::to_string(n))).string();
        ASSERT_TRUE(f->writeFile(path, bytes));
        bool ok = false;
        EXPECT_EQ(f->getDataFromFile(path, &ok), bytes) << n << " bytes";
        EXPECT_TRUE(ok) << n << " bytes";
    }
}

TEST_F(FileUtilsTest, WritableFolderIsCreatedWithItsParents) {
    auto* f = FileUtils::getInstance();
    fs::path deep = root / "w" / "x" / "y";
    f->setWritablePath(deep.string());
    // The closing slash is what lets the file name be appended directly below.
    EXPECT_EQ(f->getWritablePath(), deep.string() + "/");
    EXPECT_TRUE(fs::is_directory(deep));
    std::string file = f->getWritablePath() + "save.txt";
    EXPECT_TRUE(f->writeFile(file, "hello"));
    bool ok = false;
    EXPECT_EQ(f->getDataFromFile(file, &ok), "hello");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(f->writeFile(file, "hi"));  // replaced, not appended
    EXPECT_EQ(f->getDataFromFile(file), "hi");
    // Only setting the writable path creates folders; writing a file into a missing one fails.
    EXPECT_FALSE(f->writeFile((root / "no" / "such" / "dir" / "f").string(), "z"));
}

TEST(Log, FormatsLinesIntoTheSink) {
    std::vector<std::string> lines;
    // The sink refers to a local, so it is taken out again before the first ASSERT, which could
    // leave the function early.
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    log("Running query: %s", "SELECT 1");
    // The sink gets lines without their line end, so a closing newline is removed, as the check on
    // the second line shows.
    log("could not open table %s\n", "PlayerHUD");
    log("%d%%", 50);
    // Far longer than an ordinary line, to show that nothing is cut off.
    std::string big(5000, 'q');
    log("%s", big.c_str());
    setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Running query: SELECT 1");
    EXPECT_EQ(lines[1], "could not open table PlayerHUD");
    EXPECT_EQ(lines[2], "50%");
    EXPECT_EQ(lines[3], big);
}

// Lines about the size of the formatting buffer, and the name and value line made without a
// format, reach the sink exactly as the format would write them.
TEST(Log, LinesOfAnyLengthAndNameValueLinesAreWrittenWhole) {
    std::vector<std::string> lines;
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    std::vector<std::string> expected;
    // The sizes lie on both sides of 512. The bracketed form adds three characters before the
    // newline is dropped, so 510 letters are formatted as 513 characters.
    for (size_t n : {0u, 1u, 510u, 511u, 512u, 513u, 1024u}) {
        // The letter depends on the length (510 gives 'q', 511 gives 'r'), so text left over from
        // the line before would be noticed.
        const std::string text(n, static_cast<char>('a' + n % 26));
        log("%s", text.c_str());
        expected.push_back(text);
        log("[%s]\n", text.c_str());
        expected.push_back("[" + text + "]");
    }
    const std::string longValue(600, 'v');
    // Covers an empty name and value, a value ending in a carriage return and newline, and one
    // longer than 512 characters.
    const struct {
        const char *name, *value;
    } columns[] = {{"Type", "fruit_factory"}, {"", ""}, {"SaveTime", "NULL"}, {"State", "CONSTRUCTED\r\n"},
                   {"Note", longValue.c_str()}};
    for (const auto& c : columns) {
        // Each column is logged twice in a row, first by the direct call and then through the
        // format, so the two lines can be compared as a pair.
        logNameValue(c.name, c.value);
        log("%s: %s", c.name, c.value);
    }
    setLogSink(nullptr);
    // Seven sizes with two lines each and five columns with two lines each: 14 + 10 = 24.
    ASSERT_EQ(lines.size(), expected.size() + 2 * std::size(columns));
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i;
    for (size_t i = expected.size(); i < lines.size(); i += 2) EXPECT_EQ(lines[i], lines[i + 1]);
    EXPECT_EQ(lines[expected.size()], "Type: fruit_factory");
    // Columns take two lines each, so offset 6 is the direct line of the fourth one. Both the
    // carriage return and the newline are gone.
    EXPECT_EQ(lines[expected.size() + 6], "State: CONSTRUCTED");
}

TEST(Log, EachLineReachesTheSinkWithItsLevelAndAPlainSinkGetsThemAll) {
    std::vector<std::pair<LogLevel, std::string>> leveled;
    // A sink with two parameters gets the level as well; plain `log` arrives as Debug.
    setLogSink([&](LogLevel level, const std::string& l) { leveled.emplace_back(level, l); });
    log("Running query: %s", "SELECT 1");
    logWarning("picture %s is missing\n", "a.png");
    logError("cannot write %s", "save");
    EXPECT_EQ(leveled, (std::vector<std::pair<LogLevel, std::string>>{{LogLevel::Debug, "Running query: SELECT 1"},
                                                                       {LogLevel::Warning, "picture a.png is missing"},
                                                                       {LogLevel::Error, "cannot write save"}}));
    std::vector<std::string> plain;
    // Takes the place of the sink above. With one parameter it has no level to go by, and lines of
    // all three levels still arrive, in the order they were logged.
    setLogSink([&](const std::string& l) { plain.push_back(l); });
    log("d");
    logWarning("w");
    logError("e");
    setLogSink(nullptr);
    EXPECT_EQ(plain, (std::vector<std::string>{"d", "w", "e"}));
}

}  // namespace
