/*
 * Declares the changes that can be played on a node and the manager that plays them. A frame's
 * time enters at ActionManager::update and reaches an action as step(dt); interval actions turn it
 * into a progress and hand that to update(t), where each class applies its own change. Sequence,
 * Spawn, Repeat and the eases hold other actions and drive them with a progress of their own.
 * startWithTarget has to come before stepping, since it supplies the node and the starting values.
 * The state of a run lives in the action object, so playing the same action on two nodes at once
 * takes a clone().
 */
#pragma once
// Actions change a node over time. Interval actions have a duration and map elapsed time
// to a 0..1 progress; instant actions happen once. The ActionManager steps them each frame.
#include <functional>
#include <map>
#include <vector>

#include "eng/Node.h"

namespace eng {

class SpriteFrame;
class Animation;

// `target_` is a plain pointer that does not keep the node alive: it is set on start and cleared
// by stop(). Actions that were given no tag all carry -1, so that value cannot tell them apart.
class Action : public Ref {
public:
    virtual void startWithTarget(Node* target) { target_ = target; }
    virtual void stop() { target_ = nullptr; }
    virtual bool isDone() const = 0;
    virtual void step(float dt) = 0;
    // Returns the base type, so a caller that needs a FiniteTimeAction or ActionInterval from it
    // has to cast.
    virtual Ptr<Action> clone() const = 0;
    Node* getTarget() const { return target_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;
    int tag_ = -1;
};

// Having a duration is what lets an action be a member of Sequence, Spawn or Repeat. RepeatForever
// derives from Action directly, so the compiler refuses it there.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    // Progress in 0..1 (eased actions may overshoot).
    virtual void update(float t) = 0;
    // Null means that the action has no opposite. Of the classes here only MoveBy overrides this,
    // so check the result before using it.
    virtual Ptr<FiniteTimeAction> reverse() const { return nullptr; }

protected:
    float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    float getElapsed() const { return elapsed_; }

protected:
    void initWithDuration(float d);
    float elapsed_ = 0;
    bool firstTick_ = true;
};

// The duration stays 0, so completion is kept in `done_` instead of being worked out from elapsed
// time.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;

protected:
    bool done_ = false;
};

// --- interval actions ---
class MoveTo : public ActionInterval {
public:
    static Ptr<MoveTo> create(float d, const Vec2& to);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    Ptr<Action> clone() const override;
protected:
    // create() receives only the end point. `from_` can be known only when the action starts, by
    // which time earlier actions may have moved the node.
    Vec2 to_, from_;
};
class MoveBy : public ActionInterval {
public:
    static Ptr<MoveBy> create(float d, const Vec2& delta);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    Ptr<Action> clone() const override;
    // A relative move can be turned round without knowing where the node stands: (10, 0) becomes
    // (-10, 0). MoveTo knows only its end point and keeps the base class's null.
    Ptr<FiniteTimeAction> reverse() const override;
protected:
    Vec2 delta_, start_, previous_;
};
class ScaleTo : public ActionInterval {
public:
    static Ptr<ScaleTo> create(float d, float s);
    static Ptr<ScaleTo> create(float d, float sx, float sy);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    Ptr<Action> clone() const override;
protected:
    float toX_ = 1, toY_ = 1, fromX_ = 1, fromY_ = 1;
};
// Has no update() of its own, so startWithTarget must turn the factors into the absolute end scale
// that ScaleTo::update works towards. A factor of 1.5 on a node at scale 2 means an end scale of
// 3.
class ScaleBy : public ScaleTo {
public:
    static Ptr<ScaleBy> create(float d, float s);
    static Ptr<ScaleBy> create(float d, float sx, float sy);
    void startWithTarget(Node* t) override;
    Ptr<Action> clone() const override;
protected:
    float byX_ = 1, byY_ = 1;
};
class RotateTo : public ActionInterval {
public:
    static Ptr<RotateTo> create(float d, float degrees);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    Ptr<Action> clone() const override;
protected:
    float to_ = 0, from_ = 0;
};
class RotateBy : public ActionInterval {
public:
    static Ptr<RotateBy> create(float d, float degrees);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    Ptr<Action> clone() const override;
protected:
    float by_ = 0, from_ = 0;
};
class FadeTo : public ActionInterval {
public:
    static Ptr<FadeTo> create(float d, uint8_t opacity);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    Ptr<Action> clone() const override;
protected:
    uint8_t to_ = 255, from_ = 255;
};
// Differs from FadeTo only in its fixed end value. Starting is inherited, so the fade begins in
// the same way as FadeTo's, from whatever FadeTo::startWithTarget records.
class FadeIn : public FadeTo {
public:
    static Ptr<FadeIn> create(float d);
    Ptr<Action> clone() const override;
};
class FadeOut : public FadeTo {
public:
    static Ptr<FadeOut> create(float d);
    Ptr<Action> clone() const override;
};
class TintTo : public ActionInterval {
public:
    static Ptr<TintTo> create(float d, const Color3B& c);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    Ptr<Action> clone() const override;
protected:
    Color3B to_, from_;
};
// Does nothing to the node; only its duration counts. Between two one-second members of a
// Sequence, a delay of 0.5 makes the whole last 2.5 seconds.
class DelayTime : public ActionInterval {
public:
    static Ptr<DelayTime> create(float d);
    void update(float) override {}
    Ptr<Action> clone() const override;
};
class Sequence : public ActionInterval {
public:
    static Ptr<Sequence> create(const std::vector<Ptr<FiniteTimeAction>>& actions);
    // Each argument is converted to Ptr<FiniteTimeAction>, so different action types can be mixed
    // in one call. A ready-made vector still picks the overload above, because a non-template wins
    // when both fit equally well.
    template <class... A>
    static Ptr<Sequence> create(A... a) { return create(std::vector<Ptr<FiniteTimeAction>>{Ptr<FiniteTimeAction>(a)...}); }
    void startWithTarget(Node* t) override;
    void stop() override;
    void update(float t) override;
    Ptr<Action> clone() const override;
protected:
    // Members share the progress in proportion to their durations: with 1 s and 3 s, the first
    // runs from 0 to 0.25 and the second from there to 1. `ends_` runs parallel to `actions_`.
    std::vector<Ptr<FiniteTimeAction>> actions_;
    std::vector<float> ends_;
    // -1 means that no member has been started yet; `lastT_` likewise begins below any normal
    // progress, so a first update at 0 still counts as an advance.
    int current_ = -1;
    float lastT_ = -1;
};
class Spawn : public ActionInterval {
public:
    static Ptr<Spawn> create(const std::vector<Ptr<FiniteTimeAction>>& actions);
    template <class... A>
    static Ptr<Spawn> create(A... a) { return create(std::vector<Ptr<FiniteTimeAction>>{Ptr<FiniteTimeAction>(a)...}); }
    void startWithTarget(Node* t) override;
    void stop() override;
    void update(float t) override;
    Ptr<Action> clone() const override;
protected:
    std::vector<Ptr<FiniteTimeAction>> actions_;
    // Parallel to `actions_` by index. With members of 1 s and 2 s, the shorter one reaches its
    // end at half of the whole progress and must then be left alone while the other goes on.
    std::vector<bool> finished_;  // members that reached their end (updated no more)
};
// The inner action is played `times_` times in a row, so 0.5 s repeated 4 times takes 2 s.
// isDone() is overridden because the rounds counted in `total_` matter as well as the time.
class Repeat : public ActionInterval {
public:
    static Ptr<Repeat> create(FiniteTimeAction* inner, unsigned times);
    void startWithTarget(Node* t) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;
    Ptr<Action> clone() const override;
protected:
    Ptr<FiniteTimeAction> inner_;
    unsigned times_ = 1, total_ = 0;
};
// Never reports that it is done, so it runs until it is removed from its target, by pointer, by
// tag or with all the others.
class RepeatForever : public Action {
public:
    static Ptr<RepeatForever> create(ActionInterval* inner);
    void startWithTarget(Node* t) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    Ptr<Action> clone() const override;
protected:
    Ptr<ActionInterval> inner_;
};
// Plays sprite frames on a Sprite target.
class Animate : public ActionInterval {
public:
    static Ptr<Animate> create(Animation* animation);
    void startWithTarget(Node* t) override;
    void stop() override;
    void update(float t) override;
    Ptr<Action> clone() const override;
protected:
    Ptr<Animation> animation_;
    // Holds a reference to the frame, so it stays alive while the animation shows others on the
    // sprite.
    Ptr<SpriteFrame> original_;
    // -1 matches no frame index, so the first frame, index 0, still counts as a change.
    int lastFrame_ = -1;
};
// Drives a ProgressTimer's percentage (0..100).
class ProgressFromTo : public ActionInterval {
public:
    static Ptr<ProgressFromTo> create(float d, float fromPercent, float toPercent);
    void startWithTarget(Node* t) override;
    void update(float t) override;
    Ptr<Action> clone() const override;
protected:
    float from_ = 0, to_ = 100;
};
// Only the end percentage is known at creation. startWithTarget has to supply `from_` from the
// timer, after which the inherited update() does the work.
class ProgressTo : public ProgressFromTo {
public:
    static Ptr<ProgressTo> create(float d, float toPercent);
    void startWithTarget(Node* t) override;
    Ptr<Action> clone() const override;
};

// --- easing (wraps an interval action) ---
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* t) override;
    void stop() override;
    // The inner action takes its progress from ease(t) rather than from its own clock. Back and
    // elastic curves go past 1 before settling, so an inner action must cope with values outside
    // 0..1.
    void update(float t) override;
protected:
    virtual float ease(float t) const = 0;
    void initWithAction(ActionInterval* inner);
    Ptr<ActionInterval> inner_;
};
// Declares one curve class without parameters. A new curve needs a line below and its own
// definitions of create, clone and ease. The macro is undefined after use so that it does not leak
// into files that include this header.
#define ENG_DECLARE_EASE(Name)                                  \
    class Name : public ActionEase {                            \
    public:                                                     \
        static Ptr<Name> create(ActionInterval* inner);         \
        Ptr<Action> clone() const override;                     \
    protected:                                                  \
        float ease(float t) const override;                     \
    };
ENG_DECLARE_EASE(EaseSineIn)
ENG_DECLARE_EASE(EaseSineOut)
ENG_DECLARE_EASE(EaseSineInOut)
ENG_DECLARE_EASE(EaseBackOut)
ENG_DECLARE_EASE(EaseBounceOut)
ENG_DECLARE_EASE(EaseElasticOut)
#undef ENG_DECLARE_EASE
class EaseRate : public ActionEase {
public:
    enum class Kind { In, Out, InOut };
    static Ptr<EaseRate> create(ActionInterval* inner, float rate, Kind kind);
    Ptr<Action> clone() const override;
protected:
    float ease(float t) const override;
    float rate_ = 2;
    Kind kind_ = Kind::InOut;
};
// EaseIn, EaseOut and EaseInOut are functions, not classes: write EaseIn(a, 2), with no create().
// All three return an EaseRate that differs only in its kind.
inline Ptr<EaseRate> EaseIn(ActionInterval* a, float rate) { return EaseRate::create(a, rate, EaseRate::Kind::In); }
inline Ptr<EaseRate> EaseOut(ActionInterval* a, float rate) { return EaseRate::create(a, rate, EaseRate::Kind::Out); }
inline Ptr<EaseRate> EaseInOut(ActionInterval* a, float rate) { return EaseRate::create(a, rate, EaseRate::Kind::InOut); }

// --- instant actions ---
class CallFunc : public ActionInstant {
public:
    static Ptr<CallFunc> create(std::function<void()> fn);
    void update(float t) override;
    Ptr<Action> clone() const override;
protected:
    // Whatever the function captures lives as long as the action does. A captured plain pointer
    // must stay valid until the call has been made.
    std::function<void()> fn_;
};
class Show : public ActionInstant {
public:
    static Ptr<Show> create();
    void update(float) override;
    Ptr<Action> clone() const override;
};
class Hide : public ActionInstant {
public:
    static Ptr<Hide> create();
    void update(float) override;
    Ptr<Action> clone() const override;
};
class Place : public ActionInstant {
public:
    static Ptr<Place> create(const Vec2& p);
    void update(float) override;
    Ptr<Action> clone() const override;
protected:
    Vec2 p_;
};
// Belongs at the end of a Sequence: once the node is off the running scene its actions no longer
// advance, so later members may not get their turn.
class RemoveSelf : public ActionInstant {
public:
    static Ptr<RemoveSelf> create();
    void update(float) override;
    Ptr<Action> clone() const override;
};

// Steps every running action; actions of targets off the running scene are paused.
class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // A CallFunc may add or remove actions from inside this call, even on the node being stepped,
    // so `targets_` and its vectors can change during the walk.
    void update(float dt);

private:
    // The pause flag belongs to the target, not to one action, so pausing a node holds all of its
    // actions together.
    struct Entry {
        std::vector<Ptr<Action>> actions;
        bool paused = false;
    };
    // The key is a plain pointer and does not keep the node alive. A node's entry must be removed
    // before the node is destroyed, or a new node at the same address would be taken for the old
    // one.
    std::map<const Node*, Entry> targets_;
};

}  // namespace eng
