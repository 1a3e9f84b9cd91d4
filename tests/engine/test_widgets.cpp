// Labels (TrueType and bitmap), 9-slice sprites, buttons, menus, progress indicators and
// clipping, drawn and touched headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Renderer.h"
#include "eng/Touch.h"
#include "eng/Widgets.h"
#include "../support/AssetFixtures.h"

using namespace eng;
namespace fs = std::filesystem;
using fixtures::writePng;

namespace {

// start() copies this font into each test's own folder as "Arial Bold.ttf".
// std::filesystem::copy_file throws when the source is missing, so every test of the fixture fails
// on a machine without the font.
const char* kSystemFont = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
// Packed as alpha, red, green, blue from the top byte down, the layout that at() returns. Alpha is
// full in each because at() forces it to FF, so comparisons never depend on the alpha read back.
const uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF, BLACK = 0xFF000000;

// A layer that counts the touches nobody swallowed.
class CountingLayer : public Layer {
public:
    int began = 0;
    void onTouchesBegan(const std::vector<Touch*>& t) override { began += int(t.size()); }
};

// Each test gets a headless Director with a running scene, and a temporary folder that is the only
// search path. Tests place nodes in design points with y up, draw a frame and read pixels back
// through at() and count(), which turn y over against a height of 720. Those two therefore fit the
// 1280x720 output only; the test that starts a larger one just measures sizes.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override { start(1280, 720); }
    // The scene reference goes before the Director that ran it. The search paths belong to a
    // FileUtils that outlives the test, so they are put back before the folder they name is
    // deleted.
    void TearDown() override {
        scene.reset();
        Director::destroyInstance();
        FileUtils::getInstance()->setSearchPaths(savedPaths);
        fs::remove_all(root);
    }
    // A test may call this again to change the output size. The Director and scene are then
    // replaced, so nodes of the old scene are not in the new one, while the folder and its files
    // stay.
    void start(int w, int h) {
        scene.reset();
        Director::destroyInstance();
        dir = Director::getInstance();
        dir->setBackend(createHeadlessBackend(w, h));
        scene = Scene::create();
        dir->runWithScene(scene);
        // Runs on the first call only. A second pass would store the test's own folder in
        // savedPaths, and TearDown would then leave later tests with a search path that is gone.
        if (root.empty()) {
            // The process id keeps test processes running side by side out of each other's folder,
            // and the remove_all below clears what an earlier process with the same id left
            // behind.
            root = fs::temp_directory_path() / ("eng_widgets_" + std::to_string(::getpid()));
            fs::remove_all(root);
            fs::create_directories(root / "fonts");
            fs::copy_file(kSystemFont, root / "fonts" / "Arial Bold.ttf");
            savedPaths = FileUtils::getInstance()->getSearchPaths();
            FileUtils::getInstance()->setSearchPaths({root.string()});
        }
    }
    // Reads one output pixel, with one design point to a pixel. Row 720 - y is the one just under
    // the design height y: y = 400 reads row 320, which covers 399..400. So y must be above 0, as
    // 0 would give row 720, past the last one.
    uint32_t at(float x, float y) {
        std::vector<uint32_t> px;
        EXPECT_TRUE(dir->getBackend()->readPixels(int(x), int(720 - y), 1, 1, px));
        // A failed read has already been reported by the expectation above; it then counts as
        // BLACK instead of indexing an empty vector.
        return (px.empty() ? 0 : px[0]) | 0xFF000000u;
    }
    // Pixels of a design rectangle whose colour satisfies `pred`.
    template <class P>
    int count(Rect area, P pred) {
        // The rectangle's top edge becomes its first row: a box from y 100 to 120 starts at row
        // 600 and takes 20 rows. Fractions are cut off, so callers with fractional boxes widen
        // them first.
        int x0 = int(area.getMinX()), y0 = int(720 - area.getMaxY());
        int w = int(area.size.width), h = int(area.size.height);
        std::vector<uint32_t> px;
        EXPECT_TRUE(dir->getBackend()->readPixels(x0, y0, w, h, px));
        int n = 0;
        for (uint32_t v : px) n += pred(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)) ? 1 : 0;
        return n;
    }
    // Sends a whole press as one touch, id 0, in the order the dispatcher expects: began, moved,
    // ended. The move is sent even when both points are the same, and the release happens at `to`.
    void tap(Vec2 from, Vec2 to) {
        TouchDispatcher* td = dir->getTouchDispatcher();
        td->touchesBegan({{0, from}});
        td->touchesMoved({{0, to}});
        td->touchesEnded({{0, to}});
    }

    Director* dir = nullptr;
    Ptr<Scene> scene;
    fs::path root;
    std::vector<std::string> savedPaths;
};

// ---------------------------------------------------------------- TrueType labels

TEST_F(WidgetTest, AFontFoundOnceFollowsTheSearchPaths) {
    // Every label names its font and the file is looked for once; another search path is
    // another font of the same name.
    const char* regular = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";
    // Both folders hold a font called "Arial Bold.ttf" with different glyphs, so only the measured
    // width tells which file a label really used.
    fs::create_directories(root / "other/fonts");
    fs::copy_file(regular, root / "other/fonts/Arial Bold.ttf");
    const float bold = Label::createWithTTF("Hello", kSystemFont, 24)->getContentSize().width;
    const float serif = Label::createWithTTF("Hello", regular, 24)->getContentSize().width;
    // If the two fonts gave "Hello" the same width, the loop below could not tell them apart and
    // would prove nothing.
    ASSERT_NE(bold, serif);
    // The third round returns to the first folder, which catches a lookup that keeps the answer of
    // the path before. Each round asks twice, so an answer remembered from the first label is
    // checked as well.
    for (const auto& [folder, width] : {std::pair<fs::path, float>{root, bold}, {root / "other", serif}, {root, bold}}) {
        FileUtils::getInstance()->setSearchPaths({folder.string()});
        for (int again = 0; again < 2; ++again)
            EXPECT_EQ(Label::createWithTTF("Hello", "Arial Bold", 24)->getContentSize().width, width) << folder;
    }
}

TEST_F(WidgetTest, FontNamesResolveWithAndWithoutFolderAndExtension) {
    // The file in the test folder is a copy of kSystemFont, so the size measured through the full
    // path is exactly what each shorter name must give.
    Size want = Label::createWithTTF("Hello", kSystemFont, 24)->getContentSize();
    ASSERT_GT(want.width, 0);
    for (const char* name : {"Arial Bold", "Arial Bold.ttf", "fonts/Arial Bold.ttf"}) {
        auto l = Label::createWithTTF("Hello", name, 24);
        EXPECT_EQ(l->getContentSize(), want) << name;
    }
    // An unknown font still yields a usable label, just with no width; callers get no null to
    // check for.
    auto missing = Label::createWithTTF("Hello", "No Such Font", 24);
    EXPECT_EQ(missing->getContentSize().width, 0);
    scene->addChild(missing);
    dir->drawScene();  // draws nothing, and does not crash
}

TEST_F(WidgetTest, LabelSizeFollowsTextAndFontSize) {
    auto l = Label::createWithTTF("Hi", "Arial Bold", 20);
    Size small = l->getContentSize();
    l->setString("Hello there, town");
    Size wide = l->getContentSize();
    // Seventeen characters against two, so three times the width is a loose bound that holds for a
    // proportional font. The height comes from the font and must not move with the text.
    EXPECT_GT(wide.width, small.width * 3);
    EXPECT_EQ(wide.height, small.height);
    l->setFontSize(40);
    // Twice the font size should give about twice the width; the tolerance allows 1.7 to 2.3, as
    // glyph widths are not scaled exactly. Going back to 20 and "Hi" must then restore the very
    // first size, with nothing left of the steps between.
    EXPECT_NEAR(l->getContentSize().width / wide.width, 2.0, 0.3);
    l->setFontSize(20);
    l->setString("Hi");
    EXPECT_EQ(l->getContentSize(), small);
    l->setString("");
    EXPECT_EQ(l->getContentSize().width, 0);
    // Bounding boxes see the new size at once (hit tests use them before any draw).
    l->setString("Hello there, town");
    EXPECT_EQ(l->getBoundingBox().size.width, wide.width);
}

TEST_F(WidgetTest, WrapWidthBreaksLinesAndNewlinesBreakToo) {
    auto one = Label::createWithTTF("one", "Arial Bold", 20);
    float line = one->getContentSize().height;
    // A height of 0 leaves the label free to grow downwards. The content width is then the wrap
    // width itself, 120, and not that of the longest line; more than 2.5 line heights means at
    // least three lines.
    auto wrapped = Label::createWithTTF("one two three four five six seven", "Arial Bold", 20, Size(120, 0));
    EXPECT_EQ(wrapped->getContentSize().width, 120);
    EXPECT_GT(wrapped->getContentSize().height, 2.5f * line);
    auto broken = Label::createWithTTF("one\ntwo", "Arial Bold", 20);
    EXPECT_GT(broken->getContentSize().height, 1.8f * line);
    EXPECT_LT(broken->getContentSize().width, one->getContentSize().width * 1.5f);
}

TEST_F(WidgetTest, LabelDrawsInItsColourInsideItsBox) {
    auto l = Label::createWithTTF("MMMM", "Arial Bold", 40);
    l->setColor(Color3B(255, 0, 0));
    l->setPosition(640, 360);
    scene->addChild(l);
    dir->drawScene();
    Rect tight = l->getBoundingBox();
    // A pixel of slack for the fractional edges.
    Rect box(tight.getMinX() - 1, tight.getMinY() - 1, tight.size.width + 2, tight.size.height + 2);
    // The limits leave out the blended pixels at glyph edges, which are dimmer red; `lit` takes
    // those in too, so that even a faint pixel outside the box would show.
    auto red = [](uint8_t r, uint8_t g, uint8_t b) { return r > 200 && g < 60 && b < 60; };
    auto lit = [](uint8_t r, uint8_t g, uint8_t b) { return r + g + b > 0; };
    EXPECT_GT(count(box, red), int(box.size.width * box.size.height / 10));
    // Nothing leaks outside the box.
    Rect around(box.getMinX() - 20, box.getMinY() - 20, box.size.width + 40, box.size.height + 40);
    // `around` contains `box`, so equal counts mean that the 20 point ring between them has no lit
    // pixel at all.
    EXPECT_EQ(count(around, lit), count(box, lit));
    // A colour change shows without a new text.
    l->setColor(Color3B(0, 0, 255));
    dir->drawScene();
    EXPECT_EQ(count(box, red), 0);
}

TEST_F(WidgetTest, OutlineAndShadowAreDrawnAroundTheText) {
    auto plain = Label::createWithTTF("O", "Arial Bold", 40);
    auto outlined = Label::createWithTTF("O", "Arial Bold", 40);
    outlined->enableOutline(Color4B(0, 0, 255, 255), 3);
    // An outline of 3 adds 3 points on the left and 3 on the right, hence 6, give or take one for
    // rounding.
    EXPECT_NEAR(outlined->getContentSize().width - plain->getContentSize().width, 6, 1);
    outlined->setPosition(640, 360);
    outlined->setColor(Color3B(255, 0, 0));
    scene->addChild(outlined);
    dir->drawScene();
    Rect box = outlined->getBoundingBox();
    // The label's colour is set to red after the outline was made blue. Finding both colours shows
    // that setColor tints the letters and leaves the outline alone.
    EXPECT_GT(count(box, [](uint8_t r, uint8_t g, uint8_t b) { return b > 200 && r < 60; }), 20);
    EXPECT_GT(count(box, [](uint8_t r, uint8_t g, uint8_t b) { return r > 200 && b < 60; }), 20);
}

TEST_F(WidgetTest, TextKeepsItsDesignSizeOnABiggerOutput) {
    Size at1x = Label::createWithTTF("Smokestack", "Arial Bold", 30)->getContentSize();
    // This destroys the Director the first label was measured under, so only its size, a plain
    // value, is carried over. The new output has two pixels to a design point, yet the size in
    // points must stay within 3 percent.
    start(2560, 1440);
    Size at2x = Label::createWithTTF("Smokestack", "Arial Bold", 30)->getContentSize();
    // Hinting makes glyph metrics scale a little unevenly.
    EXPECT_NEAR(at2x.width / at1x.width, 1.0, 0.03);
    EXPECT_NEAR(at2x.height / at1x.height, 1.0, 0.03);
}

// ---------------------------------------------------------------- bitmap labels

class BMFontTest : public WidgetTest {
protected:
    // Adds a small bitmap font under fnt. The base SetUp has to come first, since it makes `root`
    // and points the search path at it.
    void SetUp() override {
        WidgetTest::SetUp();
        // "A" red 10x12, "B" blue 8x12; A then B are pulled 3 closer.
        writePng(root / "fnt" / "glyphs.png", 64, 64, {{{0, 0, 10, 12}, RED}, {{10, 0, 8, 12}, BLUE}});
        // If the font's page were looked up by its bare name on the search path, this picture
        // would be found and the glyphs would come out white instead of red and blue.
        writePng(root / "glyphs.png", 64, 64, {{{0, 0, 64, 64}, WHITE}});  // decoy on the search path
        // std::ofstream makes no folders, so fnt must exist by now. The char lines mix single
        // blanks with runs of them and one ends in a carriage return, so the reader must split on
        // any amount of space.
        std::ofstream(root / "fnt" / "test.fnt")
            << "info face=\"Test Face\" size=20 bold=0 italic=0\n"
               "common lineHeight=24 base=18 scaleW=64 scaleH=64 pages=1 packed=0\n"
               "page id=0 file=\"glyphs.png\"\n"
               "chars count=3\n"
               "char id=65   x=0    y=0    width=10   height=12   xoffset=1  yoffset=2  xadvance=12  page=0 chnl=15\n"
               "char id=66 x=10 y=0 width=8 height=12 xoffset=0 yoffset=2 xadvance=10 page=0 chnl=15\r\n"
               "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=15\n"
               "kernings count=1\n"
               "kerning first=65 second=66 amount=-3\n";
    }
};

TEST_F(BMFontTest, SizesComeFromAdvancesKerningAndLineHeight) {
    // Sizes add up whole advances, not the ink: in "AB" the blue glyph ends at 17, yet the width
    // is 19. With several lines the widest counts, 19 against 12, and each line adds 24, so even
    // empty text is one line high.
    struct Case {
        const char* text;
        Size size;
    } cases[] = {
        {"AB", Size(19, 24)},     // 12 - 3 + 10
        {"BA", Size(22, 24)},     // no kerning that way round
        {"A B", Size(28, 24)},    // 12 + 6 + 10
        {"A?B", Size(22, 24)},    // an unknown glyph takes no room, and breaks the pair
        {"AB\nA", Size(19, 48)},
        {"", Size(0, 24)},
    };
    for (const auto& c : cases) {
        auto l = Label::createWithBMFont("fnt/test.fnt", c.text);
        EXPECT_EQ(l->getContentSize(), c.size) << c.text;
    }
    // A missing font gives no height either, unlike empty text in a font that was found, which
    // keeps its 24.
    auto missing = Label::createWithBMFont("fnt/none.fnt", "AB");
    EXPECT_EQ(missing->getContentSize(), Size(0, 0));
}

// Two advances make 4000000000, which in a signed 32 bit sum would wrap to -294967296, so the
// widths must be added in something wider. The emoji's four UTF-8 bytes are code point 128512, the
// id of the second glyph, which 16 bits cannot hold.
TEST_F(BMFontTest, DamagedMetricsKeepWidthsGrowingAndCodePointsWhole) {
    // A glyph advancing two billion points: sums of advances must not wrap around.
    std::ofstream(root / "fnt" / "damaged.fnt")
        << "info size=-2147483648\ncommon lineHeight=24\npage id=0 file=\"glyphs.png\"\n"
           "char id=87 x=0 y=0 width=10 height=12 xadvance=2000000000 page=0\n"
           "char id=128512 x=10 y=0 width=8 height=12 xadvance=30 page=0\n";
    // Starting from 0 makes the first width prove itself positive too; after that each further W
    // must widen the label.
    float last = 0;
    for (const char* text : {"W", "WW", "WWW", "WWWW"}) {
        const float w = Label::createWithBMFont("fnt/damaged.fnt", text)->getContentSize().width;
        EXPECT_GT(w, last) << text;
        last = w;
    }
    // An emoji's id is past any glyph metric and must still find its glyph.
    EXPECT_EQ(Label::createWithBMFont("fnt/damaged.fnt", "\xF0\x9F\x98\x80")->getContentSize().width, 30);
}

TEST_F(BMFontTest, GlyphsDrawFromThePageBesideTheFont) {
    auto l = Label::createWithBMFont("fnt/test.fnt", "AB");
    // Four pixels to a texel keep the probes clear of blended glyph edges.
    l->setScale(4);
    l->setPosition(400, 400);  // 76x96, lower-left corner at 362,352
    scene->addChild(l);
    dir->drawScene();
    // The probes are content points times 4 from the lower-left corner. Glyphs hang 2 below the
    // line's top and are 12 high, so they fill content y 10..22 of 24: 16 is inside, 5 under them
    // and 23 over them. A covers x 1..11 and B, pulled in by the kerning, 9..17.
    EXPECT_EQ(at(362 + 6 * 4, 352 + 16 * 4), RED);    // inside A
    EXPECT_EQ(at(362 + 14 * 4, 352 + 16 * 4), BLUE);  // inside B, which overlaps A's cell
    EXPECT_EQ(at(362 + 6 * 4, 352 + 5 * 4), BLACK);   // below the glyphs
    EXPECT_EQ(at(362 + 6 * 4, 352 + 23 * 4), BLACK);  // above them (yoffset 2)
}

TEST_F(BMFontTest, AlignmentPlacesShorterLines) {
    auto l = Label::createWithBMFont("fnt/test.fnt", "AB\nA");
    // With the anchor at the lower-left corner, a content point (x, y) lands at 100 + 4x, 100 + 4y
    // on the output.
    l->setAnchorPoint(Vec2(0, 0));
    l->setPosition(100, 100);
    l->setScale(4);
    scene->addChild(l);
    // The first line is 19 wide and the second 12, which leaves 7 points to share out: none, half
    // or all of them on the left. The 1 in each value is A's xoffset. Centred, A starts at 4.5, so
    // the probes read x 122 (red) and 114 (black).
    struct Case {
        TextHAlign align;
        float aLeft;  // content x where the second line's A begins drawing
    } cases[] = {{TextHAlign::Left, 1}, {TextHAlign::Center, 1 + 3.5f}, {TextHAlign::Right, 1 + 7}};
    for (auto c : cases) {
        l->setHorizontalAlignment(c.align);
        dir->drawScene();
        // Second line: y 0..24 in content, A's glyph at content y 10..22.
        EXPECT_EQ(at(100 + (c.aLeft + 1) * 4, 100 + 16 * 4), RED) << int(c.align);
        EXPECT_EQ(at(100 + (c.aLeft - 1) * 4, 100 + 16 * 4), BLACK) << int(c.align);
    }
}

// ---------------------------------------------------------------- Scale9Sprite

class Scale9Test : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // 30x30: 10x10 red corners, green edges, a blue middle.
        writePng(root / "nine.png", 30, 30,
                 {{{0, 0, 30, 30}, GREEN},
                  {{10, 10, 10, 10}, BLUE},
                  {{0, 0, 10, 10}, RED},
                  {{20, 0, 10, 10}, RED},
                  {{0, 20, 10, 10}, RED},
                  {{20, 20, 10, 10}, RED}});
    }
};

// Without insets the seams of this picture fall 10 texels in, a third of its side. The probe at
// 312,262 is only 2 points past the corner's seams: had the whole picture been stretched, the
// corner would reach about 66 points in and that pixel would be red.
TEST_F(Scale9Test, CornersKeepTheirSizeWhenStretched) {
    auto s = Scale9Sprite::create("nine.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getOriginalSize(), Size(30, 30));
    s->setPreferredSize(Size(200, 100));
    s->setPosition(400, 300);  // 300..500 x 250..350
    scene->addChild(s);
    dir->drawScene();
    struct Probe {
        float x, y;
        uint32_t want;
    } probes[] = {
        {305, 255, RED},   {495, 255, RED},   {305, 345, RED},   {495, 345, RED},  // corners
        {315, 255, GREEN}, {485, 345, GREEN},                                     // top and bottom edges
        {305, 265, GREEN}, {495, 335, GREEN},                                     // left and right edges
        {400, 300, BLUE},  {312, 262, BLUE},  {488, 338, BLUE},                   // the middle
        {295, 300, BLACK}, {400, 355, BLACK},
    };
    for (auto p : probes) EXPECT_EQ(at(p.x, p.y), p.want) << p.x << "," << p.y;
}

// Two 10 point corners do not fit into 10 points, so each shrinks to 5x5 and nothing is left for
// the edges or the middle. The four probes lie 1 point inside the box, one in each corner.
TEST_F(Scale9Test, SmallerThanTheCornersSqueezesThemEvenly) {
    auto s = Scale9Sprite::create("nine.png");
    s->setPreferredSize(Size(10, 10));
    s->setPosition(700, 300);  // 695..705
    scene->addChild(s);
    dir->drawScene();
    for (Vec2 p : {Vec2(696, 296), Vec2(704, 296), Vec2(696, 304), Vec2(704, 304)})
        EXPECT_EQ(at(p.x, p.y), RED) << p.x << "," << p.y;
    EXPECT_EQ(at(708, 300), BLACK);
}

TEST_F(Scale9Test, ExplicitInsetsMoveTheSeams) {
    // The rectangle is the stretched middle, in texels: 5 in from each side and 20 across. The
    // fixed corners are now 5x5 and all red, while the bands between them hold some red at their
    // ends and green in the centre.
    auto s = Scale9Sprite::create("nine.png", Rect(5, 5, 20, 20));
    s->setPreferredSize(Size(200, 100));
    s->setPosition(400, 300);
    scene->addChild(s);
    dir->drawScene();
    EXPECT_EQ(at(302, 252), RED);    // 5-texel corner
    EXPECT_EQ(at(400, 252), GREEN);  // middle of the bottom band samples the green edge
    EXPECT_EQ(at(302, 300), GREEN);
}

// ---------------------------------------------------------------- ControlButton

class ButtonTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        writePng(root / "btn.png", 100, 40, {{{0, 0, 100, 40}, WHITE}});
        writePng(root / "btn_on.png", 100, 40, {{{0, 0, 100, 40}, RED}});
        // No title, and adjusting is switched off below, so the button takes the 100x40 of its
        // picture; the touch tests rely on that box. White for normal and red for highlighted let
        // a pixel tell the state.
        button = ControlButton::create(Scale9Sprite::create("btn.png"), nullptr);
        button->setBackgroundForState(Scale9Sprite::create("btn_on.png"), ControlState::Highlighted);
        button->setAdjustBackgroundImage(false);
        button->setPosition(640, 360);  // 590..690 x 340..380
        button->setTouchUpInside([this](ControlButton*) { ++fired; });
        scene->addChild(button);
    }
    Ptr<ControlButton> button;
    int fired = 0;
};

TEST_F(ButtonTest, TouchUpInsideOnlyWhenTheTouchEndsOnTheButton) {
    struct Case {
        const char* name;
        Vec2 from, to;
        int fires;
    } cases[] = {
        {"inside to inside", {640, 360}, {650, 365}, 1},
        {"inside to outside", {640, 360}, {640, 500}, 0},
        {"outside to inside", {640, 500}, {640, 360}, 0},
        {"edge", {591, 341}, {689, 379}, 1},
    };
    for (auto& c : cases) {
        fired = 0;
        tap(c.from, c.to);
        EXPECT_EQ(fired, c.fires) << c.name;
        // Whatever way the touch ended, the button must not stay highlighted.
        EXPECT_FALSE(button->isHighlighted()) << c.name;
    }
    // Out and back in before the end still counts.
    fired = 0;
    // The button keeps the touch it claimed while the finger is away. Only the highlight follows
    // the finger, and where the touch ends decides whether the handler runs.
    TouchDispatcher* td = dir->getTouchDispatcher();
    td->touchesBegan({{0, {640, 360}}});
    td->touchesMoved({{0, {900, 360}}});
    EXPECT_FALSE(button->isHighlighted());
    td->touchesMoved({{0, {645, 360}}});
    EXPECT_TRUE(button->isHighlighted());
    td->touchesEnded({{0, {645, 360}}});
    EXPECT_EQ(fired, 1);
}

TEST_F(ButtonTest, DisabledOrHiddenButtonsIgnoreTouches) {
    // Placed behind the button, this layer hears of a touch only when the button did not claim it,
    // so its count shows who got the press.
    auto below = make<CountingLayer>();
    below->setTouchEnabled(true);
    scene->addChild(below, -1);
    button->setEnabled(false);
    tap({640, 360}, {640, 360});
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(below->began, 1);  // not claimed, so it went on
    // A direct call obeys the enabled flag just as a touch does; once the button is enabled, the
    // same call fires with no touch at all.
    button->activate();
    EXPECT_EQ(fired, 0);

    button->setEnabled(true);
    button->setVisible(false);
    tap({640, 360}, {640, 360});
    EXPECT_EQ(fired, 0);

    button->setVisible(true);
    tap({640, 360}, {640, 360});
    EXPECT_EQ(fired, 1);
    // One from the disabled tap and one from the hidden tap; the visible button let none through.
    EXPECT_EQ(below->began, 2);  // the press was swallowed
    button->activate();
    EXPECT_EQ(fired, 2);
}

TEST_F(ButtonTest, PressedButtonShowsItsHighlightedPicture) {
    dir->getTouchDispatcher()->touchesBegan({{0, {640, 360}}});
    EXPECT_EQ(button->getState(), ControlState::Highlighted);
    EXPECT_TRUE(button->getBackgroundForState(ControlState::Highlighted)->isVisible());
    EXPECT_FALSE(button->getBackgroundForState(ControlState::Normal)->isVisible());
    dir->drawScene();
    EXPECT_EQ(at(640, 360), RED);
    dir->getTouchDispatcher()->touchesEnded({{0, {640, 360}}});
    EXPECT_EQ(button->getScale(), 1.0f);  // the zoom of the press is undone
    dir->drawScene();
    EXPECT_EQ(at(640, 360), WHITE);
    // Without a disabled picture the normal one shows.
    button->setEnabled(false);
    EXPECT_TRUE(button->getBackgroundForState(ControlState::Normal)->isVisible());
}

TEST_F(ButtonTest, BackgroundSizing) {
    EXPECT_EQ(button->getContentSize(), Size(100, 40));  // no adjust: the picture's size
    button->setPreferredSize(Size(300, 80));
    EXPECT_EQ(button->getContentSize(), Size(300, 80));
    EXPECT_EQ(button->getBackgroundForState(ControlState::Normal)->getContentSize(), Size(300, 80));

    // This second button keeps adjusting on, so its size is worked out on each axis by itself: the
    // larger of title plus margins (48 across and 24 down in all) and the preferred size. A
    // preferred 1000x10 therefore wins in width and loses in height.
    auto title = Label::createWithTTF("A long title here", "Arial Bold", 30);
    Size ts = title->getContentSize();
    auto b = ControlButton::create(Scale9Sprite::create("btn.png"), title);
    EXPECT_EQ(b->getContentSize(), Size(ts.width + 48, ts.height + 24));  // title plus margins
    b->setPreferredSize(Size(1000, 10));
    EXPECT_EQ(b->getContentSize(), Size(1000, ts.height + 24));  // at least the preferred size
    b->setTitleForState("Hi", ControlState::Normal);
    EXPECT_EQ(b->getContentSize().width, 1000);
    // The button's width stays at the preferred 1000 though its title shrank; only the label
    // inside gets narrower.
    EXPECT_LT(b->getTitleLabel()->getContentSize().width, ts.width / 3);
    EXPECT_EQ(b->getTitleForState(ControlState::Highlighted), "Hi");  // falls back to the normal title
}

TEST_F(ButtonTest, TitleFollowsTheState) {
    auto b = ControlButton::create("Build", "Arial Bold", 20, Scale9Sprite::create("btn.png"));
    // Texts and colours set for another state wait until the button enters it: "Build" still shows
    // after this call, and comes back when the button is enabled again.
    b->setTitleForState("Busy", ControlState::Disabled);
    b->setTitleColorForState(Color3B(10, 20, 30), ControlState::Disabled);
    EXPECT_EQ(b->getTitleLabel()->getString(), "Build");
    b->setEnabled(false);
    EXPECT_EQ(b->getTitleLabel()->getString(), "Busy");
    EXPECT_EQ(b->getTitleLabel()->getColor(), Color3B(10, 20, 30));
    b->setEnabled(true);
    EXPECT_EQ(b->getTitleLabel()->getString(), "Build");
}

TEST_F(ButtonTest, ButtonMayRemoveItselfInItsHandler) {
    button->setTouchUpInside([this](ControlButton* b) {
        ++fired;
        b->removeFromParent();
    });
    // With this reference gone, removeFromParent in the handler drops the scene's one as well, in
    // the middle of the touch's delivery. The button and the handler it owns must live until that
    // call is over, and the second tap must find no button.
    button.reset();  // only the scene holds it now
    tap({640, 360}, {640, 360});
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    tap({640, 360}, {640, 360});
    EXPECT_EQ(fired, 1);
}

// ---------------------------------------------------------------- Menu

class MenuTest : public WidgetTest {
protected:
    // `item` and `menu` are held here as well as by their parents. The menu is left where it was
    // created, so the item's position is also its place on the output.
    void SetUp() override {
        WidgetTest::SetUp();
        writePng(root / "item.png", 50, 50, {{{0, 0, 50, 50}, WHITE}});
        writePng(root / "item_sel.png", 50, 50, {{{0, 0, 50, 50}, RED}});
        item = MenuItemImage::create("item.png", "item_sel.png", [this](Node* n) {
            ++calls;
            sender = n;
        });
        item->setPosition(200, 200);  // 175..225
        menu = Menu::create({item.get()});
        scene->addChild(menu);
    }
    Ptr<MenuItemImage> item;
    Ptr<Menu> menu;
    int calls = 0;
    Node* sender = nullptr;
};

TEST_F(MenuTest, ItemCallbackOnReleaseOverTheItem) {
    // The release is 10 points off the press but still within 175..225; it need not hit the same
    // spot, only the same item.
    tap({200, 200}, {210, 190});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, item.get());
    tap({300, 300}, {200, 200});  // began elsewhere
    tap({200, 200}, {300, 300});  // released elsewhere
    EXPECT_EQ(calls, 1);
    item->setEnabled(false);
    tap({200, 200}, {200, 200});
    EXPECT_EQ(calls, 1);
}

TEST_F(MenuTest, SelectedPictureWhilePressed) {
    TouchDispatcher* td = dir->getTouchDispatcher();
    td->touchesBegan({{0, {200, 200}}});
    dir->drawScene();
    EXPECT_EQ(at(200, 200), RED);
    td->touchesMoved({{0, {400, 400}}});
    dir->drawScene();
    EXPECT_EQ(at(200, 200), WHITE);
    td->touchesEnded({{0, {400, 400}}});
    EXPECT_EQ(calls, 0);
}

TEST_F(MenuTest, MenuComesBeforeButtonsAndSwallows) {
    writePng(root / "btn.png", 100, 40, {{{0, 0, 100, 40}, WHITE}});
    auto b = ControlButton::create(Scale9Sprite::create("btn.png"), nullptr);
    b->setAdjustBackgroundImage(false);
    b->setPosition(200, 200);
    int pressed = 0;
    b->setTouchUpInside([&](ControlButton*) { ++pressed; });
    // The button covers 150..250 across and the item 175..225. Drawing order does not decide who
    // is asked first: the menu takes what hits its item, and a press at 240 misses the item and
    // goes on to the button.
    scene->addChild(b, 5);  // drawn above the menu, still behind it for touches
    tap({200, 200}, {200, 200});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pressed, 0);
    tap({240, 200}, {240, 200});  // beside the item, on the button
    EXPECT_EQ(pressed, 1);
}

TEST_F(MenuTest, ItemRemovedDuringThePressDoesNotFire) {
    dir->getTouchDispatcher()->touchesBegan({{0, {200, 200}}});
    // The press has already picked this item. Both the menu and the test let go of it before the
    // release, which must neither call back nor reach for an item that is gone.
    item->removeFromParent();
    item.reset();
    dir->getTouchDispatcher()->touchesEnded({{0, {200, 200}}});
    EXPECT_EQ(calls, 0);
}

TEST_F(MenuTest, AlignItemsHorizontally) {
    auto second = MenuItemImage::create("item.png", "item_sel.png", nullptr);
    menu->addChild(second);
    menu->alignItemsHorizontallyWithPadding(10);
    // Two items of 50 with 10 between them take 110, laid out evenly about the menu's origin from
    // -55 to 55, which puts their centres at -30 and 30.
    EXPECT_EQ(item->getPosition(), Vec2(-30, 0));
    EXPECT_EQ(second->getPosition(), Vec2(30, 0));
}

// ---------------------------------------------------------------- ProgressTimer

class ProgressTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        writePng(root / "fill.png", 100, 100, {{{0, 0, 100, 100}, WHITE}});
        bar = ProgressTimer::create(Sprite::create("fill.png"));
        bar->setPosition(400, 400);  // 350..450 both ways
        scene->addChild(bar);
    }
    Ptr<ProgressTimer> bar;
};

TEST_F(ProgressTest, BarShowsItsPercentageFromTheMidpoint) {
    // The midpoint is the spot the bar grows from and the rate picks the axis that shrinks; the
    // other axis stays full. At 30 percent from the left 350..380 is lit, so 378 shows and 382
    // does not. From the middle it is 385..415, and upwards at 40 percent 350..390.
    struct Case {
        const char* name;
        Vec2 midpoint, rate;
        float percent;
        std::vector<Vec2> lit, dark;
    } cases[] = {
        {"from the left", {0, 0.5f}, {1, 0}, 30, {{352, 400}, {378, 440}}, {{382, 400}, {440, 400}}},
        {"from the right", {1, 0.5f}, {1, 0}, 30, {{448, 400}, {422, 360}}, {{418, 400}, {360, 400}}},
        {"from the middle", {0.5f, 0.5f}, {1, 0}, 30, {{400, 400}, {413, 400}}, {{417, 400}, {383, 400}}},
        {"upwards", {0.5f, 0}, {0, 1}, 40, {{400, 352}, {360, 388}}, {{400, 392}, {400, 440}}},
        {"empty", {0, 0.5f}, {1, 0}, 0, {}, {{352, 400}}},
        {"full", {0, 0.5f}, {1, 0}, 100, {{352, 352}, {448, 448}}, {}},
        {"over full is full", {0, 0.5f}, {1, 0}, 250, {{448, 448}}, {}},
    };
    bar->setType(ProgressTimer::Type::Bar);
    for (auto& c : cases) {
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percent);
        dir->drawScene();
        for (Vec2 p : c.lit) EXPECT_EQ(at(p.x, p.y), WHITE) << c.name << " at " << p.x << "," << p.y;
        for (Vec2 p : c.dark) EXPECT_EQ(at(p.x, p.y), BLACK) << c.name << " at " << p.x << "," << p.y;
    }
    // The last case asked for 250, so the value itself is limited to 100, not just the drawing.
    // This depends on that case staying last.
    EXPECT_EQ(bar->getPercentage(), 100);
}

TEST_F(ProgressTest, RadialSweepsClockwiseFromTwelve) {
    // One point in each quarter of the picture, seen from its centre at 400,400. A quarter turn is
    // 25 percent, so each step lights one more of them.
    const Vec2 topRight(430, 430), bottomRight(430, 370), bottomLeft(370, 370), topLeft(370, 430);
    // At 12.5 percent the sweep is 45 degrees. The point 10 right and 40 up of the centre lies
    // about 14 degrees from twelve and is lit; 40 right and 10 up is about 76 degrees and stays
    // dark. Reversed, the first quarter is the top left one.
    struct Case {
        float percent;
        bool reverse;
        std::vector<Vec2> lit, dark;
    } cases[] = {
        {25, false, {topRight}, {bottomRight, bottomLeft, topLeft}},
        {50, false, {topRight, bottomRight}, {bottomLeft, topLeft}},
        {75, false, {topRight, bottomRight, bottomLeft}, {topLeft}},
        {100, false, {topRight, bottomRight, bottomLeft, topLeft}, {}},
        {25, true, {topLeft}, {topRight, bottomRight, bottomLeft}},
        {12.5f, false, {{410, 440}}, {{440, 410}, {390, 440}}},  // the wedge up to the top-right corner
    };
    bar->setType(ProgressTimer::Type::Radial);
    for (auto& c : cases) {
        bar->setReverseDirection(c.reverse);
        bar->setPercentage(c.percent);
        dir->drawScene();
        for (Vec2 p : c.lit) EXPECT_EQ(at(p.x, p.y), WHITE) << c.percent << "% at " << p.x << "," << p.y;
        for (Vec2 p : c.dark) EXPECT_EQ(at(p.x, p.y), BLACK) << c.percent << "% at " << p.x << "," << p.y;
    }
}

// ---------------------------------------------------------------- ClippingLayer

TEST_F(WidgetTest, ClippingLayerClipsItsChildrenOnly) {
    auto clip = ClippingLayer::create(Size(100, 100));
    clip->setPosition(200, 200);
    scene->addChild(clip);
    // Reaches from 100 to 500 on the output, past the clip's 200..300 on every side, so any red
    // outside that square means the clip failed.
    auto inside = LayerColor::create(Color4B(255, 0, 0, 255), 400, 400);
    inside->setPosition(-100, -100);
    clip->addChild(inside);
    auto inner = ClippingLayer::create(Size(100, 100));
    // On the output this clip is 250..350. What it lets through is its overlap with the outer one:
    // a nested clip may only narrow the area, never widen it.
    inner->setPosition(50, 50);  // overlaps the outer clip in 250..300
    clip->addChild(inner);
    auto deep = LayerColor::create(Color4B(0, 0, 255, 255), 400, 400);
    deep->setPosition(-100, -100);
    inner->addChild(deep);
    auto after = LayerColor::create(Color4B(0, 255, 0, 255), 50, 50);
    // Had the clip of 200..300 stayed in force after its layer was drawn, this square at 600..650
    // would be missing from the frame.
    after->setPosition(600, 600);  // drawn after the clipping layer: not clipped
    scene->addChild(after);
    dir->drawScene();
    EXPECT_EQ(at(220, 220), RED);
    EXPECT_EQ(at(275, 275), BLUE);
    EXPECT_EQ(at(320, 320), BLACK);  // inside the inner clip, outside the outer
    EXPECT_EQ(at(150, 150), BLACK);
    EXPECT_EQ(at(625, 625), GREEN);
}

}  // namespace
