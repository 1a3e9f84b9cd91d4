#pragma once
// Catches the Back key: opens the quit question in the game, ends the program on the menu.
#include "eng/Layer.h"

class QuitLayer : public eng::Layer {
public:
    static eng::Ptr<QuitLayer> create();
    QuitLayer();
    void keyBackClicked() override;
    bool onTouchBegan(eng::Touch*) override { return false; }
};
