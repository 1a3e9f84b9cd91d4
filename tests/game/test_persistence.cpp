// The game database: first-start copy, the one-time XML transfer, reading tables by column
// name, statements and their values, and what happens to a damaged or unwritable save.
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "StateTestSupport.h"
#include "buildings/Residence.h"

namespace {

// One PlayerHUD row is what makes a start treat the save as already played, so tests that include
// this text skip the XML transfer, and tests that pass an empty string get it. The values matter
// later: 900 coins is the starting amount that several tests add to, and 8 total workers less 3
// assigned leaves 5 free.
const char* kOneHudRow =
    "INSERT INTO PlayerHUD VALUES (2, 900, 120, 30, 25, 8, 3, 1);"
    "INSERT INTO FreeCash VALUES ('tutorialInProgress', '40');";

// Table names of the INSERTs in the log, in order, consecutive repeats folded.
std::vector<std::string> insertSequence(const std::vector<std::string>& log) {
    // The result records only where the table changes, so the order of the transfer can be
    // compared without depending on how many rows each table gets. Four FreeCash rows in a run
    // give one entry, but FreeCash appearing again after another table would give a second one and
    // fail the comparison.
    std::vector<std::string> out;
    const std::string mark = "Running query: INSERT INTO ";
    for (const auto& line : log) {
        // Searching backwards from position 0 can only match at position 0, so this is a prefix
        // test. Lines that merely mention an insert somewhere in the middle are skipped.
        if (line.rfind(mark, 0) != 0) continue;
        std::string rest = line.substr(mark.size());
        std::string table = rest.substr(0, rest.find(' '));
        // Tell the zones apart: the World value ends the statement.
        if (table != "PlayerHUD" && table != "FreeCash" && table != "Certificates" && table != "ProductionMaterial")
            table += rest.find(",0);") != std::string::npos ? "@0" : "@1";  // the zone goes in as a number
        // Only the previous entry is compared. Since the zone suffix is already part of the name,
        // Quest@0 followed by Quest@1 stays as two entries.
        if (out.empty() || out.back() != table) out.push_back(table);
    }
    return out;
}

using Persistence = StateFixture;

TEST_F(Persistence, FirstStartCopiesTheShippedFileByteForByteAndOnlyOnce) {
    makeShippedDatabase(kOneHudRow);
    GameClass* g = startGame();
    // Byte equality holds here because the shipped file already has its HUD row: no transfer runs
    // after the copy, so nothing is written to the working copy before this check.
    EXPECT_EQ(readFile(workingCopy()), readFile(shippedCopy()));
    EXPECT_TRUE(logged("Database opened for copying"));
    EXPECT_TRUE(logged("check if it is coming in else"));
    EXPECT_EQ(g->getPlayerCoins(), 900);

    g->addToPlayerCoins(100);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Coins FROM PlayerHUD"), "1000");

    // The shipped file changes (an update of the game); the player's copy must not be replaced.
    sqlExec(shippedCopy(), "UPDATE PlayerHUD SET Coins = 5");
    g = restartGame();
    EXPECT_EQ(g->getPlayerCoins(), 1000);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT COUNT(*) FROM PlayerHUD"), "1");
}

TEST_F(Persistence, NoShippedDatabaseMeansNoCopyAndNoTransfer) {
    // The game is booted without loading its data, so the shipped file can be taken away before
    // parseGameData looks for it. With startGame the copy would already have been made.
    GameClass* g = bootGame();
    std::filesystem::remove(shippedCopy());
    eng::FileUtils::getInstance()->setSearchPaths({extraAssets});  // hide the built one too
    g->parseGameData();
    EXPECT_TRUE(logged("Database failed to open"));
    EXPECT_FALSE(std::filesystem::exists(workingCopy()));
    EXPECT_FALSE(logged("INSERT INTO"));
}

TEST_F(Persistence, FreshInstallTransfersTheDefaultsOnceInTheFixedOrder) {
    // No PlayerHUD row is shipped here, and that is what sends the start into the transfer from
    // the default XML files written below.
    makeShippedDatabase("");
    writeDefaultXml("Player.xml", kPlayerXml);
    writeDefaultXml("GameWorld.xml", R"(<gameworld><uniquecounters/><tiles>
        <tile structureType="building" type="oak_tree_rc" id="3030" uid="101" level="0" state="CONSTRUCTED" progressTime="0" saveTime="0"/>
        <tile structureType="road" type="1010.png" id="5030" uid="0" isDestructible="0" isARoad="1" connectionValue="0"/>
        <tile structureType="building" type="cottage_res" id="4040" uid="102" level="1" state="CONSTRUCTED" progressTime="0" saveTime="0"/>
      </tiles></gameworld>)");
    writeDefaultXml("GameWorld_1.xml", R"(<gameworld><uniquecounters/><tiles>
        <tile structureType="road" type="1010.png" id="5031" uid="0" isDestructible="0" isARoad="1" connectionValue="0"/>
      </tiles></gameworld>)");
    writeDefaultXml("Quest.xml", R"(<quests><quest questId="1" questType="1" desc="Build" longDesc="Build it" targetId="cottage_res" target="1" status="0" xpReward="5" coinReward="50" progress="0" characterTag="51"/></quests>)");
    writeDefaultXml("Quest_2.xml", R"(<quests><quest questId="101" questType="3" desc="Earn" longDesc="Earn coins" targetId="" target="500" status="0" xpReward="5" coinReward="50" progress="0" characterTag="52"/></quests>)");

    GameClass* g = startGame();
    // The order is fixed by table and not by the order of the tiles: the road stands before the
    // cottage in the XML and the tree is marked as a building, yet trees, roads and buildings each
    // come as one block. The second zone has a road only, so no Trees@1 or Buildings@1 appears,
    // while its UniqueCounters row is written all the same.
    const std::vector<std::string> expected = {
        "PlayerHUD", "ProductionMaterial", "FreeCash", "Certificates", "UniqueCounters@0", "Trees@0", "Roads@0",
        "Buildings@0", "UniqueCounters@1", "Roads@1", "Quest@0", "Quest@1"};
    EXPECT_EQ(insertSequence(logSnapshot()), expected);

    const std::string db = workingCopy();
    EXPECT_EQ(sqlOne(db, "SELECT * FROM PlayerHUD"), "3|1200|260|15|40|12|4|0");
    EXPECT_EQ(sqlRows(db, "SELECT * FROM ProductionMaterial ORDER BY FactoryId"),
              (std::vector<std::string>{"fruit_factory|7", "tea_factory|0"}));
    EXPECT_EQ(sqlRows(db, "SELECT * FROM FreeCash"),
              (std::vector<std::string>{"tutorialInProgress|40", "facebookLiked|1", "twitterFollowing|0",
                                        "googleShared|1"}));
    EXPECT_EQ(sqlRows(db, "SELECT * FROM Certificates"), (std::vector<std::string>{"apple_cert|1", "pear_cert|0"}));
    EXPECT_EQ(sqlOne(db, "SELECT Type, TileId, World FROM Trees"), "oak_tree_rc|3030|0");
    // The oak has structureType building like the cottage, but its type sends it to Trees, so uid
    // 101 must not turn up here as well.
    EXPECT_EQ(sqlRows(db, "SELECT Type, UID, World FROM Buildings"), (std::vector<std::string>{"cottage_res|102|0"}));
    EXPECT_EQ(sqlRows(db, "SELECT Id, World FROM Quest ORDER BY Id"), (std::vector<std::string>{"1|0", "101|1"}));

    // What was transferred is what the game now holds.
    EXPECT_EQ(g->getPlayerLevel(), 3);
    EXPECT_EQ(g->getPlayerCoins(), 1200);
    // Free workers are derived, not stored: 12 in total less 4 assigned gives 8.
    EXPECT_EQ(g->getAvailableWorkers(), 8);
    EXPECT_EQ(g->tutorialStep, 40);
    EXPECT_TRUE(g->facebookLiked);
    EXPECT_FALSE(g->twitterFollowing);
    EXPECT_FALSE(Utility::isMusicOn);
    EXPECT_EQ(g->productionMaterial["fruit_factory"], 7);
    EXPECT_EQ(main()->questManager->allQuests.size(), 2u);

    // The log still holds the inserts of the first start. It has to be emptied before the restart,
    // or the check for no further inserts would fail on the old lines.
    clearLog();
    restartGame();
    EXPECT_FALSE(logged("INSERT INTO"));
    EXPECT_TRUE(logged("check if it is coming in else"));
    EXPECT_EQ(sqlOne(db, "SELECT COUNT(*) FROM FreeCash"), "4");
    EXPECT_EQ(sqlOne(db, "SELECT COUNT(*) FROM Quest"), "2");
}

// Both zone-two files exist in the player's folder and among the defaults, and the two are
// resolved in opposite ways. Quest 101 from the defaults wins over the player's quest 777, while
// the player's map with uid 150 wins over the empty default map.
TEST_F(Persistence, TheZoneTwoQuestsAlwaysComeFromTheShippedFileButTheMapIsThePlayers) {
    makeShippedDatabase("");
    writeDefaultXml("Player.xml", kPlayerXml);
    writeDefaultXml("GameWorld_1.xml", R"(<gameworld><tiles/></gameworld>)");
    writeDefaultXml("Quest_2.xml", R"(<quests><quest questId="101" questType="3" desc="Shipped" longDesc="" targetId="" target="5" status="0" xpReward="1" coinReward="1" progress="0" characterTag="51"/></quests>)");
    // An old save: its own zone-two map and quests.
    writePlayerXml("GameWorld_1.xml", R"(<gameworld><tiles>
        <tile structureType="building" type="villa_res" id="4141" uid="150" level="1" state="CONSTRUCTED" progressTime="0" saveTime="0"/>
      </tiles></gameworld>)");
    writePlayerXml("Quest_2.xml", R"(<quests><quest questId="777" questType="3" desc="Old" longDesc="" targetId="" target="5" status="1" xpReward="1" coinReward="1" progress="2" characterTag="51"/></quests>)");
    startGame();
    EXPECT_EQ(sqlRows(workingCopy(), "SELECT Id, Desc FROM Quest WHERE World = 1"),
              (std::vector<std::string>{"101|Shipped"}));
    EXPECT_EQ(sqlRows(workingCopy(), "SELECT UID, Type FROM Buildings WHERE World = 1"),
              (std::vector<std::string>{"150|villa_res"}));
}

// ---------------------------------------------------------------- the building rows of a transfer

struct BuildingCase {
    const char* what;
    const char* attributes;  // of one building tile, in document order
    const char* expected;    // State|ProgressTime|SaveTime|ProductCount|ProductionXP
};

// The attributes of a tile are handled in document order. An empty productID met after a
// production state turns the state into CONSTRUCTED and sets progress, save time and product count
// to 0, keeping the XP. Met before the state, it finds nothing to repair, so the third case keeps
// 40, 1699990000 and 6. Separately, a productionXP of -1 is stored as 0, as the idle factory
// shows.
TEST_F(Persistence, AProductionWithoutAProductIsRepairedOnlyWhenItsStateCameFirst) {
    const BuildingCase cases[] = {
        {"in progress, no product", R"(state="PRODUCTION_PROGRESS" progressTime="40" saveTime="1699990000" productID="" productCount="6" productionXP="3")",
         "CONSTRUCTED|0|0|0|3"},
        {"completed, no product", R"(state="PRODUCTION_COMPLETED" progressTime="40" saveTime="1699990000" productID="" productCount="6" productionXP="3")",
         "CONSTRUCTED|0|0|0|3"},
        {"product id before state", R"(productID="" state="PRODUCTION_PROGRESS" progressTime="40" saveTime="1699990000" productCount="6" productionXP="3")",
         "PRODUCTION_PROGRESS|40|1699990000|6|3"},
        {"with a product", R"(state="PRODUCTION_PROGRESS" progressTime="40" saveTime="1699990000" productID="apple_product" productCount="6" productionXP="3")",
         "PRODUCTION_PROGRESS|40|1699990000|6|3"},
        {"idle factory", R"(state="CONSTRUCTED" progressTime="0" saveTime="0" productID="" productCount="0" productionXP="-1")",
         "CONSTRUCTED|0|0|0|0"},
        {"repair leaves absent columns absent", R"(state="PRODUCTION_PROGRESS" productID="")",
         "CONSTRUCTED|NULL|NULL|NULL|NULL"},
    };
    std::string tiles;
    // The uids rise with the cases, so ordering the rows by UID below brings them back in the
    // order of the array and row i can be compared with case i.
    int uid = 101;
    for (const auto& c : cases) {
        tiles += "<tile structureType=\"building\" type=\"fruit_factory\" id=\"" + std::to_string(3000 + uid) +
                 "\" uid=\"" + std::to_string(uid) + "\" level=\"1\" " + c.attributes + " assignedWorkers=\"2\"/>\n";
        ++uid;
    }
    writePlayerXml("GameWorld.xml", "<gameworld><tiles>" + tiles + "</tiles></gameworld>");
    makeWorkingCopy("");
    bootGame();
    // The transfer is called directly on one file, without a full start, so only the rows of this
    // map are written. GameWorld.xml stands for zone 0, which the World value checked below
    // confirms.
    DataTransfer(main()->sqlHelper).transferWorldData("GameWorld.xml");

    auto rows = sqlRows(workingCopy(),
                        "SELECT State, ProgressTime, SaveTime, ProductCount, ProductionXP FROM Buildings ORDER BY UID");
    // This must be an ASSERT: the loop below indexes the cases by row, and a surplus row would
    // read past the end of the array.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], cases[i].expected) << cases[i].what;
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT DISTINCT World FROM Buildings"), "0");
    // The XML has no uniquecounters element, yet the zone still gets a counter row with 0. That
    // zero is the value that later makes the game work the counter out from the placed buildings.
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Count FROM UniqueCounters WHERE World = 0"), "0");
}

TEST_F(Persistence, ApostrophesInQuestTextsSurviveTheTransferAndTheLoad) {
    writePlayerXml("Quest.xml", R"(<quests><quest questId="7" questType="1" desc="Build Bob's mill" longDesc="It's the town's 'best' mill" targetId="mill_factory" target="1" status="0" xpReward="5" coinReward="50" progress="0" characterTag="51"/></quests>)");
    makeWorkingCopy("");
    GameClass* g = bootGame();
    DataTransfer(main()->sqlHelper).transferQuestData("Quest.xml");
    // The transfer stores an apostrophe as a hash sign and loading the table turns it back, so the
    // text in the database differs from the text in the game. Anyone querying the save directly,
    // or writing texts into it, has to use the stored form.
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Desc, LongDesc FROM Quest"), "Build Bob#s mill|It#s the town#s #best# mill");

    main()->sqlHelper->openTableWithName("Quest");
    ASSERT_EQ(main()->questManager->allQuests.size(), 1u);
    EXPECT_EQ(main()->questManager->allQuests[0]->desc, "Build Bob's mill");
    EXPECT_EQ(main()->questManager->allQuests[0]->longDesc, "It's the town's 'best' mill");
    (void)g;
}

TEST_F(Persistence, AMissingSaveFileStillGivesRowsWithEmptyValues) {
    makeWorkingCopy("");
    bootGame();
    // With only the extra folder on the search path, the transfer finds Player.xml neither in the
    // player's folder nor among the defaults.
    eng::FileUtils::getInstance()->setSearchPaths({extraAssets});  // no shipped defaults either
    DataTransfer transfer(main()->sqlHelper);
    transfer.transferHUDData();  // no Player.xml anywhere
    transfer.transferFreeCashData();
    // Seven bars separate eight empty values, one for each PlayerHUD column. They are empty
    // strings and not NULL, which this helper prints as the word NULL, so a row exists even though
    // the file did not.
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT * FROM PlayerHUD"), "|||||||");
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT COUNT(*) FROM FreeCash WHERE Value = ''"), "4");
}

// ---------------------------------------------------------------- statements

TEST_F(Persistence, InsertQuotesEverythingButPlainDigitsAndRefusesUnevenLists) {
    // The column has no declared type, so SQLite applies no conversion and typeof shows how the
    // value was written in the statement. With an INTEGER column, a quoted '-3' would be turned
    // into a number and the difference would be lost.
    makeWorkingCopy("CREATE TABLE Loose (v);");
    bootGame();
    SQLHelper* sql = main()->sqlHelper;
    // Only a value made up entirely of digits goes in bare. So 007 becomes the number 7 and loses
    // its zeros, while -3 and 1.5 are quoted and stay text because the sign and the point are not
    // digits. The empty string is quoted too; left bare it would break the statement.
    struct Case {
        const char* value;
        const char* stored;  // typeof|value
    } cases[] = {
        {"12", "integer|12"}, {"007", "integer|7"}, {"-3", "text|-3"}, {"", "text|"},
        {"ab", "text|ab"},    {"it's", "text|it's"}, {"1.5", "text|1.5"},
    };
    for (const auto& c : cases) sql->insertData("Loose", {"v"}, {c.value}, "Loose");
    auto rows = sqlRows(workingCopy(), "SELECT typeof(v), v FROM Loose ORDER BY rowid");
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], cases[i].stored) << cases[i].value;
    EXPECT_TRUE(logged("Running query: INSERT INTO Loose (v) VALUES (12);"));

    clearLog();
    // Two columns against one value are rejected before any statement is built, which is why the
    // log must show the complaint but no INSERT, and the row count stays at the number of cases
    // above.
    sql->insertData("Loose", {"v", "w"}, {"1"}, "Loose");
    EXPECT_TRUE(logged("Inconsistency in vectors provided"));
    EXPECT_FALSE(logged("INSERT INTO"));
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT COUNT(*) FROM Loose"), std::to_string(std::size(cases)));
}

TEST_F(Persistence, BoundValuesAreStoredAsTheyAreAndNeverRunAsSql) {
    makeWorkingCopy("INSERT INTO Inventory VALUES ('gear', 'Gear', 1);");
    bootGame();
    // Pasted into the statement text, this value would close the string early, match the gear row
    // and then drop the table. Bound as a value, it is just an item id that no row has, so the
    // update changes nothing and gear keeps its count of 1.
    const std::string hostile = "gear'; DROP TABLE Inventory; --";
    main()->sqlHelper->runQuery("updateInventory", "UPDATE Inventory SET ItemCount = ? WHERE ItemId = ?", {"9", hostile});
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT ItemCount FROM Inventory WHERE ItemId = 'gear'"), "1");
    main()->sqlHelper->runQuery("gift", "INSERT INTO Inventory (ItemId, ItemCount) VALUES (?, ?)", {hostile, "2"});
    EXPECT_EQ(sqlRows(workingCopy(), "SELECT ItemId, ItemCount FROM Inventory ORDER BY rowid"),
              (std::vector<std::string>{"gear|1", hostile + "|2"}));
    // A placeholder without its value runs nothing.
    main()->sqlHelper->runQuery("gift", "DELETE FROM Inventory WHERE ItemId = ?", {});
    // Running the DELETE with its placeholder unbound would compare ItemId with NULL and match
    // nothing, so a count of 2 shows that no row was lost either way.
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT COUNT(*) FROM Inventory"), "2");
}

TEST_F(Persistence, AFailedStatementIsLoggedAndTheGameGoesOn) {
    makeWorkingCopy("");
    GameClass* g = bootGame();
    // The table name is wrong on purpose. The error text comes from SQLite and ends up in the log;
    // the call returns normally and the test continues with the same helper.
    main()->sqlHelper->runQuery("broken", "UPDATE NoSuchTable SET x = 1");
    EXPECT_TRUE(logged("could not open table no such table: NoSuchTable"));
    main()->sqlHelper->openTableWithName("NoSuchTable");
    EXPECT_TRUE(logged("could not open table"));
    EXPECT_TRUE(g->levels.empty());
}

TEST_F(Persistence, ColumnsAreFoundByNameWhateverTheirOrder) {
    // Each table is dropped and rebuilt with its columns shuffled before the game reads it. Values
    // are chosen to be distinct within a table, so a reader that went by position would put a
    // recognisably wrong number into a field.
    makeWorkingCopy(R"(
        DROP TABLE PlayerHUD;
        CREATE TABLE PlayerHUD (Music, AssignedWorkers, TotalWorkers, Conmat, BMCash, XP, Coins, Level);
        INSERT INTO PlayerHUD VALUES (1, 2, 9, 33, 44, 55, 666, 1);
        DROP TABLE ShopFactories;
        CREATE TABLE ShopFactories (AvailableInWorld, UpgradeBMCost, MaintenanceTime, Cost, Type, WorkerCapacity,
            CostSpeedupCost, DisplayName, RowOccp, ColOccp, BMCost);
        INSERT INTO ShopFactories VALUES ('0', 12, 600, 2500, 'tea_factory', 6, 30, 'Tea Factory', 3, 2, 40);
        DROP TABLE Quest;
        CREATE TABLE Quest (World, Progress, CharacterTag, Status, Target, TargetId, LongDesc, Desc, Type, Id,
            CoinReward, XPReward);
        INSERT INTO Quest VALUES (0, 3, 52, 1, 10, 'tea_product', 'Long', 'Short', 5, 42, 100, 20);
        DROP TABLE InAppPurchase;
        CREATE TABLE InAppPurchase (Price, Kind, Amount);
        INSERT INTO InAppPurchase VALUES ('coins', '5000', '0.99');
        DROP TABLE Inventory;
        CREATE TABLE Inventory (Id, Anything, Count);
        INSERT INTO Inventory VALUES ('gear', 'ignored', 4);
    )");
    GameClass* g = bootGame();
    SQLHelper* sql = main()->sqlHelper;
    for (const char* t : {"ShopFactories", "PlayerHUD", "Quest", "InAppPurchase", "Inventory"}) sql->openTableWithName(t);

    EXPECT_EQ(g->getPlayerLevel(), 1);
    EXPECT_EQ(g->getPlayerCoins(), 666);
    EXPECT_EQ(g->getPlayerXP(), 55);
    EXPECT_EQ(g->getPlayerBankMoney(), 44);
    EXPECT_EQ(g->getPlayerConmat(), 33);
    // 9 workers in total less 2 assigned, each taken from its own shuffled column.
    EXPECT_EQ(g->getAvailableWorkers(), 7);

    ASSERT_EQ(g->shopFactories.size(), 1u);
    const GameClass::ShopFactory& f = *g->shopFactories[0];
    EXPECT_EQ(f.type, "tea_factory");
    EXPECT_EQ(f.displayName, "Tea Factory");
    EXPECT_EQ(f.cost, 2500);
    EXPECT_EQ(f.bmCost, 40);
    EXPECT_EQ(f.speedUpCost, 30);
    EXPECT_EQ(f.workerCapacity, 6);
    // WorkerCapacity is the only capacity column in this table and it fills both fields, so the
    // two agree at load.
    EXPECT_EQ(f.capacity, 6);
    EXPECT_EQ(f.upgradeCost, 12);
    EXPECT_EQ(f.maintenanceTime, 600);
    EXPECT_EQ(f.rowOccupancy, 3);
    EXPECT_EQ(f.colOccupancy, 2);

    ASSERT_EQ(main()->questManager->allQuests.size(), 1u);
    const QuestManager::Quest& q = *main()->questManager->allQuests[0];
    EXPECT_EQ(q.questId, 42);
    EXPECT_EQ(q.questType, QUEST_PRODUCTION);
    EXPECT_EQ(q.desc, "Short");
    EXPECT_EQ(q.targetId, "tea_product");
    EXPECT_EQ(q.target, 10);
    EXPECT_EQ(q.progress, 3);
    // The Status column holds 1, which loads as an active quest.
    EXPECT_TRUE(q.isActive);
    EXPECT_EQ(q.coinReward, 100);
    EXPECT_EQ(q.xpReward, 20);

    // The two tables read by position take their columns in order, whatever the names.
    ASSERT_EQ(g->coinPacks.size(), 1u);
    // The columns are named Price, Kind and Amount, but the row is read as kind, amount and price.
    // The first value, coins, puts it among the coin packs, the second is the amount and the third
    // the price. Reordering the columns of this table would therefore break loading.
    EXPECT_EQ(g->coinPacks[0]->amountText, "5000");
    EXPECT_EQ(g->coinPacks[0]->defaultPrice, "0.99");
    // The first column is taken as the item and the third as its count; the middle one plays no
    // part in this entry.
    EXPECT_EQ(g->inventory["gear"], 4);
}

// A row's column is found by name as strcasecmp finds it, the first such column when several
// match; a name is matched whole.
TEST(PersistenceNumbers, AColumnIsFoundByItsNameInAnyCase) {
    // The arrays have the shape SQLite hands to a row callback, non-const pointers included, hence
    // the casts. They hold the awkward cases: a missing name, two names differing only in case, a
    // longer name that begins with a shorter one, and a name starting with a two-byte UTF-8
    // letter.
    char* names[] = {const_cast<char*>("UID"), nullptr, const_cast<char*>("Type"), const_cast<char*>("TYPE"),
                     const_cast<char*>("TypeId"), const_cast<char*>("\xc3\x89tat"), const_cast<char*>("World")};
    char* values[] = {const_cast<char*>("7"), const_cast<char*>("x"), const_cast<char*>("first"),
                      const_cast<char*>("second"), const_cast<char*>("long"), const_cast<char*>("accent"), nullptr};
    const int n = 7;
    // Only ASCII letters are folded. The accented capital and its small form differ in their
    // second byte, 89 against a9, so looking up one does not find the other. World is found but
    // its value is NULL, which at this level looks the same as not found.
    const struct {
        const char* name;
        const char* value;  // nullptr: not found (or a NULL value)
    } cases[] = {{"UID", "7"},    {"uid", "7"},      {"Type", "first"}, {"type", "first"}, {"TYPEID", "long"},
                 {"Typ", nullptr}, {"Types", nullptr}, {"\xc3\x89tat", "accent"}, {"\xc3\xa9tat", nullptr},
                 {"World", nullptr}, {"", nullptr},    {"X", nullptr}};
    for (const auto& c : cases) {
        const char* got = SQLHelper::columnValue(n, values, names, c.name);
        if (c.value)
            EXPECT_STREQ(got, c.value) << c.name;
        else
            EXPECT_EQ(got, nullptr) << c.name;
        // As the C library compares them.
        const char* expected = nullptr;
        for (int i = 0; i < n; ++i)
            if (names[i] && strcasecmp(names[i], c.name) == 0) {
                expected = values[i];
                break;
            }
        // This compares pointers and not text: the lookup has to return the very entry of the
        // values array. For Type that must be the entry holding first, even though a later column
        // matches as well.
        EXPECT_EQ(got, expected) << c.name;
    }
    EXPECT_EQ(SQLHelper::columnInt(n, values, names, "uid"), 7);
    // A NULL value becomes an empty string here, so callers can build a std::string from the
    // result without checking for null first.
    EXPECT_EQ(SQLHelper::columnText(n, values, names, "world"), "");
}

// Rows read numbers as the game always read them (a stream's `>> int`), quickly.
TEST(PersistenceNumbers, ColumnNumbersReadAsTheGameReadsNumbers) {
    // The list covers the places where number readers tend to differ. Leading blanks and a plus
    // sign are accepted and reading stops at the first character that does not fit, so 12abc and
    // 12.9 give 12 and 1e5 gives 1. A space after the sign gives 0. 2147483647 is the largest int,
    // and one more does not fit.
    const char* const cases[] = {"0", "42", "-7", "+5", "  12", "\t\n 3", "12abc", "12.9", "1e5", "007", "",
                                 "abc", "-", "+", "- 5", "+-5", "0x1A", "2147483647", "2147483648", "-2147483648",
                                 "-2147483649", "99999999999999999999", "-99999999999999999999", " -0", "5 6"};
    // What the game's numbers always were.
    auto streamRead = [](const std::string& text) {
        std::istringstream in(text);
        int v = 0;
        in >> v;
        // On overflow the stream sets its fail bit but stores the nearest limit in the variable.
        // Returning v would give 2147483647 for 2147483648; the expected result is 0.
        return in.fail() ? 0 : v;
    };
    for (const char* c : cases) {
        EXPECT_EQ(SQLHelper::textToInt(c), streamRead(c)) << '"' << c << '"';
        EXPECT_EQ(Utility::convertStringToInt(c), streamRead(c)) << '"' << c << '"';
    }
    // The string is five characters long with a zero byte after 12, and reading must stop there
    // and give 12. The literal is split in two because \034 written in one piece would be a single
    // octal escape. The length has to be passed, or the string would end at the zero byte.
    EXPECT_EQ(Utility::convertStringToInt(std::string("12\0" "34", 5)), streamRead(std::string("12\0" "34", 5)));
}

// The game keeps its connection to the save open; another program reading the file sees each
// action as soon as it commits, can write between actions, and the game sees what it wrote.
TEST_F(Persistence, ASecondProgramSeesCommittedActionsWhileTheGameKeepsItsConnection) {
    makeShippedDatabase(kOneHudRow);
    GameClass* g = startGame();
    SQLHelper* sql = main()->sqlHelper;
    g->addToPlayerCoins(100);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Coins FROM PlayerHUD"), "1000");
    {
        // The transaction lasts as long as this object, so the closing brace is what commits.
        // Inside the block the game's own coins are already 1050, while another connection still
        // reads the committed 1000.
        SQLHelper::Transaction action(sql);
        g->addToPlayerCoins(50);
        EXPECT_EQ(sqlOne(workingCopy(), "SELECT Coins FROM PlayerHUD"), "1000") << "not committed yet";
    }
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Coins FROM PlayerHUD"), "1050");

    // A statement with bound values is kept for the next time; it must hold no lock once done,
    // or the other program could not commit (it does not wait).
    sql->saveTutorialStep(7);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Value FROM FreeCash WHERE FreeCashId = 'tutorialInProgress'"), "7");
    // This write comes from a second connection. It would fail as busy if the statement kept from
    // saveTutorialStep had not been reset, since an unfinished statement goes on holding its lock
    // on the file.
    sqlExec(workingCopy(), "UPDATE FreeCash SET Value = '8' WHERE FreeCashId = 'tutorialInProgress'");
    sql->openTableWithName("FreeCash");
    EXPECT_EQ(g->tutorialStep, 8);
    // The kept statement is used a second time here, with a new value, after the other program has
    // changed the row. Both the old binding of 7 and the foreign 8 must give way to 9.
    sql->saveTutorialStep(9);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Value FROM FreeCash WHERE FreeCashId = 'tutorialInProgress'"), "9");
}

// The kept connection must not write into a file that is no longer the save.
TEST_F(Persistence, ASaveRemovedOrReplacedUnderTheRunningGameIsNotWrittenIntoTheOldFile) {
    makeShippedDatabase(kOneHudRow);
    GameClass* g = startGame();
    g->addToPlayerCoins(1);
    // On a POSIX system an open connection can go on writing to a file whose name is gone, and
    // those writes vanish with it. The next save therefore has to notice that the path no longer
    // leads to the file it opened.
    std::filesystem::remove(workingCopy());
    clearLog();
    g->addToPlayerCoins(1);
    EXPECT_TRUE(logged("cannot open db"));
    EXPECT_FALSE(std::filesystem::exists(workingCopy())) << "a missing save is never created empty";

    // Another copy put in its place (a restored backup) gets the next write.
    const std::string other = writableDir + "restored.db3";
    std::filesystem::copy_file(shippedCopy(), other);
    // The rename puts a different file under the same name, which is how a restored backup
    // arrives. Comparing only the path would not reveal the change.
    std::filesystem::rename(other, workingCopy());
    g->addToPlayerCoins(1);
    // The restored file holds 900, but a save writes the amount in memory and not a difference.
    // Memory went from 900 to 901, to 902 while the save was missing, and then to 903, so the one
    // that could not be written is not lost.
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Coins FROM PlayerHUD"), "903");
}

TEST_F(Persistence, TheBuildingCounterIsResetFromThePlacedBuildingsOnlyWhenZero) {
    makeWorkingCopy(
        "INSERT INTO UniqueCounters VALUES ('allBuildingCounter', 0, 0);"
        "INSERT INTO UniqueCounters VALUES ('allBuildingCounter', 9, 1);"
        "INSERT INTO UniqueCounters VALUES ('otherCounter', 4, 0);");
    bootGame();
    // Uids 101 to 105 are placed. Building uids in this test start just above 100, so the highest
    // one, 105, gives a counter of 5. Loading the UniqueCounters table is what triggers the reset,
    // and the new value is written back to the save.
    for (int i = 0; i < 5; ++i) placeBuilding("cottage_res", 101 + i);
    main()->sqlHelper->openTableWithName("UniqueCounters");
    EXPECT_EQ(main()->world->buildingCounter, 5);
    EXPECT_EQ(sqlRows(workingCopy(), "SELECT Id, Count, World FROM UniqueCounters ORDER BY rowid"),
              (std::vector<std::string>{"allBuildingCounter|5|0", "allBuildingCounter|9|1", "otherCounter|4|0"}));

    // An old save's uids with a gap: the counter starts past the highest one.
    sqlExec(workingCopy(), "UPDATE UniqueCounters SET Count = 0 WHERE World = 0");
    placeBuilding("villa_res", 109);
    main()->sqlHelper->openTableWithName("UniqueCounters");
    // Six buildings stand now, but the counter becomes 9, from uid 109. Counting the buildings
    // would give 6, and uids handed out from there would soon collide with the villa's.
    EXPECT_EQ(main()->world->buildingCounter, 9);

    // A counter already running is kept.
    sqlExec(workingCopy(), "UPDATE UniqueCounters SET Count = 17 WHERE World = 0 AND Id = 'allBuildingCounter'");
    main()->sqlHelper->openTableWithName("UniqueCounters");
    // The highest uid still points to 9, but a counter that is not zero wins. Lowering it could
    // give out again a uid that had already been used by a building since removed.
    EXPECT_EQ(main()->world->buildingCounter, 17);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Count FROM UniqueCounters WHERE World = 0 AND Id = 'allBuildingCounter'"),
              "17");
}

// ---------------------------------------------------------------- damaged and unwritable saves

struct DamageCase {
    const char* what;
    // Turns the bytes of an undamaged save into the damaged ones. Each case builds on the same
    // shipped file, so it differs from a good save only by its own damage.
    std::function<std::string(const std::string& soundFile)> bytes;
};

TEST_F(Persistence, ADamagedWorkingCopyIsKeptAsideAndTheGameStartsAfresh) {
    // A shipped file large enough that a cut removes tables.
    std::string filler;
    // Forty tables with a 3000-byte row each add at least 120,000 bytes, so keeping a third of the
    // file cuts off whole pages that the schema still refers to. The contents are random, which is
    // why the file is read back once and reused as the reference.
    for (int i = 0; i < 40; ++i)
        filler += "CREATE TABLE Filler" + std::to_string(i) + " (v); INSERT INTO Filler" + std::to_string(i) +
                  " VALUES (randomblob(3000));";
    makeShippedDatabase(std::string(kOneHudRow) + filler +
                        "INSERT INTO GameText VALUES ('save_damaged', 'Your save was damaged and kept aside.');");
    // The sound file with `sql` run on it.
    auto edited = [this](std::string sql) {
        // The inner function runs long after this call has returned, so it takes its own copy of
        // the SQL text. Capturing it by reference would leave it pointing at a destroyed
        // parameter.
        return [this, sql](const std::string& sound) {
            const std::string path = tempRoot + "/edited.db3";
            std::filesystem::remove(path);
            writeFile(path, sound);
            sqlExec(path, sql);
            return readFile(path);
        };
    };
    // The cases go from coarse to subtle: bytes that SQLite cannot open as this database,
    // structure that is wrong although the file opens, and values that a sound file can hold but
    // the game cannot load, such as 3000000000 coins where an int ends at 2147483647. All of them
    // must end the same way, so a new check belongs here as one more entry.
    const DamageCase cases[] = {
        {"not a database", [](const std::string&) { return std::string(5000, 'x'); }},
        {"truncated", [](const std::string& sound) { return sound.substr(0, sound.size() / 3); }},
        {"empty file", [](const std::string&) { return std::string(); }},
        {"no PlayerHUD table",
         [this](const std::string&) {
             std::string path = tempRoot + "/other.db3";
             sqlExec(path, "CREATE TABLE Something (v); INSERT INTO Something VALUES (1);");
             return readFile(path);
         }},
        // The quick check passes these: only the full one sees the index that no longer matches.
        {"an index that does not match its table",
         edited("CREATE TABLE Idx (a, b); CREATE INDEX IdxA ON Idx (a); INSERT INTO Idx VALUES (1, 2), (3, 4);"
                "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'CREATE INDEX IdxA ON Idx (b)' "
                "WHERE name = 'IdxA';")},
        // Loaded as 0, they were written back as 0 by the next save.
        {"coins stored as text", edited("UPDATE PlayerHUD SET Coins = 'lots'")},
        {"coins past 32 bits", edited("UPDATE PlayerHUD SET Coins = 3000000000")},
        {"a building counter past 32 bits",
         edited("INSERT INTO UniqueCounters VALUES ('allBuildingCounter', 9000000000, 0)")},
        // Every build has had it: the progress it held is lost, it was not added since.
        {"a table of the player's progress missing", edited("DROP TABLE Roads")},
        // Nothing says what its rows held (a column without a default in a table with rows).
        {"a table without one of its columns",
         edited("INSERT INTO Warehouse VALUES ('apple', 'Apple juice', 3, 'apple.png', 'fruit_rnd', 40, 12);"
                "ALTER TABLE Warehouse DROP COLUMN Profit")},
        // Reading it as a new game would transfer the starting town over the played one.
        {"progress but no PlayerHUD row",
         edited("DELETE FROM PlayerHUD; INSERT INTO Buildings (UID, Type, TileId, State, World) "
                "VALUES (101, 'cottage_res', 4040, 'CONSTRUCTED', 0)")},
    };
    const std::string sound = readFile(shippedCopy());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(writableDir);
        std::filesystem::create_directories(writableDir);
        const std::string damaged = c.bytes(sound);
        writeFile(workingCopy(), damaged);
        // The plain .damaged name is taken on purpose. The new copy has to move on to the suffix
        // -2, and the older one must keep its contents, since it may be the player's only remains
        // of an earlier save.
        writeFile(workingCopy() + ".damaged", "an older damaged copy");
        writeFile(workingCopy() + "-journal", "a stale journal");
        clearLog();

        GameClass* g = startGame();
        const std::string aside = workingCopy() + ".damaged-2";
        EXPECT_EQ(main()->sqlHelper->keptAsidePath(), aside);
        EXPECT_EQ(readFile(aside), damaged);
        EXPECT_EQ(readFile(workingCopy() + ".damaged"), "an older damaged copy");
        // SQLite itself settles a journal when the copy is first opened; none may be left for the fresh one.
        EXPECT_FALSE(std::filesystem::exists(workingCopy() + "-journal"));
        // The fresh copy must equal the shipped bytes exactly, which also shows that neither the
        // stale journal nor anything from the damaged file was worked into it.
        EXPECT_EQ(readFile(workingCopy()), sound);
        EXPECT_TRUE(logged("kept aside as " + aside));
        EXPECT_EQ(g->getPlayerCoins(), 900);
        EXPECT_EQ(noticeText(), "Your save was damaged and kept aside.");
        // The game has to let go of its connection before the next case deletes the folder and
        // writes other bytes under the same path.
        shutDownGame();
    }
}

TEST_F(Persistence, AWorkingCopyThatIsFineIsLeftAlone) {
    makeShippedDatabase(kOneHudRow);
    startGame();
    shutDownGame();
    clearLog();
    startGame();
    // The second start runs the same checks on a save the game itself has written and closed. Any
    // of them being too strict would set a good save aside, so path, log, pending notices and the
    // shown notice must all stay empty.
    EXPECT_TRUE(main()->sqlHelper->keptAsidePath().empty());
    EXPECT_FALSE(logged("kept aside"));
    EXPECT_TRUE(main()->sqlHelper->pendingNotices.empty());
    EXPECT_EQ(noticeText(), "");
}

// ---------------------------------------------------------------- a save from an earlier build

TEST_F(Persistence, ASaveFromAnEarlierBuildGetsTheTextsAddedSinceAndKeepsItsOwn) {
    if (!haveBuiltDatabase()) GTEST_SKIP() << "needs the built database";
    const std::string shipped = assetDir() + "/XML/GameData.db3";
    GameClass* g = startGame();
    g->addToPlayerCoins(77);
    // The total is read after the addition and compared after the restart, so the test does not
    // depend on how many coins the shipped game starts with.
    const int coins = g->getPlayerCoins();
    shutDownGame();
    // As a build before these notices left it, with one text the save has its own way.
    sqlExec(workingCopy(),
            "DELETE FROM GameText WHERE Id IN ('road_not_straight', 'shop_pay_bm_instead', 'building_back_in_place');"
            "UPDATE GameText SET Text = 'The save#s own words' WHERE Id = 'commodity_no_money'");
    clearLog();

    g = startGame();
    EXPECT_TRUE(main()->sqlHelper->keptAsidePath().empty());
    EXPECT_EQ(g->getPlayerCoins(), coins);
    const std::string roads = sqlOne(shipped, "SELECT Text FROM GameText WHERE Id = 'road_not_straight'");
    ASSERT_FALSE(roads.empty());
    g->showPopUp(FEEDBACK_MESSAGE, g->gameText["road_not_straight"]);  // as a refusal shows its notice
    EXPECT_EQ(noticeText(), roads);
    EXPECT_EQ(g->gameText["building_back_in_place"],
              sqlOne(shipped, "SELECT Text FROM GameText WHERE Id = 'building_back_in_place'"));
    EXPECT_EQ(g->gameText["commodity_no_money"], "The save's own words");
    // Comparing the whole list of ids also catches a text added twice or under a wrong id, which
    // the single lookups above would miss.
    EXPECT_EQ(sqlRows(workingCopy(), "SELECT Id FROM GameText ORDER BY Id"),
              sqlRows(shipped, "SELECT Id FROM GameText ORDER BY Id"));
    EXPECT_TRUE(logged("Working copy: added 0 tables, 0 columns and 3 texts of the shipped database"));

    clearLog();
    restartGame();
    // The second start finds nothing to add and so logs no such line. If it did, the additions of
    // the first start had not been saved.
    EXPECT_FALSE(logged("Working copy: added"));
    EXPECT_EQ(main()->game->gameText["commodity_no_money"], "The save's own words");
}

TEST_F(Persistence, TablesAndColumnsANewerBuildShipsAreAddedToTheSaveNotCalledDamage) {
    makeShippedDatabase(std::string(kOneHudRow) + "INSERT INTO GameText VALUES ('hello', 'Hello.');");
    startGame();
    shutDownGame();
    // The newer build: a content table with rows (one value NULL, one a number), a column with
    // a default on a table the save has rows in, one without a default on an empty table, a text.
    sqlExec(shippedCopy(),
            "CREATE TABLE Festivals (Id TEXT PRIMARY KEY, Days INTEGER NOT NULL, Note TEXT);"
            "INSERT INTO Festivals VALUES ('harvest', 3, NULL), ('spring', 2, 'in the park');"
            "ALTER TABLE FreeCash ADD COLUMN Seen INTEGER NOT NULL DEFAULT 0;"
            "ALTER TABLE Warehouse ADD COLUMN Shelf TEXT;"
            "INSERT INTO GameText VALUES ('festival_open', 'A festival has begun.');"
            "UPDATE GameText SET Text = 'Hello again.' WHERE Id = 'hello'");
    clearLog();

    GameClass* g = startGame();
    EXPECT_TRUE(main()->sqlHelper->keptAsidePath().empty());
    EXPECT_FALSE(logged("damaged"));
    EXPECT_EQ(g->getPlayerCoins(), 900);
    // The type and the quoted value are read as well because copying rows through text would turn
    // the number 3 into a string and NULL into an empty or literal word.
    EXPECT_EQ(sqlRows(workingCopy(), "SELECT Id, Days, typeof(Days), quote(Note) FROM Festivals ORDER BY Id"),
              (std::vector<std::string>{"harvest|3|integer|NULL", "spring|2|integer|'in the park'"}));
    // The row existed before the column did, so its Seen value can only come from the column's
    // default of 0.
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT FreeCashId, Value, Seen FROM FreeCash"), "tutorialInProgress|40|0");
    sqlExec(workingCopy(), "INSERT INTO Warehouse (ProductId, Shelf) VALUES ('probe', 'top')");
    EXPECT_EQ(g->gameText["festival_open"], "A festival has begun.");
    EXPECT_EQ(g->gameText["hello"], "Hello.");
    // The counts match the changes above: Festivals is the table, Seen and Shelf are the columns
    // and festival_open is the text. The rows of Festivals are not counted, and the reworded hello
    // is left out because the save has its own.
    EXPECT_TRUE(logged("Working copy: added 1 tables, 2 columns and 1 texts of the shipped database"));
}

TEST_F(Persistence, AddingWhatANewerBuildShipsIsAllOrNothingUnderAKill) {
    makeShippedDatabase(kOneHudRow);
    startGame();
    shutDownGame();
    sqlExec(shippedCopy(),
            "CREATE TABLE Festivals (Id TEXT PRIMARY KEY, Days INTEGER);"
            "INSERT INTO Festivals VALUES ('harvest', 3), ('spring', 2);"
            "ALTER TABLE FreeCash ADD COLUMN Seen INTEGER DEFAULT 0;"
            "INSERT INTO GameText VALUES ('a', 'A.'), ('b', 'B.');");
    // The bytes are kept to put the save back before each round; the snapshot is what gets
    // compared, as the same content can be laid out differently in the file.
    const std::string bytes = readFile(workingCopy());
    const std::string before = saveSnapshot(workingCopy());
    // Each start in a child killed before its k-th statement; the last count is the whole start's.
    auto startKilledAt = [&](int stopAt) {
        int fds[2];
        if (pipe(fds) != 0) return -1;
        pid_t pid = fork();
        if (pid == 0) {
            int count = 0;
            // The hook is set after the fork, so it exists only in the child's memory and the
            // parent's own statements are not counted. Leaving through _exit skips destructors, so
            // no rollback or orderly close takes place, which is what a killed process leaves
            // behind.
            SQLHelper::beforeStatement = [&](const std::string&) {
                if (++count == stopAt) _exit(0);
            };
            {
                // The inner block destroys the helper before the count is sent, so that closing
                // the connection is part of the measured start too.
                SQLHelper helper;
                helper.createDB();
            }
            if (write(fds[1], &count, sizeof count) != static_cast<ssize_t>(sizeof count)) _exit(2);
            _exit(0);
        }
        // The parent has to close its own writing end. Otherwise the read below would wait forever
        // when the child is stopped early, because the pipe would still have an open writer and
        // not report its end.
        close(fds[1]);
        int count = -1;
        if (read(fds[0], &count, sizeof count) != static_cast<ssize_t>(sizeof count)) count = -1;
        close(fds[0]);
        int status = 0;
        // Waiting also makes sure the child and its file locks are gone before the caller looks at
        // the save.
        waitpid(pid, &status, 0);
        return count;
    };
    // This full run has two uses: it gives the number of places to stop at, and it leaves the save
    // in the finished state that the next line records.
    const int statements = startKilledAt(-1);
    const std::string after = saveSnapshot(workingCopy());
    ASSERT_GT(statements, 5);
    ASSERT_NE(after, before);
    for (int k = 1; k <= statements; ++k) {
        SCOPED_TRACE("killed before statement " + std::to_string(k) + " of " + std::to_string(statements));
        writeFile(workingCopy(), bytes);
        startKilledAt(k);
        const std::string killed = saveSnapshot(workingCopy());
        // Only two outcomes are allowed, the save as it was or the save with everything added. A
        // new table without its rows, or a column without the texts, would match neither and means
        // that a step ran outside the transaction.
        EXPECT_TRUE(killed == before || killed == after);
        startKilledAt(-1);  // the next start finishes the job
        EXPECT_EQ(saveSnapshot(workingCopy()), after);
    }
}

TEST_F(Persistence, AnUnwritableFolderLeavesTheGameRunningFromMemory) {
    makeShippedDatabase("INSERT INTO GameText VALUES ('save_unwritable', 'Progress cannot be saved here.');");
    writeDefaultXml("Player.xml", kPlayerXml);
    // A writable folder below a plain file can never be created.
    writeFile(tempRoot + "/blocker", "not a folder");
    // The writable path lies below an ordinary file, so creating the folder fails whoever runs the
    // test. Taking away permissions instead would not stop a user with full rights.
    eng::FileUtils::getInstance()->setWritablePath(tempRoot + "/blocker/data");

    GameClass* g = startGame();
    EXPECT_TRUE(main()->sqlHelper->isRunningFromMemory());
    EXPECT_TRUE(logged("the game runs from memory"));
    EXPECT_EQ(noticeText(), "Progress cannot be saved here.");
    // The defaults were transferred into the copy in memory and loaded from it.
    EXPECT_EQ(g->getPlayerLevel(), 3);
    EXPECT_EQ(g->getPlayerCoins(), 1200);

    // Writes land in memory: reading the table again gives them back.
    g->addToPlayerCoins(300);
    // The field is cleared directly, without a save, so the 1500 read back can only come from the
    // database in memory: 1200 from the default XML plus the 300 just added.
    g->playerCoins = 0;
    main()->sqlHelper->openTableWithName("PlayerHUD");
    EXPECT_EQ(g->getPlayerCoins(), 1500);
}

// ---------------------------------------------------------------- the shipped content

TEST_F(Persistence, TheShippedDatabaseAndDefaultsGiveANewGame) {
    if (!haveBuiltDatabase()) GTEST_SKIP() << "no built GameData.db3 under SMOKESTACK_ASSET_DIR";
    GameClass* g = startGame();
    EXPECT_FALSE(logged("could not open table"));
    EXPECT_FALSE(logged("Inconsistency in vectors provided"));
    EXPECT_GE(g->levels.size(), 40u);
    EXPECT_EQ(g->getPlayerLevel(), 1);
    EXPECT_GT(g->getPlayerCoins(), 0);
    EXPECT_LE(g->tutorialStep, 39);
    EXPECT_FALSE(g->shopFactories.empty());
    EXPECT_FALSE(g->shopResidences.empty());
    // Each product brings one certificate, and two lines below each product has four attribute
    // rows. A product added to the content without its companions shows up here as a count that
    // does not fit.
    EXPECT_EQ(g->products.size(), g->certificates.size());
    EXPECT_FALSE(g->productLevelData.empty());
    EXPECT_EQ(g->attributeStats.size(), g->products.size() * 4);
    EXPECT_FALSE(g->commodities.empty());
    EXPECT_FALSE(g->coinPacks.empty());
    EXPECT_FALSE(g->bmPacks.empty());
    EXPECT_FALSE(main()->questManager->allQuests.empty());
    for (const char* key : {"commodity_no_money", "not_enough_conmat"}) EXPECT_NE(g->gameText[key], "") << key;
    // Every factory line's three commodities come together.
    for (const std::string& type : GameClass::factoryTypes())
        EXPECT_EQ(g->getUnlockedCommodities(type).size(), 3u) << type;
    for (const auto& c : g->getUnlockedCommodities("fruit_factory")) EXPECT_EQ(c.factoryType, "fruit_factory");
}

// ---------------------------------------------------------------- a whole session

TEST_F(Persistence, AfterASessionTheDatabaseHoldsWhatMemoryHolds) {
    // The thresholds decide a later result: 600 XP lies between 500 for level 4 and 1000 for level
    // 5, so the player, starting at level 3, must end at level 4.
    makeShippedDatabase(R"(
        INSERT INTO LevelUpData VALUES (1, 0), (2, 100), (3, 250), (4, 500), (5, 1000);
        INSERT INTO Product (productId, productName, productImage, researchCenter, rCost, rBmCost, rCertCost,
                             rSpeedupCost, rTime, rXpGain, rCert, pCost, pBmCost, pSellingCost, pSpeedupCost, pTime,
                             pTimeReduction, pGain, pXpGain, pMatCountRequired, minigameScore)
            VALUES ('apple_product', 'Apple Juice', 'apple.png', 'fruit_rnd', 0, 0, 0, 0, 0, 0, 'apple_cert',
                    0, 0, 12, 0, 0, 0, 4, 0, 0, 0),
                   ('tea_product', 'Green Tea', 'tea.png', 'tea_rnd', 0, 0, 0, 0, 0, 0, 'tea_cert',
                    0, 0, 20, 0, 0, 0, 6, 0, 0, 0);
        INSERT INTO Inventory VALUES ('gear', 'Gear', 0), ('bolt', 'Bolt', 2);
    )");
    writeDefaultXml("Player.xml", kPlayerXml);
    writeDefaultXml("GameWorld.xml", "<gameworld><tiles/></gameworld>");
    writeDefaultXml("GameWorld_1.xml", "<gameworld><tiles/></gameworld>");
    writeDefaultXml("Quest.xml", R"(<quests>
        <quest questId="1" questType="1" desc="Build" longDesc="" targetId="cottage_res" target="2" status="0" xpReward="5" coinReward="50" progress="0" characterTag="51"/>
        <quest questId="2" questType="6" desc="Sell" longDesc="" targetId="apple_product" target="9" status="0" xpReward="5" coinReward="50" progress="0" characterTag="51"/>
      </quests>)");
    writeDefaultXml("Quest_2.xml", "<quests/>");

    GameClass* g = startGame();
    ASSERT_EQ(g->getPlayerLevel(), 3);
    g->addToPlayerCoins(300);
    g->reducePlayerCoins(200);
    g->setPlayerBankMoney(5);
    g->addToPlayerConmat(10);
    g->reducePlayerConmat(20);
    g->setPlayerXP(600);
    // The same XP is set a second time. The player already stands at level 4 by then, so repeating
    // the call must not raise the level again.
    g->setPlayerXP(600);
    // With 4 workers assigned in Player.xml, 10 free ones mean a total of 14, which is what gets
    // stored and checked below.
    g->setAvailableWorkersCount(10);
    Utility::isMusicOn = false;
    // Changing the music flag alone writes nothing. Adding a coin saves the HUD row, and the flag
    // goes with it.
    g->addToPlayerCoins(1);
    g->addToWarehouse("apple_product", 5, true);
    g->addToWarehouse("apple_product", 3, true);
    g->addToWarehouse("tea_product", 2, true);
    // The map is changed directly, so the change is only in memory until saveInventory is called
    // with the item's name.
    g->inventory["gear"] = 3;
    main()->sqlHelper->saveInventory({"Gear", "gear", "fruit_factory"});
    g->certificates[1].unlocked = true;  // won in the minigame
    Utility::saveGame();
    g->tutorialStep = 41;
    g->googleShared = false;
    main()->sqlHelper->saveFreeCash();
    QuestManager::Quest* q = main()->questManager->allQuests[1];
    q->isActive = true;
    q->progress = 4;
    main()->sqlHelper->saveQuest();

    // Collects the values to compare before and after the restart. The generated comparison covers
    // every member, so a field added here is compared without further work, but it has to be
    // filled in the function below in the same order.
    struct Snapshot {
        int level, coins, bm, conmat, xp, total, assigned, tutorial;
        bool music, fb, google;
        std::vector<std::string> stock, certs, quests;
        std::map<std::string, int> inventory;
        bool operator==(const Snapshot&) const = default;
    };
    auto snapshot = [this](GameClass* s) {
        Snapshot out{s->getPlayerLevel(), s->getPlayerCoins(), s->getPlayerBankMoney(), s->getPlayerConmat(),
                     s->getPlayerXP(), s->getTotalWorkers(), s->getAssignedWorkers(), s->tutorialStep,
                     Utility::isMusicOn, s->facebookLiked, s->googleShared, {}, {}, {}, s->inventory};
        for (const auto& w : s->warehouse) out.stock.push_back(w.productId + ":" + std::to_string(w.count));
        // The two digits are unlocked and then researchDone: apple_cert:11 has both, while
        // tea_cert:10 was unlocked above but not researched.
        for (const auto& c : s->certificates)
            out.certs.push_back(c.certId + ":" + std::to_string(c.unlocked) + std::to_string(c.researchDone));
        for (const auto* qq : main()->questManager->allQuests)
            out.quests.push_back(std::to_string(qq->questId) + ":" + std::to_string(qq->isActive) +
                                 std::to_string(qq->progress));
        return out;
    };
    const Snapshot before = snapshot(g);
    EXPECT_EQ(before.level, 4);
    // 1200 at the start, plus 300, less 200, plus 1 gives 1301. Reaching level 4 on the way must
    // not have added any coins.
    EXPECT_EQ(before.coins, 1301);
    EXPECT_EQ(before.total, 14);
    EXPECT_EQ(before.stock, (std::vector<std::string>{"apple_product:8", "tea_product:2"}));
    EXPECT_EQ(before.certs, (std::vector<std::string>{"apple_cert:11", "tea_cert:10"}));

    // The flag is a global that outlives the game object. Left at false, it would match after the
    // restart even if it had not been saved.
    Utility::isMusicOn = true;  // the restart must read it back
    g = restartGame();
    const Snapshot after = snapshot(g);
    // One comparison covers all fields but says only that something differs. The separate checks
    // after it repeat the main ones so that a failure names the field.
    EXPECT_TRUE(after == before);
    EXPECT_EQ(after.coins, before.coins);
    EXPECT_EQ(after.level, before.level);
    EXPECT_EQ(after.xp, before.xp);
    EXPECT_EQ(after.total, before.total);
    EXPECT_EQ(after.music, before.music);
    EXPECT_EQ(after.stock, before.stock);
    EXPECT_EQ(after.certs, before.certs);
    EXPECT_EQ(after.quests, before.quests);
    EXPECT_EQ(after.inventory, before.inventory);
    EXPECT_EQ(after.tutorial, 41);
}

}  // namespace

// A first start killed anywhere in its transfer came back as a town without quests, roads or
// trees, and never repaired itself: the HUD row that marks the transfer done landed first.
TEST_F(Persistence, AFirstStartKilledAnywhereTransfersTheWholeTownOnTheNextStart) {
    if (!haveBuiltDatabase()) GTEST_SKIP() << "needs the built database";
    // The first start copies the shipped file; the kills come after that, inside the transfer.
    startGame();
    shutDownGame();
    // An undisturbed first start gives the reference that the interrupted ones must finally reach.
    // The folder is then emptied, so nothing of this run can help the next.
    const std::string town = saveSnapshot(workingCopy());
    std::filesystem::remove_all(writableDir);
    std::filesystem::create_directories(writableDir);
    // The working copy is put in place by hand, identical to the shipped file. The start then
    // finds it and goes straight to the transfer, so the copying itself is not among the places
    // where it is stopped.
    writeFile(workingCopy(), readFile(assetDir() + "/XML/GameData.db3"));
    const int statements = expectAllOrNothing([this] { startGame(); }, 25);
    EXPECT_GT(statements, 200);
    // Nothing half done is left to be mistaken for a played town: the next start transfers it all.
    startGame();
    EXPECT_EQ(saveSnapshot(workingCopy()), town);
}

// Text read back from the save goes into statements as values: a type naming SQL of its own
// is stored as it is, and runs nothing.
TEST_F(Persistence, TextsFromTheSaveAreStoredAsTheyAreAndNeverRun) {
    // The single road is the bait: if either of the texts below ran as SQL, the count at the end
    // would fail because the table was gone.
    makeWorkingCopy(std::string(kOneHudRow) + "INSERT INTO Roads VALUES (5030, '1010.png', 0, 0, 1, 0, 0);");
    bootGame();
    const std::string outside = tempRoot + "/attached.db3";
    // The first text closes the value list and continues with a DROP. The second tries to attach a
    // new database, which would create a file outside the save, so its absence at the end is proof
    // that the text did not run.
    const std::string hostile[] = {
        "x', 1, 0); DROP TABLE Roads; --",
        "'; ATTACH DATABASE '" + outside + "' AS e; CREATE TABLE e.t (v); --",
    };
    int uid = 301;
    for (const std::string& type : hostile) {
        SCOPED_TRACE(type);
        auto house = Residence::create();
        house->buildingType = type;
        house->uid = uid++;
        house->anchorTile = eng::Vec2(40, 40);
        // Each text takes two ways into the save: a building saving itself and a plain insertData
        // call. Both must store it unchanged.
        house->saveMeToDB();
        const std::string id = std::to_string(house->uid);
        main()->sqlHelper->insertData("Trees", {"UID", "Type", "World"}, {id, type, "0"}, "Tree");
        EXPECT_EQ(sqlOne(workingCopy(), "SELECT Type FROM Buildings WHERE UID = " + id), type);
        EXPECT_EQ(sqlOne(workingCopy(), "SELECT Type FROM Trees WHERE UID = " + id), type);
    }
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT COUNT(*) FROM Roads"), "1");
    EXPECT_FALSE(std::filesystem::exists(outside));

    // One call runs one statement: whatever follows the first is refused with it.
    clearLog();
    // The refusal covers the whole call. The UPDATE in front is valid by itself, so coins still at
    // 900 show that it was not run before the second statement was noticed.
    EXPECT_FALSE(main()->sqlHelper->runQuery("two", "UPDATE PlayerHUD SET Coins = 1; DROP TABLE Roads"));
    EXPECT_TRUE(logged("more than one statement"));
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Coins FROM PlayerHUD"), "900");
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT COUNT(*) FROM Roads"), "1");
}

// Any failure to look at the file but its absence left the shipped copy written over the
// player's save.
TEST_F(Persistence, AWorkingCopyThatCannotBeReadIsLeftAloneNotReplaced) {
    makeShippedDatabase(std::string(kOneHudRow) +
                        "INSERT INTO GameText VALUES ('save_unwritable', 'Progress cannot be saved here.');");
    // A folder under the save's name exists but is not a regular file. It must be neither
    // overwritten with the shipped copy nor set aside; the game loads the shipped content into
    // memory instead, which is where the 900 coins come from.
    std::filesystem::create_directories(workingCopy());  // something that is not a database file
    writeFile(workingCopy() + "/keep", "the player's");
    GameClass* g = startGame();
    EXPECT_TRUE(std::filesystem::is_directory(workingCopy()));
    EXPECT_EQ(readFile(workingCopy() + "/keep"), "the player's");
    EXPECT_TRUE(main()->sqlHelper->isRunningFromMemory());
    EXPECT_TRUE(logged("cannot be used: not a regular file"));
    EXPECT_EQ(g->getPlayerCoins(), 900);
    EXPECT_EQ(noticeText(), "Progress cannot be saved here.");
}

// A copy another program holds for a moment is waited for, not set aside as damaged.
TEST_F(Persistence, ABrieflyBusyWorkingCopyIsWaitedFor) {
    makeShippedDatabase(kOneHudRow);
    startGame();
    shutDownGame();
    const std::string before = readFile(workingCopy());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(workingCopy().c_str(), &other), SQLITE_OK);
    // An exclusive transaction keeps other connections from even reading the file in the default
    // journal mode, so the start cannot get past its first look at the save until the lock is
    // released.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The lock is released from a second thread because startGame blocks this one. The connection
    // is handed over whole: after this point only the thread uses and closes it.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    });
    GameClass* g = startGame();
    // The thread is joined before the first check that could end the test early, as destroying a
    // thread that is still joinable terminates the program.
    release.join();
    EXPECT_TRUE(main()->sqlHelper->keptAsidePath().empty());
    EXPECT_FALSE(logged("damaged"));
    EXPECT_EQ(g->getPlayerCoins(), 900);
}

// A folder where an XML save belongs is skipped: the reader aborted on it.
TEST_F(Persistence, AnXmlSaveThatIsAFolderIsSkipped) {
    makeShippedDatabase("");
    writeDefaultXml("Player.xml", kPlayerXml);
    // Folders take the names of two saves in the player's folder, where a file would come before
    // the default. Skipping them has to lead on to the shipped Player.xml with its 1200 coins, not
    // to empty values.
    std::filesystem::create_directories(writableDir + "Player.xml");
    std::filesystem::create_directories(writableDir + "GameWorld.xml");
    GameClass* g = startGame();
    EXPECT_EQ(g->getPlayerCoins(), 1200);  // the shipped default instead
    EXPECT_TRUE(std::filesystem::is_directory(writableDir + "Player.xml"));
}
