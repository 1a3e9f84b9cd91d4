#include "effects/QuitLayer.h"

#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Director.h"
#include "eng/Log.h"

using namespace eng;

Ptr<QuitLayer> QuitLayer::create() { return make<QuitLayer>(); }

QuitLayer::QuitLayer() {
    setName("quitLayer");
    setKeypadEnabled(true);
    setTouchEnabled(true);
}

void QuitLayer::keyBackClicked() {
    log("backkey pressed");
    MainClass::getInstance()->backKeyPressed();
}
