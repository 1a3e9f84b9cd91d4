// The shop: its tabs and boxes, refusals that change nothing, purchases that take the price
// once and float the new building over the map, material bought by the unit, and the paging
// of the strip by arrows and swipes.
#include <functional>
#include <tuple>

#include "HudTestSupport.h"
#include "eng/Texture.h"
#include "buildings/Factory.h"
#include "buildings/RecreationStructure.h"
#include "buildings/ResearchCenter.h"
#include "buildings/Residence.h"
#include "buildings/TrainingCenter.h"
#include "tutorial/TutorialScreen.h"
#include "ui/ShopPopup.h"
#include "ui/XTLayer.h"

using namespace eng;

namespace {

// Fills the fields that the shop's record types share and hands the record back, so a caller can
// set what belongs to one kind, as workerCapacity for factories. The display name is the type with
// " name" added, which is why messages below read "snack_factory name".
template <class Record>
Record* addRecord(std::vector<Record*>& list, const std::string& type, int cost, int bm, int conmat, bool unlocked) {
    auto* r = new Record();
    r->type = type;
    r->displayName = type + " name";
    r->cost = cost;
    r->bmCost = bm;
    r->requiredConmat = conmat;
    r->unlocked = unlocked;
    r->rowOccupancy = r->colOccupancy = 2;
    r->constructionTime = 60;
    r->speedUpCost = 3;
    list.push_back(r);
    return r;
}

}  // namespace

class ShopTest : public HudFixture {
protected:
    // In every catalogue the first entry is unlocked and the last is locked, so the left box can
    // be bought and the last one serves for refusals. There are three houses, which with two boxes
    // on show gives the strip a second page.
    void SetUp() override {
        HudFixture::SetUp();
        setMoney(1000, 20, 30);
        houses.push_back(addRecord(game->shopResidences, "cottage_res", 300, 6, 10, true));
        houses.push_back(addRecord(game->shopResidences, "bungalow_res", 500, 8, 12, true));
        houses.push_back(addRecord(game->shopResidences, "villa_res", 700, 9, 14, false));
        addRecord(game->shopFactories, "fruit_factory", 400, 8, 10, true)->workerCapacity = 10;
        addRecord(game->shopFactories, "snack_factory", 600, 9, 10, false)->workerCapacity = 12;
        addRecord(game->shopResearchCenters, "fruit_rnd", 200, 5, 5, true);
        addRecord(game->shopResearchCenters, "snack_rnd", 250, 5, 5, false);
        addRecord(game->shopTrainingCenters, "fruit_training", 200, 5, 5, true);
        addRecord(game->shopTrainingCenters, "snack_training", 250, 5, 5, false);
        addRecord(game->shopRecreationStructures, "oak_tree_rc", 50, 1, 0, true);
        addRecord(game->shopRecreationStructures, "fountain_rc", 900, 9, 5, false);
        for (auto [id, factory, price] : {std::tuple{"fresh_fruit", "fruit_factory", 10},
                                          std::tuple{"snack_grain", "snack_factory", 13}}) {
            auto* mat = new GameClass::ShopProductionMaterial();
            mat->materialId = id;
            mat->displayName = std::string(id) + " name";
            mat->associatedFactoryType = factory;
            mat->price = price;
            mat->bmCost = 1;
            mat->unlocked = std::string(id) == "fresh_fruit";
            game->shopProductionMaterials.push_back(mat);
        }
        // These rows mirror what is set in memory: 1000 coins, 20 BM cash, 30 conmat and 4 units
        // for the fruit factory. Purchases are checked in memory and in the tables, so the two
        // have to start alike.
        sqlExec(workingCopy(), "INSERT INTO UniqueCounters (Id, Count, World) VALUES ('allBuildingCounter', 0, 0);"
                               "INSERT INTO ProductionMaterial (FactoryId, ProductionMaterialCount) VALUES "
                               "('fruit_factory', 4);"
                               "INSERT INTO PlayerHUD (Level, Coins, XP, BMCash, Conmat, TotalWorkers, "
                               "AssignedWorkers, Music) VALUES (1, 1000, 0, 20, 30, 0, 0, 1)");
        game->productionMaterial["fruit_factory"] = 4;
    }

    ShopPopup* open() {
        game->showPopUp(SHOP_POPUP);
        return shop();
    }
    // Null once the shop is closed, so the same call serves to prove that it has gone.
    ShopPopup* shop() const { return dynamic_cast<ShopPopup*>(game->popupFor(SHOP_POPUP)); }
    // Presses a tab, an arrow or the close button by its tag.
    void pressTag(ShopPopup* s, int tag) {
        // The handler is called directly, past the button's own touch and enabled checks. The shop
        // itself must therefore refuse a press that makes no sense, such as the previous arrow on
        // page 0.
        ControlButton* b = nullptr;
        for (ControlButton* c : {s->houseButton, s->factoryButton, s->researchButton, s->trainingButton,
                                 s->materialButton, s->decorationlButton, s->close_button, s->rightAarrowButton,
                                 s->leftAarrowButton})
            if (c && c->getTag() == tag) b = c;
        ASSERT_NE(b, nullptr) << tag;
        s->onButtonPressed(b);
    }
    // Index 0 is the left box whatever the page, so on the second page this buys the second item.
    // The button must be enabled; a test that wants a refusal takes the money away after the box
    // was made.
    void buyLeft(ShopPopup* s, bool coins) {
        ControlButton* b = coins ? s->getBoxes()[0].coinButton : s->getBoxes()[0].bmButton;
        ASSERT_TRUE(b->isEnabled());
        b->activate();
    }
    // The defaulted comparison covers all three counters, so one EXPECT_EQ against an earlier copy
    // shows that nothing was charged.
    struct Counters {
        int coins, bm, conmat;
        bool operator==(const Counters&) const = default;
    };
    Counters counters() const { return {game->getPlayerCoins(), game->getPlayerBankMoney(), game->getPlayerConmat()}; }
    // The shop's message when it stands on the card in `slot` (0 left, 1 right); what it says
    // elsewhere, or across both cards through the notice, shows as a mismatch.
    std::string cardSays(ShopPopup* s, size_t slot) {
        // The notice is looked at first, so a message sent to the wrong place can't pass as an
        // empty card. The slot is held against the number of boxes before it is used as an index.
        if (!noticeText().empty()) return "notice across the cards: " + noticeText();
        if (s->messageText().empty()) return "";
        if (slot >= s->getBoxes().size() || s->messageBox() != s->getBoxes()[slot].box)
            return "on another card: " + s->messageText();
        return s->messageText();
    }

    std::vector<GameClass::ShopResidence*> houses;
};

// ---------------------------------------------------------------- opening and tabs

TEST_F(ShopTest, ItOpensOnTheHousesWithTwoBoxesAndTheirButtonTags) {
    ShopPopup* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->tabKind, ShopPopup::TAB_HOUSES);
    EXPECT_EQ(s->itemCount, 3);
    EXPECT_FALSE(s->houseButton->isEnabled());
    for (ControlButton* t : {s->factoryButton, s->researchButton, s->trainingButton, s->materialButton,
                             s->decorationlButton})
        EXPECT_TRUE(t->isEnabled());
    EXPECT_EQ(s->titalText->getString(), "Shop");
    EXPECT_EQ(s->houseText->getString(), "Houses");
    ASSERT_EQ(s->getBoxes().size(), 2u);
    // Box tags carry the item's index, button tags the slot: coins count from 1 and BM cash from
    // 11, so the right box has 1, 2 and 12. The boxes stand 410 apart, at x 437 and 847.
    for (int i = 0; i < 2; ++i) {
        const ShopPopup::Box& b = s->getBoxes()[i];
        EXPECT_EQ(b.box->getTag(), i);
        EXPECT_EQ(b.coinButton->getTag(), i + 1);
        EXPECT_EQ(b.bmButton->getTag(), i + 11);
        EXPECT_EQ(b.box->getPosition(), Vec2(437 + 410 * i, 270));
    }
    EXPECT_EQ(s->getStrip()->ownerKind, SHOP_POPUP);
    // Opening again shows the same shop.
    game->showPopUp(SHOP_POPUP);
    EXPECT_EQ(shop(), s);
}

TEST_F(ShopTest, EachTabListsItsCatalogueAndSendsItsScreenView) {
    struct Tab {
        int tag, kind, count;
        const char* screen;
    };
    ShopPopup* s = open();
    // Houses come last because the shop opens on them; by then another tab is showing and the
    // press is a real change.
    for (const Tab& t : {Tab{2, ShopPopup::TAB_FACTORIES, 2, "Market_Factory"},
                         Tab{3, ShopPopup::TAB_RESEARCH, 2, "Market_ResearchCenter"},
                         Tab{4, ShopPopup::TAB_TRAINING, 2, "Market_TrainingCenter"},
                         Tab{5, ShopPopup::TAB_MATERIAL, 2, "Market_ProductionMaterial"},
                         Tab{6, ShopPopup::TAB_RECREATION, 2, "Market_RecreationalStructure"},
                         Tab{1, ShopPopup::TAB_HOUSES, 3, "Market_Houses"}}) {
        // Forgets the calls of the tabs before, so the single screen view expected below belongs
        // to this press.
        java->clearCalls();
        pressTag(s, t.tag);
        EXPECT_EQ(s->tabKind, t.kind) << t.screen;
        EXPECT_EQ(s->itemCount, t.count) << t.screen;
        EXPECT_EQ(s->pageIndex, 0) << t.screen;
        EXPECT_EQ(s->getBoxes().size(), 2u) << t.screen;
        auto views = java->callsOf("sendScreenviewEvent");
        ASSERT_EQ(views.size(), 1u) << t.screen;
        EXPECT_EQ(views[0].args[0], t.screen);
        int disabledTabs = 0;
        // The open tab's button is the disabled one. A count of two would mean that the tab left
        // behind was not enabled again.
        for (ControlButton* b : {s->houseButton, s->factoryButton, s->researchButton, s->trainingButton,
                                 s->materialButton, s->decorationlButton})
            disabledTabs += b->isEnabled() ? 0 : 1;
        EXPECT_EQ(disabledTabs, 1) << t.screen;
    }
}

TEST_F(ShopTest, RecreationBoxesShowTheShopCopyAtMostAtItsOwnSize) {
    // Types of our own, so the built art has no copy of them unless the case writes one.
    const struct {
        const char* type;
        Size mapPicture, shopCopy;  // no copy when empty
        const char* shown;
        // Expected size on the screen. The tall copy, 344 high, is shrunk to a height of 200 and
        // its width with it: 192 * 200 / 344, about 112. The low copy fits and keeps its 150 by
        // 60. Without a copy the map picture is enlarged, here three times from 100 by 50.
        Size drawn;
    } cases[] = {
        {"tall_test_rc", {96, 172}, {192, 344}, "images/shop/rc/tall_test_rc.png", {200 * 192 / 344.0f, 200}},
        {"low_test_rc", {100, 40}, {150, 60}, "images/shop/rc/low_test_rc.png", {150, 60}},
        {"bare_test_rc", {100, 50}, {}, "images/game_assets/rc/bare_test_rc.png", {300, 150}},  // fitted as before
    };
    ShopPopup* s = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        fixtures::writePng(extraAssets + Utility::rcBuildingPath + c.type + ".png", int(c.mapPicture.width),
                           int(c.mapPicture.height), kWhite);
        if (c.shopCopy.width > 0)
            fixtures::writePng(extraAssets + Utility::shopRcPath + c.type + ".png", int(c.shopCopy.width),
                               int(c.shopCopy.height), kWhite);
        game->shopRecreationStructures[0]->type = c.type;
        // Boxes are built when their tab is opened, so the changed type and the new pictures show
        // after going to another tab and back.
        pressTag(s, 1);
        pressTag(s, 6);
        const Sprite* picture = nullptr;
        // The box may hold other sprites, so the building's picture is picked out by its texture
        // key. Both picture folders have "/rc/" in their path, so this finds it whichever of the
        // two was used.
        for (const auto& child : s->getBoxes()[0].box->getChildren())
            if (auto* sp = dynamic_cast<const Sprite*>(child.get()); sp && sp->getTexture() &&
                                                                   sp->getTexture()->getKey().find("/rc/") != std::string::npos)
                picture = sp;
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->getTexture()->getKey().ends_with(c.shown)) << picture->getTexture()->getKey();
        EXPECT_NEAR(picture->getContentSize().width * picture->getScaleX(), c.drawn.width, 0.01f);
        EXPECT_NEAR(picture->getContentSize().height * picture->getScaleY(), c.drawn.height, 0.01f);
    }
}

TEST_F(ShopTest, BuyButtonsStartEnabledOnlyWhenUnlockedAndAffordable) {
    game->playerCoins = 400;  // the cottage (300) but not the bungalow (500)
    game->playerBankMoney = 7;  // the cottage's 6 but not the bungalow's 8
    ShopPopup* s = open();
    EXPECT_TRUE(s->getBoxes()[0].coinButton->isEnabled());
    EXPECT_TRUE(s->getBoxes()[0].bmButton->isEnabled());
    EXPECT_FALSE(s->getBoxes()[1].coinButton->isEnabled());
    EXPECT_FALSE(s->getBoxes()[1].bmButton->isEnabled());

    pressTag(s, 2);  // the snack factory is locked however rich the player
    game->playerCoins = 100000;
    EXPECT_FALSE(s->getBoxes()[1].coinButton->isEnabled());
}

// ---------------------------------------------------------------- refusals

TEST_F(ShopTest, ARefusedPurchaseChangesNothingAndSaysWhy) {
    struct Case {
        const char* what;
        bool coins;
        std::function<void()> shortOf;
        const char* notice;
    };
    // Each case is short by exactly one: 299 of 300 coins, 5 of 6 BM cash, 9 of 10 conmat. Conmat
    // is needed whichever way the price is paid, hence its two rows.
    const std::vector<Case> cases = {
        {"coins", true, [this] { game->playerCoins = 299; }, "No money"},
        {"BM cash", false, [this] { game->playerBankMoney = 5; }, "No money"},
        {"conmat, paying coins", true, [this] { game->playerConmat = 9; }, "No conmat"},
        {"conmat, paying BM cash", false, [this] { game->playerConmat = 9; }, "No conmat"},
    };
    for (const Case& c : cases) {
        // The money is restored before the shop opens, because the buttons are set from what the
        // player has at that moment. Opened with too little, the shop would disable the button and
        // the test would stop in buyLeft.
        setMoney(1000, 20, 30);
        ShopPopup* s = open();
        ASSERT_NE(s, nullptr) << c.what;
        c.shortOf();  // after the box was made, so its buttons are still enabled
        // Taken after shortOf, so the shortage itself isn't counted as a change.
        const Counters before = counters();
        buyLeft(s, c.coins);
        EXPECT_EQ(counters(), before) << c.what;
        EXPECT_TRUE(game->buildings.empty()) << c.what;
        EXPECT_EQ(shop(), s) << c.what;
        EXPECT_FALSE(game->isConstructionModeEnabled()) << c.what;
        EXPECT_EQ(hud->mode, Hud::MODE_NORMAL) << c.what;
        EXPECT_EQ(cardSays(s, 0), c.notice) << c.what;
        // Closed by hand, since a refusal leaves the shop open and the next round needs boxes made
        // with the full money.
        s->removeShopPopup();
    }
}

// A tap on a greyed price passes through to its card, which says why and which price buys it.
TEST_F(ShopTest, AGreyedPriceSaysTheOtherPriceBuysIt) {
    game->gameText["shop_pay_bm_instead"] = "Pay BM";
    game->gameText["shop_pay_coins_instead"] = "Pay coins";
    struct Case {
        const char* what;
        int coins, bm;
        bool tapCoin;
        const char* says;
    };
    // The bungalow costs 500 coins or 8 BM cash.
    for (const Case& c : {Case{"coins short", 499, 8, true, "Pay BM"}, Case{"BM cash short", 500, 7, false, "Pay coins"},
                          Case{"both short", 499, 7, true, "No money"}}) {
        SCOPED_TRACE(c.what);
        // The 30 conmat cover the bungalow's 12, which leaves the price as the one thing missing.
        // With 499 coins and 8 BM cash the coin price is greyed but the other is met, so the card
        // points to it; with 499 and 7 neither is.
        setMoney(c.coins, c.bm, 30);
        ShopPopup* s = open();
        const ShopPopup::Box& bungalow = s->getBoxes()[1];
        ControlButton* greyed = c.tapCoin ? bungalow.coinButton : bungalow.bmButton;
        ASSERT_FALSE(greyed->isEnabled());
        const Counters before = counters();
        // A real tap at the button's place is needed: calling activate on the button would not
        // show that the touch goes on to the card.
        tapAt(centreOf(greyed));
        EXPECT_EQ(cardSays(s, 1), c.says);
        EXPECT_EQ(counters(), before);
        EXPECT_TRUE(game->buildings.empty());
        s->removeShopPopup();
    }
}

TEST_F(ShopTest, AMessageStandsOnItsCardUntilATabSwitchOrItsTimeIsUp) {
    setMoney(0, 0, 30);
    ShopPopup* s = open();
    s->getBoxes()[1].box->activate();
    ASSERT_EQ(cardSays(s, 1), "No money");
    // Over the right card: its middle is right of the screen's.
    const Rect right = s->getBoxes()[1].box->getWorldBoundingBox();
    Node* plate = s->messageBox()->getChildByName("shopMessage");
    ASSERT_NE(plate, nullptr);
    const Rect r = plate->getWorldBoundingBox();
    // Two opposite corners inside mean that the whole plate is inside, as both are upright
    // rectangles.
    EXPECT_TRUE(right.containsPoint(Vec2(r.getMinX(), r.getMinY())) && right.containsPoint(Vec2(r.getMaxX(), r.getMaxY())))
        << "the message leaves its card";
    pressTag(s, 2);
    EXPECT_EQ(s->messageText(), "") << "a tab switch takes the message away";
    pressTag(s, 1);
    s->getBoxes()[0].box->activate();
    ASSERT_EQ(cardSays(s, 0), "No money");
    // One second more than the message lasts, so the check doesn't hang on the exact frame in
    // which it goes.
    stepSeconds(ShopPopup::kMessageShowSeconds + 1);
    EXPECT_EQ(s->messageText(), "");
}

TEST_F(ShopTest, ALockedBoxTellsTheLevelThatUnlocksIt) {
    GameClass::LevelDataStruct five;
    five.level = 5;
    five.unlockedHouses = {"villa_res"};
    game->levels = {five};
    ShopPopup* s = open();
    s->swipeRight();
    // A page move takes a fifth of a second, 12 frames at 60 a second; the thirteenth lets it
    // finish.
    stepFrames(13);
    ASSERT_EQ(s->pageIndex, 1);
    // Page 1 shows the items 1 and 2, so the right box is the villa, the third house.
    const ShopPopup::Box& villa = s->getBoxes()[1];
    ASSERT_EQ(villa.box->getTag(), 2);
    const Counters before = counters();
    villa.box->activate();
    EXPECT_EQ(cardSays(s, 1), "Reach level 5 to unlock it in Houses");
    EXPECT_EQ(counters(), before);

    game->playerLevel = 5;  // reached, but the list says locked: it is about the price then
    villa.box->activate();
    EXPECT_EQ(cardSays(s, 1), "No money");

    // A box with both buy buttons enabled has nothing to explain.
    s->getBoxes()[0].box->activate();
    // The villa's message was on show just before, so a tap on a card with nothing to explain also
    // takes the old message away.
    EXPECT_EQ(s->messageText(), "");
}

TEST_F(ShopTest, ResearchAndTrainingCentresAreOnePerLineAndNameTheirFactory) {
    ShopPopup* s = open();
    pressTag(s, 3);
    // No fruit factory yet: the centre is unlocked in the list but the box explains the factory.
    ASSERT_FALSE(s->getBoxes()[1].coinButton->isEnabled());
    s->getBoxes()[1].box->activate();
    EXPECT_EQ(cardSays(s, 1), "Build the snack_factory name to unlock its lab");
    pressTag(s, 4);
    s->getBoxes()[1].box->activate();
    EXPECT_EQ(cardSays(s, 1), "Build the snack_factory name to unlock its school");

    // A finished centre and its factory now stand on the map. Opening the tab again builds the
    // boxes anew, and the limit of one centre per line disables both prices although the player
    // could pay.
    standing(ResearchCenter::create(), "fruit_rnd", Vec2(40, 40), CONSTRUCTED, 101);
    standing(Factory::create(), "fruit_factory", Vec2(30, 30), CONSTRUCTED, 102);
    pressTag(s, 3);
    EXPECT_FALSE(s->getBoxes()[0].coinButton->isEnabled());
    EXPECT_FALSE(s->getBoxes()[0].bmButton->isEnabled());
    s->getBoxes()[0].box->activate();
    EXPECT_EQ(cardSays(s, 0), "Already built");
    // The training centre of the same line is still for sale.
    pressTag(s, 4);
    EXPECT_TRUE(s->getBoxes()[0].coinButton->isEnabled());
}

TEST_F(ShopTest, LockedMaterialNamesTheFactoryItNeeds) {
    ShopPopup* s = open();
    pressTag(s, 5);
    s->getBoxes()[1].box->activate();
    EXPECT_EQ(cardSays(s, 1), "Build the snack_factory name to buy this");
    standing(Factory::create(), "snack_factory", Vec2(30, 30), CONSTRUCTED, 101);
    // This is the same box as before, not a new one, so the changed answer shows that the reason
    // is worked out at the tap and not when the box is made.
    s->getBoxes()[1].box->activate();
    EXPECT_EQ(cardSays(s, 1), "No money");
}

// ---------------------------------------------------------------- purchases

TEST_F(ShopTest, BuyingWithExactlyThePriceLeavesNothingAndFloatsTheBuildingAtTheScreenCentre) {
    game->playerCoins = 300;
    game->playerConmat = 10;
    ShopPopup* s = open();
    World* w = m->world;
    // (640, 360) is the middle of the screen. The tile under it is worked out before buying, while
    // the view is as the player sees it, so nothing the purchase does can influence the expected
    // value.
    const Vec2 centreTile = w->tilePosFromLocation(w->convertToNodeSpace(Vec2(640, 360)));
    buyLeft(s, true);

    EXPECT_EQ(counters(), (Counters{0, 20, 0}));
    ASSERT_EQ(game->buildings.size(), 1u);
    Building* b = game->buildings[0];
    EXPECT_NE(dynamic_cast<Residence*>(b), nullptr);
    EXPECT_EQ(b->buildingType, "cottage_res");
    EXPECT_EQ(b->state, FLOATING);
    // The first purchase moves the zone's counter from 0 to 1 and gives the building uid 101. The
    // row looked up below is found by that uid.
    EXPECT_EQ(b->uid, 101);
    EXPECT_EQ(b->anchorTile, centreTile);
    EXPECT_TRUE(game->isConstructionModeEnabled());
    EXPECT_EQ(hud->mode, Hud::MODE_PLACEMENT);
    EXPECT_TRUE(shown("doneButton"));
    EXPECT_EQ(game->popupFor(SHOP_POPUP), nullptr);
    // The row is there while the building still floats, so what was paid for is on record before
    // it is put down.
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Type, State FROM Buildings WHERE UID = 101"), "cottage_res|FLOATING");
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Count FROM UniqueCounters WHERE World = 0"), "1");
}

TEST_F(ShopTest, BuyingWithBmCashTakesItOnceAndNoCoins) {
    ShopPopup* s = open();
    buyLeft(s, false);
    // BM cash falls by the price, 20 - 6, and conmat by its need, 30 - 10, while the coins stay
    // untouched. The saved row must tell the same.
    EXPECT_EQ(counters(), (Counters{1000, 14, 20}));
    EXPECT_EQ(game->buildings.size(), 1u);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT BMCash, Coins, Conmat FROM PlayerHUD"), "14|1000|20");
}

TEST_F(ShopTest, EachBuildingTabMakesItsOwnKind) {
    struct Tab {
        int tag;
        std::function<bool(Building*)> isKind;
    };
    // Tag 5 is left out because material makes no building and doesn't close the shop.
    const std::vector<Tab> tabs = {
        {1, [](Building* b) { return dynamic_cast<Residence*>(b) != nullptr; }},
        {2, [](Building* b) { return dynamic_cast<Factory*>(b) != nullptr && b->level == 1; }},
        {3, [](Building* b) { return dynamic_cast<ResearchCenter*>(b) != nullptr; }},
        {4, [](Building* b) { return dynamic_cast<TrainingCenter*>(b) != nullptr; }},
        {6, [](Building* b) { return dynamic_cast<RecreationStructure*>(b) != nullptr; }},
    };
    for (const Tab& t : tabs) {
        // The five purchases cost 1150 coins together, more than the 1000 of the start, so the
        // player is topped up every round.
        game->playerCoins = 1000, game->playerConmat = 30;
        const size_t before = game->buildings.size();
        // Buying a building closes the shop, so each round opens a new one, which starts on the
        // houses.
        ShopPopup* s = open();
        pressTag(s, t.tag);
        buyLeft(s, true);
        ASSERT_EQ(game->buildings.size(), before + 1) << t.tag;
        EXPECT_TRUE(t.isKind(game->buildings.back())) << t.tag;
        EXPECT_EQ(game->buildings.back()->state, FLOATING) << t.tag;
        // Put it down so the next one is the only floating building.
        game->buildings.back()->setState(UNDER_CONSTRUCTION);
        game->disableConstructionMode();
    }
}

TEST_F(ShopTest, MaterialIsBoughtByTheUnitAndTheShopStaysOpen) {
    ShopPopup* s = open();
    pressTag(s, 5);
    buyLeft(s, true);
    buyLeft(s, true);
    // Two presses of the same button: 4 + 2 units for 2 * 10 coins. Conmat stays at 30, as
    // material needs none, and the later purchase with BM cash takes 1 of the 20.
    EXPECT_EQ(game->productionMaterial["fruit_factory"], 6);
    EXPECT_EQ(game->getPlayerCoins(), 980);
    EXPECT_EQ(game->getPlayerConmat(), 30);
    EXPECT_EQ(shop(), s);
    EXPECT_EQ(cardSays(s, 0), "Material bought");
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT ProductionMaterialCount FROM ProductionMaterial WHERE FactoryId = "
                                    "'fruit_factory'"),
              "6");
    buyLeft(s, false);
    EXPECT_EQ(game->productionMaterial["fruit_factory"], 7);
    EXPECT_EQ(game->getPlayerBankMoney(), 19);
}

// ---------------------------------------------------------------- paging

TEST_F(ShopTest, ArrowsPageByOneBoxInAFifthOfASecondAndRefuseWhileMoving) {
    ShopPopup* s = open();
    pressTag(s, ShopPopup::TAG_PREVIOUS);  // page 0: nothing before it
    EXPECT_EQ(s->swipeState, 0);
    EXPECT_EQ(s->getBoxes().size(), 2u);

    pressTag(s, ShopPopup::TAG_NEXT);
    EXPECT_EQ(s->swipeState, 1);
    // For the length of the move there are three boxes. The coming one stands at 437 + 2 * 410 =
    // 1257, and the one that slides out is dropped when the move ends.
    ASSERT_EQ(s->getBoxes().size(), 3u);
    EXPECT_EQ(s->getBoxes()[2].box->getPosition(), Vec2(1257, 270));
    EXPECT_EQ(s->getBoxes()[2].coinButton->getTag(), 3);
    // Nothing is bought and nothing else moves meanwhile.
    const Counters before = counters();
    // The bungalow is unlocked and the player could pay for it, so it is the move alone that stops
    // the purchase.
    s->getBoxes()[1].coinButton->activate();
    EXPECT_EQ(counters(), before);
    EXPECT_TRUE(game->buildings.empty());
    pressTag(s, ShopPopup::TAG_NEXT);
    stepFrames(13);

    EXPECT_EQ(s->swipeState, 0);
    EXPECT_EQ(s->pageIndex, 1);
    ASSERT_EQ(s->getBoxes().size(), 2u);
    // Box tags go with the items and are now 1 and 2, while button tags are dealt out again by
    // slot. The bungalow's coin button had tag 2 in the right slot and has 1 in the left; with its
    // old tag it would stand for the wrong box.
    EXPECT_EQ(s->getBoxes()[0].box->getTag(), 1);
    EXPECT_EQ(s->getBoxes()[1].box->getTag(), 2);
    EXPECT_EQ(s->getBoxes()[0].box->getPosition(), Vec2(437, 270));
    EXPECT_EQ(s->getBoxes()[1].box->getPosition(), Vec2(847, 270));
    EXPECT_EQ(s->getBoxes()[0].coinButton->getTag(), 1);
    EXPECT_EQ(s->getBoxes()[0].bmButton->getTag(), 11);
    EXPECT_EQ(s->getBoxes()[1].coinButton->getTag(), 2);
    EXPECT_EQ(s->getBoxes()[1].bmButton->getTag(), 12);

    // Three items with two on show give just the pages 0 and 1, so there is no next one and no
    // move starts.
    pressTag(s, ShopPopup::TAG_NEXT);  // the last page
    EXPECT_EQ(s->swipeState, 0);

    // Buying on the second page buys the item in the left box.
    buyLeft(s, true);
    ASSERT_EQ(game->buildings.size(), 1u);
    EXPECT_EQ(game->buildings[0]->buildingType, "bungalow_res");
}

TEST_F(ShopTest, ThePreviousArrowBringsBackTheFirstPage) {
    ShopPopup* s = open();
    pressTag(s, ShopPopup::TAG_NEXT);
    stepFrames(13);
    pressTag(s, ShopPopup::TAG_PREVIOUS);
    // swipeState is 1 during a move to the next page, 2 during one to the previous, and 0 at rest.
    EXPECT_EQ(s->swipeState, 2);
    ASSERT_EQ(s->getBoxes().size(), 3u);
    // The returning box goes to the front of the list, one slot left of the first at 437 - 410 =
    // 27, so index 0 stays the leftmost box throughout.
    EXPECT_EQ(s->getBoxes()[0].box->getTag(), 0);
    EXPECT_EQ(s->getBoxes()[0].box->getPosition(), Vec2(27, 270));
    stepFrames(13);
    EXPECT_EQ(s->pageIndex, 0);
    ASSERT_EQ(s->getBoxes().size(), 2u);
    EXPECT_EQ(s->getBoxes()[0].box->getTag(), 0);
    EXPECT_EQ(s->getBoxes()[1].box->getTag(), 1);
    EXPECT_EQ(s->getBoxes()[1].coinButton->getTag(), 2);
}

TEST_F(ShopTest, ChangingTabInTheMiddleOfAPageMoveLeavesTheShopUsable) {
    ShopPopup* s = open();
    pressTag(s, ShopPopup::TAG_NEXT);
    // Replaces the boxes while they are on the move. The 13 frames then run past the end of that
    // move, which must neither disturb the new boxes nor leave swipeState set, since a shop in
    // motion refuses purchases.
    pressTag(s, 2);
    stepFrames(13);
    EXPECT_EQ(s->swipeState, 0);
    EXPECT_EQ(s->tabKind, ShopPopup::TAB_FACTORIES);
    buyLeft(s, true);
    ASSERT_EQ(game->buildings.size(), 1u);
    EXPECT_EQ(game->buildings[0]->buildingType, "fruit_factory");
}

TEST_F(ShopTest, ASwipeOverTheStripPagesUnlessATutorialPageOtherThanTheSwipePageIsShown) {
    struct Case {
        int tutorialStep;
        bool pageShown;
        int pageAfter;
    };
    if (!m->tutorialScreen) {
        auto t = TutorialScreen::create();
        m->addChild(t, Z_TUTORIAL);
        m->tutorialScreen = t.get();
    }
    // Under the page of step 8 a swipe works, while the one of step 3 holds the strip still. With
    // no page shown the strip moves, at step 3 as well as at step 40.
    for (const Case& c : {Case{3, true, 0}, Case{3, false, 1}, Case{8, true, 1}, Case{40, false, 1}}) {
        SCOPED_TRACE(c.tutorialStep);
        game->tutorialStep = c.tutorialStep;
        // A page counts as shown when the tutorial screen has a child, so an empty node is enough
        // to stand for one.
        m->tutorialScreen->removeAllChildren();
        if (c.pageShown) m->tutorialScreen->addChild(Node::create());
        ShopPopup* s = open();
        auto* d = director->getTouchDispatcher();
        // 400 points left in 0.2 s: the finger moved left, so the next page.
        d->touchesBegan({{1, Vec2(850, 270)}});
        // One move a frame, twelve of about 33 points each, so the finger has a steady speed as in
        // a real swipe.
        for (int i = 1; i <= 12; ++i) {
            stepFrames(1);
            d->touchesMoved({{1, Vec2(850 - 400.f * i / 12, 270)}});
        }
        d->touchesEnded({{1, Vec2(450, 270)}});
        stepFrames(15);
        EXPECT_EQ(s->pageIndex, c.pageAfter) << "step " << c.tutorialStep << (c.pageShown ? " with" : " without")
                                             << " a tutorial page";
        EXPECT_TRUE(game->buildings.empty()) << "a swipe over a box buys nothing";
        s->removeShopPopup();
    }
}

TEST_F(ShopTest, TheShopIsModalAndItsCloseButtonClosesIt) {
    ShopPopup* s = open();
    // The sound button lies behind the open shop, so this tap must change nothing. The same tap
    // after closing turns the music off, which proves that it does hit the button and that the
    // shop had held the first one back.
    tapAt(centreOf(hud->button("soundButton")));
    EXPECT_TRUE(Utility::isMusicOn);
    pressTag(s, ShopPopup::TAG_CLOSE);
    EXPECT_EQ(shop(), nullptr);
    EXPECT_FALSE(game->isPopupOpen(SHOP_POPUP));
    tapAt(centreOf(hud->button("soundButton")));
    EXPECT_FALSE(Utility::isMusicOn);
}

// Killed between its statements, a purchase charged the coins with no building, or left a row
// holding only its id.
TEST_F(ShopTest, APurchaseKilledAtAnyStatementLeavesTheSaveAsItWas) {
    // Coins, counter and building row have to share one commit, so stopping at a statement before
    // it must leave all of them as they were.
    const int statements = expectAllOrNothing([this] { buyLeft(open(), true); });
    EXPECT_GE(statements, 5);  // the counters, the building counter, the row's two statements, the commit
}
