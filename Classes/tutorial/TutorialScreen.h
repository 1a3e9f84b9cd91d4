#pragma once
// The first-run tutorial picture pages.
#include "eng/Layer.h"

class TutorialScreen : public eng::Layer {
public:
    static eng::Ptr<TutorialScreen> create();
    TutorialScreen();
    // Whether a tutorial page is on the screen (the tutorial holds the swipes then).
    bool isShowingPage() const;
};
