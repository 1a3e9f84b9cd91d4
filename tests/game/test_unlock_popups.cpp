// The level-up and commodity-unlock popups: what each shows, how it closes, the dispatcher's
// rule when a level is reached while another popup is open, and both drawn into the build
// folder so that they can be looked at.
#include <filesystem>

#include "FactoryTestSupport.h"
#include "app/GameObjects.h"
#include "buildings/ProductionPopup.h"
#include "buildings/UpgradePopup.h"
#include "eng/Sprite.h"
#include "ui/CommodityUnlockPopup.h"
#include "ui/Hud.h"
#include "ui/LevelUpPopup.h"
#include "ui/ShopPopup.h"

using namespace eng;

namespace {

// Puts pictures in a "screenshots" folder beside the test program, found through the /proc link to
// the running executable, whatever folder the test is started from. If the link cannot be read,
// the current folder serves instead. A folder that already exists is fine; one that cannot be
// created throws.
std::string shotPath(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path dir = (ec ? std::filesystem::current_path() : exe.parent_path()) / "screenshots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// The player starts at level 10 with 900 XP, a finished tutorial and a level table in steps of 100
// XP. The tests climb from there one level at a time, so the order of the rows in their case
// tables is part of the test.
class UnlockPopupTest : public FactoryFixture {
protected:
    void SetUp() override {
        FactoryFixture::SetUp();
        // GTEST_SKIP leaves SetUp at once and the test body is not run, so nothing below may be
        // relied on without the built files.
        if (!haveBuiltDatabase()) GTEST_SKIP() << "needs the built scene files and art";
        game->gameText["levelup_title"] = "Level Up!";
        game->gameText["levelup_unlocked"] = "You have unlocked:";
        game->gameText["levelup_nothing"] = "Nothing new to build at this level. Keep going: more is waiting at the next ones!";
        game->gameText["levelup_west_zone"] = "The West Zone";
        game->gameText["commodity_unlock_title"] = "New Commodities!";
        game->gameText["commodity_unlock_msg"] = "New commodities are now traded in the market game!";
        // Levels 1..14, 100 XP apart; 11 unlocks nothing, 12 a house and a decoration, 13 a
        // factory, two decorations and the West Zone.
        for (int level = 1; level <= 14; ++level) {
            GameClass::LevelDataStruct l;
            l.level = level;
            // Level 10 begins at 900, 11 at 1000 and 14 at 1300. The expected bar fractions and
            // texts further down are worked out from these.
            l.xp = (level - 1) * 100;
            if (level == 12) {
                l.unlockedHouses = {"apartment_res"};
                l.unlockedRecreation = {"statue_rc"};
            }
            if (level == 13) {
                l.unlockedFactory = "nut_factory";
                l.unlockedRecreation = {"palm_tree_rc", "cypress_tree_rc"};
            }
            game->levels.push_back(l);
        }
        game->zoneUnlockLevel = 13;
        auto* nut = factoryRecord("nut_factory", 120);
        nut->displayName = "Nut Factory";
        auto* flat = new GameClass::ShopResidence();
        flat->type = "apartment_res";
        flat->displayName = "Apartment Block";
        game->shopResidences.push_back(flat);
        // The row must exist before the tests run, since they read the level back from PlayerHUD.
        // Its level and XP agree with the table above: (10 - 1) * 100 is 900.
        sqliteExec("INSERT INTO PlayerHUD (Level, XP) VALUES (10, 900)");
        game->initialUpgradeTo(10);
        // With the script already at its end no tutorial page covers the popups, and it gives the
        // starting value from which closing the level 13 popup moves to 41.
        game->tutorialStep = 40;
        game->setAssignedWorkersCount(0, 100);
        game->setPlayerCoins(5000);
        game->setPlayerConmat(100);
    }
    // A tea factory with its research centre, connected, and material in stock.
    Factory* readyFactory(int assigned) {
        Factory* f = factoryAt(Vec2(45, 45), 101, assigned);
        other(ResearchCenter::create(), "tea_rnd", Vec2(30, 30), 102);
        connect();
        // The stock is written to the save and to memory, so both agree on 5 whichever one the
        // popups read.
        sqliteExec("INSERT INTO ProductionMaterial (FactoryId, ProductionMaterialCount) VALUES ('tea_factory', 5)");
        game->productionMaterial["tea_factory"] = 5;
        return f;
    }
    // Earns just enough for the next level.
    void reachNextLevel() { game->setPlayerXP(game->nextLevelData.xp); }
    LevelUpPopup* levelUp() { return dynamic_cast<LevelUpPopup*>(game->popupFor(LEVELUP_POPUP)); }
    std::vector<std::string> unlockNames(LevelUpPopup* p) {
        std::vector<std::string> out;
        // There is no upper bound because the labels are numbered without gaps: the first missing
        // number ends the list. Level 11 has no label 0 and gives an empty result.
        for (size_t i = 0;; ++i) {
            auto* l = dynamic_cast<Label*>(p->unlockLayer->getChildByName("unlockName" + std::to_string(i)));
            if (!l) return out;
            out.push_back(l->getString());
            // Checked along the way, so comparing the names in a test also proves that each entry
            // has a picture with a loaded texture.
            auto* pic = dynamic_cast<Sprite*>(p->unlockLayer->getChildByName("unlockPicture" + std::to_string(i)));
            EXPECT_TRUE(pic && pic->getTexture()) << "no picture for " << l->getString();
        }
    }
    // Calls the button directly, without a touch. A null root counts as a button not found, so a
    // popup that failed to open gives a failed assertion and not a crash.
    void pressButton(Node* root, const std::string& name) {
        auto* b = dynamic_cast<ControlButton*>(root ? root->findByName(name) : nullptr);
        ASSERT_NE(b, nullptr) << name;
        b->activate();
    }
    // Compares addresses and does not look into the node, so it can be asked about a popup that
    // has already been destroyed. It sees the direct children of the main scene, not nodes deeper
    // down.
    bool onScene(const Node* n) const {
        for (const Ptr<Node>& child : main->getChildren())
            if (child.get() == n) return true;
        return false;
    }
    // One frame is stepped first, with true where the other tests pass false, so that the picture
    // shows the popup as it stands now.
    void shoot(const std::string& name) {
        director->stepFrame(true);
        std::string err;
        EXPECT_TRUE(director->getBackend()->saveScreenshot(shotPath(name), err)) << err;
    }
    void addCommodities(const std::string& factoryType, std::vector<std::string> names) {
        for (const std::string& n : names) {
            GameClass::CommodityStruct c;
            c.name = n;
            c.factoryType = factoryType;
            c.imageName = n + ".png";
            c.minPrice = 10;
            c.maxPrice = 30;
            game->commodities.push_back(c);
        }
    }
};

TEST_F(UnlockPopupTest, TheLevelUpPopupShowsTheLevelAndWhatItUnlocks) {
    const struct {
        int level;
        std::vector<std::string> unlocks;
        const char* text;
    } cases[] = {
        {11, {}, "Nothing new to build at this level. Keep going: more is waiting at the next ones!"},
        {12, {"Apartment Block", "Statue"}, "You have unlocked:"},
        // The West Zone opens at its level, with the level's own unlocks.
        {13, {"Nut Factory", "Palm Tree", "Cypress Tree", "The West Zone"}, "You have unlocked:"},
    };
    // The rows build on each other: each call climbs one level from where the last row stopped, 10
    // to 11, 12 and 13, so a row cannot be moved or left out on its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        reachNextLevel();
        ASSERT_EQ(game->getPlayerLevel(), c.level);
        LevelUpPopup* p = levelUp();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(game->currentPopup, LEVELUP_POPUP);
        EXPECT_EQ(p->levelNo->getString(), std::to_string(c.level));
        EXPECT_EQ(p->levelText->getString(), c.text);
        EXPECT_EQ(unlockNames(p), c.unlocks);
        EXPECT_EQ(sqlOne(workingCopy(), "SELECT Level FROM PlayerHUD"), std::to_string(c.level));
        if (c.level == 13) shoot("levelup_popup.png");
        if (c.level == 11) shoot("levelup_popup_nothing.png");
        // hidePopUp() takes no argument, so the popup it is meant to close is named here first.
        // Without a clean close the next round would start with the old popup still up.
        game->currentPopup = LEVELUP_POPUP;
        game->hidePopUp();
    }
}

TEST_F(UnlockPopupTest, ClosingTheLevelUpPopupStartsTheWestZoneTutorialOnlyAtItsLevel) {
    for (int level : {11, 12, 13}) {
        SCOPED_TRACE(level);
        reachNextLevel();
        // The zone opens at its level: its button is there as soon as the level is reached.
        EXPECT_EQ(objects::hud()->member("westzoneButton")->isVisible(), level >= 13);
        // The two buttons take turns: at levels 11 and 12 the "bw" one is shown, and from 13 the
        // real one.
        EXPECT_EQ(objects::hud()->member("westzonebwButton")->isVisible(), level < 13);
        LevelUpPopup* p = levelUp();
        ASSERT_NE(p, nullptr);
        // Holds a reference, so the popup can still be asked for its parent after closing has
        // taken it off the scene.
        Ptr<LevelUpPopup> keep(p);
        pressButton(p, "close_button");
        director->stepFrame(false);
        EXPECT_EQ(game->popupFor(LEVELUP_POPUP), nullptr);
        EXPECT_EQ(p->getParent(), nullptr);
        EXPECT_EQ(game->tutorialStep, level == 13 ? 41 : 40);
    }
}

TEST_F(UnlockPopupTest, TheLevelBarShowsTheWayThroughTheCurrentLevel) {
    // Level 10 starts at 900 XP, 11 at 1000, 12 at 1100; the text keeps the lifetime points.
    const struct {
        int xp, level;
        float bar;
        const char* text;
    } cases[] = {
        {900, 10, 0.0f, "900/1000"},   {950, 10, 0.5f, "950/1000"},  {999, 10, 0.99f, "999/1000"},
        {1000, 11, 0.0f, "1000/1100"}, {1001, 11, 0.01f, "1001/1100"}, {1099, 11, 0.99f, "1099/1100"},
        {1100, 12, 0.0f, "1100/1200"},
    };
    Hud* h = objects::hud();
    ASSERT_NE(h, nullptr);
    // XP climbs from row to row, so the rows at 1000 and 1100 also check the change of level,
    // where the bar falls back from 0.99 to empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xp);
        game->setPlayerXP(c.xp);
        EXPECT_EQ(game->getPlayerLevel(), c.level);
        // The bar's length is its horizontal scale. At 950 XP it is (950 - 900) / (1000 - 900), or
        // 0.5, while the text still gives the lifetime total as "950/1000".
        EXPECT_NEAR(h->levelBar->getScaleX(), c.bar, 1e-4f);
        EXPECT_EQ(h->levelText->getString(), c.text);
        EXPECT_EQ(game->getPlayerXP(), c.xp) << "the stored experience is the lifetime total";
    }
}

// levelBarFraction is static and works on plain numbers, so no game or scene is needed. The result
// stays within 0 to 1 outside the bounds too, and when start and next are equal it is 1, where the
// plain formula would divide by zero.
TEST(LevelBar, FractionWithinALevelForXpAroundItsBounds) {
    const struct {
        int xp, start, next;
        float fraction;
    } cases[] = {
        {0, 0, 150, 0.0f},      {75, 0, 150, 0.5f},      {149, 0, 150, 149.0f / 150},
        {150, 150, 480, 0.0f},  {151, 150, 480, 1.0f / 330}, {479, 150, 480, 329.0f / 330},
        {480, 150, 480, 1.0f},  // reached, before the level-up moves the bounds on
        {100, 150, 480, 0.0f},  // below the level's start (a hand-edited save): empty, not negative
        {600, 150, 480, 1.0f},  // past the next level, which comes with the next change
        {5000, 4750, 4750, 1.0f},  // the last level has no next one: full
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.xp) + " in " + std::to_string(c.start) + ".." + std::to_string(c.next));
        EXPECT_NEAR(Hud::levelBarFraction(c.xp, c.start, c.next), c.fraction, 1e-6f);
    }
}

TEST_F(UnlockPopupTest, ALevelUpPulsesTheBadgeEvenWhenItsPopupIsClosedAtOnce) {
    Hud* h = objects::hud();
    ASSERT_NE(h, nullptr);
    Sprite* star = h->sprite("levelStar");
    Sprite* glow = h->sprite("levelGlow");
    ASSERT_NE(star, nullptr);
    ASSERT_NE(glow, nullptr);
    // SetUp climbed to level 10 through initialUpgradeTo(), so this shows that the climb left no
    // pulse behind.
    EXPECT_FALSE(h->isCelebratingLevel()) << "levels replayed by loading are not celebrated";
    EXPECT_FALSE(glow->isVisible());

    reachNextLevel();
    // Despite its name, XPText holds the number of the level on the badge.
    EXPECT_EQ(h->XPText->getString(), "11");
    EXPECT_TRUE(h->isCelebratingLevel());
    stepSeconds(0.25);
    EXPECT_GT(star->getScale(), 1.15f) << "the star swells";
    EXPECT_GT(h->XPText->getScale(), 1.15f) << "and its number with it";
    // The top edge of the screen is at 720, and the extra half unit allows for rounding while the
    // star is at its largest.
    EXPECT_LE(star->getWorldBoundingBox().getMaxY(), 720.5f) << "within the screen";

    // Closed at once: the badge goes on for its full time from there.
    stepSeconds(2.0);
    LevelUpPopup* p = levelUp();
    ASSERT_NE(p, nullptr);
    Ptr<LevelUpPopup> keep(p);
    pressButton(p, "close_button");
    director->stepFrame(false);
    ASSERT_EQ(game->popupFor(LEVELUP_POPUP), nullptr);
    // The popup is closed 2.25 s into the pulse and the wait is counted from there. Counted from
    // the level-up, the full time would already be over by the next check, so a badge still
    // pulsing proves that closing the popup gives it its whole time again. One second more takes
    // it half a second past the end.
    stepSeconds(Hud::kLevelCelebrationSeconds - 0.5);
    EXPECT_TRUE(h->isCelebratingLevel());
    stepSeconds(1.0);
    EXPECT_FALSE(h->isCelebratingLevel());
    EXPECT_FALSE(glow->isVisible());
    EXPECT_FLOAT_EQ(star->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(h->XPText->getScale(), 1.0f);

    // Shown without being reached (a load or a zone switch): no pulse.
    h->setPlayerLevel(11, false);
    EXPECT_FALSE(h->isCelebratingLevel());
}

TEST_F(UnlockPopupTest, TheLevelUpPopupsSocialButtonsWorkOnlyWithThePlatformsServicesOn) {
    std::vector<std::string> calls;
    auto* bridge = JavaBridge::getInstance();
    // Stands in for the platform's login. It notes the call and its first argument in the list and
    // returns an empty string, so the test can see exactly what was asked for and in which order.
    bridge->registerStaticMethod(FBJavaLoginClassName, "LoginFB", "(Ljava/lang/String;)V",
                                 [&](const std::vector<std::string>& a) {
                                     calls.push_back("login " + (a.empty() ? std::string() : a[0]));
                                     return std::string();
                                 });
    bridge->registerStaticMethod(FBJavaLoginClassName, "tweetThis", "()V", [&](const std::vector<std::string>&) {
        calls.push_back("tweet");
        return std::string();
    });
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        main->analyticsEnabled = on;
        calls.clear();
        reachNextLevel();
        LevelUpPopup* p = levelUp();
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->loginButton, nullptr);
        ASSERT_NE(p->tweetButton, nullptr);
        EXPECT_EQ(p->loginButton->isVisible(), on);
        EXPECT_EQ(p->tweetButton->isVisible(), on);
        // The handler is called directly, so the round with services off checks more than the
        // hidden buttons: even a press that got through must not reach the platform.
        p->onButtonPressed(p->loginButton);
        p->onButtonPressed(p->tweetButton);
        const std::vector<std::string> expected = on ? std::vector<std::string>{"login 2", "tweet"} : std::vector<std::string>{};
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(levelUp(), p) << "neither closes it";
        game->currentPopup = LEVELUP_POPUP;
        game->hidePopUp();
    }
}

// The level-up takes the place of the popup that is open: that one is gone whole (off the
// scene, its slot free, its own closing done), even when the level came from its own button.
TEST_F(UnlockPopupTest, ALevelReachedWhileAPopupIsOpenReplacesIt) {
    // One factory serves all three rows. The production and upgrade popups are opened for it, and
    // its state is checked at the end.
    Factory* f = readyFactory(3);
    const struct {
        const char* what;
        PopUpTypes kind;
        std::function<void()> open, levelUp;
    } cases[] = {
        {"the shop", SHOP_POPUP, [&] { game->showPopUp(SHOP_POPUP); }, [&] { reachNextLevel(); }},
        {"the production popup", PRODUCTION_POPUP,
         [&] { game->showPopUp(PRODUCTION_POPUP, f->buildingType, f->uid); }, [&] { reachNextLevel(); }},
        {"the upgrade popup, from its own button", UPGRADE_POPUP,
         [&] {
             // The reward is set to exactly what is missing, so that the upgrade itself brings the
             // level. By the third row the player has 1100 XP and the next level is at 1200, so
             // this gives 100.
             game->upgradeXP = game->nextLevelData.xp - game->getPlayerXP();
             game->showPopUp(UPGRADE_POPUP, f->buildingType, f->uid);
         },
         [&] { pressButton(game->popupFor(UPGRADE_POPUP), "upgradeButton"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        // Not held here: the dispatcher's closing alone must keep it alive while its handler runs.
        Node* open = game->popupFor(c.kind);
        ASSERT_NE(open, nullptr);
        // Remembered per row because the level goes on rising, so the expected result is always
        // one above this value and not a fixed number.
        const int before = game->getPlayerLevel();
        c.levelUp();
        director->stepFrame(false);
        EXPECT_EQ(game->getPlayerLevel(), before + 1);
        EXPECT_EQ(game->popupFor(c.kind), nullptr);
        // The old popup may be gone from memory by now, so its pointer is only compared and must
        // not be followed.
        EXPECT_FALSE(onScene(open));
        LevelUpPopup* p = levelUp();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->levelNo->getString(), std::to_string(before + 1));
        EXPECT_EQ(game->openPopups(), std::vector<PopUpTypes>{LEVELUP_POPUP});
        // Its button still closes it, whatever currentPopup was left at.
        pressButton(p, "close_button");
        director->stepFrame(false);
        EXPECT_TRUE(game->openPopups().empty());
    }
    // Being replaced by the level-up must not undo what the button had started: the factory has to
    // be in its upgrade even though the popup it came from is gone.
    EXPECT_EQ(f->state, UPGRADING) << "the upgrade that gave the XP went ahead";
}

TEST_F(UnlockPopupTest, AFactoryOfANewLineShowsItsCommoditiesOnce) {
    addCommodities("tea_factory", {"assam_leaves", "darjeeling_leaves", "cardamom"});
    // A second line with no factory. Its three commodities must stay out of both the popup and the
    // market, which is why 3 and not 6 are expected below.
    addCommodities("coffee_factory", {"arabica", "robusta", "cocoa"});
    Factory* first = factoryAt(Vec2(45, 45), 101);
    // Finishing the building must bring no XP here, since a level-up would open its own popup in
    // place of the one under test.
    game->constructionXP = 0;
    first->exitUnderConstruction();
    auto* p = dynamic_cast<CommodityUnlockPopup*>(game->popupFor(COMMODITY_UNLOCK_POPUP));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(game->currentPopup, COMMODITY_UNLOCK_POPUP);
    EXPECT_EQ(p->factoryType, "tea_factory");
    ASSERT_EQ(p->shown.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        auto* pic = dynamic_cast<Sprite*>(p->panel->getChildByName("commodityPicture" + std::to_string(i)));
        ASSERT_NE(pic, nullptr) << i;
        EXPECT_NE(pic->getTexture(), nullptr) << p->shown[i].imageName;
    }
    EXPECT_EQ(p->shown[0].name, "assam_leaves");
    EXPECT_EQ(p->message->getString(), "New commodities are now traded in the market game!");
    EXPECT_EQ(game->availableCommodities.size(), 3u) << "the market game offers the tea line now";
    shoot("commodity_unlock_popup.png");

    Ptr<CommodityUnlockPopup> keep(p);
    pressButton(p, "commodityOkButton");
    director->stepFrame(false);
    EXPECT_EQ(game->popupFor(COMMODITY_UNLOCK_POPUP), nullptr);
    EXPECT_EQ(p->getParent(), nullptr);

    Factory* second = factoryAt(Vec2(55, 45), 102);
    // The same line finishes a second time. The first factory already put its commodities on
    // offer, so no popup may open, although this is a different building with its own uid.
    second->exitUnderConstruction();
    EXPECT_EQ(game->popupFor(COMMODITY_UNLOCK_POPUP), nullptr) << "the tea line was already on offer";
}

}  // namespace
