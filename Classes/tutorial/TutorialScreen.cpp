#include "tutorial/TutorialScreen.h"

using namespace eng;

Ptr<TutorialScreen> TutorialScreen::create() { return make<TutorialScreen>(); }

TutorialScreen::TutorialScreen() { setName("tutorialScreen"); }

bool TutorialScreen::isShowingPage() const { return isVisibleOnScreen() && getChildrenCount() > 0; }
