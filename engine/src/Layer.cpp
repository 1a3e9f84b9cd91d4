/*
 * Connects nodes to touch and keypad input, and supplies the scene root and a solid colour layer.
 * The enabled flags record what a layer wants, while the registered flags record what the
 * dispatcher currently holds. Setters on a layer that is not running only store the wish; onEnter
 * turns it into a registration and onExit withdraws it, leaving the wish in place for the next
 * entry.
 */
#include "eng/Layer.h"

#include "eng/Director.h"
#include "eng/Renderer.h"

namespace eng {

namespace {
TouchDispatcher* dispatcher() { return Director::getInstance()->getTouchDispatcher(); }
}  // namespace

// ---------------------------------------------------------------- Layer

Ptr<Layer> Layer::create() { return make<Layer>(); }

Layer::Layer() {
    // The position then refers to the lower left corner, while scaling and rotation still turn
    // about the centre set by the anchor.
    ignoreAnchor_ = true;
    anchor_ = Vec2(0.5f, 0.5f);
    size_ = Director::getInstance()->getWinSize();
}

Layer::~Layer() {
    // Never leave the dispatcher holding a pointer to a dead layer.
    if ((registered_ || keypadRegistered_) && Director::hasInstance()) {
        TouchDispatcher* d = dispatcher();
        d->removeHandler(static_cast<TargetedTouchHandler*>(this));
        d->removeHandler(static_cast<StandardTouchHandler*>(this));
        d->removeKeypadHandler(this);
    }
}

void Layer::registerWithTouchDispatcher() {
    // The mode decides which handler base is registered, and so which kind of handler the
    // dispatcher sees.
    if (touchMode_ == TouchMode::OneByOne)
        dispatcher()->addTargetedHandler(this, touchPriority_, swallows_);
    else
        dispatcher()->addStandardHandler(this, touchPriority_);
    registered_ = true;
}

void Layer::unregisterTouch() {
    if (!registered_) return;
    TouchDispatcher* d = dispatcher();
    // The two handler bases sit at different addresses; remove whichever was added.
    d->removeHandler(static_cast<TargetedTouchHandler*>(this));
    d->removeHandler(static_cast<StandardTouchHandler*>(this));
    registered_ = false;
}

void Layer::setTouchEnabled(bool e) {
    if (touchEnabled_ == e) return;
    touchEnabled_ = e;
    // Before entry the flag is enough, because onEnter reads it.
    if (!running_) return;
    if (e)
        registerWithTouchDispatcher();
    else
        unregisterTouch();
}

void Layer::setTouchMode(TouchMode m) {
    if (touchMode_ == m) return;
    touchMode_ = m;
    // The dispatcher holds the layer under the old mode's base, so it has to be taken out and
    // added afresh. Removal tries both bases and does not depend on touchMode_, which is already
    // the new one here.
    if (registered_) {
        unregisterTouch();
        registerWithTouchDispatcher();
    }
}

void Layer::setTouchPriority(int p) {
    if (touchPriority_ == p) return;
    touchPriority_ = p;
    if (registered_) {
        TouchDispatcher* d = dispatcher();
        // Both bases are passed because only one was registered, and which one depends on the
        // mode.
        d->setPriority(static_cast<TargetedTouchHandler*>(this), p);
        d->setPriority(static_cast<StandardTouchHandler*>(this), p);
    }
}

void Layer::setSwallowsTouches(bool s) {
    if (swallows_ == s) return;
    swallows_ = s;
    // Swallowing is only handed over with a targeted registration; in the other mode the value is
    // stored until the mode changes.
    if (registered_ && touchMode_ == TouchMode::OneByOne) {
        unregisterTouch();
        registerWithTouchDispatcher();
    }
}

void Layer::setKeypadEnabled(bool e) {
    if (keypadEnabled_ == e) return;
    keypadEnabled_ = e;
    if (!running_) return;
    if (e && !keypadRegistered_) {
        dispatcher()->addKeypadHandler(this);
        keypadRegistered_ = true;
    } else if (!e && keypadRegistered_) {
        dispatcher()->removeKeypadHandler(this);
        keypadRegistered_ = false;
    }
}

void Layer::onEnter() {
    // Registered before the children enter, so that at equal priority a child layer
    // (added to the dispatcher later) sees touches before its parent.
    if (touchEnabled_ && !registered_) registerWithTouchDispatcher();
    if (keypadEnabled_ && !keypadRegistered_) {
        dispatcher()->addKeypadHandler(this);
        keypadRegistered_ = true;
    }
    Node::onEnter();
}

void Layer::onExit() {
    // Input stops before Node::onExit pauses this layer and takes its children out.
    unregisterTouch();
    if (keypadRegistered_) {
        dispatcher()->removeKeypadHandler(this);
        keypadRegistered_ = false;
    }
    Node::onExit();
}

// ---------------------------------------------------------------- Scene

Ptr<Scene> Scene::create() { return make<Scene>(); }

Scene::Scene() {
    ignoreAnchor_ = true;
    anchor_ = Vec2(0.5f, 0.5f);
    size_ = Director::getInstance()->getWinSize();
}

// ---------------------------------------------------------------- LayerColor

Ptr<LayerColor> LayerColor::create(const Color4B& c) {
    Size s = Director::getInstance()->getWinSize();
    return make<LayerColor>(c, s.width, s.height);
}

Ptr<LayerColor> LayerColor::create(const Color4B& c, float w, float h) { return make<LayerColor>(c, w, h); }

LayerColor::LayerColor(const Color4B& c, float w, float h) {
    color_ = Color3B(c.r, c.g, c.b);
    // Alpha becomes the node's opacity, so it is multiplied with the parents' during the visit:
    // 128 under a parent at 128 draws at 64.
    opacity_ = c.a;
    size_ = Size(w, h);
}

void LayerColor::draw(Renderer& r, const AffineTransform& toWorld, uint8_t opacity, const Color3B& color) {
    // Opacity and colour arrive already combined with the ancestors', so a faded-out parent also
    // ends here when it cascades.
    if (opacity == 0 || size_.width <= 0 || size_.height <= 0) return;
    r.drawSolidRect(Rect(0, 0, size_.width, size_.height), toWorld, Color4B(color.r, color.g, color.b, opacity));
}

}  // namespace eng
