#include "app/MainClass.h"

#include "app/Utility.h"
#include "effects/Clouds.h"
#include "effects/Feedback.h"
#include "effects/QuitLayer.h"
#include "effects/QuitPopup.h"
#include "eng/Audio.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/SceneReader.h"
#include "eng/Scheduler.h"
#include "eng/WorkScope.h"
#include "minigame/MiniGame.h"
#include "persistence/DataTransfer.h"
#include "persistence/SQLHelper.h"
#include "platform/FacebookInterface.h"
#include "quests/QuestManager.h"
#include "tutorial/TutorialLayer.h"
#include "tutorial/TutorialScreen.h"
#include "ui/Hud.h"
#include "ui/ModalPopup.h"
#include "world/World.h"

using namespace eng;

namespace {
MainClass* s_instance = nullptr;

// Addresses the menu's social and store buttons open.
const char* kTwitterPage = "https://twitter.com/smokestackgame";
const char* kFacebookPage = "https://www.facebook.com/smokestackgame";
const char* kDeveloperPage = "https://play.google.com/store/apps/developer?id=Smokestack+Games";
}  // namespace

MainClass* MainClass::getInstance() {
    if (!s_instance) {
        s_instance = new MainClass();
        s_instance->retain();  // the process keeps the singleton
    }
    return s_instance;
}

bool MainClass::hasInstance() { return s_instance != nullptr; }

void MainClass::destroyInstance() {
    if (!s_instance) return;
    MainClass* m = s_instance;
    s_instance = nullptr;
    m->removeAllChildren();
    m->cleanup();
    m->release();
}

MainClass::MainClass() { setName("MainClass"); }

MainClass::~MainClass() {
    if (s_instance == this) eng::setWorkHooks(nullptr, nullptr);
    delete game;
    delete questManager;
    delete sqlHelper;
    delete dataTransfer;
    if (s_instance == this) s_instance = nullptr;
}

void MainClass::initialize() { initMenu(); }

Ptr<ControlButton> MainClass::makeMenuButton(const std::string& icon, Vec2 pos) {
    auto bg = Scale9Sprite::create("small_btn_normal.png");
    auto button = ControlButton::create(bg);
    button->setBackgroundForState(Scale9Sprite::create("small_btn_normal.png"), ControlState::Highlighted);
    button->setBackgroundForState(Scale9Sprite::create("small_btn_normal.png"), ControlState::Disabled);
    button->setAdjustBackgroundImage(false);
    button->setPosition(pos);
    if (auto iconSprite = Sprite::createWithSpriteFrameName(icon)) {
        Size s = button->getContentSize();
        iconSprite->setPosition(s.width / 2, s.height / 2);
        button->addChild(iconSprite, 1);
    }
    return button;
}

void MainClass::initMenu() {
    menuShowing = true;
    socialButtonsShown = false;
    Size vs = Director::getInstance()->getVisibleSize();
    windowWidth = vs.width;
    windowHeight = vs.height;
    const float W = windowWidth, H = windowHeight;

    auto splash = Sprite::create(Utility::imagesPath + "main_menu/splash_screen.jpg");
    if (splash) {
        splash->setPosition(W / 2, H / 2);
        // Stretch over the design area whatever size the picture is.
        Size s = splash->getContentSize();
        if (s.width > 0 && s.height > 0) splash->setScale(W / s.width, H / s.height);
        addChild(splash, 0);
        splashSprite = splash;
    }

    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(Utility::imagesPath + "main_menu/ButtonSheet.plist");

    auto menu = Node::create();
    menu->setName("menu");
    addChild(menu, 1);
    menuNode = menu;

    auto like = makeMenuButton("like_icon.png", Vec2(0.1f * W, 0.07f * H));
    like->setName("likeButton");
    like->setTouchUpInside([this](ControlButton*) { socialPressed(); });

    auto pictureButton = [&](const std::string& pic, Vec2 pos) {
        auto b = ControlButton::create(Scale9Sprite::create(pic));
        b->setBackgroundForState(Scale9Sprite::create(pic), ControlState::Highlighted);
        b->setBackgroundForState(Scale9Sprite::create(pic), ControlState::Disabled);
        b->setAdjustBackgroundImage(false);
        b->setPosition(pos);
        return b;
    };
    auto twitter = pictureButton("t_icon.png", Vec2(0.1f * W, 0.07f * H + 0.1f * H));
    twitter->setName("twitterButton");
    twitter->setVisible(false);
    twitter->setTouchUpInside([this](ControlButton*) { twitterPressed(); });
    twitterButton = twitter;

    auto fb = pictureButton("fb_icon.png", Vec2(0.1f * W, 0.07f * H + 0.2f * H));
    fb->setName("facebookButton");
    fb->setVisible(false);
    fb->setTouchUpInside([this](ControlButton*) { facebookLikePressed(); });
    facebookButton = fb;

    auto more = makeMenuButton("moregames_icon.png", Vec2(0.18f * W, 0.07f * H));
    more->setName("moreGamesButton");
    more->setTouchUpInside([this](ControlButton*) { moreGamesPressed(); });

    auto connect = makeMenuButton("connect_icon.png", Vec2(0.26f * W, 0.07f * H));
    connect->setName("connectButton");
    connect->setTouchUpInside([this](ControlButton*) { connectPressed(); });

    auto play = Utility::getInstance()->makeControlButton("ok_normal.png", "ok_over.png", Vec2(0.7f * W, 0.07f * H),
                                                          "Play", 0);
    play->setName("playButton");
    play->setTouchUpInside([this](ControlButton*) { startGame(); });

    auto login = pictureButton("f_connect1.png", Vec2(0.82f * W, 0.07f * H));
    login->setName("loginButton");
    login->setTouchUpInside([this](ControlButton*) { fConnectPressed(); });

    for (ControlButton* b : std::vector<ControlButton*>{like, twitter, fb, more, connect, play, login}) {
        menu->addChild(b);
        menuButtons.push_back(b);
    }

    auto label = Label::createWithTTF("Loading...", "Arial Bold", 30);
    label->setPosition(W / 2, 0.1f * H);
    label->setVisible(false);
    label->setName("loadingLabel");
    addChild(label, Z_MENU_LABEL);
    loadingLabel = label;

    initQuitLayer();
    sqlHelper = new SQLHelper();
    dataTransfer = new DataTransfer();
    installWorkHooks();
}

void MainClass::initQuitLayer() {
    if (quitLayer) return;
    auto quit = QuitLayer::create();
    addChild(quit, Z_QUIT);
    quitLayer = quit;
}

void MainClass::initNotices() {
    if (feedback) return;
    auto fb = Feedback::create();
    addChild(fb, Z_NOTICE);
    feedback = fb;
}

GameClass* MainClass::composeGame(const GameComposition& parts) {
    if (!sqlHelper) {
        sqlHelper = new SQLHelper();
        dataTransfer = new DataTransfer();
        installWorkHooks();
    }
    if (parts.quitLayer) initQuitLayer();
    questManager = new QuestManager();
    game = new GameClass();
    sqlHelper->game = game;
    game->currentWorld = EAST_ZONE;
    if (parts.world) initWorld();
    if (parts.clouds) initClouds();
    if (parts.hud) initHUD();
    if (parts.notices) initNotices();
    return game;
}

void MainClass::installWorkHooks() {
    // One input event, or one frame's timers, is one player action: what it writes commits
    // together, so a kill between two of its statements leaves none of them.
    eng::setWorkHooks(
        [] {
            if (s_instance && s_instance->sqlHelper) s_instance->sqlHelper->beginTransaction();
        },
        [] {
            if (s_instance && s_instance->sqlHelper) s_instance->sqlHelper->endTransaction();
        });
}

void MainClass::socialPressed() {
    socialButtonsShown = !socialButtonsShown;
    if (twitterButton) twitterButton->setVisible(socialButtonsShown);
    if (facebookButton) facebookButton->setVisible(socialButtonsShown);
}

void MainClass::twitterPressed() {
    FacebookInterface::openURL(kTwitterPage);
    if (analyticsEnabled)
        FacebookInterface::sendAnalyticsEvent("ui_action", "FreeCash-Twitter", "Opening QVR Twitter page");
}

void MainClass::facebookLikePressed() {
    FacebookInterface::openURL(kFacebookPage);
    if (analyticsEnabled)
        FacebookInterface::sendAnalyticsEvent("ui_action", "FreeCash-Facebook", "Opening QVR Facebook page");
}

void MainClass::moreGamesPressed() { FacebookInterface::openURL(kDeveloperPage); }

void MainClass::connectPressed() { FacebookInterface::showShareIntent(); }

void MainClass::startGame() { onMenuPlayButtonPressed(); }

void MainClass::fConnectPressed() { FacebookInterface::login(1, "3"); }

void MainClass::onMenuPlayButtonPressed() {
    if (!menuShowing) return;  // a second press before the menu went away
    playPressTime = FacebookInterface::getTime();
    if (analyticsEnabled) FacebookInterface::sendAnalyticsEvent("ui_action", "Play Pressed", "Play button pressed on menu");
    menuShowing = false;
    if (loadingLabel) loadingLabel->setVisible(true);
    // The button pressed is one of them: the engine keeps a button its own handler removed
    // alive until the frame is over.
    for (ControlButton* b : menuButtons) {
        b->setVisible(false);
        b->removeFromParent();
    }
    menuButtons.clear();
    twitterButton = facebookButton = nullptr;
    Audio::getInstance()->resumeBackgroundMusic();
    Audio::getInstance()->resumeAllEffects();
    scheduleOnce([this](float dt) { initGame(dt); }, 1.0f, "initGame");
}

void MainClass::initGame(float) {
    auto bg = LayerColor::create(Color4B(84, 102, 0, 255));
    bg->setName("background");
    addChild(bg, Z_MAP);

    composeGame();
    game->parseGameData();
    initNotices();
    gameStarted = true;

    Utility::getInstance()->playSound(Utility::SOUND_BACKGROUND);
    FacebookInterface::sendScreenviewEvent("Gameplay");

    if (game->tutorialStep <= 39) initTutorial();

    loadingSeconds = Utility::convertStringToInt(FacebookInterface::getTimeElapsed(playPressTime));
    if (analyticsEnabled)
        FacebookInterface::sendAnalyticsEvent("loading_time", loadingBucket(loadingSeconds),
                                              Utility::convertIntToStr(loadingSeconds));
}

const char* MainClass::loadingBucket(int seconds) {
    if (seconds <= 5) return "0-5 sec load";
    if (seconds <= 10) return "6-10 sec load";
    return ">10 sec load";
}

void MainClass::initWorld() {
    auto w = World::create();
    addChild(w, Z_MAP);
    world = w;
}

namespace {
// A layer of the game read from its scene file as its registered class; when the file is
// missing or names something else, a plain one made in code (it lays itself out). `quiet`:
// a missing file is expected and only a debug line.
template <class T>
Ptr<T> readLayer(const char* className, const char* sceneFile, bool quiet) {
    SceneReader* reader = SceneReader::getInstance();
    reader->registerClass(className, [] { return Ptr<Node>(T::create()); });
    const std::string file = Utility::ccbiPath + sceneFile;
    Ptr<Node> node;
    if (!quiet || FileUtils::getInstance()->isFileExist(file)) node = reader->readNodeGraphFromFile(file);
    if (auto* found = dynamic_cast<T*>(node.get())) return Ptr<T>(found);
    if (quiet)
        log("%s: no scene file, made in code", file.c_str());
    else if (node)
        logWarning("%s holds no %s; made in code", sceneFile, className);
    else
        logWarning("%s could not be read; made in code", sceneFile);  // the reader has logged why
    return T::create();
}
}  // namespace

void MainClass::initClouds() {
    if (clouds) return;
    // The scene file is an optional frame for the clouds; they work without it.
    auto c = readLayer<Clouds>("CloudAnimation", "cloud_animation.ccbi", true);
    addChild(c, Z_CLOUDS);
    clouds = c.get();
}

void MainClass::initHUD() {
    auto h = readLayer<Hud>("Hud", "hud.ccbi", false);
    addChild(h, Z_HUD);
    hud = h.get();
    hud->changeHud(0);
    schedule([this](float dt) { questAnimDisplay(dt); }, "questAnimDisplay", 6.0f);
    schedule([this](float dt) { askToRate(dt); }, "askToRate", 600.0f);
}

void MainClass::initTutorial() {
    if (tutorialScreen) return;  // one set of pages
    auto t = readLayer<TutorialScreen>("Tutorial", "tutorial.ccbi", false);
    // Known before it enters the scene: entering runs the stored step, which may start the
    // minigame or open the quest list, and those ask for the pages.
    tutorialScreen = t.get();
    addChild(t, Z_TUTORIAL);
}

void MainClass::onGameLoaded() {
    if (analyticsEnabled) FacebookInterface::sendAnalyticsEvent("game_event", "GameLoaded", "GameLoaded");
    if (splashSprite) splashSprite->removeFromParent();
    splashSprite = nullptr;
    if (menuNode) menuNode->removeFromParent();
    menuNode = nullptr;
    if (loadingLabel) loadingLabel->removeFromParent();
    loadingLabel = nullptr;
}

void MainClass::switchMap(WorldType target) {
    // The zone's rows are read and rewritten as one: a kill half-way leaves the zone as it was.
    SQLHelper::Transaction tx(sqlHelper);
    Utility::saveGame();
    game->currentWorld = target;
    if (world) world->removeFromParent();
    world = nullptr;
    game->buildings.clear();
    game->roads.clear();
    game->occupiedTiles.clear();
    game->tileOwners.clear();
    if (clouds) clouds->removeFromParent();
    clouds = nullptr;
    clearShopData();
    game->zoneSwitching = true;
    initWorld();
    // The counter is read after the buildings, so that a zone whose stored counter is 0 starts
    // past the buildings it already has instead of handing out their ids again.
    for (const char* t : {"ShopHouses", "ShopFactories", "ShopResearchCenters", "ShopTrainingCenters",
                          "ShopRecreationalStructures", "ShopProductionMaterial", "Trees", "Roads", "Buildings",
                          "UniqueCounters"})
        sqlHelper->openTableWithName(t);
    questManager->completedCount = 0;
    sqlHelper->openTableWithName("Quest");
    game->initialUpgradeTo(game->playerLevel);
    game->zoneSwitching = false;
    initClouds();
}

void MainClass::clearShopData() {
    game->clearShopData();
    questManager->clearQuests();
}

void MainClass::initMiniGame(const PowerUps& p) {
    // One play at a time: a second start would leave the first running under it, for ever.
    if (miniGame) return;
    if (world) {
        world->setVisible(false);
        world->setTouchEnabled(false);
    }
    if (hud) hud->changeHud(1);
    Utility::getInstance()->playSound(Utility::SOUND_MINIGAME_BG);
    auto mg = MiniGame::create();
    addChild(mg, Z_MINIGAME);
    miniGame = mg;
    miniGame->initMiniGame(p, 2.0f);
}

void MainClass::closeMiniGame() {
    // A second close (two result buttons, a button pressed twice) pays no second play's XP.
    if (!miniGame) return;
    if (world) {
        world->setVisible(true);
        world->setTouchEnabled(true);
    }
    if (hud) hud->changeHud(0);
    if (miniGame) {
        releaseAfterFrame(miniGame);  // may be closing from inside one of its buttons' handlers
        miniGame->removeFromParent();
    }
    miniGame = nullptr;
    Utility::getInstance()->playSound(Utility::SOUND_BACKGROUND);
    if (game && game->tutorialStep > 39) game->setPlayerXP(game->getPlayerXP() + game->minigamePlayXP);
    Utility::saveGame();
}

void MainClass::triggerNewZonetutorial() {
    // One overlay at a time: a second one would sit under the first and swallow its taps.
    if (!game || tutorialLayer) return;
    game->tutorialStep = TutorialLayer::FIRST_STEP;
    auto t = TutorialLayer::create();
    addChild(t, Z_TUTORIAL);
    tutorialLayer = t.get();
    tutorialLayer->gotoStep(TutorialLayer::FIRST_STEP);
}

namespace {
// The popup drawn on top of everything else open, or null; null too when a tutorial page is
// on top of it (`underTutorial`).
ModalPopup* topmostPopup(MainClass* m, bool& underTutorial) {
    underTutorial = false;
    const auto& children = m->getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Node* c = it->get();
        if (!c->isVisible()) continue;
        if (auto* p = dynamic_cast<ModalPopup*>(c)) return p;
        if (c == m->tutorialScreen || c == m->tutorialLayer) {
            underTutorial = true;
            return nullptr;
        }
        // The minigame's result box stands on the minigame's own layer.
        if (c == m->miniGame) {
            const auto& inner = c->getChildren();
            for (auto k = inner.rbegin(); k != inner.rend(); ++k)
                if (auto* p = dynamic_cast<ModalPopup*>(k->get()); p && p->isVisible()) return p;
        }
    }
    return nullptr;
}
}  // namespace

void MainClass::backKeyPressed() {
    if (!game) {
        if (auto* open = dynamic_cast<QuitPopup*>(getChildByName("quitPopup"))) {
            open->closeByBack();
            return;
        }
        if (menuShowing) QuitPopup::showOnMenu();
        return;
    }
    bool underTutorial = false;
    if (ModalPopup* top = topmostPopup(this, underTutorial))
        if (top->closeByBack()) return;
    if (!underTutorial) {
        if (world && world->cancelPlacement()) return;
        if (game->openActionRing && game->openActionRing->isVisible()) {
            Ptr<Node> ring(game->openActionRing);
            game->openActionRing = nullptr;
            ring->removeFromParent();
            return;
        }
    }
    game->showPopUp(QUIT_POPUP);
}

void MainClass::questAnimDisplay(float) { Utility::getInstance()->showQuestCompletionAnim(); }

void MainClass::askToRate(float) {
    if (game && game->isPopupOpen(BANK_POPUP)) return;
    FacebookInterface::rateNow();
}

// A credit that arrives before Play has made the game waits for it, rather than for the
// next credit (or the end of the program).
void MainClass::addToPlayerCoinMoney(float) {
    if (!game || game->gameLoading) return;
    unschedule("addToPlayerCoinMoney");
    game->addInAppToPlayerCoins();
}

void MainClass::addToPlayerBankMoney(float) {
    if (!game || game->gameLoading) return;
    unschedule("addToPlayerBankMoney");
    game->addInAppToPlayerBankMoney();
}

void MainClass::scheduleCoinCredit() {
    if (isScheduled("addToPlayerCoinMoney")) return;  // the pending amount is credited once
    schedule([this](float dt) { addToPlayerCoinMoney(dt); }, "addToPlayerCoinMoney", 0.01f);
}

void MainClass::scheduleBankMoneyCredit() {
    if (isScheduled("addToPlayerBankMoney")) return;
    schedule([this](float dt) { addToPlayerBankMoney(dt); }, "addToPlayerBankMoney", 0.01f);
}

void MainClass::showRequests(float) {
    unschedule("showRequests");
    if (game) game->refreshMessagePopup();
}

void MainClass::scheduleShowRequests() {
    if (isScheduled("showRequests")) return;
    schedule([this](float dt) { showRequests(dt); }, "showRequests", 0.5f);
}

void MainClass::applicationDidEnterBackground() {
    Utility::saveGame();
    Director::getInstance()->stopAnimation();
    if (Utility::isMusicOn) {
        Audio::getInstance()->pauseBackgroundMusic();
        Audio::getInstance()->pauseAllEffects();
    }
}

void MainClass::applicationWillTerminate() { Utility::saveGame(); }

void MainClass::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    if (Utility::isMusicOn && !menuShowing) Utility::getInstance()->playSound(Utility::SOUND_BACKGROUND);
}
