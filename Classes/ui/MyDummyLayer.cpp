#include "ui/MyDummyLayer.h"

using namespace eng;

Ptr<MyDummyLayer> MyDummyLayer::create() { return make<MyDummyLayer>(); }

MyDummyLayer::MyDummyLayer() {
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(0);
    setSwallowsTouches(false);
    setTouchEnabled(true);
}
