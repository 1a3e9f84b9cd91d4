/*
 * Declares the repair question for a single building, remembered by type and uid and not by
 * pointer, so a building that has gone is noticed when a button is pressed.
 */
#pragma once
// Asks whether to repair a broken building: its maintenance cost in coins and 5 conmat.
#include <string>

#include "ui/ModalPopup.h"

class Building;

class MaintenancePopup : public ModalPopup {
public:
    static eng::Ptr<MaintenancePopup> create();
    static constexpr int kConmatPrice = 5;
    MaintenancePopup();

    void setBuildingForMaintainence(const std::string& type, int uid);
    void onButtonPressed(eng::ControlButton* sender) override;

    eng::Label* titalText = nullptr;
    eng::Label* costText = nullptr;
    eng::Label* constructionText = nullptr;
    eng::Label* text1 = nullptr;
    std::string buildingType;
    int uid = 0;

protected:
    std::vector<Member> members() override;
    void onLoaded() override;

private:
    // Null when the type and uid match no building.
    Building* building() const;
};
