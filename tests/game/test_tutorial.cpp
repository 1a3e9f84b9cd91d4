// The first-run tutorial: its pages from "tutorial.ccbi", the step script and how each step
// moves on, the step kept in the save and resumed, the rules the rest of the game keeps while
// the pages are up, and the town handed back at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "app/GameObjects.h"
#include "buildings/ResearchCenter.h"
#include "minigame/MiniGame.h"
#include "quests/QuestManager.h"
#include "tutorial/TutorialScreen.h"

using namespace eng;

namespace {

// A save past its first start: loading it runs no transfer.
const char* const kSavedPlayer =
    "INSERT INTO PlayerHUD (Level, Coins, XP, BMCash, Conmat, TotalWorkers, AssignedWorkers, Music) "
    "VALUES (1, 1000, 0, 20, 30, 0, 0, 1);"
    "INSERT INTO LevelUpData VALUES (1, 0), (2, 100000);";

// The text carries its own index, so a label that shows the wrong entry of tutorialTexts says in
// the failure which one it took: textOf(17) is "tutorial text 17".
std::string textOf(int n) { return "tutorial text " + std::to_string(n); }

GameClass::CertificateStruct cert(const std::string& id, int score) {
    GameClass::CertificateStruct c;
    c.certId = id;
    c.minigameScore = score;
    c.milestonePicture = "fruit/" + id + ".png";
    return c;
}

}  // namespace

// The tests compare three views of one step: game->tutorialStep in memory, stored() read back from
// the save, and the page visible on m->tutorialScreen. A test that reloads or restarts the game
// has to call prepare() again before it opens the pages.
class TutorialTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        prepare();
    }
    // What a save needs for the script: its texts and the FreeCash row it writes.
    void prepare() {
        // Emptied first because prepare() runs again after a reload. Without this a second call
        // could append another 40 texts to the list.
        game->tutorialTexts.clear();
        for (int i = 0; i < 40; ++i) game->tutorialTexts.push_back(textOf(i));
        game->gameText["maintenance_desc"] = "Machines wear out.";
        // The row is added only where it is missing. Tests that put their own step into the save,
        // such as '5' or '10', call prepare() afterwards and must find that step untouched.
        if (sqlOne(workingCopy(), "SELECT COUNT(*) FROM FreeCash WHERE FreeCashId = 'tutorialInProgress'") == "0")
            sqlExec(workingCopy(), "INSERT INTO FreeCash (FreeCashId, Value) VALUES ('tutorialInProgress', '0')");
    }
    // Puts the step into memory before initTutorial(), which opens the pages there, so a test can
    // start anywhere in the script without tapping through the earlier pages. The helper itself
    // writes nothing to the save.
    TutorialScreen* open(int step) {
        game->tutorialStep = step;
        m->initTutorial();
        return m->tutorialScreen;
    }
    // Goes to the database and not to the game's memory, so it shows whether a step was really
    // written. The value comes back as text, hence the comparisons with "4" or
    // std::to_string(step).
    std::string stored() {
        return sqlOne(workingCopy(), "SELECT Value FROM FreeCash WHERE FreeCashId = 'tutorialInProgress'");
    }
    // The one page on the screen (null, and a failure, when there are more).
    Node* visiblePage(TutorialScreen* t) {
        // The walk does not stop at the first hit. With two visible pages it records a failure and
        // returns the later one; with none it returns null, which the callers check where they go
        // on to use the page.
        Node* found = nullptr;
        for (Node* p : t->pages())
            if (p->isVisible()) {
                // The message is built only when the check fails, and then found is set, so
                // getName() is not called on null.
                EXPECT_EQ(found, nullptr) << "two pages at once: " << found->getName() << ", " << p->getName();
                found = p;
            }
        return found;
    }
    // The buttons are named after the step and not after the page's tag. Null comes back both when
    // there is no such node and when the node is not a ControlButton.
    ControlButton* nextButton(int step) {
        return dynamic_cast<ControlButton*>(m->findByName("tutorialNext" + std::to_string(step)));
    }
    // A finger on the page's Next button, through the touch dispatcher.
    void tapNext(int step) {
        ControlButton* b = nextButton(step);
        // ASSERT_NE in a helper leaves only the helper, and the calling test runs on. That is why
        // the tests check the step again after a tap.
        ASSERT_NE(b, nullptr) << step;
        tapAt(centreOf(b));
    }
    // Asked for afresh at each use, because the pointer goes back to null when a play is closed,
    // even in the middle of a stepping loop.
    MiniGame* mg() const { return m->miniGame; }
    // Through the minigame's own two instruction pages to the 3-2-1 and the play.
    void throughInstructions() {
        // Needs a minigame that has just opened, still on its instructions. The first OK also
        // moves the tutorial from step 10 to 11, so the step in memory is no longer 10 while the
        // play runs.
        ASSERT_NE(mg(), nullptr);
        ASSERT_EQ(mg()->phase(), MiniGame::PHASE_TUTORIAL);
        auto* ok = dynamic_cast<ControlButton*>(m->findByName("minigameTutorialOk"));
        ASSERT_NE(ok, nullptr);
        ok->activate();
        EXPECT_EQ(game->tutorialStep, 11);
        auto* howTo = dynamic_cast<ControlButton*>(m->findByName("minigameHowToOk"));
        ASSERT_NE(howTo, nullptr);
        howTo->activate();
        // The limit of 2000 frames turns a countdown that does not end into a failed assertion
        // instead of a hanging test. mg() is tested before phase() since the minigame may vanish
        // between two frames.
        for (int i = 0; i < 2000 && mg() && mg()->phase() != MiniGame::PHASE_RUNNING; ++i) stepFrames(1);
        ASSERT_NE(mg(), nullptr);
        ASSERT_EQ(mg()->phase(), MiniGame::PHASE_RUNNING);
    }
    // The profit goes in first, so that it counts when the time runs out; the clock is then cut to
    // its last second instead of playing the full 60. The loop also ends when the minigame is
    // gone, which is the outcome the step 10 test expects.
    void endPlayWithProfit(int profit) {
        MiniGame::addProfit(profit);
        mg()->timeLeft = 1;
        for (int i = 0; i < 6000 && mg() && mg()->phase() != MiniGame::PHASE_ENDED; ++i) stepFrames(1);
    }
    // Fixes the numbers a play depends on. The two XP awards are not zero, so a play that wrongly
    // paid them would show up in the player's XP, and the next level lies at 1000000 so that no
    // level-up can cut in. The fixed seed makes a run repeatable.
    void minigameSetUp() {
        game->miniGamePlayTime = 60;
        game->commodityPopInterval = 2;
        game->powerUpPopInterval = 10;
        game->timeGain = 10;
        game->powerUpStayTime = 8;
        game->minigamePlayXP = 5;
        game->certUnlockXP = 20;
        game->nextLevelData.level = 2;
        game->nextLevelData.xp = 1000000;
        game->certificates = {cert("c30", 30)};
        MiniGame::seedRandom(7);
    }
};

// ---------------------------------------------------------------- pages and the step table

TEST_F(TutorialTest, FortyPagesAndThreeEmptyOnesAfterTheTenthGiveEachStepItsPage) {
    TutorialScreen* t = open(0);
    ASSERT_NE(t, nullptr);
    // The 40 pages and the three empty ones make 43, and the list is indexed by step. The empty
    // places at 10, 11 and 12 belong to the minigame's steps.
    ASSERT_EQ(t->pages().size(), 43u);
    ASSERT_NE(t->basePicture(), nullptr);
    EXPECT_TRUE(t->basePicture()->isVisible());
    for (int s : {10, 11, 12}) EXPECT_EQ(t->pages()[s]->getChildrenCount(), 0u) << s;

    struct Case {
        int step, pageTag;
    };
    // Tags count from 1 and skip the empty places. Up to step 9 the tag is step + 1, so 9 gives
    // 10; from step 13 it is step - 2, so 13 gives 11 and 38 gives 36.
    for (Case c : {Case{0, 1}, Case{1, 2}, Case{9, 10}, Case{13, 11}, Case{14, 12}, Case{17, 15}, Case{38, 36}}) {
        t->jumpToStep(c.step);
        Node* page = visiblePage(t);
        ASSERT_NE(page, nullptr) << c.step;
        EXPECT_EQ(page->getTag(), c.pageTag) << c.step;
        EXPECT_EQ(page, t->pages()[c.step]) << c.step;
        // Its own text label, inside it, and a Next button that leads on.
        ASSERT_NE(t->textLabel(), nullptr) << c.step;
        EXPECT_EQ(t->textLabel()->getParent(), page) << c.step;
        EXPECT_NE(dynamic_cast<ControlButton*>(page->getChildByTag(TutorialScreen::kNextTag)), nullptr) << c.step;
        // Jumping to a step stores it as well as showing it, so a game closed on any of these
        // pages would resume there.
        EXPECT_EQ(stored(), std::to_string(c.step));
    }
}

TEST_F(TutorialTest, EachStepSetsItsTextOrKeepsThePagesOwn) {
    TutorialScreen* t = open(0);
    struct Case {
        int step;
        std::string text;
    };
    // Read before the script has been at step 6, so this is the text the page came with.
    const std::string pageOwn6 = dynamic_cast<Label*>(t->pages()[6]->getChildByTag(100))->getString();
    // The order of the cases matters. Step 33 follows 32 and must show the text of 32 again, and
    // step 6 comes last, so a text left over from the step before would be noticed there.
    for (const Case& c : {Case{0, textOf(0)}, Case{2, "Machines wear out."}, Case{4, "Maintenance Done"},
                          Case{17, textOf(17)}, Case{32, textOf(32)}, Case{33, textOf(32)}, Case{6, pageOwn6}}) {
        t->jumpToStep(c.step);
        ASSERT_NE(t->textLabel(), nullptr) << c.step;
        EXPECT_EQ(t->textLabel()->getString(), c.text) << c.step;
    }
    EXPECT_NE(pageOwn6, textOf(6)) << "step 6 sets no text: the scene file's stays";
}

TEST_F(TutorialTest, TheArrowOfAStepSwingsItsOwnWay) {
    TutorialScreen* t = open(0);
    struct Case {
        int step, tag;
        Vec2 way;
    };
    // The tag picks one of the page's arrows and the way is the direction of its swing as a unit
    // vector: 301 goes right, 303 up and 300 left.
    for (Case c : {Case{1, 301, Vec2(1, 0)}, Case{17, 303, Vec2(0, 1)}, Case{22, 300, Vec2(-1, 0)}}) {
        t->jumpToStep(c.step);
        Node* arrow = t->currentArrow();
        ASSERT_NE(arrow, nullptr) << c.step;
        EXPECT_EQ(arrow->getTag(), c.tag) << c.step;
        EXPECT_EQ(arrow->getParent(), visiblePage(t)) << c.step;
        // Taken before a frame has passed, so it is the arrow's resting place. After 0.3 s the
        // arrow should be 20 units out along its way, and after another 0.3 s back home; the
        // margin of 1.5 allows for the frame steps not landing exactly on the turning points.
        const Vec2 home = arrow->getPosition();
        stepSeconds(0.3);
        const Vec2 moved = arrow->getPosition() - home;
        EXPECT_NEAR(moved.x, 20 * c.way.x, 1.5f) << c.step;
        EXPECT_NEAR(moved.y, 20 * c.way.y, 1.5f) << c.step;
        stepSeconds(0.3);
        EXPECT_NEAR((arrow->getPosition() - home).x, 0, 1.5f) << c.step;
        EXPECT_NEAR((arrow->getPosition() - home).y, 0, 1.5f) << c.step;
    }
    t->jumpToStep(0);
    EXPECT_EQ(t->currentArrow(), nullptr) << "step 0 points at nothing";
}

TEST_F(TutorialTest, NextStepSkipsTheMinigamesStepsAndKeepsTheLastZoneStep) {
    struct Case {
        int from, to;
    };
    // Steps 10, 11 and 12 all lead to 13, so leaving the minigame lands on the next real page
    // wherever it was left. 43 leads to itself, which keeps a further call from running past the
    // end.
    for (Case c : {Case{0, 1}, Case{9, 10}, Case{10, 13}, Case{11, 13}, Case{12, 13}, Case{13, 14}, Case{39, 40},
                   Case{41, 42}, Case{42, 43}, Case{43, 43}})
        EXPECT_EQ(TutorialScreen::getNextStep(c.from), c.to) << c.from;
}

TEST_F(TutorialTest, APagesNextButtonTappedMovesOnAndStoresTheStep) {
    open(0);
    tapNext(0);
    EXPECT_EQ(game->tutorialStep, 1);
    EXPECT_EQ(stored(), "1");
    tapNext(1);
    EXPECT_EQ(game->tutorialStep, 2);
    EXPECT_EQ(stored(), "2");
    // The HUD under the page takes nothing meanwhile.
    tapAt(centreOf(hud->button("shopButton")));
    // The tap lands where the shop button is, so an empty popup list shows that the page kept the
    // touch, and the unchanged step shows that a tap beside Next does not turn the page.
    EXPECT_TRUE(game->openPopups().empty());
    EXPECT_EQ(game->tutorialStep, 2);
}

TEST_F(TutorialTest, StepThreeBuildsForTwoSecondsThenSmokesAndMovesOnByItself) {
    TutorialScreen* t = open(3);
    ASSERT_NE(t->constructionNode(), nullptr);
    // The place is given as a share of a 1280 by 720 screen, which comes to about (761, 223).
    EXPECT_NEAR(t->constructionNode()->getPosition().x, 1280 * 0.5945f, 0.5f);
    EXPECT_NEAR(t->constructionNode()->getPosition().y, 720 * 0.3097f, 0.5f);
    stepSeconds(1.9);
    EXPECT_EQ(game->tutorialStep, 3);
    EXPECT_NE(t->constructionNode(), nullptr);
    stepSeconds(0.2);
    EXPECT_EQ(t->constructionNode(), nullptr) << "the site goes when the smoke starts";
    EXPECT_NE(m->findByName("tutorialSmoke"), nullptr);
    EXPECT_EQ(game->tutorialStep, 3) << "not before the smoke has played";
    // The smoke is taken to last 8/12 s, about 0.67. At most 0.1 s of it has passed by now, so
    // this wait covers the rest with a small margin and the step must have moved on by its end.
    stepSeconds(8.0 / 12 + 0.1);
    EXPECT_EQ(game->tutorialStep, 4);
    EXPECT_EQ(m->findByName("tutorialSmoke"), nullptr);
    EXPECT_EQ(stored(), "4");
    EXPECT_EQ(visiblePage(t), t->pages()[4]);
}

TEST_F(TutorialTest, TheFakeCountdownShowsTenToZeroASecondThenMovesOnAndTheBarGoes) {
    for (int step : {15, 36}) {
        TutorialScreen* t = open(step);
        ASSERT_NE(t->countdownLabel(), nullptr) << step;
        ASSERT_NE(m->findByName("tutorialLoadingBar"), nullptr) << step;
        // Both steps run the same countdown, but the certificate animation belongs to step 15
        // alone.
        EXPECT_EQ(t->certificateAnimation() != nullptr, step == 15) << step;
        // The label is sampled once at the opening and then after each of 11 seconds. That gives
        // twelve entries, 10, 10, 9 and so on down to 0, and the step moves on at the twelfth
        // second.
        std::vector<std::string> shown{t->countdownLabel()->getString()};
        for (int i = 0; i < 11; ++i) {
            stepSeconds(1);
            ASSERT_NE(t->countdownLabel(), nullptr) << step << " after " << i + 1 << " s";
            shown.push_back(t->countdownLabel()->getString());
        }
        EXPECT_EQ(game->tutorialStep, step) << "still showing 0";
        // It opens on the count it starts from (not "0s"), which the first tick shows again.
        std::vector<std::string> expected{Utility::convertToTimeString(10)};
        for (int k = 10; k >= 0; --k) expected.push_back(Utility::convertToTimeString(k));
        EXPECT_EQ(shown, expected) << step;
        stepSeconds(1);
        EXPECT_EQ(game->tutorialStep, step + 1);
        EXPECT_EQ(stored(), std::to_string(step + 1));
        EXPECT_EQ(t->countdownLabel(), nullptr);
        EXPECT_EQ(m->findByName("tutorialLoadingBar"), nullptr);
        // Taken down by hand so that the next round opens fresh pages. The removal must also clear
        // the main scene's pointer, or later code would go on using a screen that is gone.
        t->removeFromParent();
        EXPECT_EQ(m->tutorialScreen, nullptr);
    }
}

// ---------------------------------------------------------------- the minigame of step 10

TEST_F(TutorialTest, StepTenPlaysWithoutPowerUpsAndReturnsToNineWithoutACertificateOrGoesToThirteenWithOne) {
    minigameSetUp();
    struct Case {
        int profit;
        int stepAfter;
    };
    // The certificate needs a score of 30. A profit of 10 falls short and sends the player back to
    // step 9 to try again, while 31 passes and goes on to 13.
    for (Case c : {Case{10, 9}, Case{31, 13}}) {
        // Put back for each round, so that nothing the previous play did to the record can decide
        // this one.
        game->certificates = {cert("c30", 30)};
        const int xp = game->getPlayerXP();
        TutorialScreen* t = open(9);
        tapNext(9);
        ASSERT_EQ(game->tutorialStep, 10);
        EXPECT_EQ(stored(), "10");
        ASSERT_NE(mg(), nullptr);
        EXPECT_FALSE(t->isVisible()) << "no page over the play";
        EXPECT_FALSE(mg()->powerUps.extraTime || mg()->powerUps.multiplier15 || mg()->powerUps.multiplier2 ||
                     mg()->powerUps.multiplier25);
        EXPECT_TRUE(t->isShowingPage()) << "the pages are still there, holding the certificates";
        throughInstructions();
        endPlayWithProfit(c.profit);

        EXPECT_EQ(game->tutorialStep, c.stepAfter) << c.profit;
        EXPECT_EQ(stored(), std::to_string(c.stepAfter)) << c.profit;
        EXPECT_EQ(mg(), nullptr) << "the ended play is closed: " << c.profit;
        EXPECT_TRUE(game->openPopups().empty()) << "no result box: the pages come back";
        EXPECT_TRUE(t->isVisible());
        EXPECT_EQ(visiblePage(t), t->pages()[c.stepAfter]);
        // Reaching the score moves the script on but leaves the game's own record locked, in the
        // round with 31 as well as in the one with 10.
        EXPECT_FALSE(game->findCertificate("c30")->unlocked) << "locked during the pages";
        EXPECT_EQ(game->getPlayerXP(), xp) << "no minigame XP in the tutorial";
        EXPECT_FALSE(m->world->isVisible());
        EXPECT_FALSE(m->world->isTouchEnabled());
        EXPECT_FALSE(hud->isTouchEnabled());
        t->removeFromParent();
    }
}

TEST_F(TutorialTest, BackAtStepNineTheNextPlayStarts) {
    minigameSetUp();
    open(9);
    tapNext(9);
    throughInstructions();
    endPlayWithProfit(5);
    ASSERT_EQ(game->tutorialStep, 9);
    tapNext(9);
    EXPECT_EQ(game->tutorialStep, 10);
    ASSERT_NE(mg(), nullptr) << "a second play";
    // The second play begins with its instructions again and does not jump straight to the
    // countdown.
    EXPECT_EQ(mg()->phase(), MiniGame::PHASE_TUTORIAL);
}

// ---------------------------------------------------------------- the research centre's triggers

TEST_F(TutorialTest, AResearchCentreBuiltAtStepFiveOrAResearchDoneAtStepTenMovesTheTutorialOn) {
    // The part shared by the saves below: a research centre type, a product it can research, the
    // levels and a player. Each save adds its own building and the step it stands at.
    const std::string catalogue =
        "INSERT INTO ShopResearchCenters VALUES ('Tea Lab', 'tea_rnd', 100, 1, 1, 10, 5, 4, 4, 60, 1, '0', 50, 6);"
        "INSERT INTO Product VALUES ('green_tea_product', 'Green Tea', 'green_tea.png', 'tea_rnd', 100, 4, 10, 2, "
        "90, 5, 'green_tea_cert', 3, 1, 10, 1, 120, 12, 7, 2, 1, 30);"
        "INSERT INTO LevelUpData VALUES (1, 0), (2, 100);"
        "INSERT INTO PlayerHUD VALUES (1, 500, 0, 5, 50, 0, 0, 1);"
        "INSERT INTO UniqueCounters VALUES ('allBuildingCounter', 1, 0);";
    struct Case {
        int step;
        bool pages;
        int after;
    };
    // Both conditions are needed. The finished building moves step 5 on to 6 only while the pages
    // are up; at step 4, or at step 5 without pages, the step stays where it is.
    for (Case c : {Case{5, true, 6}, Case{4, true, 4}, Case{5, false, 5}}) {
        reloadFrom(catalogue +
                   "INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
                   "(101, 'tea_rnd', 5060, -1, 'UNDER_CONSTRUCTION', 0, '0', 0);"
                   "INSERT INTO FreeCash (FreeCashId, Value) VALUES ('tutorialInProgress', '" +
                   std::to_string(c.step) + "');");
        prepare();
        ASSERT_EQ(game->tutorialStep, c.step);
        if (c.pages) m->initTutorial();
        ResearchCenter* rc = nullptr;
        // The cast leaves rc null for any other building, so after the loop it is either the first
        // research centre found or null.
        for (Building* b : game->buildings)
            if ((rc = dynamic_cast<ResearchCenter*>(b))) break;
        ASSERT_NE(rc, nullptr);
        ASSERT_EQ(rc->state, UNDER_CONSTRUCTION);
        rc->progressSeconds = rc->activityDuration - 1;  // its last second
        stepSeconds(1.5);
        EXPECT_EQ(rc->state, CONSTRUCTED) << c.step;
        EXPECT_EQ(game->tutorialStep, c.after) << c.step << (c.pages ? " with pages" : " without pages");
        EXPECT_EQ(stored(), std::to_string(c.after)) << c.step;
    }
    // Research: step 10 is the minigame; a research ending meanwhile closes it and goes to 13.
    minigameSetUp();
    reloadFrom(catalogue +
               "INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
               "(101, 'tea_rnd', 5060, -1, 'CONSTRUCTED', 0, '0', 0);"
               "INSERT INTO FreeCash (FreeCashId, Value) VALUES ('tutorialInProgress', '10');");
    prepare();
    // Set once more after the reload, so that the values stand on the game that has just been
    // loaded.
    minigameSetUp();
    // Opening the tutorial at a stored step 10 starts the minigame directly, without a tap on the
    // page of step 9.
    m->initTutorial();
    ASSERT_NE(mg(), nullptr);
    ResearchCenter* rc = nullptr;
    for (Building* b : game->buildings)
        if ((rc = dynamic_cast<ResearchCenter*>(b))) break;
    ASSERT_NE(rc, nullptr);
    auto* s = new ResearchSession();
    s->productId = "green_tea_product";
    s->centerUid = 101;
    s->centerType = "tea_rnd";
    // Two seconds of research, so the 2.5 s stepped below are enough to finish it while the
    // minigame is still on its instructions. Nothing has been scored by then, so the move to 13
    // comes from the research.
    s->duration = s->researchTime = 2;
    s->speedUpCost = 2;
    s->startStamp = FacebookInterface::getTime();
    game->productsUnderResearch.push_back(s->productId);
    rc->startResearchSession(s);
    stepSeconds(2.5);
    EXPECT_EQ(game->tutorialStep, 13);
    EXPECT_EQ(stored(), "13");
    EXPECT_EQ(mg(), nullptr);
    EXPECT_FALSE(m->world->isVisible());
}

// ---------------------------------------------------------------- stored and resumed

TEST_F(TutorialTest, AGameClosedAtSeventeenReopensThereWithItsTextAndUpArrow) {
    reloadFrom(kSavedPlayer);
    prepare();
    open(16);
    tapNext(16);
    ASSERT_EQ(stored(), "17");
    // The next start reads the step from the save.
    shutDownGame();
    GameClass* g = startGame();
    // The old scene went with the shutdown, so the fixture's pointers have to be set again before
    // a helper such as open() or stored() is used.
    m = main();
    hud = m->hud;
    game = g;
    ASSERT_EQ(g->tutorialStep, 17);
    prepare();
    // Opened with the step that was just loaded, not with a literal 17, so the page shown follows
    // from the save. prepare() has refilled the texts but left the stored step alone.
    TutorialScreen* t = open(g->tutorialStep);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(visiblePage(t), t->pages()[17]);
    ASSERT_NE(t->textLabel(), nullptr);
    EXPECT_EQ(t->textLabel()->getString(), textOf(17));
    ASSERT_NE(t->currentArrow(), nullptr);
    EXPECT_EQ(t->currentArrow()->getTag(), TutorialScreen::kArrowUpTag);
    EXPECT_TRUE(t->currentArrow()->isVisible());
}

// ---------------------------------------------------------------- the end: step 39 and 40

TEST_F(TutorialTest, StepThirtyNineOpensTheQuestsWithTheirButtonsHeldAndFortyHandsTheTownBack) {
    // A quest done and waiting for its reward.
    reloadFrom(std::string(kSavedPlayer) +
               "INSERT INTO Quest (Id, Type, Desc, LongDesc, TargetId, Target, Status, XPReward, CoinReward, "
               "Progress, CharacterTag, World) VALUES (1, 1, 'Build a cottage', 'Build one.', 'cottage_res', 1, 1, "
               "10, 100, 1, 51, 0);");
    prepare();
    TutorialScreen* t = open(38);
    EXPECT_FALSE(m->world->isVisible());
    EXPECT_FALSE(m->world->isTouchEnabled());
    EXPECT_FALSE(hud->isTouchEnabled());
    ASSERT_EQ(t->hudFigures().size(), 6u);
    // A sample figure, not the player's own: this save has 0 XP and its second level at 100000, so
    // "100/500" cannot have come from it.
    EXPECT_EQ(t->hudFigures()[1]->getString(), "100/500");
    EXPECT_FALSE(hud->label("levelText")->isVisible()) << "the copy stands in for the HUD's own figure";

    tapNext(38);
    ASSERT_EQ(game->tutorialStep, 39);
    EXPECT_TRUE(game->isPopupOpen(QUEST_POPUP));
    // For this step the pages slide 120 units down and drop their background and their copies of
    // the figures, so that the quest list and the real HUD figures can be seen.
    EXPECT_FLOAT_EQ(t->getPosition().y, -120);
    EXPECT_FALSE(t->basePicture()->isVisible());
    for (Label* f : t->hudFigures()) EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(hud->label("levelText")->isVisible());
    EXPECT_TRUE(m->world->isVisible());
    // The quest list is there but its buttons wait for the tutorial.
    const int coins = game->playerCoins;
    Node* popup = game->popupFor(QUEST_POPUP);
    ASSERT_NE(popup, nullptr);
    auto* collect = dynamic_cast<ControlButton*>(popup->findByName("questCollect0"));
    ASSERT_NE(collect, nullptr);
    // Tried both ways. activate() goes to the button directly and past the touch dispatcher, while
    // the tap goes through it, and neither may pay out or close the list.
    collect->activate();
    tapAt(centreOf(collect));
    EXPECT_TRUE(game->isPopupOpen(QUEST_POPUP));
    EXPECT_EQ(game->playerCoins, coins);
    EXPECT_FALSE(m->world->isTouchEnabled());

    // The page's button still takes the finger over the list.
    tapNext(39);
    EXPECT_EQ(game->tutorialStep, 40);
    EXPECT_EQ(stored(), "40");
    EXPECT_FALSE(game->isPopupOpen(QUEST_POPUP));
    EXPECT_EQ(m->tutorialScreen, nullptr);
    // The scene's pointer is already null right after the tap, but the node itself is looked for
    // only after one more frame has run.
    stepFrames(1);
    EXPECT_EQ(m->findByName("tutorialScreen"), nullptr);
    EXPECT_TRUE(m->world->isVisible());
    EXPECT_TRUE(m->world->isTouchEnabled());
    EXPECT_TRUE(hud->isTouchEnabled());
    press("questButton");
    EXPECT_TRUE(game->isPopupOpen(QUEST_POPUP)) << "the HUD works again";
}

// A new game from the shipped save walks in with the pages; once step 40 is stored, a restart
// shows none.
TEST_F(TutorialTest, ANewGameShowsThePagesAndAFinishedOneNeverAgain) {
    shutDownGame();
    // From here the test takes the way a player does, from the menu into the game, instead of the
    // fixture's shortcut, because showing the pages without a call to initTutorial() is what it
    // checks.
    MainClass* mc = m = launch();  // the fixture's pointers follow the scene
    mc->onMenuPlayButtonPressed();
    stepFrames(61);
    ASSERT_NE(mc->game, nullptr);
    game = mc->game;
    hud = mc->hud;
    ASSERT_EQ(mc->game->tutorialStep, 0);
    ASSERT_NE(mc->tutorialScreen, nullptr);
    EXPECT_TRUE(mc->tutorialScreen->pages()[0]->isVisible());
    EXPECT_FALSE(mc->hud->isTouchEnabled());
    // Jumping to 40 stands in for tapping through the whole script: it stores the step and takes
    // the pages down.
    mc->tutorialScreen->jumpToStep(40);
    stepFrames(1);
    EXPECT_EQ(mc->tutorialScreen, nullptr);

    shutDownGame();
    // The second launch finds the save the first one left behind, so the 40 it reads must have
    // been stored by the jump above.
    mc = m = launch();
    mc->onMenuPlayButtonPressed();
    stepFrames(61);
    ASSERT_NE(mc->game, nullptr);
    game = mc->game;
    hud = mc->hud;
    EXPECT_EQ(mc->game->tutorialStep, 40);
    EXPECT_EQ(mc->tutorialScreen, nullptr);
    EXPECT_TRUE(mc->hud->isTouchEnabled());
    EXPECT_TRUE(mc->world->isTouchEnabled());
}
