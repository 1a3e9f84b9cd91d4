#pragma once
// A factory: five levels, workers, and the production line of its kind. Building it unlocks
// its research centre, training centre and production material in the shop.
#include <string>
#include <utility>
#include <vector>

#include "buildings/Building.h"

// One running batch of a factory.
struct ProductionSession {
    std::string productId;
    int factoryUid = 0;
    std::string factoryType;
    int productionTime = 0;
    int remaining = 0;
    int coinPrice = 0, bmPrice = 0;
    int xp = 0;
    int boxIndex = 0;
    int speedUpCost = 0;
    std::string timeStamp;
};

class Factory : public Building {
public:
    static eng::Ptr<Factory> create();
    ~Factory() override;
    bool init() override;

    using Building::setBuildingType;
    // Also looks up the upgrade price of the type.
    void setBuildingType(const std::string& type, int rows, int columns, int constructionTime, int cost) override;
    void exitUnderConstruction() override;
    void constructedStateEntered() override;
    void singleTapHadler() override;
    void doubleTapHadler() override;
    void saveMeToDB() override;
    void enterProductionCompleted() override;

    // After a collection: breaks down with a chance of 20 %. `roll` is the random draw (mod 100).
    void checkForMaintainence();
    void checkForMaintainence(int roll);
    // Restore: the level's worker capacity, price and picture.
    void upgradeFactoryTo(int level);
    // Reloads the picture for the level, keeping the flip.
    void renewFactory();
    // Whether a road next to the 4 x 4 footprint leads to the main road.
    bool checkCollisionForConnectedRoad();
    bool checkForMainRoadAround(const eng::Vec2& tile);

    int workerCapacity = 0;
    int workersIncrement = 0;
    int upgradePercent = 0;
    int upgradeTime = 0;
    int upgradeCost = 0;
    std::vector<ProductionSession*> batches;
    int remainingSeconds = 0;
    std::string currentProductId;
    int currentProductionXP = 0;
    int currentSpeedUpCost = 0;
    std::vector<std::pair<std::string, int>> finishedGoods;
    eng::Sprite* finishedIcon = nullptr;
};
