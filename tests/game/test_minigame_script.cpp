// The scripted runs' `seed N`: read when the script loads, it seeds the minigame's random source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "ScriptRunner.h"
#include "minigame/MiniGame.h"

// Checks a script's `seed` step in two ways: which arguments let the script load, and whether a
// loaded seed gives the same numbers as calling MiniGame::seedRandom directly. The random source
// is shared by every caller, so the order of seeding and drawing matters.
class MiniGameScriptTest : public GameFixture {};

TEST_F(MiniGameScriptTest, ASeedIsAWholeNumberThatFitsInThirtyTwoBits) {
    struct Case {
        const char* script;
        bool loads;
    };
    // 4294967295 is the largest 32-bit value and loads; one more is refused, not wrapped round to
    // 0.
    for (Case c : {Case{"seed 0\n", true}, Case{"seed 4294967295\n", true}, Case{"seed 4294967296\n", false},
                   Case{"seed -1\n", false}, Case{"seed 1.5\n", false}, Case{"seed x\n", false},
                   Case{"seed\n", false}, Case{"seed 1 2\n", false}}) {
        ScriptRunner r;
        std::string error;
        EXPECT_EQ(r.loadFromString(c.script, error), c.loads) << c.script << error;
        if (!c.loads) {
            EXPECT_NE(error.find("line 1"), std::string::npos) << c.script << error;
        }
    }
}

TEST_F(MiniGameScriptTest, TheSeedStepMakesTheSameDrawsAsSeedingByHand) {
    MiniGame::seedRandom(1234);
    std::vector<int> byHand;
    for (int i = 0; i < 5; ++i) byHand.push_back(MiniGame::random());

    // Moves the source to another seed first, so that equal draws below must come from the
    // script's 1234.
    MiniGame::seedRandom(1);
    ScriptRunner r;
    std::string error;
    ASSERT_TRUE(r.loadFromString("seed 1234\nquit\n", error)) << error;
    for (int i = 0; i < 10 && r.onFrame(); ++i) director->stepFrame(false);
    ASSERT_FALSE(r.failed()) << r.error();
    std::vector<int> scripted;
    for (int i = 0; i < 5; ++i) scripted.push_back(MiniGame::random());
    EXPECT_EQ(scripted, byHand);
    for (int v : scripted) EXPECT_GE(v, 0);
}
