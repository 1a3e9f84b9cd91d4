#include "buildings/MaintenancePopup.h"

#include "app/Utility.h"
#include "buildings/Building.h"
#include "buildings/BuildingSupport.h"
#include "eng/Director.h"
#include "eng/Scheduler.h"
#include "state/GameClass.h"
#include "ui/TouchPriority.h"

using namespace eng;
using namespace buildingsupport;

Ptr<MaintenancePopup> MaintenancePopup::create() { return make<MaintenancePopup>(); }

MaintenancePopup::MaintenancePopup() {
    setName("maintenancePopup");
    setContentSize(Size(1280, 720));
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(touchpriority::kModalPopup);
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

bool MaintenancePopup::onAssignMember(Node*, const std::string& name, Node* node) {
    if (name == "titalText") titalText = dynamic_cast<Label*>(node);
    else if (name == "costText") costText = dynamic_cast<Label*>(node);
    else if (name == "constructionText") constructionText = dynamic_cast<Label*>(node);
    else if (name == "text1") text1 = dynamic_cast<Label*>(node);
    // Buttons and pictures need no handle: they call back through their selector.
    return true;
}

std::function<void(ControlButton*)> MaintenancePopup::onResolveControlSelector(const std::string& selector) {
    if (selector == "onButtonPressed") return [this](ControlButton* b) { onButtonPressed(b); };
    return nullptr;
}

void MaintenancePopup::onNodeLoaded(Node*) {
    if (GameClass* g = game())
        if (titalText) titalText->setString(g->gameText["maintenance_title"]);
}

Building* MaintenancePopup::building() const {
    return Utility::getInstance()->getHandleToBuilding(buildingType, uid);
}

void MaintenancePopup::setBuildingForMaintainence(const std::string& type, int id) {
    buildingType = type;
    uid = id;
    Building* b = building();
    if (costText) costText->setString(std::to_string(b ? b->maintenanceCost : 0));
    if (constructionText) constructionText->setString(std::to_string(kConmatPrice));
}

void MaintenancePopup::onButtonPressed(ControlButton* sender) {
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    GameClass* g = game();
    Building* b = building();
    const int tag = sender ? sender->getTag() : 0;
    if (tag == 2 && g && b && b->state == BROKEN && g->hasEnoughCoins(b->maintenanceCost)) {
        g->reducePlayerCoins(b->maintenanceCost);
        // The repair does not wait for the material; the balance never goes below zero.
        if (g->getPlayerConmat() >= kConmatPrice) g->reducePlayerConmat(kConmatPrice);
        b->setState(MAINTENANCE_PROGRESS);
    } else if (tag == 1 && b) {
        b->setState(BROKEN);
    }
    close();
}

void MaintenancePopup::close() {
    setTouchEnabled(false);
    if (Director::hasInstance()) {
        Ptr<MaintenancePopup> keep(this);
        Director::getInstance()->getScheduler()->performInGameThread([keep] {});
    }
    if (GameClass* g = game()) {
        g->currentPopup = MAINTENANCE_POPUP;
        g->hidePopUp();
    }
    if (getParent()) removeFromParent();
}
