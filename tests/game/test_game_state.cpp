// The game state: counters and their checks, XP and levels, the catalogue, products, stock
// and research records, modes and the popup dispatcher's notice.
#include <algorithm>

#include "StateTestSupport.h"
#include "world/Road.h"

namespace {

// Each test starts from a freshly booted game over a working copy of the database holding one
// PlayerHUD row: level 1, the counters at zero and music on. Tests then change state through table
// rows or direct calls, and compare the fields in memory with what was written to that copy.
class GameState : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        makeWorkingCopy("INSERT INTO PlayerHUD VALUES (1, 0, 0, 0, 0, 0, 0, 1);");
        g = bootGame();
        // The refusal notices are looked up in gameText, and an unknown key reads as empty text.
        // Without these two entries the notice checks would have no wording to match.
        g->gameText["commodity_no_money"] = "Not enough money!";
        g->gameText["not_enough_conmat"] = "Not enough construction material!";
    }
    // The values come back joined by bars in column order: level, coins, XP, BM cash and material
    // come first, music last. "1|100|0|20|5|0|0|1" therefore means 100 coins, no XP, 20 BM cash
    // and 5 material.
    std::string hudRow() { return sqlOne(workingCopy(), "SELECT * FROM PlayerHUD"); }

    // The position in the list gives the level, counted from 1: {0, 100, 250} makes level 2 start
    // at 100 XP and level 3 at 250.
    void addLevels(const std::vector<int>& xp) {
        for (size_t i = 0; i < xp.size(); ++i)
            feedRow(g, &GameClass::parseLevelUpTable, {{"Level", std::to_string(i + 1)}, {"XP", std::to_string(xp[i])}});
    }
    // The type doubles as the display name. The zones are a comma-separated list such as "0,1",
    // and the handler compares it with the game's current world, so currentWorld has to be set
    // before this call.
    void addShopEntry(void (GameClass::*handler)(int, char**, char**), const std::string& type, const std::string& zones) {
        feedRow(g, handler, {{"Type", type}, {"DisplayName", type}, {"AvailableInWorld", zones}, {"Cost", "100"}});
    }
    // A template because the factory, house and recreation lists hold different record types; it
    // needs just their type and unlocked fields.
    template <class T>
    static bool unlocked(const std::vector<T*>& list, const std::string& type) {
        for (T* r : list)
            if (r->type == type) return r->unlocked;
        // A missing entry fails the test here. Otherwise the false below would let an EXPECT_FALSE
        // pass for an entry that was never listed.
        ADD_FAILURE() << type << " not in the list";
        return false;
    }

    // Set at the end of the boot in SetUp and null before that, which is why RoadModes::TearDown
    // tests it before use.
    GameClass* g = nullptr;
};

// ---------------------------------------------------------------- counters

TEST_F(GameState, SpendingChecksRefuseWithANoticeAndChangeNothing) {
    // The refused calls come in three kinds: a reduction below zero, a setter given a negative
    // balance, and a check for more than there is. The checks ask for exactly one too many, 101 of
    // 100, 21 of 20 and 6 of 5, so an off-by-one comparison would show.
    struct Case {
        const char* what;
        std::function<void(GameClass*)> act;
        const char* notice;
    } cases[] = {
        {"reduce coins past zero", [](GameClass* s) { s->reducePlayerCoins(150); }, "Not enough money!"},
        {"negative coin balance", [](GameClass* s) { s->setPlayerCoins(-1); }, "Not enough money!"},
        {"coin check", [](GameClass* s) { EXPECT_FALSE(s->hasEnoughCoins(101)); }, "Not enough money!"},
        {"negative BM cash", [](GameClass* s) { s->setPlayerBankMoney(-5); }, "Not enough money!"},
        {"BM cash check", [](GameClass* s) { EXPECT_FALSE(s->hasEnoughBankMoney(21)); }, "Not enough money!"},
        {"reduce material past zero", [](GameClass* s) { s->reducePlayerConmat(6); }, "Not enough construction material!"},
        {"negative material", [](GameClass* s) { s->setPlayerConmat(-2); }, "Not enough construction material!"},
        {"material check", [](GameClass* s) { EXPECT_FALSE(s->hasEnoughConmat(6)); }, "Not enough construction material!"},
    };
    // These balances are the ones the amounts in the table were chosen against; changing one means
    // changing its cases as well.
    g->setPlayerCoins(100);
    g->setPlayerBankMoney(20);
    g->setPlayerConmat(5);
    const std::string saved = hudRow();
    // Proves that the three setters have already reached the table. If they had not, the later
    // comparison with the saved row could not tell a refused change from an unwritten one.
    ASSERT_EQ(saved, "1|100|0|20|5|0|0|1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Neighbouring cases expect the same wording, so the notice is emptied first; a text left
        // by the previous case would otherwise satisfy the check.
        main()->feedback->showFeedback("");
        c.act(g);
        EXPECT_EQ(noticeText(), c.notice);
        EXPECT_EQ(g->getPlayerCoins(), 100);
        EXPECT_EQ(g->getPlayerBankMoney(), 20);
        EXPECT_EQ(g->getPlayerConmat(), 5);
        // The whole row is compared, which also covers columns no getter is asked about here, such
        // as XP and the workers.
        EXPECT_EQ(hudRow(), saved);
    }
}

TEST_F(GameState, EnoughIsEnoughAndSpendingToZeroIsAllowed) {
    g->setPlayerCoins(100);
    g->setPlayerBankMoney(20);
    g->setPlayerConmat(5);
    // Start with no notice, so that the empty text expected after the calls shows that none of
    // them put one up.
    main()->feedback->showFeedback("");
    EXPECT_TRUE(g->hasEnoughCoins(100));
    EXPECT_TRUE(g->hasEnoughBankMoney(20));
    EXPECT_TRUE(g->hasEnoughConmat(5));
    g->reducePlayerCoins(100);
    g->reducePlayerConmat(5);
    // Zero is a legal balance for the setter, while a negative one is refused with a notice.
    g->setPlayerBankMoney(0);
    EXPECT_EQ(noticeText(), "");
    EXPECT_EQ(hudRow(), "1|0|0|0|0|0|0|1");
}

TEST_F(GameState, ExperienceIsWrittenAtOnceAndWithEveryCounterChange) {
    // Quitting right after a reward must not lose it.
    g->setPlayerXP(75);
    // Read straight from the database after the XP call alone, with no other counter changed in
    // between.
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT XP FROM PlayerHUD"), "75");
    EXPECT_TRUE(logged("Operation done successfully"));
    // A change of material writes the complete row, so the 75 XP must still stand beside the 3
    // material.
    g->addToPlayerConmat(3);
    EXPECT_EQ(hudRow(), "1|0|75|0|3|0|0|1");
}

TEST_F(GameState, WorkerCountsStayConsistent) {
    // The arguments are the assigned count, then the total: 2 of 10 leaves 8 available.
    g->setAssignedWorkersCount(2, 10);
    EXPECT_EQ(g->getAvailableWorkers(), 8);
    // A new house adds four available workers.
    g->setAvailableWorkersCount(12);
    // The available setter keeps the assigned workers and derives the total from both: 12
    // available plus 2 assigned is 14.
    EXPECT_EQ(g->getTotalWorkers(), 14);
    EXPECT_EQ(g->getAssignedWorkers(), 2);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT TotalWorkers, AssignedWorkers FROM PlayerHUD"), "14|2");

    clearLog();
    // Asking for 9 assigned out of 6 cuts the assigned count to the total, so the available count
    // ends at 0 and does not become -3.
    g->setAssignedWorkersCount(9, 6);
    EXPECT_EQ(g->getAssignedWorkers(), 6);
    EXPECT_EQ(g->getAvailableWorkers(), 0);
    EXPECT_TRUE(logged("assigned clamped to 6"));
}

TEST_F(GameState, ALoadedHudWithMoreAssignedThanTotalWorkersIsClamped) {
    // The same rule holds on the loading path: a row with 5 assigned of 3 workers comes in as 3 of
    // 3, with a log line giving both saved numbers.
    feedRow(g, &GameClass::parsePlayerHUDTable,
            {{"Level", "1"}, {"Coins", "5"}, {"XP", "0"}, {"BMCash", "0"}, {"Conmat", "0"}, {"TotalWorkers", "3"},
             {"AssignedWorkers", "5"}, {"Music", "0"}});
    EXPECT_EQ(g->getTotalWorkers(), 3);
    EXPECT_EQ(g->getAssignedWorkers(), 3);
    EXPECT_EQ(g->getAvailableWorkers(), 0);
    EXPECT_TRUE(logged("PlayerHUD: 5 workers assigned but only 3 supplied"));
    // The Music column lands in a static flag of Utility, not in the game object, so it is shared
    // by whatever else reads it in this process.
    EXPECT_FALSE(Utility::isMusicOn);
}

TEST_F(GameState, StoreCreditsAreWrittenAtOnce) {
    // Purchases wait in these static fields until the game collects them. They outlive a single
    // game object, so a test that reads them must set them itself.
    FacebookInterface::coinMoney = 5000;
    FacebookInterface::bankMoney = 150;
    g->addInAppToPlayerCoins();
    EXPECT_EQ(hudRow(), "1|5000|0|0|0|0|0|1");  // paid for: not left to the next counter change
    // Coins and BM cash are collected by separate calls; the row checked just above still shows 0
    // BM cash although 150 was already waiting.
    g->addInAppToPlayerBankMoney();
    EXPECT_EQ(g->getPlayerCoins(), 5000);
    EXPECT_EQ(g->getPlayerBankMoney(), 150);
    // Collecting empties the pending amount, so a second call cannot credit the same 5000 again.
    EXPECT_EQ(FacebookInterface::coinMoney, 0);
    EXPECT_EQ(hudRow(), "1|5000|0|150|0|0|0|1");
}

// ---------------------------------------------------------------- XP and levels

TEST_F(GameState, LoadingReplaysEveryLevelReachedWithoutALevelUpPopup) {
    // Five levels, of which the loaded player, with 260 XP, has reached the third; the fourth
    // would need 500.
    addLevels({0, 100, 250, 500, 1000});
    feedRow(g, &GameClass::parseUnlockTable, {{"Level", "2"}, {"Type", "factory"}, {"Id", "tea_factory"}});
    feedRow(g, &GameClass::parseUnlockTable, {{"Level", "3"}, {"Type", "house"}, {"Id", "villa_res"}});
    feedRow(g, &GameClass::parseUnlockTable, {{"Level", "3"}, {"Type", "recreationalStructure"}, {"Id", "fountain_rc"}});
    feedRow(g, &GameClass::parseUnlockTable, {{"Level", "4"}, {"Type", "factory"}, {"Id", "coffee_factory"}});
    // The level of this row is reached, but "statue" is not a kind that unlocks a factory, so
    // fruit_factory must stay locked although the Id names it.
    feedRow(g, &GameClass::parseUnlockTable, {{"Level", "3"}, {"Type", "statue"}, {"Id", "fruit_factory"}});
    // A row for a level beyond the table has no effect on the replay either.
    feedRow(g, &GameClass::parseUnlockTable, {{"Level", "99"}, {"Type", "house"}, {"Id", "fruit_factory"}});
    for (const char* t : {"fruit_factory", "tea_factory", "coffee_factory"})
        addShopEntry(&GameClass::parseShopFactoryTable, t, "0");
    addShopEntry(&GameClass::parseShopHouseTable, "villa_res", "0");
    addShopEntry(&GameClass::parseShopRecreationalStructuresTable, "fountain_rc", "0,1");

    // The HUD row is fed last because it starts the replay, which works on the levels, unlock rows
    // and shop entries already loaded.
    feedRow(g, &GameClass::parsePlayerHUDTable,
            {{"Level", "3"}, {"Coins", "10"}, {"XP", "260"}, {"BMCash", "0"}, {"Conmat", "0"}, {"TotalWorkers", "0"},
             {"AssignedWorkers", "0"}, {"Music", "1"}});
    EXPECT_EQ(g->getPlayerLevel(), 3);
    EXPECT_TRUE(g->levelsInitialised);
    // The replay passes levels 2 and 3 without announcing them; contrast the popup that a level
    // gained through setPlayerXP opens.
    EXPECT_EQ(g->currentPopup, NO_POPUP);
    EXPECT_TRUE(unlocked(g->shopFactories, "tea_factory"));
    EXPECT_TRUE(unlocked(g->shopResidences, "villa_res"));
    EXPECT_TRUE(unlocked(g->shopRecreationStructures, "fountain_rc"));
    EXPECT_FALSE(unlocked(g->shopFactories, "coffee_factory"));
    EXPECT_FALSE(unlocked(g->shopFactories, "fruit_factory"));
    // After the replay the next target is level 4, the one following the level loaded, so later XP
    // changes are measured against 500.
    EXPECT_EQ(g->nextLevelData.level, 4);
}

TEST_F(GameState, XpTakesOneLevelPerChangeAndStopsAtTheLast) {
    addLevels({0, 100, 250, 500, 1000});
    g->initialUpgradeTo(1);
    ASSERT_EQ(g->getPlayerLevel(), 1);

    // One call moves up one level at most, even when the XP covers several. The same value is
    // therefore set again until level 4, and the fourth call stays there because 600 is short of
    // 1000.
    g->setPlayerXP(600);  // past levels 2, 3 and 4
    EXPECT_EQ(g->getPlayerLevel(), 2);
    EXPECT_EQ(g->currentPopup, LEVELUP_POPUP);
    g->setPlayerXP(600);
    EXPECT_EQ(g->getPlayerLevel(), 3);
    g->setPlayerXP(600);
    EXPECT_EQ(g->getPlayerLevel(), 4);
    g->setPlayerXP(600);
    EXPECT_EQ(g->getPlayerLevel(), 4);

    // Reaching the threshold exactly is enough for the level, and the last one also sets
    // reachedMaxLevel.
    g->setPlayerXP(1000);
    EXPECT_EQ(g->getPlayerLevel(), 5);
    EXPECT_TRUE(g->reachedMaxLevel);
    // The popup of the last level-up is cleared by hand, so that NO_POPUP below shows no new one
    // was opened.
    g->currentPopup = NO_POPUP;
    g->setPlayerXP(90000);
    EXPECT_EQ(g->getPlayerLevel(), 5);
    EXPECT_EQ(g->currentPopup, NO_POPUP);
    // XP keeps counting after the last level; only the level stops.
    EXPECT_EQ(g->getPlayerXP(), 90000);
}

TEST_F(GameState, ReplayingToTheLastLevelMarksTheMaximum) {
    addLevels({0, 100, 250});
    // The replay path has to set reachedMaxLevel by itself, since no XP change takes part in it.
    g->initialUpgradeTo(3);
    EXPECT_TRUE(g->reachedMaxLevel);
    EXPECT_EQ(g->getPlayerLevel(), 3);
}

TEST_F(GameState, AZoneSwitchUnlocksTheNewCatalogueWithoutAPopup) {
    addLevels({0, 100, 250});
    feedRow(g, &GameClass::parseUnlockTable, {{"Level", "2"}, {"Type", "house"}, {"Id", "hut_res"}});
    // A zone row marks no shop entry; its level is recorded in zoneUnlockLevel.
    feedRow(g, &GameClass::parseUnlockTable, {{"Level", "2"}, {"Type", "zone"}, {"Id", ""}});
    EXPECT_EQ(g->zoneUnlockLevel, 2);
    g->initialUpgradeTo(2);
    g->currentPopup = NO_POPUP;

    // The order matters: the old catalogue is emptied, then the world is changed, and only then
    // are rows fed, because the handlers filter them by the current world as they arrive.
    g->clearShopData();
    g->currentWorld = WEST_ZONE;
    addShopEntry(&GameClass::parseShopHouseTable, "hut_res", "1");
    addShopEntry(&GameClass::parseShopHouseTable, "east_only_res", "0");
    // The fresh entries start locked though the player already has level 2. Replaying up to the
    // present level unlocks them again, and the flag is held just for the duration of that replay.
    g->zoneSwitching = true;
    g->initialUpgradeTo(g->getPlayerLevel());
    g->zoneSwitching = false;
    // The row for zone 0 was dropped on loading, so one residence is left; the assertion stops the
    // test before the list is searched.
    ASSERT_EQ(g->shopResidences.size(), 1u);
    EXPECT_TRUE(unlocked(g->shopResidences, "hut_res"));
    EXPECT_EQ(g->currentPopup, NO_POPUP);
}

// ---------------------------------------------------------------- catalogue

TEST_F(GameState, ShopEntriesAreListedOnlyInTheirZones) {
    // The game boots in zone 0, so the entries for "0" and "0,1" are listed, in the order fed, and
    // the one for "1" is not.
    addShopEntry(&GameClass::parseShopFactoryTable, "east_factory", "0");
    addShopEntry(&GameClass::parseShopFactoryTable, "west_factory", "1");
    addShopEntry(&GameClass::parseShopFactoryTable, "both_factory", "0,1");
    feedRow(g, &GameClass::parseShopProductionMaterialTable,
            {{"MaterialId", "fruit_crate"}, {"AvailableInWorld", "1"}, {"Price", "20"}});
    std::vector<std::string> types;
    for (auto* f : g->shopFactories) types.push_back(f->type);
    EXPECT_EQ(types, (std::vector<std::string>{"east_factory", "both_factory"}));
    EXPECT_TRUE(g->shopProductionMaterials.empty());

    // The handlers append to the lists, so the first zone's entries must go before the rows are
    // fed again.
    g->clearShopData();
    g->currentWorld = WEST_ZONE;
    addShopEntry(&GameClass::parseShopFactoryTable, "east_factory", "0");
    addShopEntry(&GameClass::parseShopFactoryTable, "both_factory", "0,1");
    feedRow(g, &GameClass::parseShopProductionMaterialTable,
            {{"MaterialId", "fruit_crate"}, {"AvailableInWorld", "1"}, {"Price", "20"}});
    ASSERT_EQ(g->shopFactories.size(), 1u);
    EXPECT_EQ(g->shopFactories[0]->type, "both_factory");
    ASSERT_EQ(g->shopProductionMaterials.size(), 1u);
    // The picture name is derived from the material id by adding ".png"; the row carries no image
    // column.
    EXPECT_EQ(g->shopProductionMaterials[0]->imageName, "fruit_crate.png");
    EXPECT_EQ(g->shopProductionMaterials[0]->price, 20);
}

TEST_F(GameState, TextsTurnHashesBackIntoApostrophes) {
    // How many hashes are turned depends on the table: game and tutorial texts change just the
    // first, so "It#s Bob#s" keeps its second, while both quest texts change each one.
    feedRow(g, &GameClass::parseGameTextTable, {{"Id", "hello"}, {"Text", "It#s Bob#s"}});
    feedRow(g, &GameClass::parseGameTextTable, {{"Id", "hello2"}, {"Text", "first"}});
    // A repeated Id replaces the earlier text, so the row fed last wins.
    feedRow(g, &GameClass::parseGameTextTable, {{"Id", "hello2"}, {"Text", "second"}});
    feedRow(g, &GameClass::parseTutorialTable, {{"Text", "Don#t worry #1"}, {"Step", "9"}});
    feedRow(g, &GameClass::parseQuestTable,
            {{"Id", "3"}, {"Type", "1"}, {"Desc", "Bob#s #1"}, {"LongDesc", "a#b#c"}, {"Target", "1"}});
    EXPECT_EQ(g->gameText["hello"], "It's Bob#s");
    EXPECT_EQ(g->gameText["hello2"], "second");
    // Looking up an unknown key gives an empty text and no error, so callers cannot tell a missing
    // text from a blank one.
    EXPECT_EQ(g->gameText["no_such_key"], "");
    ASSERT_EQ(g->tutorialTexts.size(), 1u);
    EXPECT_EQ(g->tutorialTexts[0], "Don't worry #1");
    EXPECT_EQ(main()->questManager->allQuests[0]->desc, "Bob's '1");
    EXPECT_EQ(main()->questManager->allQuests[0]->longDesc, "a'b'c");
}

TEST_F(GameState, QuestRowsBecomeRecordsByTheirTypeAndStatus) {
    // Status 1 means accepted, and 2 and 3 both load as claimed. An accepted quest with progress 4
    // of 2 turns into a completed one, and progress 1 of 2 leaves it running. A certificate quest
    // ignores the Target column, keeps target 0 and is completed by a progress of 1.
    struct Case {
        const char* type;
        const char* status;
        const char* progress;
        QuestTypes expectedType;
        bool active, claimed, completed;
        int target;
    } cases[] = {
        {"1", "0", "0", QUEST_BUILD, false, false, false, 2},
        // Saved accepted but past its target: completed, so no longer running.
        {"3", "1", "4", QUEST_COINS, false, false, true, 2},
        {"3", "1", "1", QUEST_COINS, true, false, false, 2},
        {"4", "0", "0", QUEST_CERTIFICATE, false, false, false, 0},
        {"4", "0", "1", QUEST_CERTIFICATE, false, false, true, 0},
        {"7", "3", "1", QUEST_TRAINING, false, true, false, 2},
        {"6", "2", "0", QUEST_SELLING, false, true, false, 2},
    };
    // Ids are handed out in table order, which lets the loop below match record i with case i.
    int id = 1;
    for (const auto& c : cases)
        feedRow(g, &GameClass::parseQuestTable,
                {{"Id", std::to_string(id++)}, {"Type", c.type}, {"Status", c.status}, {"Progress", c.progress},
                 {"Target", "2"}, {"TargetId", "x"}, {"World", "1"}});
    auto& all = main()->questManager->allQuests;
    // One record per row, claimed quests included; a mismatch must stop the test here, as the loop
    // indexes the cases by the record count.
    ASSERT_EQ(all.size(), std::size(cases));
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(cases[i].type);
        EXPECT_EQ(all[i]->questType, cases[i].expectedType);
        EXPECT_EQ(all[i]->isActive, cases[i].active);
        EXPECT_EQ(all[i]->isClaimed, cases[i].claimed);
        EXPECT_EQ(all[i]->isCompleted, cases[i].completed);
        EXPECT_EQ(all[i]->target, cases[i].target);
    }

    clearLog();
    feedRow(g, &GameClass::parseQuestTable, {{"Id", "9"}, {"Type", "8"}, {"Target", "1"}});
    EXPECT_TRUE(logged("Did not recieve proper quest type. Make sure the type in Quest.XML is correct"));
    // The record is still added, with a type outside the known range. Had it been dropped, the
    // last entry would be the selling quest from the table above and this check would fail.
    int kind = all.back()->questType;
    EXPECT_TRUE(kind < QUEST_BUILD || kind > QUEST_TRAINING) << kind;
}

TEST_F(GameState, FreeCashFlagsAreTrueOnlyForTheirExactText) {
    // The member pointer names the flag each row is meant to change. The cases run in order on one
    // game, so the second also shows that an unrecognised value switches a flag that was on back
    // to false.
    struct Case {
        const char* id;
        const char* value;
        bool GameClass::*flag;
        bool expected;
    } cases[] = {
        {"facebookLiked", "1", &GameClass::facebookLiked, true},
        {"facebookLiked", "true", &GameClass::facebookLiked, false},
        {"twitterFollowing", "1", &GameClass::twitterFollowing, true},
        {"googleShared", "0", &GameClass::googleShared, false},
        {"ReachedMaxLevel", "true", &GameClass::reachedMaxLevel, true},
        {"ReachedMaxLevel", "1", &GameClass::reachedMaxLevel, false},
    };
    for (const auto& c : cases) {
        feedRow(g, &GameClass::parseFreeCashTable, {{"FreeCashId", c.id}, {"Value", c.value}});
        EXPECT_EQ(g->*(c.flag), c.expected) << c.id << "=" << c.value;
    }
    // The columns are swapped on purpose: the handler must go by column names and not by position.
    // This record holds a number, not a flag.
    feedRow(g, &GameClass::parseFreeCashTable, {{"Value", "17"}, {"FreeCashId", "tutorialInProgress"}});
    EXPECT_EQ(g->tutorialStep, 17);
}

TEST_F(GameState, CommoditiesMultiplyWithTheFactoriesOfTheirLine) {
    // Fixes the parts that do not vary, a minimum price of 10 and a rate of 3, and derives the
    // image name from the commodity name.
    auto commodity = [&](const char* type, const char* name, const char* maxPrice, const char* percent) {
        feedRow(g, &GameClass::parseRawMaterialTable,
                {{"FactoryType", type}, {"Name", name}, {"ImageName", std::string(name) + ".png"}, {"MinPrice", "10"},
                 {"MaxPrice", maxPrice}, {"PriceIncRate", "3"}, {"Percent", percent}});
    };
    commodity("fruit_factory", "apples", "100", "10");
    commodity("fruit_factory", "pears", "55", "10");
    commodity("fruit_factory", "plums", "40", "0");
    commodity("tea_factory", "leaves", "80", "10");
    commodity("tea_factory", "bags", "80", "10");
    // Two fruit factories with a house between them: the house must not count, and no tea factory
    // is placed.
    placeBuilding("fruit_factory", 101);
    placeBuilding("cottage_res", 102);
    placeBuilding("fruit_factory", 103);
    g->getAvailCommoditiesInfo();

    std::vector<std::string> got;
    for (const auto& c : g->availableCommodities) got.push_back(c.name + ":" + std::to_string(c.maxPrice));
    // The commodities of a line appear once per factory, so two factories give the three fruits
    // twice. Their percentage raises the maximum price: apples go from 100 to 110, pears from 55
    // to 60.5, stored as 60, and plums at 0 percent stay at 40.
    EXPECT_EQ(got, (std::vector<std::string>{"apples:110", "pears:60", "plums:40", "apples:110", "pears:60",
                                             "plums:40"}));
    EXPECT_EQ(g->factoryCounts["fruit_factory"], 2);
    EXPECT_EQ(g->factoryCounts["tea_factory"], 0);
    EXPECT_FLOAT_EQ(g->availableCommodities[0].priceIncRate, 3.f);

    auto names = [](const std::vector<GameClass::CommodityStruct>& list) {
        std::vector<std::string> out;
        for (const auto& c : list) out.push_back(c.name);
        return out;
    };
    // This query lists each commodity of a line once, however many factories stand, and answers
    // for tea although no tea factory was built. An unknown line gives an empty list.
    EXPECT_EQ(names(g->getUnlockedCommodities("fruit_factory")), (std::vector<std::string>{"apples", "pears", "plums"}));
    EXPECT_EQ(names(g->getUnlockedCommodities("tea_factory")), (std::vector<std::string>{"leaves", "bags"}));
    EXPECT_TRUE(g->getUnlockedCommodities("nut_factory").empty());
}

TEST_F(GameState, ProductsBringTheirCertificates) {
    // One product row fills two lists: the product itself and the certificate named in rCert,
    // which takes its minigame score from the same row.
    feedRow(g, &GameClass::parseProductTable,
            {{"productId", "apple_product"}, {"productName", "Apple Juice"}, {"productImage", "apple.png"},
             {"researchCenter", "fruit_rnd"}, {"rCert", "apple_cert"}, {"pTime", "90"}, {"pSellingCost", "12"},
             {"minigameScore", "300"}});
    ASSERT_EQ(g->certificates.size(), 1u);
    EXPECT_EQ(g->certificates[0].certId, "apple_cert");
    EXPECT_EQ(g->certificates[0].minigameScore, 300);
    // The folder comes from the research centre's name without its "_rnd" ending, and the file
    // from the product image: "fruit_rnd" and "apple.png" give "fruit/apple.png".
    EXPECT_EQ(g->certificates[0].milestonePicture, "fruit/apple.png");
    EXPECT_FALSE(g->certificates[0].unlocked);
    EXPECT_FLOAT_EQ(g->products[0].pTime, 90.f);
}

// ---------------------------------------------------------------- products, stock, research

TEST_F(GameState, UpgradeRowsGroupByTheFirstRowOfEachAttribute) {
    // Feeds a single upgrade row; the optional extra columns carry the required items, which most
    // rows here leave out.
    auto row = [&](const char* product, const char* attribute, const char* level, const char* time,
                   std::vector<Column> extra = {}) {
        std::vector<Column> cols{{"ProductId", product}, {"AttributeName", attribute}, {"Level", level}, {"Time", time}};
        cols.insert(cols.end(), extra.begin(), extra.end());
        feedRow(g, &GameClass::parseProductUpgradeTable, cols);
    };
    // Item 2 is NULL and has to be skipped without ending the search, so item 3 becomes the second
    // entry of the required items.
    row("apple_product", "Shelf Life", "1", "60",
        {{"ReqItem1", "gear"}, {"ReqItem1Count", "2"}, {"ReqItem2", std::nullopt}, {"ReqItem2Count", std::nullopt},
         {"ReqItem3", "bolt"}, {"ReqItem3Count", "5"}});
    row("apple_product", "Quality", "1", "30");
    row("apple_product", "Quality", "2", "999");  // a second Quality row in the same group
    row("apple_product", "Colour", "1", "10");   // not an attribute
    row("apple_product", "Packaging", "1", "40");
    // Three of the four attributes are in, so nothing is published yet; the group is stored only
    // when its fourth distinct attribute arrives.
    EXPECT_TRUE(g->productLevelData.empty());
    row("apple_product", "Taste", "1", "50");
    // The next product sends its attributes in another order. The group follows the order of
    // arrival, so Quality comes first here and Shelf Life came first above.
    row("pear_product", "Quality", "1", "31");
    row("pear_product", "Shelf Life", "1", "61");
    row("pear_product", "Packaging", "1", "41");
    row("pear_product", "Taste", "1", "51");

    ASSERT_EQ(g->productLevelData.size(), 2u);
    const auto& first = g->productLevelData[0];
    EXPECT_EQ(first.productId, "apple_product");
    ASSERT_EQ(first.attributeLevels.size(), 4u);
    std::vector<std::string> order;
    for (const auto& list : first.attributeLevels) {
        // One row per attribute: the second Quality row was dropped, which is why the time read
        // below is 30 and not 999.
        ASSERT_EQ(list.size(), 1u);
        order.push_back(list[0].attributeName);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Shelf Life", "Quality", "Packaging", "Taste"}));
    EXPECT_EQ(first.attributeLevels[1][0].time, 30);
    const auto& items = first.attributeLevels[0][0].requiredItems;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].itemId, "gear");
    EXPECT_EQ(items[0].count, 2);
    EXPECT_EQ(items[1].itemId, "bolt");
    EXPECT_EQ(items[1].count, 5);
    EXPECT_EQ(g->productLevelData[1].productId, "pear_product");
    EXPECT_EQ(g->productLevelData[1].attributeLevels[0][0].attributeName, "Quality");
}

TEST_F(GameState, StockAddsUpInMemoryAndInTheTable) {
    feedRow(g, &GameClass::parseProductTable,
            {{"productId", "apple_product"}, {"productName", "Apple Juice"}, {"productImage", "apple.png"},
             {"researchCenter", "fruit_rnd"}, {"pSellingCost", "12"}, {"pGain", "4"}, {"pCost", "99"}});
    // The last argument decides whether the change is also written to the Warehouse table. The
    // second call finds the entry and raises it from 5 to 8 instead of adding another.
    g->addToWarehouse("apple_product", 5, true);
    g->addToWarehouse("apple_product", 3, true);
    ASSERT_EQ(g->warehouse.size(), 1u);
    EXPECT_EQ(g->warehouse[0].count, 8);
    EXPECT_EQ(g->warehouse[0].pCost, 0);  // only the selling fields come along
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT * FROM Warehouse"), "apple_product|Apple Juice|8|apple.png|fruit_rnd|12|4");

    // A product with no catalogue row is still stocked, with an empty name.
    g->addToWarehouse("mystery_product", 2, true);
    // With false the change stays in memory: the count there becomes 4 while the table keeps the 2
    // written by the call before.
    g->addToWarehouse("mystery_product", 2, false);
    ASSERT_EQ(g->warehouse.size(), 2u);
    EXPECT_EQ(g->warehouse[1].count, 4);
    EXPECT_EQ(g->warehouse[1].productName, "");
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT ProductCount FROM Warehouse WHERE ProductId = 'mystery_product'"), "2");
    // The result is an index into the list, so 0 means found in first place; test it against -1,
    // never as a truth value.
    EXPECT_EQ(GameClass::productDoesExist("apple_product", g->warehouse), 0);
    EXPECT_EQ(GameClass::productDoesExist("nothing", g->warehouse), -1);
}

// A negative saved count let research take items the player never had.
TEST_F(GameState, InventoryRowsOfNegativeCountsAreRefused) {
    for (auto [id, count] : {std::pair{"gear", "4"}, std::pair{"bolt", "-7"}, std::pair{"nut", "0"}})
        feedRow(g, &GameClass::parseInventoryTable, {{"ItemId", id}, {"ItemName", "x"}, {"ItemCount", count}});
    // Comparing the whole map shows that the refused row left no entry at all, and that a count of
    // zero is a valid record.
    EXPECT_EQ(g->inventory, (std::map<std::string, int>{{"gear", 4}, {"nut", 0}}));
    EXPECT_TRUE(logged("Inventory record bolt refused"));
}

TEST_F(GameState, CertificatesRowsMarkWonAndResearchedSeparately) {
    // The certificates are created in this order, so index 0 is apple, 1 pear and 2 plum in the
    // checks below.
    for (const char* p : {"apple", "pear", "plum"})
        feedRow(g, &GameClass::parseProductTable,
                {{"productId", std::string(p) + "_product"}, {"rCert", std::string(p) + "_cert"}});
    feedRow(g, &GameClass::parseCertificatesTable, {{"CertId", "apple_cert"}, {"ResearchDone", "1"}});
    // A row in this table is enough to mark the certificate as won; ResearchDone decides
    // separately whether the product counts as researched.
    feedRow(g, &GameClass::parseCertificatesTable, {{"CertId", "pear_cert"}, {"ResearchDone", "0"}});
    EXPECT_TRUE(g->certificates[0].unlocked && g->certificates[0].researchDone && g->products[0].researched);
    EXPECT_TRUE(g->certificates[1].unlocked);
    EXPECT_FALSE(g->certificates[1].researchDone || g->products[1].researched);
    EXPECT_FALSE(g->certificates[2].unlocked);

    g->products[1].researched = true;  // pear research finished since
    // The save takes ResearchDone from the product's flag, so pear is now written as 1. Plum was
    // never won and gets no row.
    main()->sqlHelper->saveGameToDB();
    EXPECT_EQ(sqlRows(workingCopy(), "SELECT * FROM Certificates ORDER BY CertId"),
              (std::vector<std::string>{"apple_cert|1", "pear_cert|1"}));
}

TEST_F(GameState, ResearchInProgressRestartsWithTheTimeLeft) {
    // The test clock is set to a fixed moment, so that the time left can be worked out exactly.
    now = 1700000000;
    // A null uid is passed on as a NULL column, the state of a product that no research centre is
    // working on.
    auto stat = [&](const char* product, const char* upgrading, const std::string& start, const char* uid) {
        feedRow(g, &GameClass::parseProductCurrentStatsTable,
                {{"ProductId", product}, {"Attribute", "Quality"}, {"Level", "2"}, {"Upgrading", upgrading},
                 {"StartTime", start}, {"TotalTime", "300"},
                 {"ResearchCenterUID", uid ? std::optional<std::string>(uid) : std::nullopt}});
    };
    // Begun 100 seconds ago with a total of 300, so 200 remain.
    stat("apple_product", "1", std::to_string(now - 100), "120");
    // A start time of 0 puts the end far in the past; the time left stops at 0 and does not turn
    // negative.
    stat("pear_product", "1", "0", "120");
    stat("plum_product", "0", "0", nullptr);
    stat("fig_product", "1", "0", "999");  // its research centre is gone
    // Running in the other zone's centre 120: not this zone's building 120.
    feedRow(g, &GameClass::parseProductCurrentStatsTable,
            {{"ProductId", "kiwi_product"}, {"Attribute", "Quality"}, {"Level", "2"}, {"Upgrading", "1"},
             {"StartTime", "0"}, {"TotalTime", "300"}, {"ResearchCenterUID", "120"}, {"World", "1"}});
    // Apple, pear and fig are pending. Plum is not being upgraded, and kiwi belongs to the other
    // world. Whether the centre exists is not checked until the restart, so fig still counts here.
    ASSERT_EQ(g->pendingAttributeResearch.size(), 3u);
    EXPECT_EQ(g->pendingAttributeResearch[0].remaining, 200);
    EXPECT_EQ(g->pendingAttributeResearch[1].remaining, 0);
    // Plum's row had a NULL centre, which is stored as uid 0.
    EXPECT_EQ(g->attributeStats[2].researchCenterUID, 0);

    placeBuilding("fruit_rnd", 120);
    placeBuilding("cottage_res", 999);  // a house is no research centre
    // The loop runs over a copy, so a call that changes the pending list cannot invalidate the
    // iteration.
    for (const auto& p : std::vector<GameClass::ProductAttributeStat>(g->pendingAttributeResearch))
        g->setProductUpgradeData(p.productId, p.attribute, p.level, true, p.remaining, p.researchCenterUID, false);
    // Fig is left out: the building with uid 999 is a house, so the call logs the missing parent
    // and adds nothing.
    ASSERT_EQ(g->attributesUnderResearch.size(), 2u);
    EXPECT_EQ(g->attributesUnderResearch[0]->productId, "apple_product");
    EXPECT_EQ(g->attributesUnderResearch[0]->remaining, 200);
    EXPECT_EQ(g->attributesUnderResearch[1]->productId, "pear_product");
    EXPECT_TRUE(logged("Could not get handle to parent building. Save aborted!"));
    EXPECT_FALSE(logged("UPDATE ProductCurrentStats"));  // a restart writes nothing
}

TEST_F(GameState, RecordingResearchWritesItsRow) {
    now = 1700000500;
    // The table row and the record fed next start out alike, at level 1 with no research running,
    // so each later difference comes from the call under test.
    sqlExec(workingCopy(), "INSERT INTO ProductCurrentStats VALUES ('apple_product', 'Taste', 1, 0, NULL, '0', 0, 0);");
    feedRow(g, &GameClass::parseProductCurrentStatsTable,
            {{"ProductId", "apple_product"}, {"Attribute", "Taste"}, {"Level", "1"}, {"Upgrading", "0"},
             {"StartTime", "0"}, {"TotalTime", "0"}, {"ResearchCenterUID", std::nullopt}});
    g->currentWorld = WEST_ZONE;
    placeBuilding("fruit_rnd", 130);
    // The final true asks for the row to be written, unlike the restart above. The start time is
    // the test clock, 1700000500, and 450 is stored as the total time.
    g->setProductUpgradeData("apple_product", "Taste", 2, true, 450, 130, true);
    // The centre's zone goes with its uid: uid 130 of the other zone is another building.
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT * FROM ProductCurrentStats"),
              "apple_product|Taste|2|1|130|1700000500|450|1");
    EXPECT_TRUE(g->attributeStats[0].inProgress);
    EXPECT_EQ(g->attributeStats[0].level, 1);  // the centre raises it when done
}

// ---------------------------------------------------------------- modes and notices

TEST_F(GameState, MoveModeStaysWhileABuildingIsLifted) {
    // Leaving the mode depends on the state of the buildings: one in MOVABLE makes the call return
    // false and keeps the mode on, and putting it back to CONSTRUCTED lets the same call succeed.
    g->enableMoveMode();
    Building* b = placeBuilding("cottage_res", 101);
    b->state = MOVABLE;
    EXPECT_FALSE(g->disableMoveMode());
    EXPECT_TRUE(g->isMovableModeEnabled());
    b->state = CONSTRUCTED;
    EXPECT_TRUE(g->disableMoveMode());
    EXPECT_FALSE(g->isMovableModeEnabled());
}

TEST_F(GameState, ANoticeResetsTheCurrentPopupSoItsOwnerCanStillClose) {
    g->showPopUp(PRODUCTION_POPUP);
    EXPECT_EQ(g->currentPopup, PRODUCTION_POPUP);
    g->showPopUp(FEEDBACK_MESSAGE, "Factory is broken");
    // A feedback message is shown without being recorded as the current popup, and it clears the
    // production popup that was.
    EXPECT_EQ(g->currentPopup, NO_POPUP);
    EXPECT_EQ(noticeText(), "Factory is broken");
}

TEST_F(GameState, EditModeDropsTheOpenActionRing) {
    // The local pointer keeps the ring alive after its parent lets go, so asking it for its parent
    // at the end is valid.
    auto ring = eng::Node::create();
    main()->addChild(ring);
    g->openActionRing = ring.get();
    g->enableEditMode();
    EXPECT_TRUE(g->isEditModeEnabled());
    EXPECT_EQ(g->openActionRing, nullptr);
    EXPECT_EQ(ring->getParent(), nullptr);
}

class RoadModes : public GameState {
protected:
    // Builds a road with the fields the modes read and puts it in both the world and the game's
    // list. The tile id is x * 100 + y, so tile (50, 30) becomes 5030, the number expected in the
    // saved rows.
    Road* addRoad(int x, int y, const std::string& type, int number) {
        auto r = Road::create();
        r->anchorTile = eng::Vec2(static_cast<float>(x), static_cast<float>(y));
        r->tileId = x * 100 + y;
        r->roadType = type;
        r->roadNumber = number;
        main()->world->addChild(r);
        g->roads.push_back(r.get());
        // The game's list holds plain pointers, and leaving demolish mode takes pieces out of the
        // world; this reference keeps the object valid for the checks that follow.
        kept.push_back(r);
        return r.get();
    }
    // The plain pointers are dropped first, then the references that keep their roads alive, so
    // the game is never left holding a dangling road while the base class shuts down.
    void TearDown() override {
        if (g) g->roads.clear();
        kept.clear();
        GameState::TearDown();
    }
    std::vector<eng::Ptr<Road>> kept;
};

TEST_F(RoadModes, LeavingEditModeRewritesTheZonesRoads) {
    // One saved road for each zone. The last column is the world, so 1111 belongs to the zone
    // being played and 2222 to the other.
    sqlExec(workingCopy(),
            "INSERT INTO Roads VALUES (1111, '1010.png', 0, 1, 0, 0, 0);"
            "INSERT INTO Roads VALUES (2222, '1010.png', 0, 1, 0, 0, 1);");
    Road* main_ = addRoad(50, 30, "1010.png", 0);
    // These two flags differ from those of the second road, so the expected rows show that each is
    // saved in its own column: 0 and 1 here, 1 and 0 for 5130.
    main_->destructible = false;
    main_->isARoadFlag = true;
    addRoad(51, 30, "0001.png", 7);
    g->enableEditMode();
    g->disableEditMode();
    EXPECT_FALSE(g->isEditModeEnabled());
    // The zone's saved roads are replaced, not added to: 1111 has no road in the list and
    // disappears, while the other zone's 2222 is untouched.
    EXPECT_EQ(sqlRows(workingCopy(), "SELECT * FROM Roads ORDER BY World, UID"),
              (std::vector<std::string>{"5030|1010.png|0|0|1|0|0", "5130|0001.png|7|1|0|0|0",
                                        "2222|1010.png|0|1|0|0|1"}));

    // An empty list must still clear the zone's saved rows, or demolished roads would come back on
    // the next load.
    g->roads.clear();
    g->disableEditMode();
    EXPECT_EQ(sqlRows(workingCopy(), "SELECT TileId FROM Roads"), (std::vector<std::string>{"2222"}));
}

TEST_F(RoadModes, LeavingDemolishModeRemovesLoneRoadPiecesButNeverTheFirst) {
    // The type "0000" marks a piece joined to nothing. The first road has it too, yet stays
    // because of its place in the list.
    Road* first = addRoad(40, 40, "0000", 0);
    Road* joined = addRoad(41, 40, "0100.png", 1);
    Road* loneA = addRoad(60, 60, "0000", 2);
    // Two lone pieces follow each other in the list, so a loop that skipped the element after a
    // removal would leave this one standing.
    Road* loneB = addRoad(70, 70, "0000", 3);
    g->enableDemolishMode();
    g->disableDemolishMode();
    EXPECT_FALSE(g->isDemolishModeEnabled());
    EXPECT_NE(first->getParent(), nullptr);
    EXPECT_NE(joined->getParent(), nullptr);
    EXPECT_EQ(loneA->getParent(), nullptr);
    EXPECT_EQ(loneB->getParent(), nullptr);
}

}  // namespace

// A shop record with a 100,000 x 100,000 footprint made every start eat gigabytes and never
// finish: numbers out of range refuse their record, with a log line naming the column.
TEST_F(GameState, ContentRecordsOutOfRangeAreRefused) {
    using Handler = void (GameClass::*)(int, char**, char**);
    // The count function says which list the handler fills, so shop and product records can share
    // one loop.
    struct Case {
        const char* what;
        Handler handler;
        const char* column;
        const char* value;  // nullptr: the record is fine
        std::function<size_t()> count;
    };
    // Each lambda reads the size when it is called, which lets the loop take it before and after
    // the row is fed.
    auto houses = [this] { return g->shopResidences.size(); };
    auto factories = [this] { return g->shopFactories.size(); };
    auto products = [this] { return g->products.size(); };
    // Each bad value breaks a single column of an otherwise valid row. The two sound cases guard
    // against a base row that would be refused anyway, which would make the others pass for the
    // wrong reason.
    const Case cases[] = {
        {"a sound house", &GameClass::parseShopHouseTable, "RowOccp", nullptr, houses},
        {"a footprint wider than the map", &GameClass::parseShopHouseTable, "RowOccp", "100000", houses},
        {"no footprint", &GameClass::parseShopHouseTable, "ColOccp", "0", houses},
        {"a negative price", &GameClass::parseShopHouseTable, "Cost", "-5", houses},
        {"a price past 32 bits", &GameClass::parseShopFactoryTable, "Cost", "5000000000", factories},
        {"a construction time of centuries", &GameClass::parseShopFactoryTable, "ConstructionTime", "9999999999",
         factories},
        {"a capacity that is not a number", &GameClass::parseShopFactoryTable, "WorkerCapacity", "many", factories},
        {"a sound product", &GameClass::parseProductTable, "pTime", nullptr, products},
        {"a negative production time", &GameClass::parseProductTable, "pTime", "-60", products},
        {"a NULL research cost", &GameClass::parseProductTable, "rCost", "NULL", products},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One row serves both kinds of handler: it carries the shop columns and the product
        // columns, each with a value in range.
        std::vector<Column> row = {{"Type", "x_res"},      {"productId", "x_product"}, {"DisplayName", "X"},
                                   {"AvailableInWorld", "0"}, {"RowOccp", "2"},           {"ColOccp", "2"},
                                   {"Cost", "100"},           {"ConstructionTime", "60"}, {"WorkerCapacity", "10"},
                                   {"pTime", "300"},          {"rCost", "10"}};
        // Puts the bad value in the named column; the text "NULL" stands for a real NULL. Sound
        // cases skip this and send the row as it is.
        if (c.value)
            for (auto& [name, value] : row)
                if (name == c.column) value = std::string(c.value) == "NULL" ? std::nullopt : std::optional<std::string>(c.value);
        // The lists are not emptied between cases, so the growth is compared and not the size: 1
        // for an accepted record, 0 for a refused one.
        const size_t before = c.count();
        clearLog();
        feedRow(g, c.handler, row);
        EXPECT_EQ(c.count() - before, c.value ? 0u : 1u);
        // Both parts of the log line must appear for a refused record and must not both appear for
        // a sound one, so a needless refusal message fails as well.
        EXPECT_EQ(logged(std::string(c.column) + "=") && logged("refused"), c.value != nullptr);
    }
}

// A level far past the table counted up to it one by one on every start.
TEST_F(GameState, ALevelPastTheTableReplaysOnlyTheTable) {
    addLevels({0, 100, 250});
    // The target is far above the three levels loaded; the replay stops at level 3 and marks the
    // maximum, just as if 3 had been asked for.
    g->initialUpgradeTo(2000000000);
    EXPECT_EQ(g->getPlayerLevel(), 3);
    EXPECT_TRUE(g->reachedMaxLevel);
}
