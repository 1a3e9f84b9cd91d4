// Sprite sheets (.plist), frames, animations and sprites, drawn headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Layer.h"
#include "eng/Renderer.h"
#include "eng/Sprite.h"
#include "eng/Widgets.h"
#include "../support/AssetFixtures.h"

using namespace eng;
namespace fs = std::filesystem;
using fixtures::writePng;

namespace {

// The parent folder is made first because an ofstream does not create folders. The unnamed stream
// closes at the end of its statement, so the text is on disk before a loader opens the file.
void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

fixtures::SheetFrame frameEntry(const std::string& name, const std::string& rect, const std::string& offset,
                               bool rotated, const std::string& source) {
    return {name, rect, offset, rotated, source, "{{0,0},{1,1}}"};
}

std::string plist(const std::vector<fixtures::SheetFrame>& frames, const std::string& texture) {
    return fixtures::plistText(texture, frames);
}

// Written as 0xAARRGGBB, the same layout at() puts together, so the two compare directly.
const uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF;

// Gives each test a fresh Director on a headless output and a scratch folder as the sole search
// path. A test writes its files, adds sprites to the scene, calls drawScene() and then reads
// pixels back; reading before the draw would not show the sprites.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::destroyInstance();
        dir = Director::getInstance();
        // at() depends on this size: it turns design heights into output rows by subtracting from
        // 720.
        dir->setBackend(createHeadlessBackend(1280, 720));
        scene = Scene::create();
        dir->runWithScene(scene);
        // The process id keeps test processes running side by side out of each other's files;
        // remove_all then clears what an earlier process with the same id may have left.
        root = fs::temp_directory_path() / ("eng_sprite_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        // The paths belong to a shared instance that outlives the test, so they are kept here for
        // TearDown to put back.
        savedPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setSearchPaths({root.string()});
    }
    void TearDown() override {
        // The fixture's own reference goes first, so that it does not hold the scene beyond the
        // Director's life.
        scene.reset();
        Director::destroyInstance();
        FileUtils::getInstance()->setSearchPaths(savedPaths);
        fs::remove_all(root);
    }
    // The sheet used by most cases: sheets/pic.png, 64x32.
    //   "red.png"   0,0 16x16 red
    //   "trim.png"  16,0 16x16 green, a trimmed 32x32 picture moved up-right by (8,8)
    //   "rot.png"   32,0 stored turned: upright 8 wide, 4 high (left half red, right half blue)
    //   "half.png"  48,0 16x16: left half red, right half blue
    void writeSheet() {
        writePng(root / "sheets/pic.png", 64, 32,
                 {{{0, 0, 16, 16}, RED},
                  {{16, 0, 16, 16}, GREEN},
                  {{32, 0, 4, 4}, RED},  // the upright left half sits on top once turned
                  {{32, 4, 4, 4}, BLUE},
                  {{48, 0, 8, 16}, RED},
                  {{56, 0, 8, 16}, BLUE}});
        // A decoy of the same name where the search path would find it first.
        writePng(root / "pic.png", 8, 8, {{{0, 0, 8, 8}, WHITE}});
        // A turned frame gives its rect's size upright: rot.png says 8x4 but covers 4 across and 8
        // down in the picture, x 32 to 36 and y 0 to 8. The texture name carries no folder, which
        // is what lets the decoy show whether it is looked up beside the sheet.
        writeText(root / "sheets/sheet.plist",
                  plist({frameEntry("red.png", "{{0,0},{16,16}}", "{0,0}", false, "{16,16}"),
                      frameEntry("trim.png", "{{16,0},{16,16}}", "{8,8}", false, "{32,32}"),
                      frameEntry("rot.png", "{{32,0},{8,4}}", "{0,0}", true, "{8,4}"),
                      frameEntry("half.png", "{{48,0},{16,16}}", "{0,0}", false, "{16,16}")},
                        "pic.png"));
    }
    // Takes output coordinates, rows counted from the top. Alpha is set to 255 whatever was read,
    // so comparisons concern colour alone. A failed read fails the test and, with no data, yields
    // black rather than indexing an empty vector.
    Color4B pixel(int x, int y) {
        std::vector<uint32_t> px;
        EXPECT_TRUE(dir->getBackend()->readPixels(x, y, 1, 1, px));
        const uint32_t v = px.empty() ? 0 : px[0];
        return Color4B(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255);
    }
    // The pixel under a design point (1280x720 output: one pixel per point).
    uint32_t at(float x, float y) {
        // Design heights grow upwards and output rows downwards: y = 300 is row 420. Keep y above
        // 0, since 0 would give row 720, one past the last.
        Color4B c = pixel(int(x), int(720 - y));
        return 0xFF000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
    }
    // Needs the sheet loaded beforehand. The sprite is returned so that a test can still flip or
    // rescale it before drawing; an unknown frame fails the test and gives null.
    Ptr<Sprite> show(const std::string& frame, float x, float y, float scale) {
        auto sp = Sprite::createWithSpriteFrameName(frame);
        EXPECT_TRUE(sp) << frame;
        if (!sp) return nullptr;
        sp->setPosition(x, y);
        sp->setScale(scale);
        scene->addChild(sp);
        return sp;
    }

    // Not owned: it points at the shared instance and is good from SetUp until TearDown destroys
    // that instance.
    Director* dir = nullptr;
    Ptr<Scene> scene;
    fs::path root;
    std::vector<std::string> savedPaths;
};

// What at() returns where nothing was drawn, as pixel() drops the real alpha.
const uint32_t BLACK = 0xFF000000;

// ---------------------------------------------------------------- sheets

TEST_F(SpriteTest, PlistFramesAreReadWithTheirGeometry) {
    writeSheet();
    auto* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheets/sheet.plist"));
    EXPECT_TRUE(cache->isPlistLoaded("sheets/sheet.plist"));

    SpriteFrame* red = cache->getSpriteFrameByName("red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getRect(), Rect(0, 0, 16, 16));
    EXPECT_FALSE(red->isRotated());
    // The picture beside the sheet, not the decoy the search path finds first.
    EXPECT_EQ(red->getTexture()->getPixelsWide(), 64);
    EXPECT_EQ(red->getTexture()->getPixelsHigh(), 32);

    SpriteFrame* trim = cache->getSpriteFrameByName("trim.png");
    ASSERT_NE(trim, nullptr);
    // The centre of the 32x32 picture is (16,16); moved by (8,8), the 16x16 piece is centred on
    // (24,24) and spans 16 to 32 both ways, flush with the top-right corner.
    EXPECT_EQ(trim->getOffset(), Vec2(8, 8));
    EXPECT_EQ(trim->getOriginalSize(), Size(32, 32));
    EXPECT_EQ(trim->getTexture(), red->getTexture());  // one texture per sheet

    SpriteFrame* rot = cache->getSpriteFrameByName("rot.png");
    ASSERT_NE(rot, nullptr);
    EXPECT_TRUE(rot->isRotated());
    // The upright size, not the 4x8 region the frame takes up in the sheet.
    EXPECT_EQ(rot->getOriginalSize(), Size(8, 4));

    EXPECT_EQ(cache->getSpriteFrameByName("absent.png"), nullptr);
}

// One damaged sheet and what must come of it. A sheet with some bad frames still counts as loaded;
// the bad frames are looked up by name after the loop.
struct BadSheet {
    const char* name;
    std::string text;
    bool loads;              // addSpriteFramesWithFile's answer
    std::vector<std::string> frames;  // frames that must exist afterwards
};

TEST_F(SpriteTest, DamagedSheetsFailOrSkipTheBadFrames) {
    // At 32x32, far.png ends at 30 + 8 = 38 and is out. turned.png would fit upright, ending at
    // row 24, but turned it is 16 high and ends at row 36, so the bounds check has to swap the
    // sides first.
    writePng(root / "p.png", 32, 32, {{{0, 0, 32, 32}, RED}});
    // The "no frames" sheet stays well-formed and just has its key renamed. In huge.png, x and
    // width add up to 0, so a check of the right edge alone would let it through; the left edge
    // must be checked as well.
    const BadSheet cases[] = {
        {"not xml", "<plist><dict><key>frames", false, {}},
        {"no frames", plist({}, "p.png").replace(plist({}, "p.png").find("frames"), 6, "framez"), false, {}},
        {"missing picture", plist({frameEntry("a.png", "{{0,0},{4,4}}", "{0,0}", false, "{4,4}")}, "nothere.png"),
         false, {}},
        {"rect past the picture",
         plist({frameEntry("ok.png", "{{0,0},{4,4}}", "{0,0}", false, "{4,4}"),
                frameEntry("far.png", "{{30,30},{8,8}}", "{0,0}", false, "{8,8}"),
                frameEntry("turned.png", "{{0,20},{16,4}}", "{0,0}", true, "{16,4}")},
               "p.png"),
         true, {"ok.png"}},
        {"garbled rects",
         plist({frameEntry("ok2.png", "{{1,1},{2,2}}", "{0,0}", false, "{2,2}"),
                frameEntry("three.png", "{{1,1},{2}}", "{0,0}", false, "{2,2}"),
                frameEntry("words.png", "{{a,b},{c,d}}", "{0,0}", false, "{2,2}"),
                frameEntry("zero.png", "{{0,0},{0,5}}", "{0,0}", false, "{2,2}")},
               "p.png"),
         true, {"ok2.png"}},
        {"numbers that are no numbers",
         plist({frameEntry("ok3.png", "{{0,0},{4,4}}", "{3,nan}", false, "{1e30,1e30}"),
                frameEntry("nan.png", "{{nan,0},{4,4}}", "{0,0}", false, "{4,4}"),
                frameEntry("inf.png", "{{0,0},{inf,4}}", "{0,0}", false, "{4,4}"),
                frameEntry("huge.png", "{{-1e30,0},{1e30,4}}", "{0,0}", false, "{4,4}")},
               "p.png"),
         true, {"ok3.png"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own file name and its own good frame names, so a sheet or frame
        // remembered from an earlier case cannot make a later one pass.
        std::string file = "bad" + std::to_string(n++) + ".plist";
        writeText(root / file, c.text);
        EXPECT_EQ(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(file), c.loads);
        EXPECT_EQ(SpriteFrameCache::getInstance()->isPlistLoaded(file), c.loads);
        for (auto& f : c.frames) EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName(f), nullptr) << f;
    }
    for (const char* gone : {"far.png", "turned.png", "three.png", "words.png", "zero.png", "nan.png", "inf.png",
                             "huge.png"})
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName(gone), nullptr) << gone;
    // A damaged offset or size is left out whole, not half read: the frame keeps its own.
    SpriteFrame* ok3 = SpriteFrameCache::getInstance()->getSpriteFrameByName("ok3.png");
    ASSERT_NE(ok3, nullptr);
    // The 3 in "{3,nan}" is readable by itself, yet (3,0) would be wrong: one bad half discards
    // the pair. The 1e30 size likewise gives way to the rect's 4x4.
    EXPECT_EQ(ok3->getOffset(), Vec2(0, 0));
    EXPECT_EQ(ok3->getOriginalSize(), Size(4, 4));
}

TEST_F(SpriteTest, CreateTakesAFileOrElseAFrameName) {
    writeSheet();
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/sheet.plist");
    // This is the 8x8 file in the search path. The sheet's picture has the same name but is 64x32,
    // so the size tells which one was opened.
    auto file = Sprite::create("pic.png");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->getContentSize(), Size(8, 8));
    // No trim.png exists on disk, so the name can only be met by the loaded sheet's frame.
    auto frame = Sprite::create("trim.png");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getContentSize(), Size(32, 32));  // untrimmed size
    EXPECT_FALSE(Sprite::create("neither.png"));
    // One decode per path.
    EXPECT_EQ(TextureCache::getInstance()->addImage("pic.png"), file->getTexture());
}

TEST_F(SpriteTest, APictureFoundOnceFollowsTheSearchPaths) {
    // Pictures shared by many nodes are looked up on disk once; a change of search paths must
    // still find the picture the name means now.
    writePng(root / "one/same.png", 8, 8, WHITE);
    writePng(root / "two/same.png", 16, 16, WHITE);
    // Going back to "one" in the third round checks that an answer remembered for the first folder
    // is neither lost nor overruled by the second.
    for (const auto& [folder, side] : {std::pair<const char*, float>{"one", 8}, {"two", 16}, {"one", 8}}) {
        FileUtils::getInstance()->setSearchPaths({(root / folder).string()});
        // The second pass asks again with the paths unchanged, when the lookup may already be
        // remembered; it must give the same picture.
        for (int again = 0; again < 2; ++again) {
            auto sprite = Sprite::create("same.png");
            ASSERT_TRUE(sprite) << folder;
            EXPECT_EQ(sprite->getContentSize(), Size(side, side)) << folder;
            // Scale9Sprite is given the same name separately, so it too must follow the change of
            // folder.
            auto slice = Scale9Sprite::create("same.png");
            ASSERT_TRUE(slice) << folder;
            EXPECT_EQ(slice->getContentSize(), Size(side, side)) << folder;
            EXPECT_EQ(TextureCache::getInstance()->addImage("same.png"), sprite->getTexture()) << folder;
        }
    }
    // Emptied, the cache finds the file again.
    TextureCache::getInstance()->removeAll();
    EXPECT_EQ(TextureCache::getInstance()->cachedImage("same.png"), nullptr);
    // The last round left "one" as the search path, so two/same.png is out of reach although it
    // still exists. With the cache emptied, nothing is left to answer the name.
    fs::remove(root / "one/same.png");
    EXPECT_FALSE(Sprite::create("same.png"));
}

// ---------------------------------------------------------------- drawing

TEST_F(SpriteTest, FramesDrawWhereTheyBelong) {
    writeSheet();
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/sheet.plist"));
    show("red.png", 100, 100, 4);   // 64x64 centred at 100,100
    show("trim.png", 400, 400, 4);  // 128x128 area; the 64x64 picture in its top-right quarter
    show("rot.png", 700, 300, 10);  // upright 80x40: left half red, right half blue
    dir->drawScene();

    EXPECT_EQ(at(100, 100), RED);
    // The square spans 68 to 132 on both axes: 75 is near its corner, and 140 is just outside.
    EXPECT_EQ(at(75, 75), RED);
    EXPECT_EQ(at(140, 100), BLACK);

    // The full area spans 336 to 464. The offset of 8 becomes 32 at scale 4, which puts the green
    // picture at 400 to 464 on both axes.
    EXPECT_EQ(at(430, 430), GREEN);  // top-right quarter
    EXPECT_EQ(at(370, 370), BLACK);  // bottom-left quarter: trimmed away
    EXPECT_EQ(at(370, 430), BLACK);

    // Upright, the frame covers x 660 to 740 and y 280 to 320, its halves meeting at x = 700.
    // Turning it the wrong way round would swap the two colours.
    EXPECT_EQ(at(680, 300), RED);
    EXPECT_EQ(at(720, 300), BLUE);
    // Drawn as stored, without being turned back, the frame would be 80 high and cover y 260 to
    // 340, so both this point and the one at 270 would be coloured.
    EXPECT_EQ(at(700, 330), BLACK);  // only 40 high
    EXPECT_EQ(at(700, 270), BLACK);
}

struct MirrorCase {
    const char* name;
    bool flipX;
    float scaleX;
    // True when exactly one of the flip and a negative scaleX applies; the two together cancel
    // out.
    bool mirrored;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const MirrorCase& c, std::ostream* os) { *os << c.name; }

class SpriteMirrorTest : public SpriteTest, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(SpriteMirrorTest, MirrorsLeftAndRight) {
    writeSheet();
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/sheet.plist"));
    auto sp = show("half.png", 300, 300, 1);
    // Replaces the scale of 1 given to show(). The sign stays on x alone, so -1 becomes -4 across
    // while the height remains 4 times.
    sp->setScale(GetParam().scaleX * 4, 4);
    sp->setFlippedX(GetParam().flipX);
    dir->drawScene();
    uint32_t left = GetParam().mirrored ? BLUE : RED, right = GetParam().mirrored ? RED : BLUE;
    // The sprite spans 268 to 332, so 280 and 320 fall in the left and right halves whichever way
    // it is mirrored.
    EXPECT_EQ(at(280, 300), left);
    EXPECT_EQ(at(320, 300), right);
    EXPECT_EQ(at(300, 340), BLACK);  // still 64 high
}

// The case names become part of the test names, so they must be unique and hold just letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Ways, SpriteMirrorTest,
                         ::testing::Values(MirrorCase{"plain", false, 1, false}, MirrorCase{"flipX", true, 1, true},
                                           MirrorCase{"negativeScale", false, -1, true},
                                           MirrorCase{"both", true, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpriteTest, FlippedTrimmedFrameMirrorsItsOffset) {
    writeSheet();
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/sheet.plist"));
    auto sp = show("trim.png", 400, 400, 4);
    sp->setFlippedX(true);
    dir->drawScene();
    // Flipping turns the offset (8,8) into (-8,8): the picture moves to x 336 to 400 and keeps y
    // 400 to 464. Mirroring the texels alone would leave the green at the right.
    EXPECT_EQ(at(370, 430), GREEN);  // now the top-left quarter
    EXPECT_EQ(at(430, 430), BLACK);
}

TEST_F(SpriteTest, OpacityAndTintApplyToTheSprite) {
    writeSheet();
    auto sp = Sprite::create("pic.png");  // white
    ASSERT_TRUE(sp);
    sp->setPosition(200, 200);
    sp->setScale(8);
    sp->setOpacity(128);
    scene->addChild(sp);
    auto tinted = Sprite::create("pic.png");
    tinted->setPosition(500, 200);
    tinted->setScale(8);
    tinted->setColor(Color3B(0, 255, 0));
    scene->addChild(tinted);
    dir->drawScene();
    // Output row 520 is design height 200, the sprite's centre. White at 128/255 over black comes
    // to about 128; the tolerance of 2 leaves room for rounding in the blend.
    Color4B half = pixel(200, 520);
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_NEAR(half.g, 128, 2);
    EXPECT_EQ(at(500, 200), GREEN);
}

// ---------------------------------------------------------------- animations

TEST_F(SpriteTest, AnimationFromFrameNamesSkipsUnknownNames) {
    writeSheet();
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/sheet.plist"));
    // Three of the four names are known, so 3 frames x 0.1 s x 2 loops = 0.6 s. Counting the
    // missing one would give 0.8 s.
    auto a = Animation::createWithFrameNames({"red.png", "missing.png", "trim.png", "half.png"}, 0.1f, 2);
    ASSERT_EQ(a->getFrames().size(), 3u);
    // The second frame is trim.png because an unknown name leaves no empty slot, and it is the
    // cache's own object, not a copy.
    EXPECT_EQ(a->getFrames()[1].get(), SpriteFrameCache::getInstance()->getSpriteFrameByName("trim.png"));
    EXPECT_FLOAT_EQ(a->getDuration(), 0.6f);
}

TEST_F(SpriteTest, BatchNodeChildrenShareOneSubmission) {
    writeSheet();
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/sheet.plist"));
    SpriteFrame* red = SpriteFrameCache::getInstance()->getSpriteFrameByName("red.png");
    auto batch = SpriteBatchNode::create(red->getTexture());
    scene->addChild(batch);
    for (const char* f : {"red.png", "trim.png", "rot.png", "half.png", "red.png"}) {
        auto sp = Sprite::createWithSpriteFrameName(f);
        // The count is read before the sprite is added, so the five stand at x = 100, 180, 260,
        // 340 and 420.
        sp->setPosition(float(100 + batch->getChildrenCount() * 80), 300);
        batch->addChild(sp);
    }
    dir->drawScene();
    // The five frames, turned and trimmed ones included, lie in the one texture the batch was made
    // with, so nothing forces the submission to be split.
    EXPECT_EQ(dir->getRenderer()->stats().quads, 5);
    EXPECT_EQ(dir->getRenderer()->stats().batches, 1);
}

}  // namespace
