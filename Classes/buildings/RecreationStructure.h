#pragma once
// Decoration (trees, benches, fountain, pool...): finished the moment it is placed.
#include "buildings/Building.h"

class RecreationStructure : public Building {
public:
    static eng::Ptr<RecreationStructure> create();
    bool init() override;

    using Building::setBuildingType;
    void setBuildingType(const std::string& type, int rows, int columns, int constructionTime, int cost) override;
    // No site, timer or speed-up: straight on to CONSTRUCTED.
    void addConstructionClip() override;
    void constructedStateEntered() override;
    void doubleTapHadler() override;
    void saveMeToDB() override;

    // Restored from a row of the Trees table: its later saves go back to that row.
    bool fromTreesTable = false;
    eng::Sprite* waterAnimation = nullptr;
};
