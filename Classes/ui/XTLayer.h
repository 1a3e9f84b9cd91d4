#pragma once
// The swipe strip of the popups: a clipped layer holding a row of boxes that turns a finger
// movement into a tap, a double tap, a long tap or a swipe, and hands swipes to the popup
// that owns it.
#include "eng/Layer.h"
#include "eng/Types.h"

class XTLayer : public eng::Layer {
public:
    // Finger directions.
    enum XTTouchDirection { XTLayerSwipeDirectionRight = 0, XTLayerSwipeDirectionLeft = 1,
                            XTLayerSwipeDirectionDown = 2, XTLayerSwipeDirectionUp = 3 };

    // What an owner popup implements to hear its strip's swipes: 2 previous page (finger
    // moved right), 3 next page (moved left), 0 moved down, 1 moved up.
    class SwipeOwner {
    public:
        virtual ~SwipeOwner() = default;
        virtual void swipeCallBack(int code) = 0;
    };

    static eng::Ptr<XTLayer> create();
    XTLayer();

    // Hands a swipe to the owner found by `ownerKind`.
    virtual void xtSwipeGesture(XTTouchDirection direction, float distance, float speed);
    virtual void xtTapGesture(eng::Vec2 point) {}
    virtual void xtDoubleTapGesture(eng::Vec2 point) {}
    virtual void xtLongTapGesture(eng::Vec2 point) {}
    virtual void xtTouchesBegan(eng::Vec2 point) {}
    virtual void xtTouchesMoved(eng::Vec2 point) {}
    virtual void xtTouchesEnded(eng::Vec2 point) {}

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void visit(eng::Renderer& r, const eng::AffineTransform& parentToWorld, uint8_t parentOpacity,
               const eng::Color3B& parentColor) override;

    // The owner code of a finger direction.
    static int ownerCodeFor(XTTouchDirection d);

    int ownerKind = 0;
    // Drawing is clipped to this rectangle (design points; the renderer scales to pixels).
    eng::Vec2 clipOrigin;
    eng::Size clipSize;
    float minSwipePercent = 20;
    float maxSwipeMillis = 500;
    float doubleTapMillis = 250;
    float longTapMillis = 2000;
    eng::Vec2 touchStart, touchLast, touchEnd;
    double touchStartMillis = 0;
    bool moved = false;
    int tapCount = 0;
    XTTouchDirection lastDirection = XTLayerSwipeDirectionRight;

private:
    static double nowMillis();
    // Who hears the swipes of a strip of this owner kind; null for kinds that take none.
    SwipeOwner* owner() const;
};
