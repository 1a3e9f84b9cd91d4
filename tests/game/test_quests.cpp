// Quests: events of each kind turned into progress, at most five offered, completion, the
// reward paid once on collection, the HUD's count, the rows that keep all of it across a
// restart, and the economy's own calls reaching the quests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "app/StateDump.h"
#include "buildings/ResearchCenter.h"
#include "buildings/Residence.h"

using namespace eng;

namespace {

struct QuestRow {
    int id;
    QuestTypes type;
    std::string targetId;
    int target;
    int status = 0;
    int progress = 0;
    int coinReward = 100;
    int xpReward = 10;
};

std::string insertQuests(const std::vector<QuestRow>& rows) {
    std::string sql;
    for (const QuestRow& q : rows)
        sql += "INSERT INTO Quest (Id, Type, Desc, LongDesc, TargetId, Target, Status, XPReward, CoinReward, Progress, "
               "CharacterTag, World) VALUES (" + std::to_string(q.id) + ", " + std::to_string(q.type + 1) +
               ", 'Quest " + std::to_string(q.id) + "', 'Long', '" + q.targetId + "', " + std::to_string(q.target) +
               ", " + std::to_string(q.status) + ", " + std::to_string(q.xpReward) + ", " +
               std::to_string(q.coinReward) + ", " + std::to_string(q.progress) + ", 51, 0);";
    return sql;
}

struct Event {
    QuestTypes type;
    std::string targetId;
    int amount;
};

}  // namespace

class QuestTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        sqlExec(workingCopy(), "INSERT INTO PlayerHUD (Level, Coins, XP, BMCash, Conmat, TotalWorkers, "
                               "AssignedWorkers, Music) VALUES (1, 1000, 0, 20, 30, 0, 0, 1);"
                               "INSERT INTO LevelUpData VALUES (1, 0), (2, 100000);");
    }
    // The save's quests replaced by `rows`, read back as a start of the game reads them.
    void loadQuests(const std::vector<QuestRow>& rows) {
        sqlExec(workingCopy(), "DELETE FROM Quest;" + insertQuests(rows));
        qm()->clearQuests();
        m->sqlHelper->openTableWithName("Quest");
    }
    void loadGame(const std::vector<QuestRow>& rows, const std::string& more = "") {
        sqlExec(workingCopy(), insertQuests(rows) + more);
        game->parseGameData();
        java->clearCalls();
    }
    QuestManager* qm() const { return m->questManager; }
    QuestManager::Quest* quest(int id) const {
        for (auto* q : qm()->allQuests)
            if (q->questId == id) return q;
        return nullptr;
    }
    std::vector<int> shownIds() const {
        std::vector<int> out;
        for (const auto* q : qm()->shownQuests) out.push_back(q->questId);
        return out;
    }
    // "Status|Progress" of the quest's row.
    std::string row(int id) const {
        return sqlOne(workingCopy(), "SELECT Status, Progress FROM Quest WHERE Id = " + std::to_string(id));
    }
    // What a quest is in memory, in one text: kind, progress, and its state.
    static std::string state(const QuestManager::Quest& q) {
        return std::to_string(q.questType) + ":" + std::to_string(q.progress) + (q.isActive ? " active" : "") +
               (q.isCompleted ? " completed" : "") + (q.isClaimed ? " claimed" : "");
    }
    void restart() {
        game = restartGame();
        m = main();
        hud = m->hud;
    }
};

// Each kind of event moves only an accepted quest of its own kind (and target), by the amount
// the kind counts, and completes it on reaching the target; the row holds it at once.
TEST_F(QuestTest, EventsOfEachKindAdvanceTheirQuestAndTheRowKeepsIt) {
    game->parseGameData();
    struct Case {
        const char* what;
        QuestRow quest;
        std::vector<Event> events;
        int progress;
        bool completed;
    } cases[] = {
        {"a building counts one, whatever the amount",
         {1, QUEST_BUILD, "cottage_res", 3, 1},
         {{QUEST_BUILD, "cottage_res", 7}, {QUEST_BUILD, "bungalow_res", 0}, {QUEST_BUILD, "cottage_res", 0}},
         2, false},
        {"the third building of the type completes a quest of three",
         {1, QUEST_BUILD, "cottage_res", 3, 1, 2},
         {{QUEST_BUILD, "cottage_res", 0}},
         3, true},
        {"units produced add up past the target",
         {1, QUEST_PRODUCTION, "apple_juice_product", 20, 1},
         {{QUEST_PRODUCTION, "apple_juice_product", 8}, {QUEST_PRODUCTION, "apple_juice_product", 14}},
         22, true},
        {"units sold of another product do not count",
         {1, QUEST_SELLING, "apple_juice_product", 20, 1},
         {{QUEST_SELLING, "fruit_jam_product", 9}, {QUEST_SELLING, "apple_juice_product", 5}},
         5, false},
        {"units produced are no units sold",
         {1, QUEST_SELLING, "apple_juice_product", 20, 1},
         {{QUEST_PRODUCTION, "apple_juice_product", 30}},
         0, false},
        {"workers trained for the factory named",
         {1, QUEST_TRAINING, "fruit_factory", 10, 1},
         {{QUEST_TRAINING, "fruit_factory", 4}, {QUEST_TRAINING, "snack_factory", 4}, {QUEST_TRAINING, "fruit_factory", 6}},
         10, true},
        {"coins earned, spending that would go below zero ignored",
         {1, QUEST_COINS, "", 3000, 1, 100},
         {{QUEST_COINS, "", -150}, {QUEST_COINS, "", 400}, {QUEST_COINS, "", -200}},
         300, false},
        {"a spending down to exactly zero is taken",
         {1, QUEST_COINS, "", 3000, 1, 100},
         {{QUEST_COINS, "", -100}},
         0, false},
        {"coins reaching the target complete it",
         {1, QUEST_COINS, "", 3000, 1, 2900},
         {{QUEST_COINS, "", 150}},
         3050, true},
        {"the amount kind counts what it is told, down as well",
         {1, QUEST_COUNT, "", 5, 1},
         {{QUEST_COUNT, "", 3}, {QUEST_COUNT, "", -1}},
         2, false},
        {"the certificate named completes its quest",
         {1, QUEST_CERTIFICATE, "apple_juice_cert", 0, 1},
         {{QUEST_CERTIFICATE, "fruit_jam_cert", 0}, {QUEST_CERTIFICATE, "apple_juice_cert", 0}},
         QuestManager::kCertificateDone, true},
        {"a quest not accepted does not move",
         {1, QUEST_PRODUCTION, "apple_juice_product", 20, 0},
         {{QUEST_PRODUCTION, "apple_juice_product", 25}},
         0, false},
        {"nor does a certificate quest not accepted",
         {1, QUEST_CERTIFICATE, "apple_juice_cert", 0, 0},
         {{QUEST_CERTIFICATE, "apple_juice_cert", 0}},
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadQuests({c.quest});
        for (const Event& e : c.events) qm()->updateQuestData(e.type, e.amount, e.targetId);
        QuestManager::Quest* q = quest(1);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->progress, c.progress);
        EXPECT_EQ(q->isCompleted, c.completed);
        EXPECT_EQ(q->isActive, c.quest.status == 1 && !c.completed);
        EXPECT_EQ(qm()->completedCount, c.completed ? 1 : 0);
        // Completed and waiting for collection is stored as offered with its progress.
        const int status = c.completed ? 0 : c.quest.status;
        EXPECT_EQ(row(1), std::to_string(status) + "|" + std::to_string(c.progress));
    }
}

TEST_F(QuestTest, TheFirstFiveUncollectedAreOfferedAndOnlyTheFirstMatchingOneAdvances) {
    loadGame({{1, QUEST_SELLING, "apple_juice_product", 20, 1},
              {2, QUEST_BUILD, "cottage_res", 1, 3, 1},  // collected: never offered again
              {3, QUEST_SELLING, "apple_juice_product", 20, 1},
              {4, QUEST_BUILD, "cottage_res", 1, 0, 1},  // completed, waiting
              {5, QUEST_CERTIFICATE, "apple_juice_cert", 0, 1},
              {6, QUEST_CERTIFICATE, "fruit_jam_cert", 0, 1},
              {7, QUEST_SELLING, "fruit_jam_product", 5, 1}});
    EXPECT_EQ(qm()->allQuests.size(), 7u);
    EXPECT_EQ(shownIds(), (std::vector<int>{1, 3, 4, 5, 6}));
    EXPECT_EQ(qm()->completedCount, 1);
    EXPECT_EQ(hud->questNo->getString(), "1");

    qm()->updateQuestData(QUEST_SELLING, 5, "apple_juice_product");
    EXPECT_EQ(quest(1)->progress, 5);
    EXPECT_EQ(quest(3)->progress, 0) << "only the first of two alike";
    qm()->updateQuestData(QUEST_SELLING, 5, "fruit_jam_product");
    EXPECT_EQ(quest(7)->progress, 0) << "not offered";
    EXPECT_EQ(row(7), "1|0");

    // A certificate completes the accepted quest that names it, whatever is accepted before it:
    // a certificate is won once, so a quest that waited for its turn would never complete.
    qm()->updateQuestData(QUEST_CERTIFICATE, 0, "apple_juice_cert");
    EXPECT_TRUE(quest(5)->isCompleted) << "two selling quests are accepted before it";
    EXPECT_FALSE(quest(6)->isCompleted);
    EXPECT_EQ(row(5), "0|" + std::to_string(QuestManager::kCertificateDone));
    qm()->updateQuestData(QUEST_SELLING, 15, "apple_juice_product");
    qm()->updateQuestData(QUEST_SELLING, 20, "apple_juice_product");
    ASSERT_TRUE(quest(1)->isCompleted);
    ASSERT_TRUE(quest(3)->isCompleted);
    qm()->updateQuestData(QUEST_CERTIFICATE, 0, "fruit_jam_cert");
    EXPECT_TRUE(quest(6)->isCompleted);
    qm()->updateQuestData(QUEST_CERTIFICATE, 0, "apple_juice_cert");
    EXPECT_EQ(qm()->completedCount, 5) << "a second win of the same certificate completes nothing more";
    EXPECT_EQ(hud->questNo->getString(), "5");
    EXPECT_EQ(java->callsOf("sendAnalyticsEvent"),
              (std::vector<RecordingJavaSide::Call>(
                  2, {"sendAnalyticsEvent", {"game_event", "SellingQuestCompleted", "Completed selling quest"}})));
}

TEST_F(QuestTest, AcceptingWritesTheRowAndOnlyAnOfferedQuestCanBeAccepted) {
    loadGame({{1, QUEST_PRODUCTION, "apple_juice_product", 20},
              {2, QUEST_BUILD, "cottage_res", 1, 0, 1},
              {3, QUEST_BUILD, "cottage_res", 1, 3, 1},
              {4, QUEST_BUILD, "cottage_res", 1},
              {5, QUEST_BUILD, "cottage_res", 1},
              {6, QUEST_BUILD, "cottage_res", 1},
              {7, QUEST_BUILD, "cottage_res", 1}});
    ASSERT_EQ(shownIds(), (std::vector<int>{1, 2, 4, 5, 6}));
    EXPECT_TRUE(qm()->acceptQuest(quest(1)));
    EXPECT_TRUE(quest(1)->isActive);
    EXPECT_EQ(row(1), "1|0");
    qm()->updateQuestData(QUEST_PRODUCTION, 4, "apple_juice_product");
    EXPECT_EQ(row(1), "1|4");

    const std::string before = saveSnapshot(workingCopy());
    EXPECT_FALSE(qm()->acceptQuest(quest(1))) << "already accepted";
    EXPECT_FALSE(qm()->acceptQuest(quest(2))) << "completed";
    EXPECT_FALSE(qm()->acceptQuest(quest(3))) << "collected";
    EXPECT_FALSE(qm()->acceptQuest(quest(7))) << "not offered";
    EXPECT_FALSE(qm()->acceptQuest(nullptr));
    EXPECT_FALSE(quest(7)->isActive);
    EXPECT_EQ(saveSnapshot(workingCopy()), before);
}

// A quest for a research centre that already stands counts it once, however many stand.
TEST_F(QuestTest, AcceptingAResearchCentreQuestCreditsOneThatStands) {
    loadGame({{1, QUEST_BUILD, "fruit_rnd", 3}, {2, QUEST_BUILD, "fruit_rnd", 1}, {3, QUEST_BUILD, "cottage_res", 1}});
    standing(ResearchCenter::create(), "fruit_rnd", Vec2(40, 40), CONSTRUCTED, 101);
    standing(ResearchCenter::create(), "fruit_rnd", Vec2(44, 40), CONSTRUCTED, 102);
    standing(Residence::create(), "cottage_res", Vec2(48, 40), CONSTRUCTED, 103);

    ASSERT_TRUE(qm()->acceptQuest(quest(1)));
    EXPECT_EQ(state(*quest(1)), "0:1 active");
    EXPECT_EQ(row(1), "1|1");
    ASSERT_TRUE(qm()->acceptQuest(quest(3)));
    EXPECT_EQ(state(*quest(3)), "0:0 active") << "only research centres are credited";

    // The first accepted quest of the type takes the credit: accept the second after the first
    // completes, and it completes at once.
    qm()->updateQuestData(QUEST_BUILD, 0, "fruit_rnd");
    qm()->updateQuestData(QUEST_BUILD, 0, "fruit_rnd");
    ASSERT_TRUE(quest(1)->isCompleted);
    java->clearCalls();
    ASSERT_TRUE(qm()->acceptQuest(quest(2)));
    EXPECT_EQ(state(*quest(2)), "0:1 completed");
    EXPECT_EQ(row(2), "0|1");
    EXPECT_EQ(java->callsOf("sendAnalyticsEvent"),
              (std::vector<RecordingJavaSide::Call>{
                  {"sendAnalyticsEvent", {"game_event", "BuildingQuestCompleted", "Completed Building"}}}));
}

TEST_F(QuestTest, CollectingPaysOnceAndBringsInTheNextUncollectedQuest) {
    loadGame({{1, QUEST_SELLING, "apple_juice_product", 20, 1},
              {2, QUEST_BUILD, "cottage_res", 1, 0, 1, 300, 40},  // completed, waiting
              {3, QUEST_COINS, "", 5000, 1},
              {4, QUEST_BUILD, "cottage_res", 1, 3, 1},
              {5, QUEST_BUILD, "cottage_res", 1},
              {6, QUEST_BUILD, "cottage_res", 1},
              {7, QUEST_TRAINING, "fruit_factory", 10},
              {8, QUEST_BUILD, "bungalow_res", 1}});
    ASSERT_EQ(shownIds(), (std::vector<int>{1, 2, 3, 5, 6}));
    ASSERT_EQ(qm()->completedCount, 1);
    ASSERT_TRUE(shown("questNotification"));

    EXPECT_FALSE(qm()->collectReward(quest(1))) << "not completed";
    EXPECT_EQ(game->getPlayerCoins(), 1000);

    ASSERT_TRUE(qm()->collectReward(quest(2)));
    EXPECT_EQ(game->getPlayerCoins(), 1300);
    EXPECT_EQ(game->getPlayerXP(), 40);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Coins, XP FROM PlayerHUD"), "1300|40");
    EXPECT_EQ(quest(3)->progress, 300) << "the reward is coins earned";
    EXPECT_TRUE(quest(2)->isClaimed);
    EXPECT_EQ(shownIds(), (std::vector<int>{1, 3, 5, 6, 7}));
    EXPECT_EQ(qm()->completedCount, 0);
    EXPECT_FALSE(shown("questNotification"));
    EXPECT_EQ(hud->questNo->getString(), "0");
    EXPECT_EQ(sqlRows(workingCopy(), "SELECT Id, Status, Progress FROM Quest ORDER BY Id"),
              (std::vector<std::string>{"1|1|0", "2|3|1", "3|1|300", "4|3|1", "5|0|0", "6|0|0", "7|0|0", "8|0|0"}));

    EXPECT_FALSE(qm()->collectReward(quest(2))) << "paid once";
    EXPECT_FALSE(qm()->collectReward(quest(4))) << "collected before";
    EXPECT_EQ(game->getPlayerCoins(), 1300);
    EXPECT_EQ(game->getPlayerXP(), 40);
    EXPECT_EQ(qm()->completedCount, 0);
}

// The notice follows the completed quests not yet collected: up on each completion, down on
// each collection, and back as it was after a restart.
TEST_F(QuestTest, TheHudNoticeCountsCompletedQuestsNotYetCollected) {
    loadGame({{1, QUEST_TRAINING, "fruit_factory", 10, 1}, {2, QUEST_PRODUCTION, "apple_juice_product", 20, 1}});
    EXPECT_FALSE(shown("questNotification"));
    qm()->updateQuestData(QUEST_TRAINING, 10, "fruit_factory");
    EXPECT_TRUE(shown("questNotification"));
    EXPECT_EQ(hud->questNo->getString(), "1");
    qm()->updateQuestData(QUEST_PRODUCTION, 20, "apple_juice_product");
    EXPECT_EQ(hud->questNo->getString(), "2");

    restart();
    EXPECT_EQ(qm()->completedCount, 2);
    EXPECT_EQ(hud->questNo->getString(), "2");
    EXPECT_TRUE(shown("questNotification"));
    ASSERT_TRUE(qm()->collectReward(quest(1)));
    EXPECT_EQ(hud->questNo->getString(), "1");
    ASSERT_TRUE(qm()->collectReward(quest(2)));
    EXPECT_EQ(hud->questNo->getString(), "0");
    EXPECT_FALSE(shown("questNotification"));
}

// Every kind, in every state it can be in, comes back after a restart as it was; a certificate
// quest included, whose target of 0 would otherwise make it load as completed.
TEST_F(QuestTest, EveryKindComesBackAfterARestartInTheStateItHad) {
    std::vector<QuestRow> rows;
    int id = 1;
    for (QuestTypes type : {QUEST_BUILD, QUEST_COUNT, QUEST_COINS, QUEST_CERTIFICATE, QUEST_PRODUCTION, QUEST_SELLING,
                            QUEST_TRAINING}) {
        const std::string target = type == QUEST_COINS || type == QUEST_COUNT ? "" : "t" + std::to_string(type);
        for (int i = 0; i < 4; ++i) rows.push_back({id++, type, target, 3});
    }
    loadGame(rows);
    // Four of a kind: left offered, accepted and advanced, completed, completed and collected.
    auto play = [this](int first, QuestTypes type, const std::string& target) {
        auto event = [&](int amount) { qm()->updateQuestData(type, amount, target); };
        for (int k = first; k < first + 4; ++k) {
            qm()->shownQuests = {quest(k)};  // each in turn the one offered
            if (k == first) continue;
            ASSERT_TRUE(qm()->acceptQuest(quest(k)));
            if (k == first + 1) {
                if (type != QUEST_CERTIFICATE) event(1);
                continue;
            }
            for (int n = 0; n < 3 && !quest(k)->isCompleted; ++n) event(1);
            ASSERT_TRUE(quest(k)->isCompleted) << k;
            if (k == first + 3) {
                ASSERT_TRUE(qm()->collectReward(quest(k)));
            }
        }
    };
    for (size_t k = 0; k < rows.size(); k += 4) play(rows[k].id, rows[k].type, rows[k].targetId);

    std::vector<std::string> before;
    for (const auto* q : qm()->allQuests) before.push_back(state(*q));
    // Spot checks of what was played, so that the comparison below compares something.
    EXPECT_EQ(before[0], "0:0");
    EXPECT_EQ(before[1], "0:1 active");
    EXPECT_EQ(before[2], "0:3 completed");
    EXPECT_EQ(before[3], "0:3 completed claimed");
    EXPECT_EQ(before[12], "3:0");
    EXPECT_EQ(before[13], "3:0 active");
    EXPECT_EQ(before[14], "3:1 completed");
    EXPECT_EQ(before[15], "3:1 completed claimed");

    restart();
    std::vector<std::string> after;
    for (const auto* q : qm()->allQuests) after.push_back(state(*q));
    EXPECT_EQ(after, before);
    // The first five uncollected are offered again; the completed ones among them counted.
    EXPECT_EQ(shownIds(), (std::vector<int>{1, 2, 3, 5, 6}));
    EXPECT_EQ(qm()->completedCount, 1);

    // The certificate quest accepted before is still waiting for its certificate.
    qm()->shownQuests = {quest(14)};
    qm()->updateQuestData(QUEST_CERTIFICATE, 0, "t3");
    EXPECT_TRUE(quest(14)->isCompleted);
}

// A row saved accepted but already at its target (damaged or edited by hand) loads completed
// and no longer running: a coin change completes it no second time, and once collected it is
// stored as collected and not paid again after a restart.
TEST_F(QuestTest, AnAcceptedRowPastItsTargetLoadsCompletedAndIsPaidOnce) {
    loadGame({{1, QUEST_CERTIFICATE, "fruit_jam_cert", 0, 1, 5, 300, 40},
              {2, QUEST_COINS, "", 500, 1, 600},
              {3, QUEST_BUILD, "cottage_res", 1, 1, 1}});
    EXPECT_EQ(state(*quest(1)), "3:5 completed");
    EXPECT_EQ(state(*quest(2)), "2:600 completed");
    EXPECT_EQ(state(*quest(3)), "0:1 completed");
    EXPECT_EQ(qm()->completedCount, 3);
    game->addToPlayerCoins(50);
    EXPECT_EQ(qm()->completedCount, 3);
    EXPECT_EQ(quest(2)->progress, 600);

    ASSERT_TRUE(qm()->collectReward(quest(1)));
    EXPECT_EQ(row(1), "3|5");
    restart();
    EXPECT_TRUE(quest(1)->isClaimed);
    EXPECT_FALSE(qm()->collectReward(quest(1)));
    EXPECT_EQ(game->getPlayerCoins(), 1000 + 50 + 300);
    EXPECT_EQ(qm()->completedCount, 2);
}

// Killed between any two statements, accepting or collecting leaves the save as it was.
TEST_F(QuestTest, AQuestActionKilledAtAnyStatementLeavesTheSaveAsItWas) {
    loadGame({{1, QUEST_BUILD, "fruit_rnd", 1},
              {2, QUEST_BUILD, "cottage_res", 1, 0, 1, 300, 40},
              {3, QUEST_COINS, "", 5000, 1},
              {4, QUEST_SELLING, "apple_juice_product", 20},
              {5, QUEST_SELLING, "apple_juice_product", 20},
              {6, QUEST_SELLING, "apple_juice_product", 20}});
    standing(ResearchCenter::create(), "fruit_rnd", Vec2(40, 40), CONSTRUCTED, 101);
    // Accepting writes the row, then the credit writes it again as completed.
    const int accepting = expectAllOrNothing([this] { ASSERT_TRUE(qm()->acceptQuest(quest(1))); });
    EXPECT_GE(accepting, 3);
    // The XP, the coins, the coin quest, every quest row, the game's save.
    const int collecting = expectAllOrNothing([this] { ASSERT_TRUE(qm()->collectReward(quest(2))); });
    EXPECT_GE(collecting, 9);
}

// The game's own calls, not the quest manager's entry, reach the quests.
TEST_F(QuestTest, TheEconomysOwnCallsAdvanceTheirQuests) {
    loadGame({{1, QUEST_SELLING, "apple_juice_product", 20, 1},
              {2, QUEST_COINS, "", 500, 1},
              {3, QUEST_BUILD, "cottage_res", 1, 1}},
             "INSERT INTO Product VALUES ('apple_juice_product', 'Apple Juice', 'apple_juice.png', 'fruit_rnd', 1, 1, 1, "
             "1, 1, 1, 'apple_juice_cert', 1, 1, 10, 1, 1, 1, 1, 1, 1, 1);"
             "INSERT INTO Warehouse VALUES ('apple_juice_product', 'x', 12, 'x.png', 'fruit_rnd', 10, 1);");
    EXPECT_EQ(game->sellWarehouseProduct("apple_juice_product"), 120);
    EXPECT_EQ(quest(1)->progress, 12);
    EXPECT_EQ(row(1), "1|12");
    EXPECT_EQ(quest(2)->progress, 120) << "the sale's coins";

    game->reducePlayerCoins(100);
    EXPECT_EQ(quest(2)->progress, 20);
    game->addToPlayerCoins(480);
    EXPECT_TRUE(quest(2)->isCompleted);
    EXPECT_EQ(row(2), "0|500");

    Residence* house = standing(Residence::create(), "cottage_res", Vec2(40, 40), UNDER_CONSTRUCTION, 101);
    stepSeconds(61);
    ASSERT_EQ(house->state, CONSTRUCTED);
    EXPECT_TRUE(quest(3)->isCompleted);
    EXPECT_EQ(row(3), "0|1");
    EXPECT_EQ(qm()->completedCount, 2);
    EXPECT_EQ(hud->questNo->getString(), "2");
}

// The rate prompt is asked for on a target event while exactly ten quests are completed.
TEST_F(QuestTest, TheRatePromptComesWhileExactlyTenQuestsAreCompleted) {
    std::vector<QuestRow> rows;
    for (int id = 1; id <= 9; ++id) rows.push_back({id, QUEST_BUILD, "cottage_res", 1, 3, 1});
    rows.push_back({10, QUEST_SELLING, "apple_juice_product", 5, 1});
    rows.push_back({11, QUEST_SELLING, "apple_juice_product", 5, 1});
    loadGame(rows);
    qm()->updateQuestData(QUEST_SELLING, 4, "apple_juice_product");
    EXPECT_TRUE(java->callsOf("rateApp").empty()) << "nine";
    qm()->updateQuestData(QUEST_SELLING, 1, "apple_juice_product");
    EXPECT_EQ(java->callsOf("rateApp").size(), 1u);
    qm()->updateQuestData(QUEST_BUILD, 0, "nothing_of_the_kind");
    EXPECT_EQ(java->callsOf("rateApp").size(), 2u) << "whatever the event matched";
    qm()->updateQuestData(QUEST_COINS, 50);
    EXPECT_EQ(java->callsOf("rateApp").size(), 2u) << "not on an amount event";
    qm()->updateQuestData(QUEST_SELLING, 5, "apple_juice_product");
    EXPECT_EQ(java->callsOf("rateApp").size(), 2u) << "eleven";
}

// Scripts read the quests from the dump: each quest's state and the ones offered.
TEST_F(QuestTest, TheDumpShowsEachQuestAndTheOnesOffered) {
    loadGame({{1, QUEST_SELLING, "apple_juice_product", 20, 1},
              {2, QUEST_BUILD, "cottage_res", 1, 3, 1},
              {3, QUEST_CERTIFICATE, "apple_juice_cert", 0}});
    qm()->updateQuestData(QUEST_SELLING, 20, "apple_juice_product");
    const std::string json = StateDump::toJson();
    EXPECT_NE(json.find(R"("quests":{"completedCount":1,"all":[)"
                        R"({"id":1,"type":5,"targetId":"apple_juice_product","target":20,"progress":20,"active":false,"completed":true,"claimed":false},)"
                        R"({"id":2,"type":0,"targetId":"cottage_res","target":1,"progress":1,"active":false,"completed":true,"claimed":true},)"
                        R"({"id":3,"type":3,"targetId":"apple_juice_cert","target":0,"progress":0,"active":false,"completed":false,"claimed":false}],)"
                        R"("shown":[1,3]})"),
              std::string::npos)
        << json.substr(std::min(json.find("\"quests\""), json.size()), 800);
}
