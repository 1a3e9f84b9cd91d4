#include "minigame/MiniGame.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <random>

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Action.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Scheduler.h"
#include "minigame/Commodity.h"
#include "minigame/PowerUp.h"
#include "persistence/SQLHelper.h"
#include "platform/FacebookInterface.h"
#include "quests/QuestManager.h"
#include "state/GameClass.h"
#include "tutorial/TutorialScreen.h"
#include "ui/Hud.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {
using objects::game;
using objects::hud;

std::mt19937& randomSource() {
    static std::mt19937 source(std::random_device{}());
    return source;
}

const char* const kClockTimer = "miniGameClock";
const char* const kCommodityTimer = "miniGamePopCommodity";
const char* const kPowerUpTimer = "miniGamePopPowerUp";
const char* const kMultiplierTimer = "miniGameMultiplierOver";
const int kGroupSize = 5;
const int kZBoard = 5;
const int kZCountdown = 50;
const int kZTutorial = 60;

// The 25 cells the board uses: a staggered pattern, odd columns on odd rows, even on even.
bool usableCell(int col, int row) {
    if (col > 9 || row < 1 || row > 5) return false;
    return (row % 2 == 1) ? (col % 2 == 1) : (col % 2 == 0);
}

void forEachNode(Node* n, const std::function<void(Node*)>& fn) {
    if (!n) return;
    fn(n);
    for (auto& c : n->getChildren()) forEachNode(c.get(), fn);
}
}  // namespace

int MiniGame::totalProfit = 0;
std::vector<GameClass::CertificateStruct> MiniGame::availMileStones;
std::vector<GameClass::CertificateStruct> MiniGame::currentMileStones;
int MiniGame::milesCounter = 0;
int MiniGame::totalMileStones = 0;
int MiniGame::minValue = 0;
int MiniGame::maxValue = 0;
int MiniGame::targetMileStone = 0;
int MiniGame::targetMilesCounter = 0;
bool MiniGame::mileStonesCompleted = false;
std::vector<Layer*> MiniGame::mileStoneLayers;
std::vector<Label*> MiniGame::mileStoneTextField;
int MiniGame::TIMER_GAIN = 0;
float MiniGame::MULTIPLIER_DURATION = 0;
const std::string MiniGame::kArtFolder = "minigame/";
const std::string MiniGame::kSheet = "minigame/commodities/comodities.plist";

// ================================================================ making

Ptr<MiniGame> MiniGame::create() {
    auto m = make<MiniGame>();
    log("MiniGame: initialised");
    return m;
}

MiniGame::MiniGame() {
    setName("miniGame");
    for (auto& column : grid)
        for (int& c : column) c = CELL_UNUSED;
}

MiniGame::~MiniGame() {
    if (watching_) Director::getInstance()->getScheduler()->unscheduleUpdate(&pauseWatchKey_);
    removeRing();
}

void MiniGame::seedRandom(std::uint32_t seed) { randomSource().seed(seed); }

int MiniGame::random() { return static_cast<int>(randomSource()() >> 1); }

Ptr<Sprite> MiniGame::sheetSprite(const std::string& frame, const Size& stand) {
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(frame))
        if (auto s = Sprite::createWithSpriteFrameName(frame)) return s;
    auto s = Sprite::create();
    s->setContentSize(stand);
    return s;
}

Ptr<Sprite> MiniGame::pictureOrBlank(const std::string& path, const Size& stand) {
    if (auto s = Sprite::create(path)) return s;
    auto s = Sprite::create();
    s->setContentSize(stand);
    return s;
}

void MiniGame::onEnter() {
    Layer::onEnter();
    if (!watching_) {
        // Its own target: the watch keeps running while the board it freezes is paused.
        Director::getInstance()->getScheduler()->scheduleUpdate(
            &pauseWatchKey_, [this](float dt) { watchPause(dt); }, false);
        watching_ = true;
    }
}

void MiniGame::onExit() {
    if (watching_) {
        Director::getInstance()->getScheduler()->unscheduleUpdate(&pauseWatchKey_);
        watching_ = false;
    }
    removeRing();
    clearTutorialPages();
    // The HUD outlives the play, not the other way round: no pointer into it is kept.
    mileStoneLayers.clear();
    mileStoneTextField.clear();
    Layer::onExit();
}

// ================================================================ set-up

void MiniGame::initMiniGame(const PowerUps& p, float) {
    setAnchorPoint(Vec2(0, 0));
    setPosition(0, 0);
    powerUps = p;
    availablePowerUps.clear();
    const bool chosen[4] = {p.extraTime, p.multiplier15, p.multiplier2, p.multiplier25};
    for (int k = 0; k < 4; ++k) {
        if (chosen[k]) availablePowerUps.push_back(k);
        if (Hud* h = hud()) h->setPowerUpAvailable(k, chosen[k]);
    }

    multiplierState = MULTIPLIER_NONE;
    GameClass* g = game();
    if (g) {
        playTime = g->miniGamePlayTime;
        commodityPopInterval = static_cast<float>(g->commodityPopInterval);
        powerUpPopInterval = static_cast<float>(g->powerUpPopInterval);
        TIMER_GAIN = g->timeGain;
        MULTIPLIER_DURATION = static_cast<float>(g->powerUpStayTime);
        g->getAvailCommoditiesInfo();
        playCommodities = g->availableCommodities;
    }
    timeLeft = playTime;
    if (Hud* h = hud()) h->setGameTime(Utility::convertToTime(timeLeft));

    setupArt();
    setupSideBar();
    if (g && g->tutorialStep == 10)
        showMinigameInst();
    else
        showCountDownMsg();
    paused = false;
    FacebookInterface::sendScreenviewEvent("Minigame");
}

void MiniGame::setupArt() {
    auto bg = pictureOrBlank(Utility::imagesPath + kArtFolder + "minigame_bg.jpg",
                             Size(Utility::getInstance()->windowWidth, Utility::getInstance()->windowHeight));
    bg->setAnchorPoint(Vec2(0, 0));
    bg->setPosition(0, 0);
    bg->setName("minigameBackground");
    addChild(bg.get(), 0);
    cellWidth = bg->getContentSize().width / kColumns;
    cellHeight = bg->getContentSize().height / kRows;
    const std::string sheet = Utility::imagesPath + kSheet;
    if (!SpriteFrameCache::getInstance()->isPlistLoaded(sheet)) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
}

Vec2 MiniGame::cellCentre(const GridCell& c) const {
    return Vec2(cellWidth * (static_cast<float>(c.col) + 0.5f), cellHeight * (static_cast<float>(c.row) + 0.5f));
}

// ---------------------------------------------------------------- the tutorial's instruction pages

void MiniGame::showMinigameInst() {
    phase_ = PHASE_TUTORIAL;
    GameClass* g = game();
    Utility* u = Utility::getInstance();
    auto page = pictureOrBlank(Utility::imagesPath + "tutorial_new_2/tutorial_10.png", Size(0, 0));
    page->setAnchorPoint(Vec2(0, 0));
    page->setPosition(0, 0);
    page->setName("minigameTutorialPage");
    addTutorialNode(page.get(), 0);

    const std::string text = g && g->tutorialTexts.size() > 10 ? g->tutorialTexts[10] : std::string();
    auto label = Label::createWithTTF(text, "Arial Bold.ttf", 22, Size(440, 200), TextHAlign::Center);
    label->setColor(Color3B(157, 80, 62));
    label->setAnchorPoint(Vec2(0, 1));
    label->setPosition(400, 518);
    label->setName("minigameTutorialText");
    addTutorialNode(label.get(), 1);

    auto ok = u->makeControlButton(Utility::commonAssetsPath + "ok_normal.png", Utility::commonAssetsPath + "ok_over.png",
                                   Vec2(625, 300), "Ok", 1);
    ok->setName("minigameTutorialOk");
    ok->setTouchPriority(touchpriority::kModalPopup);
    ok->setTouchUpInside([this](ControlButton*) {
        if (GameClass* gc = game()) gc->tutorialStep = 11;
        clearTutorialPages();
        Utility* ut = Utility::getInstance();
        auto howTo = pictureOrBlank(Utility::imagesPath + "tutorial_new_2/tutorial_11.png", Size(0, 0));
        howTo->setPosition(ut->windowWidth / 2, ut->windowHeight / 2);
        howTo->setName("minigameHowToPage");
        addTutorialNode(howTo.get(), 0);
        auto next = ut->makeControlButton(Utility::commonAssetsPath + "ok_normal.png",
                                          Utility::commonAssetsPath + "ok_over.png", Vec2(636, 186), "Ok", 2);
        next->setName("minigameHowToOk");
        next->setTouchPriority(touchpriority::kModalPopup);
        next->setTouchUpInside([this](ControlButton*) { closeMinigameTut(); });
        addTutorialNode(next.get(), 1);
    });
    addTutorialNode(ok.get(), 1);
}

void MiniGame::addTutorialNode(Node* n, int above) {
    // Over the HUD, as every tutorial page is: the minigame itself lies under it.
    Node* host = getParent() ? getParent() : this;
    host->addChild(n, (host == this ? kZTutorial : static_cast<int>(Z_TUTORIAL)) + above);
    tutorialNodes_.push_back(n);
}

void MiniGame::clearTutorialPages() {
    for (Node* n : tutorialNodes_) {
        releaseAfterFrame(n);  // the Ok being pressed is one of them
        n->removeFromParent();
    }
    tutorialNodes_.clear();
}

void MiniGame::closeMinigameTut() {
    if (phase_ != PHASE_TUTORIAL) return;
    clearTutorialPages();
    showCountDownMsg();
}

// ---------------------------------------------------------------- countdown

void MiniGame::showCountDownMsg() {
    phase_ = PHASE_COUNTDOWN;
    Utility* u = Utility::getInstance();
    auto holder = Node::create();
    holder->setPosition(u->windowWidth / 2, u->windowHeight / 2);
    holder->setName("countdown");
    addChild(holder.get(), kZCountdown);
    countdown_ = holder.get();

    auto panel = pictureOrBlank(Utility::imagesPath + kArtFolder + "commodities/pop_up.png", Size(380, 320));
    panel->setName("countdownPanel");
    holder->addChild(panel.get());
    auto digit = sheetSprite("no_3.png", Size(170, 200));
    digit->setPosition(0, 25);
    digit->setName("countdownDigit");
    holder->addChild(digit.get(), 1);

    std::vector<std::string> frames;
    for (int i = 3; i >= 1; --i) frames.push_back("no_" + std::to_string(i) + ".png");
    bool haveFrames = true;
    for (const auto& f : frames) haveFrames = haveFrames && SpriteFrameCache::getInstance()->getSpriteFrameByName(f);
    Ptr<FiniteTimeAction> count = haveFrames ? Ptr<FiniteTimeAction>(Animate::create(Animation::createWithFrameNames(frames, 1.0f)))
                                             : Ptr<FiniteTimeAction>(DelayTime::create(3.0f));
    // Into the clock: the digit flies to the HUD's timer as it shrinks.
    Vec2 target(80, u->windowHeight - 30);
    if (Hud* h = hud())
        if (h->timer) target = h->timer->convertToWorldSpace(Vec2(h->timer->getContentSize().width / 2, 0));
    const Vec2 local = holder->convertToNodeSpace(target);
    digit->runAction(Sequence::create(count, CallFunc::create([this] { countDownComplete(); }),
                                      Spawn::create(MoveTo::create(0.3f, local), ScaleTo::create(0.3f, 0.1f))));
    panel->runAction(Sequence::create(DelayTime::create(3.0f), FadeOut::create(0.4f),
                                      CallFunc::create([this] { countPopUpComplete(); })));
}

void MiniGame::countDownComplete() { log("MiniGame: countdown done"); }

void MiniGame::countPopUpComplete() {
    if (countdown_) {
        releaseAfterFrame(countdown_);
        countdown_->removeFromParent();
        countdown_ = nullptr;
    }
    startGame();
}

// ---------------------------------------------------------------- play

void MiniGame::startGame() {
    if (phase_ == PHASE_RUNNING || phase_ == PHASE_ENDED) return;
    phase_ = PHASE_RUNNING;
    totalProfit = 0;
    timeLeft = playTime;
    if (Hud* h = hud()) h->setGameTime(Utility::convertToTime(timeLeft));
    freeCells = 0;
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            grid[c][r] = usableCell(c, r) ? CELL_FREE : CELL_UNUSED;
            if (grid[c][r] == CELL_FREE) ++freeCells;
        }
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(touchpriority::kMiniGameBoard);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    schedule([this](float dt) { timerTick(dt); }, kClockTimer, 1.0f);
    if (commodityPopInterval > 0) schedule([this](float dt) { popCommodity(dt); }, kCommodityTimer, commodityPopInterval);
    if (!availablePowerUps.empty() && powerUpPopInterval > 0)
        schedule([this](float dt) { popPowerUp(dt); }, kPowerUpTimer, powerUpPopInterval);
}

void MiniGame::timerTick(float) {
    if (paused || phase_ != PHASE_RUNNING) return;
    timeLeft -= 1;
    if (Hud* h = hud()) h->setGameTime(Utility::convertToTime(timeLeft));
    if (timeLeft <= 0) endGame();
}

int MiniGame::countFreeCells() const {
    int n = 0;
    for (const auto& column : grid)
        for (int c : column)
            if (c == CELL_FREE) ++n;
    return n;
}

bool MiniGame::getEmptyGridLocation(GridCell& out) {
    if (freeCells <= 0) return false;
    // Random cells until a free one comes up; a long run of misses falls back to the first free.
    for (int tries = 0; tries < 10000; ++tries) {
        const int c = random() % kColumns, r = random() % kRows;
        if (grid[c][r] != CELL_FREE) continue;
        grid[c][r] = CELL_OCCUPIED;
        --freeCells;
        out = {c, r};
        return true;
    }
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            if (grid[c][r] == CELL_FREE) {
                grid[c][r] = CELL_OCCUPIED;
                --freeCells;
                out = {c, r};
                return true;
            }
    freeCells = 0;
    return false;
}

void MiniGame::popCommodity(float) {
    if (paused || phase_ != PHASE_RUNNING || freeCells <= 0 || playCommodities.empty()) return;
    GridCell cell;
    if (!getEmptyGridLocation(cell)) return;
    const GameClass::CommodityStruct& pick = playCommodities[static_cast<size_t>(random()) % playCommodities.size()];
    auto c = Commodity::create(this);
    c->setCommodity(pick.imageName, cell, pick.minPrice, pick.maxPrice, pick.priceIncRate);
    c->setPosition(cellCentre(cell));
    addChild(c.get(), kZBoard);
    commodities.push_back(c);
    c->onAddedToScreen();
}

void MiniGame::popPowerUp(float) {
    if (paused || phase_ != PHASE_RUNNING || freeCells <= 0 || availablePowerUps.empty()) return;
    GridCell cell;
    if (!getEmptyGridLocation(cell)) return;
    const int kind = availablePowerUps[static_cast<size_t>(random()) % availablePowerUps.size()];
    auto p = PowerUp::create(this);
    p->setPowerUp(kind, cell);
    p->setPosition(cellCentre(cell));
    addChild(p.get(), kZBoard + 1);
    boardPowerUps.push_back(p);
    p->onAddedToScreen();
}

void MiniGame::removeCommodity(Commodity* c) {
    if (!c) return;
    const GridCell cell = c->cell;
    if (cell.col >= 0 && cell.col < kColumns && cell.row >= 0 && cell.row < kRows &&
        grid[cell.col][cell.row] == CELL_OCCUPIED) {
        grid[cell.col][cell.row] = CELL_FREE;
        ++freeCells;
    }
    commodities.erase(std::remove_if(commodities.begin(), commodities.end(),
                                     [c](const Ptr<Commodity>& p) { return p.get() == c; }),
                      commodities.end());
}

void MiniGame::removePowerUp(PowerUp* p) {
    if (!p) return;
    const GridCell cell = p->cell;
    if (cell.col >= 0 && cell.col < kColumns && cell.row >= 0 && cell.row < kRows &&
        grid[cell.col][cell.row] == CELL_OCCUPIED) {
        grid[cell.col][cell.row] = CELL_FREE;
        ++freeCells;
    }
    boardPowerUps.erase(std::remove_if(boardPowerUps.begin(), boardPowerUps.end(),
                                       [p](const Ptr<PowerUp>& q) { return q.get() == p; }),
                        boardPowerUps.end());
}

bool MiniGame::onTouchBegan(Touch* touch) {
    if (paused || phase_ != PHASE_RUNNING || !touch) return false;
    Ptr<MiniGame> keep(this);
    const Vec2 p = touch->getLocation();
    bool hit = false;
    // Copies: a tap may take a piece off the board.
    const auto onBoard = commodities;
    for (const auto& c : onBoard) {
        if (c->sold || c->removed || !c->hitTest(p)) continue;
        c->onTap(multiplierState);
        hit = true;
        break;
    }
    const auto ups = boardPowerUps;
    for (const auto& u : ups) {
        if (u->removed || !u->hitTest(p)) continue;
        hit = true;
        if (!u->onTap()) break;
        if (u->kind == POWERUP_EXTRA_TIME) {
            timeLeft += TIMER_GAIN;
            if (Hud* h = hud()) h->setGameTime(Utility::convertToTime(timeLeft));
            showPowerUpAnim(POWERUP_EXTRA_TIME, 0.5f);
            unschedule(kMultiplierTimer);
            scheduleOnce([this](float dt) { multiplierOver(dt); }, 0.5f, kMultiplierTimer);
        } else {
            multiplierState = u->kind;
            showPowerUpAnim(u->kind, MULTIPLIER_DURATION);
            unschedule(kMultiplierTimer);
            scheduleOnce([this](float dt) { multiplierOver(dt); }, MULTIPLIER_DURATION, kMultiplierTimer);
        }
        break;
    }
    return hit;
}

void MiniGame::multiplierOver(float) {
    multiplierState = MULTIPLIER_NONE;
    removeRing();
}

void MiniGame::showPowerUpAnim(int kind, float seconds) {
    removeRing();
    Hud* h = hud();
    Layer* layer = h ? h->layer("powerupLayer") : nullptr;
    if (!layer) return;
    auto pic = Sprite::create(Utility::imagesPath + kArtFolder + "HUD/bar_ring.png");
    if (!pic) return;
    auto ring = ProgressTimer::create(pic.get());
    ring->setType(ProgressTimer::Type::Radial);
    ring->setPercentage(0);
    ring->setName("powerUpRing");
    // Round the running kind's indicator, wherever the HUD's scene file puts it.
    Vec2 at(pic->getContentSize().width * 0.5f + 2, pic->getContentSize().height * 5 + 18);
    if (Sprite* ind = h->powerUpIndicator(kind)) at = layer->convertToNodeSpace(ind->getParent()->convertToWorldSpace(ind->getPosition()));
    ring->setPosition(at);
    layer->addChild(ring.get(), 10);
    ring->runAction(ProgressFromTo::create(seconds, 0, 100));
    powerUpRing = ring.get();
    ringKind = kind;
}

void MiniGame::removeRing() {
    if (!powerUpRing) return;
    powerUpRing->stopAllActions();
    powerUpRing->removeFromParent();
    powerUpRing = nullptr;
    ringKind = -1;
}

// ---------------------------------------------------------------- pause

void MiniGame::watchPause(float) {
    if (paused != pauseApplied_) applyPause(paused);
}

void MiniGame::applyPause(bool pause) {
    pauseApplied_ = pause;
    Scheduler* s = Director::getInstance()->getScheduler();
    ActionManager* a = Director::getInstance()->getActionManager();
    auto freeze = [&](Node* n) {
        if (pause) {
            s->pauseTarget(n);
            a->pauseTarget(n);
        } else if (n->isRunning()) {
            s->resumeTarget(n);
            a->resumeTarget(n);
        }
    };
    forEachNode(this, freeze);
    forEachNode(powerUpRing, freeze);
}

// ---------------------------------------------------------------- the end

void MiniGame::endGame() {
    if (phase_ == PHASE_ENDED) return;
    phase_ = PHASE_ENDED;
    Ptr<MiniGame> keep(this);
    setTouchEnabled(false);
    unschedule(kClockTimer);
    unschedule(kCommodityTimer);
    unschedule(kPowerUpTimer);
    unschedule(kMultiplierTimer);
    // Everything leaves the board; a commodity bought and not sold is lost with its coins.
    const auto onBoard = commodities;
    for (const auto& c : onBoard) c->destroyMe();
    const auto ups = boardPowerUps;
    for (const auto& u : ups) u->destroyMe();
    multiplierState = MULTIPLIER_NONE;
    removeRing();
    // The certificates, their quests, the XP and the result land together.
    SQLHelper::Transaction tx(objects::sql());
    unlockStuff();
    showCertUnlockInMinigame();
}

namespace {
bool tutorialPagesRunning() {
    MainClass* m = objects::mainScene();
    GameClass* g = game();
    return g && m && g->tutorialStep != 40 && m->tutorialScreen && m->tutorialScreen->isShowingPage();
}
}  // namespace

void MiniGame::unlockStuff() {
    GameClass* g = game();
    if (!g) return;
    unlockedCertificates.clear();
    for (const auto& c : g->certificates)
        if (!c.unlocked && c.minigameScore < totalProfit) unlockedCertificates.push_back(c.certId);
    if (!tutorialPagesRunning()) g->unlockCertificates(unlockedCertificates);
    if (QuestManager* q = objects::quests())
        for (const std::string& name : unlockedCertificates) q->updateQuestData(QUEST_CERTIFICATE, 1, name);
}

void MiniGame::showCertUnlockInMinigame() {
    GameClass* g = game();
    if (!g) return;
    if (tutorialPagesRunning()) {
        // The tutorial takes over from here with its own pages: a play with no certificate is
        // played again, one that reached a certificate goes on.
        TutorialScreen* t = objects::mainScene()->tutorialScreen;
        t->jumpToStep(unlockedCertificates.empty() ? 9 : TutorialScreen::getNextStep(g->tutorialStep));
        return;
    }
    const std::string earned = g->gameText["minigame_earn_1"] + std::to_string(totalProfit) + g->gameText["minigame_earn_2"];
    if (unlockedCertificates.empty()) {
        g->showPopUp(MONEY_EARNED_POPUP, earned);
        return;
    }
    g->setPlayerXP(g->getPlayerXP() + g->certUnlockXP * static_cast<int>(unlockedCertificates.size()));
    std::string names;
    for (const std::string& n : unlockedCertificates) names += (names.empty() ? "" : ",") + n;
    if (GameClass::canShowPopup(CERT_UNLOCK_POPUP))
        g->showPopUp(CERT_UNLOCK_POPUP, names, totalProfit);
    else
        g->showPopUp(MONEY_EARNED_POPUP, earned);  // until that popup exists, the play can still be closed
}

// ================================================================ milestones

void MiniGame::setupSideBar() {
    GameClass* g = game();
    Hud* h = hud();
    availMileStones.clear();
    currentMileStones.clear();
    if (g)
        for (const auto& c : g->certificates)
            if (!c.unlocked) availMileStones.push_back(c);
    totalProfit = milesCounter = minValue = maxValue = targetMileStone = targetMilesCounter = totalMileStones = 0;
    mileStonesCompleted = false;
    mileStoneTextField.clear();
    mileStoneLayers.clear();
    if (!h) return;
    h->setMoneyBar(0);
    h->setMilestoneBack(0, true);
    for (int i = 1; i <= kGroupSize; ++i) {
        mileStoneTextField.push_back(h->label("milestoneText" + std::to_string(i)));
        mileStoneLayers.push_back(h->layer("milestoneLayer" + std::to_string(i)));
    }
    for (int i = 0; i < kGroupSize; ++i) {
        if (Layer* l = mileStoneLayers[i])
            while (Node* pic = l->getChildByTag(kMilestonePictureTag)) pic->removeFromParent();
        if (Label* t = mileStoneTextField[i]) t->setString("");
        h->setMilestoneBack(i + 1, false);
    }
    setNextMileStone(true);
}

void MiniGame::setNextMileStone(bool) {
    const int start = kGroupSize * milesCounter;
    const int avail = static_cast<int>(availMileStones.size());
    totalMileStones = std::max(0, std::min(kGroupSize, avail - start));
    currentMileStones.assign(availMileStones.begin() + std::min(start, avail),
                             availMileStones.begin() + std::min(start + totalMileStones, avail));
    Hud* h = hud();
    for (int i = 0; i < totalMileStones && i < static_cast<int>(mileStoneLayers.size()); ++i) {
        Layer* l = mileStoneLayers[i];
        if (!l) continue;
        // The picture sits on its milestone's background, wherever the HUD puts it.
        Vec2 at(35, 25);
        if (h)
            if (Sprite* back = h->sprite("milestoneBackDisabled" + std::to_string(i + 1)))
                if (back->getParent() == l) at = back->getPosition();
        auto pic = pictureOrBlank(Utility::imagesPath + kArtFolder + "money_bar/" + currentMileStones[i].milestonePicture,
                                  Size(48, 48));
        pic->setPosition(at);
        // Smaller than its background, so the ring round it shows reached (gold) or ahead (grey).
        const Size ps = pic->getContentSize();
        if (ps.width > 0 && ps.height > 0) pic->setScale(std::min(1.0f, 38.0f / std::max(ps.width, ps.height)));
        pic->setTag(kMilestonePictureTag);
        pic->setName("milestonePicture" + std::to_string(i + 1));
        l->addChild(pic.get(), 3);
        if (Label* t = mileStoneTextField[i]) t->setString(std::to_string(currentMileStones[i].minigameScore));
    }
    if (totalMileStones == 0) return;
    maxValue = currentMileStones.back().minigameScore;
    if (targetMilesCounter < avail) targetMileStone = availMileStones[targetMilesCounter].minigameScore;
}

int MiniGame::getCounter(int index) { return index - kGroupSize * milesCounter; }

void MiniGame::popMileStone(int index) {
    if (index < 0 || index >= static_cast<int>(mileStoneLayers.size())) return;
    Layer* l = mileStoneLayers[index];
    if (!l) return;
    l->stopAllActions();
    l->setScale(1);
    Vec2 at(25, 20);
    if (Node* pic = l->getChildByTag(kMilestonePictureTag)) at = pic->getPosition();
    // It grows about its milestone, wherever that stands in the layer.
    const Size size = l->getContentSize();
    if (size.width > 0 && size.height > 0) l->setAnchorPoint(Vec2(at.x / size.width, at.y / size.height));
    l->runAction(Sequence::create(ScaleTo::create(0.15f, 1.2f), ScaleTo::create(0.15f, 1.0f)));
    if (auto glint = Utility::getInstance()->showGlintAnim(at)) l->addChild(glint.get(), 10);
}

void MiniGame::addProfit(int amount) {
    totalProfit += amount;
    // Past the last milestone the total still counts (it is the play's profit), the bar is full.
    if (mileStonesCompleted || currentMileStones.empty()) return;
    Hud* h = hud();
    const int avail = static_cast<int>(availMileStones.size());
    for (;;) {
        maxValue = currentMileStones.back().minigameScore;
        // Every milestone of the group the total has reached.
        while (getCounter(targetMilesCounter) < totalMileStones && totalProfit >= targetMileStone) {
            const int k = getCounter(targetMilesCounter);
            popMileStone(k);
            ++targetMilesCounter;
            targetMileStone = targetMilesCounter < avail ? availMileStones[targetMilesCounter].minigameScore : INT_MAX;
            if (h) h->setMilestoneBack(k + 1, true);
        }
        const bool passed = maxValue > minValue
                                ? static_cast<long long>(totalProfit - minValue) * 100 / (maxValue - minValue) > 99
                                : totalProfit >= maxValue;
        if (!passed) break;
        minValue = maxValue;
        ++milesCounter;
        if (avail <= kGroupSize * milesCounter) {
            mileStonesCompleted = true;
            if (h) h->setMoneyBar(100);
            return;
        }
        for (int i = 0; i < kGroupSize && i < static_cast<int>(mileStoneLayers.size()); ++i) {
            if (Layer* l = mileStoneLayers[i])
                while (Node* pic = l->getChildByTag(kMilestonePictureTag)) pic->removeFromParent();
            if (Label* t = mileStoneTextField[i]) t->setString("");
            if (h) h->setMilestoneBack(i + 1, false);
        }
        setNextMileStone(false);
    }
    // Each milestone stands at a 20 % step of the bar.
    const int k = std::min(std::max(getCounter(targetMilesCounter), 0), totalMileStones - 1);
    const int score = currentMileStones[k].minigameScore;
    long long percent = score > 0 ? static_cast<long long>(totalProfit) * (k + 1) * 20 / score : (k + 1) * 20;
    if (h) h->setMoneyBar(static_cast<int>(std::min<long long>(100, std::max<long long>(0, percent))));
}
