/*
 * Implements the scene tree: ownership and order of children, transforms, lifecycle, actions,
 * timers and drawing. A parent owns its children through Ptr, while parent_ is a plain back
 * pointer that must be cleared whenever the link ends. Entering a node resumes its timers and
 * actions and then enters its children; exiting pauses them, and only cleanup or destruction
 * removes them. Drawing walks down from the parent, passing on the world transform, opacity and
 * colour, while the conversion methods compute the same transform upwards through parent_.
 */
#include "eng/Node.h"

#include <algorithm>
#include <cmath>

#include "eng/Action.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Scheduler.h"
#include "CallbackHold.h"

namespace eng {

namespace {
// Shared by every node so that z ties keep the order in which children were added.
unsigned g_nextArrival = 0;

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* actions() { return Director::getInstance()->getActionManager(); }

// Multiplies two values where 255 means one, rounding to nearest. 255 leaves the other value
// unchanged; 128 times 128 gives (16384 + 127) / 255 = 64.
uint8_t mul8(uint8_t a, uint8_t b) { return static_cast<uint8_t>((unsigned(a) * unsigned(b) + 127) / 255); }
}  // namespace

Ptr<Node> Node::create() { return make<Node>(); }

Node::Node() : arrival_(g_nextArrival++) {}

Node::~Node() {
    // A child may be held elsewhere and outlive this node, so its back pointer must not stay.
    for (auto& c : children_) c->parent_ = nullptr;
    // A node can die with timers or actions still registered (never entered, or removed
    // without cleanup); they must not outlive it.
    if (Director::hasInstance()) {
        auto* d = Director::getInstance();
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getActionManager()->removeAllActionsFromTarget(this);
    }
}

// ---------------------------------------------------------------- tree

void Node::addChild(Node* child) {
    if (child) addChild(child, child->z_, child->tag_);
}

void Node::addChild(Node* child, int localZOrder) {
    if (child) addChild(child, localZOrder, child->tag_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child == this) return;
    // A child has to be removed from its old parent first; it is never moved implicitly, so it
    // cannot sit in two lists.
    if (child->parent_) {
        logWarning("Node::addChild: child already has a parent");
        return;
    }
    // Holds the child through its enter callbacks, which may remove it from this node again.
    Ptr<Node> keep(child);
    child->z_ = localZOrder;
    child->tag_ = tag;
    child->arrival_ = g_nextArrival++;
    child->parent_ = this;
    // Children stay sorted by (z, arrival); a new child has the latest arrival, so it goes
    // after every sibling with the same or a lower z.
    auto pos = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                                [](int z, const Ptr<Node>& n) { return z < n->z_; });
    // With siblings at z 0, 0 and 1, a new child at z 0 goes to index 2, before the 1.
    children_.insert(pos, keep);
    child->markTransformDirty();
    // Entered only after it is linked and in the list, so its callbacks see a complete tree. Under
    // a parent that is not running, the child waits for the parent's onEnter.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    // The list may hold the last reference, yet the child is still used after the erase.
    Ptr<Node> keep(child);
    // Exit comes before cleanup, while parent_ is still set, so the callback can still reach its
    // parent.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // onExit may have changed the children, so look the child up again.
    auto it = std::find_if(children_.begin(), children_.end(), [&](const Ptr<Node>& n) { return n.get() == child; });
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<Ptr<Node>> old;
    // The callbacks run against an already empty list. Children they add go into the new one and
    // are not removed by this loop.
    old.swap(children_);
    for (auto& c : old) {
        if (c->running_) c->onExit();
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
    }
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only and returns the first match in draw order, or null.
    for (auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

Node* Node::findByName(const std::string& name) const {
    // Searches depth first, starting with this node itself, so a match deep in an early child wins
    // over a later sibling.
    if (name_ == name) return const_cast<Node*>(this);
    for (auto& c : children_)
        if (Node* n = c->findByName(name)) return n;
    return nullptr;
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    auto it = std::find_if(children_.begin(), children_.end(), [&](const Ptr<Node>& n) { return n.get() == child; });
    if (it == children_.end()) return;
    // Keeps the child alive between the erase and the insert.
    Ptr<Node> keep = *it;
    children_.erase(it);
    child->z_ = localZOrder;
    // A fresh arrival number puts the child last among equal z, even when its z does not change.
    child->arrival_ = g_nextArrival++;
    auto pos = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                                [](int z, const Ptr<Node>& n) { return z < n->z_; });
    children_.insert(pos, keep);
}

// Goes through the parent so that its sorted list stays in step; without a parent the value is
// kept for a later addChild.
void Node::setLocalZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        z_ = z;
}

void Node::sortChildrenIfNeeded() {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Ptr<Node>& a, const Ptr<Node>& b) {
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

// ---------------------------------------------------------------- geometry

void Node::markTransformDirty() { transformDirty_ = true; }

// Marking only this node is enough: the cache holds the transform to the parent, and world
// transforms are built from those each time.
void Node::setPosition(const Vec2& p) {
    position_ = p;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& a) {
    anchor_ = a;
    markTransformDirty();
}

void Node::setContentSize(const Size& s) {
    size_ = s;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool v) {
    ignoreAnchor_ = v;
    markTransformDirty();
}

void Node::setScaleX(float s) {
    scaleX_ = s;
    markTransformDirty();
}

void Node::setScaleY(float s) {
    scaleY_ = s;
    markTransformDirty();
}

void Node::setRotation(float degreesClockwise) {
    rotation_ = degreesClockwise;
    markTransformDirty();
}

const AffineTransform& Node::getNodeToParentTransform() const {
    // The cached matrix is good until a setter marks it dirty, so any new field used below needs a
    // setter that does the same.
    if (!transformDirty_) return toParent_;
    float cosr = 1, sinr = 0;
    if (rotation_ != 0) {
        double rad = double(rotation_) * M_PI / 180.0;
        cosr = float(std::cos(rad));
        sinr = float(std::sin(rad));
    }
    // Scale, then rotate clockwise (y up), both about the anchor point.
    AffineTransform t;
    t.a = cosr * scaleX_;
    // The sign makes the turn clockwise with y up: at 90 degrees and scale 1 the point (1, 0) goes
    // to (0, -1).
    t.b = -sinr * scaleX_;
    t.c = sinr * scaleY_;
    t.d = cosr * scaleY_;
    Vec2 ap = getAnchorPointInPoints();
    // The place in the parent where the anchor point must land. When the anchor is ignored,
    // position_ is where the unscaled, unrotated origin sits, so the anchor offset is added.
    Vec2 at = ignoreAnchor_ ? position_ + ap : position_;
    // Shifts the result so the anchor lands on that place. With anchor offset (50, 20), scale 2
    // and target (100, 100), the shift is (0, 60), and the anchor maps to (100 + 0, 40 + 60).
    t.tx = at.x - (t.a * ap.x + t.c * ap.y);
    t.ty = at.y - (t.b * ap.x + t.d * ap.y);
    toParent_ = t;
    transformDirty_ = false;
    return toParent_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each parent is applied after what is already gathered. With plain offsets, a node at x 10 in
    // a parent at x 100 has its origin at world x 110.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Measures from the anchor point instead of the node's origin.
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyRect(Rect(0, 0, size_.width, size_.height));
}

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().applyRect(Rect(0, 0, size_.width, size_.height));
}

bool Node::isVisibleOnScreen() const {
    // A hidden ancestor hides the whole branch. Only the flags are checked, not whether the node
    // lies within the screen.
    if (!running_) return false;
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// ---------------------------------------------------------------- lifecycle

void Node::onEnter() {
    // Set before the children enter, so one added from a child's onEnter is entered by addChild at
    // once; the running_ test below then keeps it from entering twice.
    running_ = true;
    scheduler()->resumeTarget(this);
    actions()->resumeTarget(this);
    // A child's onEnter may add or remove siblings.
    std::vector<Ptr<Node>> kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    running_ = false;
    scheduler()->pauseTarget(this);
    actions()->pauseTarget(this);
    // The copy also holds references, so a child removed by a sibling's onExit stays valid for the
    // parent check.
    std::vector<Ptr<Node>> kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

// Drops actions and timers for the whole subtree without changing running_ or the tree itself.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<Ptr<Node>> kids = children_;
    for (auto& c : kids) c->cleanup();
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // Added paused while the node is not running; onEnter resumes it.
    actions()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { actions()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) {
    if (action) actions()->removeAction(action);
}

void Node::stopActionByTag(int tag) { actions()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return actions()->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const { return actions()->getNumberOfRunningActionsInTarget(this); }

// ---------------------------------------------------------------- timers

void Node::schedule(const TimerFn& fn, const std::string& key, float interval, unsigned repeat, float delay) {
    // The node stays alive while its own callback runs, and to the end of the frame if the
    // callback removes it.
    Node* self = this;
    // Captures the bare pointer, so a timer does not keep its node alive between calls; the
    // destructor removes the timer instead.
    TimerFn call = [self, fn](float dt) {
        CallbackHold hold(self);
        fn(dt);
    };
    scheduler()->schedule(this, key, call, interval, repeat, delay, !running_);
}

// Interval 0 and repeat 0 leave the delay as the only wait before the single call.
void Node::scheduleOnce(const TimerFn& fn, float delay, const std::string& key) { schedule(fn, key, 0, 0, delay); }

void Node::unschedule(const std::string& key) { scheduler()->unschedule(this, key); }

bool Node::isScheduled(const std::string& key) const { return scheduler()->isScheduled(const_cast<Node*>(this), key); }

void Node::unscheduleAllCallbacks() {
    scheduler()->unscheduleAllForTarget(this);
    // The per-frame update is dropped along with the keyed timers, so its flag has to follow.
    updateScheduled_ = false;
}

void Node::scheduleUpdate() {
    Node* self = this;
    scheduler()->scheduleUpdate(
        this,
        [self](float dt) {
            CallbackHold hold(self);
            self->update(dt);
        },
        !running_);
    updateScheduled_ = true;
}

void Node::unscheduleUpdate() {
    scheduler()->unscheduleUpdate(this);
    updateScheduled_ = false;
}

// ---------------------------------------------------------------- drawing

void Node::visit(Renderer& r, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                 const Color3B& parentColor) {
    // Returning here skips the children too, whatever their own flags say.
    if (!visible_) return;
    sortChildrenIfNeeded();
    AffineTransform world = parentToWorld.concat(getNodeToParentTransform());
    uint8_t op = mul8(opacity_, parentOpacity);
    Color3B col(mul8(color_.r, parentColor.r), mul8(color_.g, parentColor.g), mul8(color_.b, parentColor.b));
    // Without cascading, children start again from full opacity instead of inheriting this node's.
    // Colour works the same way, with white as the neutral value.
    uint8_t childOp = cascadeOpacity_ ? op : 255;
    Color3B childCol = cascadeColor_ ? col : Color3B::WHITE;

    // Indexed walk: a draw must not reshape the tree, but an index survives it if one does.
    size_t i = 0;
    // Children with negative z are drawn first and so end up behind this node; those at zero and
    // above come after it. The sorted list lets one index serve both loops.
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(r, world, childOp, childCol);
    draw(r, world, op, col);
    for (; i < children_.size(); ++i) children_[i]->visit(r, world, childOp, childCol);
}

}  // namespace eng
