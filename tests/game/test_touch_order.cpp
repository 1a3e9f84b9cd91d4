// Who takes a tap: a modal popup first, then the HUD, then the buttons on the map, then the
// map. Taps went through the shop to a construction's speed-up button and a repair icon, and
// the done button over a road demolished the road.
#include "HudTestSupport.h"
#include "buildings/Factory.h"
#include "buildings/Residence.h"
#include "world/Road.h"

using namespace eng;

namespace {

class TouchOrderTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        setMoney(500, 20, 50);
    }
    Residence* site() {
        Residence* h = standing(Residence::create(), "cottage_res", Vec2(44, 44), FLOATING, 101);
        h->speedUpCost = 2;
        h->activityDuration = 600;
        h->setState(UNDER_CONSTRUCTION);
        return h;
    }
    Factory* broken() {
        Factory* f = standing(Factory::create(), "fruit_factory", Vec2(56, 40), CONSTRUCTED, 102);
        f->setState(BROKEN);
        return f;
    }
};

TEST_F(TouchOrderTest, NothingOnTheMapTakesATapWhileAPopupIsOpen) {
    Residence* h = site();
    Factory* f = broken();
    ASSERT_NE(h->speedUpButton, nullptr);
    ASSERT_NE(f->repairIcon, nullptr);
    const Vec2 speedUp = centreOf(h->speedUpButton), repair = centreOf(f->repairIcon);

    game->showPopUp(SHOP_POPUP);
    ASSERT_NE(game->popupFor(SHOP_POPUP), nullptr);
    tapAt(speedUp);
    tapAt(repair);
    EXPECT_EQ(h->state, UNDER_CONSTRUCTION) << "the speed-up button took a tap through the shop";
    EXPECT_EQ(game->getPlayerBankMoney(), 20);
    EXPECT_EQ(game->popupFor(MAINTENANCE_POPUP), nullptr) << "the repair icon took a tap through the shop";

    // With the shop gone the same taps reach them.
    game->currentPopup = SHOP_POPUP;
    game->hidePopUp();
    tapAt(repair);
    EXPECT_NE(game->popupFor(MAINTENANCE_POPUP), nullptr);
    game->currentPopup = MAINTENANCE_POPUP;
    game->hidePopUp();
    tapAt(speedUp);
    EXPECT_EQ(h->state, CONSTRUCTED);
    EXPECT_EQ(game->getPlayerBankMoney(), 18);
}

TEST_F(TouchOrderTest, TheDoneButtonOverARoadLeavesDemolishModeAndKeepsTheRoad) {
    ControlButton* done = nullptr;
    press("editButton");
    press("demolishButton");
    ASSERT_TRUE(game->isDemolishModeEnabled());
    done = hud->button("doneButton");
    ASSERT_NE(done, nullptr);
    const Vec2 point = centreOf(done);
    World* w = m->world;
    const Vec2 tile = w->tilePosFromLocation(w->convertToNodeSpace(point));
    w->placeRoadAt(tile);
    w->placeRoadAt(Vec2(tile.x + 1, tile.y));
    ASSERT_EQ(game->roads.size(), 2u);

    tapAt(point);
    EXPECT_FALSE(game->isDemolishModeEnabled());
    EXPECT_EQ(game->roads.size(), 2u) << "the road under the done button was demolished";
}

}  // namespace
