// The research screen and its items menu: the faces of a product box, certificates bought in
// order, product research paid once, attribute rows and what their next level needs, the
// menu that pays the items and starts the research, and the swipe strip's gestures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "buildings/ResearchCenter.h"
#include "eng/Texture.h"
#include "ui/ResearchPopup.h"
#include "ui/SlideInMenu.h"
#include "ui/XTLayer.h"

using namespace eng;

namespace {

// Rows for one product: each attribute has its base time of 60 seconds and its items with their
// base counts, and every level starts at 0. Packaging is the one with two items, tea leaves and
// paper. The name is pasted into the SQL as it is, so it must not contain a quote. The text ends
// in a semicolon, so that calls can be joined.
std::string upgradeRows(const std::string& product) {
    return "INSERT INTO ProductUpgrade VALUES ('" + product + "', 'Quality', 1, 60, 'tea_leaf', 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
           "('" + product + "', 'Shelf Life', 1, 60, 'tea_leaf', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
           "('" + product + "', 'Packaging', 1, 60, 'tea_leaf', 1, 'paper', 1, NULL, NULL, NULL, NULL, NULL, NULL),"
           "('" + product + "', 'Taste', 1, 60, 'tea_leaf', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
           "INSERT INTO ProductCurrentStats VALUES ('" + product + "', 'Quality', 0, 0, NULL, '0', 0, 0),"
           "('" + product + "', 'Shelf Life', 0, 0, NULL, '0', 0, 0), ('" + product + "', 'Packaging', 0, 0, NULL, '0', 0, 0),"
           "('" + product + "', 'Taste', 0, 0, NULL, '0', 0, 0);";
}

// Green tea's upgradeRows come first, so game->attributeStats 0 to 3 are its Quality, Shelf Life,
// Packaging and Taste. Coins, BM cash, certificate price and seconds are 100, 4, 10 and 90 for
// green tea, 200, 6, 13 and 600 for black tea, and 300, 8, 16 and 1800 for herbal tea. No
// certificate is inserted: a missing row means still to buy, 0 won, and 1 researched.
const std::string kCatalogue =
    "INSERT INTO ShopResearchCenters VALUES ('Tea Lab', 'tea_rnd', 100, 1, 1, 10, 5, 4, 4, 60, 1, '0', 50, 6);"
    "INSERT INTO Product VALUES "
    "('green_tea_product', 'Green Tea', 'green_tea.png', 'tea_rnd', 100, 4, 10, 2, 90, 5, 'green_tea_cert', 3, 1, 10, 1, 120, 12, 7, 2, 1, 30),"
    "('black_tea_product', 'Black Tea', 'black_tea.png', 'tea_rnd', 200, 6, 13, 2, 600, 5, 'black_tea_cert', 3, 1, 10, 1, 120, 12, 7, 2, 1, 60),"
    "('herbal_tea_product', 'Herbal Tea', 'herbal_tea.png', 'tea_rnd', 300, 8, 16, 3, 1800, 5, 'herbal_tea_cert', 3, 1, 10, 1, 120, 12, 7, 2, 1, 90);" +
    upgradeRows("green_tea_product") + upgradeRows("black_tea_product") + upgradeRows("herbal_tea_product") +
    "INSERT INTO Inventory VALUES ('tea_leaf', 'Tea Leaf', 0), ('paper', 'Paper', 5);"
    "INSERT INTO Items VALUES ('tea_leaf', 'Tea Leaf', 'tea_factory'), ('paper', 'Paper', 'tea_factory');"
    "INSERT INTO LevelUpData VALUES (1, 0), (2, 100);"
    "INSERT INTO PlayerHUD VALUES (1, 500, 0, 5, 50, 0, 0, 1);"
    "INSERT INTO UniqueCounters VALUES ('allBuildingCounter', 1, 0);"
    "INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
    "(101, 'tea_rnd', 5060, -1, 'CONSTRUCTED', 0, '0', 0);";

class ResearchPopupTest : public HudFixture {
protected:
    // The game loaded from the catalogue above and `rows`, past its tutorial.
    void load(const std::string& rows = "") {
        // `rows` runs after the catalogue, so it can add certificates and change levels or stocks
        // set there. The texts below follow the reload, so that they are in the game under test.
        reloadFrom(kCatalogue + rows);
        game->tutorialStep = 40;
        for (auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
                 {"commodity_no_money", "No money"},
                 {"aquire_pre_license", "Buy the one before"},
                 {"research_in_progress", "Already researching"},
                 {"research_rnd_notdone", "Needs its certificate"},
                 {"research_rnd_complete", "Researched"},
                 {"now_do_research", "Now research it"},
                 {"quality_desc", "Quality text"},
             })
            game->gameText[key] = text;
    }
    ResearchCenter* centre() {
        for (Building* b : game->buildings)
            if (auto* r = dynamic_cast<ResearchCenter*>(b)) return r;
        return nullptr;
    }
    // The screen as a tap on the centre opens it.
    ResearchPopup* open() {
        game->showPopUp(RESEARCH_POPUP);
        auto* p = dynamic_cast<ResearchPopup*>(game->popupFor(RESEARCH_POPUP));
        // Showing the popup is not enough: this call tells it which type of centre it works for
        // and the UID, 101, that the research is booked on.
        if (p) p->getResearchInfo("tea_rnd", 101);
        return p;
    }
    // Null for a missing parent, an unknown name or a node that is no button, so callers can chain
    // it without checks of their own.
    ControlButton* button(Node* in, const std::string& name) {
        return in ? dynamic_cast<ControlButton*>(in->findByName(name)) : nullptr;
    }
    // A node that does not exist counts as not shown. A misspelt name therefore passes an
    // EXPECT_FALSE, so names should be checked with care there.
    bool shown(Node* in, const std::string& name) {
        Node* n = in ? in->findByName(name) : nullptr;
        return n && n->isVisible();
    }
    void press(Node* in, const std::string& name) {
        ControlButton* b = button(in, name);
        // A failed ASSERT leaves only this helper; the calling test runs on after it.
        ASSERT_NE(b, nullptr) << name;
        b->activate();
    }
    // Compares texture pointers, which works because the cache hands out one texture per file.
    // Looks at the Normal background only, and is false when anything on the way is null.
    bool showsPicture(ControlButton* b, const std::string& file) {
        Scale9Sprite* bg = b ? b->getBackgroundForState(ControlState::Normal) : nullptr;
        Texture2D* want = TextureCache::getInstance()->addImage(Utility::researchCenterPath + file);
        return bg && bg->getSpriteFrame() && want && bg->getSpriteFrame()->getTexture() == want;
    }
    std::string inventoryRow(const std::string& item) {
        return sqlOne(workingCopy(), "SELECT ItemCount FROM Inventory WHERE ItemId = '" + item + "'");
    }
};

TEST_F(ResearchPopupTest, EachBoxShowsTheFaceOfItsProduct) {
    // Green tea researched, black tea's certificate won, herbal tea's still to buy.
    load("INSERT INTO Certificates VALUES ('green_tea_cert', 1), ('black_tea_cert', 0);");
    ResearchPopup* p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->itemCount, 3);
    EXPECT_FALSE(p->workerLayer->isVisible());
    EXPECT_FALSE(p->rawMaterialLayer->isVisible());

    // Researched: four attribute rows and nothing to buy.
    for (int a = 0; a < 4; ++a) EXPECT_TRUE(shown(p, "attrTab0_" + std::to_string(a))) << a;
    EXPECT_FALSE(shown(p, "researchBmButton0"));
    EXPECT_FALSE(shown(p, "researchCoinButton0"));
    // Certificate won, not researched: coins or BM cash.
    EXPECT_TRUE(shown(p, "researchCoinButton1"));
    EXPECT_TRUE(shown(p, "researchBmButton1"));
    EXPECT_TRUE(button(p, "researchBox1")->isEnabled());
    // The picture changes with the research, not with the certificate: box 1 has its certificate
    // and still shows the plain one.
    EXPECT_TRUE(showsPicture(button(p, "researchBox0"), "small_box1_research.png"));
    EXPECT_TRUE(showsPicture(button(p, "researchBox1"), "small_box1.png"));
    // Every face names its product.
    for (auto [k, name] : {std::pair<int, const char*>{0, "Green Tea"}, {1, "Black Tea"}}) {
        auto* label = dynamic_cast<Label*>(p->findByName("researchName" + std::to_string(k)));
        ASSERT_NE(label, nullptr) << k;
        EXPECT_TRUE(label->isVisible()) << k;
        EXPECT_EQ(label->getString(), name) << k;
    }

    // The third page: herbal tea's certificate, for BM cash or from the market game.
    p->swipeCallBack(3);
    stepSeconds(0.3);
    EXPECT_EQ(p->pageIndex, 1);
    ControlButton* box = button(p, "researchBox2");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEnabled());
    // A disabled box shows its Disabled background, so showsPicture, which reads the Normal one,
    // cannot be used here.
    Scale9Sprite* grey = box->getBackgroundForState(ControlState::Disabled);
    ASSERT_TRUE(grey && grey->getSpriteFrame());
    EXPECT_EQ(grey->getSpriteFrame()->getTexture(),
              TextureCache::getInstance()->addImage(Utility::researchCenterPath + "small_box2.png"));
    EXPECT_TRUE(shown(p, "certButton2"));
    EXPECT_TRUE(shown(p, "minigameButton2"));
    EXPECT_FALSE(shown(p, "researchCoinButton2"));
    // One label serves two prices: the certificate's while it is still to buy, here 16, and the
    // research's in BM cash once it is won.
    auto* price = dynamic_cast<Label*>(box->getChildByTag(ResearchPopup::BOX_BM_PRICE));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getString(), "16");
    EXPECT_EQ(dynamic_cast<Label*>(box->getChildByTag(ResearchPopup::BOX_MESSAGE))->getString(), "Needs its certificate");
    p->swipeCallBack(3);
    stepSeconds(0.3);
    EXPECT_EQ(p->pageIndex, 1) << "no page past the last product";
}

TEST_F(ResearchPopupTest, CertificatesAreBoughtInTheirOrderForBmCash) {
    load();
    // Enough for green tea's certificate at 10, which leaves 1, but not for black tea's at 13.
    game->playerBankMoney = 11;
    ResearchPopup* p = open();
    ASSERT_NE(p, nullptr);

    // 11 would not pay for this one either, yet the notice is about the order: that check comes
    // before the price.
    press(p, "certButton1");
    EXPECT_EQ(noticeText(), "Buy the one before");
    EXPECT_EQ(game->getPlayerBankMoney(), 11);
    EXPECT_FALSE(game->findCertificate("black_tea_cert")->unlocked);

    press(p, "certButton0");
    EXPECT_TRUE(game->findCertificate("green_tea_cert")->unlocked);
    EXPECT_EQ(game->getPlayerBankMoney(), 1);
    // The purchase writes the row with ResearchDone 0, meaning won but not yet researched;
    // finishing the research sets it to 1.
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT ResearchDone FROM Certificates WHERE CertId = 'green_tea_cert'"), "0");
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT BMCash FROM PlayerHUD"), "1");
    ControlButton* box = button(p, "researchBox0");
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(shown(p, "researchCoinButton0"));
    EXPECT_FALSE(shown(p, "minigameButton0"));
    // The same label has gone from the certificate's 10 to the research's 4.
    EXPECT_EQ(dynamic_cast<Label*>(box->getChildByTag(ResearchPopup::BOX_BM_PRICE))->getString(), "4");

    // With green tea's certificate bought the order is right, so now it is the money that stops
    // the purchase.
    press(p, "certButton1");
    EXPECT_EQ(noticeText(), "No money");
    EXPECT_FALSE(game->findCertificate("black_tea_cert")->unlocked);
    EXPECT_EQ(game->getPlayerBankMoney(), 1);
}

TEST_F(ResearchPopupTest, AResearchIsPaidOnceAndTheNextScreenOpensOnItsPage) {
    // All three certificates are won, so herbal tea can be researched although the two before it
    // have not been.
    load("INSERT INTO Certificates VALUES ('green_tea_cert', 0), ('black_tea_cert', 0), ('herbal_tea_cert', 0);");
    game->playerCoins = 1000;
    game->playerBankMoney = 20;
    ResearchPopup* p = open();
    ASSERT_NE(p, nullptr);
    p->swipeCallBack(3);
    stepSeconds(0.3);
    press(p, "researchCoinButton2");
    stepFrames(1);
    // 1000 - 300 coins. The BM cash stays at 20, as only one of the two prices is taken.
    EXPECT_EQ(game->getPlayerCoins(), 700);
    EXPECT_EQ(game->getPlayerBankMoney(), 20);
    EXPECT_FALSE(game->isPopupOpen(RESEARCH_POPUP));
    ResearchCenter* c = centre();
    ASSERT_EQ(c->state, RESEARCH_PROGRESS);
    EXPECT_EQ(c->remainingSeconds, 1800);
    EXPECT_EQ(game->productsUnderResearch, std::vector<std::string>{"herbal_tea_product"});
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT ProductId FROM Buildings WHERE UID = 101"), "herbal_tea_product");

    // Opened again (it cannot be from the map while the panel shows): the same page, and the
    // product under research takes no money a second time.
    p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pageIndex, 1);
    EXPECT_TRUE(shown(p, "researchBmButton2"));
    // The 20 in cash would cover the price of 8, so the refusal comes from the running research
    // and not from the balance.
    press(p, "researchBmButton2");
    EXPECT_EQ(noticeText(), "Already researching");
    EXPECT_EQ(game->getPlayerBankMoney(), 20);
    EXPECT_EQ(game->getPlayerCoins(), 700);
    press(p, "researchClose");
    stepFrames(1);
    p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pageIndex, 0) << "only the next opening goes to the product's page";
}

TEST_F(ResearchPopupTest, ALevelNeedsItsItemsTimesTheLevelAfterItAndTheMenuTakesAllOrNothing) {
    load("INSERT INTO Certificates VALUES ('green_tea_cert', 1);"
         "UPDATE ProductCurrentStats SET Level = 3 WHERE ProductId = 'green_tea_product' AND Attribute = 'Quality';"
         "UPDATE Inventory SET ItemCount = 7 WHERE ItemId = 'tea_leaf';");
    ResearchPopup* p = open();
    ASSERT_NE(p, nullptr);
    // The first argument is the box and the second the attribute's row in it, in catalogue order:
    // (0, 0) is green tea's Quality, (0, 2) its Packaging and (0, 3) its Taste.
    const int tag = ResearchPopup::rowTag(0, 0);
    ASSERT_EQ(p->itemsNeeded(tag).size(), 1u);
    EXPECT_EQ(p->itemsNeeded(tag)[0].count, 8) << "2 for the first level, times 3 + 1";
    // The stock of 7 is one short of 8, the closest case that must still be refused.
    EXPECT_FALSE(p->canUpgrade(tag));
    // upgrad_btn1.png marks a row whose items are missing, upgrad_btn2.png one that can be paid.
    EXPECT_TRUE(showsPicture(button(p, "attrUpgrade0_0"), "upgrad_btn1.png"));
    EXPECT_TRUE(showsPicture(button(p, "attrUpgrade0_1"), "upgrad_btn2.png")) << "shelf life needs 1";

    press(p, "attrTab0_0");
    auto* menu = dynamic_cast<SlideInMenu*>(p->findByName("slideInMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(p->menuOpen);
    // The row stays disabled for as long as its menu is open, so a second press cannot open
    // another.
    EXPECT_FALSE(button(p, "attrTab0_0")->isEnabled());
    EXPECT_EQ(menu->countLabels[0]->getString(), " 7/8");
    EXPECT_FALSE(menu->enoughItems);
    EXPECT_EQ(menu->titleLabel->getString(), "Items needed") << "the header band is not left blank";
    auto* name = dynamic_cast<Label*>(menu->findByName("itemName0"));
    ASSERT_NE(name, nullptr) << "the item is named under its count";
    EXPECT_EQ(name->getString(), "Tea Leaf");
    stepSeconds(0.5);  // slid in
    // Calls the menu's paying swipe directly. With too few items it must leave both the inventory
    // in memory and the saved row at 7.
    menu->swipeCallBack(1);
    EXPECT_EQ(noticeText(), "Not Enough Items for Research");
    EXPECT_EQ(game->inventory["tea_leaf"], 7);
    EXPECT_EQ(inventoryRow("tea_leaf"), "7");
    EXPECT_FALSE(game->attributeStats[0].inProgress);

    // A tap outside the panel slides it away and the row is pressable again.
    p->swipeCallBack(3);
    EXPECT_EQ(p->pageIndex, 0) << "no paging under the menu";
    // The point lies outside the panel. The touch has to begin and end there, and the half second
    // after it lets the menu slide out before its node is looked for.
    director->getTouchDispatcher()->touchesBegan({{1, Vec2(1000, 600)}});
    stepFrames(1);
    director->getTouchDispatcher()->touchesEnded({{1, Vec2(1000, 600)}});
    stepSeconds(0.5);
    EXPECT_EQ(p->findByName("slideInMenu"), nullptr);
    EXPECT_FALSE(p->menuOpen);
    EXPECT_TRUE(button(p, "attrTab0_0")->isEnabled());
}

TEST_F(ResearchPopupTest, AnUpwardSwipeTakesTheItemsAndTheResearchStartsWhenTheyHaveFlown) {
    // Going from level 2 to 3 multiplies the base counts by 3: three tea leaves and three papers.
    // Out of 4 and 5 that leaves 1 and 2.
    load("INSERT INTO Certificates VALUES ('green_tea_cert', 1);"
         "UPDATE ProductCurrentStats SET Level = 2 WHERE ProductId = 'green_tea_product' AND Attribute = 'Packaging';"
         "UPDATE Inventory SET ItemCount = 4 WHERE ItemId = 'tea_leaf';");
    ResearchPopup* p = open();
    ASSERT_NE(p, nullptr);
    const int tag = ResearchPopup::rowTag(0, 2);
    EXPECT_TRUE(p->canUpgrade(tag)) << "3 tea leaves and 3 paper";
    // The upgrade button opens the same menu as a press on the row itself.
    press(p, "attrUpgrade0_2");
    auto* menu = dynamic_cast<SlideInMenu*>(p->findByName("slideInMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->titleLabel->getString(), "Swipe to upgrade");
    stepSeconds(0.5);
    // The upward flick, through the menu's own strip.
    auto* d = director->getTouchDispatcher();
    // A real finger this time: 300 points up within 6 frames, about 100 ms.
    d->touchesBegan({{1, Vec2(200, 150)}});
    stepFrames(3);
    d->touchesMoved({{1, Vec2(200, 400)}});
    stepFrames(3);
    d->touchesEnded({{1, Vec2(200, 450)}});
    stepFrames(1);
    EXPECT_EQ(game->inventory["tea_leaf"], 1);
    EXPECT_EQ(game->inventory["paper"], 2);
    EXPECT_EQ(inventoryRow("tea_leaf"), "1");
    EXPECT_EQ(inventoryRow("paper"), "2");
    // In memory the research has not begun, while the saved row checked below already has
    // Upgrading at 1. The two differ on purpose until the icons have landed.
    EXPECT_FALSE(game->attributeStats[2].inProgress) << "the research waits for the icons";
    EXPECT_TRUE(game->isPopupOpen(RESEARCH_POPUP));
    // Saved with the payment, so that a game killed while the icons fly keeps what it paid for.
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Upgrading, TotalTime FROM ProductCurrentStats WHERE ProductId = "
                                    "'green_tea_product' AND Attribute = 'Packaging'"),
              "1|180");

    // Long enough for the icons to arrive. At most 5 of these seconds can have come off the 180,
    // so more than 170 must remain however long the flight took.
    stepSeconds(5);
    EXPECT_TRUE(game->attributeStats[2].inProgress);
    EXPECT_GT(game->attributeStats[2].remaining, 170) << "level 3 takes 3 x 60 s, running since the icons arrived";
    EXPECT_FALSE(game->isPopupOpen(RESEARCH_POPUP));
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Upgrading, TotalTime FROM ProductCurrentStats WHERE ProductId = "
                                    "'green_tea_product' AND Attribute = 'Packaging'"),
              "1|180");
    ASSERT_NE(centre()->progressPanel, nullptr);
}

TEST_F(ResearchPopupTest, EachAttributeLevelTakesTheRowsTimeTimesTheLevelItReaches) {
    // The base time is 60 seconds, multiplied by the level reached: from 0 to 1 it is 60, from 1
    // to 2 it is 120, and from 9 to 10 it is 600.
    const int cases[][2] = {{0, 60}, {1, 120}, {9, 600}};  // current level, seconds to the next
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        load("INSERT INTO Certificates VALUES ('green_tea_cert', 1);"
             "UPDATE ProductCurrentStats SET Level = " + std::to_string(c[0]) +
             " WHERE ProductId = 'green_tea_product' AND Attribute = 'Taste';");
        ResearchPopup* p = open();
        ASSERT_NE(p, nullptr);
        std::string product, attribute;
        // -1 is no valid level or time, so a value the call leaves unfilled shows up in the
        // checks.
        int level = -1, time = -1;
        ASSERT_TRUE(p->attributeResearchOf(ResearchPopup::rowTag(0, 3), product, attribute, level, time));
        EXPECT_EQ(product, "green_tea_product");
        EXPECT_EQ(attribute, "Taste");
        EXPECT_EQ(level, c[0]);
        EXPECT_EQ(time, c[1]);
        // Each round loads a game and opens a screen of its own, so this one is taken down before
        // the next begins.
        game->currentPopup = RESEARCH_POPUP;
        game->hidePopUp();
    }
}

TEST_F(ResearchPopupTest, ClosingTheScreenWhileTheItemsFlyStillStartsThePaidResearch) {
    // Exactly the 2 tea leaves that Quality needs for its first level, so the payment brings the
    // stock to 0.
    load("INSERT INTO Certificates VALUES ('green_tea_cert', 1);"
         "UPDATE Inventory SET ItemCount = 2 WHERE ItemId = 'tea_leaf';");
    ResearchPopup* p = open();
    ASSERT_NE(p, nullptr);
    press(p, "attrTab0_0");
    auto* menu = dynamic_cast<SlideInMenu*>(p->findByName("slideInMenu"));
    ASSERT_NE(menu, nullptr);
    stepSeconds(0.5);
    menu->swipeCallBack(1);
    EXPECT_EQ(game->inventory["tea_leaf"], 0);
    // No frame passes between the payment and the close, so the icons are still on their way.
    // Closing has to start the research in their place, or the items would be spent for nothing.
    press(p, "researchClose");
    stepFrames(2);
    EXPECT_FALSE(game->isPopupOpen(RESEARCH_POPUP));
    EXPECT_TRUE(game->attributeStats[0].inProgress) << "the items were paid";
}

TEST_F(ResearchPopupTest, AskingAFriendRequestsOneOfTheItem) {
    load("INSERT INTO Certificates VALUES ('green_tea_cert', 1);");
    ResearchPopup* p = open();
    ASSERT_NE(p, nullptr);
    press(p, "attrTab0_2");
    stepSeconds(0.5);
    // Drops what was recorded while loading and opening, since the check below compares the
    // complete list of sendRequest calls.
    java->clearCalls();
    // Items count from 0 in the menu: Packaging lists tea leaves first, so 1 is the paper.
    press(p, "askFriend1");
    EXPECT_EQ(java->callsOf("sendRequest"),
              (std::vector<RecordingJavaSide::Call>{{"sendRequest", {"Gimme stuff!!", "1", "paper", "2"}}}));
}

// A kill between two statements of a purchase must leave the save as it was: BM cash taken
// without the certificate, or items taken with only some of their rows written.
TEST_F(ResearchPopupTest, EveryPurchaseKilledAtAnyStatementLeavesTheSaveAsItWas) {
    load("UPDATE Inventory SET ItemCount = 9 WHERE ItemId = 'tea_leaf';");
    game->playerBankMoney = 20;
    game->playerCoins = 1000;
    // The money above was changed in memory only. Writing it to the save as well makes both agree
    // before the first purchase is tried.
    sqlExec(workingCopy(), "UPDATE PlayerHUD SET BMCash = 20, Coins = 1000");
    ResearchPopup* p = open();
    ASSERT_NE(p, nullptr);
    struct Case {
        const char* what;
        // Split in two so that the setup runs once, outside the kills, and only the purchase
        // itself is tried under them.
        std::function<std::function<void()>()> prepare;  // sets up, returns the action
    };
    const Case cases[] = {
        {"buying a certificate", [&] { return std::function<void()>([this, p] { press(p, "certButton0"); }); }},
        {"starting a product research",
         [&] { return std::function<void()>([this, p] { press(p, "researchCoinButton0"); }); }},
        {"paying the items of an attribute level",
         [&] {
             // Green tea researched meanwhile; the menu of its packaging (tea leaves and paper).
             stepFrames(1);
             // The research started by the case before is still running. Setting the flag by hand
             // gives the box its attribute rows without waiting out the 90 seconds.
             game->products[0].researched = true;
             ResearchPopup* again = open();
             EXPECT_NE(again, nullptr);
             press(again, "attrTab0_2");
             auto* menu = dynamic_cast<SlideInMenu*>(again->findByName("slideInMenu"));
             EXPECT_NE(menu, nullptr);
             stepSeconds(0.5);
             // The pointer is captured by value, because the local variable is gone by the time
             // the action runs.
             return std::function<void()>([menu] { menu->swipeCallBack(1); });
         }},
    };
    // The order of the cases matters: the certificate bought in the first allows the research in
    // the second, whose start closes the screen, so the third opens a new one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::function<void()> action = c.prepare();
        EXPECT_GE(expectAllOrNothing(action), 2);
        action();  // and done for real, for the next case to start from
    }
    // 5 - 1: the killed attempts took no paper, and the real run took it once.
    EXPECT_EQ(inventoryRow("paper"), "4");
}

// The swipe strip's gestures, as a finger makes them.
class GestureStrip : public XTLayer {
public:
    // Gestures are noted in the order they arrive, so a test sees extra ones as well as missing
    // ones.
    std::vector<std::string> seen;
    // The direction is written as its number. The cases below show 0 for right, 1 for left and 3
    // for up.
    void xtSwipeGesture(XTTouchDirection d, float, float) override { seen.push_back("swipe" + std::to_string(d)); }
    void xtTapGesture(Vec2) override { seen.push_back("tap"); }
    void xtDoubleTapGesture(Vec2) override { seen.push_back("double"); }
    void xtLongTapGesture(Vec2) override { seen.push_back("long"); }
};

TEST_F(ResearchPopupTest, TheStripTellsSwipesTapsDoubleTapsAndLongTapsApart) {
    struct Stroke {
        Vec2 from, to;
        int frames;  // finger down to finger up, 1/60 s each
    };
    struct Case {
        const char* what;
        std::vector<Stroke> strokes;
        int gapFrames;  // between strokes
        std::vector<std::string> expected;
    };
    // The first flick covers 320 points in 18 frames, 300 ms, and counts. The same way in 36
    // frames, 600 ms, is too slow for a swipe, and as the finger has moved it is no tap either, so
    // nothing is reported. The long tap is 150 frames, 2.5 s, without moving, and the plain tap 3
    // frames, 50 ms.
    const Case cases[] = {
        {"a quarter of the width in 300 ms", {{Vec2(800, 300), Vec2(480, 300), 18}}, 0, {"swipe1"}},
        {"the same flick in 600 ms", {{Vec2(800, 300), Vec2(480, 300), 36}}, 0, {}},
        {"rightwards", {{Vec2(300, 300), Vec2(700, 300), 12}}, 0, {"swipe0"}},
        {"upwards", {{Vec2(300, 100), Vec2(300, 400), 12}}, 0, {"swipe3"}},
        {"held 2.5 s", {{Vec2(300, 300), Vec2(300, 300), 150}}, 0, {"long"}},
        {"one tap", {{Vec2(300, 300), Vec2(300, 300), 3}}, 0, {"tap"}},
        {"two taps in 250 ms", {{Vec2(300, 300), Vec2(300, 300), 3}, {Vec2(300, 300), Vec2(300, 300), 3}}, 5, {"double"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto strip = make<GestureStrip>();
        m->addChild(strip, 50);
        auto* d = director->getTouchDispatcher();
        for (const Stroke& s : c.strokes) {
            d->touchesBegan({{1, s.from}});
            stepFrames(s.frames);
            // A finger that stays in place sends no move event, as taps and long taps need.
            // Otherwise the whole way comes as one move, after the frames have passed, just before
            // the finger lifts.
            if (!(s.from == s.to)) d->touchesMoved({{1, s.to}});
            d->touchesEnded({{1, s.to}});
            stepFrames(c.gapFrames);
        }
        // A single tap is only reported once no second one has followed, so reading `seen` earlier
        // would miss it.
        stepSeconds(0.5);  // past the wait for a second tap
        EXPECT_EQ(strip->seen, c.expected);
        // Taken off so that the touches of the next case reach only that case's own strip.
        strip->removeFromParent();
    }
}

}  // namespace
