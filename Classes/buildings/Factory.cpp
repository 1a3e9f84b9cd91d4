#include "buildings/Factory.h"

#include <cstdlib>

#include "app/Utility.h"
#include "buildings/BuildingSupport.h"
#include "eng/Action.h"
#include "state/GameClass.h"
#include "world/Road.h"

using namespace eng;
using namespace buildingsupport;

Ptr<Factory> Factory::create() {
    Ptr<Factory> f(new Factory());
    f->init();
    return f;
}

Factory::~Factory() {
    for (ProductionSession* s : batches) delete s;
}

bool Factory::init() {
    Building::init();
    level = 1;
    return true;
}

void Factory::setBuildingType(const std::string& type, int rows, int columns, int time, int c) {
    cost = c;
    if (GameClass* g = game())
        for (const GameClass::ShopFactory* f : g->shopFactories)
            if (f && f->type == type) {
                upgradeCost = f->upgradeCost;
                break;
            }
    Building::setBuildingType(type, rows, columns, time);
}

void Factory::exitUnderConstruction() {
    Building::exitUnderConstruction();
    GameClass* g = game();
    if (!g) return;
    for (const auto& c : g->availableCommodities)
        if (c.factoryType == buildingType) return;
    // A new line of commodities for the minigame.
    g->getAvailCommoditiesInfo();
    g->showPopUp(COMMODITY_UNLOCK_POPUP, buildingType);
}

void Factory::constructedStateEntered() {
    if (GameClass* g = game()) {
        const std::string base = Utility::removeFromString(buildingType, "_factory");
        const std::string rnd = base + "_rnd", training = base + "_training";
        for (auto* r : g->shopResearchCenters)
            if (r && r->type == rnd) {
                r->unlocked = true;
                break;
            }
        for (auto* t : g->shopTrainingCenters)
            if (t && t->type == training) {
                t->unlocked = true;
                break;
            }
        for (auto* m : g->shopProductionMaterials)
            if (m && m->associatedFactoryType == buildingType) m->unlocked = true;
    }
    saveMeToDB();
}

void Factory::singleTapHadler() {
    Building::singleTapHadler();
    GameClass* g = game();
    if (!g || state != CONSTRUCTED || g->isEditModeEnabled()) return;
    if (!checkCollisionForConnectedRoad()) g->showPopUp(FEEDBACK_MESSAGE, g->gameText["building_not_connected"]);
}

void Factory::doubleTapHadler() {}

void Factory::saveMeToDB() {
    if (state == CONSTRUCTED) {
        progressSeconds = 0;
        startTimeStamp = "0";
    }
    std::string extra = "AssignedWorkers = " + std::to_string(assignedWorkers) +
                        ", TrainedWorkers = " + std::to_string(trainedWorkers) + ", ";
    if (currentProductId.empty())
        extra += "ProductionSpeedupCost = NULL, ProductId = NULL, ProductionXP = NULL, ProductCount = NULL, ";
    else
        extra += "ProductionSpeedupCost = " + std::to_string(currentSpeedUpCost) +
                 ", ProductId = ?, ProductionXP = " + std::to_string(currentProductionXP) +
                 ", ProductCount = " + std::to_string(assignedWorkers) + ", ";
    std::vector<std::string> values;
    if (!currentProductId.empty()) values.push_back(currentProductId);
    saveBuildingRow("Level = " + std::to_string(level) + ", ", extra, true, values);
}

void Factory::enterProductionCompleted() {
    if (finishedIcon) return;
    auto icon = Sprite::create(Utility::gameAssetsPath + "production_icon.png");
    if (!icon) return;
    icon->setPosition(Vec2(0, 200));
    icon->setScale(0.2f);
    addChild(icon, 5);
    finishedIcon = icon;
    auto bob = Sequence::create(EaseIn(MoveBy::create(0.5f, Vec2(0, 15)), 2.5f),
                                EaseIn(MoveBy::create(0.5f, Vec2(0, -15)), 2.5f));
    icon->runAction(Sequence::create(ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.2f, 1.0f),
                                     CallFunc::create([icon = icon.get(), bob] {
                                         icon->runAction(RepeatForever::create(bob));
                                     })));
}

void Factory::checkForMaintainence() { checkForMaintainence(std::rand() % 100); }

void Factory::checkForMaintainence(int roll) {
    Utility::debugLog("Building", "random factor is %d", roll);
    GameClass* g = game();
    if (roll <= 19 && g && g->getPlayerLevel() >= 1) {
        setState(BROKEN);
        saveMeToDB();
    }
}

void Factory::upgradeFactoryTo(int l) {
    if (l > 5) return;
    // Replays the upgrades from the shop's level-1 values, so a restored factory has the
    // capacity and price it had when it was saved.
    int baseCost = cost, baseCapacity = workerCapacity;
    if (GameClass* g = game())
        for (const GameClass::ShopFactory* f : g->shopFactories)
            if (f && f->type == buildingType) {
                baseCost = f->cost;
                baseCapacity = f->workerCapacity;
                break;
            }
    level = l;
    workerCapacity = baseCapacity;
    cost = baseCost;
    for (int i = 1; i < l; ++i) {
        workerCapacity += workersIncrement;
        cost = cost + upgradePercent * cost / 100;
    }
    renewFactory();
}

void Factory::renewFactory() {
    std::string name = pictureNameFor(buildingType, level);
    if (isFlipped) name = name.substr(0, name.size() - 4) + "_flip.png";
    loadPicture(name);
}

bool Factory::checkCollisionForConnectedRoad() { return connectedToMainRoad(anchorTile); }

bool Factory::checkForMainRoadAround(const Vec2& tile) { return walkToMainRoad(tile); }
