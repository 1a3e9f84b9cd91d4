#pragma once
// The box that ends a minigame play: what was earned, and OK to leave the minigame.
#include <string>

#include "ui/ModalPopup.h"

class MyDummyLayer;

class MoneyEarnedPopup : public ModalPopup {
public:
    static constexpr int kOkTag = 3;
    static eng::Ptr<MoneyEarnedPopup> create(const std::string& text);
    explicit MoneyEarnedPopup(const std::string& text);
    void onButtonPressed(eng::ControlButton* sender) override;

    std::string message;
    eng::Label* label = nullptr;
    MyDummyLayer* buttonLayer = nullptr;
    eng::ControlButton* okButton = nullptr;
};
