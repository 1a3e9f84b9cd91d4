#pragma once
// The timed commodity-trading play: commodities and power-ups pop on a staggered grid, the
// player buys and sells against a swinging price, and the play's profit moves the HUD's money
// bar past the certificates it can win.
#include <cstdint>
#include <string>
#include <vector>

#include "eng/Layer.h"
#include "eng/Sprite.h"
#include "eng/Widgets.h"
#include "state/GameClass.h"

class Commodity;
class PowerUp;

// The four power-up choices of one play.
struct PowerUps {
    bool extraTime = false;
    bool multiplier15 = false;
    bool multiplier2 = false;
    bool multiplier25 = false;
};

enum PowerUpKinds {
    POWERUP_EXTRA_TIME = 0,
    POWERUP_MULTIPLIER_15X = 1,
    POWERUP_MULTIPLIER_2X = 2,
    POWERUP_MULTIPLIER_25X = 3,
};
constexpr int MULTIPLIER_NONE = 10;
// The price tick, and how long a power-up waits on the board to be tapped.
constexpr float SCHEDULE_RATE = 0.1f;
constexpr float POWERUP_STAY_TIME = 3.0f;

// One cell of the board's grid, column 0-11 from the left and row 0-6 from the bottom.
struct GridCell {
    int col = -1, row = -1;
};

class MiniGame : public eng::Layer {
public:
    static constexpr int kColumns = 12, kRows = 7;
    enum CellState { CELL_FREE = 0, CELL_OCCUPIED = 1, CELL_UNUSED = 2 };
    // Where the play is: the instruction pages of the tutorial, the 3-2-1, the trading, the result.
    enum Phase { PHASE_SETUP, PHASE_TUTORIAL, PHASE_COUNTDOWN, PHASE_RUNNING, PHASE_ENDED };

    static eng::Ptr<MiniGame> create();
    MiniGame();
    ~MiniGame() override;

    // The play's random source (cells, commodity and power-up picks), one for the process, so
    // that a scripted or tested play can be the same every run.
    static void seedRandom(std::uint32_t seed);
    static int random();

    void initMiniGame(const PowerUps& p, float startDelay);
    void setupArt();
    void setupSideBar();
    void showMinigameInst();
    void closeMinigameTut();
    void showCountDownMsg();
    void countDownComplete();
    void countPopUpComplete();
    void startGame();

    void timerTick(float dt);
    void popCommodity(float dt);
    void popPowerUp(float dt);
    void multiplierOver(float dt);
    bool getEmptyGridLocation(GridCell& out);
    // A piece leaving the board gives its cell back, once.
    void removeCommodity(Commodity* c);
    void removePowerUp(PowerUp* p);
    void showPowerUpAnim(int kind, float seconds);

    // Milestones on the HUD's money bar; class-wide, reset by each play's set-up.
    static void addProfit(int amount);
    static void setNextMileStone(bool firstGroup);
    static void popMileStone(int index);
    static int getCounter(int index);

    void unlockStuff();
    void showCertUnlockInMinigame();

    bool onTouchBegan(eng::Touch* touch) override;
    void onEnter() override;
    void onExit() override;

    // A sprite of the board's sheet; a blank one of `stand` size when the frame is missing, so
    // the play still works (and is tappable) without its art.
    static eng::Ptr<eng::Sprite> sheetSprite(const std::string& frame, const eng::Size& stand);
    static eng::Ptr<eng::Sprite> pictureOrBlank(const std::string& path, const eng::Size& stand);

    // Cell centre in the layer.
    eng::Vec2 cellCentre(const GridCell& c) const;
    int cellState(int col, int row) const { return grid[col][row]; }
    // Cells whose state is free, counted on the grid (freeCells must always equal it).
    int countFreeCells() const;
    Phase phase() const { return phase_; }

    // Set while the quit popup is open: the clock, popping, price ticks, stay timers, removals
    // and animations of the play all wait, and touches are ignored.
    bool paused = false;
    PowerUps powerUps;

    int playTime = 0;
    float commodityPopInterval = 0, powerUpPopInterval = 0;
    int timeLeft = 0;
    int multiplierState = MULTIPLIER_NONE;
    int grid[kColumns][kRows] = {};
    int freeCells = 0;
    float cellWidth = 0, cellHeight = 0;
    // What is on the board, in order of appearance.
    std::vector<eng::Ptr<Commodity>> commodities;
    std::vector<eng::Ptr<PowerUp>> boardPowerUps;
    std::vector<int> availablePowerUps;
    std::vector<std::string> unlockedCertificates;
    eng::ProgressTimer* powerUpRing = nullptr;
    int ringKind = -1;
    // The play's commodity list (GameClass's availableCommodities when the play began).
    std::vector<GameClass::CommodityStruct> playCommodities;

    static int totalProfit;
    static std::vector<GameClass::CertificateStruct> availMileStones;
    static std::vector<GameClass::CertificateStruct> currentMileStones;
    static int milesCounter;
    static int totalMileStones;
    static int minValue;
    static int maxValue;
    static int targetMileStone;
    static int targetMilesCounter;
    static bool mileStonesCompleted;
    static std::vector<eng::Layer*> mileStoneLayers;
    static std::vector<eng::Label*> mileStoneTextField;
    static int TIMER_GAIN;
    static float MULTIPLIER_DURATION;

    // The sheet of the board's pieces, and its folder.
    static const std::string kArtFolder;
    static const std::string kSheet;
    // Tag of the milestone pictures the play puts into the HUD's milestone layers.
    static constexpr int kMilestonePictureTag = 9100;

private:
    void endGame();
    void removeRing();
    // Freezes or thaws every timer and action of the board (and the ring on the HUD).
    void applyPause(bool pause);
    void watchPause(float dt);
    void clearTutorialPages();
    void addTutorialNode(eng::Node* n, int above);

    Phase phase_ = PHASE_SETUP;
    bool pauseApplied_ = false;
    bool watching_ = false;
    char pauseWatchKey_ = 0;  // the scheduler target of the per-frame pause watch
    eng::Node* countdown_ = nullptr;
    std::vector<eng::Node*> tutorialNodes_;
};
