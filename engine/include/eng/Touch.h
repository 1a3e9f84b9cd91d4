#pragma once
// Touch and key dispatch. Targeted handlers get one touch at a time, in priority order
// (lower number first; ties: the one added last first); a handler that claims a touch in
// onTouchBegan receives its moves and end, and when it swallows, the touch is taken from
// every later handler. Standard handlers then get the touches nobody swallowed, all at once.
// Handlers may be added or removed while a touch is being dispatched.
#include <memory>
#include <vector>

#include "eng/Types.h"

namespace eng {

class Touch {
public:
    Touch(int id, Vec2 location) : id_(id), location_(location), start_(location), previous_(location) {}
    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }          // design points
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void moveTo(Vec2 p) { previous_ = location_; location_ = p; }

private:
    int id_;
    Vec2 location_, start_, previous_;
};

class TargetedTouchHandler {
public:
    virtual ~TargetedTouchHandler() = default;
    virtual bool onTouchBegan(Touch* touch) = 0;
    virtual void onTouchMoved(Touch*) {}
    virtual void onTouchEnded(Touch*) {}
    virtual void onTouchCancelled(Touch* t) { onTouchEnded(t); }
};

class StandardTouchHandler {
public:
    virtual ~StandardTouchHandler() = default;
    virtual void onTouchesBegan(const std::vector<Touch*>&) {}
    virtual void onTouchesMoved(const std::vector<Touch*>&) {}
    virtual void onTouchesEnded(const std::vector<Touch*>&) {}
    virtual void onTouchesCancelled(const std::vector<Touch*>& t) { onTouchesEnded(t); }
};

class KeypadHandler {
public:
    virtual ~KeypadHandler() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();
    void addTargetedHandler(TargetedTouchHandler* h, int priority, bool swallowsTouches);
    void addStandardHandler(StandardTouchHandler* h, int priority);
    void removeHandler(const void* h);  // either kind; no-op when absent
    void setPriority(const void* h, int priority);
    bool hasHandler(const void* h) const;
    void setDispatchEnabled(bool e) { enabled_ = e; }
    bool isDispatchEnabled() const { return enabled_; }

    // Back key: the most recently added enabled handler gets it.
    void addKeypadHandler(KeypadHandler* h);
    void removeKeypadHandler(KeypadHandler* h);
    void dispatchBackKey();
    void dispatchMenuKey();

    // Input from the backend, in design points. ids identify fingers.
    void touchesBegan(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesMoved(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesEnded(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesCancelled(const std::vector<std::pair<int, Vec2>>& touches);
    // Cancels every touch in progress (e.g. when the window loses focus).
    void cancelAll();
    size_t activeTouchCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool enabled_ = true;
};

}  // namespace eng
