// The Back key (Esc on the desktop): the topmost popup closes as its own close button would,
// a placement is cancelled, and only with nothing open is the quit question asked; on the
// title screen too.
#include <algorithm>
#include <functional>

#include "HudTestSupport.h"
#include "buildings/Factory.h"
#include "buildings/ResearchCenter.h"
#include "effects/QuitPopup.h"
#include "minigame/MiniGame.h"
#include "tutorial/TutorialScreen.h"
#include "ui/ShopPopup.h"

using namespace eng;

namespace {

// Keys go in through the director's touch dispatcher, so a test covers the whole route from the
// key press to the popup's closing.
class BackKeyTest : public HudFixture {
protected:
    // Runs one frame after the key, so the checks that follow see the scene once it has had a step
    // to react.
    void back() {
        director->getTouchDispatcher()->dispatchBackKey();
        stepFrames(1);
    }
    // Needs a live game. The title test, where m->game is null, looks for the popup among the
    // scene's children instead.
    bool asking() const { return game->isPopupOpen(QUIT_POPUP); }
};

TEST_F(BackKeyTest, EveryPopupKindClosesFirstAndOnlyThenIsTheQuitQuestionAsked) {
    // Id 101 is the one ofFactory passes below, so the popups about a factory have a real,
    // constructed building to show.
    standing(Factory::create(), "fruit_factory", Vec2(40, 40), CONSTRUCTED, 101);
    standing(ResearchCenter::create(), "fruit_rnd", Vec2(46, 40), CONSTRUCTED, 102);
    struct Case {
        PopUpTypes kind;
        std::function<void()> open;
    };
    // The inner lambda copies t because it is stored in the table and runs long after this call
    // has returned.
    auto plain = [this](PopUpTypes t) { return [this, t] { game->showPopUp(t); }; };
    auto ofFactory = [this](PopUpTypes t) { return [this, t] { game->showPopUp(t, "fruit_factory", 101); }; };
    const std::vector<Case> cases = {
        {INFO_POPUP, ofFactory(INFO_POPUP)},
        {SHOP_POPUP, plain(SHOP_POPUP)},
        {BANK_POPUP, plain(BANK_POPUP)},
        {QUEST_POPUP, plain(QUEST_POPUP)},
        {QUEST_INFO_POPUP, plain(QUEST_INFO_POPUP)},
        {LEVELUP_POPUP, plain(LEVELUP_POPUP)},
        {ASSIGN_WORKERS_POPUP, ofFactory(ASSIGN_WORKERS_POPUP)},
        {TRAIN_WORKERS_POPUP, ofFactory(TRAIN_WORKERS_POPUP)},
        {PRODUCTION_POPUP, ofFactory(PRODUCTION_POPUP)},
        {RESEARCH_POPUP, plain(RESEARCH_POPUP)},
        {UPGRADE_POPUP, ofFactory(UPGRADE_POPUP)},
        {MAINTENANCE_POPUP, ofFactory(MAINTENANCE_POPUP)},
        {POWERUP_POPUP, plain(POWERUP_POPUP)},
        {CERT_UNLOCK_POPUP, [this] { game->showPopUp(CERT_UNLOCK_POPUP, "apple_juice_cert", 300); }},
        {WAREHOUSE_POPUP, plain(WAREHOUSE_POPUP)},
        {COMMODITY_UNLOCK_POPUP, [this] { game->showPopUp(COMMODITY_UNLOCK_POPUP, "fruit_factory"); }},
        {DEMOLISH_POPUP, [this] { game->showPopUp(DEMOLISH_POPUP, "fruit_factory"); }},
        // The result box stands on a running minigame; its OK (the way out Back takes) ends the play.
        {MONEY_EARNED_POPUP,
         [this] {
             // The play has to be running before the box opens; the miniGame check at the end of
             // the test relies on it.
             m->initMiniGame(PowerUps{});
             game->showPopUp(MONEY_EARNED_POPUP, "You earned 500 coins");
         }},
        {MESSAGE_POPUP, plain(MESSAGE_POPUP)},
    };
    // Every kind the dispatcher makes is in the table, so a new one cannot be left out.
    for (int t = 0; t < QUIT_POPUP; ++t) {
        const auto kind = static_cast<PopUpTypes>(t);
        // A kind that canShowPopup refuses needs no row. The loop stops short of QUIT_POPUP, since
        // the question itself is what the other kinds are tested against.
        if (!GameClass::canShowPopup(kind)) continue;
        EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [kind](const Case& c) { return c.kind == kind; }))
            << "popup kind " << t << " is missing from the table";
    }
    // All rows share one game, so each must end with nothing open. The three presses do that: the
    // first closes the popup, the second raises the question, the third takes it away.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        c.open();
        stepFrames(1);
        // Stops the test here if the popup never opened; otherwise Back would raise the question
        // at once and the later failures would mislead.
        ASSERT_TRUE(game->isPopupOpen(c.kind));
        back();
        EXPECT_FALSE(game->isPopupOpen(c.kind)) << "Back left it open";
        EXPECT_FALSE(asking()) << "the quit question came over it";
        // Stricter than the check on c.kind: it also catches another popup that closing this one
        // left behind or opened.
        EXPECT_TRUE(game->openPopups().empty());
        back();
        EXPECT_TRUE(asking()) << "with nothing open, Back asks";
        back();
        EXPECT_FALSE(asking()) << "Back over the question stays";
        // Dismissing the question with Back must count as staying, not as a yes.
        EXPECT_FALSE(director->isQuitting());
    }
    EXPECT_EQ(m->miniGame, nullptr) << "the result box's OK ended the play";
}

TEST_F(BackKeyTest, OnlyTheTopmostOfTwoPopupsCloses) {
    game->showPopUp(QUEST_POPUP);
    game->showPopUp(QUEST_INFO_POPUP);
    // Opening the second popup must leave the first one open, or there would be no stack to test.
    ASSERT_TRUE(game->isPopupOpen(QUEST_POPUP) && game->isPopupOpen(QUEST_INFO_POPUP));
    back();
    EXPECT_FALSE(game->isPopupOpen(QUEST_INFO_POPUP));
    EXPECT_TRUE(game->isPopupOpen(QUEST_POPUP));
    back();
    EXPECT_FALSE(game->isPopupOpen(QUEST_POPUP));
    // The press that closes the last popup is used up by it; the question would take one more.
    EXPECT_FALSE(asking());
}

TEST_F(BackKeyTest, WhatCannotBeClosedStaysAndTheQuestionIsAskedOverIt) {
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<bool()> stillThere;
    };
    const std::vector<Case> cases = {
        {"a shop whose close button is hidden",
         [this] {
             game->showPopUp(SHOP_POPUP);
             // Back goes by way of the close button, so hiding it leaves the shop with no way out
             // by key.
             dynamic_cast<ShopPopup*>(game->popupFor(SHOP_POPUP))->close_button->setVisible(false);
         },
         [this] { return game->isPopupOpen(SHOP_POPUP); }},
        {"a tutorial page over the shop",
         [this] {
             game->showPopUp(SHOP_POPUP);
             auto t = TutorialScreen::create();
             m->addChild(t, Z_TUTORIAL);
             // Only a plain pointer is kept here. Once t goes out of scope, the page lives on as a
             // child of m.
             m->tutorialScreen = t.get();
         },
         [this] { return game->isPopupOpen(SHOP_POPUP) && m->tutorialScreen && m->tutorialScreen->getParent(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        back();
        EXPECT_TRUE(c.stillThere());
        EXPECT_TRUE(asking());
        back();
        EXPECT_FALSE(asking());
        EXPECT_TRUE(c.stillThere());
        // Null in the first row, which has no page. In the second the pointer is cleared right
        // after removal, as the node may be gone by then.
        if (m->tutorialScreen) {
            m->tutorialScreen->removeFromParent();
            m->tutorialScreen = nullptr;
        }
        // Back could not close the shop, so it is removed directly, and the next row starts
        // without it.
        if (auto* s = dynamic_cast<ShopPopup*>(game->popupFor(SHOP_POPUP))) s->removeShopPopup();
    }
}

TEST_F(BackKeyTest, AnOpenActionRingClosesBeforeTheQuestionIsAsked) {
    auto ring = Node::create();
    m->world->addChild(ring);
    // The local ring keeps its own reference, so getParent can still be asked after Back has taken
    // the node out of the world.
    game->openActionRing = ring.get();
    back();
    EXPECT_EQ(game->openActionRing, nullptr);
    EXPECT_EQ(ring->getParent(), nullptr);
    EXPECT_FALSE(asking());
    back();
    EXPECT_TRUE(asking());
}

// ---------------------------------------------------------------- the title screen

using TitleBackKeyTest = GameFixture;

TEST_F(TitleBackKeyTest, OnTheTitleScreenBackAsksTooAndTheMenuWaitsMeanwhile) {
    MainClass* m = launch();
    ASSERT_EQ(m->game, nullptr);
    auto* d = director->getTouchDispatcher();
    // The first press finds no popup to close, so the question comes up straight away.
    d->dispatchBackKey();
    stepFrames(1);
    auto* q = dynamic_cast<QuitPopup*>(m->getChildByName("quitPopup"));
    ASSERT_NE(q, nullptr) << "Back on the title screen asks before leaving";
    EXPECT_EQ(q->getLocalZOrder(), Z_QUIT);
    EXPECT_FALSE(director->isQuitting());
    // Play waits under the question: the menu's buttons take touches before any popup would.
    ControlButton* play = nullptr;
    for (ControlButton* b : m->menuButtons)
        if (b->getName() == "playButton") play = b;
    ASSERT_NE(play, nullptr);
    // Checked again after the stay press, where the button must be enabled once more.
    EXPECT_FALSE(play->isTouchEnabled());

    d->dispatchBackKey();  // stay
    stepFrames(1);
    EXPECT_EQ(m->getChildByName("quitPopup"), nullptr);
    EXPECT_TRUE(play->isTouchEnabled());
    EXPECT_FALSE(director->isQuitting());

    d->dispatchBackKey();
    stepFrames(1);
    // Looked up afresh, because the earlier q pointed to the popup that the stay press removed.
    q = dynamic_cast<QuitPopup*>(m->getChildByName("quitPopup"));
    ASSERT_NE(q, nullptr);
    // A bare button carrying the quit tag is handed to the handler, which answers the question
    // without a simulated touch.
    auto quit = ControlButton::create(nullptr);
    quit->setTag(QuitPopup::TAG_QUIT);
    q->onButtonPressed(quit.get());
    EXPECT_TRUE(director->isQuitting());
}

}  // namespace
