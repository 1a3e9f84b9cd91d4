#pragma once
// An empty layer that takes every touch that begins, so what lies under it stays untouched.
#include "eng/Layer.h"

class MyDummyLayer : public eng::Layer {
public:
    static eng::Ptr<MyDummyLayer> create();
    MyDummyLayer();
    bool onTouchBegan(eng::Touch*) override { return true; }
};
