/*
 * Asks whether to demolish a building and, on confirmation, pays the refund, deletes the
 * building's row and lets the building remove itself. setValues stores the type and uid and fills
 * the labels and picture; the building is then looked up again from that pair whenever it is
 * needed, so no pointer to it is kept. Both confirm and cancel end in close, and onClosed restores
 * the look of a building that is still found.
 */
#include "buildings/DemolishPopup.h"

#include "app/MainClass.h"
#include "app/Utility.h"
#include "buildings/Building.h"
#include "buildings/BuildingSupport.h"
#include "eng/Director.h"
#include "eng/Scheduler.h"
#include "state/GameClass.h"

using namespace eng;
using namespace buildingsupport;

Ptr<DemolishPopup> DemolishPopup::create() { return make<DemolishPopup>(); }

DemolishPopup::DemolishPopup() : ModalPopup(DEMOLISH_POPUP, "demolishPopup") {}

int DemolishPopup::conmatRefundFor(const std::string& type, int level) {
    if (Building::assetFolderForType(type) != "factory") return 5;
    int sum = 0;
    // Level 3 sums 10 + 15 + 20 = 45, and the integer division returns 22. Level 1 gives 5, the
    // same as a building of another kind.
    for (int j = 1; j <= level; ++j) sum += 5 * j + 5;
    return sum / 2;
}

std::vector<ModalPopup::Member> DemolishPopup::members() {
    // Pairs each name with the field that holds its node. The other methods test these pointers
    // before using them.
    return {member("titalText", titalText), member("text_1", text_1), member("text_2", text_2),
            member("moneyCountText", moneyCountText), member("dummyLayer", dummyLayer)};
}

void DemolishPopup::onLoaded() {
    GameClass* g = game();
    if (titalText && g) titalText->setString(g->gameText["demolition_title"]);
    if (dummyLayer) dummyLayer->setLocalZOrder(100);
}

Building* DemolishPopup::building() const { return Utility::getInstance()->getHandleToBuilding(buildingType, uid); }

void DemolishPopup::setValues(const std::string& type, const std::string& name, int id, int coins) {
    buildingType = type;
    displayName = name;
    uid = id;
    refund = coins;
    Building* b = building();
    // If the building is not found, the refund is worked out as for level 1.
    const int level = b ? b->level : 1;
    conmatRefund = conmatRefundFor(type, level);
    GameClass* g = game();

    if (moneyCountText) {
        moneyCountText->setString(std::to_string(refund));
        // Moves the coin amount left to make room for the conmat amount, which is placed 160 to
        // the right of the new position. The second label is created once and only gets new text
        // afterwards.
        moneyCountText->setPosition(moneyCountText->getPosition() + Vec2(-90, -5));
        if (!conmatCountText && moneyCountText->getParent()) {
            auto conmat = Label::createWithTTF(std::to_string(conmatRefund), "Arial", 24);
            conmat->setColor(moneyCountText->getColor());
            conmat->setPosition(moneyCountText->getPosition() + Vec2(160, 0));
            moneyCountText->getParent()->addChild(conmat, moneyCountText->getLocalZOrder());
            conmatCountText = conmat;
        } else if (conmatCountText) {
            conmatCountText->setString(std::to_string(conmatRefund));
        }
    }
    const Color3B red(155, 7, 13);
    if (text_1) {
        text_1->setString((g ? g->gameText["demolition_msg"] : std::string()) + displayName);
        text_1->setColor(red);
    }
    if (text_2) {
        text_2->setString(g ? g->gameText["demolition_resale"] : std::string());
        text_2->setColor(red);
    }

    const std::string folder = Building::assetFolderForType(type);
    // Factory pictures carry a level suffix, and the popup shows the level 1 picture whatever the
    // building's level; the other kinds have one picture without a suffix.
    const std::string file = Utility::gameAssetsPath + folder + "/" + type + (folder == "factory" ? "_1.png" : ".png");
    // Takes away the picture of an earlier call, so that two do not lie on top of each other.
    if (buildingPicture) buildingPicture->removeFromParent();
    buildingPicture = nullptr;
    if (auto pic = Sprite::create(file)) {
        Vec2 at(520, 415);
        float scale = 0.8f;
        if (folder == "rc") {
            at = Vec2(500, 400);
            scale = (type == "park_rc" || type == "clock_rc") ? 1.0f : type == "pool_rc" ? 0.6f : 1.8f;
        }
        pic->setPosition(at);
        pic->setScale(scale);
        Node* holder = dummyLayer ? dummyLayer : this;
        holder->addChild(pic, 1);
        buildingPicture = pic;
    }
}

void DemolishPopup::onButtonPressed(ControlButton* sender) {
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    // Holds a reference to the popup until the method returns, since closing may drop the last
    // other one.
    Ptr<DemolishPopup> keep(this);
    GameClass* g = game();
    Building* b = building();
    // Tag 2 is the confirm button. Any other button, or a building that is no longer found, skips
    // straight to close without paying.
    if (sender && sender->getTag() == 2 && g && b) {
        Utility::getInstance()->showCoinsGainAnimation(sender->convertToWorldSpace(Vec2()));
        g->addToPlayerCoins(refund);
        g->addToPlayerConmat(conmatRefund);
        // The anchor tile and the zone name the row (UIDs and tile ids repeat across zones).
        runSql("deleteBuilding", "DELETE FROM Buildings WHERE TileId = " + std::to_string(b->getAnchorTileId()) +
                                     " AND World = " + std::to_string(static_cast<int>(g->currentWorld)));
        // Frees the building's workers by lowering the assigned count; the total stays as it was.
        if (b->assignedWorkers > 0)
            g->setAssignedWorkersCount(g->getAssignedWorkers() - b->assignedWorkers, g->getTotalWorkers());
        // Must come after the last use of b, because the building may be gone once this returns.
        // The row and the workers above are read from it.
        b->demolishCallBack();
    }
    close();
}

void DemolishPopup::onClosed() {
    if (!game()) return;  // the whole scene is going
    if (Building* b = building()) {
        b->setMyColor(Color3B(255, 255, 255));
        b->hideAllPatch();
    }
}
