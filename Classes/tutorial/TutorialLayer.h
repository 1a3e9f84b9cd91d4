#pragma once
// The scripted tutorial overlay (first run and second zone).
#include "eng/Layer.h"

class TutorialLayer : public eng::Layer {
public:
    static eng::Ptr<TutorialLayer> create();
    TutorialLayer();
    void gotoStep(int step);
    int step = 0;
};
