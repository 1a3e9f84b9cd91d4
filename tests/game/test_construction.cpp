// Construction, speed-up, repair, demolition, houses and recreation structures, and the
// rows the buildings write.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BuildingTestSupport.h"
#include "buildings/DemolishPopup.h"
#include "buildings/Factory.h"
#include "buildings/MaintenancePopup.h"
#include "buildings/RecreationStructure.h"
#include "buildings/ResearchCenter.h"
#include "buildings/Residence.h"
#include "buildings/TrainingCenter.h"
#include "eng/Audio.h"
#include "eng/Widgets.h"
#include "world/Road.h"

namespace {

using eng::Vec2;
using Rows = std::vector<std::vector<std::string>>;

// Looks only at the direct children of the map and compares addresses, so a node nested inside
// another child counts as absent. Null gives false, which lets a test pass a member pointer that
// may already be cleared.
bool onMap(eng::Node* map, eng::Node* n) {
    if (!n) return false;
    for (const auto& c : map->getChildren())
        if (c.get() == n) return true;
    return false;
}

// The popups tell their buttons apart by tag: in these tests 2 confirms in both the repair and the
// demolish question, and 100 cancels the demolition. The button belongs to the returned pointer,
// so calling get() on the temporary is fine only within the same call expression.
eng::Ptr<eng::ControlButton> buttonWithTag(int tag) {
    auto b = eng::ControlButton::create(eng::Scale9Sprite::create(""));
    b->setTag(tag);
    return b;
}

// Shared set-up for the building tests. The helpers hand back raw pointers while their own smart
// pointer ends with the function, so a test may use the result only while the game still holds the
// building; one that looks at a building after its demolition has to keep its own reference.
class ConstructionTest : public BuildingFixture {
protected:
    // A house bought and placed: FLOATING, then the done button.
    Residence* buildHouse(int seconds, Vec2 tile = Vec2(40, 40), int uid = 101) {
        // The price of 200, capacity of 10 and speed-up cost of 4 are what the later expectations
        // count on: 10 workers on completion, and 10 BM cash falling to 6 after a speed-up.
        auto r = Residence::create();
        r->capacity = 10;
        Residence* h = place(r, "small_res", 2, 2, seconds, 200, tile, uid);
        h->speedUpCost = 4;
        h->setState(FLOATING);
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so can't be
        // used in a function that returns a pointer.
        EXPECT_TRUE(h->placeBuilding());
        return h;
    }
    // A house restored from a row saved under construction, `elapsed` seconds after its start.
    Residence* restoreHouse(int seconds, int elapsed) {
        // The flag has to be up while the states are entered, so that the house is treated as one
        // read from the save and not as a new purchase.
        game->gameLoading = true;
        auto r = Residence::create();
        r->capacity = 10;
        Residence* h = place(r, "small_res", 2, 2, seconds, 200, Vec2(40, 40), 101);
        // Progress is set before the state change, because entering UNDER_CONSTRUCTION draws the
        // bar and the label from it: 45 of 60 seconds starts at 75 percent.
        h->progressSeconds = elapsed;
        h->startTimeStamp = "1000";
        h->setState(FLOATING);
        h->setState(UNDER_CONSTRUCTION);
        // Lowered again before the clock runs, so that a countdown which ends later pays its
        // reward and writes its row as in normal play.
        game->gameLoading = false;
        return h;
    }
    // Goes straight to CONSTRUCTED without being placed, so no construction reward is paid: the
    // repair test starts from 0 XP and ends on 7, not 32. With a cost of 1000, the resale share of
    // 30 percent gives the refund of 300 that the demolition test expects.
    Factory* builtFactory(int level = 1, Vec2 tile = Vec2(50, 60), int uid = 201) {
        auto f = Factory::create();
        f->level = level;
        Factory* b = place(f, "tea_factory", 4, 4, 30, 1000, tile, uid);
        b->resalePercent = 30;
        b->maintenanceCost = 50;
        b->maintenanceTime = 6;
        b->setState(CONSTRUCTED);
        return b;
    }
};

// Follows one house of 3 seconds through its whole life. The label shows the time left, so it
// reads 3s at the start and 1s after two ticks, and the third tick completes the house.
TEST_F(ConstructionTest, CountdownEndsOnTheLastSecondWithOneRewardAndTheSiteGone) {
    Residence* h = buildHouse(3);
    ASSERT_EQ(h->state, UNDER_CONSTRUCTION);
    ASSERT_NE(h->constructionSite, nullptr);
    EXPECT_TRUE(onMap(map, h->constructionSite));
    EXPECT_EQ(h->constructionSite->getLocalZOrder(), 4000001);
    EXPECT_FALSE(h->getBuildingImage()->isVisible()) << "the site stands in for the picture";
    ASSERT_NE(h->constructionLabel, nullptr);
    EXPECT_EQ(h->constructionLabel->getString(), "3s");
    EXPECT_EQ(eng::Audio::getInstance()->loopingEffectCount(), 1) << "construction sound loops";

    stepSeconds(2);
    EXPECT_EQ(h->state, UNDER_CONSTRUCTION);
    EXPECT_EQ(h->progressSeconds, 2);
    EXPECT_EQ(h->constructionLabel->getString(), "1s");
    EXPECT_EQ(game->getPlayerXP(), 0);

    stepSeconds(1);
    EXPECT_EQ(h->state, CONSTRUCTED);
    EXPECT_EQ(h->constructionSite, nullptr);
    // The counter goes back to zero on completion, which is also why the saved row below has a
    // ProgressTime of 0.
    EXPECT_EQ(h->progressSeconds, 0);
    EXPECT_TRUE(h->getBuildingImage()->isVisible());
    EXPECT_EQ(eng::Audio::getInstance()->loopingEffectCount(), 0) << "the loop stops with the countdown";
    EXPECT_EQ(game->getPlayerXP(), 25);
    EXPECT_EQ(game->getAvailableWorkers(), 10);
    EXPECT_EQ(game->getTotalWorkers(), 10);

    // Runs on for as long as the whole construction took. A countdown still scheduled after
    // completion would show here as a second 25 XP or as 20 workers.
    stepSeconds(3);
    EXPECT_EQ(game->getPlayerXP(), 25) << "the reward comes once";
    EXPECT_EQ(game->getAvailableWorkers(), 10);
    // The house's own pointer to the site is already null, so a site still hanging on the map can
    // be found only by its z-order, the value checked at the start.
    for (const auto& c : map->getChildren()) EXPECT_NE(c->getLocalZOrder(), 4000001) << "a site was left behind";

    // The test never calls saveMeToDB, so this row shows that completing the construction writes
    // the new state by itself.
    const Rows rows = query("SELECT State, Level, ProgressTime, SaveTime, Type FROM Buildings WHERE UID = 101");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"CONSTRUCTED", "1", "0", "0", "small_res"}));
}

// With 600 seconds to go the countdown can't end here, so the sound has to be stopped by the
// building's removal and not by its completion. A loop that outlived its building would have
// nothing left to stop it.
TEST_F(ConstructionTest, ConstructionSoundStopsWhenTheMapGoesAway) {
    buildHouse(600);
    ASSERT_EQ(eng::Audio::getInstance()->loopingEffectCount(), 1);
    // A zone switch drops the whole map with the house still being built.
    game->buildings.clear();
    map->removeAllChildren();
    EXPECT_EQ(eng::Audio::getInstance()->loopingEffectCount(), 0);
}

// The price is the 4 set by buildHouse. With 3 in the bank nothing may change except the notice;
// with 10 the house completes and 6 remain.
TEST_F(ConstructionTest, SpeedUpNeedsTheBmCashAndPaysOnce) {
    Residence* h = buildHouse(600);
    game->playerBankMoney = 3;
    h->speedUpPressed();
    EXPECT_EQ(h->state, UNDER_CONSTRUCTION) << "3 BM cash cannot pay 4";
    EXPECT_EQ(game->getPlayerBankMoney(), 3);
    EXPECT_EQ(noticeText(), "Not enough money");
    EXPECT_EQ(game->getPlayerXP(), 0);
    stepSeconds(2);
    EXPECT_EQ(h->progressSeconds, 2) << "the countdown goes on after a refusal";

    game->playerBankMoney = 10;
    h->speedUpPressed();
    EXPECT_EQ(h->state, CONSTRUCTED);
    EXPECT_EQ(game->getPlayerBankMoney(), 6);
    EXPECT_EQ(game->getPlayerXP(), 25);
    // The house is already CONSTRUCTED, so this press must do nothing. Charging again would leave
    // 2 BM cash and 50 XP.
    h->speedUpPressed();  // a second press of the same button in the same frame
    EXPECT_EQ(game->getPlayerBankMoney(), 6);
    EXPECT_EQ(game->getPlayerXP(), 25);
    // A countdown left running after the speed-up would complete the house again and bring the
    // workers to 20.
    stepSeconds(2);
    EXPECT_EQ(game->getAvailableWorkers(), 10);
}

// The cases run from one second left to almost a whole day, so a price that depended on the
// remaining time would miss the expected 6 in at least one of them.
TEST_F(ConstructionTest, SpeedUpCostsTheSameWhateverTimeIsLeft) {
    const struct {
        int seconds, elapsed;
    } cases[] = {{2, 1}, {3600, 0}, {86400, 10}};
    int uid = 101;
    for (const auto& c : cases) {
        // Each house gets its own uid and a tile six columns further on (x is 30, 36 and 42), so
        // the two-tile-wide houses never overlap and each placement succeeds.
        Residence* h = buildHouse(c.seconds, Vec2(30 + 6 * (uid - 101), 40), uid);
        ++uid;
        h->progressSeconds = c.elapsed;
        // Refilled on each pass, since the houses before this one have already cost 4 each.
        game->playerBankMoney = 10;
        h->speedUpPressed();
        EXPECT_EQ(h->state, CONSTRUCTED) << c.seconds;
        EXPECT_EQ(game->getPlayerBankMoney(), 6) << c.seconds;
    }
}

// The saved progress of 500 is far beyond the 60 seconds needed. Entering the state must not
// complete the house at once: completion waits for the first one-second tick, when loading is over
// and the reward can be paid.
TEST_F(ConstructionTest, TimeRunOutWhileClosedCompletesOnTheFirstTickWithItsReward) {
    Residence* h = restoreHouse(60, 500);
    ASSERT_EQ(h->state, UNDER_CONSTRUCTION);
    EXPECT_EQ(game->getPlayerXP(), 0);
    ASSERT_NE(h->loadingBarFill, nullptr);
    // Without a limit the bar would be at 500 / 60, about 833 percent.
    EXPECT_FLOAT_EQ(h->loadingBarFill->getPercentage(), 100) << "progress past the end shows a full bar";
    stepSeconds(0.5);
    EXPECT_EQ(h->state, UNDER_CONSTRUCTION) << "nothing happens before the first tick";
    stepSeconds(0.5);
    EXPECT_EQ(h->state, CONSTRUCTED);
    EXPECT_EQ(game->getPlayerXP(), 25);
    EXPECT_EQ(game->getAvailableWorkers(), 10);
    EXPECT_EQ(eng::Audio::getInstance()->loopingEffectCount(), 0);
    stepSeconds(2);
    EXPECT_EQ(game->getPlayerXP(), 25);
    const Rows rows = query("SELECT State FROM Buildings WHERE UID = 101");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "CONSTRUCTED");
}

// With 45 of 60 seconds gone, the bar stands at 75 percent and the label counts the remaining 15.
// Fourteen more seconds are not enough and the fifteenth completes the house, so no time is lost
// or counted twice in the restore.
TEST_F(ConstructionTest, RestoredConstructionResumesWithTheElapsedTime) {
    Residence* h = restoreHouse(60, 45);
    EXPECT_FLOAT_EQ(h->loadingBarFill->getPercentage(), 75);
    EXPECT_EQ(h->constructionLabel->getString(), Utility::convertToTimeString(15));
    stepSeconds(14);
    EXPECT_EQ(h->state, UNDER_CONSTRUCTION);
    stepSeconds(1);
    EXPECT_EQ(h->state, CONSTRUCTED);
}

// A house that was already built when saved has had its reward before. Entering CONSTRUCTED while
// loading must therefore take the ground but leave workers, XP and the database alone, or each
// restart would pay again.
TEST_F(ConstructionTest, RestoredBuiltHouseAddsNoWorkers) {
    game->gameLoading = true;
    auto r = Residence::create();
    r->capacity = 10;
    Residence* h = place(r, "small_res", 2, 2, 60, 200, Vec2(40, 40), 101);
    h->setState(CONSTRUCTED);
    game->gameLoading = false;
    // Time runs on after loading has ended, so that a grant which was only delayed by the flag
    // would be caught too.
    stepSeconds(2);
    EXPECT_EQ(game->getAvailableWorkers(), 0);
    EXPECT_EQ(game->getPlayerXP(), 0);
    // A house of 2 by 2 tiles takes 4.
    EXPECT_EQ(game->occupiedTiles.size(), 4u) << "it stands on its tiles";
    EXPECT_TRUE(query("SELECT UID FROM Buildings WHERE UID = 101").empty()) << "nothing is written while loading";
}

TEST_F(ConstructionTest, TappedHouseShowsItsCapacityForThreeSeconds) {
    auto r = Residence::create();
    r->capacity = 25;
    Residence* h = place(r, "small_res", 2, 2, 60, 200, Vec2(40, 40), 101);
    h->setState(CONSTRUCTED);
    h->singleTapHadler();
    ASSERT_TRUE(h->capacityBubble);
    EXPECT_TRUE(h->capacityBubble->isVisible());
    EXPECT_EQ(h->capacityLabel->getString(), "Capacity: 25");
    // The two steps sit on either side of the limit: at 2.9 seconds the bubble is still there, at
    // 3.1 it is gone.
    stepSeconds(2.9);
    EXPECT_TRUE(h->capacityBubble->isVisible());
    stepSeconds(0.2);
    EXPECT_FALSE(h->capacityBubble->isVisible());
    // The bubble has just timed out and is hidden, so if this tap showed it again the check below
    // would fail.
    game->editMode = true;
    h->singleTapHadler();
    EXPECT_FALSE(h->capacityBubble->isVisible()) << "no bubble in edit mode";
}

// ---------------------------------------------------------------- breakdown and repair

TEST_F(ConstructionTest, BrokenBuildingShowsTheRepairIconAndRepairsForCoinsAndMaterial) {
    // A level 1 factory whose repair costs 50 coins and 5 units of material, so the balances of
    // 100 and 8 fall to 50 and 3.
    Factory* f = builtFactory();
    f->setState(BROKEN);
    ASSERT_NE(f->repairIcon, nullptr);
    // The icon hangs on the map and not on the factory, so it has to be placed from the factory's
    // own position, 250 above it, and removed separately when the repair starts.
    EXPECT_TRUE(onMap(map, f->repairIcon));
    EXPECT_EQ(f->repairIcon->getLocalZOrder(), 40000001);
    EXPECT_FLOAT_EQ(f->repairIcon->getPositionY(), f->getPositionY() + 250);

    game->playerCoins = 100;
    game->playerConmat = 8;
    // The icon opens the repair question for this building.
    f->onMaintainencePressed();
    auto* popup = dynamic_cast<MaintenancePopup*>(game->popupFor(MAINTENANCE_POPUP));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->uid, 201);
    ASSERT_NE(popup->costText, nullptr);
    EXPECT_EQ(popup->costText->getString(), "50");
    EXPECT_EQ(popup->constructionText->getString(), "5");
    // Confirming takes the payment, starts the repair and closes the question, so the popup
    // pointer must not be used after this line.
    popup->onButtonPressed(buttonWithTag(2).get());
    EXPECT_EQ(game->popupFor(MAINTENANCE_POPUP), nullptr) << "the question closes";
    EXPECT_EQ(f->state, MAINTENANCE_PROGRESS);
    EXPECT_EQ(game->getPlayerCoins(), 50);
    EXPECT_EQ(game->getPlayerConmat(), 3);
    EXPECT_EQ(f->repairIcon, nullptr);
    ASSERT_NE(f->repairSprite, nullptr);
    EXPECT_TRUE(onMap(map, f->repairSprite));

    // The animation, not the counter, ends the repair: appear, 7 loops of 0.9 s, disappear.
    stepSeconds(6.5);
    EXPECT_EQ(f->state, MAINTENANCE_PROGRESS);
    stepSeconds(1.0);
    EXPECT_EQ(f->state, CONSTRUCTED);
    EXPECT_EQ(f->repairSprite, nullptr);
    EXPECT_EQ(game->getPlayerXP(), 7);
    EXPECT_EQ(f->progressSeconds, 0);
    const Rows rows = query("SELECT State, ProgressTime FROM Buildings WHERE UID = 201");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"CONSTRUCTED", "0"}));
}

// The popup is created directly and told which building it is for, without going through the icon.
// A refused press leaves it usable, so the same popup can be pressed again once there is enough
// money.
TEST_F(ConstructionTest, RepairWithoutTheCoinsLeavesTheBuildingBroken) {
    Factory* f = builtFactory();
    f->setState(BROKEN);
    // One coin short of the price of 50. The refusal must come before anything is taken, so the
    // material stays at 8 as well.
    game->playerCoins = 49;
    game->playerConmat = 8;
    auto popup = MaintenancePopup::create();
    popup->setBuildingForMaintainence("tea_factory", 201);
    popup->onButtonPressed(buttonWithTag(2).get());
    EXPECT_EQ(f->state, BROKEN);
    EXPECT_EQ(game->getPlayerCoins(), 49);
    EXPECT_EQ(game->getPlayerConmat(), 8);
    EXPECT_NE(f->repairIcon, nullptr);
    // Too little material does not stop a paid repair, and the balance stays at what it was.
    game->playerCoins = 60;
    game->playerConmat = 2;
    popup->onButtonPressed(buttonWithTag(2).get());
    EXPECT_EQ(f->state, MAINTENANCE_PROGRESS);
    EXPECT_EQ(game->getPlayerCoins(), 10);
    // Taking 5 from 2 would give -3; the check here is that the balance doesn't go below zero.
    EXPECT_GE(game->getPlayerConmat(), 0);
}

// The repair time, the progress and the start stamp are all set before the state, because entering
// MAINTENANCE_PROGRESS reads them: 3 of 6 seconds puts the bar at 50 percent.
TEST_F(ConstructionTest, RestoredRepairHalfDoneStartsAtHalfAndKeepsItsTiles) {
    game->gameLoading = true;
    auto fp = Factory::create();
    Factory* f = place(fp, "tea_factory", 4, 4, 30, 1000, Vec2(50, 60), 201);
    f->maintenanceTime = 6;
    f->progressSeconds = 3;
    f->startTimeStamp = "stamp-of-the-start";
    f->setState(MAINTENANCE_PROGRESS);  // a factory enters its saved repair straight away
    game->gameLoading = false;
    ASSERT_NE(f->loadingBarFill, nullptr);
    EXPECT_FLOAT_EQ(f->loadingBarFill->getPercentage(), 50);
    EXPECT_EQ(game->occupiedTiles.size(), 16u) << "a repairing factory still covers its ground";
    EXPECT_EQ(f->startTimeStamp, "stamp-of-the-start") << "the resumed repair keeps counting from its start";
    auto other = Residence::create();
    // A tile names the corner with the highest x and y, and the building extends towards lower
    // values. The factory at (50, 60) covers x 47..50 and y 57..60, so a house at (49, 59), on x
    // 48..49 and y 58..59, lies wholly inside it.
    Residence* h = place(other, "small_res", 2, 2, 10, 100, Vec2(49, 59), 102);
    h->setState(FLOATING);
    EXPECT_FALSE(h->placeBuilding()) << "nothing may be built on the repairing factory";
}

// ---------------------------------------------------------------- demolition

TEST(DemolishRefund, ConmatGrowsWithTheFactoryLevel) {
    // Indexed by level - 1. The steps grow with the level (7, 10, 13, 15), so the refund can't be
    // worked out as a fixed amount per level.
    const int expected[] = {5, 12, 22, 35, 50};
    for (int level = 1; level <= 5; ++level)
        EXPECT_EQ(DemolishPopup::conmatRefundFor("tea_factory", level), expected[level - 1]) << level;
    EXPECT_EQ(DemolishPopup::conmatRefundFor("tea_training", 1), 5);
    // Buildings without levels are passed as -1 and must still get the base amount of 5.
    EXPECT_EQ(DemolishPopup::conmatRefundFor("oak_rc", -1), 5);
    EXPECT_EQ(DemolishPopup::conmatRefundFor("small_res", -1), 5);
}

TEST_F(ConstructionTest, ConfirmedDemolitionPaysBackAndClearsTilesRowsAndLists) {
    // The refund is 30 percent of 1000, so 300 coins, and a level 3 factory gives 22 units of
    // material. The balances therefore go from 100 to 400 and from 1 to 23.
    Factory* f = builtFactory(3);
    f->assignedWorkers = 10;
    game->assignedWorkers = 10;
    game->totalWorkers = 30;
    game->availableWorkers = 20;
    // The row is written and checked first, or the empty result at the end would prove nothing.
    f->saveMeToDB();
    ASSERT_EQ(query("SELECT UID FROM Buildings WHERE UID = 201").size(), 1u);
    game->playerCoins = 100;
    game->playerConmat = 1;
    game->demolishMode = true;
    f->singleTapHadler();
    EXPECT_EQ(f->getBuildingImage()->getColor(), eng::Color3B(150, 0, 0));
    EXPECT_TRUE(f->redPatch->isVisible());

    // The tap opens the question with the offer filled in.
    auto* popup = dynamic_cast<DemolishPopup*>(game->popupFor(DEMOLISH_POPUP));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->uid, 201);
    EXPECT_EQ(popup->refund, 300);
    EXPECT_EQ(popup->conmatRefund, 22);

    // Demolition takes the factory out of both the list and the map, which may drop the last
    // references to it. This one keeps the object alive so that its parent can still be read
    // afterwards.
    eng::Ptr<Factory> keep(f);
    popup->onButtonPressed(buttonWithTag(2).get());
    EXPECT_EQ(game->getPlayerCoins(), 400);
    EXPECT_EQ(game->getPlayerConmat(), 23);
    // The ten workers are released from their posts but not lost, so the total stays at 30.
    EXPECT_EQ(game->getAssignedWorkers(), 0);
    EXPECT_EQ(game->getTotalWorkers(), 30);
    EXPECT_TRUE(game->occupiedTiles.empty());
    EXPECT_TRUE(game->tileOwners.empty());
    EXPECT_TRUE(std::find(game->buildings.begin(), game->buildings.end(), f) == game->buildings.end());
    EXPECT_EQ(f->getParent(), nullptr);
    EXPECT_TRUE(query("SELECT UID FROM Buildings WHERE UID = 201").empty());
}

// The tap has already tinted the picture and shown the red patch, so cancelling has something to
// undo. The popup built here knows the factory only by the type and uid it is given, and must find
// it again to restore the white, untinted colour.
TEST_F(ConstructionTest, CancelledDemolitionKeepsTheBuildingAsItWas) {
    Factory* f = builtFactory(1);
    game->playerCoins = 100;
    game->demolishMode = true;
    f->singleTapHadler();
    auto popup = DemolishPopup::create();
    popup->setValues("tea_factory", "Tea factory", 201, 300);
    popup->onButtonPressed(buttonWithTag(100).get());
    EXPECT_EQ(game->getPlayerCoins(), 100);
    EXPECT_EQ(f->getBuildingImage()->getColor(), eng::Color3B(255, 255, 255));
    EXPECT_FALSE(f->redPatch->isVisible());
    EXPECT_EQ(game->buildings.size(), 1u);
    EXPECT_EQ(game->occupiedTiles.size(), 16u);
}

// The refusal depends on the kind of building. The tap must end in the notice alone: no question
// is opened and the building stays in the list.
TEST_F(ConstructionTest, HousesAndResearchCentresRefuseDemolitionWithANotice) {
    auto r = Residence::create();
    Residence* h = place(r, "small_res", 2, 2, 60, 200, Vec2(40, 40), 101);
    h->setState(CONSTRUCTED);
    game->editMode = true;  // demolish mode is a part of edit mode
    game->demolishMode = true;
    h->singleTapHadler();
    EXPECT_EQ(noticeText(), "Houses stay");
    EXPECT_EQ(game->buildings.size(), 1u);
    EXPECT_EQ(game->popupFor(DEMOLISH_POPUP), nullptr);

    auto c = ResearchCenter::create();
    ResearchCenter* rc = place(c, "tea_rnd", 2, 2, 60, 200, Vec2(50, 40), 102);
    rc->setState(CONSTRUCTED);
    rc->singleTapHadler();
    EXPECT_EQ(noticeText(), "Research centres stay");
    EXPECT_EQ(game->buildings.size(), 2u);
}

// The house's refusal from the tap before does not fade over the factory's question.
TEST_F(ConstructionTest, AHousesRefusalGoesWhenTheNextTapOpensTheDemolishQuestion) {
    // Both buildings stand before the modes are switched on, so the two taps differ only in what
    // they hit: the house answers with a notice, the factory with a question.
    auto r = Residence::create();
    Residence* h = place(r, "small_res", 2, 2, 60, 200, Vec2(40, 40), 101);
    h->setState(CONSTRUCTED);
    auto fp = Factory::create();
    Factory* f = place(fp, "tea_factory", 4, 4, 30, 1000, Vec2(50, 60), 201);
    f->setState(CONSTRUCTED);
    game->editMode = true;
    game->demolishMode = true;
    h->singleTapHadler();
    ASSERT_EQ(noticeText(), "Houses stay");
    stepFrames(30);
    f->singleTapHadler();
    ASSERT_NE(game->popupFor(DEMOLISH_POPUP), nullptr);
    // The text and the plate behind it are separate nodes, and opening the question has to clear
    // both.
    EXPECT_EQ(main->feedback->label, nullptr);
    EXPECT_EQ(main->feedback->plate, nullptr);
}

TEST_F(ConstructionTest, DemolishingATreeRemovesItsTreesRowOnly) {
    // Both zones have a tree with uid 7 on the same tile, so only the World column tells the two
    // rows apart. A delete by uid alone would take both.
    sqliteExec("INSERT INTO Trees (UID, Type, TileId, State, ProgressTime, SaveTime, Level, World) VALUES "
               "(7, 'oak_rc', 3030, 'CONSTRUCTED', 0, '0', 0, 0), (7, 'oak_rc', 3030, 'CONSTRUCTED', 0, '0', 0, 1)");
    auto t = RecreationStructure::create();
    RecreationStructure* tree = place(t, "oak_rc", 1, 1, 0, 10, Vec2(30, 30), 7);
    // This flag sends the delete to the Trees table; without it the building would be looked for
    // among the rows of Buildings.
    tree->fromTreesTable = true;
    tree->setState(CONSTRUCTED);
    tree->demolishCallBack();
    const Rows rows = query("SELECT World FROM Trees WHERE UID = 7");
    ASSERT_EQ(rows.size(), 1u) << "the other zone's tree stays";
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_TRUE(game->buildings.empty());
}

// ---------------------------------------------------------------- recreation structures

TEST_F(ConstructionTest, RecreationStructureIsFinishedWhenPlacedAndOnlyWaterIsAnimated) {
    // The last case starts with the same word as the first but isn't animated, so matching the
    // type by its beginning would be wrong.
    const struct {
        const char* type;
        bool animated;
    } cases[] = {{"fountain_rc", true}, {"pool_rc", true}, {"oak_rc", false}, {"fountain_big_rc", false}};
    int uid = 101, x = 30;
    for (const auto& c : cases) {
        auto r = RecreationStructure::create();
        // The 30 seconds given here must have no effect: the structure is CONSTRUCTED as soon as
        // it is placed and never gets a construction site.
        RecreationStructure* s = place(r, c.type, 2, 2, 30, 10, Vec2(x, 40), uid);
        s->setState(FLOATING);
        ASSERT_TRUE(s->placeBuilding()) << c.type;
        EXPECT_EQ(s->state, CONSTRUCTED) << c.type;
        EXPECT_EQ(s->constructionSite, nullptr) << c.type;
        EXPECT_EQ(s->waterAnimation != nullptr, c.animated) << c.type;
        const Rows rows = query("SELECT State, Level FROM Buildings WHERE UID = " + std::to_string(uid));
        ASSERT_EQ(rows.size(), 1u) << c.type;
        EXPECT_EQ(rows[0], (std::vector<std::string>{"CONSTRUCTED", "0"})) << c.type;
        ++uid;
        x += 5;
    }
    EXPECT_EQ(game->getPlayerXP(), 4 * 25) << "each placement still pays the construction reward";
}

// ---------------------------------------------------------------- factories

TEST_F(ConstructionTest, FinishedFactoryUnlocksItsLineInTheShopAndOpensItsCommodities) {
    // The coffee record is the control: the factory must open the training centre, research centre
    // and material of its own line and leave the other line locked.
    auto* rnd = addShopRecord(game->shopResearchCenters, "tea_rnd", 2, 2, 10, 100);
    auto* otherRnd = addShopRecord(game->shopResearchCenters, "coffee_rnd", 2, 2, 10, 100);
    auto* training = addShopRecord(game->shopTrainingCenters, "tea_training", 4, 4, 10, 100);
    auto* material = new GameClass::ShopProductionMaterial();
    material->associatedFactoryType = "tea_factory";
    game->shopProductionMaterials.push_back(material);
    auto fp = Factory::create();
    Factory* f = place(fp, "tea_factory", 4, 4, 2, 1000, Vec2(50, 60), 201);
    f->setState(FLOATING);
    ASSERT_TRUE(f->placeBuilding());
    EXPECT_FALSE(rnd->unlocked) << "nothing opens before the factory stands";
    // The unlocking belongs to the end of the countdown and not to the placement, so all records
    // are still locked until these two seconds have passed.
    stepSeconds(2);
    ASSERT_EQ(f->state, CONSTRUCTED);
    EXPECT_TRUE(rnd->unlocked);
    EXPECT_TRUE(training->unlocked);
    EXPECT_TRUE(material->unlocked);
    EXPECT_FALSE(otherRnd->unlocked);
    EXPECT_EQ(game->getPlayerXP(), 25);
    EXPECT_EQ(game->currentPopup, COMMODITY_UNLOCK_POPUP) << "no tea commodity was on offer yet";
    const Rows rows = query("SELECT Type, Level, State FROM Buildings WHERE UID = 201");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"tea_factory", "1", "CONSTRUCTED"}));
}

TEST_F(ConstructionTest, RestoredFactoryLevelReplaysItsUpgrades) {
    auto* rec = addShopRecord(game->shopFactories, "tea_factory", 4, 4, 30, 1000);
    rec->workerCapacity = 10;
    // Each level adds 10 workers and raises the cost by 10 percent of the cost before it: 1000,
    // 1100, 1210, 1331, and then 1464.1, which is kept as 1464.
    const struct {
        int level, capacity, cost;
    } cases[] = {{1, 10, 1000}, {2, 20, 1100}, {3, 30, 1210}, {5, 50, 1464}};
    for (const auto& c : cases) {
        auto f = Factory::create();
        // The level is set first, as it is when read from a row, while the cost and capacity below
        // are still those of level 1. The upgrades have to be replayed on those base values even
        // though the level already matches.
        f->level = c.level;
        f->setBuildingType("tea_factory", 4, 4, 30, 1000);
        f->workerCapacity = 10;
        f->workersIncrement = 10;
        f->upgradePercent = 10;
        f->isFlipped = c.level == 2;
        f->upgradeFactoryTo(c.level);
        EXPECT_EQ(f->workerCapacity, c.capacity) << c.level;
        EXPECT_EQ(f->cost, c.cost) << c.level;
        const std::string picture = "tea_factory_" + std::to_string(c.level) + (c.level == 2 ? "_flip.png" : ".png");
        EXPECT_EQ(f->pictureName, picture);
        // Replaying from the current values instead would push the level 2 cost from 1100 to 1210.
        f->upgradeFactoryTo(c.level);
        EXPECT_EQ(f->cost, c.cost) << "asking twice changes nothing";
    }
    auto f = Factory::create();
    f->setBuildingType("tea_factory", 4, 4, 30, 1000);
    f->upgradeFactoryTo(6);
    EXPECT_EQ(f->level, 1) << "there is no level 6";
}

// The roll is passed in, so the outcome is fixed. The pairs 19 and 20 pin the limit: 19 still
// breaks the factory and 20 no longer does.
TEST_F(ConstructionTest, CollectionBreaksTheFactoryOnlyBelowTwenty) {
    const struct {
        int roll;
        BuildingStates after;
    } cases[] = {{0, BROKEN}, {19, BROKEN}, {20, CONSTRUCTED}, {99, CONSTRUCTED}};
    int uid = 201, x = 30;
    for (const auto& c : cases) {
        // The factories are 4 tiles wide and stand 5 apart, so none covers another's ground.
        Factory* f = builtFactory(1, Vec2(x, 60), uid++);
        x += 5;
        f->checkForMaintainence(c.roll);
        EXPECT_EQ(f->state, c.after) << c.roll;
        EXPECT_EQ(f->repairIcon != nullptr, c.after == BROKEN) << c.roll;
    }
    // Nothing here calls saveMeToDB, so the rows for rolls 0 and 19 come from the breakdown
    // itself.
    EXPECT_EQ(query("SELECT UID FROM Buildings WHERE State = 'BROKEN'").size(), 2u);
}

class RoadConnectionTest : public ConstructionTest {
protected:
    // Enters a piece straight into the lists that the connection check and the tile checks read,
    // without the rules of normal placement. The four flags say on which sides the piece is open.
    void road(int x, int y, bool top, bool right, bool btm, bool left) {
        auto r = Road::create();
        // The anchor comes first, since the tile id used further down belongs to it.
        r->setAnchorTile(Vec2(x, y));
        r->setRoadType(top, right, btm, left, true, false);
        // The number is taken before the piece is added, so it equals the piece's index in the
        // list: the second piece laid is roads[1].
        r->roadNumber = static_cast<int>(game->roads.size());
        map->addChild(r.get());
        game->roads.push_back(r.get());
        game->occupiedTiles.push_back(r->tileId);
        game->tileOwners[r->tileId] = "road-" + std::to_string(r->roadNumber);
    }
};

TEST_F(RoadConnectionTest, FactoryWorksOnlyWithARoadToTheMainRoad) {
    game->gameText["building_not_connected"] = "Build a road to the main road";
    Factory* f = builtFactory(1, Vec2(55, 60), 201);  // covers x 52..55, y 57..60
    // Nothing around it.
    EXPECT_FALSE(f->checkCollisionForConnectedRoad());
    f->singleTapHadler();
    EXPECT_EQ(noticeText(), "Build a road to the main road");

    // A dead end beside it, and a loop that never reaches column 50.
    road(51, 60, false, false, true, false);
    road(51, 61, true, false, false, false);
    EXPECT_FALSE(f->checkCollisionForConnectedRoad());

    // One more piece joins the loop to the main road.
    road(50, 61, false, true, false, false);
    // The piece at (51, 61) was laid closed on its left. It is opened now to meet the new piece at
    // x 50, which opens to the right, so the link exists on both sides.
    game->roads[1]->setRoadAtLeft(true);
    EXPECT_TRUE(f->checkCollisionForConnectedRoad());
    // The walk marks the pieces it has visited. Marks left from the first call would make the
    // second one skip the road and answer false.
    EXPECT_TRUE(f->checkCollisionForConnectedRoad()) << "the marks of the last walk are cleared first";
}

// ---------------------------------------------------------------- saved rows

TEST_F(ConstructionTest, RowsCarryEachKindsColumns) {
    Factory* f = builtFactory(2);
    f->assignedWorkers = 3;
    f->trainedWorkers = 1;
    f->saveMeToDB();
    Rows rows = query("SELECT Level, AssignedWorkers, TrainedWorkers, ProductId, ProductCount, TileId FROM Buildings "
                      "WHERE UID = 201");
    ASSERT_EQ(rows.size(), 1u);
    // The tile id is the two coordinates written together, so (50, 60) reads 5060. With no
    // production running, the product columns are NULL and not empty text or zero.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"2", "3", "1", "NULL", "NULL", "5060"}));
    f->currentProductId = "tea_product";
    f->currentProductionXP = 12;
    f->currentSpeedUpCost = 3;
    // Saving the same building again must update its product columns, which were NULL a moment
    // ago.
    f->saveMeToDB();
    rows = query("SELECT ProductId, ProductCount, ProductionXP, ProductionSpeedupCost FROM Buildings WHERE UID = 201");
    EXPECT_EQ(rows[0], (std::vector<std::string>{"tea_product", "3", "12", "3"}));

    auto tc = TrainingCenter::create();
    TrainingCenter* t = place(tc, "tea_training", 4, 4, 30, 100, Vec2(40, 40), 202);
    t->setState(CONSTRUCTED);
    // The parent and the trainee count are filled in before training starts, so the state and the
    // columns that describe it are saved together.
    t->parentType = "tea_factory";
    t->parentUID = 201;
    t->traineeCount = 20;
    t->setState(TRAINING_PROGRESS);
    t->saveMeToDB();
    rows = query("SELECT State, TraineeCount, ParentType, ParentUID FROM Buildings WHERE UID = 202");
    EXPECT_EQ(rows[0], (std::vector<std::string>{"TRAINING_PROGRESS", "20", "tea_factory", "201"}));
}

TEST_F(ConstructionTest, SaveTimeIsStoredAsGivenAndEmptyOrNowAsZero) {
    // An empty stamp and the word NOW are no real times and are stored as 0. The last stamp
    // contains a quote and a semicolon and must come back character for character, so the text has
    // to reach the database as a value and not as a piece of the statement.
    const struct {
        const char* stamp;
        const char* stored;
    } cases[] = {{"1703322000", "1703322000"}, {"", "0"}, {"NOW", "0"}, {"12'); DROP TABLE Buildings; --", "12'); DROP TABLE Buildings; --"}};
    for (const auto& c : cases) {
        Residence* h = buildHouse(600);
        h->startTimeStamp = c.stamp;
        h->saveMeToDB();
        const Rows rows = query("SELECT SaveTime FROM Buildings WHERE UID = 101");
        ASSERT_EQ(rows.size(), 1u) << c.stamp;
        EXPECT_EQ(rows[0][0], c.stored);
        // Each pass uses the same uid and tile, so the house and its row must be gone before the
        // next one can be placed.
        h->demolishCallBack();
    }
}

TEST_F(ConstructionTest, TheSameUidInTheOtherZoneKeepsItsRow) {
    // The other zone's row differs in type, tile and state, so if the save below overwrote it, at
    // least one of the compared columns would show it. Uid and World together identify a row.
    sqliteExec("INSERT INTO Buildings (UID, Type, TileId, Level, State, World) VALUES "
               "(101, 'big_res', 3333, 1, 'CONSTRUCTED', 1)");
    Residence* h = buildHouse(600);  // uid 101 in the east zone
    h->saveMeToDB();
    const Rows west = query("SELECT Type, TileId, State FROM Buildings WHERE UID = 101 AND World = 1");
    ASSERT_EQ(west.size(), 1u);
    EXPECT_EQ(west[0], (std::vector<std::string>{"big_res", "3333", "CONSTRUCTED"}));
    const Rows east = query("SELECT Type, TileId FROM Buildings WHERE UID = 101 AND World = 0");
    ASSERT_EQ(east.size(), 1u) << "the east zone's house has its own row";
    EXPECT_EQ(east[0], (std::vector<std::string>{"small_res", "4040"}));
}

}  // namespace

// A kill between two statements of a player action must leave the save as it was: the
// coins taken without the building, or a row holding only its id, came back after a restart.
TEST_F(ConstructionTest, EveryActionKilledAtAnyStatementLeavesTheSaveAsItWas) {
    sqliteExec("INSERT INTO PlayerHUD VALUES (1, 100, 0, 10, 8, 30, 0, 1)");
    // Each case works in two stages. The preparation builds the starting point and may write
    // freely; only the function it returns is cut short. Anything a case writes in the wrong stage
    // would escape the check or be counted as part of the action.
    struct Case {
        const char* what;
        std::function<std::function<void()>()> prepare;  // sets up, returns the action
    };
    const Case cases[] = {
        {"placing a bought house",
         [&] {
             auto r = Residence::create();
             r->capacity = 10;
             Residence* h = place(r, "small_res", 2, 2, 600, 200, Vec2(30, 30), 101);
             h->setState(FLOATING);
             // The house already has a row in its FLOATING state, so the action starts from a
             // saved building that is not yet placed.
             h->saveMeToDB();
             // As the done button does: placed, then saved.
             return std::function<void()>([h] {
                 if (h->placeBuilding()) h->saveMeToDB();
             });
         }},
        {"speeding up a construction",
         [&] {
             game->playerBankMoney = 10;
             Residence* h = buildHouse(600, Vec2(40, 40), 102);
             // The pointer is captured by value, because the local variable is gone by the time
             // the action runs.
             return std::function<void()>([h] { h->speedUpPressed(); });
         }},
        {"repairing a broken factory",
         [&] {
             Factory* f = builtFactory(1, Vec2(50, 60), 201);
             f->setState(BROKEN);
             // Enough for the repair price of 50 coins and 5 material. With less money the press
             // would be refused and the action would have nothing to write.
             game->playerCoins = 100;
             game->playerConmat = 8;
             f->onMaintainencePressed();
             auto* popup = dynamic_cast<MaintenancePopup*>(game->popupFor(MAINTENANCE_POPUP));
             EXPECT_NE(popup, nullptr);
             return std::function<void()>([popup] { popup->onButtonPressed(buttonWithTag(2).get()); });
         }},
        {"demolishing a factory",
         [&] {
             // All cases share one map and each action is finally carried out, so every case needs
             // a uid and ground that the ones before it have not used.
             Factory* f = builtFactory(3, Vec2(60, 30), 202);
             f->saveMeToDB();
             game->demolishMode = true;
             f->singleTapHadler();
             // The mode is needed only for the tap that opens the question. It is switched off
             // again so that the action consists of the confirming press alone.
             game->demolishMode = false;
             auto* popup = dynamic_cast<DemolishPopup*>(game->popupFor(DEMOLISH_POPUP));
             EXPECT_NE(popup, nullptr);
             return std::function<void()>([popup] { popup->onButtonPressed(buttonWithTag(2).get()); });
         }},
    };
    for (const Case& c : cases) {
        // Names the case in each failure message, also in those raised inside the helper.
        SCOPED_TRACE(c.what);
        std::function<void()> action = c.prepare();
        // The lower limit keeps a case from passing merely because its action wrote too little to
        // be cut in the middle.
        EXPECT_GE(expectAllOrNothing(action), 3);
        action();  // and done for real, for the next case to start from
    }
}
