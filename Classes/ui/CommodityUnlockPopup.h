#pragma once
// A factory of a new line was built: the three commodities it brings to the market game.
#include <string>
#include <vector>

#include "ui/ModalPopup.h"

class MyDummyLayer;

class CommodityUnlockPopup : public ModalPopup {
public:
    static constexpr int kOkTag = 100;
    static eng::Ptr<CommodityUnlockPopup> create();
    CommodityUnlockPopup();

    // Builds the panel for the commodities of `factoryType`.
    void showImages(const std::string& factoryType);
    void onButtonPressed(eng::ControlButton* sender) override;
    void okButtonPressed();
    void closePopup();

    std::string factoryType;
    std::vector<GameClass::CommodityStruct> shown;
    eng::Node* panel = nullptr;
    eng::Label* message = nullptr;
    MyDummyLayer* buttonLayer = nullptr;
    eng::ControlButton* okButton = nullptr;
};
