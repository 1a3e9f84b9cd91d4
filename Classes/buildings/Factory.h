#pragma once
// A factory: five levels, workers, and the production line of its kind. Building it unlocks
// its research centre, training centre and production material in the shop.
#include <string>
#include <utility>
#include <vector>

#include "buildings/Building.h"
#include "state/GameClass.h"

class Item;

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
    void addUpgradationClip() override;
    void removeUpgradationClip() override;
    void onExit() override;

    // ---- production ----
    // Seconds a batch of a product takes: every full ten trained workers take 12 s off, never
    // below one second.
    static int productionTimeFor(float pTime, int trainedWorkers);
    // The catalogue record of a product, or null.
    static const GameClass::Product* findProduct(const std::string& productId);
    // Takes the session; starts the 1 s timer and the bubble, writes the row, posts the
    // notification.
    void startProductionSession(ProductionSession* session);
    // The same for a session rebuilt from the save: no second notification.
    void resumeProductionSession(ProductionSession* session);
    void productionProgress(float dt);
    // Finishes the batches whose time is up; when none is left, the factory waits for collection.
    void finishDueBatches();
    void showMiniPopupProduction();
    // The bubble's speed-up: the first batch ends at the next tick, for its price in BM cash.
    void speedUpPressed();
    // The product animation, the stock and its row; may break the factory.
    void collectProduction();
    // Picks one of the catalogue items of this factory's line and grants it (5 conmat or one
    // more in the inventory); the item flies out of the factory.
    void pickRandomItem();
    void pickRandomItem(int roll);

    // After a collection: breaks down with a chance of 20 %. `roll` is the random draw (mod 100).
    void checkForMaintainence();
    void checkForMaintainence(int roll);

    // ---- upgrade ----
    // The upgrade popup's confirm: UPGRADING up to level 4, nothing at level 5.
    void upgradeFactory();
    void upgradationProgress(float dt);
    void upgradationComplete();
    // Ends the upgrade at once for `upgradeCost` BM cash.
    void speedupUpgrade();
    // Restore: the level's worker capacity, price and picture.
    void upgradeFactoryTo(int level);
    // Reloads the picture for the level, keeping the flip.
    void renewFactory();
    // Whether a road next to the 4 x 4 footprint leads to the main road.
    bool checkCollisionForConnectedRoad();
    bool checkForMainRoadAround(const eng::Vec2& tile);

    static constexpr int kMaxLevel = 5;
    static constexpr int kSecondsPerTenTrained = 12;
    // The upgrade's countdown bar, above the scaffold; its speed-up button above the bar.
    static constexpr float kUpgradeBarY = 350;
    static constexpr const char* kProductionTimer = "productionProgress";
    static constexpr const char* kUpgradeTimer = "upgradationProgress";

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

    // The running-production bubble on the map.
    eng::Sprite* productionBubble = nullptr;
    eng::Label* productionLabel = nullptr;
    eng::ControlButton* productionSpeedUpButton = nullptr;
    // The upgrade scaffold around the picture, and its countdown.
    eng::Sprite* upgradeBack = nullptr;
    eng::Sprite* upgradeFront = nullptr;
    eng::Node* upgradeHolder = nullptr;
    eng::Label* upgradeLabel = nullptr;
    eng::ControlButton* upgradeSpeedUpButton = nullptr;
    // The bonus item of the last batch while it is on the map.
    eng::Ptr<Item> itemInFlight;

private:
    void beginSession(ProductionSession* session, bool fresh);
    void removeProductionBubble();
    void removeUpgradeDisplay();
};
