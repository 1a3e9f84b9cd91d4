/*
 * Switches on single-touch handling for the layer at the inside-popup priority, without swallowing
 * the touches.
 */
#include "ui/MyDummyLayer.h"
#include "ui/TouchPriority.h"

using namespace eng;

Ptr<MyDummyLayer> MyDummyLayer::create() { return make<MyDummyLayer>(); }

MyDummyLayer::MyDummyLayer() {
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(touchpriority::kInsidePopup);
    setSwallowsTouches(false);
    setTouchEnabled(true);
}
