// The HUD read from its scene file: what each mode shows, the done button's way back out of
// the edit modes, the button registry, the offers of the free-cash panel, the quest notice,
// tooltips and the sound switch, and that popups keep its buttons from being pressed.
#include <algorithm>
#include <functional>
#include <set>

#include "HudTestSupport.h"
#include "buildings/Factory.h"
#include "buildings/Residence.h"
#include "eng/Audio.h"
#include "eng/SceneReader.h"
#include "ui/ShopPopup.h"

using namespace eng;

namespace {

// Visits a node before its children and goes down through hidden branches too, so buttons in
// panels that are closed at load are also handed to fn. The cast lets classes derived from
// ControlButton through as well. The node must not be null, since its children are read without a
// check.
void forEachButton(Node* n, const std::function<void(ControlButton*)>& fn) {
    if (auto* b = dynamic_cast<ControlButton*>(n)) fn(b);
    for (auto& c : n->getChildren()) forEachButton(c.get(), fn);
}

// These strings are lookup keys passed to member(), so spellings such as "workerlTooltip" and
// "massageNo" have to stay as the HUD knows them. Correcting one here alone would ask for a
// different name and fail the binding test.
const std::vector<std::string> kAllMembers = {
    "XPText", "levelText", "workerText", "CoinsText", "BMMoneyText", "constructionText", "timer", "milestoneText1",
    "milestoneText2", "milestoneText3", "milestoneText4", "milestoneText5", "questNo", "massageNo",
    "facebookCoinValue", "twitterCoinValue", "googleCoinValue", "videoCoinValue", "levelLayer", "workerLayer",
    "BMLayer", "powerupLayer", "moneyBarLayer", "timerLayer", "milestoneLayer1", "milestoneLayer2",
    "milestoneLayer3", "milestoneLayer4", "milestoneLayer5", "levelTooltip", "workerlTooltip", "BMTooltip",
    "coinsTooltip", "timerTooltip", "constructionTooltip", "questNotification", "massageNotification",
    "ysoldeLayer", "levelBar", "moneyBar", "milestoneBackEnabled0", "milestoneBackEnabled1",
    "milestoneBackEnabled2", "milestoneBackEnabled3", "milestoneBackEnabled4", "milestoneBackEnabled5",
    "milestoneBackDisabled0", "milestoneBackDisabled1", "milestoneBackDisabled2", "milestoneBackDisabled3",
    "milestoneBackDisabled4", "milestoneBackDisabled5", "timerPowerUpEnabled", "timerPowerUpDisabled",
    "multiplier15XEnabled", "multiplier15XDisabled", "multiplier2XEnabled", "multiplier2XDisabled",
    "multiplier25XEnabled", "multiplier25XDisabled", "coinIcon", "shopButton", "materialButton", "questButton",
    "minigameButton", "editButton", "doneButton", "moveButton", "flipButton", "demolishButton", "roadButton",
    "messageButton", "soundButton", "soundButtonOff", "BMMoneyIAPButton", "coinsIAPButton", "warehouseButton",
    "ysoldeButton", "facebookLikeButton", "twitterFollowButton", "googleButton", "amazonButton", "eastzoneButton",
    "westzoneButton", "eastzonebwButton", "westzonebwButton", "freecoinButton", "videoButton", "levelButton",
    "workersButton", "BMButton", "coinsButton", "timerButton", "constructionButton"};

}  // namespace

// ---------------------------------------------------------------- the scene file

TEST_F(HudFixture, TheSceneFileBindsEveryMemberAndEveryButtonHasATagOfItsOwn) {
    for (const std::string& name : kAllMembers) EXPECT_NE(hud->member(name), nullptr) << name;
    EXPECT_FALSE(logged("Assertion failed: Hud member"));

    // Tags have to be unique because nameForTag() goes back from the number to one name. With a
    // tag used twice, at least one of the two buttons would get the other's name in the round trip
    // below.
    std::set<int> tags;
    forEachButton(hud, [&](ControlButton* b) {
        EXPECT_NE(b->getTag(), -1) << b->getName();
        // insert().second is false when the number is already in the set, so a clash is reported
        // at the second button the walk meets. EXPECT lets the walk go on and list further clashes
        // in the same run.
        EXPECT_TRUE(tags.insert(b->getTag()).second) << "tag " << b->getTag() << " twice (" << b->getName() << ")";
        EXPECT_EQ(hud->nameForTag(b->getTag()), b->getName());
    });
    // The tags the code relies on.
    const std::vector<std::pair<const char*, int>> fixed = {
        {"materialButton", 30},      {"freecoinButton", 51},       {"messageButton", 52},
        {"ysoldeButton", 300},       {"eastzoneButton", 400},      {"westzoneButton", 500},
        {"facebookLikeButton", 1000}, {"twitterFollowButton", 2000}, {"googleButton", 3000},
        {"videoButton", 4000},       {"westzonebwButton", 5000},   {"amazonButton", 6000}};
    // The walk above accepts any number as long as it is unique. This loop ties twelve names to
    // exact values, so renumbering one of these in the scene file fails here even if the new tag
    // is free.
    for (auto& [name, tag] : fixed) EXPECT_EQ(hud->button(name)->getTag(), tag) << name;
}

TEST_F(HudFixture, ARegistryLookupTakesTheFirstEntryOfATagAndAWrongKindStaysEmpty) {
    SceneReader reader;
    reader.registerClass("Hud", [] { return Ptr<Node>(Hud::create()); });
    // A small scene written to go wrong in two ways: two buttons share tag 7, and CoinsText is a
    // Sprite where the HUD expects a text label. The real scene file has neither, so these paths
    // need a scene of their own.
    Ptr<Node> node = reader.readNodeGraphFromString(
        "Layer class=Hud\n"
        "  ControlButton name=shopButton tag=7 preferred=10,10\n"
        "  ControlButton name=questButton tag=7 preferred=10,10\n"
        "  Sprite name=CoinsText\n",
        "crafted.ccbi");
    auto* crafted = dynamic_cast<Hud*>(node.get());
    ASSERT_NE(crafted, nullptr) << reader.lastError();
    // shopButton stands before questButton in the text, so it is the one expected for the shared
    // tag 7. Tag 8 belongs to no button and gives an empty name, not an error.
    EXPECT_EQ(crafted->nameForTag(7), "shopButton");
    EXPECT_EQ(crafted->nameForTag(8), "");
    EXPECT_EQ(crafted->member("CoinsText"), nullptr);
    EXPECT_EQ(crafted->CoinsText, nullptr);
    EXPECT_TRUE(logged("Hud member CoinsText is not a text label"));
    // No expectation follows because returning from the call is the check: CoinsText is null here,
    // and a setter that used it without looking would crash the test.
    crafted->setPlayerCoins(5);  // an empty member is skipped, not touched
}

// ---------------------------------------------------------------- modes

struct ModeCase {
    // One row of the mode table. The two lists need not cover the whole HUD: a name in neither is
    // simply not checked, as with roadButton in the placement row. A new button therefore has to
    // be added to the rows by hand.
    int mode;
    std::vector<std::string> shown, hidden;
    bool clouds;
};

TEST_F(HudFixture, EachModeShowsItsButtonsAndHidesTheRest) {
    const std::vector<ModeCase> cases = {
        {Hud::MODE_NORMAL,
         {"workerLayer", "levelLayer", "shopButton", "questButton", "messageButton", "minigameButton",
          "warehouseButton", "editButton", "BMMoneyIAPButton", "coinsIAPButton", "materialButton", "ysoldeButton",
          "westzonebwButton", "soundButton"},
         {"powerupLayer", "timerLayer", "moneyBarLayer", "roadButton", "doneButton", "flipButton", "moveButton",
          "demolishButton", "eastzoneButton", "westzoneButton", "soundButtonOff", "questNotification"},
         true},
        {Hud::MODE_MINIGAME,
         {"powerupLayer", "timerLayer", "moneyBarLayer", "timerPowerUpDisabled", "multiplier15XDisabled",
          "multiplier2XDisabled", "multiplier25XDisabled", "BMLayer"},
         {"ysoldeLayer", "workerLayer", "ysoldeButton", "eastzoneButton", "westzoneButton", "eastzonebwButton",
          "westzonebwButton", "levelLayer", "warehouseButton", "shopButton", "questButton", "messageButton",
          "minigameButton", "roadButton", "editButton", "doneButton", "soundButton", "soundButtonOff",
          "timerPowerUpEnabled", "multiplier15XEnabled", "multiplier2XEnabled", "multiplier25XEnabled",
          "BMMoneyIAPButton", "coinsIAPButton", "materialButton", "questNotification"},
         false},
        {Hud::MODE_EDIT,
         {"roadButton", "doneButton", "moveButton", "demolishButton", "workerLayer", "levelLayer"},
         {"ysoldeLayer", "ysoldeButton", "shopButton", "questButton", "messageButton", "minigameButton",
          "soundButton", "soundButtonOff", "warehouseButton", "eastzoneButton", "westzoneButton",
          "westzonebwButton", "editButton", "BMMoneyIAPButton", "coinsIAPButton", "questNotification",
          "materialButton", "flipButton"},
         false},
        {Hud::MODE_PLACEMENT,
         {"doneButton", "workerLayer", "levelLayer"},
         {"ysoldeLayer", "ysoldeButton", "shopButton", "questButton", "messageButton", "minigameButton",
          "soundButton", "soundButtonOff", "warehouseButton", "editButton", "eastzoneButton", "westzoneButton",
          "westzonebwButton", "BMMoneyIAPButton", "coinsIAPButton", "materialButton", "questNotification"},
         false},
    };
    for (const ModeCase& c : cases) {
        // Each row starts from the normal layout, so its result does not depend on which row ran
        // before it. Without this step, something left hidden by the minigame row could make the
        // edit row pass by accident.
        hud->changeHud(Hud::MODE_NORMAL);
        hud->changeHud(c.mode);
        EXPECT_EQ(hud->mode, c.mode);
        for (const std::string& n : c.shown) EXPECT_TRUE(shown(n)) << "mode " << c.mode << ": " << n;
        for (const std::string& n : c.hidden) EXPECT_FALSE(shown(n)) << "mode " << c.mode << ": " << n;
        EXPECT_EQ(m->clouds->isVisible(), c.clouds) << "mode " << c.mode;
    }
}

TEST_F(HudFixture, TheMinigameLayoutStacksTheActivePowerUpsAndEditMovesDemolishToFlip) {
    hud->changeHud(Hud::MODE_MINIGAME);
    // The mode table expects these four to be hidden on entering the minigame, yet their z orders
    // are already set then. The values rise from 2 to 5, so if several are shown together the
    // order among them is fixed.
    EXPECT_EQ(hud->member("timerPowerUpEnabled")->getLocalZOrder(), 2);
    EXPECT_EQ(hud->member("multiplier15XEnabled")->getLocalZOrder(), 3);
    EXPECT_EQ(hud->member("multiplier2XEnabled")->getLocalZOrder(), 4);
    EXPECT_EQ(hud->member("multiplier25XEnabled")->getLocalZOrder(), 5);

    hud->changeHud(Hud::MODE_NORMAL);
    // Makes sure the two buttons start apart. If the scene file had them in the same place, the
    // equality after the switch to edit mode would hold without anything having moved.
    ASSERT_NE(hud->member("demolishButton")->getPosition(), hud->member("flipButton")->getPosition());
    hud->changeHud(Hud::MODE_EDIT);
    EXPECT_EQ(hud->member("demolishButton")->getPosition(), hud->member("flipButton")->getPosition());
}

TEST_F(HudFixture, PlacementShowsTheGridAndOtherValuesChangeNothing) {
    // Edit mode is a useful start because doneButton is shown and shopButton hidden, the reverse
    // of the normal layout. A bad value that fell back to normal would be seen in the buttons as
    // well as in the stored mode.
    hud->changeHud(Hud::MODE_EDIT);
    // Switching the HUD to edit mode does not bring up the grid by itself. The grid appears when
    // the edit button is pressed, as the done button test expects, whereas switching to placement
    // shows it directly.
    EXPECT_FALSE(gridShown());
    for (int bad : {-1, 4, 17}) {
        hud->changeHud(bad);
        EXPECT_EQ(hud->mode, Hud::MODE_EDIT);
        EXPECT_TRUE(shown("doneButton"));
        EXPECT_FALSE(shown("shopButton"));
    }
    hud->changeHud(Hud::MODE_PLACEMENT);
    EXPECT_TRUE(gridShown());
}

TEST_F(HudFixture, TheNormalModeShowsOneZoneButtonForTheZoneAndLevel) {
    struct Case {
        WorldType zone;
        int level;
        bool east, west, westLocked;
    };
    // The unlock level itself counts as unlocked: with 13 set, a player in the east at level 12
    // gets the locked west button, and at level 13 the open one. In the west zone only the way
    // back east is offered.
    game->zoneUnlockLevel = 13;
    for (const Case& c : {Case{EAST_ZONE, 12, false, false, true}, Case{EAST_ZONE, 13, false, true, false},
                          Case{WEST_ZONE, 13, true, false, false}}) {
        game->currentWorld = c.zone;
        game->playerLevel = c.level;
        // Zone and level are changed directly on the game, so the HUD has to enter the normal mode
        // again to choose its zone button from the new values. Leaving through edit mode makes
        // that a real change of mode.
        hud->changeHud(Hud::MODE_EDIT);
        hud->changeHud(Hud::MODE_NORMAL);
        EXPECT_EQ(shown("eastzoneButton"), c.east) << c.zone << "/" << c.level;
        EXPECT_EQ(shown("westzoneButton"), c.west) << c.zone << "/" << c.level;
        EXPECT_EQ(shown("westzonebwButton"), c.westLocked) << c.zone << "/" << c.level;
    }
}

TEST_F(HudFixture, TheFreeCashButtonComesBackOnlyWhileAnOfferIsOpen) {
    // With all three flags set there is nothing left to claim and the button stays away. Clearing
    // just one of them must be enough to bring it back, which shows that the HUD asks for any open
    // offer.
    game->facebookLiked = game->twitterFollowing = game->googleShared = true;
    hud->changeHud(Hud::MODE_EDIT);
    hud->changeHud(Hud::MODE_NORMAL);
    EXPECT_FALSE(shown("ysoldeButton"));
    game->twitterFollowing = false;
    hud->changeHud(Hud::MODE_EDIT);
    hud->changeHud(Hud::MODE_NORMAL);
    EXPECT_TRUE(shown("ysoldeButton"));
}

TEST_F(HudFixture, LoadingHidesThePanelsAndDisablesFlip) {
    for (const char* n : {"levelTooltip", "workerlTooltip", "BMTooltip", "coinsTooltip", "timerTooltip",
                          "constructionTooltip", "moneyBar", "milestoneBackEnabled0", "milestoneBackDisabled0",
                          "ysoldeLayer", "amazonButton", "freecoinButton", "massageNotification"})
        EXPECT_FALSE(shown(n)) << n;
    EXPECT_TRUE(shown("googleButton"));
    EXPECT_FALSE(hud->button("flipButton")->isEnabled());
    EXPECT_EQ(hud->label("facebookCoinValue")->getString(), "20");
    EXPECT_EQ(hud->label("videoCoinValue")->getString(), "2");
    ASSERT_NE(hud->moneyBarProgress, nullptr);
    EXPECT_EQ(hud->moneyBarProgress->getParent(), hud->member("moneyBarLayer"));
    // The bar starts full. The test that moves it to 40 relies on this, since it expects a value
    // below 100 and above 40 on the way. The position checked next is relative to moneyBarLayer,
    // the bar's parent.
    EXPECT_FLOAT_EQ(hud->moneyBarProgress->getPercentage(), 100);
    EXPECT_EQ(hud->moneyBarProgress->getPosition(), Vec2(530, 50));
}

// ---------------------------------------------------------------- the done button

TEST_F(HudFixture, DoneLeavesASubModeFirstThenEditMode) {
    struct SubMode {
        const char* button;
        // A function and not a stored bool, because the same question is asked twice: after the
        // sub-mode's button is pressed and again after the first done. Each call reads the game's
        // state at that moment.
        std::function<bool()> on;
        std::vector<const char*> disabled;
    };
    const std::vector<SubMode> subs = {
        {"demolishButton", [this] { return game->isDemolishModeEnabled(); }, {"moveButton", "roadButton"}},
        {"roadButton", [this] { return game->isRoadConstructModeEnabled(); }, {"demolishButton", "moveButton"}},
        {"moveButton", [this] { return game->isMovableModeEnabled(); }, {"demolishButton", "roadButton"}},
    };
    // Done goes back one level per press: the first ends the sub-mode, frees the other two buttons
    // and stays in edit mode, the second returns to normal. The round must end there, because the
    // next one begins by pressing editButton, which edit mode hides.
    for (const SubMode& s : subs) {
        press("editButton");
        ASSERT_TRUE(game->isEditModeEnabled());
        EXPECT_EQ(hud->mode, Hud::MODE_EDIT);
        EXPECT_TRUE(gridShown());
        press(s.button);
        EXPECT_TRUE(s.on()) << s.button;
        for (const char* d : s.disabled) EXPECT_FALSE(hud->button(d)->isEnabled()) << s.button << ": " << d;

        press("doneButton");
        EXPECT_FALSE(s.on()) << s.button;
        EXPECT_TRUE(game->isEditModeEnabled()) << s.button;
        EXPECT_EQ(hud->mode, Hud::MODE_EDIT) << s.button;
        for (const char* d : s.disabled) EXPECT_TRUE(hud->button(d)->isEnabled()) << s.button << ": " << d;

        press("doneButton");
        EXPECT_FALSE(game->isEditModeEnabled()) << s.button;
        EXPECT_EQ(hud->mode, Hud::MODE_NORMAL) << s.button;
        EXPECT_FALSE(gridShown()) << s.button;
        EXPECT_TRUE(shown("shopButton")) << s.button;
    }
}

TEST_F(HudFixture, DoneKeepsMoveModeWhileALiftedBuildingFloats) {
    // The building is put into the MOVABLE state directly, standing in for one the player has
    // picked up and not yet set down. While it is in that state, done must change nothing, so the
    // other two sub-mode buttons stay disabled.
    Building* b = standing(Residence::create(), "cottage_res", Vec2(40, 40), MOVABLE, 101);
    press("editButton");
    press("moveButton");
    press("doneButton");
    EXPECT_TRUE(game->isMovableModeEnabled());
    EXPECT_FALSE(hud->button("demolishButton")->isEnabled());
    EXPECT_FALSE(hud->button("roadButton")->isEnabled());

    // Only the building's state changes between the two presses, so the different outcome comes
    // from that alone. This done ends move mode but not edit mode, which would take another press.
    b->setState(CONSTRUCTED);
    press("doneButton");
    EXPECT_FALSE(game->isMovableModeEnabled());
    EXPECT_TRUE(hud->button("demolishButton")->isEnabled());
    EXPECT_TRUE(hud->button("roadButton")->isEnabled());
    EXPECT_TRUE(game->isEditModeEnabled());
}

TEST_F(HudFixture, DonePlacesAFloatingBuildingOnlyWhereItsFootprintIsFree) {
    Building* b = standing(Residence::create(), "cottage_res", Vec2(40, 40), FLOATING, 101);
    // The game's construction mode and the HUD's placement layout are separate states, and the
    // test sets both by hand. A refused done has to keep both and a successful one has to end
    // both, so each is checked after each press.
    game->enableConstructionMode();
    hud->changeHud(Hud::MODE_PLACEMENT);

    // Blocked: another building's tile under the footprint.
    game->occupiedTiles = b->currentOccupiedTiles;
    // The game's list of taken tiles is now a copy of the building's own footprint, so the whole
    // of it collides. Clearing the list later is the only change before the second press, which
    // must then succeed.
    press("doneButton");
    EXPECT_EQ(b->state, FLOATING);
    EXPECT_TRUE(game->isConstructionModeEnabled());
    EXPECT_EQ(hud->mode, Hud::MODE_PLACEMENT);
    EXPECT_TRUE(gridShown());

    game->occupiedTiles.clear();
    press("doneButton");
    EXPECT_EQ(b->state, UNDER_CONSTRUCTION);
    EXPECT_FALSE(game->isConstructionModeEnabled());
    EXPECT_EQ(hud->mode, Hud::MODE_NORMAL);
    EXPECT_FALSE(gridShown());
    // Placing must reach the database too, not just the object in memory. The row is looked up by
    // 101, the id given to standing() above.
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Type, State FROM Buildings WHERE UID = 101"),
              "cottage_res|UNDER_CONSTRUCTION");
}

// ---------------------------------------------------------------- counters and the quest notice

TEST_F(HudFixture, ExperienceShowsThePointsAloneOncePastTheNextLevel) {
    struct Case {
        int xp, next;
        const char* text;
    };
    // The comparison is strict: 120 of 100 shows "120" alone, but exactly 100 of 100 still shows
    // both numbers.
    for (const Case& c : {Case{120, 100, "120"}, Case{40, 100, "40/100"}, Case{100, 100, "100/100"}}) {
        hud->setPlayerXP(c.xp, c.next, 0.4f);
        EXPECT_EQ(hud->levelText->getString(), c.text);
    }
    // The bar takes the share it is given and does not work it out from the points: the last call
    // passed 100 of 100 together with 0.4, and the scale is still 0.4.
    EXPECT_FLOAT_EQ(hud->levelBar->getScaleX(), 0.4f);
}

TEST_F(HudFixture, WorkerCountsAreShownAndWrittenToThePlayerRow) {
    sqlExec(workingCopy(), "DELETE FROM PlayerHUD; INSERT INTO PlayerHUD (Level, Coins, XP, BMCash, Conmat, "
                           "TotalWorkers, AssignedWorkers, Music) VALUES (1, 0, 0, 0, 0, 0, 0, 1)");
    // The first number is the free workers and the second the total, so the label reads "3/10"
    // while the row stores 10 as TotalWorkers and 10 - 3 = 7 as AssignedWorkers. The row starts
    // with zeros, so both values must come from this call.
    hud->setWorkersCount(3, 10);
    EXPECT_EQ(hud->workerText->getString(), "3/10");
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT TotalWorkers, AssignedWorkers FROM PlayerHUD"), "10|7");
}

TEST_F(HudFixture, MilestoneBacksSwitchByIndexAndOtherIndexesChangeNothing) {
    hud->setMilestoneBack(2, true);
    EXPECT_TRUE(shown("milestoneBackEnabled2"));
    EXPECT_FALSE(shown("milestoneBackDisabled2"));
    hud->setMilestoneBack(2, false);
    EXPECT_FALSE(shown("milestoneBackEnabled2"));
    EXPECT_TRUE(shown("milestoneBackDisabled2"));
    // The backs are numbered 0 to 5, so 6 and -1 lie just outside at either end. Back 2 was
    // switched off above, which is why the loop can expect its enabled picture to be hidden like
    // the others it checks.
    hud->setMilestoneBack(6, true);
    hud->setMilestoneBack(-1, true);
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(shown("milestoneBackEnabled" + std::to_string(i))) << i;
}

TEST_F(HudFixture, TheMoneyBarMovesToItsNewShareInAFifthOfASecond) {
    ASSERT_NE(hud->moneyBarProgress, nullptr);
    hud->setMoneyBar(40);
    // At sixty frames a second a fifth of a second is 12 frames. After 6 the bar must be somewhere
    // between 100 and 40, and the 13 frames in total cover the move plus one frame for starting
    // its clock.
    stepFrames(6);
    const float halfway = hud->moneyBarProgress->getPercentage();
    EXPECT_LT(halfway, 100);
    EXPECT_GT(halfway, 40);
    stepFrames(7);
    EXPECT_FLOAT_EQ(hud->moneyBarProgress->getPercentage(), 40);
}

TEST_F(HudFixture, TheQuestNoticeBouncesOnlyForUnclaimedQuestsAndStaysHiddenInEditMode) {
    hud->setQuestNumber(3);
    EXPECT_TRUE(shown("questNotification"));
    EXPECT_EQ(hud->questNo->getString(), "3");
    EXPECT_EQ(hud->questNotification->getPosition(), Vec2(320, 100));
    // One frame to start plus 30 for the way up takes the notice from 100 to 108. Another 30 bring
    // it back to 100, so a full bounce lasts 60 frames. A drift that added up with each bounce
    // would show in the second check.
    stepFrames(31);  // an action's first frame starts its clock
    EXPECT_NEAR(hud->questNotification->getPositionY(), 108, 0.05);
    stepFrames(30);  // up and exactly down again
    EXPECT_NEAR(hud->questNotification->getPositionY(), 100, 0.01);

    hud->setQuestNumber(0);
    EXPECT_FALSE(shown("questNotification"));
    // At zero the bounce must be stopped and not merely hidden, while the number is still written.
    EXPECT_EQ(hud->questNotification->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(hud->questNo->getString(), "0");

    game->enableEditMode();
    hud->setQuestNumber(3);
    EXPECT_FALSE(shown("questNotification"));
    EXPECT_EQ(hud->questNo->getString(), "3");
    // In edit mode the notice is hidden, but its number is updated and one bounce is running,
    // unlike at zero. Code that takes "hidden" to mean "no quests" would therefore be wrong here.
    EXPECT_EQ(hud->questNotification->getNumberOfRunningActions(), 1u);
}

TEST_F(HudFixture, TheQuestAnimationPlaysOverTheQuestButtonWhereverTheLayoutPutsIt) {
    Node* button = hud->member("questButton");
    ASSERT_NE(button, nullptr);
    // A bounding box is given in the parent's coordinates, so the parent does the conversion.
    // Comparing centres in world space makes the check independent of the nodes' parents, sizes
    // and anchor points.
    auto centreOnScreen = [](Node* n) {
        const Rect box = n->getBoundingBox();
        return n->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
    };
    // Where the scene file puts the button, and somewhere else.
    for (const Vec2 place : {button->getPosition(), Vec2(700, 300)}) {
        button->setPosition(place);
        hud->setQuestNumber(2);
        Sprite* anim = Utility::getInstance()->questAnimNode();
        ASSERT_NE(anim, nullptr) << "the HUD's animation sheet has the quest frames";
        EXPECT_EQ(anim->getParent(), hud);
        const Vec2 at = centreOnScreen(anim), want = centreOnScreen(button);
        EXPECT_NEAR(at.x, want.x, 0.01) << place.x;
        EXPECT_NEAR(at.y, want.y, 0.01) << place.y;
    }
}

// ---------------------------------------------------------------- buttons

TEST_F(HudFixture, TheLockedWestZoneTellsTheLevelItOpensAt) {
    // The notice has to take its number from zoneUnlockLevel, the same value that decides between
    // the locked and the open west button.
    game->zoneUnlockLevel = 13;
    press("westzonebwButton");
    EXPECT_EQ(noticeText(), "Reach level 13 for the west");
}

TEST_F(HudFixture, FreeCashOffersPayOnceButAlwaysOpenTheirPage) {
    // The pointers to members let one loop read a different flag and reward for each button. The
    // id names the row in FreeCash, the page is only a part of the address to look for, and the
    // action is matched against the second argument of the analytics call.
    struct Offer {
        const char* button;
        bool GameClass::*flag;
        int GameClass::*reward;
        const char* id;
        const char* page;
        const char* action;
    };
    const std::vector<Offer> offers = {
        {"facebookLikeButton", &GameClass::facebookLiked, &GameClass::facebookReward, "facebookLiked", "facebook.com",
         "FreeCash-Facebook"},
        {"twitterFollowButton", &GameClass::twitterFollowing, &GameClass::twitterReward, "twitterFollowing",
         "twitter.com", "FreeCash-Twitter"},
        {"googleButton", &GameClass::googleShared, &GameClass::googleReward, "googleShared", "utm_source%3Dfreecash",
         "FreeCash-GPlay"},
    };
    sqlExec(workingCopy(), "DELETE FROM FreeCash; INSERT INTO FreeCash VALUES ('facebookLiked', '0'), "
                           "('twitterFollowing', '0'), ('googleShared', '0')");
    // The three rewards differ, so paying one offer's amount for another would be noticed.
    // Starting from 5, the balance goes to 25, then 40, then 50.
    game->facebookReward = 20, game->twitterReward = 15, game->googleReward = 10;
    game->playerBankMoney = 5;
    for (const Offer& o : offers) {
        // The calls are cleared once per offer and not between its two presses, so openURL is
        // counted as 1 after the first press and 2 after the second.
        java->clearCalls();
        const int before = game->getPlayerBankMoney();
        press(o.button);
        EXPECT_TRUE(game->*o.flag) << o.button;
        EXPECT_EQ(game->getPlayerBankMoney(), before + game->*o.reward) << o.button;
        EXPECT_FALSE(hud->button(o.button)->isEnabled()) << o.button;
        const std::string where = std::string("SELECT Value FROM FreeCash WHERE FreeCashId = '") + o.id + "'";
        EXPECT_EQ(sqlOne(workingCopy(), where), "1") << o.button;
        auto urls = java->callsOf("openURL");
        ASSERT_EQ(urls.size(), 1u) << o.button;
        EXPECT_NE(urls[0].args[0].find(o.page), std::string::npos) << urls[0].args[0];
        bool sent = false;
        // One press may send several events, so the results are joined with or: a single event
        // carrying the right action is enough, whatever its place among them.
        for (auto& c : java->callsOf("sendAnalyticsEvent")) sent |= c.args[1] == o.action;
        EXPECT_TRUE(sent) << o.button;

        // Taken already: the page and the row again, but no second reward.
        sqlExec(workingCopy(), std::string("UPDATE FreeCash SET Value = 0 WHERE FreeCashId = '") + o.id + "'");
        // The first press disabled the button, so it is enabled by hand to let a second one
        // through. The flag is still set, while the row was put back to 0, so the 1 read
        // afterwards must have been written by this second press.
        hud->button(o.button)->setEnabled(true);
        press(o.button);
        EXPECT_EQ(game->getPlayerBankMoney(), before + game->*o.reward) << o.button;
        EXPECT_EQ(java->callsOf("openURL").size(), 2u) << o.button;
        EXPECT_EQ(sqlOne(workingCopy(), where), "1") << o.button;
    }
    EXPECT_FALSE(hud->button("amazonButton")->isEnabled());  // the store offer closes both its buttons
}

TEST_F(HudFixture, ThePanelButtonTogglesThePanelAndGreysTakenOffers) {
    // The flag is set after the HUD was loaded, so the button can only be greyed when the panel is
    // opened. The Twitter offer is left open to show that the greying is decided per offer.
    game->facebookLiked = true;
    press("ysoldeButton");
    EXPECT_TRUE(shown("ysoldeLayer"));
    EXPECT_FALSE(hud->button("facebookLikeButton")->isEnabled());
    EXPECT_TRUE(hud->button("twitterFollowButton")->isEnabled());
    press("ysoldeButton");
    EXPECT_FALSE(shown("ysoldeLayer"));
}

TEST_F(HudFixture, TheMinigameNeedsAFactoryFirst) {
    press("minigameButton");
    EXPECT_EQ(noticeText(), "Build atleast one factory to play MiniGame !!");
    EXPECT_EQ(game->currentPopup, NO_POPUP);

    // A constructed factory is the only difference between the two presses. The button then leads
    // to the power-up popup, not straight into the game.
    standing(Factory::create(), "fruit_factory", Vec2(40, 40), CONSTRUCTED, 101);
    press("minigameButton");
    EXPECT_EQ(game->currentPopup, POWERUP_POPUP);
}

TEST_F(HudFixture, ATooltipStaysThreeSecondsAndAnyPressHidesIt) {
    press("levelButton");
    EXPECT_EQ(hud->activeTooltip, 1);
    EXPECT_TRUE(shown("levelTooltip"));
    // Three seconds are 180 frames, so the checks at 175 and 185 frames sit just before and just
    // after the end, with room for a frame or two of rounding.
    stepFrames(175);
    EXPECT_TRUE(shown("levelTooltip")) << "still there to be read";
    stepFrames(10);
    EXPECT_FALSE(shown("levelTooltip"));

    press("coinsButton");
    EXPECT_EQ(hud->activeTooltip, 4);
    EXPECT_TRUE(shown("coinsTooltip"));
    // The coins tooltip is already 100 frames old when the next one opens. Its timer, if left
    // running, would fire 80 frames later, well inside the 175 that the construction tooltip is
    // then expected to last.
    stepFrames(100);
    press("constructionButton");
    EXPECT_FALSE(shown("coinsTooltip"));
    EXPECT_TRUE(shown("constructionTooltip"));
    // The timer of the first tooltip was cancelled: the second stays its full time.
    stepFrames(175);
    EXPECT_TRUE(shown("constructionTooltip"));
    stepFrames(10);
    EXPECT_FALSE(shown("constructionTooltip"));
}

TEST_F(HudFixture, EveryTooltipLiesOnScreenOverEveryButtonAndClearOfThem) {
    // A node's place in the HUD's draw order is that of its top child: by z, then by arrival.
    auto drawIndex = [this](Node* n) {
        while (n && n->getParent() != hud) n = n->getParent();
        const auto& kids = hud->getChildren();
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i].get() == n) return std::make_pair(n->getLocalZOrder(), static_cast<int>(i));
        return std::make_pair(-1000000, -1);
    };
    // Measures what the layer's direct children cover, because the layer's own box need not match
    // them. The first flag makes the union start from a real child, since the default rectangle
    // would otherwise be counted in. A layer without children returns that default.
    auto unionOf = [](Node* layer) {
        Rect r;
        bool first = true;
        for (const auto& c : layer->getChildren()) {
            const Rect b = c->getWorldBoundingBox();
            if (first) r = b;
            else {
                const float x0 = std::min(r.getMinX(), b.getMinX()), y0 = std::min(r.getMinY(), b.getMinY());
                // Rect takes a width and a height, so the left and bottom edges are subtracted.
                // Children spanning x 10 to 30 and 20 to 50 give x0 = 10 and a width of 40.
                r = Rect(x0, y0, std::max(r.getMaxX(), b.getMaxX()) - x0, std::max(r.getMaxY(), b.getMaxY()) - y0);
            }
            first = false;
        }
        return r;
    };
    struct Case {
        const char* tooltip;
        const char* opener;
        int mode;  // the HUD mode in which its counter shows
    };
    for (const Case& c : {Case{"levelTooltip", "levelButton", Hud::MODE_NORMAL},
                          Case{"workerlTooltip", "workersButton", Hud::MODE_NORMAL},
                          Case{"BMTooltip", "BMButton", Hud::MODE_NORMAL},
                          Case{"coinsTooltip", "coinsButton", Hud::MODE_NORMAL},
                          Case{"constructionTooltip", "constructionButton", Hud::MODE_NORMAL},
                          Case{"timerTooltip", "timerButton", Hud::MODE_MINIGAME}}) {
        SCOPED_TRACE(c.tooltip);
        // The mode has to come before the press: the timer belongs to the minigame layout, and the
        // normal mode hides timerLayer.
        hud->changeHud(c.mode);
        press(c.opener);
        Node* tip = hud->member(c.tooltip);
        ASSERT_NE(tip, nullptr);
        ASSERT_TRUE(tip->isVisibleOnScreen());
        const Rect r = unionOf(tip);
        EXPECT_GE(r.getMinX(), 0);
        EXPECT_GE(r.getMinY(), 0);
        EXPECT_LE(r.getMaxX(), 1280);
        EXPECT_LE(r.getMaxY(), 720);
        forEachButton(hud, [&](ControlButton* b) {
            if (!b->isVisibleOnScreen()) return;
            // Strictly greater, so a tooltip under the same direct child of the HUD as a visible
            // button gives an equal pair and fails. The order is also checked for the invisible
            // tap areas, which are left out only of the overlap check below.
            EXPECT_GT(drawIndex(tip), drawIndex(b)) << b->getName() << " would be drawn over it";
            // The counters' own invisible tap areas are the ones it points at.
            if (b->getOpacity() == 0) return;
            EXPECT_FALSE(r.intersectsRect(b->getWorldBoundingBox())) << b->getName() << " lies under it";
        });
    }
}

TEST_F(HudFixture, TheSoundSwitchPausesAndResumesAndStartsMusicThatNeverPlayed) {
    Audio* a = Audio::getInstance();
    a->stopBackgroundMusic();
    Utility::isMusicOn = false;  // loaded with the sound off: nothing was started
    // The flag was changed without the HUD knowing, so the pair of buttons has to be brought into
    // line with it before soundButtonOff can be pressed.
    hud->showSoundBtn();
    EXPECT_TRUE(shown("soundButtonOff"));
    press("soundButtonOff");
    EXPECT_TRUE(Utility::isMusicOn);
    EXPECT_TRUE(shown("soundButton"));
    EXPECT_FALSE(shown("soundButtonOff"));
    // The music was stopped beforehand, so resuming a paused track would leave silence. The press
    // has to start the background track itself, which the check of the current file confirms.
    EXPECT_TRUE(a->isBackgroundMusicPlaying());
    EXPECT_EQ(a->currentMusic(), Utility::soundFile(Utility::SOUND_BACKGROUND));

    press("soundButton");
    EXPECT_FALSE(Utility::isMusicOn);
    EXPECT_FALSE(a->isBackgroundMusicPlaying());
    EXPECT_TRUE(shown("soundButtonOff"));
    EXPECT_FALSE(shown("soundButton"));
    EXPECT_TRUE(logged("savegame called"));
}

TEST_F(HudFixture, PressesAreIgnoredWhileTheTutorialPagesHaveTheHudsTouch) {
    hud->setTouchEnabled(false);  // what the tutorial pages do while they show
    press("soundButton");
    EXPECT_TRUE(Utility::isMusicOn);
    EXPECT_TRUE(shown("soundButton"));
    press("editButton");
    EXPECT_FALSE(game->isEditModeEnabled());
    // The same press that did nothing above must work once touch is back. This shows that it was
    // the disabled touch, and not something else about the button, that held it off.
    hud->setTouchEnabled(true);
    press("editButton");
    EXPECT_TRUE(game->isEditModeEnabled());
}

TEST_F(HudFixture, APressClosesTheOpenActionRing) {
    auto ring = Node::create();
    m->world->addChild(ring);
    game->openActionRing = ring;
    // The quest button has no link to the ring, so closing it is part of handling a press as such.
    // Both ends are checked: clearing only the game's pointer would leave the ring on the map.
    press("questButton");
    EXPECT_EQ(game->openActionRing, nullptr);
    EXPECT_EQ(ring->getParent(), nullptr);
}

TEST_F(HudFixture, TheMaterialButtonOpensTheShopOnItsMaterialList) {
    auto* mat = new GameClass::ShopProductionMaterial();
    mat->materialId = "fresh_fruit";
    mat->displayName = "Fresh Fruit";
    mat->associatedFactoryType = "fruit_factory";
    game->shopProductionMaterials.push_back(mat);
    press("materialButton");
    auto* shop = dynamic_cast<ShopPopup*>(game->popupFor(SHOP_POPUP));
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->tabKind, ShopPopup::TAB_MATERIAL);
    EXPECT_TRUE(shop->houseButton->isEnabled());
    // The button of the list being shown is disabled and the one for houses is enabled, which is a
    // second sign of the open tab besides tabKind. The one material added above accounts for the
    // single box.
    EXPECT_FALSE(shop->materialButton->isEnabled());
    ASSERT_EQ(shop->getBoxes().size(), 1u);
}

// ---------------------------------------------------------------- touches

TEST_F(HudFixture, AButtonTakesTheTapBeforeTheMapButNotThroughAPopup) {
    // The point is worked out once, before the popup opens, so both taps land on the same spot.
    // The second tap succeeding proves that the spot really hits the button and that the popup was
    // what stopped the first.
    const Vec2 edit = centreOf(hud->button("editButton"));
    game->showPopUp(QUIT_POPUP);
    ASSERT_TRUE(game->isPopupOpen(QUIT_POPUP));
    tapAt(edit);
    EXPECT_FALSE(game->isEditModeEnabled());

    game->currentPopup = QUIT_POPUP;
    game->hidePopUp();
    tapAt(edit);
    EXPECT_TRUE(game->isEditModeEnabled());
}
