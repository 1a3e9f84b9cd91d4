/*
 * Runs a training batch from start to credit. startTrainingSessions takes the session, switches
 * the state, shows the bubble and starts a one-second timer. The batch ends either when
 * trainingProgress has counted down or when speedUpPressed is paid for; both ways credit the
 * workers, delete the session and call finishTraining, in that order. The factory is remembered by
 * type and uid and looked up again at the end, because it may disappear in the meantime. A tap on
 * the centre only points the player to the factory.
 */
#include "buildings/TrainingCenter.h"

#include <algorithm>

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "buildings/BuildingSupport.h"
#include "buildings/Factory.h"
#include "eng/Action.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "platform/FacebookInterface.h"
#include "quests/QuestManager.h"
#include "state/GameClass.h"
#include "ui/TouchPriority.h"
#include "world/World.h"

using namespace eng;
using namespace buildingsupport;

Ptr<TrainingCenter> TrainingCenter::create() {
    Ptr<TrainingCenter> t(new TrainingCenter());
    t->init();
    return t;
}

// Sessions are owned raw pointers, so a batch still running when the centre goes is freed here.
TrainingCenter::~TrainingCenter() {
    for (TrainingSession* s : trainingBatches) delete s;
}

bool TrainingCenter::init() {
    Building::init();
    rowOccupied = 4;
    columnOccupied = 4;
    level = -1;
    return true;
}

std::string TrainingCenter::trainingTypeFor(const std::string& factoryType) {
    return Utility::replaceFromString(factoryType, "_factory", "_training");
}

void TrainingCenter::setBuildingType(const std::string& type, int rows, int columns, int time, int c) {
    // The base overload takes no cost, so it is stored here before the rest is passed on.
    cost = c;
    Building::setBuildingType(type, rows, columns, time);
}

void TrainingCenter::setParentFactory(const std::string& type, int id) {
    parentType = type;
    parentUID = id;
    // Null when no such building exists or it is not a Factory; type and uid are kept either way
    // for a later lookup.
    parentFactory = dynamic_cast<Factory*>(Utility::getInstance()->getHandleToBuilding(type, id));
}

void TrainingCenter::singleTapHadler() {
    // The base handler runs first, and the state is tested only after it.
    Building::singleTapHadler();
    // Dropping a centre that is being placed or moved is no tap on it: no hint then.
    if (state == FLOATING || state == MOVABLE) return;
    GameClass* g = game();
    if (!g || g->isEditModeEnabled()) return;
    g->showPopUp(FEEDBACK_MESSAGE, g->gameText["tap_on_factory"]);
    pointAtFactory();
}

// Reverses trainingTypeFor and returns the first match in the building list. A factory still being
// placed is skipped, since the hint should not point at it.
Factory* TrainingCenter::factoryOfLine() const {
    GameClass* g = game();
    if (!g) return nullptr;
    const std::string type = Utility::replaceFromString(buildingType, "_training", "_factory");
    for (Building* b : g->buildings)
        if (b->buildingType == type && b->state != FLOATING)
            if (auto* f = dynamic_cast<Factory*>(b)) return f;
    return nullptr;
}

// The hint says "tap a factory": an arrow shows which one, for as long as the hint is read.
void TrainingCenter::pointAtFactory() {
    // A second tap replaces the arrow, so there is at most one for each centre.
    removeHintArrow();
    Factory* f = factoryOfLine();
    World* w = world();
    if (!f || !w) return;
    auto arrow = Sprite::create(Utility::commonAssetsPath + "point_arrow.png");
    if (!arrow) return;
    const float h = f->getBuildingImage() ? f->getBuildingImage()->getContentSize().height : 0;
    // Tip down over the middle of the factory's picture, nodding down at it.
    arrow->setAnchorPoint(Vec2(0.5f, 0));
    // The point is taken in the factory's space and converted through world space into the map's,
    // because the arrow is a child of the map and not of the factory.
    const Vec2 at = w->convertToNodeSpace(f->convertToWorldSpace(Vec2(0, h * 0.5f)));
    arrow->setPosition(at);
    arrow->setName("trainingHintArrow");
    w->addChild(arrow, 40000002);
    hintArrow = arrow;
    lowerBelowHud(arrow);
    // Read after lowerBelowHud, so that the nodding is centred on the position the arrow really
    // ended up with.
    const Vec2 rest = arrow->getPosition();
    constexpr float kBob = 0.375f;
    // One nod is a move down and a move back, 0.75 seconds in all, so 3 seconds give 4 nods.
    const unsigned bobs = static_cast<unsigned>(kHintArrowSeconds / (2 * kBob));
    // The arrow's last step holds the centre, so a centre demolished meanwhile is still there.
    Ptr<TrainingCenter> self(this);
    arrow->runAction(Sequence::create(
        Repeat::create(Sequence::create(MoveTo::create(kBob, rest - Vec2(0, 18)), MoveTo::create(kBob, rest)), bobs),
        CallFunc::create([self] { self->removeHintArrow(); })));
}

void TrainingCenter::removeHintArrow() {
    if (!hintArrow) return;
    Ptr<Sprite> keep(hintArrow);
    // Cleared before the arrow is taken down, so a repeated call returns at once; the local Ptr
    // keeps the sprite alive until the end of this method.
    hintArrow = nullptr;
    releaseAfterFrame(keep);  // its own last action may be what removes it
    keep->stopAllActions();
    keep->removeFromParent();
}

// Overrides the base handler so that a double tap does nothing.
void TrainingCenter::doubleTapHadler() {}

void TrainingCenter::constructedStateEntered() { saveMeToDB(); }

// ---------------------------------------------------------------- training

void TrainingCenter::startTrainingSessions(TrainingSession* s) {
    if (!s) return;
    // The state and the parent fields must be set before the save at the end, which writes the
    // trainee columns only in TRAINING_PROGRESS.
    setState(TRAINING_PROGRESS);
    traineeCount = s->traineeCount;
    parentType = s->parentType;
    parentUID = s->parentUid;
    startTimeStamp = s->timeStamp;
    trainingBatches.push_back(s);
    // A batch restored from the save has run part of its time already.
    s->remaining = std::clamp(s->remaining, 0, std::max(s->duration, 0));
    trainingRemaining = s->remaining;
    progressSeconds = s->duration - trainingRemaining;
    showMiniPopupTraining();
    // Only the first batch starts the timer and the notification; the one timer serves the whole
    // list.
    if (trainingBatches.size() == 1) {
        TrainingCenter* self = this;
        schedule([self](float dt) { self->trainingProgress(dt); }, kTrainingTimer, 1.0f);
        // A batch taken up again after a restart ends when what is left of it has run.
        FacebookInterface::postNotification("Training Complete", "Finished training workers", s->remaining);
    }
    saveMeToDB();
}

void TrainingCenter::showMiniPopupTraining() {
    // One bubble at a time; removeBubble clears the pointer so that the next training can build a
    // new one.
    if (trainingBubble) return;
    Node* layer = mapLayer();
    auto bubble = Sprite::create();
    bubble->setAnchorPoint(Vec2(0.5f, 0));
    bubble->setPosition(getPosition());
    if (layer) layer->addChild(bubble, 40000001);
    trainingBubble = bubble;

    auto label = Label::createWithTTF("-", "Arial Bold", 15);
    label->setColor(Color3B::BLACK);
    trainingLabel = label;
    const int total = progressSeconds + trainingRemaining;
    // A resumed batch starts part filled: 150 seconds done and 450 left give 25 percent. A total
    // of zero counts as full, which avoids dividing by zero.
    const float startPercent = total > 0 ? progressSeconds * 100.0f / total : 100.0f;
    addLoadingBar(bubble, label, Vec2(0, 240), static_cast<float>(trainingRemaining), startPercent);

    const int price = trainingBatches.empty() ? 0 : trainingBatches.front()->speedUpCost;
    TrainingCenter* self = this;
    auto button = makeSpeedUpButton("trainingSpeedUpButton", price, 16, [self] { self->speedUpPressed(); });
    button->setPosition(Vec2(0, 310));
    bubble->addChild(button, 10);
    trainingSpeedUpButton = button;
}

// Runs once a second and ignores the exact time passed. A batch with 3 seconds left is credited on
// the third tick; one restored with 0 left is credited on the first, and the clamps keep the label
// from going below zero.
void TrainingCenter::trainingProgress(float) {
    for (TrainingSession* s : trainingBatches) {
        s->remaining -= 1;
        trainingRemaining -= 1;
        progressSeconds = s->duration - std::max(trainingRemaining, 0);
        if (trainingLabel) trainingLabel->setString(Utility::convertToTimeString(std::max(trainingRemaining, 0)));
    }
    if (!trainingBatches.empty() && trainingRemaining < 1) {
        if (GameClass* g = game()) log("currentWorld %d", static_cast<int>(g->currentWorld));
        // Credit comes first, because clearBatches sets traineeCount to zero.
        creditWorkers(traineeCount);
        clearBatches();
    }
    if (trainingBatches.empty()) finishTraining();
}

void TrainingCenter::speedUpPressed() {
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    if (trainingBatches.empty()) return;
    GameClass* g = game();
    // Copied before clearBatches deletes the session that holds it.
    const int price = trainingBatches.front()->speedUpCost;
    if (!g || !g->hasEnoughBankMoney(price)) return;
    g->setPlayerBankMoney(g->getPlayerBankMoney() - price);
    creditWorkers(traineeCount);
    clearBatches();
    // Finished in the same action as the payment, so the save never holds the paid batch as
    // still running (it would be credited a second time after a restart).
    finishTraining();
}

void TrainingCenter::creditWorkers(int trainees) {
    // Looked up again: the factory may have gone since the training started.
    parentFactory = dynamic_cast<Factory*>(Utility::getInstance()->getHandleToBuilding(parentType, parentUID));
    if (parentFactory) {
        // Never more trained workers than the factory has: a damaged save may ask for more.
        const int trained = parentFactory->trainedWorkers;
        // The cap is the assigned count: 25 trained plus 20 trainees with 40 assigned gives 40.
        // The outer max never lowers the count, so a factory already at 45 of 40 stays at 45.
        parentFactory->trainedWorkers = std::max(trained, std::min(trained + trainees, parentFactory->assignedWorkers));
        parentFactory->saveMeToDB();
    } else {
        Utility::debugLog("TrainingCenter", "factory %s-%d is gone: %d trained workers not credited",
                          parentType.c_str(), parentUID, trainees);
    }
    if (QuestManager* q = questManager()) q->updateQuestData(QUEST_TRAINING, trainees, parentType);
    MainClass* m = objects::mainScene();
    if (m && m->analyticsEnabled) FacebookInterface::sendAnalyticsEvent("game_event", "TrainingCompleted", parentType);
}

void TrainingCenter::clearBatches() {
    for (TrainingSession* s : trainingBatches) delete s;
    trainingBatches.clear();
    startTimeStamp = "0";
    traineeCount = 0;
}

void TrainingCenter::removeBubble() {
    // Must come before the bubble is removed, as the button is its child and would go with it.
    if (trainingSpeedUpButton) releaseAfterFrame(trainingSpeedUpButton);  // its own handler may be running
    if (!trainingBubble) return;
    Ptr<Sprite> keep(trainingBubble);
    // All pointers into the bubble are cleared together, so that later ticks see null and do not
    // touch removed nodes.
    trainingBubble = nullptr;
    trainingLabel = nullptr;
    trainingSpeedUpButton = nullptr;
    loadingBarFill = nullptr;
    keep->removeFromParent();
}

void TrainingCenter::finishTraining() {
    // The timer stops first, so no tick can run for a batch that has ended.
    unschedule(kTrainingTimer);
    removeBubble();
    trainingRemaining = 0;
    progressSeconds = 0;
    // Only a training centre goes back to CONSTRUCTED; a centre in another state keeps it.
    if (state == TRAINING_PROGRESS) setState(CONSTRUCTED);
}

// ---------------------------------------------------------------- saving

void TrainingCenter::saveMeToDB() {
    // An idle centre has no progress to store, so leftovers from the last batch are reset.
    if (state == CONSTRUCTED) {
        progressSeconds = 0;
        startTimeStamp = "0";
    }
    std::string extra;
    std::vector<std::string> values;
    if (state == TRAINING_PROGRESS) {
        // Numbers go straight into the text, while the type goes in separately through values for
        // the "?" placeholder.
        extra = "TraineeCount = " + std::to_string(traineeCount) +
                ", ParentType = ?, ParentUID = " + std::to_string(parentUID) + ", ";
        values.push_back(parentType);
    } else {
        // Outside training the columns are set to NULL, so that an ended batch does not stay in
        // the row.
        extra = "TraineeCount = NULL, ParentType = NULL, ParentUID = NULL, ";
    }
    saveBuildingRow("Level = " + std::to_string(level) + ", ", extra, true, values);
}
