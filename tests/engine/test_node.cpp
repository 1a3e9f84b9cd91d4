// The scene graph: tree, z order, transforms, visiting, lifecycle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/Director.h"
#include "eng/Layer.h"
#include "eng/Renderer.h"
#include "SceneFixture.h"

using namespace eng;

namespace {

// Checks Node on small trees built by hand. Recorder and Life are probe nodes: the first notes
// what visit() gives to draw(), the second logs entering, leaving and cleanup, and both write to a
// vector that the test owns. visitAll() starts at a root with the identity transform, full opacity
// and white, so what a node records comes from itself and its ancestors alone. Tests about running
// nodes hang their tree on the fixture's scene; many others work on loose nodes.
class NodeTest : public SceneFixture {};

// Records what visit() hands to draw().
struct Recorder : Node {
    // Null where the order does not matter, as in the cascade test. The vector is not owned and
    // has to outlive the visits.
    std::vector<std::string>* order = nullptr;
    AffineTransform lastWorld;
    // -1 is no uint8_t value, so a node that was never drawn cannot be mistaken for one drawn with
    // opacity 0.
    int lastOpacity = -1;
    Color3B lastColor;
    void draw(Renderer&, const AffineTransform& w, uint8_t o, const Color3B& c) override {
        if (order) order->push_back(getName());
        lastWorld = w;
        lastOpacity = o;
        lastColor = c;
    }
};

Ptr<Recorder> rec(const std::string& name, std::vector<std::string>* order) {
    auto r = make<Recorder>();
    r->setName(name);
    r->order = order;
    return r;
}

void visitAll(Node* root) {
    Renderer r(nullptr, Size(1280, 720));  // draws nothing without a device
    root->visit(r, AffineTransform::identity(), 255, Color3B::WHITE);
}

void expectNear(Vec2 a, Vec2 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, 1e-3f);
    EXPECT_NEAR(r.origin.y, y, 1e-3f);
    EXPECT_NEAR(r.size.width, w, 1e-3f);
    EXPECT_NEAR(r.size.height, h, 1e-3f);
}

TEST_F(NodeTest, ZOrderIsStableAndNegativeChildrenDrawFirst) {
    std::vector<std::string> order;
    auto root = rec("root", &order);
    root->addChild(rec("a0", &order), 0);
    root->addChild(rec("b-1", &order), -1);
    root->addChild(rec("c0", &order), 0);
    root->addChild(rec("d5", &order), 5);
    root->addChild(rec("e-1", &order), -1);
    // With no z given the child lands among the zeros, after c0, which was added before it.
    root->addChild(rec("f0", &order));
    visitAll(root);
    // Negative children come before the parent's own draw and the rest after it. Within one z the
    // order of adding holds, so b-1 is ahead of e-1.
    EXPECT_EQ(order, (std::vector<std::string>{"b-1", "e-1", "root", "a0", "c0", "f0", "d5"}));

    std::vector<std::string> names;
    // The list itself is now in z order and no longer in the order of adding.
    for (auto& c : root->getChildren()) names.push_back(c->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"b-1", "e-1", "a0", "c0", "f0", "d5"}));

    // Moving a node to a z it shares puts it last among those.
    root->getChildByName("a0")->setLocalZOrder(5);
    // e-1 goes from -1 to 0 and ends up after c0 and f0. a0, the first child added, now comes
    // after d5.
    root->reorderChild(root->getChildByName("e-1"), 0);
    order.clear();
    visitAll(root);
    EXPECT_EQ(order, (std::vector<std::string>{"b-1", "root", "c0", "f0", "e-1", "d5", "a0"}));
}

TEST_F(NodeTest, ManyEqualZChildrenKeepInsertionOrder) {
    std::vector<std::string> order;
    auto root = Node::create();
    // Even numbers get z 0 and odd ones z 1, so 0, 2 ... 48 must come out before 1, 3 ... 49. A
    // short list could pass by luck, since common unstable sorts keep the order of a few elements.
    for (int i = 0; i < 50; ++i) root->addChild(rec(std::to_string(i), &order), i % 2 ? 1 : 0);
    visitAll(root);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(order[size_t(i)], std::to_string(2 * i));
        EXPECT_EQ(order[size_t(25 + i)], std::to_string(2 * i + 1));
    }
}

struct BoxCase {
    const char* name;
    Vec2 pos, anchor;
    Size size;
    // The rotation is in degrees, and positive values turn clockwise.
    float sx, sy, rot;
    bool ignoreAnchor;
    Rect box;          // bounding box in the parent
    Vec2 localOrigin;  // where the content's (0,0) lands in the parent
};

// WithParamInterface adds GetParam() alone. TestWithParam would bring in ::testing::Test a second
// time, next to the one SceneFixture already has.
class BoxTable : public NodeTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxTable, BoundingBoxAndOrigin) {
    const BoxCase& c = GetParam();
    auto n = Node::create();
    n->setContentSize(c.size);
    n->setAnchorPoint(c.anchor);
    n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    n->setPosition(c.pos);
    n->setScaleX(c.sx);
    n->setScaleY(c.sy);
    n->setRotation(c.rot);
    expectRect(n->getBoundingBox(), c.box.origin.x, c.box.origin.y, c.box.size.width, c.box.size.height);
    // The box cannot show a mirrored node: centreAnchor and mirroredX share {150, 75, 100, 50},
    // and just the origin's x tells them apart, 150 against 250.
    expectNear(n->getNodeToParentTransform().apply(Vec2(0, 0)), c.localOrigin);
}

// In scaledAboutAnchor the anchor is at (50, 25) in the content, or (100, 75) once scaled by 2 and
// 3, so the origin lands at (200 - 100, 100 - 75) = (100, 25). Ignoring the anchor changes
// placement but not the pivot: in the last case the square still turns about (50, 50), which takes
// its corner from (0, 0) to (0, 100).
INSTANTIATE_TEST_SUITE_P(
    Transforms, BoxTable,
    ::testing::Values(
        BoxCase{"plain", {10, 20}, {0, 0}, {100, 50}, 1, 1, 0, false, {10, 20, 100, 50}, {10, 20}},
        BoxCase{"centreAnchor", {200, 100}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, false, {150, 75, 100, 50}, {150, 75}},
        BoxCase{"ignoreAnchor", {10, 20}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, true, {10, 20, 100, 50}, {10, 20}},
        BoxCase{"scaledAboutAnchor", {200, 100}, {0.5f, 0.5f}, {100, 50}, 2, 3, 0, false, {100, 25, 200, 150}, {100, 25}},
        BoxCase{"mirroredX", {200, 100}, {0.5f, 0.5f}, {100, 50}, -1, 1, 0, false, {150, 75, 100, 50}, {250, 75}},
        BoxCase{"mirroredBoth", {0, 0}, {0, 0}, {100, 50}, -1, -1, 0, false, {-100, -50, 100, 50}, {0, 0}},
        BoxCase{"rotated90Clockwise", {0, 0}, {0, 0}, {100, 50}, 1, 1, 90, false, {0, -100, 50, 100}, {0, 0}},
        BoxCase{"rotated90AboutCentre", {200, 100}, {0.5f, 0.5f}, {100, 50}, 1, 1, 90, false, {175, 50, 50, 100}, {175, 150}},
        BoxCase{"rotated180", {0, 0}, {0.5f, 0.5f}, {100, 50}, 1, 1, 180, false, {-50, -25, 100, 50}, {50, 25}},
        BoxCase{"ignoreAnchorRotatesAboutCentre", {0, 0}, {0.5f, 0.5f}, {100, 100}, 1, 1, 90, true, {0, 0, 100, 100}, {0, 100}}),
    [](const ::testing::TestParamInfo<BoxCase>& i) { return std::string(i.param.name); });

TEST_F(NodeTest, RotationIsClockwise) {
    auto n = Node::create();
    n->setRotation(90);
    // With y up, turning the x axis clockwise points it down.
    expectNear(n->convertToWorldSpace(Vec2(1, 0)), Vec2(0, -1));
    // The two checks together pin the map (x, y) -> (y, -x). A mirror that also sent (1, 0) to (0,
    // -1) would send this point to (-1, 0).
    expectNear(n->convertToWorldSpace(Vec2(0, 1)), Vec2(1, 0));
}

TEST_F(NodeTest, NestedTransformsComposeParentFirst) {
    auto parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    auto child = Node::create();
    child->setPosition(10, 10);
    child->setRotation(90);
    parent->addChild(child);
    scene->addChild(parent);
    // The child's position is scaled by the parent before it is moved: (10, 10) doubled is (20,
    // 20), plus (100, 100) is (120, 120).
    expectNear(child->convertToWorldSpace(Vec2(0, 0)), Vec2(120, 120));
    // In steps, (5, 0) turns to (0, -5), the child's position makes it (10, 5), doubling gives
    // (20, 10), and the parent's position (120, 110).
    expectNear(child->convertToWorldSpace(Vec2(5, 0)), Vec2(120, 110));  // rotated, then doubled
    expectNear(child->convertToNodeSpace(Vec2(120, 110)), Vec2(5, 0));
    auto wb = child->getWorldBoundingBox();
    EXPECT_EQ(wb.size.width, 0);  // no content size

    child->setContentSize(Size(10, 4));
    // The 10 by 4 content becomes 4 by 10 when turned and 8 by 20 when doubled. It hangs down from
    // the origin at y = 120, so the box starts at y = 100.
    expectRect(child->getWorldBoundingBox(), 120, 100, 8, 20);
}

TEST_F(NodeTest, ConvertRoundTripsThroughDeepTrees) {
    struct T {
        Vec2 pos, anchor;
        float sx, sy, rot;
    };
    // Each entry is the parent of the next. Together they mirror, turn past a full circle and
    // scale unevenly above a rotated child, which shears the result. No scale is zero, so the way
    // back exists.
    std::vector<T> chain = {{{640, 360}, {0.5f, 0.5f}, 0.8f, 0.8f, 0},
                            {{-30, 12}, {0, 0}, -1, 1, 15},
                            {{7, 300}, {1, 0.25f}, 1.5f, -0.5f, -120},
                            {{0.5f, 0.5f}, {0.3f, 0.9f}, 3, 3, 400}};
    Node* parent = scene;
    Node* deepest = nullptr;
    for (auto& t : chain) {
        auto n = Node::create();
        n->setContentSize(Size(40, 30));
        n->setPosition(t.pos);
        n->setAnchorPoint(t.anchor);
        n->setScale(t.sx, t.sy);
        n->setRotation(t.rot);
        parent->addChild(n);
        parent = n;
        deepest = n;
    }
    for (Vec2 p : {Vec2(0, 0), Vec2(1280, 720), Vec2(-55.5f, 999), Vec2(640, 1)}) {
        Vec2 local = deepest->convertToNodeSpace(p);
        // Four levels there and back in floats, with coordinates up to 1280, lose more than a
        // single step does, hence 0.02 and not 0.001.
        expectNear(deepest->convertToWorldSpace(local), p, 2e-2f);
        Vec2 ar = deepest->convertToNodeSpaceAR(p);
        // The AR form measures from the anchor and not from the corner. For the last node the
        // difference is (0.3 * 40, 0.9 * 30) = (12, 27).
        expectNear(ar + deepest->getAnchorPointInPoints(), local, 1e-3f);
    }
}

TEST_F(NodeTest, ZeroScaleDoesNotPoisonConversions) {
    auto n = Node::create();
    // A zero scale has no inverse, and dividing by its determinant would give infinity or NaN.
    // Which point comes back is left open, as long as it is finite.
    n->setScale(0);
    Vec2 p = n->convertToNodeSpace(Vec2(10, 10));
    EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isinf(p.x) || std::isinf(p.y));
}

TEST_F(NodeTest, RectHelpers) {
    Rect a(0, 0, 10, 10), b(20, -5, 5, 5);
    // The union spans x from 0 to 25 and y from -5 to 10.
    expectRect(a.unionWith(b), 0, -5, 25, 15);
    // The top of b is level with the bottom of a at y = 0, but the two are 10 apart in x.
    EXPECT_FALSE(a.intersectsRect(b));
    // The far corner counts as inside, so the upper bounds are inclusive.
    EXPECT_TRUE(a.containsPoint(Vec2(10, 10)));
    AffineTransform t;
    t.a = 2;
    t.tx = 3;
    AffineTransform u;
    u.d = -1;
    u.ty = 1;
    // t after u: (x, y) -> (2x + 3, -y + 1)
    Vec2 q = t.concat(u).apply(Vec2(4, 5));
    // u takes (4, 5) to (4, -4), then t makes it (2 * 4 + 3, -4). Whole numbers this small are
    // exact in floats, so plain equality will do.
    EXPECT_EQ(q, Vec2(11, -4));
    expectNear(t.concat(u).inverse().apply(q), Vec2(4, 5));
}

TEST_F(NodeTest, OpacityAndColourCascade) {
    auto parent = make<Recorder>();
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 128, 0));
    auto child = make<Recorder>();
    child->setOpacity(128);
    child->setColor(Color3B(128, 255, 255));
    auto grandchild = make<Recorder>();
    parent->addChild(child);
    child->addChild(grandchild);
    visitAll(parent);
    EXPECT_EQ(parent->lastOpacity, 128);
    // 128 * 128 / 255 is 64.25, kept as 64. The grandchild has its default of 255 and so passes
    // the 64 on unchanged.
    EXPECT_EQ(child->lastOpacity, 64);
    EXPECT_EQ(grandchild->lastOpacity, 64);
    // Channels multiply in the same way: red 255 * 128 / 255 = 128, green 128 * 255 / 255 = 128,
    // and blue 0.
    EXPECT_EQ(child->lastColor, Color3B(128, 128, 0));
    EXPECT_EQ(grandchild->lastColor, Color3B(128, 128, 0));

    child->setCascadeOpacityEnabled(false);
    child->setCascadeColorEnabled(false);
    visitAll(parent);
    EXPECT_EQ(child->lastOpacity, 64);  // still gets its parent's
    // Switching the cascade off changes what the child hands down, not what it takes in. The
    // grandchild starts from 255 and white again, so the top parent's values stop at the child
    // too.
    EXPECT_EQ(grandchild->lastOpacity, 255);
    EXPECT_EQ(grandchild->lastColor, Color3B::WHITE);
}

TEST_F(NodeTest, VisitPassesTheWorldTransformAndSkipsHidden) {
    std::vector<std::string> order;
    auto parent = rec("p", &order);
    parent->setPosition(100, 50);
    auto child = rec("c", &order);
    child->setPosition(5, 5);
    child->setScaleX(-1);
    parent->addChild(child);
    visitAll(parent);
    expectNear(child->lastWorld.apply(Vec2(0, 0)), Vec2(105, 55));
    // The child's x scale of -1 makes its x axis run left: 100 + 5 - 10 = 95.
    expectNear(child->lastWorld.apply(Vec2(10, 0)), Vec2(95, 55));

    order.clear();
    child->setVisible(false);
    visitAll(parent);
    EXPECT_EQ(order, (std::vector<std::string>{"p"}));
    // Shown again first, so that the empty order below can come from the hidden parent alone.
    child->setVisible(true);
    parent->setVisible(false);
    order.clear();
    visitAll(parent);
    EXPECT_TRUE(order.empty());
}

TEST_F(NodeTest, VisibleOnScreenNeedsTheSceneAndVisibleAncestors) {
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    // Both flags are still at their default here; what is lacking is a place on the scene.
    EXPECT_FALSE(child->isVisibleOnScreen());
    scene->addChild(parent);
    EXPECT_TRUE(child->isVisibleOnScreen());
    parent->setVisible(false);
    EXPECT_FALSE(child->isVisibleOnScreen());
    // isVisible() tells the node's own flag, whatever its ancestors have.
    EXPECT_TRUE(child->isVisible());
}

// The place of the base call sets the order in the log. onEnter() logs after Node has entered the
// children, so the deepest come first; onExit() and cleanup() log before passing the call on, so
// parents come first.
struct Life : Node {
    // Used without a null check, so life() sets it before the node can join a tree.
    std::vector<std::string>* log = nullptr;
    void onEnter() override {
        Node::onEnter();
        log->push_back("enter " + getName());
    }
    void onExit() override {
        log->push_back("exit " + getName());
        Node::onExit();
    }
    void cleanup() override {
        log->push_back("cleanup " + getName());
        Node::cleanup();
    }
};

Ptr<Life> life(const std::string& name, std::vector<std::string>* log) {
    auto l = make<Life>();
    l->setName(name);
    l->log = log;
    return l;
}

TEST_F(NodeTest, EnterExitAndCleanupReachTheWholeSubtree) {
    std::vector<std::string> log;
    auto a = life("a", &log);
    auto b = life("b", &log);
    a->addChild(b);
    EXPECT_TRUE(log.empty());  // not on the scene yet
    scene->addChild(a);
    EXPECT_EQ(log, (std::vector<std::string>{"enter b", "enter a"}));
    EXPECT_TRUE(b->isRunning());

    log.clear();
    auto c = life("c", &log);
    b->addChild(c);  // joining a running tree enters at once
    EXPECT_EQ(log, (std::vector<std::string>{"enter c"}));

    log.clear();
    // With false no cleanup is logged, just the exits, and the same subtree is added again below.
    scene->removeChild(a, false);
    EXPECT_EQ(log, (std::vector<std::string>{"exit a", "exit b", "exit c"}));
    EXPECT_FALSE(c->isRunning());

    log.clear();
    scene->addChild(a);
    // Without the flag removal cleans up as well, and not until the whole subtree has left: the
    // three exits come before the first cleanup.
    scene->removeChild(a);
    EXPECT_EQ(log, (std::vector<std::string>{"enter c", "enter b", "enter a", "exit a", "exit b", "exit c",
                                             "cleanup a", "cleanup b", "cleanup c"}));
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(NodeTest, RemovingAllChildrenAndByTag) {
    auto p = Node::create();
    scene->addChild(p);
    for (int i = 0; i < 4; ++i) p->addChild(Node::create(), 0, 10 + i);
    Node* third = p->getChildByTag(12);
    ASSERT_NE(third, nullptr);
    p->removeChildByTag(12);
    EXPECT_EQ(p->getChildByTag(12), nullptr);
    EXPECT_EQ(p->getChildrenCount(), 3u);
    // The Ptr keeps this node alive through removeAllChildren(), so that its state can be read
    // afterwards. third is a bare pointer and is not used again once its node is removed.
    Ptr<Node> keep = p->getChildByTag(11);
    p->removeAllChildren();
    EXPECT_EQ(p->getChildrenCount(), 0u);
    EXPECT_EQ(keep->getParent(), nullptr);
    EXPECT_FALSE(keep->isRunning());
}

TEST_F(NodeTest, AChildHasOneParent) {
    auto a = Node::create();
    auto b = Node::create();
    auto c = Node::create();
    a->addChild(c);
    b->addChild(c);  // refused: still a's
    EXPECT_EQ(c->getParent(), a.get());
    EXPECT_EQ(b->getChildrenCount(), 0u);
    // A node is not taken as its own child either; the 1 that is counted is c.
    a->addChild(a);
    EXPECT_EQ(a->getChildrenCount(), 1u);
    // Once c has left a, the same call that b refused above goes through.
    c->removeFromParent();
    b->addChild(c);
    EXPECT_EQ(c->getParent(), b.get());
}

TEST_F(NodeTest, FindByNameSearchesTheSubtree) {
    auto a = Node::create();
    auto b = Node::create();
    auto c = Node::create();
    b->setName("b");
    c->setName("deep");
    a->addChild(b);
    b->addChild(c);
    // getChildByName() looks at direct children alone, while findByName() goes down to the
    // grandchild.
    EXPECT_EQ(a->getChildByName("deep"), nullptr);
    EXPECT_EQ(a->findByName("deep"), c.get());
    EXPECT_EQ(a->findByName("nothing"), nullptr);
}

TEST_F(NodeTest, ChildrenDieWithTheirParent) {
    // Declared ahead of the nodes because ~Tracked() writes through a pointer to it, without a
    // null check.
    bool childGone = false;
    struct Tracked : Node {
        bool* flag = nullptr;
        ~Tracked() override { *flag = true; }
    };
    Node* childRaw = nullptr;
    {
        auto p = Node::create();
        auto c = make<Tracked>();
        c->flag = &childGone;
        childRaw = c.get();
        p->addChild(c);
    }
    // At the end of the block c gives up its reference first, then p is destroyed with the last
    // one, and the child goes with it.
    EXPECT_TRUE(childGone);
    (void)childRaw;

    // A child kept elsewhere outlives the parent and is told it has none.
    Ptr<Node> survivor;
    {
        auto p = Node::create();
        survivor = Node::create();
        p->addChild(survivor);
    }
    // A dying parent has to clear this pointer in children that live on, or it would be left
    // pointing at freed memory.
    EXPECT_EQ(survivor->getParent(), nullptr);
}

TEST_F(NodeTest, LayersAndScenesFillTheDesignArea) {
    auto layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(1280, 720));
    layer->setPosition(10, 20);
    // The position is the layer's corner: no anchor shifts the box.
    expectRect(layer->getBoundingBox(), 10, 20, 1280, 720);
    auto colour = LayerColor::create(Color4B(1, 2, 3, 40), 30, 40);
    EXPECT_EQ(colour->getContentSize(), Size(30, 40));
    // The fourth part of the Color4B becomes the node's opacity and the other three its colour.
    EXPECT_EQ(colour->getOpacity(), 40);
    EXPECT_EQ(colour->getColor(), Color3B(1, 2, 3));
}

}  // namespace
