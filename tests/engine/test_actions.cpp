// Actions stepped by the director's action manager.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "eng/Action.h"
#include "eng/Director.h"
#include "eng/Layer.h"
#include "eng/Sprite.h"
#include "eng/Widgets.h"
#include "SceneFixture.h"

using namespace eng;

namespace {

// Base for the tests below: a plain node on the running scene, so its actions advance with each
// stepped frame. The frame counts follow from one rule: the first frame shows the start state and
// each later one adds 1/60 second, so an action of one second ends on frame 61.
class ActionTest : public SceneFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, because it makes the scene that the node is added to.
        SceneFixture::SetUp();
        node = Node::create();
        scene->addChild(node);
    }
    void TearDown() override {
        // The node is let go before the base class tears down the scene and the director.
        node.reset();
        SceneFixture::TearDown();
    }
    // Whole seconds of frames plus the first one, which only shows the start state.
    void run(float seconds) { frames(int(seconds * 60 + 0.5f) + 1); }

    Ptr<Node> node;
};

// What a test reads off the node after an action.
struct Probe {
    // May be null, when the node's default state is already the wanted start; the test checks
    // before calling it.
    std::function<void(Node*)> prepare;
    // A factory rather than a finished action, so the action is built inside the running test,
    // after the fixture has its director.
    std::function<Ptr<Action>()> make;
    std::function<float(Node*)> read;
    // Both are compared with EXPECT_EQ, so they are written as the same float literals that the
    // action is given, such as 0.3f.
    float start, end;
};

struct EndpointCase {
    const char* name;
    Probe p;
};

class EndpointTable : public ActionTest, public ::testing::WithParamInterface<EndpointCase> {};

// Samples at 0, 0.5 and 1 second, so every case in the table must last one second in total. The
// middle value only has to differ from both ends, which leaves room for curves that overshoot.
TEST_P(EndpointTable, StartsWhereItWasMovesBetweenAndEndsExactly) {
    const Probe& p = GetParam().p;
    if (p.prepare) p.prepare(node);
    node->runAction(p.make());
    frames(1);
    EXPECT_EQ(p.read(node), p.start) << "first frame shows the start";
    frames(30);
    float mid = p.read(node);
    EXPECT_NE(mid, p.start);
    EXPECT_NE(mid, p.end);
    frames(30);
    // Exact equality on purpose: an action that only summed up small steps could stop a rounding
    // error away from 0.3f or 0.7f.
    EXPECT_EQ(p.read(node), p.end);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    frames(10);
    EXPECT_EQ(p.read(node), p.end) << "nothing moves after the end";
}

auto posX = [](Node* n) { return n->getPositionX(); };
auto posY = [](Node* n) { return n->getPositionY(); };

// Composite cases also add up to one second: 0.5 + 0.5 for the sequence, 4 x 0.25 for the repeat,
// and the longest member for the spawn. Rotation shows two rules: RotateBy does not wrap (30 + 720
// reads 750), while RotateTo from 350 to 10 must read 10 at the end and not 370. ScaleBy
// multiplies, so 2 x -1.5 gives -3.
INSTANTIATE_TEST_SUITE_P(
    Actions, EndpointTable,
    ::testing::Values(
        EndpointCase{"MoveTo", {[](Node* n) { n->setPosition(0.1f, 5); },
                                [] { return Ptr<Action>(MoveTo::create(1, Vec2(0.3f, 7))); }, posX, 0.1f, 0.3f}},
        EndpointCase{"MoveBy", {[](Node* n) { n->setPosition(10, 20); },
                                [] { return Ptr<Action>(MoveBy::create(1, Vec2(0, -15))); }, posY, 20, 5}},
        EndpointCase{"ScaleTo", {nullptr, [] { return Ptr<Action>(ScaleTo::create(1, 0.7f, 2)); },
                                 [](Node* n) { return n->getScaleX(); }, 1, 0.7f}},
        EndpointCase{"ScaleByNegative", {[](Node* n) { n->setScale(2); },
                                         [] { return Ptr<Action>(ScaleBy::create(1, -1.5f)); },
                                         [](Node* n) { return n->getScaleY(); }, 2, -3}},
        EndpointCase{"RotateBy", {[](Node* n) { n->setRotation(30); },
                                  [] { return Ptr<Action>(RotateBy::create(1, 720)); },
                                  [](Node* n) { return n->getRotation(); }, 30, 750}},
        EndpointCase{"RotateToShortWay", {[](Node* n) { n->setRotation(350); },
                                          [] { return Ptr<Action>(RotateTo::create(1, 10)); },
                                          [](Node* n) { return n->getRotation(); }, 350, 10}},
        EndpointCase{"FadeOut", {nullptr, [] { return Ptr<Action>(FadeOut::create(1)); },
                                 [](Node* n) { return float(n->getOpacity()); }, 255, 0}},
        EndpointCase{"FadeIn", {[](Node* n) { n->setOpacity(0); }, [] { return Ptr<Action>(FadeIn::create(1)); },
                                [](Node* n) { return float(n->getOpacity()); }, 0, 255}},
        EndpointCase{"FadeTo", {nullptr, [] { return Ptr<Action>(FadeTo::create(1, 77)); },
                                [](Node* n) { return float(n->getOpacity()); }, 255, 77}},
        EndpointCase{"TintTo", {nullptr, [] { return Ptr<Action>(TintTo::create(1, Color3B(10, 20, 30))); },
                                [](Node* n) { return float(n->getColor().g); }, 255, 20}},
        EndpointCase{"EaseSineIn", {nullptr, [] { return Ptr<Action>(EaseSineIn::create(MoveTo::create(1, Vec2(0.7f, 0)))); },
                                    posX, 0, 0.7f}},
        EndpointCase{"EaseSineOut", {nullptr, [] { return Ptr<Action>(EaseSineOut::create(MoveTo::create(1, Vec2(0.7f, 0)))); },
                                     posX, 0, 0.7f}},
        EndpointCase{"EaseSineInOut", {nullptr, [] { return Ptr<Action>(EaseSineInOut::create(MoveTo::create(1, Vec2(0.7f, 0)))); },
                                       posX, 0, 0.7f}},
        EndpointCase{"EaseBackOut", {nullptr, [] { return Ptr<Action>(EaseBackOut::create(MoveTo::create(1, Vec2(0.7f, 0)))); },
                                     posX, 0, 0.7f}},
        EndpointCase{"EaseBounceOut", {nullptr, [] { return Ptr<Action>(EaseBounceOut::create(MoveTo::create(1, Vec2(0.7f, 0)))); },
                                       posX, 0, 0.7f}},
        EndpointCase{"EaseElasticOut", {nullptr, [] { return Ptr<Action>(EaseElasticOut::create(MoveTo::create(1, Vec2(0.7f, 0)))); },
                                        posX, 0, 0.7f}},
        EndpointCase{"EaseInOutRate", {nullptr, [] { return Ptr<Action>(EaseInOut(MoveTo::create(1, Vec2(0.7f, 0)), 3)); },
                                       posX, 0, 0.7f}},
        EndpointCase{"SequenceOfMoves", {nullptr, [] {
                                             // After 30 steps the first move is done and the
                                             // second has not added anything yet, so the middle
                                             // sample is 0.25, between 0 and 0.75.
                                             return Ptr<Action>(Sequence::create(MoveBy::create(0.5f, Vec2(0.25f, 0)),
                                                                                 MoveBy::create(0.5f, Vec2(0.5f, 0))));
                                         },
                                         posX, 0, 0.75f}},
        EndpointCase{"RepeatOfMoves", {nullptr, [] {
                                           // Each round starts from where the last one left the
                                           // node: 4 x 0.25 = 1. A repeat that went back to the
                                           // first start position would end at 0.25.
                                           return Ptr<Action>(Repeat::create(MoveBy::create(0.25f, Vec2(0.25f, 0)), 4));
                                       },
                                       posX, 0, 1}},
        EndpointCase{"SpawnLongestDecides", {nullptr, [] {
                                                 // The fade ends after a quarter of the time, but the
                                                 // spawn must go on until the move is done.
                                                 return Ptr<Action>(Spawn::create(FadeTo::create(0.25f, 0),
                                                                                  MoveTo::create(1, Vec2(9, 0))));
                                             },
                                             posX, 0, 9}}),
    [](const ::testing::TestParamInfo<EndpointCase>& i) { return std::string(i.param.name); });

struct EaseShape {
    const char* name;
    // Puts the curve around a linear move; the "Linear" case hands the move back as it is and
    // serves as the baseline.
    std::function<Ptr<ActionInterval>(ActionInterval*)> wrap;
    float lo, hi;  // where the half-way point must land, out of 100
};

class EaseShapeTable : public ActionTest, public ::testing::WithParamInterface<EaseShape> {};

// Frame 31 is 0.5 second into a one-second move of 100 units, so the position reads directly as
// the curve's value at one half, in percent.
TEST_P(EaseShapeTable, HalfWayPointHasTheCurveShape) {
    const EaseShape& e = GetParam();
    node->runAction(e.wrap(MoveTo::create(1, Vec2(100, 0))));
    frames(31);
    EXPECT_GE(node->getPositionX(), e.lo);
    EXPECT_LE(node->getPositionX(), e.hi);
}

// The bands are the curve at t = 0.5, give or take about 0.1. In2 is 0.5^2 = 25, Out2 is 0.5^(1/2)
// = 70.71, SineIn is 1 - cos(45°) = 29.29 and SineOut is sin(45°) = 70.71. BounceOut is in its
// second arc there: 7.5625 x (0.5 - 1.5/2.75)^2 + 0.75 = 76.56.
INSTANTIATE_TEST_SUITE_P(
    Curves, EaseShapeTable,
    ::testing::Values(
        EaseShape{"Linear", [](ActionInterval* a) { return Ptr<ActionInterval>(a); }, 49.9f, 50.1f},
        EaseShape{"In2", [](ActionInterval* a) { return Ptr<ActionInterval>(EaseIn(a, 2)); }, 24.9f, 25.1f},
        EaseShape{"Out2", [](ActionInterval* a) { return Ptr<ActionInterval>(EaseOut(a, 2)); }, 70.6f, 70.8f},
        EaseShape{"InOut2", [](ActionInterval* a) { return Ptr<ActionInterval>(EaseInOut(a, 2)); }, 49.9f, 50.1f},
        EaseShape{"SineIn", [](ActionInterval* a) { return Ptr<ActionInterval>(EaseSineIn::create(a)); }, 29.2f, 29.4f},
        EaseShape{"SineOut", [](ActionInterval* a) { return Ptr<ActionInterval>(EaseSineOut::create(a)); }, 70.6f, 70.8f},
        EaseShape{"BounceOut", [](ActionInterval* a) { return Ptr<ActionInterval>(EaseBounceOut::create(a)); }, 76.5f, 76.7f}),
    [](const ::testing::TestParamInfo<EaseShape>& i) { return std::string(i.param.name); });

TEST_F(ActionTest, BackOutOvershootsBeforeSettling) {
    node->runAction(EaseBackOut::create(MoveTo::create(1, Vec2(100, 0))));
    float peak = 0;
    // 70 frames cover the 61 the move needs, and the peak is taken on every frame because the
    // overshoot lies somewhere before the end.
    for (int i = 0; i < 70; ++i) {
        frames(1);
        peak = std::max(peak, node->getPositionX());
    }
    EXPECT_GT(peak, 105);
    EXPECT_EQ(node->getPositionX(), 100);
}

// The log holds the frame number of each callback. The first is instant and runs on frame 1; half
// a second is 30 frames, so the others follow on 31 and 61, with no frame lost between members.
TEST_F(ActionTest, SequenceRunsEachCallbackOnceInOrder) {
    std::vector<std::string> log;
    node->runAction(Sequence::create(CallFunc::create([&] { log.push_back("a@" + std::to_string(dir->getFrameCount())); }),
                                     MoveBy::create(0.5f, Vec2(10, 0)),
                                     CallFunc::create([&] { log.push_back("b@" + std::to_string(dir->getFrameCount())); }),
                                     DelayTime::create(0.5f),
                                     CallFunc::create([&] { log.push_back("c@" + std::to_string(dir->getFrameCount())); })));
    // Runs well past frame 61, so a callback that fired again would show up as an extra entry.
    frames(200);
    EXPECT_EQ(log, (std::vector<std::string>{"a@1", "b@31", "c@61"}));
    EXPECT_EQ(node->getPositionX(), 10);
}

// The whole sequence lasts 0.3 second and is passed in a single update. Members that were skipped
// over must still be started and finished: callbacks run, and both moves arrive in full.
TEST_F(ActionTest, LongFrameJumpingOverSeveralMembersRunsEachOnce) {
    int a = 0, b = 0, c = 0;
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++a; }), MoveBy::create(0.1f, Vec2(5, 0)),
                                     CallFunc::create([&] { ++b; }), Repeat::create(CallFunc::create([&] { ++c; }), 3),
                                     MoveBy::create(0.1f, Vec2(0, 7))));
    auto* am = dir->getActionManager();
    am->update(0);     // first tick: start state
    am->update(10.0f);  // far past the end in one step
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(node->getPosition(), Vec2(5, 7));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    am->update(10.0f);
    // 1 + 1 + 3 = 5: a finished sequence must not run its callbacks again on a later update.
    EXPECT_EQ(a + b + c, 5);
}

TEST_F(ActionTest, SpawnRunsShortMembersOnceAndStopsThem) {
    int calls = 0;
    node->runAction(Spawn::create(CallFunc::create([&] { ++calls; }), FadeTo::create(0.5f, 0), MoveTo::create(1, Vec2(6, 0))));
    // Frame 31 is 0.5 second, exactly the end of the fade, while the move is only half done.
    frames(31);
    EXPECT_EQ(node->getOpacity(), 0);
    node->setOpacity(200);  // the fade is over and must not touch it again
    frames(40);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getOpacity(), 200);
    EXPECT_EQ(node->getPositionX(), 6);
}

TEST_F(ActionTest, RepeatCountsRoundsEvenWhenAFrameSkipsSome) {
    int calls = 0;
    node->runAction(Repeat::create(Sequence::create(MoveBy::create(0.1f, Vec2(1, 0)), CallFunc::create([&] { ++calls; })), 5));
    auto* am = dir->getActionManager();
    am->update(0);
    // 0.25 second is two rounds of 0.1 with 0.05 left over, which belongs to the third round.
    am->update(0.25f);  // two rounds done, in the third
    EXPECT_EQ(calls, 2);
    am->update(5);
    EXPECT_EQ(calls, 5);
    // Compared with a float tolerance, since the position is the sum of five separate moves.
    EXPECT_FLOAT_EQ(node->getPositionX(), 5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverKeepsItsRhythm) {
    std::vector<unsigned long> at;
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { at.push_back(dir->getFrameCount()); }))));
    frames(1 + 60 * 10);
    ASSERT_EQ(at.size(), 20u);
    // Callbacks land on frames 31, 61, ... 601. If every round spent a frame of its own on showing
    // the start state, the second would come on 62 and the drift would grow with each round.
    for (size_t i = 0; i < at.size(); ++i) EXPECT_EQ(at[i], 1 + 30 * (i + 1)) << i;
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// The callback drops the last reference to the node whose sequence is being stepped. The node must
// be destroyed soon after, and the rest of the sequence must not run on it.
TEST_F(ActionTest, CallFuncRemovingItsOwnNodeMidSequence) {
    bool destroyed = false;
    struct Tracked : Node {
        bool* flag = nullptr;
        ~Tracked() override { *flag = true; }
    };
    auto t = make<Tracked>();
    t->flag = &destroyed;
    scene->addChild(t);
    Node* raw = t.get();
    // Without this the test's own pointer would keep the node alive and the destructor would never
    // set the flag.
    t.reset();  // the scene is the only owner now
    int calls = 0;
    raw->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([raw, &calls] {
                                        ++calls;
                                        raw->removeFromParent();
                                    }),
                                    MoveBy::create(1, Vec2(100, 0)), CallFunc::create([&calls] { calls += 100; })));
    // The delay of 0.1 second is six steps, so the callback runs on frame 7. After that the raw
    // pointer is dangling and the test no longer uses it.
    frames(8);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(destroyed);
    frames(100);
    // Had the last callback run, the count would be 101.
    EXPECT_EQ(calls, 1);
}

// Stopping has to take effect inside the step that is under way: the update of 5 seconds covers
// the whole sequence of 1.1 seconds, yet nothing after the stopping callback may happen.
TEST_F(ActionTest, SequenceStoppedByItsOwnCallbackGoesNoFurther) {
    auto n = Node::create();
    scene->addChild(n);
    int later = 0;
    n->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { n->stopAllActions(); }), DelayTime::create(0.5f),
                                  CallFunc::create([&] { ++later; }), MoveBy::create(0.5f, Vec2(9, 0))));
    auto* am = dir->getActionManager();
    am->update(0);
    am->update(5);  // one step far past the end
    EXPECT_EQ(later, 0);
    EXPECT_EQ(n->getPositionX(), 0);
    // The same rule for an instant member: RemoveSelf already acts on the update with zero time,
    // and the callback behind it must not follow.
    n->runAction(Sequence::create(RemoveSelf::create(), CallFunc::create([&] { ++later; })));
    am->update(0);
    EXPECT_EQ(n->getParent(), nullptr);
    EXPECT_EQ(later, 0);
}

// Two actions share the node, and the removal by one must also end the endless other one. The
// local pointer keeps the node alive so that it can be asked afterwards.
TEST_F(ActionTest, RemoveSelfTakesTheNodeOffAndStopsItsActions) {
    auto n = Node::create();
    scene->addChild(n);
    int after = 0;
    n->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] { ++after; }))));
    n->runAction(Sequence::create(DelayTime::create(0.2f), RemoveSelf::create()));
    frames(20);
    EXPECT_EQ(n->getParent(), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    int seen = after;
    frames(30);
    EXPECT_EQ(after, seen);
}

TEST_F(ActionTest, ShowHidePlace) {
    node->runAction(Sequence::create(Hide::create(), DelayTime::create(0.1f), Place::create(Vec2(3, 4)), Show::create()));
    // Hide is instant and works on the very first frame, while Place and Show wait behind the
    // delay.
    frames(1);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    frames(10);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
}

TEST_F(ActionTest, ActionsStartedInsideACallbackAndStoppedByOthers) {
    // One action stops another of the same node and starts a new one, all in one frame.
    Ptr<Action> slow = MoveBy::create(10, Vec2(1000, 0));
    node->runAction(slow);
    node->runAction(CallFunc::create([&] {
        node->stopAction(slow);
        node->runAction(MoveTo::create(0.1f, Vec2(0, 50)));
    }));
    frames(1);
    // Only the new MoveTo counts: the callback action is finished and the slow move is stopped.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(10);
    EXPECT_EQ(node->getPosition(), Vec2(0, 50));
}

TEST_F(ActionTest, TagsFindAndStop) {
    auto a = MoveBy::create(1, Vec2(10, 0));
    a->setTag(7);
    node->runAction(a);
    // The lookup gives back the very object passed to runAction, not a copy.
    EXPECT_EQ(node->getActionByTag(7), a.get());
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    frames(70);
    EXPECT_EQ(node->getPositionX(), 0);
}

TEST_F(ActionTest, ActionsWaitOffSceneAndStopOnCleanup) {
    auto n = Node::create();
    n->runAction(MoveTo::create(1, Vec2(60, 0)));
    frames(100);
    EXPECT_EQ(n->getPositionX(), 0);  // never on the scene
    // The hundred frames spent off the scene do not count: 31 frames from here are the start frame
    // and half of the move, 30 of 60 units.
    scene->addChild(n);
    frames(31);
    EXPECT_NEAR(n->getPositionX(), 30, 0.01);
    // With false as the second argument the action is kept and pauses. Once the node is back, 30
    // frames finish the move, with no second start frame.
    scene->removeChild(n, false);
    frames(100);
    EXPECT_NEAR(n->getPositionX(), 30, 0.01);
    scene->addChild(n);
    frames(30);
    EXPECT_EQ(n->getPositionX(), 60);

    n->runAction(MoveTo::create(1, Vec2(0, 0)));
    frames(2);
    // With true the actions are dropped for good, so the node stays where the one step had brought
    // it.
    scene->removeChild(n, true);
    scene->addChild(n);
    float x = n->getPositionX();
    frames(100);
    EXPECT_EQ(n->getPositionX(), x);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// Each MoveBy must add its own change to the current position. If either wrote positions computed
// from its start alone, it would wipe out the other's movement.
TEST_F(ActionTest, MoveByAddsUpWithOtherMoves) {
    node->runAction(MoveBy::create(1, Vec2(10, 0)));
    node->runAction(MoveBy::create(1, Vec2(0, 20)));
    frames(61);
    EXPECT_EQ(node->getPosition(), Vec2(10, 20));
}

TEST_F(ActionTest, ClonesRunIndependently) {
    int calls = 0;
    auto seq = Sequence::create(MoveBy::create(0.5f, Vec2(4, 0)), CallFunc::create([&] { ++calls; }));
    auto other = Node::create();
    scene->addChild(other);
    node->runAction(seq);
    other->runAction(seq->clone());
    frames(40);
    // The clone carries the same callback, so both sequences raise the one counter.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->getPositionX(), 4);
    EXPECT_EQ(other->getPositionX(), 4);
    auto back = MoveBy::create(1, Vec2(3, -2))->reverse();
    node->runAction(back);
    frames(61);
    // The reverse of (3, -2) is (-3, 2), and from (4, 0) that leads to (1, 2).
    EXPECT_EQ(node->getPosition(), Vec2(1, 2));
}

TEST_F(ActionTest, ProgressActionsDriveTheTimer) {
    auto bar = ProgressTimer::create(Sprite::create());
    scene->addChild(bar);
    bar->runAction(ProgressFromTo::create(1, 20, 80));
    frames(31);
    EXPECT_NEAR(bar->getPercentage(), 50, 0.01);
    frames(30);
    EXPECT_EQ(bar->getPercentage(), 80);
    // ProgressTo names only the target and starts from the current 80; half a second plus the
    // start frame is 31 frames.
    bar->runAction(ProgressTo::create(0.5f, 0));
    frames(31);
    EXPECT_EQ(bar->getPercentage(), 0);
}

TEST_F(ActionTest, AnimateShowsEachFrameForItsTimeAndCanRestore) {
    auto sprite = Sprite::create();
    scene->addChild(sprite);
    std::vector<Ptr<SpriteFrame>> fr;
    // The frames have no texture; the x of each rectangle serves as the picture's number, and 9
    // marks the original.
    for (int i = 0; i < 3; ++i) fr.push_back(SpriteFrame::create(nullptr, Rect(float(i), 0, 1, 1)));
    auto original = SpriteFrame::create(nullptr, Rect(9, 9, 1, 1));
    sprite->setSpriteFrame(original.get());
    auto anim = Animation::create(fr, 0.1f, 2);
    anim->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(anim));
    std::vector<int> shown;
    // 2 loops x 3 pictures x 6 frames is 36, and the 37th frame must show the original again.
    for (int i = 0; i < 37; ++i) {
        frames(1);
        shown.push_back(int(sprite->getSpriteFrame()->getRect().origin.x));
    }
    // 6 frames a loop, two loops, 0.1 s each, then back to the original picture.
    std::vector<int> expected;
    for (int loop = 0; loop < 2; ++loop)
        for (int f = 0; f < 3; ++f)
            for (int k = 0; k < 6; ++k) expected.push_back(f);
    expected.push_back(9);
    EXPECT_EQ(shown, expected);
}

}  // namespace
