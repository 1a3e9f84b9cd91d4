// Research centres: a product research from start to the done icon, its speed-up, taps while
// it runs, attribute research, and research of both kinds restored from the save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "buildings/ResearchCenter.h"

using namespace eng;

namespace {

// The order of the ProductCurrentStats rows matters: the tests read game->attributeStats by
// position, so 0 is Quality, 1 Shelf Life, 2 Packaging and 3 Taste. Quality starts at level 2 and
// the others at 0. The 90 in the Product row is the full research time that the restore test
// counts from.
const char* const kCatalogue =
    "INSERT INTO ShopResearchCenters VALUES ('Tea Lab', 'tea_rnd', 100, 1, 1, 10, 5, 4, 4, 60, 1, '0', 50, 6);"
    "INSERT INTO Product VALUES ('green_tea_product', 'Green Tea', 'green_tea.png', 'tea_rnd', 100, 4, 10, 2, 90, "
    "5, 'green_tea_cert', 3, 1, 10, 1, 120, 12, 7, 2, 1, 30);"
    "INSERT INTO Certificates VALUES ('green_tea_cert', 0);"
    "INSERT INTO LevelUpData VALUES (1, 0), (2, 100);"
    "INSERT INTO PlayerHUD VALUES (1, 500, 0, 5, 50, 0, 0, 1);"
    "INSERT INTO UniqueCounters VALUES ('allBuildingCounter', 1, 0);"
    "INSERT INTO ProductCurrentStats VALUES ('green_tea_product', 'Quality', 2, 0, NULL, '0', 0, 0),"
    "('green_tea_product', 'Shelf Life', 0, 0, NULL, '0', 0, 0),"
    "('green_tea_product', 'Packaging', 0, 0, NULL, '0', 0, 0),"
    "('green_tea_product', 'Taste', 0, 0, NULL, '0', 0, 0);";

class ResearchTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        game->gameText["building_not_connected"] = "Not connected";
    }

    // The game loaded from a save holding the catalogue above and `rows`.
    void load(const std::string& rows) {
        // The catalogue runs first, so `rows` may also UPDATE what it inserted, as the attribute
        // restore test does.
        reloadFrom(std::string(kCatalogue) + rows);
        // Set after the reload, so that the text is in the game the test goes on with.
        game->gameText["commodity_no_money"] = "No money";
    }
    // The first research centre in the game's list, or null. Tests place a single one and look it
    // up again after each load or change of zone instead of keeping the old pointer.
    ResearchCenter* centre() {
        for (Building* b : game->buildings)
            if (auto* r = dynamic_cast<ResearchCenter*>(b)) return r;
        return nullptr;
    }
    // A constructed centre, and a research of `seconds` started on it as the research screen starts one.
    ResearchCenter* researching(int seconds, int speedUpCost = 2) {
        load("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
             "(101, 'tea_rnd', 5060, -1, 'CONSTRUCTED', 0, '0', 0);");
        ResearchCenter* c = centre();
        // EXPECT and a null return, because gtest's ASSERT macros only work in functions returning
        // void. The caller asserts on the pointer.
        EXPECT_NE(c, nullptr);
        if (!c) return nullptr;
        auto* s = new ResearchSession();
        s->productId = "green_tea_product";
        s->centerUid = 101;
        s->centerType = "tea_rnd";
        // A fresh research has all of its time left, so both values are equal. In a restored one
        // they differ: 60 seconds left of a researchTime of 90.
        s->duration = s->researchTime = seconds;
        s->speedUpCost = speedUpCost;
        s->startStamp = FacebookInterface::getTime();
        // Listed by hand before the start, since the tests expect the completed research to take
        // the product off this list.
        game->productsUnderResearch.push_back(s->productId);
        c->startResearchSession(s);
        return c;
    }
    // The columns come back joined by '|', with an SQL NULL spelled NULL. A running research reads
    // RESEARCH_PROGRESS|0|1700000000|green_tea_product|2.
    std::string savedRow() {
        return sqlOne(workingCopy(), "SELECT State, ProgressTime, SaveTime, ProductId, ResearchSpeedupCost FROM "
                                     "Buildings WHERE UID = 101");
    }
    // Compares addresses only and never looks into `n`; it finds direct children of the world, not
    // deeper ones.
    bool onMap(Node* n) {
        for (const auto& c : m->world->getChildren())
            if (c.get() == n) return true;
        return false;
    }
};

TEST_F(ResearchTest, AResearchOfThreeSecondsEndsOnTheThirdTickWithTheDoneIcon) {
    ResearchCenter* c = researching(3);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->state, RESEARCH_PROGRESS);
    ASSERT_NE(c->progressPanel, nullptr);
    EXPECT_TRUE(onMap(c->progressPanel));
    EXPECT_EQ(c->progressPanel->getLocalZOrder(), 40000001);
    // SaveTime holds the start stamp and ProgressTime stays 0: what is left after a restart is
    // worked out from the start, not from a saved countdown.
    EXPECT_EQ(savedRow(), "RESEARCH_PROGRESS|0|1700000000|green_tea_product|2");
    EXPECT_EQ(java->callsOf("showNotification").size(), 1u);

    stepSeconds(2);
    // One tick before the end: 3 - 2 = 1 second left, and nothing may be marked as researched yet.
    EXPECT_EQ(c->state, RESEARCH_PROGRESS);
    EXPECT_EQ(c->remainingSeconds, 1);
    EXPECT_EQ(c->countdownLabel->getString(), "1s");
    EXPECT_FALSE(game->products[0].researched);

    stepSeconds(1);
    EXPECT_EQ(c->state, RESEARCH_COMPLETED);
    EXPECT_EQ(c->progressPanel, nullptr);
    ASSERT_NE(c->completeIcon, nullptr);
    EXPECT_EQ(c->completeIcon->getParent(), c);
    EXPECT_TRUE(game->products[0].researched);
    EXPECT_TRUE(game->productsUnderResearch.empty());
    // Completion clears the stamp, the product and the speed-up price, but the state stays
    // RESEARCH_COMPLETED until the icon is tapped.
    EXPECT_EQ(savedRow(), "RESEARCH_COMPLETED|0|0|NULL|NULL");
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT ResearchDone FROM Certificates WHERE CertId = 'green_tea_cert'"), "1");
    // The null pointer above does not prove that the node has left the map, so the children are
    // searched for the panel's z-order.
    for (const auto& child : m->world->getChildren()) EXPECT_NE(child->getLocalZOrder(), 40000001) << "panel left";
}

TEST_F(ResearchTest, TapsAreIgnoredWhileThePanelShowsAndTheDoneIconGoesOnTheNextTap) {
    ResearchCenter* c = researching(2);
    ASSERT_NE(c, nullptr);
    c->singleTapHadler();
    EXPECT_EQ(c->state, RESEARCH_PROGRESS);
    EXPECT_EQ(noticeText(), "") << "not even the road notice";
    EXPECT_EQ(game->currentPopup, NO_POPUP);

    stepSeconds(2);
    ASSERT_EQ(c->state, RESEARCH_COMPLETED);
    // One tap does three things: it removes the icon, puts the centre back to CONSTRUCTED and
    // opens the research screen.
    c->singleTapHadler();
    EXPECT_EQ(c->completeIcon, nullptr);
    EXPECT_EQ(c->state, CONSTRUCTED);
    EXPECT_EQ(game->currentPopup, RESEARCH_POPUP);
    EXPECT_EQ(savedRow(), "CONSTRUCTED|0|0|NULL|NULL");
}

TEST_F(ResearchTest, ASpeedUpFinishesAtOnceForItsPriceAndWithoutTheCashChangesNothing) {
    // With 600 seconds to run, the research cannot end by itself during the test. At a price of 3,
    // a balance of 2 is refused and a balance of 5 leaves 2.
    ResearchCenter* c = researching(600, 3);
    ASSERT_NE(c, nullptr);
    game->playerBankMoney = 2;
    c->panelSpeedUpButton->activate();
    EXPECT_EQ(noticeText(), "No money");
    EXPECT_EQ(c->state, RESEARCH_PROGRESS);
    EXPECT_EQ(game->getPlayerBankMoney(), 2);
    EXPECT_FALSE(game->products[0].researched);

    game->playerBankMoney = 5;
    c->panelSpeedUpButton->activate();
    EXPECT_EQ(game->getPlayerBankMoney(), 2);
    EXPECT_EQ(c->state, RESEARCH_COMPLETED);
    EXPECT_TRUE(game->products[0].researched);
    // Paid and finished in one action: the save cannot hold the research as still running.
    EXPECT_EQ(savedRow(), "RESEARCH_COMPLETED|0|0|NULL|NULL");
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT BMCash FROM PlayerHUD"), "2");
    // Further ticks must neither charge again nor move the centre on; it waits for the tap.
    stepSeconds(2);
    EXPECT_EQ(c->state, RESEARCH_COMPLETED);
    EXPECT_EQ(game->getPlayerBankMoney(), 2);
}

TEST_F(ResearchTest, AProductResearchRestoredFromTheSaveGoesOnWithWhatIsLeft) {
    struct Case {
        const char* what;
        const char* elapsed;  // the platform's answer; negative for a stamp from the future
        int left;
    };
    // What is left is 90 minus the elapsed seconds, held between 0 and 90: 90 - 30 = 60, 90 - 4000
    // gives 0, and 90 + 50 is cut back to 90.
    for (const Case& c : {Case{"running", "30", 60}, Case{"finished while closed", "4000", 0},
                          Case{"stamp from the future", "-50", 90}}) {
        SCOPED_TRACE(c.what);
        // Must be set before the load, because the remaining time is already worked out when
        // load() returns.
        java->elapsed = c.elapsed;
        load("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, ProductId, "
             "ResearchSpeedupCost, World) VALUES (101, 'tea_rnd', 5060, -1, 'RESEARCH_PROGRESS', 0, '1699990000', "
             "'green_tea_product', 2, 0);");
        ResearchCenter* r = centre();
        ASSERT_NE(r, nullptr);
        // Holds for the research that ended while the game was closed too: it is loaded as running
        // with 0 left, and the next tick completes it.
        ASSERT_EQ(r->state, RESEARCH_PROGRESS);
        ASSERT_EQ(r->researchSessions.size(), 1u);
        EXPECT_EQ(r->remainingSeconds, c.left);
        // The full time is not in the saved row; 90 is the product's own research time from the
        // catalogue.
        EXPECT_EQ(r->researchSessions[0]->researchTime, 90);
        EXPECT_EQ(r->researchSessions[0]->startStamp, "1699990000") << "the start is kept for the next restart";
        // Exactly one entry in every round, so repeated loads must not pile the product up.
        EXPECT_EQ(game->productsUnderResearch, std::vector<std::string>{"green_tea_product"});
        ASSERT_NE(r->progressPanel, nullptr);

        // With 0 left there is no earlier moment to check, and the step would be -1 seconds. For
        // 60 it runs 59 ticks here and the last one below.
        if (c.left > 0) {
            stepSeconds(c.left - 1);
            EXPECT_EQ(r->state, RESEARCH_PROGRESS) << "no early finish";
        }
        stepSeconds(1);
        EXPECT_EQ(r->state, RESEARCH_COMPLETED);
        EXPECT_TRUE(game->products[0].researched);
        // Emptied so that centre() in the next round can only find the building which that round
        // loads.
        game->buildings.clear();
    }
}

TEST_F(ResearchTest, AnAttributeResearchRaisesItsLevelWhenItsTimeIsUp) {
    load("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
         "(101, 'tea_rnd', 5060, -1, 'CONSTRUCTED', 0, '0', 0);");
    ResearchCenter* c = centre();
    ASSERT_NE(c, nullptr);
    // Level 2 is the one Quality has now, 3 is the duration in seconds and 101 the UID of the
    // centre that does the work.
    game->setProductUpgradeData("green_tea_product", "Quality", 2, true, 3, 101, true);
    ASSERT_EQ(c->attributeResearches.size(), 1u);
    ASSERT_EQ(game->attributesUnderResearch.size(), 1u);
    ASSERT_NE(c->progressPanel, nullptr);
    EXPECT_EQ(c->state, CONSTRUCTED) << "attribute research leaves the centre as it is";
    // The saved level stays at 2 while Upgrading is 1; it is raised only when the time is up.
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Level, Upgrading, ResearchCenterUID, TotalTime FROM ProductCurrentStats "
                                    "WHERE Attribute = 'Quality'"),
              "2|1|101|3");
    // The centre is still CONSTRUCTED here, so its state alone cannot be what holds the tap back.
    c->singleTapHadler();
    EXPECT_EQ(game->currentPopup, NO_POPUP) << "no taps while the panel shows";

    stepSeconds(2);
    EXPECT_EQ(game->attributeStats[0].level, 2);
    EXPECT_EQ(game->attributeStats[0].remaining, 1);
    stepSeconds(1);
    EXPECT_EQ(game->attributeStats[0].level, 3);
    EXPECT_FALSE(game->attributeStats[0].inProgress);
    EXPECT_TRUE(c->attributeResearches.empty());
    EXPECT_TRUE(game->attributesUnderResearch.empty());
    EXPECT_EQ(c->progressPanel, nullptr);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Level, Upgrading FROM ProductCurrentStats WHERE Attribute = 'Quality'"),
              "3|0");
}

TEST_F(ResearchTest, TheAttributeSpeedUpEndsItOnTheNextTickForNothing) {
    load("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
         "(101, 'tea_rnd', 5060, -1, 'CONSTRUCTED', 0, '0', 0);");
    ResearchCenter* c = centre();
    ASSERT_NE(c, nullptr);
    game->playerBankMoney = 9;
    game->setProductUpgradeData("green_tea_product", "Taste", 0, true, 500, 101, true);
    ASSERT_NE(c->panelSpeedUpButton, nullptr);
    c->panelSpeedUpButton->activate();
    // The button does not finish the research itself; the level rises on the tick after it, long
    // before the 500 seconds are over. The 9 in cash stays untouched, unlike with a product
    // research.
    stepSeconds(1);
    EXPECT_EQ(game->attributeStats[3].level, 1);
    EXPECT_EQ(game->getPlayerBankMoney(), 9);
}

TEST_F(ResearchTest, AnAttributeResearchRestoredFromTheSaveGoesOnWithWhatIsLeft) {
    struct Case {
        const char* what;
        const char* elapsed;
        int left;
    };
    // The same rule as for products, with a total of 100: 100 - 40 = 60, 100 - 900 gives 0, and
    // 100 + 20 is cut back to 100.
    for (const Case& c : {Case{"running", "40", 60}, Case{"finished while closed", "900", 0},
                          Case{"stamp from the future", "-20", 100}}) {
        SCOPED_TRACE(c.what);
        java->elapsed = c.elapsed;
        // The centre's own row says nothing of the research. It is found through ResearchCenterUID
        // in the attribute's row, which must match the building's UID.
        load("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
             "(101, 'tea_rnd', 5060, -1, 'CONSTRUCTED', 0, '0', 0);"
             "UPDATE ProductCurrentStats SET Upgrading = 1, ResearchCenterUID = 101, StartTime = '1699990000', "
             "TotalTime = 100 WHERE Attribute = 'Packaging';");
        ResearchCenter* r = centre();
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->attributeResearches.size(), 1u);
        EXPECT_EQ(r->attributeResearches[0]->attribute, "Packaging");
        EXPECT_EQ(r->attributeResearches[0]->remaining, c.left);
        ASSERT_NE(r->progressPanel, nullptr);
        if (c.left > 0) {
            stepSeconds(c.left - 1);
            EXPECT_EQ(game->attributeStats[2].level, 0) << "no early finish";
        }
        stepSeconds(1);
        EXPECT_EQ(game->attributeStats[2].level, 1);
        EXPECT_EQ(sqlOne(workingCopy(),
                         "SELECT Level, Upgrading FROM ProductCurrentStats WHERE Attribute = 'Packaging'"),
                  "1|0");
        game->buildings.clear();
    }
}

TEST_F(ResearchTest, AnAttributeResearchGoesOnAfterAVisitToTheOtherZone) {
    load("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
         "(101, 'tea_rnd', 5060, -1, 'CONSTRUCTED', 0, '0', 0);");
    game->setProductUpgradeData("green_tea_product", "Shelf Life", 0, true, 100, 101, true);
    stepSeconds(10);
    ASSERT_EQ(game->attributeStats[1].remaining, 90);

    m->switchMap(WEST_ZONE);
    java->elapsed = "30";  // what has passed since the research started when the player comes back
    m->switchMap(EAST_ZONE);
    ResearchCenter* c = centre();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->attributeResearches.size(), 1u);
    EXPECT_EQ(c->attributeResearches[0]->attribute, "Shelf Life");
    // 100 - 30 = 70, counted from the start of the research. The 90 left on leaving the zone is
    // neither kept nor reduced by the 30.
    EXPECT_EQ(c->attributeResearches[0]->remaining, 70);
    ASSERT_NE(c->progressPanel, nullptr);
    // Coming back must take up the same research again, not add a second entry for it.
    EXPECT_EQ(game->attributesUnderResearch.size(), 1u);
    stepSeconds(70);
    EXPECT_EQ(game->attributeStats[1].level, 1);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Level, Upgrading FROM ProductCurrentStats WHERE Attribute = 'Shelf Life'"),
              "1|0");
}

}  // namespace
