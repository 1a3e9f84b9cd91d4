// Text, number and list helpers shared by the whole game.
#include <gtest/gtest.h>

#include "app/Utility.h"

namespace {

// One row pairs a length in seconds with the exact text expected for it. The rows sit on both
// sides of each switch of units.
struct TimeCase {
    int seconds;
    const char* countdown;
};

// The larger unit starts one second past the round value: 3600 is still "60 m 0 s" and 3601
// becomes "1 h 0 m". Just two units are shown, so 7322 s (2 h 2 m 2 s) loses its seconds, and
// 266400 s is 3 x 86400 plus 7200, "3 d 2 h".
TEST(UtilityText, CountdownDropsSmallUnitsAboveAnHourAndADay) {
    const TimeCase cases[] = {
        {0, "0s"},           {45, "45s"},          {60, "60s"},           {61, "1 m 1 s"},
        {3599, "59 m 59 s"}, {3600, "60 m 0 s"},   {3601, "1 h 0 m"},     {7322, "2 h 2 m"},
        {86400, "24 h 0 m"}, {86401, "1 d 0 h"},   {266400, "3 d 2 h"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utility::convertToTimeString(c.seconds), c.countdown) << c.seconds;
}

TEST(UtilityText, ClockTextPadsMinutesAndSeconds) {
    EXPECT_EQ(Utility::convertToTime(9), "00:09");
    EXPECT_EQ(Utility::convertToTime(65), "01:05");
    EXPECT_EQ(Utility::convertToTime(600), "10:00");
    // Minutes do not roll over into hours: 6000 / 60 gives three digits.
    EXPECT_EQ(Utility::convertToTime(6000), "100:00");
}

TEST(UtilityText, NumbersAreDigitsOnly) {
    EXPECT_FALSE(Utility::isNumber(""));
    EXPECT_FALSE(Utility::isNumber("-5"));
    EXPECT_FALSE(Utility::isNumber("1.5"));
    EXPECT_FALSE(Utility::isNumber("12a"));
    // Leading zeros are fine, while a sign or a point is refused, so a negative number does not
    // count as one here.
    EXPECT_TRUE(Utility::isNumber("007"));
    EXPECT_TRUE(Utility::isNumber("0"));
}

TEST(UtilityText, StringToIntReadsLeadingNumber) {
    EXPECT_EQ(Utility::convertStringToInt("42"), 42);
    // Leading blanks are skipped and reading ends at the first character that is no digit. Text
    // without a number gives 0, the same result as "0".
    EXPECT_EQ(Utility::convertStringToInt("  17 apples"), 17);
    EXPECT_EQ(Utility::convertStringToInt("-8"), -8);
    EXPECT_EQ(Utility::convertStringToInt("apples"), 0);
    EXPECT_EQ(Utility::convertIntToStr(-120), "-120");
}

TEST(UtilityText, BreakSentenceSplitsAtCommaThenBlanks) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Utility::breakSentence("0"), V{"0"});
    EXPECT_EQ(Utility::breakSentence("0,1"), (V{"0", "1"}));
    // Blanks split the text once it holds a comma.
    EXPECT_EQ(Utility::breakSentence("a,b c"), (V{"a", "b", "c"}));
    EXPECT_EQ(Utility::breakSentence("a b"), V{"a b"});  // no comma: the text alone
}

TEST(UtilityText, TypeOfBuildingIsTheLastPart) {
    EXPECT_EQ(Utility::getTypeOfBuilding("fruit_factory"), "factory");
    EXPECT_EQ(Utility::getTypeOfBuilding("tea_rnd"), "rnd");
    EXPECT_EQ(Utility::getTypeOfBuilding("fountain"), "fountain");
    EXPECT_EQ(Utility::getNameByType("tea_rnd"), "tea_rnd");
}

TEST(UtilityText, SubstringHelpers) {
    // The result is the zero-based position of the match, after the five letters of "fruit"; -1
    // means no match.
    EXPECT_EQ(Utility::existsInString("fruit_rnd", "_rnd"), 5);
    EXPECT_EQ(Utility::existsInString("fruit_rnd", "_factory"), -1);
    // One occurrence goes, not both.
    EXPECT_EQ(Utility::removeFromString("fruit_rnd_rnd", "_rnd"), "fruit_rnd");
    EXPECT_EQ(Utility::replaceFromString("apple_product", "_product", "_cert"), "apple_cert");
    EXPECT_EQ(Utility::escapeSplChars("Bob's 'best'"), "Bob#s #best#");
}

TEST(UtilityLists, VectorHelpers) {
    std::vector<std::string> v{"a", "b", "a"};
    EXPECT_TRUE(Utility::existsInVector(v, "b"));
    EXPECT_FALSE(Utility::existsInVector(v, "c"));
    EXPECT_FALSE(Utility::isBeingReserached({}, "a"));
    EXPECT_TRUE(Utility::isBeingReserached(v, "a"));
    // Just the first "a" is taken out; the later one stays, behind "b".
    Utility::removeFromVector(v, "a");
    EXPECT_EQ(v, (std::vector<std::string>{"b", "a"}));
    // This returns the index of the value, with -1 for a value that is absent.
    EXPECT_EQ(Utility::getIntInVector({4, 5, 6}, 6), 2);
    EXPECT_EQ(Utility::getIntInVector({4, 5, 6}, 7), -1);
}

TEST(UtilityAssets, FoldersAndSounds) {
    EXPECT_EQ(Utility::artRootPath, "art_assets/1280x720_v3/Resources/images");
    EXPECT_EQ(Utility::commonAssetsPath, "images/common_assets/");
    EXPECT_EQ(Utility::factoryBuildingPath, "images/game_assets/factory/");
    EXPECT_EQ(Utility::researchMaterialIconPath, "images/research_center/material_icon/");
    EXPECT_EQ(Utility::soundFile(Utility::SOUND_CONSTRUCT_PROGRESS), "music/contruct_progress.ogg");
    EXPECT_EQ(Utility::soundFile(Utility::SOUND_RESEARCH_COMPLETE), "music/research_completed.ogg");
}

}  // namespace
