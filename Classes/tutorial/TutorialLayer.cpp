#include "tutorial/TutorialLayer.h"

using namespace eng;

Ptr<TutorialLayer> TutorialLayer::create() { return make<TutorialLayer>(); }

TutorialLayer::TutorialLayer() { setName("tutorialLayer"); }

void TutorialLayer::gotoStep(int s) { step = s; }
