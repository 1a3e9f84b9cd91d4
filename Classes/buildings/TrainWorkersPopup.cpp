/*
 * Lets the player pick a number of worker batches and turns the choice into one training session
 * for the training centre of the factory's line. setFactoryInfo has to run before the buttons are
 * used, since it sets the factory, the worker counts, the time and the price they work with. Plus
 * and minus change the batch count and refresh the texts; Train hands a session to the centre,
 * which credits the workers only when the training ends. Layout pointers may be null, so each one
 * is tested before use.
 */
#include "buildings/TrainWorkersPopup.h"

#include <algorithm>

#include "app/Utility.h"
#include "buildings/BuildingSupport.h"
#include "buildings/TrainingCenter.h"
#include "eng/Action.h"
#include "platform/FacebookInterface.h"
#include "state/GameClass.h"

using namespace eng;
using namespace buildingsupport;

namespace {
const char* const kSegmentNames[TrainWorkersPopup::kSegments] = {
    "fillBar_1", "fillBar_2", "fillBar_3", "fillBar_4", "fillBar_5",
    "fillBar_6", "fillBar_7", "fillBar_8", "fillBar_9", "fillBar_10"};
}  // namespace

Ptr<TrainWorkersPopup> TrainWorkersPopup::create() { return make<TrainWorkersPopup>(); }

TrainWorkersPopup::TrainWorkersPopup() : ModalPopup(TRAIN_WORKERS_POPUP, "trainWorkersPopup") {}

std::vector<ModalPopup::Member> TrainWorkersPopup::members() {
    std::vector<Member> m = {member("mainLayer", mainLayer),       member("dummyLayer", dummyLayer),
                             member("fillBarLayer", fillBarLayer), member("workerBar", workerBar),
                             member("noText", noText),             member("timerText", timerText),
                             member("workerNoText", workerNoText), member("titalText", titalText),
                             member("trainButton", trainButton),   member("plusButton", plusButton),
                             member("minusButton", minusButton)};
    // Segment names follow the array order, so fillBars[0] is "fillBar_1", the segment lit for the
    // first batch.
    for (int i = 0; i < kSegments; ++i) m.push_back(member(kSegmentNames[i], fillBars[i]));
    return m;
}

void TrainWorkersPopup::onLoaded() {
    if (GameClass* g = game())
        if (titalText) titalText->setString(g->gameText["trainworkers_title"]);
    if (trainButton) {
        // Stays disabled while no batch is chosen; showChoice switches it from then on.
        trainButton->setEnabled(false);
        trainButton->setName("trainButton");
    }
    // Names for scripted presses.
    if (plusButton) plusButton->setName("trainPlus");
    if (minusButton) minusButton->setName("trainMinus");
    if (Node* closeButton = findByName("closeButton")) closeButton->setName("trainClose");
    if (workerBar) {
        workerBar->setType(ProgressTimer::Type::Bar);
        // With the midpoint at the left edge and change only in x, the bar fills from left to
        // right.
        workerBar->setMidpoint(Vec2(0, 0.5f));
        workerBar->setBarChangeRate(Vec2(1, 0));
        workerBar->setPosition(Vec2(752, 426));
        workerBar->setPercentage(0);
    }
    for (Node* s : fillBars)
        if (s) s->setVisible(false);
}

// Looks the centre up anew on every call, so the popup keeps no pointer that could outlive the
// building. Callers must handle null.
TrainingCenter* TrainWorkersPopup::center() const {
    return dynamic_cast<TrainingCenter*>(
        Utility::getInstance()->getHandleToBuilding(TrainingCenter::trainingTypeFor(factoryType)));
}

void TrainWorkersPopup::setFactoryInfo(const std::string& type, int uid, int assignedWorkers, int trainedWorkers) {
    factoryType = type;
    factoryUid = uid;
    assigned = assignedWorkers;
    trained = trainedWorkers;
    // Clamped so that more trained than assigned workers gives zero, not a negative count. With 40
    // assigned and 15 trained, 25 are untrained and the bar runs to 37.5 percent.
    untrained = std::max(assigned - trained, 0);
    batches = 0;
    if (TrainingCenter* c = center()) c->setParentFactory(type, uid);
    setWorkerString(untrained, assigned);
    if (GameClass* g = game())
        for (const GameClass::ShopTrainingCenter* rec : g->shopTrainingCenters)
            if (rec && rec->type == TrainingCenter::trainingTypeFor(type)) {
                timeToTrain = rec->timeToTrain;
                speedUpCost = rec->trainingSpeedUpCost;
                break;
            }
    // The share of the factory's workers already trained.
    if (workerBar && assigned > 0)
        workerBar->runAction(ProgressFromTo::create(0.3f, 0, std::min(100.0f, trained * 100.0f / assigned)));
    showChoice();
}

void TrainWorkersPopup::setWorkerString(int a, int b) {
    if (workerNoText) workerNoText->setString(std::to_string(a) + "/" + std::to_string(b));
}

void TrainWorkersPopup::showChoice() {
    if (noText) noText->setString(std::to_string(batches * kBatchSize));
    if (timerText) timerText->setString(Utility::convertToTime(timeToTrain));
    if (trainButton) trainButton->setEnabled(batches > 0);
}

void TrainWorkersPopup::plusButtonPressed() {
    // The next batch must fit completely. With 25 untrained, the first press needs 10 and the
    // second 20; the third would need 30 and ends in the message instead.
    if (batches != kMaxBatches && untrained >= kBatchSize * (batches + 1)) {
        // The old count is the index of the new batch's segment, so this comes before the
        // increment.
        if (batches < kSegments && fillBars[batches]) fillBars[batches]->setVisible(true);
        ++batches;
        setWorkerString(untrained - kBatchSize * batches, assigned);
        showChoice();
        return;
    }
    if (GameClass* g = game()) g->showPopUp(FEEDBACK_MESSAGE, g->gameText["all_workers_trained"]);
}

void TrainWorkersPopup::minusButtonPressed() {
    if (batches <= 0) return;
    // Mirror of plus: the count drops first, and is then the index of the segment to hide.
    --batches;
    if (batches < kSegments && fillBars[batches]) fillBars[batches]->setVisible(false);
    setWorkerString(untrained - kBatchSize * batches, assigned);
    showChoice();
}

void TrainWorkersPopup::startTraining() {
    TrainingCenter* c = center();
    if (batches <= 0 || !c) return;
    // A centre that is still being built or already training takes no new batch. These tests come
    // before the session is allocated, so a refusal leaves nothing to free.
    if (c->state != CONSTRUCTED) {
        if (GameClass* g = game()) g->showPopUp(FEEDBACK_MESSAGE, g->gameText["trainingcenter_busy"]);
        return;
    }
    auto* s = new TrainingSession();
    s->traineeCount = kBatchSize * batches;
    s->parentType = factoryType;
    s->parentUid = factoryUid;
    s->duration = s->remaining = timeToTrain;
    s->speedUpCost = speedUpCost;
    s->timeStamp = FacebookInterface::getTime();
    c->setParentFactory(factoryType, factoryUid);
    // The centre owns the session from here on and deletes it; it must not be deleted here.
    c->startTrainingSessions(s);
    c->saveMeToDB();
}

void TrainWorkersPopup::onButtonPressed(ControlButton* sender) {
    if (!sender) return;
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    switch (sender->getTag()) {
        case TAG_MINUS: minusButtonPressed(); return;
        case TAG_PLUS: plusButtonPressed(); return;
        case TAG_TRAIN:
            // The popup closes whether or not the training could start.
            startTraining();
            closePopUp();
            return;
        case TAG_CLOSE: closePopUp(); return;
        default: return;
    }
}

void TrainWorkersPopup::closePopUp() { close(); }
