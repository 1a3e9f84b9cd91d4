/*
 * Offers the repair of a building and, on confirmation, takes the price and moves the building
 * into MAINTENANCE_PROGRESS. setBuildingForMaintainence must name the building first, since the
 * later button press finds it again by that type and uid.
 */
#include "buildings/MaintenancePopup.h"

#include "app/Utility.h"
#include "buildings/Building.h"
#include "buildings/BuildingSupport.h"
#include "eng/Director.h"
#include "eng/Scheduler.h"
#include "state/GameClass.h"

using namespace eng;
using namespace buildingsupport;

Ptr<MaintenancePopup> MaintenancePopup::create() { return make<MaintenancePopup>(); }

MaintenancePopup::MaintenancePopup() : ModalPopup(MAINTENANCE_POPUP, "maintenancePopup") {}

std::vector<ModalPopup::Member> MaintenancePopup::members() {
    return {member("titalText", titalText), member("costText", costText),
            member("constructionText", constructionText), member("text1", text1)};
}

void MaintenancePopup::onLoaded() {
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
    // A building that cannot be found shows a cost of 0.
    if (costText) costText->setString(std::to_string(b ? b->maintenanceCost : 0));
    if (constructionText) constructionText->setString(std::to_string(kConmatPrice));
}

void MaintenancePopup::onButtonPressed(ControlButton* sender) {
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    GameClass* g = game();
    Building* b = building();
    // Tag 2 confirms and tag 1 declines; other tags, or no sender, only close the popup.
    const int tag = sender ? sender->getTag() : 0;
    // The building must still be BROKEN, so a repair already under way is not paid for again.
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
