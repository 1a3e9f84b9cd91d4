/*
 * Runs a house that adds its capacity to the town's free workers when construction ends, and shows
 * that capacity in a bubble for three seconds when tapped. The bubble is built on the first tap,
 * then kept and reused.
 */
#include "buildings/Residence.h"

#include "app/Utility.h"
#include "buildings/BuildingSupport.h"
#include "eng/Widgets.h"
#include "state/GameClass.h"

using namespace eng;
using namespace buildingsupport;

Ptr<Residence> Residence::create() {
    Ptr<Residence> r(new Residence());
    r->init();
    return r;
}

bool Residence::init() {
    Building::init();
    rowOccupied = 4;
    columnOccupied = 4;
    level = -1;
    return true;
}

void Residence::makeCapacityBubble() {
    // Later calls keep the existing bubble. It starts hidden and without a parent; the tap handler
    // attaches and places it.
    if (capacityBubble) return;
    auto bubble = Sprite::create(Utility::commonAssetsPath + "worker_house.png");
    if (!bubble) bubble = Sprite::create();
    bubble->setVisible(false);
    auto label = Label::createWithTTF("Capacity: 10", "Arial Bold", 16);
    label->setPosition(Vec2(90, 50));
    bubble->addChild(label, 1);
    capacityBubble = bubble;
    capacityLabel = label;
}

void Residence::setBuildingType(const std::string& type, int rows, int columns, int time, int c) {
    cost = c;
    Building::setBuildingType(type, rows, columns, time);
}

void Residence::exitUnderConstruction() {
    Building::exitUnderConstruction();
    // With 12 workers available and a capacity of 10, the count becomes 22.
    if (GameClass* g = game()) g->setAvailableWorkersCount(g->getAvailableWorkers() + capacity);
}

void Residence::constructedStateEntered() { saveMeToDB(); }

void Residence::singleTapHadler() {
    Building::singleTapHadler();
    GameClass* g = game();
    if (state != CONSTRUCTED || !g || g->isEditModeEnabled()) return;
    // Made when first shown: a town has dozens of houses, and loading each label's text is work.
    makeCapacityBubble();
    if (!capacityBubble->getParent())
        if (Node* layer = mapLayer()) layer->addChild(capacityBubble.get(), 40000001);
    // Placed anew on each tap, so it follows a house that was moved: a house at (400, 300) gets it
    // at (350, 520).
    capacityBubble->setPosition(getPositionX() - 50, getPositionY() + 220);
    capacityLabel->setString("Capacity: " + std::to_string(capacity));
    capacityBubble->setVisible(true);
    Residence* self = this;
    scheduleOnce([self](float) { self->showMiniPopup(); }, 3.0f, kBubbleTimer);
}

void Residence::showMiniPopup() {
    // This cancels every callback scheduled on the house, not only the bubble's timer, so any
    // other timer added to this class would stop here too.
    unscheduleAllCallbacks();
    if (capacityBubble) capacityBubble->setVisible(false);
}

void Residence::doubleTapHadler() {}

void Residence::demolishMe() {
    if (GameClass* g = game()) g->showPopUp(FEEDBACK_MESSAGE, g->gameText["house_demolish"]);
}

void Residence::saveMeToDB() {
    // Level is written as 1 whatever the member holds.
    if (saveBuildingRow("Level = 1, ", "", false)) Utility::debugLog("Building", "Saving residence %d to db", uid);
}
