// The second-zone tutorial on the game as the program runs it: started by closing the level-up
// to the zone's level, led by its own buttons into the west zone, ended by OK, stored as it goes,
// and holding every tap off the HUD and the map while it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "GameFixture.h"
#include "app/MainClass.h"
#include "buildings/Building.h"
#include "eng/Director.h"
#include "eng/Touch.h"
#include "eng/Widgets.h"
#include "tutorial/TutorialLayer.h"
#include "app/GameObjects.h"
#include "ui/Hud.h"
#include "ui/LevelUpPopup.h"
#include "world/Grid.h"
#include "world/World.h"

using namespace eng;

namespace {

class NewZoneTutorialTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!haveBuiltDatabase()) GTEST_SKIP() << "needs the built database, scene files and art";
        // A first start makes the save; the player then stands past the first-run tutorial,
        // two levels below the west zone's.
        play();
        shutDownGame();
        const std::string zoneLevel = sqlOne(workingCopy(), "SELECT Level FROM UnlockTable WHERE Type = 'zone'");
        const std::string start = std::to_string(std::stoi(zoneLevel) - 2);
        sqlExec(workingCopy(), "UPDATE FreeCash SET Value = '40' WHERE FreeCashId = 'tutorialInProgress';"
                               "UPDATE PlayerHUD SET Level = " + start + ", XP = " +
                                   sqlOne(workingCopy(), "SELECT XP FROM LevelUpData WHERE Level = " + start) +
                                   ", Coins = 4321, BMCash = 77");
        g = play();
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->tutorialStep, 40);
        ASSERT_EQ(g->getPlayerLevel(), std::stoi(start));
        ASSERT_EQ(g->zoneUnlockLevel, std::stoi(zoneLevel));
    }

    GameClass* play() {
        MainClass* m = launch();
        m->onMenuPlayButtonPressed();
        stepFrames(61);
        return m->game;
    }
    // One level more, as experience earned gives it, and the level-up popup closed by its OK.
    void levelUpAndClose() {
        g->setPlayerXP(g->nextLevelData.xp);
        auto* popup = dynamic_cast<LevelUpPopup*>(g->popupFor(LEVELUP_POPUP));
        ASSERT_NE(popup, nullptr) << "no level-up popup at level " << g->getPlayerLevel();
        EXPECT_EQ(main()->tutorialLayer, nullptr) << "the tutorial must wait for the popup to close";
        Ptr<LevelUpPopup> keep(popup);
        auto* ok = dynamic_cast<ControlButton*>(popup->findByName("close_button"));
        ASSERT_NE(ok, nullptr);
        ok->activate();
        stepFrames(1);
    }
    TutorialLayer* overlay() { return main()->tutorialLayer; }
    Node* part(const std::string& name) {
        return overlay() ? overlay()->findByName(name) : nullptr;
    }
    void press(const std::string& name) {
        auto* b = dynamic_cast<ControlButton*>(part(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isVisible()) << name;
        tapAt(centreOf(b));
    }
    std::string label(const std::string& name) {
        auto* l = dynamic_cast<Label*>(part(name));
        return l && l->isVisible() ? l->getString() : std::string("<hidden>");
    }
    std::string storedStep() {
        return sqlOne(workingCopy(), "SELECT Value FROM FreeCash WHERE FreeCashId = 'tutorialInProgress'");
    }
    void tapAt(Vec2 p) {
        auto* d = director->getTouchDispatcher();
        d->touchesBegan({{1, p}});
        stepFrames(1);
        d->touchesEnded({{1, p}});
        stepFrames(1);
    }
    static Vec2 centreOf(Node* n) {
        Rect r = n->getWorldBoundingBox();
        return Vec2(r.getMidX(), r.getMidY());
    }
    // A finger drawn across the middle of the screen, a frame a step.
    void dragMap() {
        auto* d = director->getTouchDispatcher();
        d->touchesBegan({{1, Vec2(700, 400)}});
        stepFrames(1);
        for (int i = 1; i <= 10; ++i) {
            d->touchesMoved({{1, Vec2(700 - 20 * i, 400 - 10 * i)}});
            stepFrames(1);
        }
        d->touchesEnded({{1, Vec2(500, 300)}});
        stepFrames(1);
    }
    bool overlayOnScene() {
        for (const Ptr<Node>& child : main()->getChildren())
            if (child->getName() == "tutorialLayer") return true;
        return false;
    }

    GameClass* g = nullptr;
};

TEST_F(NewZoneTutorialTest, OnlyTheLevelUpToTheZonesLevelStartsItAndOnlyOnceItsPopupCloses) {
    levelUpAndClose();  // to the level below the zone's
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(overlayOnScene());
    EXPECT_EQ(g->tutorialStep, 40);
    EXPECT_EQ(storedStep(), "40");

    levelUpAndClose();  // to the zone's level
    ASSERT_EQ(g->getPlayerLevel(), g->zoneUnlockLevel);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_TRUE(overlayOnScene());
    EXPECT_EQ(overlay()->getLocalZOrder(), Z_TUTORIAL);
    EXPECT_EQ(g->tutorialStep, 41);
    EXPECT_EQ(storedStep(), "41");
    // Step 41: the greeting over the veil, and the HUD's figures copied from the game.
    EXPECT_NE(label("newZoneText").find("expand"), std::string::npos);
    EXPECT_NE(part("newZoneVeil"), nullptr);
    EXPECT_EQ(label("newZoneLevel"), std::to_string(g->zoneUnlockLevel));
    EXPECT_EQ(label("newZoneCoins"), std::to_string(g->getPlayerCoins()));
    EXPECT_EQ(label("newZoneBMCash"), "77");
    EXPECT_EQ(label("newZoneWorkers"),
              std::to_string(g->getAvailableWorkers()) + "/" + std::to_string(g->getTotalWorkers()));

    // A second start while it shows (a level-up of the zone's level again) makes no second overlay.
    TutorialLayer* first = overlay();
    main()->triggerNewZonetutorial();
    EXPECT_EQ(overlay(), first);
    int overlays = 0;
    for (const Ptr<Node>& child : main()->getChildren()) overlays += child->getName() == "tutorialLayer";
    EXPECT_EQ(overlays, 1);
}

TEST_F(NewZoneTutorialTest, ItsButtonsLeadIntoTheWestZonesTownAndOkEndsIt) {
    levelUpAndClose();
    levelUpAndClose();
    ASSERT_NE(overlay(), nullptr);
    ASSERT_EQ(g->currentWorld, EAST_ZONE);

    press("newZoneNextButton");
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(g->tutorialStep, 42);
    EXPECT_EQ(storedStep(), "42");
    EXPECT_EQ(part("newZoneNextButton"), nullptr) << "step 41's button stays";
    EXPECT_EQ(part("newZoneVeil"), nullptr);
    EXPECT_EQ(label("newZoneLevel"), "<hidden>");
    EXPECT_NE(label("newZoneText").find("West Zone"), std::string::npos);
    // The arrow swings sideways, towards the zone button and back, never more than 20 away.
    Node* arrow = part("newZoneArrow");
    ASSERT_TRUE(arrow && arrow->isVisible());
    Node* zoneButton = part("newZoneWestButton");
    ASSERT_NE(zoneButton, nullptr);
    float least = 1e9f, most = -1e9f;
    for (int i = 0; i < 40; ++i) {
        stepFrames(1);
        EXPECT_FLOAT_EQ(arrow->getPositionY(), zoneButton->getPositionY());
        least = std::min(least, arrow->getPositionX());
        most = std::max(most, arrow->getPositionX());
    }
    EXPECT_FLOAT_EQ(most - least, 20);
    // Over the HUD's own zone button, the arrow beside it on its right.
    ASSERT_NE(objects::hud(), nullptr);
    Node* own = objects::hud()->member("westzoneButton");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(zoneButton->getParent()->convertToWorldSpace(zoneButton->getPosition()),
              own->getParent()->convertToWorldSpace(own->getPosition()));
    EXPECT_GT(arrow->getWorldBoundingBox().getMinX(), zoneButton->getWorldBoundingBox().getMidX())
        << "the arrow covers the button it points at";
    EXPECT_EQ(g->currentWorld, EAST_ZONE) << "only the zone button moves to the west";

    press("newZoneWestButton");
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(g->tutorialStep, 43);
    EXPECT_EQ(storedStep(), "43");
    EXPECT_EQ(g->currentWorld, WEST_ZONE);
    // The buildings and trees on the map are the west zone's rows, not the east's.
    std::multiset<std::string> town;
    for (Building* b : g->buildings)
        town.insert(b->buildingType + "@" +
                    std::to_string(grid::tileId(static_cast<int>(b->anchorTile.x), static_cast<int>(b->anchorTile.y))));
    auto zone = [this](int world) {
        const std::string w = std::to_string(world);
        std::multiset<std::string> rows;
        for (const std::string& r : sqlRows(workingCopy(), "SELECT Type || '@' || TileId FROM Buildings WHERE World = " +
                                                               w + " UNION ALL SELECT Type || '@' || TileId FROM Trees "
                                                                   "WHERE World = " + w))
            rows.insert(r);
        return rows;
    };
    ASSERT_FALSE(zone(1).empty()) << "the west zone has no town to tell apart";
    EXPECT_EQ(town, zone(1));
    EXPECT_NE(town, zone(0));
    EXPECT_EQ(label("newZoneName0"), "Ms. Corvina");
    EXPECT_EQ(label("newZoneName1"), "Ms. Odalys");
    EXPECT_EQ(label("newZoneName2"), "Ms. Brisa");
    EXPECT_EQ(part("newZoneArrow")->isVisible(), false);
    EXPECT_NE(part("newZoneVeil"), nullptr);
    EXPECT_TRUE(main()->hud->member("eastzoneButton")->isVisible()) << "the HUD still offers the west zone";
    EXPECT_FALSE(main()->hud->member("westzoneButton")->isVisible());

    press("newZoneOkButton");
    stepFrames(1);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(overlayOnScene());
    EXPECT_EQ(g->tutorialStep, 43);
    EXPECT_EQ(storedStep(), "43");
    EXPECT_EQ(g->currentWorld, WEST_ZONE);
}

TEST_F(NewZoneTutorialTest, WhileItShowsTapsReachNeitherTheHudNorTheMap) {
    levelUpAndClose();
    levelUpAndClose();
    ASSERT_NE(overlay(), nullptr);
    Node* shop = main()->hud->button("shopButton");
    ASSERT_TRUE(shop && shop->isVisible());
    const Vec2 shopAt = centreOf(shop);
    const Vec2 mapAt = main()->world->getPosition();

    for (int step : {41, 42}) {
        SCOPED_TRACE(step);
        ASSERT_EQ(g->tutorialStep, step);
        dragMap();
        EXPECT_EQ(main()->world->getPosition(), mapAt) << "the map was dragged under the overlay";
        tapAt(shopAt);
        EXPECT_FALSE(g->isPopupOpen(SHOP_POPUP)) << "the HUD took a tap through the overlay";
        if (step == 41) press("newZoneNextButton");
    }
    press("newZoneWestButton");
    press("newZoneOkButton");
    stepFrames(1);
    ASSERT_EQ(overlay(), nullptr);
    // Gone, it takes nothing: the same drag pans the map, the same tap opens the shop.
    const Vec2 westAt = main()->world->getPosition();
    dragMap();
    EXPECT_NE(main()->world->getPosition(), westAt);
    tapAt(centreOf(main()->hud->button("shopButton")));
    EXPECT_TRUE(g->isPopupOpen(SHOP_POPUP));
}

// It runs once: a start during it comes back to the game at the step reached, with no overlay
// and no first-run pages.
TEST_F(NewZoneTutorialTest, ARestartDuringItDoesNotResumeIt) {
    levelUpAndClose();
    levelUpAndClose();
    press("newZoneNextButton");
    ASSERT_EQ(storedStep(), "42");
    shutDownGame();
    g = play();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->tutorialStep, 42);
    EXPECT_EQ(main()->tutorialLayer, nullptr);
    EXPECT_EQ(main()->tutorialScreen, nullptr);
    EXPECT_FALSE(overlayOnScene());
    EXPECT_EQ(g->currentWorld, EAST_ZONE);
}

}  // namespace
