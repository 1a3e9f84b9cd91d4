// The commodity minigame: its set-up and countdown, the swinging price, buying and selling with
// and without a multiplier, power-ups and their ring, milestones on the money bar, pause, the
// end with its certificates and result, and what no tap can break.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "app/StateDump.h"
#include "buildings/Factory.h"
#include "buildings/ResearchCenter.h"
#include "minigame/Commodity.h"
#include "minigame/MiniGame.h"
#include "minigame/PowerUp.h"
#include "quests/QuestManager.h"
#include "tutorial/TutorialScreen.h"
#include "ui/ResearchPopup.h"

using namespace eng;

namespace {

// Builds a certificate that is won by a profit above the score. The unlocked flag keeps its
// default, so a test that needs one won earlier sets it afterwards.
GameClass::CertificateStruct cert(const std::string& id, int score) {
    GameClass::CertificateStruct c;
    c.certId = id;
    c.minigameScore = score;
    c.milestonePicture = "fruit/" + id + ".png";
    return c;
}

// The period is the time in seconds of a whole swing, from the lowest price up to the highest and
// back. The percent is what a further factory of the same type adds to the top price.
GameClass::CommodityStruct commodity(const std::string& type, const std::string& image, int minP, int maxP,
                                     float period, int percent = 10) {
    GameClass::CommodityStruct c;
    c.factoryType = type;
    c.name = image;
    c.imageName = image;
    c.minPrice = minP;
    c.maxPrice = maxP;
    c.priceIncRate = period;
    c.percent = percent;
    return c;
}

}  // namespace

// Plays the minigame on a composed game with its HUD, without waiting for real time: tests step
// frames at 60 a second and send touches between them. The helpers open a play, wait for a phase
// or a new piece, and read the result from the HUD or the board. The expected numbers in the tests
// rest on the values that SetUp writes into the game.
class MiniGameTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        fixtures::writePng(extraAssets + Utility::imagesPath + "minigame/HUD/bar_ring.png", 84, 84, kWhite);
        // These values are the base of the arithmetic below: a play of 60 s, a commodity every 2
        // s, 10 s of extra time, 20 XP for a certificate and 5 XP for a play.
        game->miniGamePlayTime = 60;
        game->commodityPopInterval = 2;
        game->powerUpPopInterval = 10;
        game->timeGain = 10;
        game->powerUpStayTime = 8;
        game->certUnlockXP = 20;
        game->minigamePlayXP = 5;
        // Past the tutorial, so a play goes straight to the countdown and closing it earns XP. A
        // test of the tutorial sets its own step.
        game->tutorialStep = 40;
        // No level-up in the middle of a play.
        game->nextLevelData.level = 2;
        game->nextLevelData.xp = 1000000;
        for (auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
                 {"minigame_profit", "Profit:"},
                 {"minigame_loss", "Loss:"},
                 {"minigame_earn_1", "You made a profit of "},
                 {"minigame_earn_2", " coins."},
             })
            game->gameText[key] = text;
        // The board draws its cells at random. A fixed seed makes a failing test fail the same way
        // on the next run.
        MiniGame::seedRandom(7);
    }

    // One commodity line on the market: a fruit factory whose apples swing between min and max.
    void marketOf(int minP, int maxP, float period) {
        // Replaces the whole list, so apples are the one thing that can pop. The factory below is
        // needed too, since the play lists commodities by the factories that stand. With one
        // factory the top price stays at maxP.
        game->commodities = {commodity("fruit_factory", "apples.png", minP, maxP, period)};
        standing(Factory::create(), "fruit_factory", Vec2(40, 40), CONSTRUCTED, 1);
    }

    // Null before a play and after it is closed. Helpers that step frames ask again each time
    // round, since a play can be closed while they step.
    MiniGame* mg() const { return m->miniGame; }

    // Opens the minigame as the popup's Play does and steps through the 3-2-1; returns the
    // frames the countdown took.
    int play(const PowerUps& p = {}) {
        m->initMiniGame(p);
        return untilRunning();
    }
    // Gives up after 2000 frames, so a play that waits on a tutorial page or never starts ends in
    // a failed check and not in an endless loop.
    int untilRunning() {
        int frames = 0;
        while (mg() && mg()->phase() != MiniGame::PHASE_RUNNING && frames < 2000) {
            stepFrames(1);
            ++frames;
        }
        return frames;
    }

    // Steps until a new commodity is on the board (it pops at the start of a frame).
    Commodity* nextCommodity() {
        // Holding the last commodity keeps its memory in use. If it were freed while stepping, a
        // new one could get the same address and would be taken for the old one.
        Ptr<Commodity> last = mg()->commodities.empty() ? nullptr : mg()->commodities.back();
        // A lambda and not a stored pointer, because the list changes with the frames. It gives
        // null on an empty board, and the loop then goes on stepping.
        auto newest = [this] { return mg()->commodities.empty() ? nullptr : mg()->commodities.back().get(); };
        // At most 1200 frames, or 20 s. With the usual interval of 2 s that leaves room for about
        // ten pops.
        for (int i = 0; i < 1200 && mg() && (!newest() || newest() == last.get()); ++i) stepFrames(1);
        if (!mg() || newest() == last.get()) return nullptr;
        return newest();
    }

    // A finger down and up between two frames: the board acts when the touch begins.
    void touch(Vec2 p) {
        // Goes straight to the dispatcher and steps no frame. Several touches in a row therefore
        // fall between the same two frames, which the tap storm tests depend on.
        auto* d = director->getTouchDispatcher();
        d->touchesBegan({{1, p}});
        d->touchesEnded({{1, p}});
    }
    // The point of the piece's own origin on the screen, worked out anew for each touch.
    static Vec2 at(Node* piece) { return piece->convertToWorldSpace(Vec2(0, 0)); }

    // The limit of 6000 frames is 100 s, well over the 60 s of a play. It also stops when the play
    // closes itself, so a caller that goes on to use mg() has to check it.
    void endPlay() {
        for (int i = 0; i < 6000 && mg() && mg()->phase() != MiniGame::PHASE_ENDED; ++i) stepFrames(1);
    }
    // Certificates lead to their own popup just when that popup can be shown. Otherwise the result
    // is the same money popup as in a play that won nothing.
    PopUpTypes expectedResult(bool certificates) const {
        return certificates && GameClass::canShowPopup(CERT_UNLOCK_POPUP) ? CERT_UNLOCK_POPUP : MONEY_EARNED_POPUP;
    }
    // Reads the HUD and not the minigame's counters. The index is the place on the bar, from 1,
    // and not a position in the list of certificates.
    bool milestoneReached(int i) const { return shown("milestoneBackEnabled" + std::to_string(i)); }
};

// ---------------------------------------------------------------- set-up and countdown

TEST_F(MiniGameTest, ThePlayStartsAfterTheThreeTwoOneWithTheChosenPowerUpsLit) {
    marketOf(100, 200, 4);
    PowerUps p;
    p.multiplier2 = true;
    // Opens the minigame directly, because play() would step through the countdown that is
    // examined here.
    m->initMiniGame(p);
    ASSERT_NE(mg(), nullptr);
    EXPECT_EQ(hud->mode, Hud::MODE_MINIGAME);
    EXPECT_EQ(mg()->phase(), MiniGame::PHASE_COUNTDOWN);
    EXPECT_EQ(mg()->availablePowerUps, std::vector<int>{POWERUP_MULTIPLIER_2X});
    EXPECT_TRUE(shown("multiplier2XEnabled"));
    EXPECT_FALSE(shown("multiplier2XDisabled"));
    EXPECT_TRUE(shown("timerPowerUpDisabled"));
    EXPECT_FALSE(shown("timerPowerUpEnabled"));
    ASSERT_NE(mg()->findByName("countdownDigit"), nullptr);

    // The board takes no touch during the countdown, and nothing pops.
    touch(Vec2(640, 360));
    stepSeconds(3);
    EXPECT_EQ(mg()->phase(), MiniGame::PHASE_COUNTDOWN);
    EXPECT_TRUE(mg()->commodities.empty());
    // The 3 s above were 180 frames. Some 24 more, for the fading, bring the whole countdown to
    // about 204.
    const int rest = untilRunning();
    EXPECT_NEAR(180 + rest, 204, 2) << "3 s of digits and 0.4 s of fading";
    EXPECT_EQ(mg()->findByName("countdownDigit"), nullptr);
    EXPECT_EQ(mg()->timeLeft, 60);
    EXPECT_EQ(hud->timer->getString(), "01:00");
    EXPECT_EQ(mg()->freeCells, 25);
    for (int c = 0; c < MiniGame::kColumns; ++c)
        for (int r = 0; r < MiniGame::kRows; ++r) {
            // A chessboard of 25 cells: five rows with five columns in each. Row 1 uses columns 1,
            // 3, 5, 7 and 9, and row 2 uses 0, 2, 4, 6 and 8, so two usable cells never share an
            // edge.
            const bool usable = r >= 1 && r <= 5 && c <= 9 && (c % 2) == (r % 2);
            EXPECT_EQ(mg()->cellState(c, r), usable ? MiniGame::CELL_FREE : MiniGame::CELL_UNUSED) << c << "," << r;
        }
    // The clock starts at the end of the countdown, not when the minigame opens, so the first
    // second is taken off here.
    stepSeconds(1);
    EXPECT_EQ(hud->timer->getString(), "00:59");
}

TEST_F(MiniGameTest, AtTutorialStepTenTwoInstructionPagesComeBeforeTheCountdown) {
    marketOf(100, 200, 4);
    // Twelve entries, because the text is looked up by the step: index 10 is read for the first
    // page, and the step then moves on to 11.
    game->tutorialTexts = std::vector<std::string>(12, "step text");
    game->tutorialTexts[10] = "Tap to buy, tap again to sell.";
    game->tutorialStep = 10;
    m->initMiniGame(PowerUps{});
    EXPECT_EQ(mg()->phase(), MiniGame::PHASE_TUTORIAL);
    auto* text = dynamic_cast<Label*>(m->findByName("minigameTutorialText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Tap to buy, tap again to sell.");
    stepSeconds(5);
    EXPECT_EQ(mg()->phase(), MiniGame::PHASE_TUTORIAL) << "the pages wait for the player";

    auto* ok = dynamic_cast<ControlButton*>(m->findByName("minigameTutorialOk"));
    ASSERT_NE(ok, nullptr);
    // One tap on the first page does two things: it moves the tutorial on to step 11 and puts the
    // second page in place of the first. The countdown waits for the second page's button.
    tapAt(centreOf(ok));
    EXPECT_EQ(game->tutorialStep, 11);
    EXPECT_EQ(m->findByName("minigameTutorialText"), nullptr);
    auto* next = dynamic_cast<ControlButton*>(m->findByName("minigameHowToOk"));
    ASSERT_NE(next, nullptr);
    tapAt(centreOf(next));
    EXPECT_EQ(m->findByName("minigameHowToPage"), nullptr);
    EXPECT_EQ(mg()->phase(), MiniGame::PHASE_COUNTDOWN);
    // The minigame is already open, and opening it again changes nothing. This call therefore only
    // steps through the countdown that the second page started.
    play();
    EXPECT_EQ(mg()->phase(), MiniGame::PHASE_RUNNING);
}

// ---------------------------------------------------------------- commodities

TEST_F(MiniGameTest, ThePriceSwingsFromItsMinimumToItsMaximumAndBackAndAnUntouchedOneLeaves) {
    marketOf(100, 200, 4);
    game->commodityPopInterval = 100;  // one commodity in this play
    play();
    // The interval is long: pop one by hand, as the timer does.
    mg()->popCommodity(0);
    ASSERT_EQ(mg()->commodities.size(), 1u);
    Commodity* c = mg()->commodities[0].get();
    // A commodity starts at its lowest price, before a single frame has passed.
    EXPECT_EQ(c->priceLabel->getString(), "100");
    EXPECT_FALSE(c->box->isVisible()) << "no box nor arrow before it is bought";
    struct Sample {
        int frames;
        int price;
    };
    int stepped = 0;
    // The frames are counted from the pop, and a whole swing of 4 s is 240 of them. The price
    // follows 150 - 50 cos(2 pi t / 4): 150 after 1 s, 200 after 2 s, 150 after 3 s. At frame 239
    // it is about 100.02, shown as 100.
    for (Sample s : {Sample{60, 150}, Sample{120, 200}, Sample{180, 150}, Sample{239, 100}}) {
        // Steps just the difference to the sample before, so the four samples lie on one and the
        // same swing.
        stepFrames(s.frames - stepped);
        stepped = s.frames;
        EXPECT_EQ(c->wholePrice(), s.price) << s.frames;
        EXPECT_EQ(c->priceLabel->getString(), std::to_string(s.price)) << s.frames;
        EXPECT_FALSE(c->removed) << s.frames;
    }
    EXPECT_FALSE(c->greenArrow->isVisible());
    EXPECT_FALSE(c->redArrow->isVisible());
    stepFrames(1);  // 4 s: its time is up
    EXPECT_TRUE(c->removed);
    // A copy, because it is needed after the commodity has left the board and may be freed.
    const GridCell cell = c->cell;
    EXPECT_EQ(mg()->cellState(cell.col, cell.row), MiniGame::CELL_OCCUPIED) << "shrinking first";
    // Time for the shrinking to end. The cell becomes free when the commodity leaves the list and
    // not when its time is up, so a new piece cannot appear on top of one still shrinking.
    stepSeconds(0.25);
    EXPECT_TRUE(mg()->commodities.empty());
    EXPECT_EQ(mg()->cellState(cell.col, cell.row), MiniGame::CELL_FREE);
    EXPECT_EQ(mg()->freeCells, 25);
}

TEST_F(MiniGameTest, ABoughtCommodityStaysPastItsTimeWithItsArrowsUntilTheEnd) {
    marketOf(100, 200, 4);
    game->commodityPopInterval = 100;
    game->playerCoins = 1000;
    play();
    mg()->popCommodity(0);
    Commodity* c = mg()->commodities[0].get();
    // Half a second is an eighth of the swing, so the price is still on its way up from 100.
    stepFrames(30);  // rising
    touch(at(c));
    EXPECT_TRUE(c->bought);
    EXPECT_EQ(game->getPlayerCoins(), 1000 - c->buyPrice);
    EXPECT_EQ(c->buyPrice, 114) << "150 - 50 sin(pi/4): the whole part of 114.6";
    EXPECT_TRUE(c->box->isVisible());
    EXPECT_TRUE(c->greenArrow->isVisible());
    EXPECT_FALSE(c->redArrow->isVisible());
    stepSeconds(1.5);  // past the top: falling
    EXPECT_TRUE(c->redArrow->isVisible());
    EXPECT_FALSE(c->greenArrow->isVisible());
    // By now it has been on the board for 12 s, three times the 4 s after which an untouched one
    // leaves. Buying it cancels that leaving, and its cell stays taken.
    stepSeconds(10);
    EXPECT_FALSE(c->removed);
    ASSERT_EQ(mg()->commodities.size(), 1u);
    EXPECT_EQ(mg()->freeCells, 24);
}

TEST_F(MiniGameTest, ASaleIsPaidAtTheCurrentPriceTimesTheRunningMultiplier) {
    struct Case {
        const char* what;
        int state;
        int sellAt;
        int coinsBack;
        int profitAdded;
        bool profitBanner;
        const char* message;
        int badge;  // -1: none
    };
    // All are bought at 150. The price is multiplied and cut to a whole number before the cost
    // comes off: 121 * 1.5 = 181.5 pays 181 and gains 31, and 121 * 2.5 = 302.5 pays 302 and gains
    // 152. A loss adds 0 and takes nothing from the total, and selling at the same price counts as
    // a profit of 0.
    const Case cases[] = {
        {"a loss without multiplier", MULTIPLIER_NONE, 120, 120, 0, false, "Loss: 30", -1},
        {"the loss turned by x2", POWERUP_MULTIPLIER_2X, 120, 240, 90, true, "Profit: 90", 1},
        {"x1.5", POWERUP_MULTIPLIER_15X, 121, 181, 31, true, "Profit: 31", 0},
        {"x2.5", POWERUP_MULTIPLIER_25X, 121, 302, 152, true, "Profit: 152", 2},
        {"the same price", MULTIPLIER_NONE, 150, 150, 0, true, "Profit: 0", -1},
    };
    // Equal limits hold the price at 150, so the purchase costs the same in every case, whatever
    // the frame.
    marketOf(150, 150, 4);
    game->commodityPopInterval = 100;
    game->playerCoins = 1000;
    play();
    for (const Case& k : cases) {
        mg()->popCommodity(0);
        Commodity* c = mg()->commodities.back().get();
        stepFrames(1);
        const int coins = game->getPlayerCoins();
        const int profit = MiniGame::totalProfit;
        // The multiplier is passed in directly, so no power-up has to be running on the board.
        // Buying ignores it: the cost is 150 in all the cases.
        c->onTap(k.state);
        EXPECT_EQ(game->getPlayerCoins(), coins - 150) << k.what;
        // Set between two frames and sold at once. A frame in between would work out the price
        // again and put it back to 150.
        c->currentPrice = static_cast<float>(k.sellAt);
        c->onTap(k.state);
        EXPECT_EQ(game->getPlayerCoins(), coins - 150 + k.coinsBack) << k.what;
        EXPECT_EQ(MiniGame::totalProfit, profit + k.profitAdded) << k.what;
        EXPECT_EQ(c->salePrice, k.coinsBack) << k.what;
        stepSeconds(0.25);  // shrunk and back with its result
        EXPECT_EQ(c->profitBanner->isVisible(), k.profitBanner) << k.what;
        EXPECT_EQ(c->lossBanner->isVisible(), !k.profitBanner) << k.what;
        // The picture gives way to a profit but stays visible behind a loss.
        EXPECT_EQ(c->image->isVisible(), !k.profitBanner) << k.what;
        EXPECT_EQ(c->messageLabel->getString(), k.message) << k.what;
        // The badges stand in the order x1.5, x2, x2.5. At most one of them is shown, and none for
        // a sale without a multiplier.
        for (int b = 0; b < 3; ++b) EXPECT_EQ(c->badges[b]->isVisible(), b == k.badge) << k.what << " badge " << b;
        stepSeconds(1);
        EXPECT_TRUE(mg()->commodities.empty()) << k.what << ": gone 0.8 s after its result";
        EXPECT_EQ(mg()->freeCells, 25) << k.what;
    }
}

TEST_F(MiniGameTest, WithoutTheCoinsACommodityOnlySaysSoAndCanBeTappedAgain) {
    marketOf(100, 100, 4);
    game->commodityPopInterval = 100;
    game->gameText["commodity_no_money"] = "No money";
    game->playerCoins = 99;
    play();
    mg()->popCommodity(0);
    Commodity* c = mg()->commodities[0].get();
    stepFrames(1);
    // Refused taps must not pile up: after five of them the commodity is still on offer and the
    // message is there once.
    for (int i = 0; i < 5; ++i) touch(at(c));
    EXPECT_FALSE(c->bought);
    EXPECT_EQ(game->getPlayerCoins(), 99);
    EXPECT_TRUE(c->lossBanner->isVisible());
    EXPECT_EQ(c->messageLabel->getString(), "No money");
    // Exactly the price is enough, so the limit lies between 99 and 100 coins. The purchase also
    // has to clear the message left by the refusal.
    game->playerCoins = 100;
    touch(at(c));
    EXPECT_TRUE(c->bought);
    EXPECT_EQ(game->getPlayerCoins(), 0);
    EXPECT_FALSE(c->lossBanner->isVisible());
    EXPECT_FALSE(c->messageLabel->isVisible());
}

TEST_F(MiniGameTest, ThePlaysListHasEachCommodityOncePerFactoryWithItsTopPriceRaised) {
    // Two fruit factories raise the apples' 100 by 10 % to 110 and put them in the list twice. The
    // single snack factory leaves the potatoes at 30, although their percent is 20. The lowest
    // price is not raised.
    game->commodities = {commodity("fruit_factory", "apples.png", 5, 100, 4, 10),
                         commodity("snack_factory", "potatoes.png", 10, 30, 4, 20)};
    standing(Factory::create(), "fruit_factory", Vec2(30, 30), CONSTRUCTED, 1);
    standing(Factory::create(), "fruit_factory", Vec2(40, 40), CONSTRUCTED, 2);
    standing(Factory::create(), "snack_factory", Vec2(50, 50), CONSTRUCTED, 3);
    play();
    // A multiset, since the repeated apples are part of what is checked and a set would merge
    // them.
    std::multiset<std::string> seen;
    for (const auto& c : mg()->playCommodities) {
        seen.insert(c.imageName + ":" + std::to_string(c.maxPrice));
        EXPECT_EQ(c.minPrice, c.imageName == "apples.png" ? 5 : 10);
    }
    EXPECT_EQ(seen, (std::multiset<std::string>{"apples.png:110", "apples.png:110", "potatoes.png:30"}));
}

TEST_F(MiniGameTest, WithNoCommodityOnTheMarketNothingPopsAndNoCellIsTaken) {
    game->commodities.clear();
    play();
    // Time for about ten pops at an interval of 2 s. An attempt that took a cell before finding
    // nothing to put there would show in the count of free cells.
    stepSeconds(20);
    EXPECT_TRUE(mg()->commodities.empty());
    EXPECT_EQ(mg()->freeCells, 25);
}

// ---------------------------------------------------------------- power-ups

TEST_F(MiniGameTest, WithNoPowerUpChosenNonePopsAndEachChosenKindIsTheOnlyOne) {
    marketOf(100, 200, 4);
    play();
    // Forty seconds hold several pop times at an interval of 10 s. The board is checked on every
    // frame because a power-up leaves again after a short stay.
    for (int f = 0; f < 40 * 60; ++f) {
        stepFrames(1);
        ASSERT_TRUE(mg()->boardPowerUps.empty()) << "frame " << f;
    }
    // The first play has to be closed before the next, since opening the minigame while one is
    // running does nothing.
    m->closeMiniGame();

    PowerUps p;
    p.extraTime = true;
    play(p);
    std::set<int> kinds;
    int seen = 0;
    for (int f = 0; f < 40 * 60; ++f) {
        stepFrames(1);
        // Gathers all the kinds seen over the 40 s. The count taken beside it makes sure that
        // something did pop, since a set of kinds alone says nothing about how many were on the
        // board.
        for (const auto& u : mg()->boardPowerUps) kinds.insert(u->kind);
        seen = std::max<int>(seen, static_cast<int>(mg()->boardPowerUps.size()));
    }
    EXPECT_EQ(kinds, std::set<int>{POWERUP_EXTRA_TIME});
    EXPECT_GE(seen, 1);
}

TEST_F(MiniGameTest, AMultiplierRunsForItsTimeWithItsRingAndExtraTimeEndsItHalfASecondLater) {
    marketOf(100, 200, 4);
    game->commodityPopInterval = 100;
    PowerUps p;
    p.extraTime = p.multiplier2 = true;
    play(p);
    // Replaces the two chosen kinds, so the random draw can give nothing but x2. The same is done
    // below for the extra time.
    mg()->availablePowerUps = {POWERUP_MULTIPLIER_2X};
    mg()->popPowerUp(0);
    ASSERT_EQ(mg()->boardPowerUps.size(), 1u);
    PowerUp* x2 = mg()->boardPowerUps[0].get();
    EXPECT_EQ(x2->kind, POWERUP_MULTIPLIER_2X);
    stepFrames(1);
    touch(at(x2));
    touch(at(x2));  // a second tap while it shrinks does nothing more
    EXPECT_EQ(mg()->multiplierState, POWERUP_MULTIPLIER_2X);
    ASSERT_NE(mg()->powerUpRing, nullptr);
    // The ring hangs in a layer of the HUD and not in the minigame, so it does not go away by
    // itself with the minigame's node.
    EXPECT_EQ(mg()->powerUpRing->getParent(), hud->layer("powerupLayer"));
    EXPECT_EQ(mg()->powerUpRing->getPosition(), hud->powerUpIndicator(POWERUP_MULTIPLIER_2X)->getPosition());
    // Half of the 8 s that x2 runs, so the ring has to stand at about 50 %.
    stepSeconds(4);
    EXPECT_NEAR(mg()->powerUpRing->getPercentage(), 50, 2);
    EXPECT_TRUE(mg()->boardPowerUps.empty());
    EXPECT_EQ(mg()->freeCells, 25);

    // Extra time while x2 runs: the time is added, its short ring replaces x2's and ends it.
    const int left = mg()->timeLeft;
    mg()->availablePowerUps = {POWERUP_EXTRA_TIME};
    mg()->popPowerUp(0);
    PowerUp* watch = mg()->boardPowerUps[0].get();
    stepFrames(1);
    touch(at(watch));
    touch(at(watch));
    // Tapped twice and added once: 10 seconds more and not 20.
    EXPECT_EQ(mg()->timeLeft, left + 10);
    EXPECT_EQ(hud->timer->getString(), Utility::convertToTime(left + 10));
    EXPECT_EQ(mg()->ringKind, POWERUP_EXTRA_TIME);
    EXPECT_EQ(mg()->powerUpRing->getPosition(), hud->powerUpIndicator(POWERUP_EXTRA_TIME)->getPosition());
    EXPECT_EQ(hud->layer("powerupLayer")->getChildByName("powerUpRing"), mg()->powerUpRing) << "one ring only";
    EXPECT_EQ(mg()->multiplierState, POWERUP_MULTIPLIER_2X);
    // The extra time's ring lasts half a second, or 30 frames, and 29 and 31 lie on either side of
    // that. Left alone, x2 would have had about 4 s to go.
    stepFrames(29);
    EXPECT_EQ(mg()->multiplierState, POWERUP_MULTIPLIER_2X);
    stepFrames(2);
    EXPECT_EQ(mg()->multiplierState, MULTIPLIER_NONE);
    EXPECT_EQ(mg()->powerUpRing, nullptr);
    EXPECT_EQ(hud->layer("powerupLayer")->getChildByName("powerUpRing"), nullptr);
}

TEST_F(MiniGameTest, AnUntappedPowerUpLeavesAfterItsStayAndTheX2EndsAfterItsDuration) {
    marketOf(100, 200, 4);
    game->commodityPopInterval = 100;
    PowerUps p;
    p.multiplier2 = true;
    play(p);
    mg()->popPowerUp(0);
    PowerUp* left = mg()->boardPowerUps[0].get();
    // An untapped power-up stays for 180 frames, or 3 s. The 8 s that SetUp puts in
    // powerUpStayTime is how long the multiplier runs after the tap, as the second half of this
    // test shows.
    stepFrames(179);
    EXPECT_FALSE(left->removed);
    stepFrames(1);
    EXPECT_TRUE(left->removed);
    stepSeconds(0.25);
    EXPECT_TRUE(mg()->boardPowerUps.empty());
    EXPECT_EQ(mg()->freeCells, 25);

    mg()->popPowerUp(0);
    stepFrames(1);
    touch(at(mg()->boardPowerUps[0].get()));
    // Counted from the tap and not from the pop: the multiplier holds through frame 479 and ends
    // on frame 480.
    stepFrames(8 * 60 - 1);
    EXPECT_EQ(mg()->multiplierState, POWERUP_MULTIPLIER_2X);
    stepFrames(1);
    EXPECT_EQ(mg()->multiplierState, MULTIPLIER_NONE);
    EXPECT_EQ(mg()->powerUpRing, nullptr);
}

// ---------------------------------------------------------------- milestones and results

TEST_F(MiniGameTest, ASeededPlayWithScriptedTapsEndsToTheCoin) {
    marketOf(100, 200, 4);
    // Three scores around the profit of 50 that the taps below make: one under it, one equal and
    // one above.
    game->certificates = {cert("c30", 30), cert("c50", 50), cert("c60", 60)};
    game->playerCoins = 1000;
    const int xp = game->getPlayerXP();
    play();
    EXPECT_EQ(dynamic_cast<Label*>(hud->member("milestoneText1"))->getString(), "30");
    EXPECT_EQ(dynamic_cast<Label*>(hud->member("milestoneText3"))->getString(), "60");
    // The bar has five places and there are three certificates, so the places left over have empty
    // texts.
    EXPECT_EQ(dynamic_cast<Label*>(hud->member("milestoneText4"))->getString(), "");
    EXPECT_FALSE(milestoneReached(1));

    Commodity* a = nextCommodity();
    ASSERT_NE(a, nullptr);
    // One second after the pop the price is half way up, and a second later it is at the top.
    // Buying at 150 and selling at 200 makes the profit of exactly 50.
    stepFrames(60);
    touch(at(a));  // 150
    EXPECT_EQ(game->getPlayerCoins(), 850);
    stepFrames(60);
    touch(at(a));  // 200
    EXPECT_EQ(game->getPlayerCoins(), 1050);
    EXPECT_EQ(MiniGame::totalProfit, 50);
    EXPECT_TRUE(milestoneReached(1));
    EXPECT_TRUE(milestoneReached(2)) << "reached at 50";
    EXPECT_FALSE(milestoneReached(3));

    // Bought and never sold: lost with its coins when the clock runs out.
    Ptr<Commodity> b = mg()->commodities.back();  // held: tapped again after the end
    // Two seconds have passed since the first one popped, so the next is on the board and last in
    // the list.
    ASSERT_NE(b, a);
    stepFrames(60);
    touch(at(b));
    EXPECT_TRUE(b->bought);
    // The cost is taken at the tap. The end of the play neither pays it back nor sells the
    // commodity at its last price.
    EXPECT_EQ(game->getPlayerCoins(), 1050 - b->buyPrice);
    const int coinsAtEnd = game->getPlayerCoins();
    endPlay();
    ASSERT_NE(mg(), nullptr);
    EXPECT_TRUE(mg()->commodities.empty());
    EXPECT_EQ(mg()->freeCells, 25);
    EXPECT_EQ(game->getPlayerCoins(), coinsAtEnd);
    EXPECT_EQ(mg()->unlockedCertificates, std::vector<std::string>{"c30"}) << "50 is not above 50";
    EXPECT_TRUE(game->findCertificate("c30")->unlocked);
    EXPECT_FALSE(game->findCertificate("c50")->unlocked);
    // 20 XP for the one certificate. The 5 XP of the play itself are not in yet, as they come when
    // the minigame is closed.
    EXPECT_EQ(game->getPlayerXP(), xp + 20);
    EXPECT_TRUE(game->isPopupOpen(expectedResult(true)));
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT COUNT(*) FROM Certificates WHERE CertId = 'c30'"), "1");

    // After the end no tap trades.
    touch(at(b));
    EXPECT_EQ(game->getPlayerCoins(), coinsAtEnd);
    m->closeMiniGame();
    EXPECT_EQ(game->getPlayerXP(), xp + 25) << "and the play's own XP when it closes";
}

TEST_F(MiniGameTest, TheSameSeedMakesTheSameBoard) {
    marketOf(100, 200, 4);
    // Plays from the start and notes the cells of the first six commodities. It closes the play at
    // the end, or the second call would go on with the same board.
    auto cells = [this] {
        std::vector<std::pair<int, int>> out;
        play();
        for (int i = 0; i < 6; ++i)
            if (Commodity* c = nextCommodity()) out.emplace_back(c->cell.col, c->cell.row);
        m->closeMiniGame();
        return out;
    };
    MiniGame::seedRandom(42);
    const auto first = cells();
    // The generator is shared by all plays and has moved on during the first one, so it has to be
    // set back for the second.
    MiniGame::seedRandom(42);
    EXPECT_EQ(cells(), first);
    // Two empty lists would also be equal, so the number of pops is checked as well.
    ASSERT_EQ(first.size(), 6u);
    MiniGame::seedRandom(43);
    EXPECT_NE(cells(), first);
}

TEST_F(MiniGameTest, AProfitEqualToAScoreDoesNotUnlockItAndOneCoinMoreDoes) {
    struct Case {
        int profit;
        bool unlocked;
    };
    // The bar and the certificate use different limits: a milestone is reached at its score, and
    // the certificate needs more than that. At 50 the bar shows it and nothing is won, while at 51
    // both happen.
    for (Case k : {Case{50, false}, Case{51, true}}) {
        // A new list for each round, so a certificate won in one is locked again in the other.
        game->certificates = {cert("c50", 50)};
        play();
        MiniGame::addProfit(k.profit);
        EXPECT_TRUE(milestoneReached(1)) << k.profit;
        // The next tick of the clock ends the play, which saves stepping through a whole minute.
        mg()->timeLeft = 1;
        endPlay();
        EXPECT_EQ(game->findCertificate("c50")->unlocked, k.unlocked) << k.profit;
        EXPECT_TRUE(game->isPopupOpen(expectedResult(k.unlocked))) << k.profit;
        if (!k.unlocked) {
            auto* box = dynamic_cast<Label*>(game->popupFor(MONEY_EARNED_POPUP)->findByName("moneyEarnedText"));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->getString(), "You made a profit of 50 coins.");
        }
        game->hidePopUp();
        m->closeMiniGame();
    }
}

TEST_F(MiniGameTest, EachCertificateWonIsAQuestEvent) {
    game->certificates = {cert("c30", 30), cert("c50", 50)};
    auto* q = new QuestManager::Quest;
    q->questId = 7;
    q->questType = QUEST_CERTIFICATE;
    q->targetId = "c50";
    q->isActive = true;
    m->questManager->addQuest(q);
    play();
    // 51 is above both scores, so two certificates are won. The quest asks for the second of them,
    // so it completes only if the event is sent for more than the first.
    MiniGame::addProfit(51);
    mg()->timeLeft = 1;
    endPlay();
    EXPECT_TRUE(q->isCompleted);
    EXPECT_EQ(m->questManager->completedCount, 1);
}

TEST_F(MiniGameTest, WhileATutorialPageShowsACertificateReachedStaysLockedAndTheTutorialGoesOn) {
    struct Case {
        int profit;
        int stepAfter;
    };
    // A play that reaches the score moves the tutorial from step 20 to 21. One that falls short
    // sends it back to step 9, to play again.
    for (Case k : {Case{31, 21}, Case{10, 9}}) {
        game->certificates = {cert("c30", 30)};
        game->tutorialStep = 20;
        m->initTutorial();
        // Any child counts as a page, and it is the page on the screen, not the step number alone,
        // that keeps the certificate locked.
        m->tutorialScreen->addChild(Sprite::create().get());  // a page on the screen
        ASSERT_TRUE(m->tutorialScreen->isShowingPage());
        play();
        MiniGame::addProfit(k.profit);
        mg()->timeLeft = 1;
        endPlay();
        EXPECT_FALSE(game->findCertificate("c30")->unlocked) << k.profit;
        // Here the certificate is in the list of those reached but is neither unlocked nor written
        // to the database. The other case has no minigame left to ask.
        if (k.profit > 30)
            EXPECT_EQ(mg()->unlockedCertificates.size(), 1u);
        else
            EXPECT_EQ(mg(), nullptr) << "back at step 9 the ended play is closed, so that the next can start";
        EXPECT_EQ(game->tutorialStep, k.stepAfter) << k.profit;
        EXPECT_TRUE(game->openPopups().empty()) << "the tutorial takes over";
        EXPECT_EQ(sqlOne(workingCopy(), "SELECT COUNT(*) FROM Certificates"), "0");
        m->closeMiniGame();
        // The next round makes its own tutorial screen, so this one and its page must not stay in
        // the scene.
        m->tutorialScreen->removeFromParent();
        m->tutorialScreen = nullptr;
    }
}

TEST_F(MiniGameTest, TheBarMovesByMilestoneAndTheNextGroupOfFiveFollows) {
    std::vector<GameClass::CertificateStruct> certs;
    for (int i = 1; i <= 7; ++i) certs.push_back(cert("c" + std::to_string(i), 100 * i));
    game->certificates = certs;
    game->certificates[0].unlocked = true;  // won before: not on the bar
    play();
    // Seven certificates less the one won before leaves scores from 200 to 700. The bar takes five
    // of them at a time, so 700 waits for the second group.
    EXPECT_EQ(MiniGame::availMileStones.size(), 6u);
    EXPECT_EQ(dynamic_cast<Label*>(hud->member("milestoneText1"))->getString(), "200");
    EXPECT_EQ(dynamic_cast<Label*>(hud->member("milestoneText5"))->getString(), "600");
    EXPECT_NE(hud->layer("milestoneLayer1")->getChildByTag(MiniGame::kMilestonePictureTag), nullptr);

    // Waits for the bar to finish moving and then rounds to the nearest whole percent.
    auto bar = [this] {
        stepSeconds(0.3);
        return static_cast<int>(hud->moneyBarProgress->getPercentage() + 0.5f);
    };
    MiniGame::addProfit(100);
    EXPECT_EQ(bar(), 10) << "half way to the first milestone's 20 %";
    MiniGame::addProfit(100);
    EXPECT_TRUE(milestoneReached(1));
    EXPECT_FALSE(milestoneReached(2));
    // 200 * 40 / 300 is 26.67, which the rounding above would turn into 27. Reading 26 shows that
    // the percentage itself is cut to a whole number.
    EXPECT_EQ(bar(), 26) << "200 of the second milestone's 300 at 40 %";
    // One sale past the group's last: the first five pop, the sixth is loaded alone.
    MiniGame::addProfit(450);
    // The profit is now 200 + 450 = 650, beyond all five scores up to 600. One call has to pass
    // over several milestones and also change the group, and 700 moves into the first place.
    EXPECT_EQ(MiniGame::milesCounter, 1);
    EXPECT_EQ(dynamic_cast<Label*>(hud->member("milestoneText1"))->getString(), "700");
    EXPECT_EQ(dynamic_cast<Label*>(hud->member("milestoneText2"))->getString(), "");
    EXPECT_FALSE(milestoneReached(1));
    EXPECT_EQ(MiniGame::targetMilesCounter, 5);
    // 750 is above the last score of 700, so no milestone is left to aim at and the bar stays
    // full.
    MiniGame::addProfit(100);
    EXPECT_TRUE(MiniGame::mileStonesCompleted);
    EXPECT_EQ(bar(), 100);
    MiniGame::addProfit(5);
    EXPECT_EQ(MiniGame::totalProfit, 755) << "the play's profit still counts past the last milestone";
    mg()->timeLeft = 1;
    endPlay();
    // Every score from 200 to 700 is below the final 755. The first certificate is absent because
    // it was unlocked before the play began.
    EXPECT_EQ(mg()->unlockedCertificates, (std::vector<std::string>{"c2", "c3", "c4", "c5", "c6", "c7"}));
}

TEST_F(MiniGameTest, WithNoCertificateLeftTheBarStaysEmptyAndProfitStillAdds) {
    game->certificates = {cert("c1", 10)};
    // The only certificate is already won, so the bar has nothing to show. Adding profit then has
    // no milestone to compare with, and the total still has to grow.
    game->certificates[0].unlocked = true;
    play();
    MiniGame::addProfit(40);
    EXPECT_EQ(MiniGame::totalProfit, 40);
    EXPECT_EQ(dynamic_cast<Label*>(hud->member("milestoneText1"))->getString(), "");
    mg()->timeLeft = 1;
    endPlay();
    EXPECT_TRUE(mg()->unlockedCertificates.empty());
    EXPECT_TRUE(game->isPopupOpen(MONEY_EARNED_POPUP));
}

TEST_F(MiniGameTest, AWonCertificateIsKeptAcrossARestartAndItsProductCanBeResearched) {
    const std::string catalogue =
        "INSERT INTO ShopResearchCenters VALUES ('Tea Lab', 'tea_rnd', 100, 1, 1, 10, 5, 4, 4, 60, 1, '0', 50, 6);"
        "INSERT INTO Product VALUES "
        "('green_tea_product', 'Green Tea', 'green_tea.png', 'tea_rnd', 100, 4, 10, 2, 90, 5, 'green_tea_cert', 3, 1, "
        "10, 1, 120, 12, 7, 2, 1, 30),"
        "('black_tea_product', 'Black Tea', 'black_tea.png', 'tea_rnd', 200, 6, 13, 2, 600, 5, 'black_tea_cert', 3, "
        "1, 10, 1, 120, 12, 7, 2, 1, 60);"
        "INSERT INTO LevelUpData VALUES (1, 0), (2, 100000);"
        "INSERT INTO PlayerHUD VALUES (1, 500, 0, 5, 50, 0, 0, 1);"
        "INSERT INTO UniqueCounters VALUES ('allBuildingCounter', 1, 0);"
        "INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
        "(101, 'tea_rnd', 5060, -1, 'CONSTRUCTED', 0, '0', 0);";
    reloadFrom(catalogue);
    game->tutorialStep = 40;
    // A short play, because here it runs to its own end and timeLeft is not touched.
    game->miniGamePlayTime = 5;
    game->commodityPopInterval = 2;
    play();
    // Enough for the green tea's certificate and not for the black tea's, so the restart has one
    // of each to bring back.
    MiniGame::addProfit(31);
    endPlay();
    ASSERT_TRUE(game->findCertificate("green_tea_cert")->unlocked);
    // Written when the play ended, not when it closes: a kill now keeps it.
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT CertId, ResearchDone FROM Certificates"), "green_tea_cert|0");

    shutDownGame();
    // The shutdown made the fixture's pointers to the scene, the game and the HUD useless. All
    // three are fetched again before anything else uses them.
    m = MainClass::getInstance();
    director->runWithScene(m);
    GameComposition parts;
    parts.notices = true;
    parts.clouds = false;
    game = m->composeGame(parts);
    hud = m->hud;
    // Reads the saved data again from the same working copy, so an unlocked certificate can come
    // only from the row written at the end of the play.
    game->parseGameData();
    game->tutorialStep = 40;
    EXPECT_TRUE(game->findCertificate("green_tea_cert")->unlocked);
    EXPECT_FALSE(game->findCertificate("black_tea_cert")->unlocked);

    game->showPopUp(RESEARCH_POPUP);
    auto* screen = dynamic_cast<ResearchPopup*>(game->popupFor(RESEARCH_POPUP));
    ASSERT_NE(screen, nullptr);
    screen->getResearchInfo("tea_rnd", 101);
    // A button that was never made counts as not shown, so the checks below need no null tests of
    // their own.
    auto shownIn = [screen](const std::string& name) {
        Node* n = screen->findByName(name);
        return n && n->isVisible();
    };
    // The first product has its certificate and offers research for coins, with no way left to go
    // and win it. The second one still asks for its certificate.
    EXPECT_TRUE(shownIn("researchCoinButton0"));
    EXPECT_FALSE(shownIn("certButton0"));
    EXPECT_FALSE(shownIn("minigameButton0"));
    EXPECT_TRUE(shownIn("certButton1"));
}

// ---------------------------------------------------------------- what no tap can break

TEST_F(MiniGameTest, ATapStormBuysOnceAndSellsOnce) {
    marketOf(100, 200, 4);
    game->commodityPopInterval = 100;
    game->playerCoins = 500;
    play();
    mg()->popCommodity(0);
    Ptr<Commodity> c = mg()->commodities[0];  // held: tapped after it has left the board
    stepFrames(1);
    const int price = c->wholePrice();
    // Many taps between two frames: the first buys, the second sells at the same price.
    for (int i = 0; i < 40; ++i) touch(at(c));
    // From the third tap on nothing happens. Buying again after the sale would have left the
    // commodity unsold or the coins different from 500.
    EXPECT_TRUE(c->sold);
    EXPECT_EQ(game->getPlayerCoins(), 500);
    EXPECT_EQ(c->buyPrice, price);
    EXPECT_EQ(c->salePrice, price);
    // And a storm over the frames of its shrink and result.
    for (int f = 0; f < 90; ++f) {
        // 90 frames are 1.5 s, which covers the shrink, the result and the removal.
        for (int i = 0; i < 3; ++i) touch(at(c));
        stepFrames(1);
        ASSERT_EQ(game->getPlayerCoins(), 500) << f;
        // A usable cell is either free or holds one piece on the board, so the two numbers add up
        // to 25 on every frame, including the one where the commodity goes.
        ASSERT_EQ(mg()->freeCells + static_cast<int>(mg()->commodities.size()), 25) << f;
    }
    EXPECT_TRUE(mg()->commodities.empty());
}

TEST_F(MiniGameTest, ALeavingCommodityCannotBeBought) {
    marketOf(100, 200, 4);
    game->commodityPopInterval = 100;
    game->playerCoins = 500;
    play();
    mg()->popCommodity(0);
    Commodity* c = mg()->commodities[0].get();
    // The whole 4 s of its stay. It is marked as removed but is still on the board, shrinking, so
    // the touch below does land on it.
    stepSeconds(4);
    ASSERT_TRUE(c->removed);
    touch(at(c));
    EXPECT_FALSE(c->bought);
    EXPECT_EQ(game->getPlayerCoins(), 500) << "no coins paid for a commodity that is going";
    stepSeconds(0.3);
    EXPECT_EQ(mg()->freeCells, 25);
}

TEST_F(MiniGameTest, ATapJustBeforeTheLastTickSellsAndOneJustAfterItDoesNothing) {
    // Equal limits fix the price at 100, so the sale is worth the same in whichever frame it
    // happens.
    marketOf(100, 100, 4);
    game->commodityPopInterval = 100;
    game->playerCoins = 500;
    for (bool before : {true, false}) {
        play();
        int sinceStart = 0;  // the clock ticks every 60 frames from the start
        mg()->popCommodity(0);
        Ptr<Commodity> c = mg()->commodities[0];  // held: tapped after the end
        stepFrames(1);
        ++sinceStart;
        touch(at(c));
        ASSERT_TRUE(c->bought);
        const int coins = game->getPlayerCoins();
        // Stops one frame before a tick, so the end of the play falls exactly on the next step.
        // The tap can then be placed on either side of it with no frame in between.
        while (sinceStart % 60 != 59) {
            stepFrames(1);
            ++sinceStart;
        }
        mg()->timeLeft = 1;  // the next frame's tick is the last
        if (before) touch(at(c));
        stepFrames(1);
        ASSERT_EQ(mg()->phase(), MiniGame::PHASE_ENDED) << before;
        if (!before) {
            touch(at(c));
            touch(Vec2(640, 360));
        }
        // The purchase is already in the noted coins. The tap before the tick brings its 100 back,
        // and after the tick the commodity is lost and the coins do not move.
        EXPECT_EQ(game->getPlayerCoins(), before ? coins + 100 : coins) << before;
        EXPECT_TRUE(mg()->commodities.empty());
        EXPECT_EQ(mg()->freeCells, 25);
        game->hidePopUp();
        m->closeMiniGame();
    }
}

TEST_F(MiniGameTest, RandomTapsThroughAWholePlayKeepCoinsAndCellsRight) {
    marketOf(10, 60, 4);
    game->commodities.push_back(commodity("fruit_factory", "oranges.png", 20, 90, 5));
    game->commodityPopInterval = 1;
    game->powerUpPopInterval = 3;
    game->playerCoins = 300;
    PowerUps all;
    all.extraTime = all.multiplier15 = all.multiplier2 = all.multiplier25 = true;
    MiniGame::seedRandom(2024);
    play(all);
    // The taps have their own generator. Drawing them from the minigame's would change the board
    // with every tap, and the seeds would no longer describe the play.
    std::mt19937 taps(99);
    int frames = 0;
    // A limit of 200 s, far above the minute plus some extra time, in case the clock never runs
    // out.
    while (mg()->phase() == MiniGame::PHASE_RUNNING && frames < 200 * 60) {
        if (frames % 4 == 0) {
            std::vector<Node*> pieces;
            for (const auto& c : mg()->commodities) pieces.push_back(c.get());
            for (const auto& u : mg()->boardPowerUps) pieces.push_back(u.get());
            if (!pieces.empty()) {
                Node* target = pieces[taps() % pieces.size()];
                const int coins = game->getPlayerCoins();
                auto* c = dynamic_cast<Commodity*>(target);
                // Noted before the touch, since the change of these flags is what tells a purchase
                // from a sale.
                const bool wasBought = c && c->bought, wasSold = c && c->sold;
                touch(at(target));
                // Three outcomes: a purchase costs its buying price, a sale brings its sale price,
                // and anything else leaves the coins alone. The last covers power-ups, refused
                // purchases and pieces that are leaving.
                if (c && !wasBought && c->bought) EXPECT_EQ(game->getPlayerCoins(), coins - c->buyPrice);
                else if (c && wasBought && !wasSold && c->sold) EXPECT_EQ(game->getPlayerCoins(), coins + c->salePrice);
                else EXPECT_EQ(game->getPlayerCoins(), coins);
            }
        }
        stepFrames(1);
        ++frames;
        ASSERT_GE(game->getPlayerCoins(), 0) << frames;
        // freeCells is kept up to date as cells are taken and given back, and countFreeCells looks
        // at the grid. They drift apart as soon as a cell is freed twice or not at all.
        ASSERT_EQ(mg()->freeCells, mg()->countFreeCells()) << frames;
        ASSERT_EQ(mg()->freeCells + static_cast<int>(mg()->commodities.size() + mg()->boardPowerUps.size()), 25) << frames;
    }
    EXPECT_EQ(mg()->phase(), MiniGame::PHASE_ENDED);
    // A play without extra time ends after 3600 frames, so more than that means at least one extra
    // time was tapped and counted.
    EXPECT_GT(frames, 60 * 60) << "extra time made the play longer than a minute";
    EXPECT_EQ(mg()->freeCells, 25);
}

TEST_F(MiniGameTest, PauseFreezesTheClockThePricesThePoppingAndTheTaps) {
    marketOf(100, 200, 4);
    game->playerCoins = 500;
    PowerUps p;
    p.multiplier2 = true;
    play(p);
    Commodity* c = nextCommodity();
    ASSERT_NE(c, nullptr);
    stepFrames(3);  // in the middle of growing
    mg()->availablePowerUps = {POWERUP_MULTIPLIER_2X};
    mg()->popPowerUp(0);
    PowerUp* x2 = mg()->boardPowerUps.back().get();
    stepFrames(1);
    touch(at(x2));
    ASSERT_EQ(mg()->multiplierState, POWERUP_MULTIPLIER_2X);

    mg()->paused = true;
    // The values are noted after a first paused frame, so they are compared with nothing but other
    // paused frames.
    stepFrames(1);
    const int time = mg()->timeLeft, ticks = c->tickCount;
    const float scale = c->getScale(), ring = mg()->powerUpRing->getPercentage();
    const size_t onBoard = mg()->commodities.size();
    // Long enough for everything to show if it still ran: the commodity's 4 s, the multiplier's 8
    // s and about fifteen pops.
    stepSeconds(30);
    EXPECT_EQ(mg()->timeLeft, time);
    EXPECT_EQ(c->tickCount, ticks);
    EXPECT_FLOAT_EQ(c->getScale(), scale);
    EXPECT_FALSE(c->removed) << "its stay waits too";
    EXPECT_EQ(mg()->commodities.size(), onBoard);
    EXPECT_EQ(mg()->multiplierState, POWERUP_MULTIPLIER_2X);
    EXPECT_FLOAT_EQ(mg()->powerUpRing->getPercentage(), ring);
    touch(at(c));
    EXPECT_FALSE(c->bought);
    EXPECT_EQ(game->getPlayerCoins(), 500);

    mg()->paused = false;
    // Time for one tick of the clock but not two, and for the growing that the pause interrupted
    // to reach full size.
    stepSeconds(1.1);
    EXPECT_EQ(mg()->timeLeft, time - 1);
    EXPECT_GT(c->tickCount, ticks);
    EXPECT_FLOAT_EQ(c->getScale(), 1.0f);
    touch(at(c));
    EXPECT_TRUE(c->bought);
}

TEST_F(MiniGameTest, TheQuitQuestionPausesTheCountdownToo) {
    marketOf(100, 200, 4);
    m->initMiniGame(PowerUps{});
    stepSeconds(1);
    // The back key asks whether to quit, and the question sets the pause.
    director->getTouchDispatcher()->dispatchBackKey();
    ASSERT_TRUE(mg()->paused);
    stepSeconds(10);
    EXPECT_EQ(mg()->phase(), MiniGame::PHASE_COUNTDOWN);
    mg()->paused = false;
    game->hidePopUp();
    // With the second before the pause this makes 3.5 s, just over the 3.4 s of the countdown. It
    // has to go on from where it stopped, since starting again would need longer.
    stepSeconds(2.5);
    EXPECT_EQ(mg()->phase(), MiniGame::PHASE_RUNNING);
}

TEST_F(MiniGameTest, OnePlayAtATimeAndOneCloseIsOnePlaysXp) {
    marketOf(100, 200, 4);
    const int xp = game->getPlayerXP();
    play();
    MiniGame* first = mg();
    m->initMiniGame(PowerUps{});
    EXPECT_EQ(mg(), first) << "a second start leaves the running play alone";
    int games = 0;
    // Counts the minigames in the scene, because the pointer could still be the first one while a
    // second hung there as well.
    for (const auto& child : m->getChildren()) games += dynamic_cast<MiniGame*>(child.get()) != nullptr;
    EXPECT_EQ(games, 1);
    m->closeMiniGame();
    // The second close finds no minigame and returns without giving XP, so the total goes up by 5
    // and not by 10.
    m->closeMiniGame();
    EXPECT_EQ(game->getPlayerXP(), xp + 5);
}

TEST_F(MiniGameTest, ClosingInTheMiddleOfAPlayLeavesNothingOfItOnTheHud) {
    marketOf(100, 200, 4);
    game->certificates = {cert("c30", 30)};
    PowerUps p;
    p.multiplier2 = true;
    play(p);
    nextCommodity();
    mg()->popPowerUp(0);
    stepFrames(1);
    touch(at(mg()->boardPowerUps[0].get()));
    ASSERT_NE(mg()->powerUpRing, nullptr);
    m->closeMiniGame();
    // Longer than the 8 s of the multiplier, so a timer that outlived the play would have fired by
    // now and could have put something back on the HUD.
    stepSeconds(10);
    EXPECT_EQ(hud->layer("powerupLayer")->getChildByName("powerUpRing"), nullptr);
    EXPECT_EQ(hud->mode, Hud::MODE_NORMAL);
    MiniGame::addProfit(100);  // a late call finds no play's milestones to move
    EXPECT_EQ(game->findCertificate("c30")->unlocked, false);
    // The next play starts clean.
    play();
    // The profit is static and outlives the minigame that made it, so a new play has to set it to
    // zero. The milestones are likewise read again from the certificates.
    EXPECT_EQ(MiniGame::totalProfit, 0);
    EXPECT_EQ(mg()->multiplierState, MULTIPLIER_NONE);
    EXPECT_EQ(dynamic_cast<Label*>(hud->member("milestoneText1"))->getString(), "30");
}

TEST_F(MiniGameTest, TheDumpShowsTheBoardWithPositionsAPressCanUse) {
    marketOf(100, 200, 4);
    play();
    Commodity* c = nextCommodity();
    ASSERT_NE(c, nullptr);
    const std::string json = StateDump::toJson();
    EXPECT_NE(json.find("\"minigame\":{\"phase\":\"running\""), std::string::npos) << json.substr(0, 400);
    // The cell is written as column and then row. The image and cell stand next to each other in
    // the text, so the search also ties this cell to this commodity.
    EXPECT_NE(json.find("\"image\":\"apples.png\",\"cell\":[" + std::to_string(c->cell.col) + "," +
                        std::to_string(c->cell.row) + "]"),
              std::string::npos);
    // The first commodity pops after 2 s, when the clock has gone from 60 to 58.
    EXPECT_NE(json.find("\"timeLeft\":58"), std::string::npos);
    m->closeMiniGame();
    // After closing, the key is still written, with null as its value, so a reader of the dump can
    // tell that no play is open.
    EXPECT_NE(StateDump::toJson().find("\"minigame\":null"), std::string::npos);
}
