// The quest list and the quest detail: what each row shows in each state, collecting through
// the button, accepting from the detail, closing, and both drawn into the build folder so that
// they can be looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "eng/Sprite.h"
#include "quests/QuestInfoPopup.h"
#include "quests/QuestPopup.h"
#include "tutorial/TutorialScreen.h"

using namespace eng;

namespace {

// One row for the Quest table. The defaults describe a quest that is offered and untouched, paying
// 100 coins and 10 XP, so a test spells out only what differs. Initialisers are positional: status
// comes before progress, then coins before XP.
struct QuestRow {
    int id;
    QuestTypes type;
    std::string desc, targetId;
    int target;
    int status = 0;
    int progress = 0;
    int coinReward = 100;
    int xpReward = 10;
};

// Returns one INSERT per row, joined into a single string that can follow other statements. Type
// is stored as the enum value plus one. The texts are pasted between single quotes as they are, so
// desc and targetId must hold no apostrophe. LongDesc is built around desc, which is why the
// detail test expects the odd wording "Build one more Build a cottage".
std::string insertQuests(const std::vector<QuestRow>& rows) {
    std::string sql;
    for (const QuestRow& q : rows)
        sql += "INSERT INTO Quest (Id, Type, Desc, LongDesc, TargetId, Target, Status, XPReward, CoinReward, Progress, "
               "CharacterTag, World) VALUES (" + std::to_string(q.id) + ", " + std::to_string(q.type + 1) + ", '" +
               q.desc + "', 'Build one more " + q.desc + " for the town, and the council pays you well.', '" +
               q.targetId + "', " + std::to_string(q.target) + ", " + std::to_string(q.status) + ", " +
               std::to_string(q.xpReward) + ", " + std::to_string(q.coinReward) + ", " + std::to_string(q.progress) +
               ", 51, 0);";
    return sql;
}

// Pictures go in a screenshots folder beside the running executable, whatever directory the tests
// are started from. If the /proc link cannot be read, ec is set and the current directory is used
// instead. The folder is created on first use.
std::string shotPath(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path dir = (ec ? std::filesystem::current_path() : exe.parent_path()) / "screenshots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

}  // namespace

class QuestScreenTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        // The return hidden in GTEST_SKIP leaves SetUp here, and the test body is then not run, so
        // no test needs to repeat this check.
        if (!haveBuiltDatabase()) GTEST_SKIP() << "needs the built scene files and art";
        // The rows must be in the working copy before parseGameData reads it. Level 2 starts at
        // 100000 XP, so the 30 XP collected later stays far below it. Quest ids count from 1 and
        // list rows from 0: quest 3 is row 2. That quest has status 0 but progress 1 of 1, which
        // makes it the completed one, while quest 2 is accepted at 3 of 10.
        sqlExec(workingCopy(), "INSERT INTO PlayerHUD (Level, Coins, XP, BMCash, Conmat, TotalWorkers, "
                               "AssignedWorkers, Music) VALUES (1, 1000, 0, 20, 30, 0, 0, 1);"
                               "INSERT INTO LevelUpData VALUES (1, 0), (2, 100000);" +
                                   insertQuests({
                                       {1, QUEST_BUILD, "Build a cottage", "cottage_res", 1},
                                       {2, QUEST_PRODUCTION, "Make apple juice", "apple_juice_product", 10, 1, 3},
                                       {3, QUEST_BUILD, "Build a fruit lab", "fruit_rnd", 1, 0, 1, 300, 30},
                                       {4, QUEST_COINS, "Earn coins", "", 500},
                                   }));
        game->parseGameData();
        game->tutorialStep = 40;
        // Gives apple_juice_product an image and a research centre, from which the detail's
        // picture path fruit/apple_juice.png is expected.
        GameClass::Product juice;
        juice.productId = "apple_juice_product";
        juice.productImage = "apple_juice.png";
        juice.researchCenter = "fruit_rnd";
        game->products.push_back(juice);
    }
    QuestManager* qm() const { return m->questManager; }
    // Null for an unknown id. The tests dereference the result directly, so pass only ids inserted
    // in SetUp.
    QuestManager::Quest* quest(int id) const {
        for (auto* q : qm()->allQuests)
            if (q->questId == id) return q;
        return nullptr;
    }
    // Null both when no quest list is open and when the popup is of another class, so the tests
    // use it to check for closing as well.
    QuestPopup* list() const { return dynamic_cast<QuestPopup*>(game->popupFor(QUEST_POPUP)); }
    QuestInfoPopup* detail() const { return dynamic_cast<QuestInfoPopup*>(game->popupFor(QUEST_INFO_POPUP)); }
    QuestPopup* openList() {
        press("questButton");
        return list();
    }
    // A null root, a missing name and a node of another type all give null, so an expected null
    // does not tell these cases apart.
    template <class T>
    T* find(Node* root, const std::string& name) const {
        return dynamic_cast<T*>(root ? root->findByName(name) : nullptr);
    }
    std::string text(Node* root, const std::string& name) const {
        auto* l = find<Label>(root, name);
        return l ? l->getString() : "<none>";
    }
    // A frame is stepped before saving, so that a popup opened just before is in the picture.
    void shoot(const std::string& name) {
        director->stepFrame(true);
        std::string err;
        EXPECT_TRUE(director->getBackend()->saveScreenshot(shotPath(name), err)) << err;
    }
};

TEST_F(QuestScreenTest, TheListShowsEachOfferedQuestInItsState) {
    // Forgets calls made during set-up, so that the single screen view counted below comes from
    // opening the list.
    java->clearCalls();
    QuestPopup* p = openList();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(game->currentPopup, QUEST_POPUP);
    auto views = java->callsOf("sendScreenviewEvent");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].args[0], "Quest ");
    ASSERT_EQ(qm()->shownQuests.size(), 4u);
    const struct {
        int row;
        const char* desc;
        const char* progress;  // "<none>" where the row has no progress
        float bar;             // -1 where it has no bar
        bool collect;
    } cases[] = {
        {0, "Build a cottage", "<none>", -1, false},     // offered
        {1, "Make apple juice", "3/10", 0.3f, false},    // accepted, under way
        {2, "Build a fruit lab", "<none>", -1, true},    // completed, waiting for collection
        {3, "Earn coins", "<none>", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const std::string k = std::to_string(c.row);
        EXPECT_EQ(text(p, "descText" + k), c.desc);
        EXPECT_EQ(text(p, "progressText" + k), c.progress);
        auto* bar = find<Sprite>(p, "progressBar" + k);
        // A negative value means the bar must be absent altogether, not merely scaled to nothing.
        if (c.bar < 0) {
            EXPECT_EQ(bar, nullptr);
        } else {
            ASSERT_NE(bar, nullptr);
            // The horizontal scale is the fraction done: 3 of 10 gives 0.3.
            EXPECT_FLOAT_EQ(bar->getScaleX(), c.bar);
        }
        EXPECT_EQ(find<ControlButton>(p, "questCollect" + k) != nullptr, c.collect);
        EXPECT_EQ(text(p, "coinReward" + k), c.collect ? "300" : "<none>");
        EXPECT_EQ(text(p, "xpReward" + k), c.collect ? "30" : "<none>");
        // Even the completed row keeps its row button, though pressing it opens no detail.
        EXPECT_NE(find<ControlButton>(p, "questRow" + k), nullptr);
    }
    EXPECT_EQ(find<ControlButton>(p, "questRow4"), nullptr) << "four quests, four rows";
    shoot("quest_list.png");
}

TEST_F(QuestScreenTest, CollectingThroughTheButtonPaysOnceAndClosesTheList) {
    QuestPopup* p = openList();
    ASSERT_NE(p, nullptr);
    auto* collect = find<ControlButton>(p, "questCollect2");
    ASSERT_NE(collect, nullptr);
    // The position is taken before the first tap because that tap closes the list; the second tap
    // then lands on the same spot without touching the old button.
    const Vec2 at = centreOf(collect);
    tapAt(at);
    // 1000 coins at the start plus the reward of 300.
    EXPECT_EQ(game->getPlayerCoins(), 1300);
    EXPECT_EQ(game->getPlayerXP(), 30);
    EXPECT_TRUE(quest(3)->isClaimed);
    EXPECT_EQ(list(), nullptr) << "the list closes";
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Status FROM Quest WHERE Id = 3"), "3");
    tapAt(at);
    EXPECT_EQ(game->getPlayerCoins(), 1300) << "paid once";

    // Opened again, the collected quest is gone from the rows.
    p = openList();
    ASSERT_NE(p, nullptr);
    // Three quests remain, so rows 0 to 2 are checked; row 2 now belongs to another quest, which
    // has nothing to collect.
    for (int k = 0; k < 3; ++k) EXPECT_NE(text(p, "descText" + std::to_string(k)), "Build a fruit lab");
    EXPECT_EQ(find<ControlButton>(p, "questCollect2"), nullptr);
}

TEST_F(QuestScreenTest, AQuestOpensItsDetailAndAcceptIsWrittenAtOnce) {
    QuestPopup* p = openList();
    ASSERT_NE(p, nullptr);
    // Holds the list while the tap on its own row takes it down and puts the detail in its place.
    Ptr<QuestPopup> keep(p);
    tapAt(centreOf(find<ControlButton>(p, "questRow0")));
    EXPECT_EQ(list(), nullptr);
    QuestInfoPopup* d = detail();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(game->currentPopup, QUEST_INFO_POPUP);
    EXPECT_EQ(d->descText->getString(), "Build one more Build a cottage for the town, and the council pays you well.");
    EXPECT_EQ(d->coinRewardText->getString(), "100");
    EXPECT_EQ(d->xpRewardText->getString(), "10");
    EXPECT_TRUE(d->advisor && d->advisor->isVisible());
    auto* pic = find<Sprite>(d->dummyLayer, "targetPicture");
    ASSERT_TRUE(pic && pic->getTexture());
    shoot("quest_detail.png");

    tapAt(centreOf(d->acceptButton));
    EXPECT_EQ(detail(), nullptr);
    EXPECT_TRUE(quest(1)->isActive);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Status FROM Quest WHERE Id = 1"), "1");

    // Accepted, the row shows its progress.
    p = openList();
    ASSERT_NE(p, nullptr);
    // Accepting changes the state but not the count: progress 0 of target 1.
    EXPECT_EQ(text(p, "progressText0"), "0/1");
}

TEST_F(QuestScreenTest, ACompletedQuestOpensNothingAndATutorialPageBlocksEveryButton) {
    QuestPopup* p = openList();
    ASSERT_NE(p, nullptr);
    // The handler is called directly, so the result does not depend on where a tap would land.
    p->onButtonPressed(find<ControlButton>(p, "questRow2"));
    EXPECT_EQ(list(), p);
    EXPECT_EQ(detail(), nullptr);

    game->tutorialStep = 39;
    // The screen is made only if there is none yet. After the block its parent keeps it alive,
    // since m->tutorialScreen is set from a plain pointer.
    if (!m->tutorialScreen) {
        auto t = TutorialScreen::create();
        m->addChild(t, Z_TUTORIAL);
        m->tutorialScreen = t.get();
    }
    m->tutorialScreen->addChild(Node::create());  // a page on the screen
    for (const char* name : {"questRow0", "questCollect2", "questClose"}) {
        SCOPED_TRACE(name);
        p->onButtonPressed(find<ControlButton>(p, name));
        EXPECT_EQ(list(), p);
        EXPECT_EQ(detail(), nullptr);
    }
    // The press on questCollect2 was swallowed too, so the reward is still waiting.
    EXPECT_FALSE(quest(3)->isClaimed);

    // A tutorial step with no page on the screen (a new game today) leaves the list usable.
    m->tutorialScreen->removeAllChildren();
    game->tutorialStep = 0;
    Ptr<QuestPopup> keep(p);
    p->onButtonPressed(find<ControlButton>(p, "questClose"));
    EXPECT_EQ(list(), nullptr) << "the player is not stuck in the list";
}

TEST_F(QuestScreenTest, ClosingEitherPopupChangesNoQuest) {
    QuestPopup* p = openList();
    ASSERT_NE(p, nullptr);
    // Needed because p->getParent() is read after the list has closed.
    Ptr<QuestPopup> keep(p);
    tapAt(centreOf(p->closeButton));
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(p->getParent(), nullptr);

    p = openList();
    ASSERT_NE(p, nullptr);
    // Row 3 is quest 4, still only offered, so closing its detail must leave it inactive in memory
    // and at status 0 in the database.
    p->onButtonPressed(find<ControlButton>(p, "questRow3"));
    QuestInfoPopup* d = detail();
    ASSERT_NE(d, nullptr);
    tapAt(centreOf(d->closeButton));
    EXPECT_EQ(detail(), nullptr);
    EXPECT_FALSE(quest(4)->isActive);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Status FROM Quest WHERE Id = 4"), "0");
}

// The target's picture by what its id names, at the size it is shown.
TEST_F(QuestScreenTest, TheDetailPicksTheTargetsPicture) {
    const struct {
        const char* target;
        std::string picture;
        float scale;
    } cases[] = {
        {"tea_factory", Utility::factoryBuildingPath + "tea_factory_1.png", 0.5f},
        {"apple_juice_product", Utility::researchCenterPath + "fruit/apple_juice.png", 0.7f},
        {"statue_rc", Utility::rcBuildingPath + "statue_rc.png", 0.5f},
        {"cottage_res", Utility::resBuildingPath + "cottage_res.png", 0.5f},
        {"fruit_rnd", Utility::rndBuildingPath + "fruit_rnd.png", 0.5f},
        {"", Utility::commonAssetsPath + "coin_icon.png", 3.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Reset on each pass, so that a scale left from the previous case cannot satisfy the check
        // when targetPicture fails to set it.
        float scale = 0;
        EXPECT_EQ(QuestInfoPopup::targetPicture(game, c.target, scale), c.picture);
        EXPECT_FLOAT_EQ(scale, c.scale);
    }
    QuestPopup* p = openList();
    ASSERT_NE(p, nullptr);
    p->onButtonPressed(find<ControlButton>(p, "questRow1"));
    QuestInfoPopup* d = detail();
    ASSERT_NE(d, nullptr);
    auto* pic = find<Sprite>(d->dummyLayer, "targetPicture");
    ASSERT_TRUE(pic && pic->getTexture()) << "the product's picture exists";
    // An accepted quest still opens its detail, but there is nothing left to accept.
    EXPECT_FALSE(d->acceptButton->isVisible()) << "accepted already";
    shoot("quest_detail_product.png");
}
