/*
 * Runs two kinds of timed work on one building: product researches, owned here as sessions, and
 * attribute upgrades, whose records are shared with GameClass. Each kind has its own one-second
 * timer, but both use a single progress panel, with panelForAttribute telling whose it is. A
 * product research goes from startResearchSession through researchProgress or speedUpPressed to
 * researchCompleted, which leaves an icon over the building until a tap returns it to CONSTRUCTED.
 * An attribute upgrade changes neither the building's state nor its session list.
 */
#include "buildings/ResearchCenter.h"

#include <algorithm>
#include <cstdio>

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "buildings/BuildingSupport.h"
#include "eng/Action.h"
#include "eng/Director.h"
#include "platform/FacebookInterface.h"
#include "state/GameClass.h"
#include "tutorial/TutorialScreen.h"
#include "ui/ResearchPopup.h"
#include "ui/TouchPriority.h"

using namespace eng;
using namespace buildingsupport;

namespace {

// Numbers start at 1, so "certification_loop_0%d.png" with 9 frames gives 01 to 09. The zero is
// part of the pattern: a tenth frame would come out as 010.
std::vector<std::string> formatNames(const char* fmt, int frames) {
    std::vector<std::string> names;
    char buf[128];
    for (int k = 1; k <= frames; ++k) {
        std::snprintf(buf, sizeof buf, fmt, k);
        names.emplace_back(buf);
    }
    return names;
}

}  // namespace

Ptr<ResearchCenter> ResearchCenter::create() {
    Ptr<ResearchCenter> r(new ResearchCenter());
    r->init();
    return r;
}

// Sessions are owned by the centre and freed here. The records in attributeResearches are not,
// since GameClass lists the same pointers in attributesUnderResearch.
ResearchCenter::~ResearchCenter() {
    for (ResearchSession* s : researchSessions) delete s;
}

bool ResearchCenter::init() {
    Building::init();
    level = -1;
    assignedWorkers = -1;
    trainedWorkers = -1;
    progressPanel = nullptr;
    countdownLabel = nullptr;
    completeIcon = nullptr;
    return true;
}

void ResearchCenter::setBuildingType(const std::string& type, int rows, int columns, int time, int c) {
    cost = c;
    Building::setBuildingType(type, rows, columns, time);
}

// Returns copies, so changing an entry does not touch the catalogue; without a game the list is
// empty.
std::vector<GameClass::Product> ResearchCenter::productsOfCenter() const {
    std::vector<GameClass::Product> out;
    if (GameClass* g = game())
        for (const GameClass::Product& p : g->products)
            if (p.researchCenter == buildingType) out.push_back(p);
    return out;
}

// ---------------------------------------------------------------- taps

void ResearchCenter::singleTapHadler() {
    Building::singleTapHadler();
    // While a panel is up, the tap ends after the base handling, so the research screen does not
    // open over running work.
    if (progressPanel) return;
    GameClass* g = game();
    if (!g || g->isEditModeEnabled()) return;
    if (state == CONSTRUCTED) {
        if (!checkCollisionForConnectedRoad()) g->showPopUp(FEEDBACK_MESSAGE, g->gameText["building_not_connected"]);
        else openResearchPopup();
    } else if (state == RESEARCH_COMPLETED) {
        // The pointer must be cleared along with the icon: enterResearchCompleted returns at once
        // when completeIcon is set, and the next research would then never reach
        // RESEARCH_COMPLETED.
        if (completeIcon) {
            completeIcon->stopAllActions();
            completeIcon->removeFromParent();
            completeIcon = nullptr;
        }
        setState(CONSTRUCTED);
        openResearchPopup();
    }
}

void ResearchCenter::doubleTapHadler() {}

void ResearchCenter::openResearchPopup() {
    GameClass* g = game();
    if (!g) return;
    // The popup is shown first and looked up afterwards, then told which centre it serves; if the
    // lookup yields another type, it is left unfilled.
    g->showPopUp(RESEARCH_POPUP);
    if (auto* popup = dynamic_cast<ResearchPopup*>(g->popupFor(RESEARCH_POPUP))) popup->getResearchInfo(buildingType, uid);
}

void ResearchCenter::exitUnderConstruction() {
    Building::exitUnderConstruction();
    tutorialMovesOnFrom(5);
}

void ResearchCenter::constructedStateEntered() { saveMeToDB(); }

void ResearchCenter::demolishMe() {
    if (GameClass* g = game()) g->showPopUp(FEEDBACK_MESSAGE, g->gameText["rnd_demolish"]);
}

// Does nothing unless the tutorial stands exactly at the given step, so callers may report every
// finished construction (5) or research (10) without checking.
void ResearchCenter::tutorialMovesOnFrom(int step) {
    GameClass* g = game();
    MainClass* m = objects::mainScene();
    // Only while the pages are there to move on.
    if (!g || g->tutorialStep != step || !m || !m->tutorialScreen) return;
    m->tutorialScreen->jumpToStep(TutorialScreen::getNextStep(step));
}

// ---------------------------------------------------------------- product research

void ResearchCenter::startResearchSession(ResearchSession* s) {
    if (!s) return;
    setState(RESEARCH_PROGRESS);
    remainingSeconds = s->duration;
    s->counter = s->duration;
    researchSessions.push_back(s);
    startTimeStamp = s->startStamp;
    if (GameClass* g = game())
        if (!Utility::isBeingReserached(g->productsUnderResearch, s->productId))
            g->productsUnderResearch.push_back(s->productId);
    FacebookInterface::postNotification("Research Complete", "Finished doing research", s->duration);
    // A research restored from the save has run part of its time already.
    const int total = std::max(s->researchTime, s->duration);
    progressSeconds = std::clamp(progressSeconds, 0, total);
    showProgressPanel(false, s->duration, total, s->speedUpCost);
    // Only the first session starts the timer; one tick serves the whole list.
    if (researchSessions.size() == 1) {
        ResearchCenter* self = this;
        schedule([self](float dt) { self->researchProgress(dt); }, kResearchTimer, 1.0f);
    }
    saveMeToDB();
}

void ResearchCenter::markResearched(const std::string& productId) {
    GameClass* g = game();
    if (!g) return;
    std::string cert;
    for (GameClass::Product& p : g->products)
        if (p.productId == productId) {
            p.researched = true;
            p.underResearch = false;
            cert = p.rCert;
        }
    // The empty check keeps a product without a certificate from matching a certificate whose id
    // is empty too.
    for (GameClass::CertificateStruct& c : g->certificates)
        if (!cert.empty() && c.certId == cert) c.researchDone = true;
    Utility::removeFromVector(g->productsUnderResearch, productId);
    MainClass* m = objects::mainScene();
    if (m && m->analyticsEnabled)
        FacebookInterface::sendAnalyticsEvent("game_event", "ResearchCompleted", g->getHandleToProduct(productId).productName);
}

void ResearchCenter::researchProgress(float) {
    // The index moves on only when nothing was erased, because erasing shifts the next session
    // into the current slot.
    for (size_t i = 0; i < researchSessions.size();) {
        ResearchSession* s = researchSessions[i];
        s->counter += 1;
        remainingSeconds -= 1;
        // Progress is worked out from the time left: a total of 600 with 150 left gives 450. The
        // clamp keeps it from passing the total.
        progressSeconds = std::max(s->researchTime, s->duration) - std::max(remainingSeconds, 0);
        if (countdownLabel) countdownLabel->setString(Utility::convertToTimeString(std::max(remainingSeconds, 0)));
        if (remainingSeconds < 1) {
            markResearched(s->productId);
            startTimeStamp = "0";
            delete s;
            researchSessions.erase(researchSessions.begin() + static_cast<long>(i));
            Utility::saveGame();
            continue;
        }
        ++i;
    }
    if (researchSessions.empty()) researchCompleted();
}

// Called once the session list is empty. The save comes after the state change and the resets, so
// the row gets a null ProductId and no leftover progress.
void ResearchCenter::researchCompleted() {
    unschedule(kResearchTimer);
    removeProgressPanel();
    Utility::getInstance()->playSound(Utility::SOUND_RESEARCH_COMPLETE);
    enterResearchCompleted();
    progressSeconds = 0;
    startTimeStamp = "0";
    saveMeToDB();
    tutorialMovesOnFrom(10);
}

void ResearchCenter::enterResearchCompleted() {
    // An icon already in place means the state was entered before; this return skips the setState
    // below as well.
    if (completeIcon) return;
    auto icon = Sprite::create(Utility::gameAssetsPath + "rnd_icon.png");
    if (!icon) icon = Sprite::create();
    // Clear of the roof and its dome, where it can be seen from across the map.
    icon->setPosition(Vec2(0, 300));
    icon->setScale(0.2f);
    icon->setName("researchDoneIcon");
    addChild(icon, 5);
    completeIcon = icon;
    auto bounce = MoveBy::create(0.5f, Vec2(0, 15));
    Ptr<FiniteTimeAction> up = EaseIn(bounce.get(), 2.5f);
    Ptr<FiniteTimeAction> down = up->reverse();
    std::vector<Ptr<FiniteTimeAction>> loop{up};
    // If the eased move has no reverse, a plain move down by the same 15 units keeps the icon from
    // climbing with each loop.
    if (down) loop.push_back(down);
    else loop.push_back(MoveBy::create(0.5f, Vec2(0, -15)));
    // The icon grows from 0.2 to 1.2, settles at 1.0 and then bounces. The endless bounce is
    // started from a callback because a sequence cannot contain an action that never ends. The
    // icon is captured as a raw pointer so that its own action does not keep it alive.
    icon->runAction(Sequence::create(ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.2f, 1.0f),
                                     CallFunc::create([icon = icon.get(), loop] {
                                         icon->runAction(RepeatForever::create(Sequence::create(loop)));
                                     })));
    setState(RESEARCH_COMPLETED);
}

void ResearchCenter::speedUpPressed() {
    Utility::debugLog("Research", "speed-up pressed with %zu research running", researchSessions.size());
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    GameClass* g = game();
    if (!g) return;
    bool paid = false;
    // Pays for sessions from the front, one price at a time, until none is left or the money falls
    // short. With 10 in the bank and prices of 6 and 6, the first completes and the second keeps
    // running under the timer and panel.
    while (!researchSessions.empty()) {
        ResearchSession* s = researchSessions.front();
        s->counter = 0;
        if (!g->hasEnoughBankMoney(s->speedUpCost)) break;
        g->setPlayerBankMoney(g->getPlayerBankMoney() - s->speedUpCost);
        markResearched(s->productId);
        delete s;
        researchSessions.erase(researchSessions.begin());
        paid = true;
    }
    if (!paid || !researchSessions.empty()) return;
    // Completed in the same action as the payment: the save never holds a paid research as
    // still running.
    Utility::saveGame();
    researchCompleted();
}

// ---------------------------------------------------------------- attribute research

void ResearchCenter::startAttributeResearch() {
    if (attributeResearches.empty()) return;
    const GameClass::ProductAttributeStat* r = attributeResearches.back();
    // The newest record supplies the time. If a panel is already up, showProgressPanel leaves it
    // as it is, while the timer still covers the new record.
    showProgressPanel(true, r->remaining, r->remaining, kAttributeSpeedUpPrice);
    if (!isScheduled(kAttributeTimer)) {
        ResearchCenter* self = this;
        schedule([self](float dt) { self->attributeResearchProgress(dt); }, kAttributeTimer, 1.0f);
    }
}

void ResearchCenter::attributeResearchProgress(float) {
    GameClass* g = game();
    // Walks backwards so that erasing a record does not shift those still to be visited; the i--
    // in the test stops safely at 0 although size_t is unsigned.
    for (size_t i = attributeResearches.size(); i-- > 0;) {
        GameClass::ProductAttributeStat* r = attributeResearches[i];
        r->remaining -= 1;
        if (countdownLabel && panelForAttribute)
            countdownLabel->setString(Utility::convertToTimeString(std::max(r->remaining, 0)));
        if (r->remaining >= 1) continue;
        if (panelForAttribute) removeProgressPanel();
        // The record is brought to its final values before setProductUpgradeData reads the new
        // level from it. It is then dropped from both lists by pointer but not deleted.
        r->level += 1;
        r->inProgress = false;
        r->startTime = "0";
        r->remaining = 0;
        attributeResearches.erase(attributeResearches.begin() + static_cast<long>(i));
        if (g) {
            g->setProductUpgradeData(r->productId, r->attribute, r->level, false, 0, uid, true);
            auto& running = g->attributesUnderResearch;
            running.erase(std::remove(running.begin(), running.end(), r), running.end());
        }
    }
    if (attributeResearches.empty()) unschedule(kAttributeTimer);
}

void ResearchCenter::attrSpeedUpPressed() {
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    // Nothing completes inside the button's handler: the next tick takes the record from 0 to -1
    // and finishes it there.
    if (!attributeResearches.empty()) attributeResearches.front()->remaining = 0;
}

// ---------------------------------------------------------------- the panel

void ResearchCenter::showProgressPanel(bool forAttribute, int secondsLeft, int total, int price) {
    if (progressPanel) return;
    ensureSheet(Utility::animationsPath + "certification.plist");
    secondsLeft = std::max(secondsLeft, 0);
    auto appear = Animation::createWithFrameNames(formatNames("certification_appear_0%d.png", 5), 1.0f / 15);
    auto loop = Animation::createWithFrameNames(formatNames("certification_loop_0%d.png", 9), 0.1f);
    auto vanish = Animation::createWithFrameNames(formatNames("certification_disappear_0%d.png", 5), 1.0f / 15);

    // The panel stands on the building like a construction site's countdown: the bar and the
    // speed-up button over the roof, the flask bubble beside them.
    auto panel = Sprite::create();
    panel->setAnchorPoint(Vec2(0.5f, 0));
    // The panel hangs on the map layer, not on the building, so it needs the building's position
    // and has to be removed explicitly.
    panel->setPosition(getPosition());
    panel->setName("researchPanel");
    if (Node* layer = mapLayer()) layer->addChild(panel, 40000001);
    progressPanel = panel;
    panelForAttribute = forAttribute;

    Ptr<Sprite> flask;
    if (auto first = SpriteFrameCache::getInstance()->getSpriteFrameByName("certification_appear_01.png"))
        flask = Sprite::createWithSpriteFrame(first);
    if (!flask) flask = Sprite::create();
    flask->setAnchorPoint(Vec2(0.5f, 0));
    flask->setPosition(Vec2(-150, 215));
    flask->setName("researchFlask");
    panel->addChild(flask, 5);
    std::vector<Ptr<FiniteTimeAction>> steps;
    addAnimationStep(steps, appear, 5.0f / 15, 1);
    // One loop is nine frames of 0.1 s. For 60 seconds, 60 / 0.9 is cut to 66 loops, or 59.4 s,
    // and the opening and closing thirds of a second bring it to about 60.
    addAnimationStep(steps, loop, 0.9f, static_cast<unsigned>(secondsLeft / 0.9f));
    addAnimationStep(steps, vanish, 5.0f / 15, 1);
    flask->runAction(Sequence::create(steps));

    auto label = Label::createWithTTF("-", "Arial Bold", 15);
    label->setColor(Color3B::BLACK);
    countdownLabel = label;
    const int done = forAttribute ? 0 : progressSeconds;
    // With 150 of 600 seconds done the bar starts at 25 percent; a total of 0 gives a full bar
    // instead of a division by zero.
    const float startPercent = total > 0 ? done * 100.0f / total : 100.0f;
    addLoadingBar(panel, label, Vec2(0, 240), static_cast<float>(secondsLeft), startPercent);

    ResearchCenter* self = this;
    auto button = makeSpeedUpButton(forAttribute ? "attributeSpeedUpButton" : "researchSpeedUpButton", price, 20,
                                    [self, forAttribute] {
                                        if (forAttribute) self->attrSpeedUpPressed();
                                        else self->speedUpPressed();
                                    });
    button->setTag(10);
    button->setPosition(Vec2(0, 310));
    panel->addChild(button, 10);
    panelSpeedUpButton = button;
}

void ResearchCenter::removeProgressPanel() {
    if (panelSpeedUpButton) releaseAfterFrame(panelSpeedUpButton);  // its own handler may be running
    panelSpeedUpButton = nullptr;
    // The label goes away with the panel, and the ticks test this pointer before writing to it, so
    // it must not outlive the panel.
    countdownLabel = nullptr;
    loadingBarFill = nullptr;
    panelForAttribute = false;
    if (!progressPanel) return;
    // Holds a reference so that the sprite survives being detached until this function returns.
    Ptr<Sprite> keep(progressPanel);
    progressPanel = nullptr;
    keep->stopAllActions();
    keep->removeFromParent();
}

// ---------------------------------------------------------------- saving and roads

void ResearchCenter::saveMeToDB() {
    GameClass* g = game();
    if (!g || g->zoneSwitching) return;
    // In CONSTRUCTED no product research is running, so old progress is cleared before it can
    // reach the row.
    if (state == CONSTRUCTED) {
        progressSeconds = 0;
        startTimeStamp = "0";
    }
    std::string extra;
    std::vector<std::string> values;
    if (!researchSessions.empty()) {
        // Only the front session is stored. Its product id is bound to the question mark, so
        // values must hold exactly as many entries as extra has marks.
        extra = "ProductId = ?, ResearchSpeedupCost = " + std::to_string(researchSessions.front()->speedUpCost) + ", ";
        values.push_back(researchSessions.front()->productId);
    } else {
        extra = "ProductId = NULL, ResearchSpeedupCost = NULL, ";
    }
    saveBuildingRow("Level = " + std::to_string(level) + ", ", extra, true, values);
}

bool ResearchCenter::checkCollisionForConnectedRoad() { return connectedToMainRoad(anchorTile); }

bool ResearchCenter::checkForMainRoadAround(const Vec2& tile) { return walkToMainRoad(tile); }
