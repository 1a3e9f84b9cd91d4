// The factory's ring and popups: the shared production/research scene file binds what both
// screens use; the ring's buttons and what each opens or refuses; the assign-workers limits;
// the upgrade's price; starting production and what a refusal leaves alone; paging; and every
// screen drawn into the build folder so that it can be looked at.
#include <filesystem>
#include <set>

#include "FactoryTestSupport.h"
#include "buildings/AssignWorkersPopup.h"
#include "buildings/FactoryInfoPopup.h"
#include "buildings/ProductionPopup.h"
#include "buildings/UpgradePopup.h"
#include "eng/SceneReader.h"
#include "eng/Texture.h"
#include "ui/BoxStrip.h"
#include "ui/ShopPopup.h"

using namespace eng;

namespace {

// Collects every member the scene file hands to its root.
class MemberList : public Layer, public MemberAssigner, public SelectorResolver {
public:
    // Answers only the one selector name that the scene file is expected to use. Any other name
    // gets no handler. The handler records the tag of the pressed button.
    std::function<void(ControlButton*)> onResolveControlSelector(const std::string& selector) override {
        if (selector != "onButtonPressed") return nullptr;
        return [this](ControlButton* b) { pressed.push_back(b->getTag()); };
    }
    std::vector<int> pressed;
    // Accepts whatever name comes and notes its node, so the test can compare what the file offers
    // with what the screens need. If a name came twice, the last node would be kept.
    bool onAssignMember(Node*, const std::string& name, Node* node) override {
        members[name] = node;
        return true;
    }
    // Plain pointers into the scene, usable only while the root node is held.
    std::map<std::string, Node*> members;
};

// Where the pictures of the screens go: beside the test program in the build folder, for a
// person to look at, wherever it is run from.
std::string shotPath(const std::string& name) {
    // The folder is found through the running program's own path, so the working directory does
    // not matter. If that link cannot be read, the error code is set and the current directory is
    // used instead. Creating a folder that already exists is no error.
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path dir = (ec ? std::filesystem::current_path() : exe.parent_path()) / "screenshots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Needs only the game and the scene file, with no factory on a map.
class FactoryPopupSceneTest : public GameFixture {};

TEST_F(FactoryPopupSceneTest, TheSharedSceneFileHasWhatBothScreensBind) {
    if (!haveBuiltDatabase()) GTEST_SKIP() << "needs the built assets";
    SceneReader reader;
    // MemberList stands in for the real popup class under the name the file gives its root, so the
    // reader hands it each named node, and no popup code runs.
    reader.registerClass("FactoryPopup", [] { return Ptr<Node>(new MemberList()); });
    Ptr<Node> root = reader.readNodeGraphFromFile("factory_popup.ccbi");
    ASSERT_NE(root, nullptr) << reader.lastError();
    auto* list = dynamic_cast<MemberList*>(root.get());
    ASSERT_NE(list, nullptr);
    for (const char* name : {"mainLayer", "titalText", "workerCountText", "workerLabel", "rawMaterialCountText",
                             "rawMaterialLabel", "factoryInfoLabel", "workerLayer", "rawMaterialLayer", "dummyLayer",
                             "buyMaterialButton", "previousButton", "nextButton", "closeButton"})
        EXPECT_TRUE(list->members.count(name)) << name;
    Node* mainLayer = list->members["mainLayer"];
    ASSERT_NE(mainLayer, nullptr);
    // The popup puts its strip of products into this layer and finds it by tag, not by name, so
    // the tag is as much a part of the file's contract as the names are.
    EXPECT_NE(mainLayer->getChildByTag(101), nullptr) << "no layer for the swipe strip";
    // The research screen hides these two: the worker and material texts must go with them.
    for (const char* name : {"workerLabel", "workerCountText"})
        EXPECT_EQ(list->members[name]->getParent(), list->members["workerLayer"]) << name;
    for (const char* name : {"rawMaterialLabel", "rawMaterialCountText", "buyMaterialButton"})
        EXPECT_EQ(list->members[name]->getParent(), list->members["rawMaterialLayer"]) << name;
    // A set keeps equal values once, so two buttons sharing a tag would leave fewer than five
    // entries and fail the comparison. The tags have to differ because one handler serves all the
    // buttons and tells them apart by tag.
    std::set<int> tags;
    for (const char* name : {"buyMaterialButton", "materialIconButton", "previousButton", "nextButton", "closeButton"})
        tags.insert(list->members[name]->getTag());
    EXPECT_EQ(tags, (std::set<int>{5, 6, 10, 20, 100}));
    // The text after << is built only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(reader.lastWarnings().empty()) << reader.lastWarnings().front();
}

// ---------------------------------------------------------------- on the map

class FactoryPopupTest : public FactoryFixture {
protected:
    // The base SetUp comes first because it makes the game that the rest fills in. Skipping here
    // leaves out the test body too. The player starts with 100 free workers and plenty of money,
    // so that a test meets only the refusal it sets up itself.
    void SetUp() override {
        FactoryFixture::SetUp();
        if (!haveBuiltDatabase()) GTEST_SKIP() << "needs the built scene files and art";
        game->gameText["assignworkers_title"] = "Assign Workers";
        game->gameText["factory_info_level"] = "Level";
        game->gameText["factory_info_worker_capacity"] = "Worker capacity";
        game->gameText["factory_info_assigned_workers"] = "Assigned workers";
        game->gameText["factory_info_trained_workers"] = "Trained workers";
        game->setAssignedWorkersCount(0, 100);
        game->setPlayerCoins(5000);
        game->setPlayerBankMoney(50);
        game->setPlayerConmat(100);
    }
    // A node of the open popup, or of the scene, by its name.
    template <class T = Node>
    T* named(const std::string& name) {
        // Gives null both when no node has the name and when the node is of another type than the
        // one asked for.
        return dynamic_cast<T*>(main->findByName(name));
    }
    // Popups use ControlButtons and the ring uses menu items, so both kinds are tried. The button
    // is activated directly, without a touch at its position; a name that fits neither kind fails
    // the test.
    void pressNamed(const std::string& name) {
        if (auto* b = named<ControlButton>(name)) {
            b->activate();
            return;
        }
        auto* item = named<MenuItemImage>(name);
        ASSERT_NE(item, nullptr) << name;
        item->activate();
    }
    FactoryActions* openRing(Factory* f) {
        // Goes through the factory's tap handler, so the result is null when the tap is answered
        // with a notice instead of a ring.
        f->singleTapHadler();
        return dynamic_cast<FactoryActions*>(game->openActionRing);
    }
    // A factory with its research centre, connected, and material in stock.
    Factory* readyFactory(int assigned = 3, int trained = 0) {
        // Meets the conditions for starting a batch: a research centre of the same line, workers,
        // a connection and material. The stock is put into the table and into memory, since the
        // tests compare both.
        Factory* f = factoryAt(Vec2(45, 45), 101, assigned);
        f->trainedWorkers = trained;
        other(ResearchCenter::create(), "tea_rnd", Vec2(30, 30), 102);
        connect();
        sqliteExec("INSERT INTO ProductionMaterial (FactoryId, ProductionMaterialCount) VALUES ('tea_factory', 5)");
        game->productionMaterial["tea_factory"] = 5;
        return f;
    }
    ProductionPopup* openProduction(Factory* f) {
        game->showPopUp(PRODUCTION_POPUP, f->buildingType, f->uid);
        return dynamic_cast<ProductionPopup*>(game->popupFor(PRODUCTION_POPUP));
    }
    // The camera over the factory at (45, 45), whose picture rises over the tiles behind it.
    void lookAtFactory() { world->setPanToTile(Vec2(41, 41)); }
    void shoot(const std::string& name) {
        // A frame is run first so that the picture shows the changes made since the last one.
        director->stepFrame(true);
        std::string err;
        EXPECT_TRUE(director->getBackend()->saveScreenshot(shotPath(name), err)) << err;
    }
    // What a refused action must leave alone.
    std::string ledger() {
        // Puts money, material and state into one string, so a single comparison before and after
        // covers them all. The material appears twice, from memory and from the table, to catch a
        // change made to only one of them.
        return std::to_string(game->getPlayerCoins()) + " coins, " + std::to_string(game->getPlayerBankMoney()) +
               " BM, " + std::to_string(game->productionMaterial["tea_factory"]) + " material, " +
               sqlOne(workingCopy(), "SELECT ProductionMaterialCount FROM ProductionMaterial") + " stored, state " +
               column(101, "State");
    }
};

// Two separate limits: upgrading is off at level 5, and assigning is off at 50 workers. The cases
// lie on both sides of each: level 4 with 49 workers has both buttons on, level 5 with 50 has both
// off, and the other two switch off one at a time.
TEST_F(FactoryPopupTest, TheRingsButtonsAreEnabledByLevelAndAssignedWorkers) {
    connect();
    const struct {
        int level, assigned;
        bool upgrade, assign;
    } cases[] = {{1, 0, true, true}, {4, 49, true, true}, {5, 10, false, true}, {2, 50, true, false}, {5, 50, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.assigned) + " assigned");
        Factory* f = factoryAt(Vec2(45, 45), 101, c.assigned, c.level);
        FactoryActions* ring = openRing(f);
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->upgradeItem->isEnabled(), c.upgrade);
        EXPECT_EQ(ring->assignItem->isEnabled(), c.assign);
        // Production, training, information and closing depend on neither limit. What they may
        // refuse is said when they are pressed.
        for (MenuItemImage* always : {ring->productionItem, ring->trainItem, ring->infoItem, ring->closeItem})
            EXPECT_TRUE(always->isEnabled());
        for (const char* name : {"ringProduction", "ringUpgrade", "ringAssign", "ringTrain", "ringInfo", "ringClose"})
            EXPECT_NE(ring->findByName(name), nullptr) << name;
        pressNamed("ringClose");
        EXPECT_EQ(game->openActionRing, nullptr);
        EXPECT_EQ(ring->getParent(), nullptr);
        Ptr<Factory> keep(f);
        // Clears the tile and the UID, because the next case builds its factory at the same place
        // under the same number.
        f->demolishCallBack();
    }
}

// The same point is tapped twice, once with a popup over the ring and once without, so only the
// order in which touches are offered can make the difference.
TEST_F(FactoryPopupTest, ARingButtonTakesATapBeforeTheMapAndAPopupBeforeTheRing) {
    Factory* f = readyFactory();
    FactoryActions* ring = openRing(f);
    ASSERT_NE(ring, nullptr);
    // The middle of the button in world coordinates, worked out once and used for both taps.
    const Vec2 at = ring->infoItem->convertToWorldSpace(
        Vec2(ring->infoItem->getContentSize().width / 2, ring->infoItem->getContentSize().height / 2));
    // With a popup open the tap is the popup's: the ring stays and opens nothing.
    game->showPopUp(SHOP_POPUP);
    ASSERT_NE(game->popupFor(SHOP_POPUP), nullptr);
    tapAt(at);
    stepFrames(1);
    EXPECT_EQ(game->popupFor(INFO_POPUP), nullptr);
    EXPECT_EQ(game->openActionRing, ring);
    // hidePopUp() takes no argument, so the popup to close is named through currentPopup first.
    game->currentPopup = SHOP_POPUP;
    game->hidePopUp();
    stepFrames(1);
    tapAt(at);
    stepFrames(1);
    EXPECT_NE(game->popupFor(INFO_POPUP), nullptr) << "the ring's button took the tap";
    EXPECT_EQ(game->openActionRing, nullptr);
}

TEST_F(FactoryPopupTest, TheRingsActionsOpenTheirPopupOrSayWhyNot) {
    // With no workers and no research centre, two reasons for a refusal hold at once in the first
    // step. The notice expected there fixes which one is reported first.
    Factory* f = factoryAt(Vec2(45, 45), 101, 0);
    connect();
    // A step changes the situation with `before`, presses a ring button and names the notice or
    // the popup that must follow. An empty notice is not checked.
    struct Step {
        const char* what;
        const char* button;
        std::function<void()> before;
        std::string notice;
        PopUpTypes opens;
        bool buttonOff = false;
    };
    // Set by the step with everyone trained and used by the two after it, through capture by
    // reference. The steps build on each other, so they have to keep their order.
    TrainingCenter* centre = nullptr;
    const Step steps[] = {
        {"production without a research centre", "ringProduction", [] {}, "No research centre", NO_POPUP},
        {"production without workers", "ringProduction",
         [&] { other(ResearchCenter::create(), "tea_rnd", Vec2(30, 30), 102); }, "No workers", NO_POPUP},
        {"production", "ringProduction", [&] { f->assignedWorkers = 20; }, "", PRODUCTION_POPUP},
        {"training without a centre", "ringTrain", [] {}, "No training centre", NO_POPUP},
        {"training with everyone trained", "ringTrain",
         [&] {
             // 20 trained out of 20 assigned leaves nobody to train.
             centre = other(TrainingCenter::create(), "tea_training", Vec2(30, 60), 103);
             f->trainedWorkers = 20;
         },
         "All trained", NO_POPUP},
        {"training while the centre is busy", "ringTrain",
         [&] {
             // Ten untrained workers remain, so the busy centre is the only reason left to refuse.
             f->trainedWorkers = 10;
             centre->state = TRAINING_PROGRESS;
         },
         "Centre busy", NO_POPUP},
        {"training", "ringTrain", [&] { centre->state = CONSTRUCTED; }, "", TRAIN_WORKERS_POPUP},
        {"assigning with fewer than ten free", "ringAssign", [&] { game->setAssignedWorkersCount(91, 100); },
         "Build a house", NO_POPUP},
        {"assigning", "ringAssign", [&] { game->setAssignedWorkersCount(20, 100); }, "", ASSIGN_WORKERS_POPUP},
        {"upgrading at the top level", "ringUpgrade", [&] { f->level = 5; }, "At the top level", NO_POPUP, true},
        {"upgrading", "ringUpgrade", [&] { f->level = 2; }, "", UPGRADE_POPUP},
        {"information", "ringInfo", [] {}, "", INFO_POPUP},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.before();
        // Replaces the notice of the step before, which could otherwise pass for the one expected
        // now.
        main->feedback->showFeedback("-");
        FactoryActions* ring = openRing(f);
        ASSERT_NE(ring, nullptr);
        auto* item = dynamic_cast<MenuItemImage*>(ring->findByName(s.button));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->isEnabled(), !s.buttonOff);
        if (s.buttonOff)
            ring->showUpgradePopup();  // the ring greys it, and the action still refuses
        else
            pressNamed(s.button);
        // Holds for refusals as well as for successes. It also lets the next step's tap open a
        // fresh ring for the changed factory.
        EXPECT_EQ(game->openActionRing, nullptr) << "every action closes the ring";
        if (!s.notice.empty()) {
            EXPECT_EQ(noticeText(), s.notice);
        }
        const std::vector<PopUpTypes> open = game->openPopups();
        if (s.opens == NO_POPUP) {
            EXPECT_TRUE(open.empty());
        } else {
            ASSERT_EQ(open.size(), 1u);
            EXPECT_EQ(open[0], s.opens);
            // Closed again so that the next step starts with no popup open and its list can be
            // expected to hold exactly one.
            game->currentPopup = s.opens;
            game->hidePopUp();
        }
    }
}

// All the values shown come from the factory named by the UID. Level, assigned and trained workers
// are set to different numbers (3, 20 and 10), so a label showing the wrong one is noticed.
TEST_F(FactoryPopupTest, TheInfoPopupShowsTheLevelAsStarsAndTheWorkers) {
    Factory* f = factoryAt(Vec2(45, 45), 101, 20, 3);
    f->trainedWorkers = 10;
    game->showPopUp(INFO_POPUP, f->buildingType, f->uid);
    auto* p = dynamic_cast<FactoryInfoPopup*>(game->popupFor(INFO_POPUP));
    ASSERT_NE(p, nullptr);
    int shown = 0;
    // The visible stars are counted, skipping any that are null; level 3 must light exactly three.
    for (Node* s : p->stars) shown += s && s->isVisible();
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(p->titalText->getString(), "Tea Factory");
    EXPECT_EQ(p->workerCapacityValue->getString(), std::to_string(f->workerCapacity));
    EXPECT_EQ(p->assignWorkersValue->getString(), "20");
    EXPECT_EQ(p->trainWorkersValue->getString(), "10");
    EXPECT_EQ(p->levelText->getString(), "Level");
    shoot("info_popup.png");
    pressNamed("infoCloseButton");
    EXPECT_EQ(game->popupFor(INFO_POPUP), nullptr);
}

// At level 2 the limit is 20 workers. With 10 already there, just one more group of ten fits, so
// the first press counts and the second is refused with the advice to upgrade.
TEST_F(FactoryPopupTest, AFactoryTakesTenWorkersALevelAndTheAssignmentIsSaved) {
    Factory* f = factoryAt(Vec2(45, 45), 101, 10, 2);
    // The total of assigned workers is also kept in PlayerHUD, and this row is there for the
    // assignment to update.
    sqliteExec("INSERT INTO PlayerHUD (Level, Coins, XP, BMCash, Conmat, TotalWorkers, AssignedWorkers) VALUES "
               "(1, 0, 0, 0, 0, 100, 10)");
    game->setAssignedWorkersCount(10, 100);
    game->showPopUp(ASSIGN_WORKERS_POPUP, f->buildingType, f->uid);
    auto* p = dynamic_cast<AssignWorkersPopup*>(game->popupFor(ASSIGN_WORKERS_POPUP));
    ASSERT_NE(p, nullptr);
    // The number is what would be added, not what the factory already has, so it starts at 0 in
    // spite of the 10 assigned.
    EXPECT_EQ(p->noText->getString(), "0");
    pressNamed("assignPlusButton");
    EXPECT_EQ(p->noText->getString(), "10");
    EXPECT_TRUE(p->fillBars[0]->isVisible());
    shoot("assign_workers_popup.png");
    pressNamed("assignPlusButton");
    EXPECT_EQ(noticeText(), "Upgrade to assign more");
    EXPECT_EQ(p->groups, 1);
    EXPECT_FALSE(p->fillBars[1]->isVisible());
    // One group is chosen and minus is pressed twice: the second press has to stop at 0 and not go
    // to -1.
    pressNamed("assignMinusButton");
    pressNamed("assignMinusButton");
    EXPECT_EQ(p->groups, 0);
    pressNamed("assignPlusButton");
    // Nothing changes until this button. Then 10 + 10 = 20 goes to the factory and to the player's
    // total, leaving 100 - 20 = 80 free, and both tables are written.
    pressNamed("assignButton");
    EXPECT_EQ(game->popupFor(ASSIGN_WORKERS_POPUP), nullptr);
    EXPECT_EQ(f->assignedWorkers, 20);
    EXPECT_EQ(game->getAssignedWorkers(), 20);
    EXPECT_EQ(game->getAvailableWorkers(), 80);
    EXPECT_EQ(column(101, "AssignedWorkers"), "20");
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT AssignedWorkers FROM PlayerHUD"), "20");
}

// 100 - 85 leaves 15 free, enough for one group but not for two. Level 3 would allow 30 workers,
// so the refusal can come only from the free workers, not from the factory's own limit.
TEST_F(FactoryPopupTest, FewerThanTenFreeWorkersCannotBeAssigned) {
    Factory* f = factoryAt(Vec2(45, 45), 101, 0, 3);
    game->setAssignedWorkersCount(85, 100);
    game->showPopUp(ASSIGN_WORKERS_POPUP, f->buildingType, f->uid);
    auto* p = dynamic_cast<AssignWorkersPopup*>(game->popupFor(ASSIGN_WORKERS_POPUP));
    ASSERT_NE(p, nullptr);
    pressNamed("assignPlusButton");
    EXPECT_EQ(p->groups, 1);
    pressNamed("assignPlusButton");
    EXPECT_EQ(noticeText(), "Not enough free workers");
    EXPECT_EQ(p->groups, 1);
}

TEST_F(FactoryPopupTest, TheUpgradeCostsCoinsAndMaterialAndIsRefusedWithoutEither) {
    // Set before the factory is made, so that the price below does not rest on the cost in the
    // shared fixture.
    record->cost = 1500;
    Factory* f = factoryAt(Vec2(45, 45), 101, 0, 2);
    // Opened anew for each attempt: every button closes the popup, and whether the upgrade button
    // is on is settled from the coins when it opens.
    auto open = [&] {
        game->showPopUp(UPGRADE_POPUP, f->buildingType, f->uid);
        return dynamic_cast<UpgradePopup*>(game->popupFor(UPGRADE_POPUP));
    };
    UpgradePopup* p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->coinPrice, 750) << "1500 coins at 50 %";
    // The factory is at level 2: 2 * 5 + 4 = 14. The labels after this show the next level
    // instead, 3, with room for 3 * 10 = 30 workers.
    EXPECT_EQ(p->conmatPrice, 14) << "5 a level and the shop's 4";
    EXPECT_EQ(p->costText->getString(), "750");
    ASSERT_NE(p->conmatText, nullptr);
    EXPECT_EQ(p->conmatText->getString(), "14");
    EXPECT_EQ(p->levelText->getString(), "3");
    EXPECT_EQ(p->workerCountTxt->getString(), "30");
    EXPECT_NE(p->nextPicture, nullptr);
    EXPECT_TRUE(p->upgradeButton->isEnabled());
    shoot("upgrade_popup.png");

    // One short of 14. The coins would be enough, so their staying at 5000 shows that both prices
    // are checked before either is taken.
    game->setPlayerConmat(13);
    pressNamed("upgradeButton");
    EXPECT_EQ(noticeText(), "Not enough construction material");
    EXPECT_EQ(f->state, CONSTRUCTED);
    EXPECT_EQ(game->getPlayerCoins(), 5000);
    EXPECT_EQ(game->getPlayerConmat(), 13);
    EXPECT_EQ(game->popupFor(UPGRADE_POPUP), nullptr) << "every button closes it";

    // One coin short of 750. Material is still short as well, yet the notice speaks of the coins,
    // so they are checked first.
    game->setPlayerCoins(749);
    p = open();
    EXPECT_FALSE(p->upgradeButton->isEnabled());
    // The handler is called directly because the button is off; it has to refuse by itself and not
    // rely on the button's state.
    p->onButtonPressed(p->upgradeButton);
    EXPECT_EQ(noticeText(), "Not enough coins");
    EXPECT_EQ(f->state, CONSTRUCTED);

    // Enough of both now: 800 - 750 leaves 50 coins and 20 - 14 leaves 6 material, and the
    // experience goes up with the start of the upgrade, not with its end.
    game->setPlayerCoins(800);
    game->setPlayerConmat(20);
    game->upgradeXP = 30;
    const int xp = game->getPlayerXP();
    p = open();
    pressNamed("upgradeButton");
    EXPECT_EQ(f->state, UPGRADING);
    EXPECT_EQ(game->getPlayerCoins(), 50);
    EXPECT_EQ(game->getPlayerConmat(), 6);
    EXPECT_EQ(game->getPlayerXP(), xp + 30);
    lookAtFactory();
    stepSeconds(4);  // the refusal notices have gone
    shoot("factory_upgrading.png");
}

// With a million coins the price cannot be the reason, so only the level can switch the button
// off. The handler is then called directly and must leave level, state and coins alone.
TEST_F(FactoryPopupTest, AtTheTopLevelTheUpgradeButtonIsOffWhateverTheCoins) {
    Factory* f = factoryAt(Vec2(45, 45), 101, 0, 5);
    game->setPlayerCoins(1000000);
    game->showPopUp(UPGRADE_POPUP, f->buildingType, f->uid);
    auto* p = dynamic_cast<UpgradePopup*>(game->popupFor(UPGRADE_POPUP));
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->upgradeButton->isEnabled());
    p->onButtonPressed(p->upgradeButton);
    EXPECT_EQ(f->level, 5);
    EXPECT_EQ(f->state, CONSTRUCTED);
    EXPECT_EQ(game->getPlayerCoins(), 1000000);
}

// The worker text is assigned over capacity, 3 of 10 at level 1. The coin price is worked out when
// the popup opens: 10 for each of the 3 assigned workers makes 30.
TEST_F(FactoryPopupTest, TheProductionPopupShowsTheFactoryAndItsProducts) {
    Factory* f = readyFactory(3);
    ProductionPopup* p = openProduction(f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->titalText->getString(), "Tea Factory");
    EXPECT_EQ(p->workerCountText->getString(), "3/10");
    EXPECT_EQ(p->rawMaterialCountText->getString(), "5");
    EXPECT_EQ(p->factoryInfoLabel->getString(), "Workers make one unit each");
    ASSERT_EQ(p->products.size(), 2u);
    ASSERT_EQ(p->strip->boxes().size(), 2u);
    auto* price = named<Label>("coinPrice0");
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getString(), "30") << "10 coins per assigned worker";
    EXPECT_NE(named("bmButton1"), nullptr);
    shoot("production_popup.png");
}

TEST_F(FactoryPopupTest, AProductNotResearchedShowsGreyWithoutPrices) {
    // Changed before the popup opens, since its boxes are built from the product list. Index 1 is
    // the second product, hence the 1 at the end of the node names below.
    game->products[1].researched = false;
    Factory* f = readyFactory(3);
    ProductionPopup* p = openProduction(f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(named("coinButton1"), nullptr);
    auto* text = named<Label>("notResearched1");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Not researched");
    auto* box = named<ControlButton>("productBox1");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEnabled());
    // The grey look is the background of the disabled state. The texture cache gives the same
    // texture for the same path, so comparing pointers is enough to know which picture is used.
    Scale9Sprite* grey = box->getBackgroundForState(ControlState::Disabled);
    ASSERT_TRUE(grey && grey->getSpriteFrame());
    EXPECT_EQ(grey->getSpriteFrame()->getTexture(),
              TextureCache::getInstance()->addImage(Utility::researchCenterPath + "small_box2.png"));
    shoot("production_popup_not_researched.png");
}

// Assigned and trained workers count for different things: the 3 assigned set the price at 30
// coins, and the 25 trained shorten the time by two tens. Two units of material are used, 5 - 2 =
// 3, and BM cash stays untouched.
TEST_F(FactoryPopupTest, ABatchBoughtWithCoinsCostsThePricePerWorkerAndTakesItsMaterial) {
    Factory* f = readyFactory(3, 25);
    ProductionPopup* p = openProduction(f);
    ASSERT_NE(p, nullptr);
    pressNamed("coinButton0");
    EXPECT_EQ(game->popupFor(PRODUCTION_POPUP), nullptr);
    EXPECT_EQ(game->getPlayerCoins(), 5000 - 30);
    EXPECT_EQ(game->getPlayerBankMoney(), 50);
    EXPECT_EQ(game->productionMaterial["tea_factory"], 3);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT ProductionMaterialCount FROM ProductionMaterial"), "3");
    EXPECT_EQ(f->state, PRODUCTION_PROGRESS);
    ASSERT_EQ(f->batches.size(), 1u);
    EXPECT_EQ(f->batches[0]->productionTime, 76) << "100 s less 24 s for 25 trained workers";
    EXPECT_EQ(f->batches[0]->speedUpCost, 3);
    EXPECT_EQ(column(101, "State"), "PRODUCTION_PROGRESS");
    stepSeconds(3.02);
    lookAtFactory();
    shoot("factory_producing.png");
    // Pays the batch's speed-up price of 3 from the 50 BM cash, so the finished picture does not
    // need the full 76 s to pass.
    f->speedUpPressed();
    stepSeconds(1);
    EXPECT_EQ(f->state, PRODUCTION_COMPLETED);
    stepSeconds(0.3);
    shoot("factory_finished.png");
}

// The BM price is charged once for the batch, not per worker: with three workers 50 - 5 leaves 45.
// Button 1 belongs to the second product, so the product id also shows that the press started the
// right one.
TEST_F(FactoryPopupTest, ABatchBoughtWithBMCashCostsItsBMPrice) {
    Factory* f = readyFactory(3);
    ASSERT_NE(openProduction(f), nullptr);
    pressNamed("bmButton1");
    EXPECT_EQ(game->getPlayerBankMoney(), 45);
    EXPECT_EQ(game->getPlayerCoins(), 5000);
    ASSERT_EQ(f->batches.size(), 1u);
    EXPECT_EQ(f->batches[0]->productId, "masala_chai_product");
}

// Each case lacks one thing only: 29 coins against a price of 30, 4 BM cash, or 1 unit of material
// against the 2 needed.
TEST_F(FactoryPopupTest, ARefusedStartChangesNothing) {
    struct Case {
        const char* what;
        std::function<void()> set;
        const char* button;
        std::string notice;
    };
    const Case cases[] = {
        {"too few coins", [this] { game->setPlayerCoins(29); }, "coinButton0", "Not enough money"},
        {"too little BM cash", [this] { game->setPlayerBankMoney(4); }, "bmButton0", "Not enough money"},
        {"material below what a batch takes", [this] {
             // Set in the table and in memory alike, because ledger() reads both and a difference
             // between them would confuse the comparison.
             sqliteExec("UPDATE ProductionMaterial SET ProductionMaterialCount = 1");
             game->productionMaterial["tea_factory"] = 1;
         },
         "coinButton0", "Buy material to produce"},
    };
    Factory* f = readyFactory(3);
    game->gameText["commodity_no_money"] = "Not enough money";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        // Taken after the shortage is set up and before the press, so that only the refused action
        // lies between the two readings. In the material case the coins suffice, so money taken
        // before the material check would show here.
        const std::string before = ledger();
        ASSERT_NE(openProduction(f), nullptr);
        main->feedback->showFeedback("-");
        pressNamed(c.button);
        EXPECT_EQ(noticeText(), c.notice);
        EXPECT_EQ(ledger(), before);
        EXPECT_TRUE(f->batches.empty());
        // A refusal may leave the popup open or have closed it; the next case needs it closed
        // either way.
        if (game->popupFor(PRODUCTION_POPUP)) {
            game->currentPopup = PRODUCTION_POPUP;
            game->hidePopUp();
        }
        // Puts back the money that this case took away, so that the next one fails for its own
        // reason.
        game->setPlayerCoins(5000);
        game->setPlayerBankMoney(50);
    }
}

// The running batch is of the first product, so box 0 locks both its price buttons and counts
// down, while box 1 keeps its buttons and its fixed time.
TEST_F(FactoryPopupTest, WhileABatchRunsItsBoxCountsDownAndThePopupCanSpeedItUp) {
    Factory* f = readyFactory(3);
    f->startProductionSession(session(f, 90));
    ProductionPopup* p = openProduction(f);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->checkIfUnderProduction(0));
    EXPECT_FALSE(p->checkIfUnderProduction(1));
    EXPECT_FALSE(named<ControlButton>("coinButton0")->isEnabled());
    EXPECT_FALSE(named<ControlButton>("bmButton0")->isEnabled());
    EXPECT_TRUE(named<ControlButton>("coinButton1")->isEnabled());
    stepSeconds(5.02);
    // Five ticks of the 90 s have passed, which leaves 85.
    EXPECT_EQ(named<Label>("countdown0")->getString(), Utility::convertToTime(85));
    EXPECT_EQ(named<Label>("countdown1")->getString(), Utility::convertToTime(60)) << "the other shows its batch time";

    // One short of the price of 3. After that, 10 - 3 leaves 7, and the popup closes itself on
    // success.
    game->setPlayerBankMoney(2);
    p->speedupProduction();
    EXPECT_EQ(game->getPlayerBankMoney(), 2);
    EXPECT_EQ(game->popupFor(PRODUCTION_POPUP), p) << "too little BM cash: nothing happens";
    game->setPlayerBankMoney(10);
    p->speedupProduction();
    EXPECT_EQ(game->getPlayerBankMoney(), 7);
    EXPECT_EQ(game->popupFor(PRODUCTION_POPUP), nullptr);
    stepSeconds(1);
    EXPECT_EQ(f->state, PRODUCTION_COMPLETED);
}

// Two of the four products are visible at a time, so the first visible index can go only from 0 to
// 4 - 2 = 2. Pressing further at either end has to leave it where it is.
TEST_F(FactoryPopupTest, PagingStopsAtTheFirstAndTheLastPairOfProducts) {
    // Added before the popup opens, because it takes its list of products then.
    product("iced_tea_product", 80, "Iced Tea", "iced_tea.png");
    product("black_tea_product", 90, "Black Tea", "black_tea.png");
    Factory* f = readyFactory(3);
    ProductionPopup* p = openProduction(f);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->products.size(), 4u);
    // Box tags count from 1 while firstVisible() counts from 0, so index 1 shows the boxes tagged
    // 2 and 3.
    auto shownIds = [&] {
        std::vector<int> tags;
        for (Node* b : p->strip->boxes()) tags.push_back(b->getTag());
        return tags;
    };
    pressNamed("previousButton");
    stepSeconds(0.3);
    EXPECT_EQ(p->firstVisible(), 0) << "nothing before the first";
    pressNamed("nextButton");
    EXPECT_TRUE(p->isPaging());
    // A move takes a moment, and the 0.3 s steps let it end. If this second press were accepted or
    // kept for later, the strip would end at 2 instead of 1.
    pressNamed("nextButton");  // refused while the first move runs
    stepSeconds(0.3);
    EXPECT_EQ(p->firstVisible(), 1);
    EXPECT_EQ(shownIds(), (std::vector<int>{2, 3}));
    // A swipe moves the strip one product, as the buttons do: 3 goes on to the next one, and the 2
    // used further down goes back.
    p->swipeCallBack(3);
    stepSeconds(0.3);
    EXPECT_EQ(p->firstVisible(), 2);
    EXPECT_EQ(shownIds(), (std::vector<int>{3, 4}));
    shoot("production_popup_last_page.png");
    pressNamed("nextButton");
    stepSeconds(0.3);
    EXPECT_EQ(p->firstVisible(), 2) << "products 3 and 4 are the last pair";
    // Back from 2 to 1 by swipe, then from 1 to 0 by button, so both ways of paging work from the
    // same position.
    p->swipeCallBack(2);
    stepSeconds(0.3);
    pressNamed("previousButton");
    stepSeconds(0.3);
    EXPECT_EQ(p->firstVisible(), 0);
    EXPECT_EQ(shownIds(), (std::vector<int>{1, 2}));
}

TEST_F(FactoryPopupTest, TheMaterialButtonsOpenTheShopOnItsMaterialPage) {
    Factory* f = readyFactory(3);
    ASSERT_NE(openProduction(f), nullptr);
    // The shop takes the place of the production popup and opens directly on the page that sells
    // the material, not on another tab.
    pressNamed("buyMaterialButton");
    EXPECT_EQ(game->popupFor(PRODUCTION_POPUP), nullptr);
    auto* shop = dynamic_cast<ShopPopup*>(game->popupFor(SHOP_POPUP));
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->tabKind, ShopPopup::TAB_MATERIAL);
}

// Checks only that the ring opens; the rest is the picture, with the camera moved first so that
// the factory and the ring around it are in view.
TEST_F(FactoryPopupTest, TheRingOnTheMap) {
    Factory* f = readyFactory(3);
    lookAtFactory();
    ASSERT_NE(openRing(f), nullptr);
    shoot("factory_ring.png");
}

}  // namespace
