#pragma once
// A house: supplies workers once built, shows its capacity when tapped, cannot be demolished.
#include "buildings/Building.h"

class Residence : public Building {
public:
    static eng::Ptr<Residence> create();
    bool init() override;

    using Building::setBuildingType;
    void setBuildingType(const std::string& type, int rows, int columns, int constructionTime, int cost) override;
    void exitUnderConstruction() override;
    void constructedStateEntered() override;
    void singleTapHadler() override;
    void doubleTapHadler() override;
    void demolishMe() override;
    void saveMeToDB() override;
    // Hides the capacity bubble (and cancels the house's other timers).
    void showMiniPopup();

    int capacity = 0;
    eng::Ptr<eng::Sprite> capacityBubble;  // made when first shown, then on the map
    eng::Label* capacityLabel = nullptr;

    static constexpr const char* kBubbleTimer = "capacityBubble";

private:
    void makeCapacityBubble();
};
