#pragma once
// The box that ends a minigame play: what was earned, and OK to leave the minigame.
#include <string>

#include "eng/Layer.h"
#include "eng/Widgets.h"

class MyDummyLayer;

class MoneyEarnedPopup : public eng::Layer {
public:
    static constexpr int kOkTag = 3;
    static eng::Ptr<MoneyEarnedPopup> create(const std::string& text);
    explicit MoneyEarnedPopup(const std::string& text);
    bool onTouchBegan(eng::Touch*) override { return true; }
    void onButtonPressed(eng::ControlButton* sender);

    std::string message;
    eng::Label* label = nullptr;
    MyDummyLayer* buttonLayer = nullptr;
    eng::ControlButton* okButton = nullptr;
};
