// The two popups around the market game: the power-up popup (ticking, describing, paging,
// paying and starting the play, refusing it) and the certificate-unlock popup (its cards, its
// strip, closing the play), and the research screen's way into the play.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "buildings/Factory.h"
#include "buildings/ResearchCenter.h"
#include "minigame/MiniGame.h"
#include "minigame/MinigamePopup.h"
#include "ui/CertificateUnlockPopup.h"
#include "ui/ResearchPopup.h"

using namespace eng;

namespace {

// Pictures go in a screenshots folder beside the running test binary, found through the
// /proc/self/exe link. Where that link can't be read, ec is set and the current directory is used
// instead. The folder is created if missing; create_directories is called without an error code,
// so a failure there throws.
std::string shotPath(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path dir = (ec ? std::filesystem::current_path() : exe.parent_path()) / "screenshots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Products of two lines, each with its certificate; the tea lab stands on the map.
std::string product(const std::string& key, const std::string& line, int score) {
    // The certificate id is the key plus "_cert" and the laboratory is the line plus "_rnd", so
    // product("green_tea", "tea", 261) gives green_tea_cert under tea_rnd. The tests rely on both
    // forms. The pieces are joined into SQL unescaped, so a key or line must hold no quote.
    return "('" + key + "_product', '" + key + "', '" + key + ".png', '" + line + "_rnd', 100, 4, 10, 2, 90, 5, '" + key +
           "_cert', 3, 1, 10, 1, 120, 12, 7, 2, 1, " + std::to_string(score) + ")";
}
// The tests count on these rows: three tea and two fruit products give up to five certificate
// cards, the player starts with 1000 coins, and laboratory 101 is the one the research screen is
// opened for.
const std::string kCatalogue =
    "INSERT INTO Product VALUES " + product("green_tea", "tea", 261) + ", " + product("masala_chai", "tea", 288) + ", " +
    product("iced_tea", "tea", 316) + ", " + product("fruit_jam", "fruit", 60) + ", " +
    product("canned_peaches", "fruit", 90) + ";"
    "INSERT INTO LevelUpData VALUES (1, 0), (2, 100000);"
    "INSERT INTO PlayerHUD VALUES (1, 1000, 0, 5, 50, 0, 0, 1);"
    "INSERT INTO UniqueCounters VALUES ('allBuildingCounter', 1, 0);"
    "INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
    "(101, 'tea_rnd', 5060, -1, 'CONSTRUCTED', 0, '0', 0);";

// Opens the popups through the game, as the screens do, and drives them either by real touches
// (tapAt, flick) or by calling a button's action directly (pressIn). The direct way also reaches
// buttons that a finger could not.
class MinigamePopupTest : public HudFixture {
protected:
    // The skip leaves SetUp at once and the test body does not run, so nothing below it may be
    // needed for cleaning up. The texts are set after the catalogue is loaded, each different from
    // the others, so that a wrong key shows up as a wrong text.
    void SetUp() override {
        HudFixture::SetUp();
        if (!haveBuiltDatabase()) GTEST_SKIP() << "needs the built scene files and art";
        reloadFrom(kCatalogue);
        game->tutorialStep = 40;
        for (auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
                 {"commodity_no_money", "No money"},
                 {"powerup_title", "Power-ups"},
                 {"powerup_time_desc", "Adds time"},
                 {"powerup_1.5_desc", "Sales x1.5"},
                 {"powerup_2_desc", "Sales x2"},
                 {"powerup_2.5_desc", "Sales x2.5"},
                 {"certunlock_this", "You have won this certificate!"},
                 {"certunlock_these", "You have won these certificates!"},
                 {"research_rnd_notdone", "Needs its certificate"},
             })
            game->gameText[key] = text;
    }

    // So that a notice shown is a new one.
    void forgetNotice() {
        // Either the feedback or its label may be missing; then there is no old notice to clear.
        if (Feedback* f = main()->feedback)
            if (f->label) f->label->setString("");
    }
    // Gives null when the popup did not open or is of another type, so each caller asserts on the
    // result before using it.
    MinigamePopup* openPowerUps() {
        game->showPopUp(POWERUP_POPUP);
        return dynamic_cast<MinigamePopup*>(game->popupFor(POWERUP_POPUP));
    }
    // The names are one comma-separated string of certificate ids; profit is the number the popup
    // shows as coins won.
    CertificateUnlockPopup* openCertificates(const std::string& names, int profit = 0) {
        game->showPopUp(CERT_UNLOCK_POPUP, names, profit);
        return dynamic_cast<CertificateUnlockPopup*>(game->popupFor(CERT_UNLOCK_POPUP));
    }
    // Null for a null parent, for an unknown name and for a node that is not a button, so one
    // check by the caller covers the three.
    ControlButton* button(Node* in, const std::string& name) {
        return in ? dynamic_cast<ControlButton*>(in->findByName(name)) : nullptr;
    }
    // Runs the button's action without a touch, so visibility and position play no part. A failed
    // ASSERT in here leaves this helper, not the test that called it.
    void pressIn(Node* in, const std::string& name) {
        ControlButton* b = button(in, name);
        ASSERT_NE(b, nullptr) << name;
        b->activate();
    }
    // A copy as plain ints in box order, so that a test can compare the four ticks with one
    // literal: {0, 1, 0, 0} is box 1 alone.
    std::vector<int> chosen(const MinigamePopup* p) const { return {p->powerUpChosen.begin(), p->powerUpChosen.end()}; }
    // Where each box stands on the screen (its x).
    std::vector<float> boxXs(const MinigamePopup* p) const {
        std::vector<float> xs;
        for (ControlButton* b : p->boxes) xs.push_back(b->getPositionX());
        return xs;
    }
    // The real cards alone; the empty places are kept in emptyCards and are not counted here.
    std::vector<float> cardXs(const CertificateUnlockPopup* p) const {
        std::vector<float> xs;
        for (Node* c : p->cards) xs.push_back(c->getPositionX());
        return xs;
    }
    // Steps one frame first, so that the picture shows the popup as it is now and not as last
    // drawn. A failed save is reported but the test goes on.
    void shoot(const std::string& name) {
        director->stepFrame(true);
        std::string err;
        EXPECT_TRUE(director->getBackend()->saveScreenshot(shotPath(name), err)) << err;
    }
    // A flick of the finger across the strip, right to left (next page) or left to right.
    void flick(float fromX, float toX) {
        // The same touch id, 1, ties the three calls into one gesture, which passes through the
        // midpoint: from 1000 to 700 by way of 850. This returns one frame after the finger lifts,
        // so the caller must still step time for the slide to end.
        auto* d = director->getTouchDispatcher();
        d->touchesBegan({{1, Vec2(fromX, 290)}});
        stepFrames(2);
        d->touchesMoved({{1, Vec2((fromX + toX) / 2, 290)}});
        stepFrames(2);
        d->touchesEnded({{1, Vec2(toX, 290)}});
        stepFrames(1);
    }
};

// ---------------------------------------------------------------- the power-up popup

TEST_F(MinigamePopupTest, PlayPaysForTheTickedPowerUpsAndStartsThePlayWithThem) {
    // The prices behind the numbers: boxes 2 and 3 cost 1100 together, box 1 costs 400 and the
    // four cost 1800, which leaves 300 for box 0. The second case has exactly the price, so a
    // balance of 0 must be accepted; the last leaves 5000 - 1800 = 3200.
    const struct {
        const char* what;
        std::vector<int> ticked;  // box indexes
        int coins;
        bool starts;
        int coinsAfter;
    } cases[] = {
        {"nothing ticked plays for free", {}, 1000, true, 1000},
        {"x2 and x2.5 cost 1100", {2, 3}, 1100, true, 0},
        {"x2 and x2.5 with 1000 coins", {2, 3}, 1000, false, 1000},
        {"all four", {0, 1, 2, 3}, 5000, true, 3200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game->setPlayerCoins(c.coins);
        // The refused case leaves "No money" on the label, and the case after it expects an empty
        // notice.
        forgetNotice();
        MinigamePopup* p = openPowerUps();
        ASSERT_NE(p, nullptr);
        // Keeps the popup alive past its closing, because p is still read after Play has taken it
        // off the screen.
        Ptr<MinigamePopup> keep(p);
        for (int i : c.ticked) p->buy(p->checkBoxes[static_cast<size_t>(i)]);
        pressIn(p, "powerUpPlay");
        stepFrames(1);

        EXPECT_EQ(game->popupFor(POWERUP_POPUP), nullptr) << "Play closes it, refused or not";
        EXPECT_EQ(p->getParent(), nullptr);
        EXPECT_EQ(game->getPlayerCoins(), c.coinsAfter);
        // The payment must have reached the database by now as well, not just the count in memory.
        EXPECT_EQ(sqlOne(workingCopy(), "SELECT Coins FROM PlayerHUD"), std::to_string(c.coinsAfter));
        // An ASSERT, since the branch below goes through miniGame. It also shows that a refused
        // Play started nothing.
        ASSERT_EQ(m->miniGame != nullptr, c.starts);
        if (c.starts) {
            auto has = [&](int i) { return std::find(c.ticked.begin(), c.ticked.end(), i) != c.ticked.end(); };
            // A reference into the running play, so it has to be read before closeMiniGame.
            // Closing it also lets the next case start with no play under way.
            const PowerUps& got = m->miniGame->powerUps;
            EXPECT_EQ(got.extraTime, has(0));
            EXPECT_EQ(got.multiplier15, has(1));
            EXPECT_EQ(got.multiplier2, has(2));
            EXPECT_EQ(got.multiplier25, has(3));
            EXPECT_EQ(noticeText(), "");
            m->closeMiniGame();
        } else {
            EXPECT_EQ(noticeText(), "No money");
        }
    }
}

TEST_F(MinigamePopupTest, ACheckBoxTicksAndUnticksItsPowerUpAndTheBoxAlsoDescribesIt) {
    MinigamePopup* p = openPowerUps();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->titalText->getString(), "Power-ups");
    const std::string before = p->descText->getString();

    // The check box through a real tap: it ticks, then unticks; the description stays.
    ControlButton* check = p->checkBoxes[1];
    tapAt(centreOf(check));
    EXPECT_EQ(chosen(p), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(check->getTag(), 1);
    // The price of box 1 alone.
    EXPECT_EQ(p->totalCost(), 400);
    tapAt(centreOf(check));
    EXPECT_EQ(chosen(p), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(check->getTag(), 0);
    EXPECT_EQ(p->descText->getString(), before);

    // Each box, on its page: its own description, and its tick toggled as by its check box.
    const char* texts[] = {"Adds time", "Sales x1.5", "Sales x2", "Sales x2.5"};
    // The ticks were all cleared above, so one tap on each box must turn it on. Boxes 0 and 1 are
    // tapped on the first page, 2 and 3 after paging.
    for (int i = 0; i < MinigamePopup::kBoxCount; ++i) {
        SCOPED_TRACE(i);
        if (i == 2) {
            p->swipeCallBack(3);
            // The slide takes 0.2 s and a swipe during it is refused, so each page needs its wait
            // before the next swipe.
            stepSeconds(0.3);
            p->swipeCallBack(3);
            stepSeconds(0.3);
            ASSERT_EQ(p->firstVisibleBox(), 2);
        }
        tapAt(centreOf(p->boxes[static_cast<size_t>(i)]));
        EXPECT_EQ(p->descText->getString(), texts[i]);
        EXPECT_EQ(p->powerUpChosen[static_cast<size_t>(i)], 1);
        EXPECT_EQ(p->checkBoxes[static_cast<size_t>(i)]->getTag(), 1);
    }
    // 300 + 400 from the first page and 1100 from the last: ticks made on a page still count once
    // it is hidden.
    EXPECT_EQ(p->totalCost(), 1800);
    // A second tap on a box unticks it, and its check box agrees.
    tapAt(centreOf(p->boxes[3]));
    EXPECT_EQ(p->powerUpChosen[3], 0);
    // If the tap on the box had left the check box thinking it was ticked, this press would untick
    // again and the value would stay 0.
    p->buy(p->checkBoxes[3]);
    EXPECT_EQ(p->powerUpChosen[3], 1) << "the check box knew it was unticked";
}

TEST_F(MinigamePopupTest, ABoxOfAHiddenPageChangesNothing) {
    MinigamePopup* p = openPowerUps();
    ASSERT_NE(p, nullptr);
    const std::string before = p->descText->getString();
    // The first page shows boxes 0 and 1: box 2 is not on it, whoever asks.
    EXPECT_FALSE(p->boxes[2]->isVisible());
    // Called directly, past the touch handling, so it is the method itself that has to turn away a
    // hidden box.
    p->showDescText(p->boxes[2]);
    EXPECT_EQ(chosen(p), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(p->descText->getString(), before);

    // Two pages on, boxes 0 and 1 have slid left of the strip, over the popup's left half: a
    // finger there reaches neither them nor their check boxes.
    p->swipeCallBack(3);
    stepSeconds(0.3);
    p->swipeCallBack(3);
    stepSeconds(0.3);
    ASSERT_EQ(p->firstVisibleBox(), 2);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        ControlButton* box = p->boxes[static_cast<size_t>(i)];
        // Box 1 is the nearer of the two: it started at 933 and two pages of 201 bring it to 531.
        // The strip begins at 635.
        EXPECT_LT(box->getWorldBoundingBox().getMaxX(), 635) << "the box is off the strip";
        tapAt(centreOf(box));
        tapAt(centreOf(p->checkBoxes[static_cast<size_t>(i)]));
        p->showDescText(box);
    }
    EXPECT_EQ(chosen(p), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(p->descText->getString(), before);
}

TEST_F(MinigamePopupTest, PagingGoesOneBoxAtATimeAndStopsAtBothEnds) {
    MinigamePopup* p = openPowerUps();
    ASSERT_NE(p, nullptr);
    const std::vector<float> start = boxXs(p);
    // The boxes stand 201 apart and two fit on the strip, so the first page is boxes 0 and 1, at
    // 732 and 933.
    EXPECT_EQ(start, (std::vector<float>{732, 933, 1134, 1335}));

    // At the first page the previous page is refused, by arrow and by swipe.
    pressIn(p, "powerUpPrevious");
    // Direction 2 is the previous page and 3 the next.
    p->swipeCallBack(2);
    // Read before time is stepped: a refused page must not begin a slide at all. The positions
    // after the wait then confirm it.
    EXPECT_EQ(p->pagingState(), 0);
    stepSeconds(0.3);
    EXPECT_EQ(boxXs(p), start);

    // The next page: every box 201 to the left in 0.2 s; a press while it moves is refused.
    pressIn(p, "powerUpNext");
    EXPECT_EQ(p->pagingState(), 1);
    for (ControlButton* b : p->boxes) EXPECT_TRUE(b->isVisible()) << "every box shows while they slide";
    // Were this press accepted or saved up for later, the first visible box below would be 2 and
    // not 1.
    pressIn(p, "powerUpNext");
    stepSeconds(0.3);
    EXPECT_EQ(p->pagingState(), 0);
    EXPECT_EQ(p->firstVisibleBox(), 1);
    EXPECT_EQ(boxXs(p), (std::vector<float>{531, 732, 933, 1134}));
    // At rest just the first visible box and the one after it show.
    EXPECT_EQ(std::vector<bool>({p->boxes[0]->isVisible(), p->boxes[1]->isVisible(), p->boxes[2]->isVisible(),
                                 p->boxes[3]->isVisible()}),
              std::vector<bool>({false, true, true, false}));

    // A flick across the boxes (right to left) is the next page, and ticks nothing on its way.
    flick(1000, 700);
    stepSeconds(0.3);
    EXPECT_EQ(p->firstVisibleBox(), 2);
    EXPECT_EQ(chosen(p), (std::vector<int>{0, 0, 0, 0}));
    // The last page: nothing further, by arrow or swipe.
    p->swipeCallBack(3);
    pressIn(p, "powerUpNext");
    stepSeconds(0.3);
    EXPECT_EQ(p->firstVisibleBox(), 2);
    EXPECT_EQ(boxXs(p), (std::vector<float>{330, 531, 732, 933}));

    // And back: a flick the other way, then the arrow, to the first page.
    flick(700, 1000);
    stepSeconds(0.3);
    pressIn(p, "powerUpPrevious");
    stepSeconds(0.3);
    EXPECT_EQ(p->firstVisibleBox(), 0);
    EXPECT_EQ(boxXs(p), start);
}

TEST_F(MinigamePopupTest, CancelAndCloseLeaveWithoutPlayingOrPaying) {
    for (const char* name : {"powerUpCancel", "powerUpClose"}) {
        SCOPED_TRACE(name);
        MinigamePopup* p = openPowerUps();
        ASSERT_NE(p, nullptr);
        Ptr<MinigamePopup> keep(p);
        // Something is ticked on purpose: with no power-up chosen the price is nothing, and a
        // button that wrongly paid would go unnoticed.
        p->buy(p->checkBoxes[0]);
        pressIn(p, name);
        stepFrames(1);
        EXPECT_EQ(game->popupFor(POWERUP_POPUP), nullptr);
        // The strip must stop listening for touches on closing; a popup still held by someone
        // would otherwise go on taking swipes.
        EXPECT_FALSE(p->getStrip()->isTouchEnabled());
        EXPECT_EQ(m->miniGame, nullptr);
        EXPECT_EQ(game->getPlayerCoins(), 1000);
    }
}

// ---------------------------------------------------------------- the certificate-unlock popup

TEST_F(MinigamePopupTest, TheCertificateCardsShowTheWonCertificatesInOrderWithoutGaps) {
    // A card's picture lies under this folder, in a folder named after its product's line:
    // tea/green_tea.png for green_tea_cert.
    const std::string folder = Utility::recipeUnlockPath;
    const struct {
        const char* what;
        std::string names;
        std::vector<std::string> pictures;
        const char* text;
        int empty;
    } cases[] = {
        {"one", "fruit_jam_cert", {folder + "fruit/fruit_jam.png"}, "You have won this certificate!", 2},
        {"two of two lines", "green_tea_cert,fruit_jam_cert",
         {folder + "tea/green_tea.png", folder + "fruit/fruit_jam.png"}, "You have won these certificates!", 1},
        // Not a certificate of the game, and a certificate-like name with no product: no card, no gap.
        {"unknown names among them", "green_tea_cert,no_such_cert,,iced_tea_cert,fruit_cert",
         {folder + "tea/green_tea.png", folder + "tea/iced_tea.png"}, "You have won these certificates!", 1},
        {"five", "green_tea_cert,masala_chai_cert,iced_tea_cert,fruit_jam_cert,canned_peaches_cert",
         {folder + "tea/green_tea.png", folder + "tea/masala_chai.png", folder + "tea/iced_tea.png",
          folder + "fruit/fruit_jam.png", folder + "fruit/canned_peaches.png"},
         "You have won these certificates!", 0},
    };
    // A certificate record whose product the catalogue lacks.
    GameClass::CertificateStruct orphan;
    // Makes "fruit_cert" a known certificate, so its case tests the missing product and not an
    // unknown name. It is added once and stays for all the cases.
    orphan.certId = "fruit_cert";
    game->certificates.push_back(orphan);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CertificateUnlockPopup* p = openCertificates(c.names, 345);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->coinValue->getString(), "345");
        EXPECT_EQ(p->congrasSubText->getString(), c.text);
        EXPECT_EQ(p->picturePaths, c.pictures);
        EXPECT_EQ(p->shownCount, static_cast<int>(c.pictures.size()));
        ASSERT_EQ(p->cards.size(), c.pictures.size());
        for (size_t k = 0; k < p->cards.size(); ++k) {
            // Cards stand 160 apart from x 500, by their place among those shown and not in the
            // list of names. In the case with unknown names iced_tea_cert is the fourth entry but
            // the second card, at 660.
            EXPECT_EQ(p->cards[k]->getPositionX(), 500 + 160 * static_cast<float>(k)) << k;
            EXPECT_EQ(p->cards[k]->getPositionY(), 245);
        }
        // Empty places fill the row up to three: one card leaves two of them, five cards leave
        // none.
        ASSERT_EQ(static_cast<int>(p->emptyCards.size()), c.empty);
        for (size_t i = 0; i < p->emptyCards.size(); ++i) {
            // The empty places go on where the cards end: after two cards, at 500 and 660, the
            // empty one is at 820.
            EXPECT_EQ(p->emptyCards[i]->getPositionX(), 500 + 160 * static_cast<float>(c.pictures.size() + i));
            EXPECT_EQ(p->emptyCards[i]->getOpacity(), 150);
        }
        // hidePopUp takes no argument, so currentPopup is set first to say which popup is to
        // close. The next case then opens a fresh one.
        game->currentPopup = CERT_UNLOCK_POPUP;
        game->hidePopUp();
    }
}

TEST_F(MinigamePopupTest, TheCardsMoveOnlyWithMoreThanThreeAndStopAtTheLast) {
    // Three cards fit, so the last offset is the number of cards less three, and never below 0:
    // five cards give 2.
    const struct {
        const char* what;
        std::string names;
        int lastOffset;
    } cases[] = {
        {"one", "fruit_jam_cert", 0},
        {"three", "green_tea_cert,masala_chai_cert,iced_tea_cert", 0},
        {"five", "green_tea_cert,masala_chai_cert,iced_tea_cert,fruit_jam_cert,canned_peaches_cert", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CertificateUnlockPopup* p = openCertificates(c.names);
        ASSERT_NE(p, nullptr);
        const std::vector<float> start = cardXs(p);
        // The arrows say there is more to see only when there is.
        EXPECT_EQ(p->previousButton->isVisible(), c.lastOffset > 0);
        EXPECT_EQ(p->nextButton->isVisible(), c.lastOffset > 0);
        p->swipeCallBack(2);
        // With three cards or fewer the arrows are hidden, but pressIn still runs them, so the
        // refusal is tested and not merely the hiding.
        pressIn(p, "certUnlockPrevious");
        stepSeconds(0.3);
        EXPECT_EQ(p->offset(), 0) << "nothing before the first";
        // Arrow and swipe take turns, four tries in all. Five cards need just two, so the last two
        // tries, one of each kind, push against the end.
        for (int i = 0; i < 4; ++i) {
            if (i % 2) p->swipeCallBack(3);
            else pressIn(p, "certUnlockNext");
            stepSeconds(0.3);
        }
        EXPECT_EQ(p->offset(), c.lastOffset);
        std::vector<float> moved = start;
        // Each step moves the cards 160 to the left, so at offset 2 the first card has gone from
        // 500 to 180.
        for (float& x : moved) x -= 160 * static_cast<float>(c.lastOffset);
        EXPECT_EQ(cardXs(p), moved);
        // And back, by a flick of the finger across the cards.
        for (int i = 0; i < c.lastOffset; ++i) {
            flick(600, 900);
            stepSeconds(0.3);
        }
        EXPECT_EQ(p->offset(), 0);
        EXPECT_EQ(cardXs(p), start);
        game->currentPopup = CERT_UNLOCK_POPUP;
        game->hidePopUp();
    }
}

TEST_F(MinigamePopupTest, ClosingTheCertificatePopupEndsThePlay) {
    // Starts a play with no power-ups, so that closing the popup has something to end.
    m->initMiniGame(PowerUps{});
    ASSERT_NE(m->miniGame, nullptr);
    ASSERT_EQ(hud->mode, Hud::MODE_MINIGAME);
    CertificateUnlockPopup* p = openCertificates("fruit_jam_cert", 120);
    ASSERT_NE(p, nullptr);
    // The tap below closes the popup, and its parent and strip are read afterwards.
    Ptr<CertificateUnlockPopup> keep(p);
    // A finger on the popup, as the player closes it.
    tapAt(centreOf(button(p, "certUnlockOk")));
    EXPECT_EQ(game->popupFor(CERT_UNLOCK_POPUP), nullptr);
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_FALSE(p->getStrip()->isTouchEnabled());
    EXPECT_EQ(m->miniGame, nullptr);
    EXPECT_EQ(hud->mode, Hud::MODE_NORMAL);
    EXPECT_TRUE(m->world->isVisible());
}

// The pictures are for a person to look at. The test itself checks just that the popups open and
// that the files are saved.
TEST_F(MinigamePopupTest, BothPopupsAreDrawnForLooking) {
    MinigamePopup* pu = openPowerUps();
    ASSERT_NE(pu, nullptr);
    shoot("powerup_popup.png");
    tapAt(centreOf(pu->boxes[1]));
    shoot("powerup_popup_ticked.png");
    pu->swipeCallBack(3);
    stepSeconds(0.3);
    pu->swipeCallBack(3);
    stepSeconds(0.3);
    shoot("powerup_popup_last_page.png");
    game->currentPopup = POWERUP_POPUP;
    game->hidePopUp();
    stepFrames(1);

    ASSERT_NE(openCertificates("fruit_jam_cert", 75), nullptr);
    shoot("cert_unlock_one.png");
    game->currentPopup = CERT_UNLOCK_POPUP;
    game->hidePopUp();
    stepFrames(1);
    // Four certificates are one more than fit, so this picture shows the popup with its arrows,
    // unlike the one before.
    ASSERT_NE(openCertificates("green_tea_cert,masala_chai_cert,iced_tea_cert,fruit_jam_cert", 640), nullptr);
    shoot("cert_unlock_four.png");
}

// ---------------------------------------------------------------- the research screen's way in

TEST_F(MinigamePopupTest, TheResearchScreensMarketButtonOpensThePowerUpsOnlyWithAFactory) {
    // The order matters: the factory built in the second pass stays on the map, so the pass
    // without one has to come first.
    for (bool factory : {false, true}) {
        SCOPED_TRACE(factory);
        // Building 102, as the catalogue's laboratory already has 101.
        if (factory) standing(Factory::create(), "tea_factory", Vec2(40, 40), CONSTRUCTED, 102);
        // The first pass leaves its refusal on the label, which the second pass expects to be
        // empty.
        forgetNotice();
        game->showPopUp(RESEARCH_POPUP);
        auto* r = dynamic_cast<ResearchPopup*>(game->popupFor(RESEARCH_POPUP));
        ASSERT_NE(r, nullptr);
        Ptr<ResearchPopup> keep(r);
        // Shows the tea line for laboratory 101, the one standing in the catalogue's Buildings
        // row. No certificate has been won, so the first product's market button must be on offer.
        r->getResearchInfo("tea_rnd", 101);
        ControlButton* market = button(r, "minigameButton0");
        ASSERT_NE(market, nullptr);
        ASSERT_TRUE(market->isVisible()) << "the certificate is still to win";
        tapAt(centreOf(market));
        EXPECT_EQ(game->popupFor(RESEARCH_POPUP), nullptr) << "the research screen closes first";
        // Without a factory the research screen closes all the same, but a notice comes up in
        // place of the power-up popup.
        EXPECT_EQ(game->isPopupOpen(POWERUP_POPUP), factory);
        EXPECT_EQ(noticeText(), factory ? "" : "Build atleast one factory to play MiniGame !!");
    }
}

}  // namespace
