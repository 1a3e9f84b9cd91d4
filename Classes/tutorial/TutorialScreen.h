#pragma once
// The first-run tutorial picture pages.
#include "eng/Layer.h"

class TutorialScreen : public eng::Layer {
public:
    static eng::Ptr<TutorialScreen> create();
    TutorialScreen();
};
