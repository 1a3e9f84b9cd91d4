// Every loader reports a file it cannot use the same way: a null, false or 0 result, the
// reason logged once as a warning "file: reason", and the same text in its lastError() until
// a load that works clears it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "eng/Audio.h"
#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/SceneReader.h"
#include "eng/Sprite.h"
#include "eng/TMXTiledMap.h"
#include "eng/Texture.h"
#include "eng/Widgets.h"
#include "../support/AssetFixtures.h"
#include "../support/TempFolder.h"

using namespace eng;

namespace {

// Puts each loader through the same parameterised test. loaderCases() pairs a failing call with a
// working one and says where the error is read, and its lambdas turn null, false and 0 into a
// plain bool. SetUp() writes the good and bad files those calls name and collects log lines in
// logged, which the test compares with lastError(). Loaders keep their state in singletons and
// statics, so TearDown() empties the caches and puts back the search paths and the log sink.
const char* const kMap =
    "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
    "<layer name=\"Ground\" width=\"1\" height=\"1\"><data encoding=\"csv\">0</data></layer></map>";
// One page and one character, id 65 for 'A', whose picture is the 16 by 16 font.png from SetUp().
// empty.fnt keeps just the info line and so has neither.
const char* const kFont =
    "info face=\"F\" size=10\ncommon lineHeight=12 base=10 scaleW=16 scaleH=16 pages=1\n"
    "page id=0 file=\"font.png\"\nchar id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 page=0\n";

// One loader: a load that fails, one that works, and where its last error is read.
struct LoaderCase {
    const char* name;
    std::function<bool()> failingLoad;  // true when the call's result says it failed
    std::function<bool()> workingLoad;  // true when the call's result says it worked
    std::function<std::string()> lastError;
    // Must be the very start of the error, followed by ": ". A loader that reports a line number
    // has it here too, as in "bad.ccbi:2".
    std::string file;    // what the error names
    std::string reason;  // a part of why
    int warnings = 1;    // lines logged: more when a loader underneath fails too
};

// gtest finds this overload by the argument's type and prints the name when a case fails, instead
// of a dump of the struct's bytes.
void PrintTo(const LoaderCase& c, std::ostream* os) { *os << c.name; }

// lastError() is asked of the reader object, so the failing load, the working one and the reading
// of the error must share one instance.
SceneReader& reader() {
    static SceneReader r;
    return r;
}

// Called while tests are being registered, before a SetUp() has written its files. The loads
// therefore stay inside lambdas, and nothing is opened here.
std::vector<LoaderCase> loaderCases() {
    // The malformed scene has its unknown type "Nod" on the second line, hence "bad.ccbi:2". It is
    // read from a string, and the second argument is just the name for messages, so SetUp() writes
    // no such file. For playEffect() the failure value is 0, so the working case looks for any
    // other id.
    return {
        {"SceneFileMissing", [] { return !reader().readNodeGraphFromFile("gone.ccbi"); },
         [] { return bool(reader().readNodeGraphFromFile("good.ccbi")); }, [] { return reader().lastError(); },
         "gone.ccbi", "not found"},
        {"SceneFileMalformed",
         [] { return !reader().readNodeGraphFromString("Node\n  Nod tag=1\n", "bad.ccbi"); },
         [] { return bool(reader().readNodeGraphFromString("Node tag=1\n", "fine.ccbi")); },
         [] { return reader().lastError(); }, "bad.ccbi:2", "unknown node type"},
        {"MapMissing", [] { return !TMXTiledMap::create("gone.tmx"); },
         [] { return bool(TMXTiledMap::create("good.tmx")); }, [] { return TMXTiledMap::lastError(); }, "gone.tmx",
         "not found"},
        {"MapNotXml", [] { return !TMXTiledMap::create("bad.tmx"); }, [] { return bool(TMXTiledMap::create("good.tmx")); },
         [] { return TMXTiledMap::lastError(); }, "bad.tmx", "not valid XML"},
        {"SheetMissing", [] { return !SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gone.plist"); },
         [] { return SpriteFrameCache::getInstance()->addSpriteFramesWithFile("good.plist"); },
         [] { return SpriteFrameCache::getInstance()->lastError(); }, "gone.plist", "not found"},
        {"SheetNotAPlist", [] { return !SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bad.plist"); },
         [] { return SpriteFrameCache::getInstance()->addSpriteFramesWithFile("good.plist"); },
         [] { return SpriteFrameCache::getInstance()->lastError(); }, "bad.plist", "not a valid plist"},
        // The picture's own failure is logged by the texture cache, the sheet's by the sheet.
        {"SheetWithoutItsPicture",
         [] { return !SpriteFrameCache::getInstance()->addSpriteFramesWithFile("orphan.plist"); },
         [] { return SpriteFrameCache::getInstance()->addSpriteFramesWithFile("good.plist"); },
         [] { return SpriteFrameCache::getInstance()->lastError(); }, "orphan.plist", "nothere.png", 2},
        {"PictureMissing", [] { return !TextureCache::getInstance()->addImage("gone.png"); },
         [] { return TextureCache::getInstance()->addImage("sheet.png") != nullptr; },
         [] { return TextureCache::getInstance()->lastError(); }, "gone.png", "not found"},
        {"PictureUnreadable", [] { return !TextureCache::getInstance()->addImage("junk.png"); },
         [] { return TextureCache::getInstance()->addImage("sheet.png") != nullptr; },
         [] { return TextureCache::getInstance()->lastError(); }, "junk.png", "not a picture"},
        {"BitmapFontMissing", [] { return !Label::loadBitmapFont("gone.fnt"); },
         [] { return Label::loadBitmapFont("good.fnt"); }, [] { return Label::lastError(); }, "gone.fnt",
         "not found"},
        {"BitmapFontWithoutCharacters", [] { return !Label::loadBitmapFont("empty.fnt"); },
         [] { return Label::loadBitmapFont("good.fnt"); }, [] { return Label::lastError(); }, "empty.fnt",
         "without pages or characters"},
        {"MusicMissing", [] { return !Audio::getInstance()->playBackgroundMusic("gone.ogg"); },
         [] { return Audio::getInstance()->playBackgroundMusic("beep.wav"); },
         [] { return Audio::getInstance()->lastError(); }, "gone.ogg", "not found"},
        {"SoundMissing", [] { return Audio::getInstance()->playEffect("gone.wav") == 0; },
         [] { return Audio::getInstance()->playEffect("beep.wav") != 0; },
         [] { return Audio::getInstance()->lastError(); }, "gone.wav", "not found"},
    };
}

class LoadErrors : public ::testing::TestWithParam<LoaderCase> {
protected:
    void SetUp() override {
        Director::destroyInstance();
        Director::getInstance()->setBackend(createHeadlessBackend(64, 64));
        // Kept for TearDown(), then replaced by the temporary folder alone, so that a "gone" file
        // cannot turn up in another search path.
        saved = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setSearchPaths({folder.path() + "/"});
        // Written under ccbi/ but asked for as "good.ccbi": the engine has to add the subfolder
        // itself.
        folder.write("ccbi/good.ccbi", "Node tag=1\n");
        folder.write("good.tmx", kMap);
        folder.write("bad.tmx", "<map orientation=");
        fixtures::writePng(folder.path() + "/sheet.png", 8, 8, fixtures::argb(255, 0, 0));
        fixtures::writePlist(folder.path() + "/good.plist", "sheet.png", {fixtures::frameAt("dot.png", 0, 0, 4, 4)});
        // A well-formed sheet whose picture is not written anywhere. The texture cache fails first
        // and the sheet after it, which makes the two warnings its case expects.
        fixtures::writePlist(folder.path() + "/orphan.plist", "nothere.png", {fixtures::frameAt("x.png", 0, 0, 4, 4)});
        folder.write("bad.plist", "<plist");
        folder.write("junk.png", "this is not a picture");
        fixtures::writePng(folder.path() + "/font.png", 16, 16, fixtures::argb(255, 255, 255));
        folder.write("good.fnt", kFont);
        folder.write("empty.fnt", "info face=\"F\" size=10\n");
        // A tiny WAV: the audio has no device here, so only finding the file matters.
        folder.write("beep.wav", "RIFF");
        Audio::getInstance()->shutdown();
        // Set last, so that lines logged during the preparation above do not count in the test's
        // totals.
        setLogSink([this](LogLevel level, const std::string& line) { logged.push_back({level, line}); });
    }
    void TearDown() override {
        // The sink holds this fixture's address, so it is taken out before the object goes; a
        // later log line would otherwise be written into a destroyed vector.
        setLogSink(nullptr);
        Audio::getInstance()->shutdown();
        // The caches outlive the fixture, but the files they were filled from belong to its
        // folder, so sheets, pictures and fonts are all dropped before the next case.
        SpriteFrameCache::getInstance()->removeAll();
        TextureCache::getInstance()->removeAll();
        Label::purgeCachedBitmapFonts();
        FileUtils::getInstance()->setSearchPaths(saved);
        Director::destroyInstance();
    }

    testdirs::TempFolder folder{"smokestack-load-errors"};
    std::vector<std::string> saved;
    std::vector<std::pair<LogLevel, std::string>> logged;
};

TEST_P(LoadErrors, FailureIsReturnedLoggedOnceAndKeptUntilTheNextLoad) {
    const LoaderCase& c = GetParam();
    ASSERT_TRUE(c.failingLoad()) << "the failing load did not say so";
    const std::string error = c.lastError();
    // rfind() with position 0 can match only at the start, so this asks whether the error begins
    // with, say, "gone.tmx: ".
    EXPECT_EQ(error.rfind(c.file + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;

    int same = 0, warnings = 0;
    for (auto& [level, line] : logged) {
        EXPECT_NE(level, LogLevel::Error) << line;
        if (level != LogLevel::Warning) continue;
        ++warnings;
        // Adds 1 when the whole line equals the error. The sheet without its picture ends with
        // same = 1 and warnings = 2, since the texture cache's line has its own text.
        same += line == error;
    }
    EXPECT_EQ(same, 1) << "the error's text is logged once";
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(c.lastError(), error) << "reading it again changes nothing";

    // Goes through the same reader, cache or static as the failing load, so the empty text
    // afterwards shows that the old error was cleared.
    ASSERT_TRUE(c.workingLoad()) << c.lastError();
    EXPECT_EQ(c.lastError(), "") << "a load that works clears the last error";
}

// A plain TEST_F on the parameterised fixture: SetUp() and TearDown() run as usual, but there is
// no parameter, so GetParam() must not be called here.
TEST_F(LoadErrors, ALabelIsMadeEvenWhenItsFontCannotBeRead) {
    auto label = Label::createWithBMFont("gone.fnt", "A");
    ASSERT_TRUE(label);
    EXPECT_EQ(Label::lastError().rfind("gone.fnt: ", 0), 0u) << Label::lastError();
    // The sink takes lines of every level, so one entry means that the label added no message of
    // its own to the font loader's.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].second, Label::lastError());
}

// The case's name ends the test's name, as in ".../MapMissing". gtest needs these to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Loaders, LoadErrors, ::testing::ValuesIn(loaderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
