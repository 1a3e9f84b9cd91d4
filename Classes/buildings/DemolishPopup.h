#pragma once
// The demolition question: what the player gets back, and confirm or cancel.
#include <string>

#include "eng/Sprite.h"
#include "ui/ModalPopup.h"

class Building;

class DemolishPopup : public ModalPopup {
public:
    static eng::Ptr<DemolishPopup> create();
    // The conmat a demolition gives back: 5, or for a factory of level L half of the sum of
    // 5j + 5 for j = 1..L.
    static int conmatRefundFor(const std::string& type, int level);
    DemolishPopup();

    void setValues(const std::string& type, const std::string& displayName, int uid, int refund);
    void onButtonPressed(eng::ControlButton* sender) override;

    eng::Label* titalText = nullptr;
    eng::Label* text_1 = nullptr;
    eng::Label* text_2 = nullptr;
    eng::Label* moneyCountText = nullptr;
    eng::Node* dummyLayer = nullptr;
    eng::Label* conmatCountText = nullptr;
    eng::Sprite* buildingPicture = nullptr;

    std::string buildingType;
    std::string displayName;
    int uid = 0;
    int refund = 0;
    int conmatRefund = 0;

protected:
    std::vector<Member> members() override;
    void onLoaded() override;
    // However it closes, the building it asked about loses its red tint and patch.
    void onClosed() override;

private:
    Building* building() const;
};
