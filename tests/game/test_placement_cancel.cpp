// Cancelling a placement: a bought building still floating is taken back by the cancel button
// beside the done button or by the Back key, and what it cost comes back to the coin, written
// with its removal as one; a building lifted in move mode goes back where it stood.
#include <algorithm>
#include <functional>

#include "HudTestSupport.h"
#include "buildings/Residence.h"
#include "ui/ShopPopup.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {

// Drives a purchase from the shop to its cancel and compares the counters in memory, the rows in
// the working copy and the buttons on screen before and after. SetUp fills the shop and writes the
// same money to the game and to PlayerHUD, buy leaves one floating building, and cancelButton or
// back then undoes it. The helpers read live state at each call, so a test must fetch the button
// again after anything that could hide it. The later tests lift a standing house in move mode and
// check that it returns to its tile.
class PlacementCancelTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        // This is the first house in the shop, so buy finds it in box 0. Its two prices differ in
        // amount as well as in kind, which lets a test tell a refund of 300 coins from one of 6 BM
        // cash.
        auto* r = new GameClass::ShopResidence();
        r->type = "cottage_res";
        r->displayName = "Cottage";
        r->cost = 300;
        r->bmCost = 6;
        r->requiredConmat = 10;
        r->unlocked = true;
        r->rowOccupancy = r->colOccupancy = 2;
        r->constructionTime = 60;
        r->houseCapacity = 4;
        game->shopResidences.push_back(r);
        auto* other = new GameClass::ShopResidence(*r);
        // The standing houses in the tests below use this type, so it needs a shop entry of its
        // own, copied from the cottage.
        other->type = "bungalow_res";
        game->shopResidences.push_back(other);
        // The order is coins, BM cash, material. The PlayerHUD row below holds the same three
        // numbers, so memory and save agree before the first purchase.
        setMoney(1000, 20, 30);
        sqlExec(workingCopy(), "INSERT INTO UniqueCounters (Id, Count, World) VALUES ('allBuildingCounter', 0, 0);"
                               "INSERT INTO PlayerHUD (Level, Coins, XP, BMCash, Conmat, TotalWorkers, "
                               "AssignedWorkers, Music) VALUES (1, 1000, 0, 20, 30, 0, 0, 1)");
    }
    // Buys the cottage from the shop, as a tap on its price does.
    void buy(bool coins) {
        // The ASSERTs in this helper leave only the helper when they fail; the calling test runs
        // on. The buildings list must be empty beforehand, as the size check wants exactly one.
        game->showPopUp(SHOP_POPUP);
        auto* s = dynamic_cast<ShopPopup*>(game->popupFor(SHOP_POPUP));
        ASSERT_NE(s, nullptr);
        ControlButton* b = coins ? s->getBoxes()[0].coinButton : s->getBoxes()[0].bmButton;
        ASSERT_TRUE(b->isEnabled());
        tapAt(centreOf(b));
        ASSERT_EQ(game->buildings.size(), 1u);
        ASSERT_EQ(game->buildings[0]->state, FLOATING);
    }
    ControlButton* cancelButton() const {
        // A hidden button counts as none: the result is null whether the child is absent, of
        // another class or merely invisible.
        auto* b = dynamic_cast<ControlButton*>(m->getChildByName(World::kPlacementCancelName));
        return b && b->isVisible() ? b : nullptr;
    }
    // The defaulted comparison goes member by member, so one EXPECT_EQ covers all three amounts.
    struct Counters {
        int coins, bm, conmat;
        bool operator==(const Counters&) const = default;
    };
    Counters counters() const { return {game->getPlayerCoins(), game->getPlayerBankMoney(), game->getPlayerConmat()}; }
    std::string savedCounters() { return sqlOne(workingCopy(), "SELECT Coins, BMCash, Conmat FROM PlayerHUD"); }
    // The saved record of the floating purchase, "" when there is none.
    std::string record() {
        // sqlOne answers a query without rows with the text "<no row>", which is turned into an
        // empty string here.
        const std::string v = sqlOne(workingCopy(), "SELECT Value FROM FreeCash WHERE FreeCashId = 'floatingPurchase'");
        return v == "<no row>" ? "" : v;
    }
    int buildingRows() { return std::stoi(sqlOne(workingCopy(), "SELECT COUNT(*) FROM Buildings")); }
    // The frame after the key lets work left for the next update finish before the test looks at
    // the result.
    void back() {
        director->getTouchDispatcher()->dispatchBackKey();
        stepFrames(1);
    }
};

TEST_F(PlacementCancelTest, ACancelledPurchaseGivesBackWhatItCostToTheCoinAndLeavesNothingBehind) {
    struct Case {
        const char* what;
        bool coins;
        std::function<void()> cancel;
        Counters whileFloating;
    };
    // The cancel lambdas look the button up when they run, because no building is floating yet
    // when this table is built. The amounts follow from the prices: 1000 - 300 = 700 coins or 20 -
    // 6 = 14 BM cash, and 30 - 10 = 20 material either way.
    const std::vector<Case> cases = {
        {"coins, the cancel button", true, [this] { tapAt(centreOf(cancelButton())); }, {700, 20, 20}},
        {"BM cash, the cancel button", false, [this] { tapAt(centreOf(cancelButton())); }, {1000, 14, 20}},
        {"coins, the Back key", true, [this] { back(); }, {700, 20, 20}},
        {"BM cash, the Back key", false, [this] { back(); }, {1000, 14, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one game, so each must leave it as it found it; a leftover building
        // would fail the size check in the next buy.
        const Counters before = counters();
        buy(c.coins);
        EXPECT_EQ(counters(), c.whileFloating);
        ASSERT_NE(cancelButton(), nullptr) << "no cancel beside the done button";
        // After the uid and a 0 come the coins, BM cash and material paid. With coins the record
        // ends in 300,0,10, with BM cash in 0,6,10, so the currency not used stands as 0.
        EXPECT_EQ(record(), std::to_string(game->buildings[0]->uid) + (c.coins ? ",0,300,0,10" : ",0,0,6,10"));
        c.cancel();
        EXPECT_EQ(counters(), before);
        // Read from the database and not from the game, so a refund that stayed in memory would
        // fail here.
        EXPECT_EQ(savedCounters(), "1000|20|30");
        EXPECT_TRUE(game->buildings.empty());
        EXPECT_EQ(buildingRows(), 0);
        EXPECT_EQ(record(), "") << "the record goes with the building";
        EXPECT_FALSE(game->isConstructionModeEnabled());
        EXPECT_EQ(hud->mode, Hud::MODE_NORMAL);
        EXPECT_FALSE(gridShown());
        EXPECT_EQ(cancelButton(), nullptr);
        EXPECT_FALSE(game->isPopupOpen(QUIT_POPUP)) << "Back cancelled; it did not ask to quit";
    }
}

TEST_F(PlacementCancelTest, TheCancelButtonStandsBesideTheDoneButtonAndStaysWhileTheBuildingIsBlocked) {
    buy(true);
    ControlButton* cancel = cancelButton();
    ASSERT_NE(cancel, nullptr);
    Node* done = hud->member("doneButton");
    const Rect c = cancel->getWorldBoundingBox(), d = done->getWorldBoundingBox();
    // The cancel button's right edge must come before the done button's left edge, so a tap on one
    // cannot land on the other.
    EXPECT_LT(c.getMaxX(), d.getMinX()) << "left of the done button, not over it";
    EXPECT_NEAR(c.getMidY(), d.getMidY(), 1);
    EXPECT_EQ(cancel->getTouchPriority(), touchpriority::kHud);
    // Dragged over a standing house the done button goes; the way out stays.
    standing(Residence::create(), "bungalow_res", Vec2(60, 60), CONSTRUCTED, 150);
    Building* floating = game->buildings[0];
    // This is the tile of the standing house, so the two footprints overlap and checkCollision
    // reports the spot as blocked.
    m->world->placeChildAtTile(floating, "building", Vec2(60, 60));
    ASSERT_TRUE(floating->checkCollision());
    EXPECT_FALSE(shown("doneButton"));
    EXPECT_NE(cancelButton(), nullptr);
    tapAt(centreOf(cancelButton()));
    EXPECT_EQ(counters(), (Counters{1000, 20, 30}));
    // The standing house's tiles are still its own.
    EXPECT_TRUE(std::find(game->occupiedTiles.begin(), game->occupiedTiles.end(), 6060) != game->occupiedTiles.end());
    // Tile (60, 60) has the key 60 * 100 + 60 = 6060, and its owner is written as type-uid. The
    // cancelled building floated over this tile without owning it, so the cancel must leave the
    // entry alone.
    EXPECT_EQ(game->tileOwners[6060], "bungalow_res-150");
}

TEST_F(PlacementCancelTest, APlacedBuildingKeepsNoRecordAndCannotBeCancelled) {
    buy(true);
    Building* b = game->buildings[0];
    // The building is moved to a free tile first, since the done button is hidden while the spot
    // is blocked.
    m->world->placeChildAtTile(b, "building", Vec2(40, 40));
    press("doneButton");
    ASSERT_EQ(b->state, UNDER_CONSTRUCTION);
    EXPECT_EQ(record(), "");
    EXPECT_EQ(cancelButton(), nullptr);
    // With nothing left to cancel, the key falls through to its usual job of asking to quit.
    back();
    EXPECT_EQ(game->buildings.size(), 1u) << "Back does not take back a placed building";
    EXPECT_TRUE(game->isPopupOpen(QUIT_POPUP));
}

// A purchase saved floating comes back floating after a restart; what it was paid with comes
// back with it, so a cancel then gives back that and not its coin price.
TEST_F(PlacementCancelTest, AfterARestartACancelStillGivesBackWhatWasPaid) {
    // The save as it stands after a purchase with BM cash: 14 of 20 BM cash and 20 of 30 material
    // are left, while the coins are untouched at 1000. The last statement ends in a semicolon, so
    // a record can be appended as one more.
    const std::string town =
        "INSERT INTO ShopHouses VALUES ('Cottage', 'cottage_res', 300, 6, 10, 10, 5, 2, 2, 60, 1, '0', 4);"
        "INSERT INTO LevelUpData VALUES (1, 0), (2, 100);"
        "INSERT INTO PlayerHUD VALUES (1, 1000, 0, 14, 20, 10, 0, 1);"
        "INSERT INTO UniqueCounters VALUES ('allBuildingCounter', 1, 0);"
        "INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
        "(101, 'cottage_res', 4040, 1, 'FLOATING', 0, '0', 0);";
    struct Case {
        const char* what;
        std::string record;
        Counters after;
    };
    // A record counts when it can be read and its uid is 101. Then its amounts are added: 14 + 6 =
    // 20 BM cash, or 1000 + 300 = 1300 coins. In the last three cases the shop's price of 300
    // coins and 10 material is used instead, so BM cash stays at 14.
    const std::vector<Case> cases = {
        {"paid with BM cash", "INSERT INTO FreeCash VALUES ('floatingPurchase', '101,0,0,6,10')", {1000, 20, 30}},
        {"paid with coins", "INSERT INTO FreeCash VALUES ('floatingPurchase', '101,0,300,0,10')", {1300, 14, 30}},
        // Saved before purchases were recorded: its coin price and material.
        {"no record", "", {1300, 14, 30}},
        {"the record of another building", "INSERT INTO FreeCash VALUES ('floatingPurchase', '7,0,0,6,10')",
         {1300, 14, 30}},
        {"an unreadable record", "INSERT INTO FreeCash VALUES ('floatingPurchase', '101,0,x,6')", {1300, 14, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reloadFrom(town + c.record);
        ASSERT_EQ(game->buildings.size(), 1u);
        ASSERT_EQ(game->buildings[0]->state, FLOATING);
        ASSERT_NE(cancelButton(), nullptr) << "a building restored floating can be cancelled too";
        tapAt(centreOf(cancelButton()));
        EXPECT_EQ(counters(), c.after);
        EXPECT_TRUE(game->buildings.empty());
        EXPECT_EQ(buildingRows(), 0);
        EXPECT_EQ(record(), "");
    }
}

TEST_F(PlacementCancelTest, ACancelKilledAtAnyStatementLeavesTheSaveAsBeforeIt) {
    buy(false);
    // The count guards against an empty pass: a cancel that wrote nothing would leave the save
    // unchanged wherever it was cut off.
    const int statements = expectAllOrNothing([this] { game->cancelFloatingPurchase(); });
    EXPECT_GE(statements, 3);  // the counters, the building's row, the record
}

TEST_F(PlacementCancelTest, QuestsCountNeitherTheCancelledBuildingNorItsRefund) {
    auto* build = new QuestManager::Quest;
    build->questId = 1;
    build->questType = QUEST_BUILD;
    build->targetId = "cottage_res";
    build->target = 1;
    build->isActive = true;
    m->questManager->addQuest(build);
    auto* earn = new QuestManager::Quest;
    earn->questId = 2;
    earn->questType = QUEST_COINS;
    // Far above the 300 coins of the refund, so this quest cannot complete during the test and its
    // progress stays comparable.
    earn->target = 5000;
    earn->isActive = true;
    m->questManager->addQuest(earn);

    buy(true);
    // Taken after the purchase and before the cancel, so a difference later can come only from the
    // refund.
    const int earnedBefore = earn->progress;
    tapAt(centreOf(cancelButton()));
    EXPECT_EQ(build->progress, 0);
    EXPECT_FALSE(build->isCompleted);
    EXPECT_EQ(earn->progress, earnedBefore) << "the refund is not coins earned";

    // The same house bought and built counts.
    buy(true);
    Building* b = game->buildings[0];
    m->world->placeChildAtTile(b, "building", Vec2(40, 40));
    press("doneButton");
    // Called directly in place of waiting out the 60 seconds of construction time.
    b->constructionComplete();
    EXPECT_EQ(build->progress, 1);
    EXPECT_TRUE(build->isCompleted);
}

TEST_F(PlacementCancelTest, BackWhileDraggingAMovedBuildingPutsItBackWhereItStood) {
    Building* house = standing(Residence::create(), "bungalow_res", Vec2(40, 40), CONSTRUCTED, 150);
    // A copy, not a reference: the list in the house may change during the move and is compared
    // with this one at the end.
    const auto tiles = house->finalOccupiedTiles;
    press("editButton");
    press("moveButton");
    auto* d = director->getTouchDispatcher();
    const Vec2 from = m->world->convertToWorldSpace(m->world->locationFromTilePos(Vec2(40, 40)) - Vec2(0, 20));
    d->touchesBegan({{1, from}});
    stepFrames(1);
    // The finger moves in ten steps of (20, -10), one per frame, and ends 200 to the right and 100
    // down, which is also where it is released below.
    for (int i = 1; i <= 10; ++i) {
        d->touchesMoved({{1, from + Vec2(20.f * i, -10.f * i)}});
        stepFrames(1);
    }
    ASSERT_EQ(house->state, MOVABLE);
    // Without these two checks a drag that never lifted the house would pass the rest of the test,
    // as the house would still be on its first tile.
    ASSERT_NE(house->anchorTile, Vec2(40, 40));
    back();
    EXPECT_EQ(house->state, CONSTRUCTED);
    EXPECT_EQ(house->anchorTile, Vec2(40, 40));
    EXPECT_EQ(house->finalOccupiedTiles, tiles);
    EXPECT_EQ(game->tileOwners[4040], "bungalow_res-150");
    EXPECT_FALSE(game->isPopupOpen(QUIT_POPUP));
    // The finger that lifted it lets go: it stays where it stood.
    d->touchesEnded({{1, from + Vec2(200, -100)}});
    stepFrames(1);
    EXPECT_EQ(house->anchorTile, Vec2(40, 40));
    EXPECT_EQ(house->state, CONSTRUCTED);
}

TEST_F(PlacementCancelTest, AMovedBuildingDroppedWhereItCannotStandSaysSoAsItGoesBack) {
    // Sets the text under the key of the notice, so that the last check can compare it word for
    // word.
    game->gameText["building_back_in_place"] = "Back in place";
    Building* house = standing(Residence::create(), "bungalow_res", Vec2(40, 40), CONSTRUCTED, 150);
    press("editButton");
    press("moveButton");
    auto* d = director->getTouchDispatcher();
    const Vec2 from = m->world->convertToWorldSpace(m->world->locationFromTilePos(Vec2(40, 40)) - Vec2(0, 20));
    const Vec2 to = from + Vec2(200, -100);
    d->touchesBegan({{1, from}});
    stepFrames(1);
    d->touchesMoved({{1, to}});
    stepFrames(1);
    ASSERT_EQ(house->state, MOVABLE);
    // The road goes in while the house is still held, at the tile it hovers over at that moment.
    // That way the drag itself meets no obstacle and only the drop is refused.
    m->world->placeRoadAt(house->anchorTile);  // a road where it would be dropped
    d->touchesEnded({{1, to}});
    stepFrames(1);
    EXPECT_EQ(house->anchorTile, Vec2(40, 40));
    EXPECT_EQ(house->state, CONSTRUCTED);
    EXPECT_EQ(noticeText(), "Back in place");
}

}  // namespace
