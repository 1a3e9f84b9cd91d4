// The popups on their common shape, and the dispatcher that opens and closes them: a popup
// that does not exist yet leaves the open one alone, every way out of the demolition question
// clears its building's tint, and the shop's boxes stand in design points.
#include "HudTestSupport.h"
#include "buildings/DemolishPopup.h"
#include "buildings/Factory.h"
#include "buildings/Residence.h"
#include "ui/ShopPopup.h"

using namespace eng;

namespace {

using PopupTest = HudFixture;

TEST_F(PopupTest, AskingForAPopupThatDoesNotExistYetLeavesTheOpenOneAlone) {
    game->showPopUp(SHOP_POPUP);
    ASSERT_NE(game->popupFor(SHOP_POPUP), nullptr);
    PopUpTypes unbuilt = NO_POPUP;
    for (PopUpTypes t : {BANK_POPUP, MESSAGE_POPUP})
        if (!GameClass::canShowPopup(t)) unbuilt = t;
    if (unbuilt == NO_POPUP) GTEST_SKIP() << "every popup kind is built: this case is moot";
    game->showPopUp(unbuilt);
    EXPECT_NE(game->popupFor(SHOP_POPUP), nullptr) << "the shop closed and nothing took its place";
}

TEST_F(PopupTest, HoweverTheDemolitionQuestionClosesItsBuildingLosesTheRedTint) {
    struct Way {
        const char* what;
        std::function<void(DemolishPopup*)> close;
    };
    const Way ways[] = {
        {"its cancel button",
         [](DemolishPopup* p) {
             auto b = ControlButton::create(Scale9Sprite::create(""));
             b->setTag(1);
             p->onButtonPressed(b.get());
         }},
        {"the dispatcher",
         [this](DemolishPopup*) {
             game->currentPopup = DEMOLISH_POPUP;
             game->hidePopUp();
         }},
        {"taken off the scene", [](DemolishPopup* p) { p->removeFromParent(); }},
    };
    int uid = 201;
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        Factory* f = standing(Factory::create(), "fruit_factory", Vec2(40 + uid - 201, 40), CONSTRUCTED, uid);
        ++uid;
        press("editButton");
        press("demolishButton");
        f->singleTapHadler();
        auto* popup = dynamic_cast<DemolishPopup*>(game->popupFor(DEMOLISH_POPUP));
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(f->redPatch && f->redPatch->isVisible());
        Ptr<DemolishPopup> keep(popup);
        w.close(popup);
        EXPECT_EQ(game->popupFor(DEMOLISH_POPUP), nullptr);
        EXPECT_EQ(f->getBuildingImage()->getColor(), Color3B(255, 255, 255));
        EXPECT_FALSE(f->redPatch->isVisible());
        press("doneButton");
        press("doneButton");
    }
}

TEST_F(PopupTest, TheShopsBoxesStandOnTheStripInAWindowOfAnySize) {
    auto* rec = new GameClass::ShopResidence();
    rec->type = "cottage_res";
    rec->displayName = "Cottage";
    rec->rowOccupancy = rec->colOccupancy = 2;
    rec->unlocked = true;
    game->shopResidences.push_back(rec);
    // A fullscreen window of 1920 x 1080 pixels over the same design area.
    Utility::getInstance()->windowWidthPx = 1920;
    Utility::getInstance()->windowHeightPx = 1080;
    game->showPopUp(SHOP_POPUP);
    auto* shop = dynamic_cast<ShopPopup*>(game->popupFor(SHOP_POPUP));
    ASSERT_NE(shop, nullptr);
    ASSERT_FALSE(shop->getBoxes().empty());
    EXPECT_FLOAT_EQ(shop->getBoxes()[0].box->getPositionY(), ShopPopup::kBoxY) << "placed in window pixels";
    Utility::getInstance()->windowWidthPx = 1280;
    Utility::getInstance()->windowHeightPx = 720;
}

// Loading replays every level reached: each start and zone switch announced them all again.
TEST_F(PopupTest, ReplayedLevelsAreShownWithoutBeingAnnounced) {
    for (int level = 1; level <= 5; ++level) {
        GameClass::LevelDataStruct l;
        l.level = level;
        l.xp = level * 100;
        game->levels.push_back(l);
    }
    auto levelUps = [this] {
        int n = 0;
        for (auto& c : java->callsOf("sendAnalyticsEvent")) n += c.args.size() > 1 && c.args[1] == "GameLevelUp";
        return n;
    };
    game->gameLoading = true;
    game->initialUpgradeTo(4);
    game->gameLoading = false;
    EXPECT_EQ(game->getPlayerLevel(), 4);
    EXPECT_EQ(levelUps(), 0);
    game->zoneSwitching = true;
    game->initialUpgradeTo(4);
    game->zoneSwitching = false;
    EXPECT_EQ(levelUps(), 0);
    game->setPlayerXP(500);  // a level reached for real
    EXPECT_EQ(game->getPlayerLevel(), 5);
    EXPECT_EQ(levelUps(), 1);
}

// Dropped on a road in move mode, a building turned red with no done button, the other edit
// buttons greyed and move mode stuck.
TEST_F(PopupTest, ABuildingDroppedWhereItCannotStandGoesBackWhereItStood) {
    Building* b = standing(Residence::create(), "cottage_res", Vec2(40, 40), CONSTRUCTED, 101);
    press("editButton");
    press("moveButton");
    ASSERT_TRUE(b->touchBegan());
    ASSERT_EQ(b->state, MOVABLE);
    b->touchMoved(m->world->locationFromTilePos(Vec2(50, 45)));
    m->world->placeRoadAt(b->anchorTile);  // a road under where it is dropped
    ASSERT_TRUE(b->checkCollision());
    b->touchEnded();
    EXPECT_EQ(b->state, CONSTRUCTED);
    EXPECT_EQ(b->anchorTile, Vec2(40, 40));
    press("doneButton");
    EXPECT_FALSE(game->isMovableModeEnabled()) << "move mode is stuck";
    EXPECT_TRUE(hud->button("demolishButton")->isEnabled());
    EXPECT_TRUE(hud->button("roadButton")->isEnabled());
}

}  // namespace

namespace {

// A building saved floating comes back to be placed, in the placement HUD that a purchase
// shows: without the zone buttons, which loading then showed again.
TEST_F(PopupTest, ABuildingRestoredFloatingKeepsTheZoneButtonsHiddenAsAPurchaseDoes) {
    sqlExec(workingCopy(),
            "INSERT INTO ShopHouses VALUES ('Cottage', 'cottage_res', 100, 1, 1, 10, 5, 2, 2, 60, 1, '0', 4);"
            "INSERT INTO LevelUpData VALUES (1, 0), (2, 100), (3, 200);"
            "INSERT INTO UnlockTable VALUES (2, 'zone', '');"
            "INSERT INTO PlayerHUD VALUES (3, 500, 250, 5, 50, 10, 0, 1);"
            "INSERT INTO UniqueCounters VALUES ('allBuildingCounter', 1, 0);"
            "INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
            "(101, 'cottage_res', 4040, 1, 'FLOATING', 0, '0', 0)");
    game->parseGameData();
    ASSERT_EQ(game->buildings.size(), 1u);
    EXPECT_EQ(game->buildings[0]->state, FLOATING);
    EXPECT_EQ(hud->mode, Hud::MODE_PLACEMENT);
    EXPECT_FALSE(shown("westzoneButton"));
    EXPECT_FALSE(shown("westzonebwButton"));
    EXPECT_FALSE(shown("eastzoneButton"));
}

}  // namespace
