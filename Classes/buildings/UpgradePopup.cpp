/*
 * Shows what a factory's next level costs and brings, and carries out the upgrade. getBuildingInfo
 * looks up the factory and its shop record, works out both prices and fills the texts; it must run
 * before a press, because onButtonPressed charges the stored prices. The factory itself is looked
 * up again at the press, so one that has gone in the meantime is not upgraded.
 */
#include "buildings/UpgradePopup.h"

#include "app/Utility.h"
#include "buildings/Factory.h"

using namespace eng;

Ptr<UpgradePopup> UpgradePopup::create() { return make<UpgradePopup>(); }

UpgradePopup::UpgradePopup() : ModalPopup(UPGRADE_POPUP, "upgradePopup") {}

std::vector<ModalPopup::Member> UpgradePopup::members() {
    return {member("titalText", titalText),         member("levelText", levelText),
            member("costText", costText),           member("workerCapacity", workerCapacity),
            member("workerCountTxt", workerCountTxt), member("trainingTimer", trainingTimer),
            member("upgradeButton", upgradeButton), member("dummyLayer", dummyLayer)};
}

// Multiplies before dividing, so percentages under 100 do not become zero; the fraction is
// dropped. A cost of 333 at 50 percent gives 166.
int UpgradePopup::coinPriceFor(int shopCost, int upgradePercent) { return shopCost * upgradePercent / 100; }

// At level 3 with a requirement of 20 the price is 5 * 3 + 20 = 35.
int UpgradePopup::conmatPriceFor(int l, int requiredConmat) { return 5 * l + requiredConmat; }

Factory* UpgradePopup::factory() const {
    return dynamic_cast<Factory*>(Utility::getInstance()->getHandleToBuilding(factoryType, factoryUid));
}

void UpgradePopup::getBuildingInfo(const std::string& type, int uid) {
    factoryType = type;
    factoryUid = uid;
    GameClass* g = game();
    Factory* f = factory();
    // Without the factory the popup keeps its earlier texts and prices.
    if (!g || !f) return;
    level = f->level;
    const GameClass::ShopFactory* rec = nullptr;
    for (const GameClass::ShopFactory* r : g->shopFactories)
        if (r && r->type == type) rec = r;
    coinPrice = rec ? coinPriceFor(rec->cost, f->upgradePercent) : 0;
    conmatPrice = rec ? conmatPriceFor(level, rec->requiredConmat) : 0;

    // Read, not checked: a check would already show the shortage notice.
    if (upgradeButton) upgradeButton->setEnabled(g->getPlayerCoins() >= coinPrice && level <= Factory::kMaxLevel - 1);
    if (costText) {
        costText->setString(std::to_string(coinPrice));
        // Moves the coin price left to make room for the material price, which the layout has no
        // label for; the new label copies its font size, colour and anchor.
        costText->setPosition(costText->getPosition() + Vec2(-100, 0));
        if (!conmatText && costText->getParent()) {
            auto conmat = Label::createWithTTF(std::to_string(conmatPrice), "Arial Bold", costText->getFontSize());
            conmat->setColor(costText->getColor());
            conmat->setAnchorPoint(costText->getAnchorPoint());
            conmat->setPosition(costText->getPosition() + Vec2(170, 0));
            conmat->setName("conmatText");
            costText->getParent()->addChild(conmat, costText->getLocalZOrder());
            conmatText = conmat;
        }
    }
    // The limit of the next level, ten workers a level: at level 2 it shows 30.
    if (workerCountTxt) workerCountTxt->setString(std::to_string(10 * level + 10));
    if (levelText) levelText->setString(std::to_string(level + 1));
    if (trainingTimer) trainingTimer->setString(Utility::convertToTimeString(f->upgradeTime));
    if (titalText) titalText->setString(f->displayName);
    showTitleImage();
}

void UpgradePopup::showTitleImage() {
    if (!dummyLayer) return;
    // The old picture goes first, so repeated calls do not stack pictures. If the next level has
    // no image, none is shown.
    if (nextPicture) {
        nextPicture->removeFromParent();
        nextPicture = nullptr;
    }
    const std::string path = Utility::factoryBuildingPath + factoryType + "_" + std::to_string(level + 1) + ".png";
    auto picture = Sprite::create(path);
    if (!picture) return;
    picture->setAnchorPoint(Vec2(0, 0.5f));
    picture->setScale(0.7f);
    picture->setName("nextLevelPicture");
    dummyLayer->addChild(picture, 1);
    nextPicture = picture;
}

void UpgradePopup::onButtonPressed(ControlButton* sender) {
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    GameClass* g = game();
    Factory* f = factory();
    // Level and state are tested again here, since they may have changed while the popup was open.
    if (sender && sender->getTag() == TAG_UPGRADE && g && f && f->level <= Factory::kMaxLevel - 1 &&
        f->state == CONSTRUCTED) {
        // Both stocks are tested before either is reduced, so a shortage of material costs no
        // coins.
        if (g->getPlayerCoins() < coinPrice) {
            g->showPopUp(FEEDBACK_MESSAGE, "Not enough coins");
        } else if (g->getPlayerConmat() < conmatPrice) {
            g->showPopUp(FEEDBACK_MESSAGE, "Not enough construction material");
        } else {
            g->reducePlayerCoins(coinPrice);
            g->reducePlayerConmat(conmatPrice);
            f->upgradeFactory();
            g->setPlayerXP(g->getPlayerXP() + g->upgradeXP);
        }
    }
    // Every button closes the popup, also after a refused upgrade.
    close();
}
