#pragma once
// Catches the Back key for MainClass: the topmost popup first, the quit question last.
#include "eng/Layer.h"

class QuitLayer : public eng::Layer {
public:
    static eng::Ptr<QuitLayer> create();
    QuitLayer();
    void keyBackClicked() override;
    bool onTouchBegan(eng::Touch*) override { return false; }
};
