// The menu, Play, game creation and the scene-level timers.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "buildings/Building.h"
#include "effects/Clouds.h"
#include "eng/Widgets.h"
#include "minigame/MiniGame.h"
#include "quests/QuestManager.h"
#include "state/GameClass.h"
#include "ui/Hud.h"
#include "world/World.h"

namespace {

using MainClassTest = GameFixture;

// Checks the state launch() leaves behind: the menu is up and no game exists, yet the database
// helper and the data transfer object are already there.
TEST_F(MainClassTest, MenuHasSevenButtonsAndHiddenSocialPair) {
    MainClass* m = launch();
    EXPECT_TRUE(m->menuShowing);
    EXPECT_EQ(m->game, nullptr);
    ASSERT_EQ(m->menuButtons.size(), 7u);
    EXPECT_FALSE(m->twitterButton->isVisible());
    EXPECT_FALSE(m->facebookButton->isVisible());
    EXPECT_FALSE(m->loadingLabel->isVisible());
    EXPECT_NE(m->sqlHelper, nullptr);
    EXPECT_NE(m->dataTransfer, nullptr);
}

// One handler both shows and hides the pair, so the second press has to bring back the hidden
// state that the menu started with.
TEST_F(MainClassTest, LikeButtonTogglesTheSocialButtons) {
    MainClass* m = launch();
    m->socialPressed();
    EXPECT_TRUE(m->twitterButton->isVisible());
    EXPECT_TRUE(m->facebookButton->isVisible());
    m->socialPressed();
    EXPECT_FALSE(m->twitterButton->isVisible());
    EXPECT_FALSE(m->facebookButton->isVisible());
}

TEST_F(MainClassTest, PlayShowsLoadingThenCreatesTheGameAfterOneSecond) {
    MainClass* m = launch();
    m->onMenuPlayButtonPressed();
    EXPECT_FALSE(m->menuShowing);
    EXPECT_TRUE(m->menuButtons.empty());
    ASSERT_NE(m->loadingLabel, nullptr);
    EXPECT_TRUE(m->loadingLabel->isVisible());
    // At 60 frames a second, 59 frames stop just short of the one-second timer and the next frame
    // fires it. Stepping 60 at once would not show that the load had waited.
    stepFrames(59);
    EXPECT_EQ(m->game, nullptr) << "the load waits a whole second so the label is drawn first";
    stepFrames(1);
    ASSERT_NE(m->game, nullptr);
    EXPECT_NE(m->questManager, nullptr);
    EXPECT_NE(m->world, nullptr);
    EXPECT_NE(m->hud, nullptr);
    EXPECT_NE(m->clouds, nullptr);
    EXPECT_NE(m->feedback, nullptr);
    EXPECT_EQ(m->game->currentWorld, EAST_ZONE);
    // Loaded: the menu nodes are gone.
    EXPECT_EQ(m->splashSprite, nullptr);
    // The pointers themselves have to be null, not just the nodes removed, because other code can
    // tell from them that the menu no longer exists.
    EXPECT_EQ(m->loadingLabel, nullptr);
    EXPECT_EQ(m->menuNode, nullptr);
    // Z-orders the other screens rely on.
    EXPECT_EQ(m->world->getLocalZOrder(), 0);
    EXPECT_EQ(m->clouds->getLocalZOrder(), 8);
    EXPECT_EQ(m->hud->getLocalZOrder(), 9);
    EXPECT_EQ(m->feedback->getLocalZOrder(), 10000);
}

TEST_F(MainClassTest, SecondPlayPressIsIgnored) {
    MainClass* m = launch();
    m->onMenuPlayButtonPressed();
    m->onMenuPlayButtonPressed();
    // One frame more than the second the load waits for, so the game certainly exists here.
    stepFrames(61);
    ASSERT_NE(m->game, nullptr);
    GameClass* first = m->game;
    // Two more seconds give a timer started by the second press time to fire. The game pointer
    // would then change.
    stepFrames(120);
    EXPECT_EQ(m->game, first) << "a second press must not build a second game";
}

// Tests both sides of each limit: 5 and 10 belong to the lower bucket, 6 and 11 to the next one.
// EXPECT_STREQ compares the text and not the addresses of the strings.
TEST(MainClassBuckets, LoadingTimeBuckets) {
    struct Case {
        int seconds;
        const char* bucket;
    } cases[] = {{0, "0-5 sec load"}, {5, "0-5 sec load"}, {6, "6-10 sec load"},
                 {10, "6-10 sec load"}, {11, ">10 sec load"}, {300, ">10 sec load"}};
    for (auto& c : cases) EXPECT_STREQ(MainClass::loadingBucket(c.seconds), c.bucket) << c.seconds;
}

TEST_F(MainClassTest, ClosingTheMinigameGrantsXpOnlyAfterTheTutorial) {
    MainClass* m = launch();
    m->onMenuPlayButtonPressed();
    stepFrames(61);
    ASSERT_NE(m->game, nullptr);
    GameClass* g = m->game;
    // An amount that is easy to recognise in the total: closing at step 39 has to leave the XP as
    // it was, and closing at step 40 has to add exactly 7.
    g->minigamePlayXP = 7;
    const int xp = g->getPlayerXP();
    // Step 39 is the last one that earns nothing for a play. The world is hidden while the
    // minigame is up and has to return on closing, whatever the step.
    g->tutorialStep = 39;
    m->initMiniGame(PowerUps{});
    EXPECT_NE(m->miniGame, nullptr);
    EXPECT_FALSE(m->world->isVisible());
    m->closeMiniGame();
    EXPECT_EQ(m->miniGame, nullptr);
    EXPECT_TRUE(m->world->isVisible());
    EXPECT_EQ(g->getPlayerXP(), xp);
    g->tutorialStep = 40;
    m->initMiniGame(PowerUps{});
    m->closeMiniGame();
    EXPECT_EQ(g->getPlayerXP(), xp + 7);
}

TEST_F(MainClassTest, BackgroundStopsFramesAndForegroundRestartsThem) {
    MainClass* m = launch();
    m->applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    // Taken after the stop, so the frames stepped in the background have to leave it unchanged.
    // Once in the foreground again, 10 steps have to count as exactly 10, with none of the skipped
    // ones made up.
    auto frames = director->getFrameCount();
    stepFrames(10);
    EXPECT_EQ(director->getFrameCount(), frames);
    m->applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    stepFrames(10);
    EXPECT_EQ(director->getFrameCount(), frames + 10);
}

}  // namespace

namespace {

using RewardAnimationTest = GameFixture;

TEST_F(RewardAnimationTest, SecondCoinGainReplacesTheFirstAndTheNodeRemovesItselfAtTheEnd) {
    if (!haveBuiltDatabase()) GTEST_SKIP() << "needs the built assets";
    MainClass* m = launch();
    // The test stays at the menu and starts no game, so it loads the frames of the coin animation
    // itself.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(Utility::animationsPath + "coin_animation.plist");
    Utility* u = Utility::getInstance();
    u->showCoinsGainAnimation(eng::Vec2(100, 100));
    eng::Sprite* first = u->coinGainNode();
    ASSERT_NE(first, nullptr);
    // Holds a reference so that the first coin outlives its removal from the scene. Without it,
    // the getParent call after the second gain could read a freed node.
    eng::Ptr<eng::Sprite> keepFirst(first);
    EXPECT_EQ(first->getParent(), m);
    EXPECT_EQ(first->getLocalZOrder(), 101);
    EXPECT_FLOAT_EQ(first->getScale(), 4);
    u->showCoinsGainAnimation(eng::Vec2(200, 200));
    eng::Sprite* second = u->coinGainNode();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(first->getParent(), nullptr) << "the first coin is taken off the scene";
    // 0.5 s of flight plus eleven frames of 0.05 s, and a frame to spare.
    stepSeconds(0.5 + 11 * 0.05 + 0.1);
    EXPECT_EQ(u->coinGainNode(), nullptr);
    // Compares addresses and nothing more. The second coin may already be freed by now, so it must
    // not be dereferenced.
    for (auto& child : m->getChildren()) EXPECT_NE(child.get(), second);
}

TEST_F(RewardAnimationTest, CoinsLandOnTheHudsCoinIconAndGoodsOnItsWarehouseButton) {
    if (!haveBuiltDatabase()) GTEST_SKIP() << "needs the built assets";
    MainClass* m = launch();
    m->onMenuPlayButtonPressed();
    stepFrames(60);
    ASSERT_NE(m->hud, nullptr);
    ASSERT_NE(m->hud->coinIcon, nullptr);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(Utility::animationsPath + "coin_animation.plist");
    // The icon's position is relative to its parent in the HUD, while the coin flies in scene
    // coordinates, so the target has to be converted before the two can be compared.
    const eng::Vec2 icon = m->hud->coinIcon->getParent()->convertToWorldSpace(m->hud->coinIcon->getPosition());
    Utility* u = Utility::getInstance();
    u->showCoinsGainAnimation(eng::Vec2(300, 300));
    ASSERT_NE(u->coinGainNode(), nullptr);
    // A moment between landing and removal: the flight ends at 0.5 s, and the eleven frames after
    // it keep the node alive until about 1.05 s.
    stepSeconds(0.55);
    ASSERT_NE(u->coinGainNode(), nullptr);
    EXPECT_EQ(u->coinGainNode()->getPosition(), icon) << "the coin flies to the coin counter, not another";

    // Collected goods fly into the warehouse's button.
    eng::Node* warehouse = m->hud->member("warehouseButton");
    ASSERT_NE(warehouse, nullptr);
    u->showProductAnimation(eng::Vec2(300, 300));
    // Stops while the node still exists, just before it arrives. The position is therefore not yet
    // the button's own, and the check allows a distance of up to 60 instead of asking for
    // equality.
    stepSeconds(0.59);
    ASSERT_NE(u->productAnimNode(), nullptr);
    EXPECT_LT(u->productAnimNode()->getPosition().distance(
                  warehouse->getParent()->convertToWorldSpace(warehouse->getPosition())), 60)
        << "a frame short of the end of its flight";
}

}  // namespace

namespace {

using ZoneSwitchTest = GameFixture;

TEST_F(ZoneSwitchTest, SwitchingTwiceComesBackToTheSameTown) {
    if (!haveBuiltDatabase()) GTEST_SKIP() << "needs the built database";
    MainClass* m = launch();
    m->onMenuPlayButtonPressed();
    stepFrames(61);
    GameClass* g = m->game;
    ASSERT_NE(g, nullptr);
    // The sizes are noted before leaving. A zone loaded twice, or not emptied on the way out,
    // would show up as larger counts after the return.
    const size_t buildings = g->buildings.size();
    const size_t roads = g->roads.size();
    const size_t quests = m->questManager->allQuests.size();
    ASSERT_GT(roads, 0u) << "the starting zone has its main road";

    m->switchMap(WEST_ZONE);
    EXPECT_EQ(g->currentWorld, WEST_ZONE);
    // The flag is already down when switchMap returns, with no frame stepped in between, so the
    // switch is complete within the call.
    EXPECT_FALSE(g->zoneSwitching);
    ASSERT_NE(m->world, nullptr);
    ASSERT_NE(m->clouds, nullptr);
    stepFrames(2);

    m->switchMap(EAST_ZONE);
    stepFrames(2);
    EXPECT_EQ(g->currentWorld, EAST_ZONE);
    EXPECT_EQ(g->buildings.size(), buildings);
    EXPECT_EQ(g->roads.size(), roads);
    EXPECT_EQ(m->questManager->allQuests.size(), quests);
    ASSERT_NE(m->clouds, nullptr);
    EXPECT_TRUE(m->clouds->isVisible());
    // The pointers alone would not show that the zone is on the screen. World and clouds also have
    // to be children of the scene again after the two switches.
    EXPECT_EQ(m->clouds->getParent(), m);
    EXPECT_EQ(m->world->getParent(), m);
}

// Brought back through CONSTRUCTED on the way to BROKEN, a broken factory was saved as
// repaired by the trip to the other zone and back.
TEST_F(ZoneSwitchTest, ATripToTheOtherZoneSavesNoBuildingInAStateItOnlyPassedThrough) {
    if (!haveBuiltDatabase()) GTEST_SKIP() << "needs the built database";
    MainClass* m = launch();
    m->onMenuPlayButtonPressed();
    stepFrames(61);
    ASSERT_NE(m->game, nullptr);
    // Changes the row behind the running game, whose own objects know nothing of it. Leaving the
    // zone must not write over it, and coming back has to load it.
    sqlExec(workingCopy(), "UPDATE Buildings SET State = 'BROKEN' WHERE Type = 'fruit_factory' AND World = 0");
    m->switchMap(WEST_ZONE);
    m->switchMap(EAST_ZONE);
    stepFrames(2);
    // The row and the object are checked separately: the factory could look broken on the map
    // while the database already says it was repaired, and the next start would then load the
    // wrong state.
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT State FROM Buildings WHERE Type = 'fruit_factory' AND World = 0"), "BROKEN");
    Building* factory = nullptr;
    for (Building* b : m->game->buildings)
        if (b->buildingType == "fruit_factory") factory = b;
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->state, BROKEN);
}

TEST_F(ZoneSwitchTest, RatePromptWaitsWhileTheBankIsOpen) {
    MainClass* m = launch();
    m->onMenuPlayButtonPressed();
    stepFrames(61);
    ASSERT_NE(m->game, nullptr);
    int rates = 0;
    // Takes the place of the platform's rating call and counts how often it is reached. The empty
    // string is the return value a bridge method has to give.
    eng::JavaBridge::getInstance()->registerStaticMethod(FBJavaLoginClassName, "rateApp", "()V",
                                                         [&](const std::vector<std::string>&) {
                                                             ++rates;
                                                             return std::string();
                                                         });
    // The first call shows that the prompt does get through with no popup open. Without this, a
    // count that stays the same with the bank open would prove nothing.
    m->askToRate(0);
    EXPECT_EQ(rates, 1);
    m->game->showPopUp(BANK_POPUP);
    if (!m->game->isPopupOpen(BANK_POPUP)) GTEST_SKIP() << "the bank screen is not built yet";
    m->askToRate(0);
    EXPECT_EQ(rates, 1);
}

}  // namespace

// Before the game is made a missing object is normal; after start-up it is a fault, logged
// once, and the lookup still answers null so the caller's check keeps the game running.
TEST_F(ZoneSwitchTest, AMissingObjectAfterStartUpIsLoggedOnceAsAFault) {
    if (!haveBuiltDatabase()) GTEST_SKIP() << "needs the built database";
    MainClass* m = launch();
    EXPECT_EQ(objects::hud(), nullptr);
    EXPECT_FALSE(logged("missing after start-up")) << "the menu has no HUD, and needs none";
    m->onMenuPlayButtonPressed();
    stepFrames(61);
    ASSERT_TRUE(m->gameStarted);
    ASSERT_EQ(objects::hud(), m->hud);
    // The pointer is kept and put back after the lookups, because the HUD node itself is still
    // part of the scene and later code reaches it through this member.
    Hud* hud = m->hud;
    m->hud = nullptr;
    EXPECT_EQ(objects::hud(), nullptr);
    EXPECT_EQ(objects::hud(), nullptr);
    m->hud = hud;
    int faults = 0;
    // Two lookups failed above, so a count of 1 shows that the repeat was not logged. The find
    // result is a bool that adds 0 or 1 for a line.
    for (const auto& line : logSnapshot()) faults += line.find("the HUD is missing after start-up") != std::string::npos;
    EXPECT_EQ(faults, 1);
}
