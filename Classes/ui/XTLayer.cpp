/*
 * Watches single touches without swallowing them and sorts each finished one into a swipe, a long
 * tap, or part of a tap or double tap. A swipe becomes a numeric code for the SwipeOwner that
 * ownerKind leads to, unless a tutorial page on the screen holds it back. The layer also clips the
 * drawing of its children to a rectangle in its own coordinates.
 */
#include "ui/XTLayer.h"

#include <cmath>

#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Director.h"
#include "eng/Renderer.h"
#include "state/GameClass.h"
#include "tutorial/TutorialScreen.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {
constexpr int kTutorialLastStep = 39;
constexpr int kTutorialSwipeStep = 8;  // the page that teaches swiping
}  // namespace

Ptr<XTLayer> XTLayer::create() { return make<XTLayer>(); }

// Coming before the popup's own handlers and not swallowing lets the layer see a swipe that starts
// on a button, while the button still gets its touch. The clip covers the whole window until the
// creator narrows it.
XTLayer::XTLayer() {
    setName("xtLayer");
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(touchpriority::kInsidePopup);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    clipSize = Director::getInstance()->getWinSize();
}

// Game time, so that scripted runs and tests see the same gestures as a player.
double XTLayer::nowMillis() { return Director::getInstance()->getTotalTime() * 1000.0; }

// Owners depend on these numbers: SlideInMenu pays on 1, and WarehousePopup goes back on 2 and
// forward on 3.
int XTLayer::ownerCodeFor(XTTouchDirection d) {
    switch (d) {
        case XTLayerSwipeDirectionRight: return 2;
        case XTLayerSwipeDirectionLeft: return 3;
        case XTLayerSwipeDirectionDown: return 0;
        case XTLayerSwipeDirectionUp: return 1;
    }
    return -1;
}

bool XTLayer::onTouchBegan(Touch* touch) {
    moved = false;
    touchStartMillis = nowMillis();
    touchStart = touchLast = convertToNodeSpace(touch->getLocation());
    xtTouchesBegan(touchStart);
    return true;
}

void XTLayer::onTouchMoved(Touch* touch) {
    // Any move event sets this, however small, and the tap decision below reads it.
    moved = true;
    touchLast = convertToNodeSpace(touch->getLocation());
    xtTouchesMoved(touchLast);
}

void XTLayer::onTouchEnded(Touch* touch) {
    touchEnd = convertToNodeSpace(touch->getLocation());
    xtTouchesEnded(touchEnd);
    const float dx = touchStart.x - touchEnd.x, dy = touchStart.y - touchEnd.y;
    const double t = nowMillis() - touchStartMillis;
    Utility* u = Utility::getInstance();
    const float adx = std::fabs(dx), ady = std::fabs(dy);
    // The travel must be mostly sideways, quick enough, and longer than a percentage of the
    // window: 200 across a window 1024 wide is about 19.5 percent. An exact diagonal satisfies
    // neither this test nor the vertical one.
    if (adx > ady && adx / u->windowWidth * 100 > minSwipePercent && t < maxSwipeMillis) {
        // The difference is start minus end, so a finger moving right gives a negative value.
        lastDirection = dx < 0 ? XTLayerSwipeDirectionRight : XTLayerSwipeDirectionLeft;
        // Speed is in units per millisecond, 200 in 250 ms being 0.8; a touch that began and ended
        // at the same game time reports 0 instead of dividing by zero.
        xtSwipeGesture(lastDirection, adx, t > 0 ? static_cast<float>(adx / t) : 0.f);
        return;
    }
    if (adx < ady && ady / u->windowHeight * 100 > minSwipePercent && t < maxSwipeMillis) {
        lastDirection = dy < 0 ? XTLayerSwipeDirectionUp : XTLayerSwipeDirectionDown;
        xtSwipeGesture(lastDirection, ady, t > 0 ? static_cast<float>(ady / t) : 0.f);
        return;
    }
    // Only time is tested here, so a drag too slow to be a swipe ends up here as well.
    if (t >= longTapMillis) {
        xtLongTapGesture(touchEnd);
        return;
    }
    // The first tap starts a timer and later ones only add to the count. When it fires, 1 means a
    // tap and 2 a double tap, both reported at the first tap's position; three or more report
    // nothing.
    if (tapCount == 0) {
        const Vec2 at = touchEnd;
        scheduleOnce(
            [this, at](float) {
                if (tapCount == 1 && !moved) xtTapGesture(at);
                else if (tapCount == 2) xtDoubleTapGesture(at);
                tapCount = 0;
            },
            doubleTapMillis / 1000.0f, "tapDecision");
    }
    ++tapCount;
}

// Looked up anew for each swipe, so no pointer to a popup is kept. A popup that is not a
// SwipeOwner gives null through the cast, and the swipe is dropped.
XTLayer::SwipeOwner* XTLayer::owner() const {
    MainClass* m = MainClass::hasInstance() ? MainClass::getInstance() : nullptr;
    GameClass* g = m ? m->game : nullptr;
    switch (ownerKind) {
        case SHOP_POPUP:
        case BANK_POPUP:
        case PRODUCTION_POPUP:
        case RESEARCH_POPUP:
        case POWERUP_POPUP:
        case CERT_UNLOCK_POPUP:
        case WAREHOUSE_POPUP:
            return g ? dynamic_cast<SwipeOwner*>(g->popupFor(static_cast<PopUpTypes>(ownerKind))) : nullptr;
        case 13:  // the items menu owns its strip directly
            return dynamic_cast<SwipeOwner*>(getParent());
        default:
            return nullptr;
    }
}

void XTLayer::xtSwipeGesture(XTTouchDirection direction, float, float) {
    MainClass* m = MainClass::hasInstance() ? MainClass::getInstance() : nullptr;
    if (!m || !m->game) return;
    const int step = m->game->tutorialStep;
    // The tutorial's pages move nothing on a swipe, except the page that teaches it. A tutorial
    // step with no page on the screen holds nothing back.
    const bool tutorialRunning = !(step < 0 || step > kTutorialLastStep || step == kTutorialSwipeStep);
    // Steps 0 to 39 hold swipes back while a page shows, except step 8. At step 5 with a page up
    // nothing moves; at -1 or 40 the swipe goes through.
    if (tutorialRunning && m->tutorialScreen && m->tutorialScreen->isShowingPage()) return;
    if (SwipeOwner* o = owner()) o->swipeCallBack(ownerCodeFor(direction));
}

void XTLayer::visit(Renderer& r, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                    const Color3B& parentColor) {
    if (!visible_) return;
    // This transform serves only to place the clip rectangle. The base class gets the parent's
    // transform below, or the layer's own offset would be applied twice.
    AffineTransform world = parentToWorld.concat(getNodeToParentTransform());
    r.pushClip(world.applyRect(Rect(clipOrigin.x, clipOrigin.y, clipSize.width, clipSize.height)));
    Layer::visit(r, parentToWorld, parentOpacity, parentColor);
    r.popClip();
}
