// The bank: pack presses that ask the store once per lock, the credits its confirmations
// bring (once each, written at once, whatever is on the screen), the store's price texts and
// the defaults, the two rows paged apart, and the social offers that pay once.
#include <thread>

#include "HudTestSupport.h"
#include "platform/NativeCallbacks.h"
#include "ui/BankPopup.h"

using namespace eng;

namespace {

// Plays the player's side and the store's side against the bank popup: presses and finger events
// go in through the HUD, and the checks read the calls recorded on the Java side, the counters of
// the game object and the rows of the working save. A purchase has two separate halves. A press
// only sends onBuyBankMoneyClicked; the credit comes through the native callback boughtProduct and
// reaches the counters when frames are stepped. The packs, the rewards and the save rows are in
// place before a test opens the popup.
class BankTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        // The two amounts are static, so what one test leaves in them would still be there for the
        // next. TearDown clears them again for the tests that follow.
        FacebookInterface::bankMoney = FacebookInterface::coinMoney = 0;
        // Each pair is an amount and its default price, both as text. The place in the list fixes
        // the store code: 10 + i for this row and 50 + i for the coins, so {"150", "4.99"} at
        // index 2 is code 12.
        const char* money[4][2] = {{"30", "0.99"}, {"90", "2.99"}, {"150", "4.99"}, {"250", "7.99"}};
        const char* coins[4][2] = {{"1000", "0.99"}, {"3000", "2.99"}, {"5000", "4.49"}, {"10000", "7.99"}};
        for (auto& p : money) game->bmPacks.push_back(new GameClass::inAppButtons{p[0], p[1]});
        for (auto& p : coins) game->coinPacks.push_back(new GameClass::inAppButtons{p[0], p[1]});
        game->facebookReward = 20;
        game->twitterReward = 15;
        // The save gets the same 100 coins and 10 BM cash that setMoney puts in memory below, so
        // both sides agree before a test begins. The fourth value is the BM cash; the restart test
        // writes its running total in that place.
        sqlExec(workingCopy(), "INSERT INTO PlayerHUD VALUES (1, 100, 0, 10, 8, 30, 0, 1);"
                               "INSERT INTO FreeCash VALUES ('tutorialInProgress', '40'), ('facebookLiked', '0'), "
                               "('twitterFollowing', '0'), ('googleShared', '0')");
        game->tutorialStep = 40;
        setMoney(100, 10, 8);
    }
    void TearDown() override {
        FacebookInterface::bankMoney = FacebookInterface::coinMoney = 0;
        HudFixture::TearDown();
    }

    BankPopup* openBank() {
        press("BMMoneyIAPButton");
        return bank();
    }
    // The cast gives null when no popup is open, so a null result is also how the tests see that
    // the bank has closed.
    BankPopup* bank() const { return dynamic_cast<BankPopup*>(game->popupFor(BANK_POPUP)); }
    // A press of a bank button by its node name, or of the pack box of a code ("12").
    void pressBank(const std::string& name) {
        BankPopup* p = bank();
        // A failed ASSERT leaves this helper only, not the test that called it, so the test runs
        // on. The name in the message tells which press failed.
        ASSERT_NE(p, nullptr) << name;
        // A name made of digits alone is taken as a pack code, any other as a node name. An empty
        // name would count as digits too and make std::stoi throw.
        ControlButton* b = name.find_first_not_of("0123456789") == std::string::npos
                               ? p->boxFor(std::stoi(name))
                               : findButton(p, name);
        ASSERT_NE(b, nullptr) << name;
        // The button is activated directly, with no touch point involved. Tests that depend on
        // where the finger lands use tapAt or swipe instead.
        b->activate();
    }
    // Depth first: the node itself, then its children in order. The first match wins, and null
    // means the whole subtree has no such button.
    static ControlButton* findButton(Node* n, const std::string& name) {
        if (auto* b = dynamic_cast<ControlButton*>(n); b && b->getName() == name) return b;
        for (const auto& c : n->getChildren())
            if (ControlButton* f = findButton(c.get(), name)) return f;
        return nullptr;
    }
    size_t purchases() const { return java->callsOf("onBuyBankMoneyClicked").size(); }
    // There is no WHERE, so this relies on PlayerHUD holding a single row. It reads the save, not
    // the counters in memory, and so shows what has really been written.
    std::string savedCounter(const char* column) const {
        return sqlOne(workingCopy(), std::string("SELECT ") + column + " FROM PlayerHUD");
    }
    // A finger put down at `from` and lifted at `to` three frames later (a quick flick).
    void swipe(Vec2 from, Vec2 to) {
        auto* d = director->getTouchDispatcher();
        d->touchesBegan({{1, from}});
        stepFrames(1);
        // The finger passes the midpoint on its way: from (630, 340) to (230, 340) the move is
        // reported at (430, 340). The id 1 ties the three events to one finger.
        d->touchesMoved({{1, (from + to) * 0.5f}});
        stepFrames(1);
        d->touchesEnded({{1, to}});
        stepFrames(1);
    }
    std::vector<float> xs(const std::vector<ControlButton*>& row) const {
        std::vector<float> out;
        for (ControlButton* b : row) out.push_back(b->getPositionX());
        return out;
    }
};

TEST_F(BankTest, OpensFromEitherPlusButtonWithBothRowsOfPacks) {
    // Both buttons must lead to the same popup. Each pass closes it at the end, so the second pass
    // really opens a new one.
    for (const char* button : {"BMMoneyIAPButton", "coinsIAPButton"}) {
        SCOPED_TRACE(button);
        java->clearCalls();
        press(button);
        BankPopup* p = bank();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParent(), m);
        EXPECT_EQ(p->getLocalZOrder(), 10);
        EXPECT_EQ(p->getTag(), BankPopup::TAG_POPUP);
        EXPECT_EQ(p->titalText ? p->titalText->getString() : "", "Bank");
        ASSERT_EQ(p->moneyCount, 4);
        ASSERT_EQ(p->coinCount, 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(p->moneyBoxes[i]->getTag(), 10 + i);
            EXPECT_EQ(p->coinBoxes[i]->getTag(), 50 + i);
            // The boxes stand 240 apart from 290 on: 290, 530, 770 and 1010. The fourth is built
            // although only three fit the window.
            EXPECT_EQ(p->moneyBoxes[i]->getPosition(), Vec2(290 + 240 * i, 454));
            EXPECT_EQ(p->coinBoxes[i]->getPosition(), Vec2(290 + 240 * i, 286));
        }
        // A missing node and a hidden one both pass here.
        EXPECT_FALSE(p->tapjoyButton && p->tapjoyButton->isVisible());
        EXPECT_FALSE(p->tapjoyValue && p->tapjoyValue->isVisible());
        EXPECT_EQ(java->callsOf("sendScreenviewEvent"),
                  (std::vector<RecordingJavaSide::Call>{{"sendScreenviewEvent", {"IAP page"}}}));
        pressBank("bankClose");
        // The popup is looked for a frame after the press, so it need not be gone within the press
        // itself.
        stepFrames(1);
        EXPECT_EQ(bank(), nullptr);
        EXPECT_FALSE(game->isPopupOpen(BANK_POPUP));
    }
}

// A code beyond the store's credit table would be paid for and bring nothing: no box for it.
TEST_F(BankTest, APackRowBeyondTheCreditTableGetsNoBox) {
    // As the fifth BM-cash row this would get code 14, which brings no credit when the store
    // confirms it.
    game->bmPacks.push_back(new GameClass::inAppButtons{"999", "99.99"});
    BankPopup* p = openBank();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->moneyCount, 4);
    EXPECT_EQ(p->boxFor(14), nullptr);
}

TEST_F(BankTest, APackPressAsksTheStoreOnceUntilItsLockEnds) {
    struct Case {
        int code;
        float lockSeconds;
    };
    // One code from each row, because the two rows lock for different times: 3 seconds after a
    // BM-cash press, 10 after a coin press.
    for (const Case c : {Case{11, 3.0f}, Case{52, 10.0f}}) {
        SCOPED_TRACE(c.code);
        BankPopup* p = openBank();
        ASSERT_NE(p, nullptr);
        // Cleared for each case, so that purchases() counts from zero.
        java->clearCalls();
        pressBank(std::to_string(c.code));
        pressBank(std::to_string(c.code));
        // The lock is one for both rows.
        pressBank(c.code < 50 ? "50" : "10");
        EXPECT_EQ(java->callsOf("onBuyBankMoneyClicked"),
                  (std::vector<RecordingJavaSide::Call>{{"onBuyBankMoneyClicked", {std::to_string(c.code)}}}));
        bool sent = false;
        // Other analytics events may be sent as well, so the expected one is searched for instead
        // of comparing the whole list.
        for (auto& e : java->callsOf("sendAnalyticsEvent"))
            sent |= e.args == std::vector<std::string>{"ui_action", "opnedInAppPurchase", std::to_string(c.code)};
        EXPECT_TRUE(sent);

        // At 60 frames a second a 3 second lock lasts 180 frames. The press comes after 174 of
        // them, and the next one 12 frames later at 186; for 10 seconds it is 594 and 606. The six
        // frames on either side leave room for rounding.
        stepFrames(static_cast<int>(c.lockSeconds * 60) - 6);
        pressBank(std::to_string(c.code));
        EXPECT_EQ(purchases(), 1u) << "pressed again before the lock ended";
        stepFrames(12);
        pressBank(std::to_string(c.code));
        EXPECT_EQ(purchases(), 2u) << "the lock did not end";
        // A press never credits by itself: only the store's confirmation does.
        EXPECT_EQ(game->getPlayerBankMoney(), 10);
        EXPECT_EQ(game->getPlayerCoins(), 100);
        // The second accepted press has started a lock again. The next case opens a new bank and
        // its first press must be taken at once, so the lock may not outlive the popup.
        pressBank("bankClose");
        stepFrames(1);
    }
}

TEST_F(BankTest, EachStoreCodeCreditsItsPackOnceAndWritesItAtOnce) {
    struct Case {
        int code, bankMoney, coins;
    };
    // Codes 10 to 13 and 50 to 53 bring the amounts of the packs from SetUp. Code 100 brings 2 BM
    // cash though it belongs to neither row, while 14 and 99 must change nothing.
    const Case cases[] = {{10, 30, 0},   {11, 90, 0},   {12, 150, 0},  {13, 250, 0}, {100, 2, 0},
                          {50, 0, 1000}, {51, 0, 3000}, {52, 0, 5000}, {53, 0, 10000}, {14, 0, 0}, {99, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The counters run on from case to case, so the differences are compared: BM cash starts
        // at 10, is 40 after code 10 and 130 after code 11.
        const int bm = game->getPlayerBankMoney(), coins = game->getPlayerCoins();
        // The Java entry point is called as a plain function. Both its Java arguments are null, so
        // only the code can decide the credit.
        Java_com_velorix_minigame_MiniGame_boughtProduct(nullptr, nullptr, c.code);
        stepFrames(3);
        EXPECT_EQ(game->getPlayerBankMoney() - bm, c.bankMoney);
        EXPECT_EQ(game->getPlayerCoins() - coins, c.coins);
        // In the save before anything else changes a counter.
        EXPECT_EQ(savedCounter("BMCash"), std::to_string(game->getPlayerBankMoney()));
        EXPECT_EQ(savedCounter("Coins"), std::to_string(game->getPlayerCoins()));
        // A second more of frames: an amount that was credited but not cleared would show up here
        // as a further credit.
        stepFrames(60);
        EXPECT_EQ(game->getPlayerBankMoney() - bm, c.bankMoney) << "credited again";
        EXPECT_EQ(game->getPlayerCoins() - coins, c.coins) << "credited again";
    }
}

TEST_F(BankTest, ACreditFromTheStoresThreadArrivesWhileTheBankIsOpen) {
    BankPopup* p = openBank();
    ASSERT_NE(p, nullptr);
    // This reference keeps the popup's memory in use, so the later comparison with p cannot match
    // a new popup built at the same address.
    Ptr<BankPopup> keep(p);
    pressBank("12");
    std::thread store([] {
        Java_com_velorix_minigame_MiniGame_boughtProduct(nullptr, nullptr, 12);
        Java_com_velorix_minigame_MiniGame_boughtProduct(nullptr, nullptr, 52);
    });
    // Joining first makes sure both confirmations have arrived before the balance is read. No
    // frame has run since, so it must still be 10.
    store.join();
    EXPECT_EQ(game->getPlayerBankMoney(), 10) << "changed off the game thread";
    // Credited and written by the frame that took the confirmation: nothing waits in memory
    // for a later frame, which a kill could lose.
    stepFrames(1);
    // Zero here means the frame has taken both amounts over, and the save must already show 10 +
    // 150 = 160.
    EXPECT_EQ(FacebookInterface::bankMoney, 0);
    EXPECT_EQ(FacebookInterface::coinMoney, 0);
    EXPECT_EQ(savedCounter("BMCash"), "160");
    stepFrames(2);
    EXPECT_EQ(game->getPlayerBankMoney(), 160);
    EXPECT_EQ(game->getPlayerCoins(), 5100);
    EXPECT_EQ(hud->BMMoneyText->getString(), "160");
    EXPECT_EQ(hud->CoinsText->getString(), "5100");
    EXPECT_EQ(savedCounter("BMCash"), "160");
    EXPECT_EQ(savedCounter("Coins"), "5100");
    EXPECT_EQ(bank(), p) << "the credit closed the bank";

    // One arriving after the bank closed is credited the same.
    pressBank("bankClose");
    stepFrames(1);
    // No popup is open now, so the credit cannot depend on one: 160 + 30 = 190.
    std::thread late([] { Java_com_velorix_minigame_MiniGame_boughtProduct(nullptr, nullptr, 10); });
    late.join();
    stepFrames(3);
    EXPECT_EQ(game->getPlayerBankMoney(), 190);
    EXPECT_EQ(savedCounter("BMCash"), "190");
}

TEST_F(BankTest, PricesAreTheStoresOrTheDefaultOfTheSamePack) {
    // Before the HUD hands the texts over, a box shows its default price.
    game->showPopUp(BANK_POPUP);
    ASSERT_NE(bank(), nullptr);
    // Opened this way, the two rows write their defaults differently: USD4.99 for BM cash, $4.49
    // for coins. Opened from the HUD, both use the form "USD 2.99" with a space.
    EXPECT_EQ(bank()->priceText(12), "USD4.99");
    EXPECT_EQ(bank()->priceText(52), "$4.49");
    pressBank("bankClose");
    stepFrames(1);

    // Eight texts in box order, codes 10 to 13 and then 50 to 53. An empty text falls back on the
    // default of its own pack: index 1 is code 11 and shows USD 2.99, index 6 is code 52 and shows
    // USD 4.49. They are set before the press, which is when the HUD hands them over.
    game->storePriceTexts = {"0,89 €", "", "3,99 €", "", "", "1,99 €", "", "9,49 €"};
    BankPopup* p = openBank();
    ASSERT_NE(p, nullptr);
    const std::pair<int, std::string> want[] = {{10, "0,89 €"},    {11, "USD 2.99"}, {12, "3,99 €"},
                                                {13, "USD 7.99"},  {50, "USD 0.99"}, {51, "1,99 €"},
                                                {52, "USD 4.49"},  {53, "9,49 €"}};
    for (const auto& [code, text] : want) EXPECT_EQ(p->priceText(code), text) << code;
}

TEST_F(BankTest, EachRowPagesByOneBoxAndStopsAtItsEnds) {
    BankPopup* p = openBank();
    ASSERT_NE(p, nullptr);
    const std::vector<float> coinsAtRest = xs(p->coinBoxes);
    // Previous at the start is refused.
    pressBank("bankMoneyPrevious");
    EXPECT_EQ(p->swipeState, BankPopup::AT_REST);
    // The swipe methods move the row that touchStart lies on, so a direct call must set it first.
    p->touchStart = BankPopup::kMoneyRowPoint;
    p->swipeLeft();
    EXPECT_EQ(p->moneyOffset, 0);

    // swipeRight pages forward: the offset goes up and the boxes move left by one step of 240, so
    // the first goes from 290 to 50.
    p->swipeRight();
    EXPECT_EQ(p->swipeState, BankPopup::MOVING_RIGHT);
    p->swipeRight();  // refused while the row moves
    EXPECT_EQ(p->moneyOffset, 1);
    // A quarter of a second is enough for the slide to end. Before that a further move would be
    // refused.
    stepFrames(15);
    EXPECT_EQ(p->swipeState, BankPopup::AT_REST);
    EXPECT_EQ(xs(p->moneyBoxes), (std::vector<float>{50, 290, 530, 770}));
    EXPECT_EQ(xs(p->coinBoxes), coinsAtRest) << "the other row moved";

    // Four packs, three shown: one step is the end.
    p->swipeRight();
    stepFrames(15);
    EXPECT_EQ(p->moneyOffset, 1);
    EXPECT_EQ(xs(p->moneyBoxes), (std::vector<float>{50, 290, 530, 770}));

    pressBank("bankCoinNext");
    stepFrames(15);
    EXPECT_EQ(p->coinOffset, 1);
    EXPECT_EQ(p->moneyOffset, 1);
    // Each row keeps its own offset, so the BM-cash row goes back to 0 while the coins stay at 1.
    pressBank("bankMoneyPrevious");
    stepFrames(15);
    EXPECT_EQ(p->moneyOffset, 0);
    EXPECT_EQ(xs(p->moneyBoxes), (std::vector<float>{290, 530, 770, 1010}));
    EXPECT_EQ(p->coinOffset, 1);
}

TEST_F(BankTest, ASwipeMovesTheRowItStartedOnAndNoneOutsideThem) {
    BankPopup* p = openBank();
    ASSERT_NE(p, nullptr);
    struct Case {
        const char* what;
        Vec2 from;
        int money, coins;  // offsets after a flick to the left
    };
    // The cases run one after another on the same popup, so the offsets add up: the last one
    // expects coins 1 because the case before it moved that row.
    const Case cases[] = {
        {"between the rows", Vec2(640, 420), 0, 0},
        {"below both rows", Vec2(640, 240), 0, 0},
        {"right of both rows", Vec2(1060, 330), 0, 0},
        {"on a coin box", Vec2(630, 340), 0, 1},
        {"on a BM-cash box", Vec2(630, 500), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the start of the flick counts. The one from x 1060 ends at 660, back within the
        // width of the boxes, and still must move nothing.
        swipe(c.from, c.from - Vec2(400, 0));
        // The slide has to end before the next case, since a moving row would refuse it and hide
        // the result.
        stepFrames(20);
        EXPECT_EQ(p->moneyOffset, c.money);
        EXPECT_EQ(p->coinOffset, c.coins) << p->touchStart.x << "," << p->touchStart.y;
    }
    EXPECT_EQ(purchases(), 0u) << "a swipe over a box bought it";
}

// The window shows three boxes of a row; the others stand beside it, clipped away.
TEST_F(BankTest, ATapBesideTheWindowBuysNoPackHiddenThere) {
    BankPopup* p = openBank();
    ASSERT_NE(p, nullptr);
    // Real taps are needed here, because the question is which box a point on the screen reaches.
    const Vec2 rightOfWindow(1080, 340), leftOfWindow(150, 500);
    tapAt(rightOfWindow);  // where coin pack 53 waits, off the window
    pressBank("bankMoneyNext");
    stepFrames(15);
    tapAt(leftOfWindow);  // where BM-cash pack 10 went
    stepFrames(2);
    EXPECT_EQ(purchases(), 0u);
    // Code 53 has been off the window since the bank opened, and code 10 left it with the paging;
    // both must be hidden.
    EXPECT_FALSE(p->boxFor(53)->isVisible());
    EXPECT_FALSE(p->boxFor(10)->isVisible());
    // The ones in the window still sell.
    tapAt(centreOf(p->boxFor(11)));
    EXPECT_EQ(java->callsOf("onBuyBankMoneyClicked"),
              (std::vector<RecordingJavaSide::Call>{{"onBuyBankMoneyClicked", {"11"}}}));
}

TEST_F(BankTest, ASocialOfferPaysOnceAndIsKeptAcrossARestart) {
    struct Offer {
        const char* button;
        // A pointer to member lets one loop check a different flag of the same game object for
        // each offer.
        bool GameClass::*flag;
        const char* id;
        const char* page;
        int reward;
    };
    const Offer offers[] = {{"bankFacebookButton", &GameClass::facebookLiked, "facebookLiked", "facebook.com", 20},
                            {"bankTwitterButton", &GameClass::twitterFollowing, "twitterFollowing", "twitter.com", 15}};
    BankPopup* p = openBank();
    ASSERT_NE(p, nullptr);
    // The running total that is expected: 10 at first, 30 after the first offer and 45 after the
    // second.
    int bm = game->getPlayerBankMoney();
    for (const Offer& o : offers) {
        SCOPED_TRACE(o.button);
        java->clearCalls();
        pressBank(o.button);
        EXPECT_TRUE(game->*o.flag);
        bm += o.reward;
        EXPECT_EQ(game->getPlayerBankMoney(), bm);
        EXPECT_EQ(savedCounter("BMCash"), std::to_string(bm));
        EXPECT_EQ(sqlOne(workingCopy(), std::string("SELECT Value FROM FreeCash WHERE FreeCashId = '") + o.id + "'"),
                  "1");
        auto urls = java->callsOf("openURL");
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_NE(urls[0].args[0].find(o.page), std::string::npos) << urls[0].args[0];

        // The flag is set by now, so this press may only open the page. The calls were cleared
        // once for this offer, hence two openURL calls in all.
        pressBank(o.button);
        EXPECT_EQ(game->getPlayerBankMoney(), bm) << "paid twice";
        EXPECT_EQ(java->callsOf("openURL").size(), 2u) << "the second press did not open the page";
    }
    // Taken here, the free-cash panel does not offer them again.
    EXPECT_FALSE(hud->button("facebookLikeButton")->isEnabled());
    EXPECT_FALSE(hud->button("twitterFollowButton")->isEnabled());
    // Once an offer is taken its label must stop showing the reward, and the coin icon beside it
    // goes.
    EXPECT_NE(p->facebookCoinValue->getString(), "20");
    EXPECT_NE(p->twitterCoinValue->getString(), "20");
    EXPECT_FALSE(p->facebookCoinIcon->isVisible());
    EXPECT_FALSE(p->twitterCoinIcon->isVisible());

    // The next start reads both flags back: nothing is paid again.
    const std::string rows =
        sqlOne(workingCopy(), "SELECT group_concat('(''' || FreeCashId || ''', ''' || Value || ''')') FROM FreeCash");
    // The query has turned the saved rows into SQL tuples such as ('facebookLiked', '1'), joined
    // by commas, so they can follow VALUES as they are. The new start thus gets what the first run
    // really stored.
    reloadFrom("INSERT INTO PlayerHUD VALUES (1, 100, 0, " + std::to_string(bm) +
               ", 8, 30, 0, 1); INSERT INTO InAppPurchase VALUES ('fb', '20', '0'), ('twitter', '15', '0');"
               "INSERT INTO FreeCash VALUES " + rows);
    EXPECT_TRUE(game->facebookLiked);
    EXPECT_TRUE(game->twitterFollowing);
    // The presses below prove something only if the reload has brought the balance of 45 back.
    ASSERT_EQ(game->getPlayerBankMoney(), bm);
    ASSERT_NE(openBank(), nullptr);
    // pressBank looks the popup up anew, so the pointer p from before the reload is not used
    // again.
    for (const Offer& o : offers) pressBank(o.button);
    EXPECT_EQ(game->getPlayerBankMoney(), bm) << "paid again after the restart";
}

}  // namespace
