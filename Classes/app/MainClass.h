#pragma once
// The one game scene and owner of the long-lived objects: the menu, game creation, the
// repeating timers, zone switching, and opening and closing the minigame.
#include <string>
#include <vector>

#include "eng/Layer.h"
#include "eng/Sprite.h"
#include "eng/Widgets.h"
#include "state/GameClass.h"

class SQLHelper;
class DataTransfer;
class QuestManager;
class World;
class Hud;
class Clouds;
class Feedback;
class MiniGame;
class TutorialScreen;
class TutorialLayer;
struct PowerUps;

// Z-orders of what stands on the game scene.
enum SceneZOrder {
    Z_MAP = 0,
    Z_MINIGAME = 1,
    Z_MENU_LABEL = 2,
    Z_CLOUDS = 8,
    Z_HUD = 9,
    Z_POPUP = 10,
    Z_TUTORIAL = 100,
    Z_QUIT = 200,  // the quit layer, and the quit and gifts popups
    Z_NOTICE = 10000,
};

// What composeGame makes besides the state objects: tests and benchmarks leave parts out.
struct GameComposition {
    bool world = true;      // the current zone's map layer
    bool clouds = true;
    bool hud = true;        // from its scene file, with the HUD's repeating timers
    bool notices = false;   // the notice layer now (the game adds it once loading is done)
    bool quitLayer = false; // the game makes it with the menu
};

class MainClass : public eng::Scene {
public:
    static MainClass* getInstance();
    static bool hasInstance();
    // Drops the scene and everything on it (tests start each case from nothing).
    static void destroyInstance();
    ~MainClass() override;

    void initialize();
    void initMenu();

    // Menu buttons.
    void socialPressed();
    void twitterPressed();
    void facebookLikePressed();
    void moreGamesPressed();
    void connectPressed();
    void startGame();
    void fConnectPressed();
    void onMenuPlayButtonPressed();

    void initGame(float dt);
    // The one place the game's long-lived objects are made, in their fixed order: the database
    // gateway and the transfer (once per process), the quest manager, the game state, then the
    // map, the clouds and the HUD. The game, the tests and the benchmarks all come through here.
    GameClass* composeGame(const GameComposition& parts = {});
    void initNotices();
    void initQuitLayer();
    void initWorld();
    void initClouds();
    void initHUD();
    void initTutorial();
    void onGameLoaded();

    void switchMap(WorldType target);
    void clearShopData();
    void initMiniGame(const PowerUps& p);
    void closeMiniGame();
    void triggerNewZonetutorial();
    // The Back key (Esc): closes the topmost popup as its own close button would, else cancels
    // a placement, else asks whether to quit (on the title screen too). A tutorial page on top
    // cannot be closed: it stays, and the question is asked over it.
    void backKeyPressed();

    // Timers.
    void questAnimDisplay(float dt);
    void askToRate(float dt);
    void addToPlayerCoinMoney(float dt);
    void addToPlayerBankMoney(float dt);
    void showRequests(float dt);
    // Called on the game thread by the store callbacks: schedule the one-shot credits.
    void scheduleCoinCredit();
    void scheduleBankMoneyCredit();
    void scheduleShowRequests();

    // Application lifecycle.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();
    // Each input event and each frame's timers commit their database writes as one.
    static void installWorkHooks();

    static const char* loadingBucket(int seconds);

    float windowWidth = 0, windowHeight = 0;
    eng::Sprite* splashSprite = nullptr;
    eng::Label* loadingLabel = nullptr;
    eng::Node* menuNode = nullptr;
    std::vector<eng::ControlButton*> menuButtons;
    eng::ControlButton* twitterButton = nullptr;
    eng::ControlButton* facebookButton = nullptr;
    std::string playPressTime;
    int loadingSeconds = 0;
    bool socialButtonsShown = false;
    bool analyticsEnabled = true;
    bool menuShowing = true;
    // Set once the game is made and loaded: from then on every long-lived object must exist.
    bool gameStarted = false;

    GameClass* game = nullptr;
    SQLHelper* sqlHelper = nullptr;
    DataTransfer* dataTransfer = nullptr;
    QuestManager* questManager = nullptr;
    World* world = nullptr;
    Hud* hud = nullptr;
    Clouds* clouds = nullptr;
    Feedback* feedback = nullptr;
    MiniGame* miniGame = nullptr;
    TutorialScreen* tutorialScreen = nullptr;
    TutorialLayer* tutorialLayer = nullptr;
    eng::Node* quitLayer = nullptr;

private:
    MainClass();
    eng::Ptr<eng::ControlButton> makeMenuButton(const std::string& icon, eng::Vec2 pos);
};
