// Timers and the scheduler, driven through the director's fixed 1/60 s frames.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "eng/Director.h"
#include "eng/Layer.h"
#include "eng/Scheduler.h"
#include "SceneFixture.h"

using namespace eng;

namespace {

// Tests state timer behaviour as frame numbers: a callback records frame() while frames(n) drives
// the director, and the recorded list is compared with exact values. At 60 frames a second, 0.5 s
// is 30 frames and 1 s is 60.
class SchedulerTest : public SceneFixture {
protected:
    // A node on the running scene.
    Ptr<Node> onScene() {
        auto n = Node::create();
        scene->addChild(n);
        return n;
    }
    // Inside a callback this is the number of the frame being run, counting from 1, so a timer due
    // on the first frame reads 1 and not 0.
    unsigned long frame() const { return dir->getFrameCount(); }
};

TEST_F(SchedulerTest, OneSecondTimerFiresOnEverySixtiethFrame) {
    auto n = onScene();
    std::vector<unsigned long> at;
    std::vector<float> dts;
    n->schedule([&](float dt) { at.push_back(frame()); dts.push_back(dt); }, "tick", 1.0f);
    frames(59);
    EXPECT_TRUE(at.empty());
    frames(3600 - 59);  // a whole minute of frames: no drift
    // Fatal on purpose: the lines below index at and dts, which must not happen on a short vector.
    ASSERT_EQ(at.size(), 60u);
    for (size_t i = 0; i < at.size(); ++i) EXPECT_EQ(at[i], (i + 1) * 60) << "run " << i;
    // The callback receives the time since its last run, here the whole interval, not the 1/60 s
    // of the frame that triggered it.
    EXPECT_FLOAT_EQ(dts[0], 1.0f);
    EXPECT_DOUBLE_EQ(dir->getTotalTime(), 60.0);
}

struct TimerCase {
    const char* name;
    float interval;
    // Runs after the first one, so a finite timer fires repeat + 1 times: 2 gives three runs, 0
    // gives one.
    unsigned repeat;
    // A non-zero delay takes the place of the first interval instead of adding to it: interval 0.5
    // with delay 1.0 fires at 60, then 90, not first at 90.
    float delay;
    int framesRun;
    std::vector<unsigned long> expected;
};

class TimerTable : public SchedulerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerTable, FiresOnExpectedFrames) {
    const TimerCase& c = GetParam();
    auto n = onScene();
    std::vector<unsigned long> at;
    n->schedule([&](float) { at.push_back(frame()); }, "t", c.interval, c.repeat, c.delay);
    frames(c.framesRun);
    EXPECT_EQ(at, c.expected);
    // A finite timer drops its key after its last run. This holds only if framesRun reaches past
    // the last expected frame, so keep that margin when adding a case.
    EXPECT_EQ(n->isScheduled("t"), c.repeat == kRepeatForever);
}

// To work out a row, convert seconds to frames: delay 0.1 is 6 frames and interval 0 means every
// frame, so two repeats give 6, 7, 8. The names become part of the gtest test names, so they must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimerTable,
    ::testing::Values(
        TimerCase{"everyFrameThreeRuns", 0, 2, 0, 10, {1, 2, 3}},
        TimerCase{"halfSecondForever", 0.5f, kRepeatForever, 0, 100, {30, 60, 90}},
        TimerCase{"onceAfterDelay", 0, 0, 0.5f, 100, {30}},
        TimerCase{"delayThenInterval", 0.5f, 2, 1.0f, 200, {60, 90, 120}},
        TimerCase{"delayThenEveryFrame", 0, 2, 0.1f, 20, {6, 7, 8}},
        TimerCase{"secondTwice", 1.0f, 1, 0, 300, {60, 120}},
        TimerCase{"quarterSecond", 0.25f, 3, 0, 300, {15, 30, 45, 60}}),
    [](const ::testing::TestParamInfo<TimerCase>& i) { return std::string(i.param.name); });

TEST_F(SchedulerTest, ScheduleOnceRunsOnceAndIsGone) {
    auto n = onScene();
    int runs = 0;
    n->scheduleOnce([&](float) { ++runs; }, 1.0f, "once");
    EXPECT_TRUE(n->isScheduled("once"));
    frames(59);
    EXPECT_EQ(runs, 0);
    frames(1);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(n->isScheduled("once"));
    frames(200);
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerTest, UnscheduleInsideCallbacks) {
    auto n = onScene();
    int self = 0, victim = 0;
    // The first timer stops itself on its third run and stops the second on its first.
    n->schedule(
        [&](float) {
            // Depends on "self" being scheduled before "victim": timers of a node run in the order
            // they were added, so the removal comes before the victim's first turn.
            if (++self == 1) n->unschedule("victim");
            if (self == 3) n->unschedule("self");
        },
        "self");
    n->schedule([&](float) { ++victim; }, "victim");
    frames(10);
    EXPECT_EQ(self, 3);
    EXPECT_EQ(victim, 0);  // removed before its turn in the very same frame
    EXPECT_FALSE(n->isScheduled("self"));
}

TEST_F(SchedulerTest, UnscheduleAllInsideCallbackStopsLaterTimersOfThatFrame) {
    auto n = onScene();
    int a = 0, b = 0;
    // The call also removes "a" while it is running, which is why a stays at 1 over five frames.
    n->schedule([&](float) { ++a; n->unscheduleAllCallbacks(); }, "a");
    n->schedule([&](float) { ++b; }, "b");
    frames(5);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(SchedulerTest, TimerScheduledInsideCallbackStartsCountingNextFrame) {
    auto n = onScene();
    std::vector<unsigned long> inner;
    // The outer timer fires on frame 10. The inner one counts from frame 11, so its 60 frames end
    // on 70 and its single repeat lands on 130; counting frame 10 as well would give 69.
    n->scheduleOnce(
        [&](float) { n->schedule([&](float) { inner.push_back(frame()); }, "inner", 1.0f, 1); }, 10 / 60.0f,
        "outer");
    frames(200);
    EXPECT_EQ(inner, (std::vector<unsigned long>{70, 130}));
}

TEST_F(SchedulerTest, CallbackMayReArmItsOwnKey) {
    auto n = onScene();
    std::vector<unsigned long> at;
    // A named std::function lets the lambda pass itself on. It is captured by reference, so it has
    // to outlive every run of the timer.
    std::function<void(float)> again = [&](float) {
        at.push_back(frame());
        // The key is taken again while its one-shot timer is still in its callback, so finishing
        // the old timer must not remove the new one. Runs one and two re-arm, and the third leaves
        // the key free.
        if (at.size() < 3) n->scheduleOnce(again, 0.5f, "k");
    };
    n->scheduleOnce(again, 0.5f, "k");
    frames(200);
    EXPECT_EQ(at, (std::vector<unsigned long>{30, 60, 90}));
    EXPECT_FALSE(n->isScheduled("k"));
}

TEST_F(SchedulerTest, SchedulingAKeyAgainReplacesIt) {
    auto n = onScene();
    int oldRuns = 0, newRuns = 0;
    n->schedule([&](float) { ++oldRuns; }, "k", 0.5f);
    frames(20);
    // Replacing also restarts the count: scheduled after frame 20, the new timer is due on frame
    // 50, so nothing has fired by frame 40.
    n->schedule([&](float) { ++newRuns; }, "k", 0.5f);
    frames(20);  // the old one would have fired at 30
    EXPECT_EQ(oldRuns, 0);
    EXPECT_EQ(newRuns, 0);
    frames(10);
    EXPECT_EQ(newRuns, 1);
}

TEST_F(SchedulerTest, TimersWaitWhileTheNodeIsOffTheScene) {
    auto n = Node::create();
    int runs = 0;
    n->schedule([&](float) { ++runs; }, "t", 1.0f);
    frames(120);
    EXPECT_EQ(runs, 0);  // never on the scene: paused, and time did not count
    scene->addChild(n);
    frames(59);
    EXPECT_EQ(runs, 0);
    frames(1);
    EXPECT_EQ(runs, 1);

    // Half of the second interval passes here. The 300 frames off the scene add nothing to it, so
    // 30 more frames complete it.
    frames(30);
    n->removeFromParent(false);  // kept for later: paused, not stopped
    frames(300);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(n->isScheduled("t"));
    scene->addChild(n);
    frames(30);  // the half second left
    EXPECT_EQ(runs, 2);
}

TEST_F(SchedulerTest, TimersOfAParentWithoutTheSceneAreAlsoPaused) {
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    int runs = 0;
    child->schedule([&](float) { ++runs; }, "t");
    scene->addChild(parent);
    frames(3);
    EXPECT_EQ(runs, 3);
    // The child keeps its parent throughout; losing the scene further up is enough to pause it.
    scene->removeChild(parent, false);
    frames(3);
    EXPECT_EQ(runs, 3);
    scene->addChild(parent);
    frames(1);
    EXPECT_EQ(runs, 4);
}

TEST_F(SchedulerTest, CleanupRemovalStopsTimersForGood) {
    auto parent = onScene();
    auto child = Node::create();
    parent->addChild(child);
    int runs = 0, updates = 0;
    struct Counter : Node {
        int* n = nullptr;
        void update(float) override { ++*n; }
    };
    auto counter = make<Counter>();
    counter->n = &updates;
    // The counter sits one level below the removed node, so the test also shows that cleanup
    // reaches descendants and per-frame updates, not just the child's own timers.
    child->addChild(counter);
    counter->scheduleUpdate();
    child->schedule([&](float) { ++runs; }, "t");
    frames(2);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(updates, 2);
    parent->removeChild(child, true);
    EXPECT_FALSE(child->isScheduled("t"));
    scene->addChild(child);  // back on the scene, but the timers are gone
    frames(5);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(updates, 2);
}

TEST_F(SchedulerTest, NodeRemovingItselfInItsTimerIsSafe) {
    bool destroyed = false;
    struct Tracked : Node {
        bool* flag = nullptr;
        ~Tracked() override { *flag = true; }
    };
    {
        // The local pointer ends with this block, leaving the scene's child list as the owner, so
        // removal from the scene destroys the node.
        auto n = make<Tracked>();
        n->flag = &destroyed;
        scene->addChild(n);
    }
    Node* raw = scene->getChildren().front().get();
    int later = 0;
    // Captures a raw pointer because an owning one would keep the node alive. The node may be gone
    // once the call returns, so nothing may use raw after it.
    raw->schedule([raw](float) { raw->removeFromParent(); }, "bye");
    raw->schedule([&](float) { ++later; }, "later");  // same frame, after the removal
    frames(1);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(later, 0);
    frames(5);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(SchedulerTest, DestroyedNodeNeverCalledBack) {
    int runs = 0;
    {
        auto n = Node::create();
        n->schedule([&](float) { ++runs; }, "t");
        n->scheduleUpdate();
        // dropped while never on the scene, timers still registered
    }
    // Timers are registered per target address. Had the dead node's entries stayed behind, a new
    // node at the same address could wake them by entering the scene.
    auto other = onScene();  // may reuse the address
    frames(5);
    EXPECT_EQ(runs, 0);
}

TEST_F(SchedulerTest, UpdateRunsEveryFrameWithTheFrameTime) {
    struct Counter : Node {
        std::vector<float> dts;
        void update(float dt) override { dts.push_back(dt); }
    };
    auto c = make<Counter>();
    c->scheduleUpdate();
    scene->addChild(c);
    frames(3);
    ASSERT_EQ(c->dts.size(), 3u);
    for (float dt : c->dts) EXPECT_FLOAT_EQ(dt, 1 / 60.0f);
    c->unscheduleUpdate();
    frames(3);
    EXPECT_EQ(c->dts.size(), 3u);
}

TEST_F(SchedulerTest, PostedWorkRunsOnTheNextFrameInOrder) {
    std::vector<int> seen;
    std::thread worker([&] {
        // Each closure copies i but shares seen. The vector needs no lock, since the closures run
        // inside frames() on the test's thread, after the join.
        for (int i = 0; i < 200; ++i) dir->getScheduler()->performInGameThread([&seen, i] { seen.push_back(i); });
    });
    worker.join();
    EXPECT_TRUE(seen.empty());  // nothing runs on the posting thread
    frames(1);
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[size_t(i)], i);
}

TEST_F(SchedulerTest, WorkPostedByPostedWorkWaitsAFrame) {
    std::vector<unsigned long> at;
    auto* s = dir->getScheduler();
    s->performInGameThread([&] {
        at.push_back(frame());
        // Work posted while the queue is being run goes to the next frame, so a function that
        // keeps reposting itself cannot hold up a frame forever.
        s->performInGameThread([&] { at.push_back(frame()); });
    });
    frames(2);
    EXPECT_EQ(at, (std::vector<unsigned long>{1, 2}));
}

TEST_F(SchedulerTest, PostingWhileFramesRunLosesNothing) {
    std::atomic<bool> done{false};
    std::atomic<int> posted{0};
    // A plain int is enough, as the increments run on the thread that calls frames(); posted is
    // atomic because the worker writes it.
    int ran = 0;
    std::thread worker([&] {
        for (int i = 0; i < 5000; ++i) {
            dir->getScheduler()->performInGameThread([&ran] { ++ran; });
            ++posted;
        }
        done = true;
    });
    while (!done) frames(1);
    worker.join();
    // The worker may post after the last loop frame has taken its work, so one more frame is
    // needed to run the remainder.
    frames(1);
    EXPECT_EQ(ran, posted.load());
}

TEST_F(SchedulerTest, StoppedAnimationRunsNoTimers) {
    auto n = onScene();
    int runs = 0;
    n->schedule([&](float) { ++runs; }, "t");
    dir->stopAnimation();
    frames(10);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(frame(), 0u);
    dir->startAnimation();
    frames(1);
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerTest, GlobalTargetsAndTimeScale) {
    auto* s = dir->getScheduler();
    int key = 0;  // any address can own timers
    int runs = 0;
    s->schedule(&key, "k", [&](float) { ++runs; }, 1.0f, kRepeatForever, 0, false);
    // Scaled time runs twice as fast, so the 1 s interval takes 30 frames instead of 60.
    s->setTimeScale(2);
    frames(30);
    EXPECT_EQ(runs, 1);
    s->pauseTarget(&key);
    EXPECT_TRUE(s->isTargetPaused(&key));
    frames(60);
    EXPECT_EQ(runs, 1);
    s->resumeTarget(&key);
    frames(30);
    EXPECT_EQ(runs, 2);
    // The key is a local variable, so its timers are removed before its address stops being valid.
    s->unscheduleAllForTarget(&key);
    EXPECT_FALSE(s->isScheduled(&key, "k"));
}

}  // namespace
