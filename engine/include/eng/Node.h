#pragma once
// The scene graph node. Positions are in design points with (0,0) at the bottom left and
// y growing upwards; `position` is where the node's anchor point sits in its parent.
#include <functional>
#include <string>
#include <vector>

#include "eng/Ref.h"
#include "eng/Types.h"

namespace eng {

class Action;
class Renderer;
class Scheduler;

using TimerFn = std::function<void(float)>;
constexpr unsigned kRepeatForever = 0xfffffffe;

class Node : public Ref {
public:
    static Ptr<Node> create();
    Node();
    ~Node() override;

    // --- tree ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    // Removes the child; with cleanup its actions and timers stop for good.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* getParent() const { return parent_; }
    const std::vector<Ptr<Node>>& getChildren() const { return children_; }  // in draw order
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Depth-first search of the whole subtree by name.
    Node* findByName(const std::string& name) const;
    void reorderChild(Node* child, int localZOrder);

    // --- geometry ---
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return size_; }
    // Layers and scenes place their lower-left corner at `position` whatever the anchor.
    void setIgnoreAnchorPointForPosition(bool v);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setScale(float s) { setScaleX(s); setScaleY(s); }
    void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    float getScale() const { return scaleX_; }  // meaningful when uniform
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degreesClockwise);
    float getRotation() const { return rotation_; }

    // Transform from this node's space to its parent's, and to the world (design points).
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;  // relative to the anchor
    // Bounds of the content rectangle in the parent's space.
    Rect getBoundingBox() const;
    // Bounds of the content rectangle in world space.
    Rect getWorldBoundingBox() const;

    // --- properties ---
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return z_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // True when this node and all its ancestors are visible and it is on the running scene.
    bool isVisibleOnScreen() const;
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    // Opacity and colour multiply down the tree when cascading (the default).
    void setCascadeOpacityEnabled(bool v) { cascadeOpacity_ = v; }
    void setCascadeColorEnabled(bool v) { cascadeColor_ = v; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void setUserData(void* d) { userData_ = d; }
    void* getUserData() const { return userData_; }

    // --- lifecycle ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish() {}
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops actions and timers for good (called on removal with cleanup).
    virtual void cleanup();

    // --- actions ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- timers (run only while the node is on the running scene) ---
    // interval 0 = every frame; repeat = extra runs after the first (kRepeatForever).
    void schedule(const TimerFn& fn, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(const TimerFn& fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}

    // --- drawing ---
    // Walks the subtree in z order: children with z < 0, this node, then the rest.
    virtual void visit(Renderer& r, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                       const Color3B& parentColor);
    // Draws this node alone; `toWorld` maps content space to design points.
    virtual void draw(Renderer& r, const AffineTransform& toWorld, uint8_t opacity, const Color3B& color) {}

    // Order of insertion, used to keep z ties stable.
    unsigned getOrderOfArrival() const { return arrival_; }

protected:
    void markTransformDirty();
    void sortChildrenIfNeeded();

    Node* parent_ = nullptr;
    std::vector<Ptr<Node>> children_;
    bool childrenDirty_ = false;
    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    bool ignoreAnchor_ = false;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    int z_ = 0;
    int tag_ = -1;
    std::string name_;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = true, cascadeColor_ = true;
    bool running_ = false;
    bool updateScheduled_ = false;
    void* userData_ = nullptr;
    unsigned arrival_ = 0;
    mutable AffineTransform toParent_;
    mutable bool transformDirty_ = true;
};

}  // namespace eng
