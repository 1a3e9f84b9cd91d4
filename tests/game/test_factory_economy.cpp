// A factory's economy: how long a batch takes and what it yields, the material it uses, the
// collection into the warehouse, breakdowns, bonus items, the upgrade, and production and
// upgrades that were running when the game closed.
#include <algorithm>
#include <climits>

#include "FactoryTestSupport.h"

using namespace eng;

namespace {

using FactoryEconomyTest = FactoryFixture;

// The saving goes by whole tens of trained workers: 25 trained is two tens, so 100 - 24 = 76 s,
// while 9 trained saves nothing. Fractions of a second are cut (100.9 gives 100). The result is
// held at 1 or more: 30 s with 30 trained would be -6, and 12 s with 10 trained would be 0; both
// give 1.
TEST_F(FactoryEconomyTest, EveryTenTrainedWorkersTakeTwelveSecondsOffNeverBelowOne) {
    const struct {
        float pTime;
        int trained;
        int seconds;
    } cases[] = {
        {100, 25, 76}, {100, 9, 100}, {100, 10, 88}, {100, 0, 100}, {100.9f, 0, 100},
        {30, 30, 1},   {5, 50, 1},    {12, 10, 1},   {13, 10, 1},   {14, 10, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Factory::productionTimeFor(c.pTime, c.trained), c.seconds) << c.pTime << " s, " << c.trained << " trained";
}

// Follows one batch from start to warehouse: three assigned workers make three units. The state is
// checked in memory and in the Buildings row at each stage, because the row is what a restart
// reads back.
TEST_F(FactoryEconomyTest, ABatchYieldsOneUnitPerAssignedWorkerAndItsCollectionIsStocked) {
    Factory* f = factoryAt(Vec2(45, 45), 101, 3);
    const int xp = game->getPlayerXP();
    f->startProductionSession(session(f, 2));
    EXPECT_EQ(f->state, PRODUCTION_PROGRESS);
    EXPECT_NE(f->productionBubble, nullptr);
    EXPECT_EQ(column(101, "State"), "PRODUCTION_PROGRESS") << "the start is written at once";
    EXPECT_EQ(column(101, "ProductId"), "green_tea_product");
    EXPECT_EQ(column(101, "SaveTime"), std::to_string(now));
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].at(2), "2");

    // The countdown moves in whole seconds. The extra 0.02 s carries the clock just past the first
    // tick of this two-second batch, so one second is still left here and the next step ends it.
    stepSeconds(1.02);
    EXPECT_EQ(f->state, PRODUCTION_PROGRESS);
    stepSeconds(1.0);
    EXPECT_EQ(f->state, PRODUCTION_COMPLETED);
    EXPECT_EQ(f->productionBubble, nullptr);
    EXPECT_NE(f->finishedIcon, nullptr);
    ASSERT_EQ(f->finishedGoods.size(), 1u);
    EXPECT_EQ(f->finishedGoods[0], std::make_pair(std::string("green_tea_product"), 3));
    EXPECT_EQ(game->getPlayerXP(), xp + 7);
    EXPECT_EQ(column(101, "State"), "PRODUCTION_COMPLETED");
    EXPECT_EQ(column(101, "ProductCount"), "3");

    f->collectProduction();
    // Collecting ends with a random roll for a breakdown, so both outcomes are right here. The
    // rolls themselves are pinned down with fixed numbers in the checkForMaintainence() test.
    EXPECT_TRUE(f->state == CONSTRUCTED || f->state == BROKEN);
    EXPECT_EQ(f->finishedIcon, nullptr);
    EXPECT_TRUE(f->finishedGoods.empty());
    EXPECT_TRUE(f->currentProductId.empty());
    ASSERT_EQ(game->warehouse.size(), 1u);
    EXPECT_EQ(game->warehouse[0].count, 3);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT ProductCount FROM Warehouse WHERE ProductId = 'green_tea_product'"), "3");
    EXPECT_EQ(column(101, "ProductId"), "NULL");
    // A second collection of the same tap does nothing more.
    f->collectProduction();
    // The first collection emptied finishedGoods and cleared the product, so a second one has
    // nothing to add. Without that the count would go to 6.
    EXPECT_EQ(game->warehouse[0].count, 3);
}

// One tap handler serves several cases. Unconnected, it only shows a notice; connected and idle,
// it opens the ring; with a finished batch, it collects instead.
TEST_F(FactoryEconomyTest, ATapCollectsAFinishedBatchAndOpensTheRingOnlyWhenConnected) {
    Factory* f = factoryAt(Vec2(45, 45), 101, 4);
    f->singleTapHadler();
    EXPECT_EQ(game->openActionRing, nullptr);
    EXPECT_EQ(noticeText(), "Not connected");
    connect();
    f->singleTapHadler();
    auto* ring = dynamic_cast<FactoryActions*>(game->openActionRing);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getParent(), world);
    EXPECT_EQ(ring->getLocalZOrder(), FactoryActions::kRingZ);
    EXPECT_EQ(ring->assignedWorkers, 4);

    // A one-second batch with four workers: the first tick completes it, and the tap then moves
    // four units into the warehouse.
    f->startProductionSession(session(f, 1));
    stepSeconds(1.02);
    ASSERT_EQ(f->state, PRODUCTION_COMPLETED);
    f->singleTapHadler();
    // Only the leaving of PRODUCTION_COMPLETED is checked, since the collection may leave the
    // factory either constructed or broken.
    EXPECT_NE(f->state, PRODUCTION_COMPLETED);
    ASSERT_EQ(game->warehouse.size(), 1u);
    EXPECT_EQ(game->warehouse[0].count, 4);
}

// The roll is passed in, so the limit can be tested on both sides: 19 still breaks the factory and
// 20 does not.
TEST_F(FactoryEconomyTest, ACollectionBreaksTheFactoryOnARollOfNineteenOrLess) {
    const struct {
        int roll;
        bool breaks;
    } rolls[] = {{0, true}, {19, true}, {20, false}, {57, false}, {99, false}};
    int uid = 101;
    for (const auto& r : rolls) {
        SCOPED_TRACE(r.roll);
        // Each roll gets its own factory, five tiles from the one before (30, 35, 40 and so on)
        // and under its own UID, so a BROKEN state left by one roll cannot be read as the result
        // of another.
        Factory* f = factoryAt(Vec2(30 + 5 * (uid - 101), 45), uid);
        f->checkForMaintainence(r.roll);
        EXPECT_EQ(f->state, r.breaks ? BROKEN : CONSTRUCTED);
        EXPECT_EQ(column(uid, "State"), r.breaks ? "BROKEN" : "CONSTRUCTED");
        ++uid;
    }
}

// useProductionMaterial() checks the stock before it takes anything. On a refusal it returns false
// and leaves both the count in memory and the stored row as they were: needing 2 with 1 in stock
// keeps 1, not -1.
TEST_F(FactoryEconomyTest, MaterialBelowWhatABatchNeedsIsRefusedAndNothingChanges) {
    sqliteExec("INSERT INTO ProductionMaterial (FactoryId, ProductionMaterialCount) VALUES ('tea_factory', 1)");
    game->productionMaterial["tea_factory"] = 1;
    EXPECT_FALSE(game->useProductionMaterial("tea_factory", 2));
    EXPECT_EQ(noticeText(), "Buy material to produce");
    EXPECT_EQ(game->productionMaterial["tea_factory"], 1);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT ProductionMaterialCount FROM ProductionMaterial"), "1");
    // This line has no entry in the map and no row in the table; that counts as an empty stock and
    // is refused like a short one.
    EXPECT_FALSE(game->useProductionMaterial("coffee_factory", 1)) << "a line never stocked";

    // Only the count in memory is raised; the row still says 1. The row reading 3 afterwards shows
    // that the new count is written from memory (5 - 2), not worked out from the old row.
    game->productionMaterial["tea_factory"] = 5;
    EXPECT_TRUE(game->useProductionMaterial("tea_factory", 2));
    EXPECT_EQ(game->productionMaterial["tea_factory"], 3);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT ProductionMaterialCount FROM ProductionMaterial"), "3");
    // Needing exactly what is left is allowed: 3 - 3 leaves 0. Only a stock smaller than the need
    // is refused.
    EXPECT_TRUE(game->useProductionMaterial("tea_factory", 3)) << "the last units may go";
    EXPECT_EQ(game->productionMaterial["tea_factory"], 0);
}

// The speed-up must take the money and finish the batch in one action. If the finish waited for
// the next tick, a save in between could hold a batch that was paid for and still running.
TEST_F(FactoryEconomyTest, TheBubblesSpeedUpEndsTheBatchInTheSameActionForItsPrice) {
    Factory* f = factoryAt(Vec2(45, 45), 101, 3);
    f->startProductionSession(session(f, 500));
    // One short of the price of 3. The press must then take no money and leave the countdown at
    // its full 500 s.
    game->setPlayerBankMoney(2);
    f->speedUpPressed();
    EXPECT_EQ(game->getPlayerBankMoney(), 2) << "3 BM cash needed";
    EXPECT_EQ(f->batches.front()->remaining, 500);
    stepSeconds(1.02);
    EXPECT_EQ(f->state, PRODUCTION_PROGRESS);

    game->setPlayerBankMoney(10);
    ASSERT_NE(f->productionSpeedUpButton, nullptr);
    // Pressed through the button this time, not through speedUpPressed(), so the wiring of the
    // button on the bubble is tested too: 10 - 3 = 7.
    f->productionSpeedUpButton->activate();
    EXPECT_EQ(game->getPlayerBankMoney(), 7);
    // Finished with the payment: the save never holds a paid batch as still running.
    EXPECT_EQ(f->state, PRODUCTION_COMPLETED);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT State FROM Buildings WHERE UID = 101"), "PRODUCTION_COMPLETED");
    // The batch is no longer in progress, so another press finds nothing to speed up and must not
    // charge again.
    f->speedUpPressed();
    EXPECT_EQ(game->getPlayerBankMoney(), 7) << "paid once";
    stepSeconds(1.0);
    EXPECT_EQ(f->state, PRODUCTION_COMPLETED);
}

// pickRandomItem() takes the index of the item, so no chance is involved. The reward is booked at
// the moment of the pick; the item flying over the map is only its picture, and what happens to
// that picture later must not change the counts.
TEST_F(FactoryEconomyTest, TheBonusItemIsGrantedWhenPickedAndFliesOffTheFactory) {
    Factory* f = factoryAt(Vec2(45, 45), 101);
    const int conmat = game->getPlayerConmat();
    f->pickRandomItem(1);  // the line's second item: conmat
    EXPECT_EQ(game->getPlayerConmat(), conmat + 5);
    ASSERT_NE(f->itemInFlight, nullptr);
    EXPECT_EQ(f->itemInFlight->itemName, "conmat");
    EXPECT_EQ(f->itemInFlight->getParent(), world);

    f->pickRandomItem(0);  // the tea leaf, which has no row yet
    // The first grant has to create the Inventory row and the second to raise it. Indexes 0 and 2
    // of this line both give herbal_extract, so the two picks end at 2 in memory and in the table.
    EXPECT_EQ(game->inventory["herbal_extract"], 1);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT ItemCount FROM Inventory WHERE ItemId = 'herbal_extract'"), "1");
    f->pickRandomItem(2);
    EXPECT_EQ(game->inventory["herbal_extract"], 2);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT ItemCount FROM Inventory WHERE ItemId = 'herbal_extract'"), "2");
    // count() is used because reading with [] would itself put an empty entry in the map.
    EXPECT_EQ(game->inventory.count("cocoa"), 0u) << "another line's item never drops here";

    // Tapped at once, it fades away; the reward stays.
    Ptr<Item> item = f->itemInFlight;
    item->itemTapped();
    stepSeconds(1);
    EXPECT_TRUE(item->isGone());
    EXPECT_EQ(item->getParent(), nullptr);
    EXPECT_EQ(game->inventory["herbal_extract"], 2);

    // Left alone it bobs for a while, then fades.
    f->pickRandomItem(0);
    item = f->itemInFlight;
    // Two checks around the natural end: still there after 1.5 s, gone after 3.5 s in all.
    stepSeconds(1.5);
    EXPECT_FALSE(item->isGone());
    stepSeconds(2);
    EXPECT_TRUE(item->isGone());
}

TEST_F(FactoryEconomyTest, DemolishingAFactoryTakesItsItemInFlightOffTheMap) {
    Factory* f = factoryAt(Vec2(45, 45), 101);
    f->pickRandomItem(0);
    Ptr<Item> item = f->itemInFlight;
    ASSERT_EQ(item->getParent(), world);
    Ptr<Factory> keep(f);
    // The factory and its item are both held by a Ptr, so they can still be looked at after the
    // demolition has taken them off the map.
    f->demolishCallBack();
    EXPECT_EQ(item->getParent(), nullptr);
}

// The first factory starts at the limit, so its upgrade must not even begin. The second goes from
// 4 to 5 and is followed through its start, its running time and all the values that change at the
// end.
TEST_F(FactoryEconomyTest, AnUpgradeRaisesTheLevelUpToFiveAndNeverPastIt) {
    Factory* top = factoryAt(Vec2(30, 45), 101, 0, 5);
    top->upgradeFactory();
    EXPECT_EQ(top->state, CONSTRUCTED);
    EXPECT_EQ(top->level, 5);

    Factory* f = factoryAt(Vec2(45, 45), 102, 0, 4);
    // Taken before the upgrade because both values are overwritten when it ends; the expected
    // results below are worked out from the old ones.
    const int capacity = f->workerCapacity;
    const int cost = f->cost;
    f->upgradeFactory();
    EXPECT_EQ(f->state, UPGRADING);
    EXPECT_EQ(column(102, "State"), "UPGRADING") << "the start is written at once";
    EXPECT_EQ(column(102, "SaveTime"), std::to_string(now));
    EXPECT_NE(f->upgradeHolder, nullptr);
    EXPECT_NE(f->upgradeSpeedUpButton, nullptr);
    // Half a second before the end the upgrade must still run. The next step goes half a second
    // past it.
    stepSeconds(record->upgradeTime - 0.5);
    EXPECT_EQ(f->state, UPGRADING);
    stepSeconds(1);
    EXPECT_EQ(f->state, CONSTRUCTED);
    EXPECT_EQ(f->level, 5);
    EXPECT_EQ(f->workerCapacity, capacity + record->workersIncrement);
    // The percentage is taken of the old cost, in whole numbers: at 50 % a cost of 1500 becomes
    // 1500 + 750 = 2250.
    EXPECT_EQ(f->cost, cost + record->upgradePercent * cost / 100);
    EXPECT_EQ(f->pictureName, "tea_factory_5.png");
    EXPECT_EQ(f->upgradeHolder, nullptr);
    EXPECT_EQ(f->upgradeBack, nullptr);
    EXPECT_EQ(column(102, "Level"), "5");
    EXPECT_EQ(column(102, "State"), "CONSTRUCTED");
}

// With 7 of the 8 BM cash needed nothing is taken and the upgrade goes on. With 20 it ends within
// the press, without a tick, and 12 are left.
TEST_F(FactoryEconomyTest, TheUpgradesSpeedUpFinishesItAtOnceForTheUpgradePrice) {
    Factory* f = factoryAt(Vec2(45, 45), 101, 0, 2);
    f->upgradeFactory();
    game->setPlayerBankMoney(7);
    f->speedupUpgrade();
    EXPECT_EQ(f->state, UPGRADING) << "8 BM cash needed";
    EXPECT_EQ(game->getPlayerBankMoney(), 7);
    game->setPlayerBankMoney(20);
    f->upgradeSpeedUpButton->activate();
    EXPECT_EQ(f->state, CONSTRUCTED);
    EXPECT_EQ(f->level, 3);
    EXPECT_EQ(game->getPlayerBankMoney(), 12);
    EXPECT_EQ(column(101, "Level"), "3");
}

// ---------------------------------------------------------------- after a restart

class FactoryRestoreTest : public FactoryFixture {
protected:
    // A row of the tea factory at (45, 45) saved `ago` seconds before now.
    void savedRow(const std::string& state, long long ago, int progress = 0, int trained = 0) {
        // The row stands for what an earlier run left behind. Tile 4545 is (45, 45), and SaveTime
        // is now minus `ago`, so a negative `ago` gives a stamp in the future. An upgrade has no
        // product, hence the NULL.
        sqliteExec("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, AssignedWorkers, "
                   "TrainedWorkers, ProductId, ProductCount, ProductionXP, ProductionSpeedupCost, World) VALUES "
                   "(101, 'tea_factory', 4545, 2, '" + state + "', " + std::to_string(progress) + ", '" +
                   std::to_string(now - ago) + "', 20, " + std::to_string(trained) + ", " +
                   (state == "UPGRADING" ? "NULL" : "'green_tea_product'") + ", 20, 7, 3, 0)");
        // Loading goes through the game's own table reader, so the factory comes back the way it
        // does at a real start, and nothing on it is set by hand.
        loadTable("Buildings");
        ASSERT_EQ(game->buildings.size(), 1u);
        f = dynamic_cast<Factory*>(game->buildings[0]);
        ASSERT_NE(f, nullptr);
    }
    // Null until savedRow() has loaded the row; it points at the building in the game's list.
    Factory* f = nullptr;
};

TEST_F(FactoryRestoreTest, AProductionRunningWhenTheGameClosedGoesOnWithWhatIsLeft) {
    // 100 s, less 12 s for 10 trained workers; 30 s of it passed while closed.
    savedRow("PRODUCTION_PROGRESS", 30, 0, 10);
    EXPECT_EQ(f->state, PRODUCTION_PROGRESS);
    ASSERT_EQ(f->batches.size(), 1u);
    // 100 - 12 = 88 s for the whole batch, and 88 - 30 = 58 s still to go. Stepping 57 s leaves
    // one, and the next second completes it.
    EXPECT_EQ(f->batches[0]->productionTime, 88);
    EXPECT_EQ(f->batches[0]->remaining, 58);
    EXPECT_EQ(f->startTimeStamp, std::to_string(now - 30)) << "the start stays the start";
    EXPECT_NE(f->productionBubble, nullptr);
    EXPECT_TRUE(notifications.empty()) << "the notification was posted when it started";
    stepSeconds(57.02);
    EXPECT_EQ(f->state, PRODUCTION_PROGRESS);
    stepSeconds(1);
    EXPECT_EQ(f->state, PRODUCTION_COMPLETED);
    EXPECT_EQ(f->finishedGoods[0], std::make_pair(std::string("green_tea_product"), 20));
}

TEST_F(FactoryRestoreTest, AProductionThatFinishedWhileClosedCompletesOnTheFirstTick) {
    savedRow("PRODUCTION_PROGRESS", 3600);
    // An hour has passed on a batch of 100 s. What is left stops at 0 and does not go to -3500;
    // the batch then completes through the normal tick, which also writes the new state.
    EXPECT_EQ(f->batches.at(0)->remaining, 0);
    stepSeconds(1.02);
    EXPECT_EQ(f->state, PRODUCTION_COMPLETED);
    EXPECT_EQ(column(101, "State"), "PRODUCTION_COMPLETED");
    f->collectProduction();
    EXPECT_EQ(game->warehouse.at(0).count, 20);
}

// Nothing is counted down for a finished batch. The 20 units come from the saved ProductCount, and
// the icon has to be put back so that the player sees there is something to collect.
TEST_F(FactoryRestoreTest, AFinishedBatchWaitsForItsCollection) {
    savedRow("PRODUCTION_COMPLETED", 3600);
    EXPECT_EQ(f->state, PRODUCTION_COMPLETED);
    EXPECT_NE(f->finishedIcon, nullptr);
    f->collectProduction();
    EXPECT_EQ(game->warehouse.at(0).count, 20);
}

TEST_F(FactoryRestoreTest, AStampFromTheFutureGivesNoNegativeTimeAndNoEarlyFinish) {
    // The platform answers the raw difference, negative for a clock set back.
    eng::JavaBridge::getInstance()->registerStaticMethod(
        FBJavaLoginClassName, "timeElapsedSince", "(Ljava/lang/String;)Ljava/lang/String;",
        [this](const std::vector<std::string>& a) { return std::to_string(now - std::atoll(a.at(0).c_str())); });
    // The stamp lies 900 s ahead, so the elapsed time comes back as -900. It has to be taken as 0:
    // subtracted as it is, it would leave 100 + 900 = 1000 s.
    savedRow("PRODUCTION_PROGRESS", -900);
    EXPECT_EQ(f->batches.at(0)->remaining, 100);
    EXPECT_EQ(f->progressSeconds, 0);
    stepSeconds(5.02);
    EXPECT_EQ(f->state, PRODUCTION_PROGRESS);
    EXPECT_EQ(f->remainingSeconds, 95);
}

TEST_F(FactoryRestoreTest, AnUpgradeGoesOnFromWhereItWasAndKeepsItsStart) {
    savedRow("UPGRADING", 100);
    EXPECT_EQ(f->state, UPGRADING);
    EXPECT_EQ(f->level, 2);
    EXPECT_EQ(f->progressSeconds, 100);
    EXPECT_EQ(f->startTimeStamp, std::to_string(now - 100)) << "a second restart counts from the same start";
    ASSERT_NE(f->upgradeLabel, nullptr);
    // 100 s of the 300 s upgrade had passed, so 200 are left: after 199 it still runs, and one
    // second later the level goes from 2 to 3.
    stepSeconds(199.02);
    EXPECT_EQ(f->state, UPGRADING);
    stepSeconds(1);
    EXPECT_EQ(f->state, CONSTRUCTED);
    EXPECT_EQ(f->level, 3);
    EXPECT_EQ(column(101, "Level"), "3");
}

TEST_F(FactoryRestoreTest, AnUpgradeThatEndedWhileClosedEndsOnTheFirstTick) {
    savedRow("UPGRADING", 10000);
    // Loading does not finish the upgrade, even though its 300 s are long over. The first tick
    // does, by the same path as an upgrade that ends while the game runs.
    EXPECT_EQ(f->state, UPGRADING);
    stepSeconds(1.02);
    EXPECT_EQ(f->state, CONSTRUCTED);
    EXPECT_EQ(f->level, 3);
}

}  // namespace
