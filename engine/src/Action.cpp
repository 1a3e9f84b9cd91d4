/*
 * Changes node properties over time or at one instant. ActionManager::update() steps each unpaused
 * target's actions with the frame time; an ActionInterval turns its elapsed seconds into a
 * progress t, and update(t) writes the property. Sequence, Spawn, Repeat and ActionEase pass their
 * children a t of their own through update(), so a child's clock stays still; RepeatForever calls
 * step() on its child instead. startWithTarget() has to come before any update, since start values
 * are read there. An update can run a callback that stops the action or removes its node, so state
 * is looked up again after such calls.
 */
#include "eng/Action.h"

#include <algorithm>
#include <cmath>

#include "eng/Director.h"
#include "eng/Sprite.h"
#include "eng/Widgets.h"

namespace eng {

namespace {
// Steps of 1/60 s summed in float land a hair short of a round duration.
constexpr float kTimeEpsilon = 1e-5f;

float lerp(float a, float b, float t) { return a * (1 - t) + b * t; }  // exact at 0 and 1
// Rounds to the nearest step and clamps before narrowing, because an eased t can pass 1: from 0 to
// 255 at t = 1.1 gives 280.5, which must end as 255 and not wrap round.
uint8_t lerp8(uint8_t a, uint8_t b, float t) {
    float v = lerp(float(a), float(b), t);
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Null stays null. The cast relies on each clone() returning its own class. The temporary Ptr from
// clone() lives until the end of the statement, so the new Ptr holds its reference before that one
// is dropped.
template <class T>
Ptr<T> cloneAs(const Ptr<T>& a) {
    if (!a) return nullptr;
    return Ptr<T>(static_cast<T*>(a->clone().get()));
}
}  // namespace

// ---------------------------------------------------------------- base classes

void ActionInterval::initWithDuration(float d) {
    // Zero and negative durations are both stored as 0, which step() turns into t = 1 on its first
    // call.
    duration_ = d > 0 ? d : 0;
    elapsed_ = 0;
    firstTick_ = true;
}

// Rewinds the clock, so one action object can run many times; RepeatForever depends on this for
// every round.
void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

// Only step() moves elapsed_, so this tells nothing about a child that a Sequence, Spawn, Repeat
// or ease drives through update(); those track the end of their children themselves.
bool ActionInterval::isDone() const { return elapsed_ >= duration_; }

void ActionInterval::step(float dt) {
    // The first step only shows the start state, so an action begun between frames
    // does not jump ahead.
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    float t;
    // Without this case the division below would be by zero. The end state is shown on the very
    // first step, and isDone() holds at once because 0 >= 0.
    if (duration_ <= 0) {
        t = 1;
    } else if (duration_ - elapsed_ <= kTimeEpsilon) {
        // Lifts an elapsed time that is a hair short, such as 0.999995 of 1, up to the duration,
        // so that isDone() agrees with t = 1. A larger value is kept as it is, because
        // RepeatForever reads the overshoot from it.
        elapsed_ = std::max(elapsed_, duration_);
        t = 1;
    } else {
        t = std::clamp(elapsed_ / duration_, 0.0f, 1.0f);
    }
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

// done_ is set before update(), so a callback that starts this same action again keeps the false
// that startWithTarget() writes. Inside a Sequence or Spawn only update() is called, and done_
// plays no part.
void ActionInstant::step(float) {
    done_ = true;
    update(1);
}

// ---------------------------------------------------------------- move

Ptr<MoveTo> MoveTo::create(float d, const Vec2& to) {
    auto a = make<MoveTo>();
    a->initWithDuration(d);
    a->to_ = to;
    return a;
}
// The start point is read here and not in create(), so a move placed later in a Sequence begins
// wherever the earlier steps have left the node.
void MoveTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getPosition();
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t));
}
// Rebuilt from the creation values only. from_ is left out, since the copy reads its own when it
// is started; the other clones here follow the same rule.
Ptr<Action> MoveTo::clone() const { return MoveTo::create(duration_, to_); }

Ptr<MoveBy> MoveBy::create(float d, const Vec2& delta) {
    auto a = make<MoveBy>();
    a->initWithDuration(d);
    a->delta_ = delta;
    return a;
}
// previous_ is the position this action last wrote. It begins equal to start_, so the first update
// sees no outside movement.
void MoveBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    start_ = previous_ = t->getPosition();
}
void MoveBy::update(float t) {
    if (!target_) return;
    // Moves made by others meanwhile (another MoveBy, a drag) are kept, not undone.
    Vec2 cur = target_->getPosition();
    // Shifts the start by whatever others moved since the last update. With start 0 and delta 100,
    // t = 0.5 writes 50; if a drag then adds 10, start_ becomes 10 and t = 0.6 writes 70.
    start_ += cur - previous_;
    Vec2 p(start_.x + delta_.x * t, start_.y + delta_.y * t);
    target_->setPosition(p);
    previous_ = p;
}
Ptr<Action> MoveBy::clone() const { return MoveBy::create(duration_, delta_); }
// Negates the offset only. The result is a fresh action that starts from the node's position at
// that time, not from where this one began.
Ptr<FiniteTimeAction> MoveBy::reverse() const { return MoveBy::create(duration_, Vec2(-delta_.x, -delta_.y)); }

// ---------------------------------------------------------------- scale

Ptr<ScaleTo> ScaleTo::create(float d, float s) { return create(d, s, s); }
Ptr<ScaleTo> ScaleTo::create(float d, float sx, float sy) {
    auto a = make<ScaleTo>();
    a->initWithDuration(d);
    a->toX_ = sx;
    a->toY_ = sy;
    return a;
}
void ScaleTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    fromX_ = t->getScaleX();
    fromY_ = t->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(lerp(fromX_, toX_, t));
    target_->setScaleY(lerp(fromY_, toY_, t));
}
Ptr<Action> ScaleTo::clone() const { return ScaleTo::create(duration_, toX_, toY_); }

Ptr<ScaleBy> ScaleBy::create(float d, float s) { return create(d, s, s); }
Ptr<ScaleBy> ScaleBy::create(float d, float sx, float sy) {
    auto a = make<ScaleBy>();
    a->initWithDuration(d);
    a->byX_ = sx;
    a->byY_ = sy;
    return a;
}
// The end scale is known only once the node is: a node at scale 2 with a factor of 1.5 gets toX_ =
// 3. The base call must come first because it fills fromX_ and fromY_.
void ScaleBy::startWithTarget(Node* t) {
    ScaleTo::startWithTarget(t);
    toX_ = fromX_ * byX_;
    toY_ = fromY_ * byY_;
}
// Copies the factors and not toX_ and toY_, which belong to the node this action was last started
// on.
Ptr<Action> ScaleBy::clone() const { return ScaleBy::create(duration_, byX_, byY_); }

// ---------------------------------------------------------------- rotate

Ptr<RotateTo> RotateTo::create(float d, float degrees) {
    auto a = make<RotateTo>();
    a->initWithDuration(d);
    a->to_ = degrees;
    return a;
}
void RotateTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // Whole turns are dropped, so a node at 730 degrees starts from 10.
    from_ = std::fmod(t->getRotation(), 360.0f);
}
void RotateTo::update(float t) {
    if (!target_) return;
    // Turn the short way round.
    float diff = std::fmod(to_ - from_, 360.0f);
    // From 350 to 10 the difference is -340, which becomes +20, so the node turns through 360 to
    // 370. The last update writes to_ itself, leaving 10 and not 370. A difference of exactly 180
    // keeps its sign.
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    target_->setRotation(t >= 1 ? to_ : from_ + diff * t);
}
Ptr<Action> RotateTo::clone() const { return RotateTo::create(duration_, to_); }

Ptr<RotateBy> RotateBy::create(float d, float degrees) {
    auto a = make<RotateBy>();
    a->initWithDuration(d);
    a->by_ = degrees;
    return a;
}
// Unlike RotateTo, the start angle is not reduced and the offset is not shortened, so 720 degrees
// really makes two turns.
void RotateBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getRotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(from_ + by_ * t);
}
Ptr<Action> RotateBy::clone() const { return RotateBy::create(duration_, by_); }

// ---------------------------------------------------------------- fade and tint

Ptr<FadeTo> FadeTo::create(float d, uint8_t opacity) {
    auto a = make<FadeTo>();
    a->initWithDuration(d);
    a->to_ = opacity;
    return a;
}
void FadeTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getOpacity();
}
// Goes through lerp8, so an eased t above 1 cannot wrap the opacity.
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerp8(from_, to_, t));
}
Ptr<Action> FadeTo::clone() const { return FadeTo::create(duration_, to_); }

Ptr<FadeIn> FadeIn::create(float d) {
    auto a = make<FadeIn>();
    a->initWithDuration(d);
    a->to_ = 255;
    return a;
}
// The end value is fixed for this class, so the duration is all a copy needs.
Ptr<Action> FadeIn::clone() const { return FadeIn::create(duration_); }

Ptr<FadeOut> FadeOut::create(float d) {
    auto a = make<FadeOut>();
    a->initWithDuration(d);
    a->to_ = 0;
    return a;
}
Ptr<Action> FadeOut::clone() const { return FadeOut::create(duration_); }

Ptr<TintTo> TintTo::create(float d, const Color3B& c) {
    auto a = make<TintTo>();
    a->initWithDuration(d);
    a->to_ = c;
    return a;
}
void TintTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getColor();
}
void TintTo::update(float t) {
    if (target_)
        target_->setColor(Color3B(lerp8(from_.r, to_.r, t), lerp8(from_.g, to_.g, t), lerp8(from_.b, to_.b, t)));
}
Ptr<Action> TintTo::clone() const { return TintTo::create(duration_, to_); }

// Carries nothing but a duration. In a Sequence it moves the end times of everything after it
// further back.
Ptr<DelayTime> DelayTime::create(float d) {
    auto a = make<DelayTime>();
    a->initWithDuration(d);
    return a;
}
Ptr<Action> DelayTime::clone() const { return DelayTime::create(duration_); }

// ---------------------------------------------------------------- sequence

Ptr<Sequence> Sequence::create(const std::vector<Ptr<FiniteTimeAction>>& actions) {
    auto s = make<Sequence>();
    float total = 0;
    for (auto& a : actions) {
        if (!a) continue;
        s->actions_.push_back(a);
        total += a->getDuration();
        s->ends_.push_back(total);
    }
    s->initWithDuration(total);
    return s;
}

// No sub-action is started yet; the first update() does that, so sub-action 0 also reads its start
// values at that moment.
void Sequence::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    current_ = -1;
    lastT_ = -1;
}

void Sequence::stop() {
    // Only the running sub-action needs stopping: update() has already stopped the earlier ones,
    // and the later ones were not started.
    if (current_ >= 0 && current_ < int(actions_.size())) actions_[current_]->stop();
    // Marks the sequence as used up, so an update() still on the call stack finds nothing more to
    // start.
    current_ = int(actions_.size());
    ActionInterval::stop();
}

// With ends 0.5, 0.5 and 1.5, a frame that reaches time 0.6 finishes action 0, starts and finishes
// the instant action 1, starts action 2 and shows it at (0.6 - 0.5) / 1 = 0.1.
void Sequence::update(float t) {
    // Walks forward through every sub-action the time has reached, so each one starts and
    // ends exactly once even when a long frame jumps over several (instant actions
    // included). `current_` is the running one; -1 before the first.
    int n = int(actions_.size());
    float time = t * duration_;
    lastT_ = t;
    Ptr<Sequence> keep(this);  // a sub-action may stop us or remove our node
    // t >= 1 counts as reached whatever the float sums say, so the last sub-action cannot be left
    // unfinished by rounding.
    auto reached = [&](int i) { return t >= 1 || time + kTimeEpsilon >= ends_[i]; };
    while (current_ < n) {
        if (current_ >= 0) {
            if (!reached(current_)) break;
            Ptr<FiniteTimeAction> a = actions_[current_];
            // Every sub-action gets a final update at exactly 1, even if its last frame showed
            // less, and the next one starts from that end state.
            a->update(1);
            a->stop();
        }
        // If the sub-action stopped this sequence, stop() has set current_ to n and this makes it
        // n + 1. The test below is therefore >= and ends the loop without starting another.
        ++current_;
        if (current_ >= n) break;
        if (!target_) return;
        actions_[current_]->startWithTarget(target_);
    }
    if (current_ < n && target_) {
        float start = current_ == 0 ? 0 : ends_[current_ - 1];
        float d = actions_[current_]->getDuration();
        float local = d > 0 ? std::clamp((time - start) / d, 0.0f, 1.0f) : 1.0f;
        actions_[current_]->update(local);
    }
}

Ptr<Action> Sequence::clone() const {
    std::vector<Ptr<FiniteTimeAction>> copies;
    for (auto& a : actions_) copies.push_back(cloneAs(a));
    return Sequence::create(copies);
}

// ---------------------------------------------------------------- spawn

Ptr<Spawn> Spawn::create(const std::vector<Ptr<FiniteTimeAction>>& actions) {
    auto s = make<Spawn>();
    float d = 0;
    for (auto& a : actions) {
        if (!a) continue;
        s->actions_.push_back(a);
        d = std::max(d, a->getDuration());
    }
    s->initWithDuration(d);
    return s;
}

void Spawn::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    for (auto& a : actions_) a->startWithTarget(t);
    finished_.assign(actions_.size(), false);
}

void Spawn::stop() {
    // Members that reached their end were already stopped in update(), so only the others are
    // stopped here.
    for (size_t i = 0; i < actions_.size(); ++i)
        if (i < finished_.size() && !finished_[i]) actions_[i]->stop();
    // Setting every flag also makes an update() loop that is still running skip the members it has
    // not reached.
    finished_.assign(actions_.size(), true);
    ActionInterval::stop();
}

void Spawn::update(float t) {
    Ptr<Spawn> keep(this);
    float time = t * duration_;
    for (size_t i = 0; i < actions_.size() && i < finished_.size(); ++i) {
        if (finished_[i] || !target_) continue;
        float d = actions_[i]->getDuration();
        // A shorter member ends at its own time and is then left alone.
        bool end = t >= 1 || d <= 0 || time + kTimeEpsilon >= d;
        float local = end ? 1.0f : std::clamp(time / d, 0.0f, 1.0f);
        // Set before the member runs. If its callback stops this Spawn, stop() passes over this
        // member, and the call after the update stops it just once.
        if (end) finished_[i] = true;
        actions_[i]->update(local);
        if (end) actions_[i]->stop();
    }
}

Ptr<Action> Spawn::clone() const {
    std::vector<Ptr<FiniteTimeAction>> copies;
    for (auto& a : actions_) copies.push_back(cloneAs(a));
    return Spawn::create(copies);
}

// ---------------------------------------------------------------- repeat

Ptr<Repeat> Repeat::create(FiniteTimeAction* inner, unsigned times) {
    auto r = make<Repeat>();
    r->inner_ = inner;
    r->times_ = times;
    r->initWithDuration(inner ? inner->getDuration() * times : 0);
    return r;
}

void Repeat::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    total_ = 0;
    if (inner_ && times_ > 0) inner_->startWithTarget(t);
}

void Repeat::stop() {
    // After the last round the inner action has already been stopped by update(), hence the test.
    if (inner_ && total_ < times_) inner_->stop();
    total_ = times_;
    ActionInterval::stop();
}

// For 3 rounds at t = 0.5, pos is 1.5: round one is finished, round two is started and shown at
// 0.5. total_ counts finished rounds. The tolerance is applied to pos, so here it is a fraction of
// a round and not seconds.
void Repeat::update(float t) {
    if (!inner_ || times_ == 0) return;
    Ptr<Repeat> keep(this);
    float pos = t * float(times_);  // how many rounds are done, with the fraction
    // Finish each round the time has passed, starting the next; a long frame may pass several.
    while (total_ < times_ && (t >= 1 || pos + kTimeEpsilon >= float(total_ + 1))) {
        inner_->update(1);
        inner_->stop();
        ++total_;
        // The inner action may have stopped this Repeat, so target_ is checked before another
        // round is started on it.
        if (!target_) return;
        if (total_ < times_) inner_->startWithTarget(target_);
    }
    if (total_ < times_ && target_) inner_->update(std::clamp(pos - float(total_), 0.0f, 1.0f));
}

// The round count is tested first, so zero rounds, a stopped Repeat and one whose last round ended
// within the tolerance are all done without waiting for the clock.
bool Repeat::isDone() const { return total_ >= times_ || ActionInterval::isDone(); }

Ptr<Action> Repeat::clone() const { return Repeat::create(cloneAs(inner_).get(), times_); }

Ptr<RepeatForever> RepeatForever::create(ActionInterval* inner) {
    auto r = make<RepeatForever>();
    r->inner_ = inner;
    return r;
}

void RepeatForever::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    if (inner_) inner_->startWithTarget(t);
}

void RepeatForever::stop() {
    if (inner_) inner_->stop();
    Action::stop();
}

// The child runs on its own clock through step(). When it is done, it is stopped and started again
// on the same node, so actions that read their start values then, such as MoveBy, continue from
// where the last round ended.
void RepeatForever::step(float dt) {
    if (!inner_ || !target_) return;
    Ptr<RepeatForever> keep(this);
    inner_->step(dt);
    if (inner_->isDone() && target_) {
        // Carry the overshoot into the next round so the rhythm does not drift.
        float d = inner_->getDuration();
        // For a 1 s child at 1.25 s the overshoot is 0.25, and the next round starts at 0.25.
        float over = inner_->getElapsed() - d;
        // An overshoot longer than a round keeps only its remainder: 1.5 becomes 0.5, and the
        // whole round in between is skipped, not played.
        if (d > 0 && over > d) over = std::fmod(over, d);
        // A Repeat can be done by its round count while its clock is still slightly short of the
        // duration, which makes the difference negative.
        if (over < 0) over = 0;
        inner_->stop();
        inner_->startWithTarget(target_);
        // The first step after a start ignores its dt. This empty step uses that up and shows the
        // start state; without it the overshoot passed next would be lost.
        inner_->step(0);
        if (over > 0) inner_->step(over);
    }
}

Ptr<Action> RepeatForever::clone() const { return RepeatForever::create(cloneAs(inner_).get()); }

// ---------------------------------------------------------------- animate

Ptr<Animate> Animate::create(Animation* animation) {
    auto a = make<Animate>();
    a->animation_ = animation;
    a->initWithDuration(animation ? animation->getDuration() : 0);
    return a;
}

// lastFrame_ = -1 matches no index, so the first update always sets a picture. A target that is
// not a Sprite leaves original_ null, and then nothing is restored.
void Animate::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    lastFrame_ = -1;
    original_ = nullptr;
    if (auto* s = dynamic_cast<Sprite*>(t)) original_ = s->getSpriteFrame();
}

// The picture is put back before the base stop(), while target_ is still needed to find the
// sprite.
void Animate::stop() {
    if (animation_ && animation_->getRestoreOriginalFrame() && original_)
        if (auto* s = dynamic_cast<Sprite*>(target_)) s->setSpriteFrame(original_.get());
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* s = dynamic_cast<Sprite*>(target_);
    if (!s || !animation_) return;
    const auto& frames = animation_->getFrames();
    if (frames.empty()) return;
    int perLoop = int(frames.size());
    // Pictures over all loops, with 0 loops counted as 1. For 4 frames and 2 loops the total is 8:
    // t = 0.5 gives index 4, the first picture again, and t = 1 would give 8 but is held at 7, the
    // last picture.
    int total = perLoop * int(std::max(1u, animation_->getLoops()));
    // A frame that lands on a boundary shows the next picture despite float steps.
    int idx = std::min(int(t * float(total) + 1e-4f), total - 1);
    // Setting the sprite frame is skipped while the picture stays the same, which is the case on
    // many updates.
    if (idx == lastFrame_) return;
    lastFrame_ = idx;
    s->setSpriteFrame(frames[size_t(idx % perLoop)].get());
}

// The copy refers to the same Animation object; the frames are not duplicated.
Ptr<Action> Animate::clone() const { return Animate::create(animation_.get()); }

// ---------------------------------------------------------------- progress

Ptr<ProgressFromTo> ProgressFromTo::create(float d, float fromPercent, float toPercent) {
    auto a = make<ProgressFromTo>();
    a->initWithDuration(d);
    a->from_ = fromPercent;
    a->to_ = toPercent;
    return a;
}
void ProgressFromTo::startWithTarget(Node* t) { ActionInterval::startWithTarget(t); }
// Does nothing on a target that is not a ProgressTimer.
void ProgressFromTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(lerp(from_, to_, t));
}
Ptr<Action> ProgressFromTo::clone() const { return ProgressFromTo::create(duration_, from_, to_); }

Ptr<ProgressTo> ProgressTo::create(float d, float toPercent) {
    auto a = make<ProgressTo>();
    a->initWithDuration(d);
    a->to_ = toPercent;
    return a;
}
// The starting percentage is read from the timer when the action starts, so a bar continues from
// its present value.
void ProgressTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    if (auto* p = dynamic_cast<ProgressTimer*>(t)) from_ = p->getPercentage();
}
Ptr<Action> ProgressTo::clone() const { return ProgressTo::create(duration_, to_); }

// ---------------------------------------------------------------- easing

void ActionEase::initWithAction(ActionInterval* inner) {
    inner_ = inner;
    initWithDuration(inner ? inner->getDuration() : 0);
}
void ActionEase::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    if (inner_) inner_->startWithTarget(t);
}
void ActionEase::stop() {
    if (inner_) inner_->stop();
    ActionInterval::stop();
}
// A curve may go past 1 on the way, as EaseBackOut does. An inner MoveTo then runs beyond its end
// point and returns, while an inner Sequence takes any t >= 1 as its end.
void ActionEase::update(float t) {
    if (!inner_) return;
    // Every curve starts at 0 and ends at 1; pin the ends so they land exactly.
    inner_->update(t <= 0 ? 0.0f : t >= 1 ? 1.0f : ease(t));
}

namespace {
constexpr float kPi = 3.14159265358979f;
}

// Writes create() and clone() for curves that have no settings besides the inner action. clone()
// copies the inner action too, so the two eases do not share running state. EaseRate has extra
// values and is written out by hand.
#define ENG_DEFINE_EASE(Name)                                                   \
    Ptr<Name> Name::create(ActionInterval* inner) {                             \
        auto e = make<Name>();                                                  \
        e->initWithAction(inner);                                               \
        return e;                                                               \
    }                                                                           \
    Ptr<Action> Name::clone() const { return Name::create(cloneAs(inner_).get()); }
ENG_DEFINE_EASE(EaseSineIn)
ENG_DEFINE_EASE(EaseSineOut)
ENG_DEFINE_EASE(EaseSineInOut)
ENG_DEFINE_EASE(EaseBackOut)
ENG_DEFINE_EASE(EaseBounceOut)
ENG_DEFINE_EASE(EaseElasticOut)
#undef ENG_DEFINE_EASE

float EaseSineIn::ease(float t) const { return 1 - std::cos(t * kPi / 2); }
float EaseSineOut::ease(float t) const { return std::sin(t * kPi / 2); }
float EaseSineInOut::ease(float t) const { return -0.5f * (std::cos(kPi * t) - 1); }
// Overshoots and settles back: t = 0.5 already gives about 1.09. A larger s would overshoot
// further.
float EaseBackOut::ease(float t) const {
    const float s = 1.70158f;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}
// Four parabola pieces that meet at height 1, each shifted so that its low point is a rebound. At
// t = 0.5 the second piece gives about 0.016 + 0.75 = 0.766.
float EaseBounceOut::ease(float t) const {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
// A sine wave around 1 whose size halves with every 0.1 of t. At t = 1 the formula gives about
// 1.0005, which ActionEase::update() replaces by exactly 1.
float EaseElasticOut::ease(float t) const {
    const float period = 0.3f;
    return std::pow(2.0f, -10 * t) * std::sin((t - period / 4) * 2 * kPi / period) + 1;
}

Ptr<EaseRate> EaseRate::create(ActionInterval* inner, float rate, Kind kind) {
    auto e = make<EaseRate>();
    e->initWithAction(inner);
    e->rate_ = rate;
    e->kind_ = kind;
    return e;
}
Ptr<Action> EaseRate::clone() const { return EaseRate::create(cloneAs(inner_).get(), rate_, kind_); }
// With rate 2, In maps 0.5 to 0.25 and Out maps it to about 0.71. InOut joins two halves at 0.5,
// so 0.25 gives 0.125 and 0.75 gives 0.875. Rate 1 is linear in all three.
float EaseRate::ease(float t) const {
    switch (kind_) {
        case Kind::In:
            return std::pow(t, rate_);
        case Kind::Out:
            return std::pow(t, 1 / rate_);
        case Kind::InOut:
        default:
            t *= 2;
            if (t < 1) return 0.5f * std::pow(t, rate_);
            return 1 - 0.5f * std::pow(2 - t, rate_);
    }
}

// ---------------------------------------------------------------- instant actions

Ptr<CallFunc> CallFunc::create(std::function<void()> fn) {
    auto a = make<CallFunc>();
    a->fn_ = std::move(fn);
    return a;
}
void CallFunc::update(float) {
    if (!fn_) return;
    // A copy, so the callback may drop this action (and its function) while it runs.
    auto fn = fn_;
    fn();
}
// The function object is copied, so whatever it captured by value is copied with it.
Ptr<Action> CallFunc::clone() const { return CallFunc::create(fn_); }

Ptr<Show> Show::create() { return make<Show>(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Ptr<Action> Show::clone() const { return Show::create(); }

Ptr<Hide> Hide::create() { return make<Hide>(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
Ptr<Action> Hide::clone() const { return Hide::create(); }

Ptr<Place> Place::create(const Vec2& p) {
    auto a = make<Place>();
    a->p_ = p;
    return a;
}
void Place::update(float) {
    if (target_) target_->setPosition(p_);
}
Ptr<Action> Place::clone() const { return Place::create(p_); }

Ptr<RemoveSelf> RemoveSelf::create() { return make<RemoveSelf>(); }
// The removal may stop the very action that is running, which is why the composites hold a Ptr to
// themselves during update().
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParent(true);
}
Ptr<Action> RemoveSelf::clone() const { return RemoveSelf::create(); }

// ---------------------------------------------------------------- ActionManager

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    auto [it, fresh] = targets_.try_emplace(target);
    if (fresh) it->second.paused = paused;
    it->second.actions.push_back(Ptr<Action>(action));
    // Started last, when the action is already listed, so code run by the start can find or remove
    // it.
    action->startWithTarget(target);
}

// Searches every target, as only the action is given. stop() comes after the map is changed,
// because it may run code that uses this manager; v and it are not touched after the erase.
void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto it = targets_.begin(); it != targets_.end(); ++it) {
        auto& v = it->second.actions;
        auto f = std::find_if(v.begin(), v.end(), [&](const Ptr<Action>& a) { return a.get() == action; });
        if (f == v.end()) continue;
        Ptr<Action> keep = *f;  // the caller may hold only this reference
        v.erase(f);
        if (v.empty()) targets_.erase(it);
        keep->stop();
        return;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    // Stopped and released outside the map, which they may touch again. A stopped action
    // does nothing more, even if it is in the middle of its own step (a sequence whose
    // callback removed the node does not go on).
    std::vector<Ptr<Action>> old;
    // Empties the entry by swapping, so the map holds none of these actions by the time the first
    // stop() runs.
    old.swap(it->second.actions);
    targets_.erase(it);
    for (auto& a : old) a->stop();
}

// Removes only the first match in the order of adding; others with the same tag go on running.
void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    auto& v = it->second.actions;
    auto f = std::find_if(v.begin(), v.end(), [&](const Ptr<Action>& a) { return a->getTag() == tag; });
    if (f == v.end()) return;
    Ptr<Action> keep = *f;
    v.erase(f);
    if (v.empty()) targets_.erase(it);
    keep->stop();
}

// The returned pointer holds no reference, so it is good only as long as the action stays alive
// elsewhere.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return nullptr;
    for (auto& a : it->second.actions)
        if (a->getTag() == tag) return a.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? 0 : it->second.actions.size();
}

// Has no effect on a node without actions, because there is no entry to hold the flag. The flag
// also disappears with the entry when the last action ends.
void ActionManager::pauseTarget(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = false;
}

// An action added to the node being handled waits for the next call, since that node's list is
// already copied; one added to a node later in the snapshot is stepped in this call. At the end, a
// node with a reference count of 1 is held only by the snapshot and is handed to
// releaseAfterFrame().
void ActionManager::update(float dt) {
    // Snapshots: an action may add, stop or remove actions, or remove its own node. The
    // Ptrs keep the node and the action alive until its step has returned.
    std::vector<Ptr<Node>> nodes;
    nodes.reserve(targets_.size());
    for (auto& [node, entry] : targets_)
        if (!entry.paused) nodes.emplace_back(const_cast<Node*>(node));
    std::vector<Ptr<Action>> list;
    for (auto& node : nodes) {
        auto it = targets_.find(node.get());
        // An action of an earlier node may have removed or paused this one since the snapshot was
        // taken.
        if (it == targets_.end() || it->second.paused) continue;
        list = it->second.actions;
        for (auto& action : list) {
            // Looked up again for each action, because the step before may have erased the entry
            // or changed the map. If the node was paused, its remaining actions wait too.
            it = targets_.find(node.get());
            if (it == targets_.end() || it->second.paused) break;
            auto& v = it->second.actions;
            if (std::find(v.begin(), v.end(), action) == v.end()) continue;  // removed meanwhile
            action->step(dt);
            if (!action->isDone()) continue;
            // The step may have invalidated it and v, so both are found afresh. If the action is
            // no longer listed, whoever removed it has dealt with it.
            it = targets_.find(node.get());
            if (it == targets_.end()) continue;
            auto& v2 = it->second.actions;
            auto f = std::find(v2.begin(), v2.end(), action);
            if (f == v2.end()) continue;
            v2.erase(f);
            if (v2.empty()) targets_.erase(it);
            // Stopped after it has left the list, so code run by stop() no longer sees it as
            // running; the copy in list keeps it alive.
            action->stop();
        }
    }
    // A node whose action removed it lives to the end of the frame.
    for (auto& node : nodes)
        if (node->getReferenceCount() == 1) releaseAfterFrame(node.get());
}

}  // namespace eng
