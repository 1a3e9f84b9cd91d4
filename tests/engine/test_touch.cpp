// Touch and Back-key dispatch: priorities, claiming, swallowing, changes during dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "eng/Director.h"
#include "eng/Layer.h"
#include "eng/Node.h"
#include "eng/Scheduler.h"
#include "eng/Touch.h"
#include "eng/WorkScope.h"

using namespace eng;

namespace {

using Log = std::vector<std::string>;
using Pts = std::vector<std::pair<int, Vec2>>;

// Writes its name, the event and the touch id into a log shared by the handlers of a test, so the
// order across handlers can be compared as one list. `claims` is the answer given to a new touch.
struct Targeted : TargetedTouchHandler {
    std::string name;
    Log* log;
    bool claims = true;
    std::function<void()> onBegan;  // runs inside onTouchBegan
    Targeted(std::string n, Log* l, bool c = true) : name(std::move(n)), log(l), claims(c) {}
    bool onTouchBegan(Touch* t) override {
        log->push_back(name + ":began" + std::to_string(t->getID()));
        // The hook runs after the entry is written and before the answer is returned, so a test
        // can change the dispatcher's lists in the middle of a dispatch.
        if (onBegan) onBegan();
        return claims;
    }
    void onTouchMoved(Touch* t) override { log->push_back(name + ":moved" + std::to_string(t->getID())); }
    void onTouchEnded(Touch* t) override { log->push_back(name + ":ended" + std::to_string(t->getID())); }
    void onTouchCancelled(Touch* t) override { log->push_back(name + ":cancelled" + std::to_string(t->getID())); }
};

// Gets a whole set of touches per call and logs it as one entry with the ids run together: touches
// 0 and 2 give "S:began02". Cancelled touches are not logged here.
struct Standard : StandardTouchHandler {
    std::string name;
    Log* log;
    Standard(std::string n, Log* l) : name(std::move(n)), log(l) {}
    static std::string ids(const std::vector<Touch*>& ts) {
        std::string s;
        for (auto* t : ts) s += std::to_string(t->getID());
        return s;
    }
    void onTouchesBegan(const std::vector<Touch*>& t) override { log->push_back(name + ":began" + ids(t)); }
    void onTouchesMoved(const std::vector<Touch*>& t) override { log->push_back(name + ":moved" + ids(t)); }
    void onTouchesEnded(const std::vector<Touch*>& t) override { log->push_back(name + ":ended" + ids(t)); }
};

// One targeted handler of a table row. `claims` is what the handler answers, while `swallows` is
// how it is registered; a claim without swallowing still lets the touch go on to others.
struct HandlerSetup {
    std::string name;
    int priority;
    bool swallows;
    bool claims;
};

struct DispatchCase {
    const char* name;
    std::vector<HandlerSetup> targeted;  // added in this order
    Log expected;                       // one touch (id 0): began, moved, ended
};

class DispatchTable : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTable, OneTouchGoesWhereItShould) {
    const DispatchCase& c = GetParam();
    Log log;
    TouchDispatcher d;
    // Handlers are held by pointer, so the addresses given to the dispatcher stay good while the
    // vector grows.
    std::vector<std::unique_ptr<Targeted>> hs;
    for (auto& s : c.targeted) {
        hs.push_back(std::make_unique<Targeted>(s.name, &log, s.claims));
        d.addTargetedHandler(hs.back().get(), s.priority, s.swallows);
    }
    // A standard handler takes part in all the rows. It shows up in the log just when no targeted
    // handler has both claimed and swallowed the touch.
    Standard std1("S", &log);
    d.addStandardHandler(&std1, 0);
    d.touchesBegan({{0, Vec2(1, 1)}});
    d.touchesMoved({{0, Vec2(2, 2)}});
    d.touchesEnded({{0, Vec2(3, 3)}});
    EXPECT_EQ(log, c.expected);
    // The dispatcher must have let go of the touch once it has ended.
    EXPECT_EQ(d.activeTouchCount(), 0u);
}

// Take "declinedTouchMovesOn": B at -5 is asked first and says no, so A at 0 is asked and claims.
// The move and the end then go to A alone, since a handler that declined hears no more of that
// touch. A swallows, so S stays silent.
INSTANTIATE_TEST_SUITE_P(
    Cases, DispatchTable,
    ::testing::Values(
        DispatchCase{"lowerNumberFirstAndSwallows",
                     {{"A", 0, true, true}, {"B", -1, true, true}},
                     {"B:began0", "B:moved0", "B:ended0"}},
        DispatchCase{"tieGoesToTheLastAdded",
                     {{"A", 0, true, true}, {"B", 0, true, true}},
                     {"B:began0", "B:moved0", "B:ended0"}},
        DispatchCase{"declinedTouchMovesOn",
                     {{"A", 0, true, true}, {"B", -5, true, false}},
                     {"B:began0", "A:began0", "A:moved0", "A:ended0"}},
        DispatchCase{"claimWithoutSwallowShares",
                     {{"A", 1, true, true}, {"B", 0, false, true}},
                     {"B:began0", "A:began0", "B:moved0", "A:moved0", "B:ended0", "A:ended0"}},
        DispatchCase{"nobodyClaimsSoStandardGetsIt",
                     {{"A", 0, true, false}, {"B", 1, true, false}},
                     {"A:began0", "B:began0", "S:began0", "S:moved0", "S:ended0"}},
        DispatchCase{"notSwallowedReachesStandard",
                     {{"A", 0, false, true}},
                     {"A:began0", "S:began0", "A:moved0", "S:moved0", "A:ended0", "S:ended0"}},
        DispatchCase{"noTargetedHandlers", {}, {"S:began0", "S:moved0", "S:ended0"}}),
    [](const ::testing::TestParamInfo<DispatchCase>& i) { return std::string(i.param.name); });

TEST(TouchDispatcher, SwallowedTouchesAreTakenOutOfTheStandardSet) {
    Log log;
    TouchDispatcher d;
    // Claims only touch 1.
    struct Picky : Targeted {
        using Targeted::Targeted;
        // Uses the base class for the log entry but ignores its answer, so the decision depends on
        // the touch id.
        bool onTouchBegan(Touch* x) override {
            Targeted::onTouchBegan(x);
            return x->getID() == 1;
        }
    } picky("P", &log);
    d.addTargetedHandler(&picky, 0, true);
    Standard s("S", &log);
    d.addStandardHandler(&s, 0);
    // Three fingers arrive in one event. The targeted handler is asked about them one at a time,
    // and the standard handler then gets what is left, 0 and 2, in a single call. The move is
    // split in the same way: 1 goes to P and 0 to S.
    d.touchesBegan({{0, Vec2()}, {1, Vec2()}, {2, Vec2()}});
    d.touchesMoved({{0, Vec2(1, 0)}, {1, Vec2(1, 0)}});
    d.touchesEnded({{0, Vec2()}, {1, Vec2()}, {2, Vec2()}});
    EXPECT_EQ(log, (Log{"P:began0", "P:began1", "P:began2", "S:began02", "P:moved1", "S:moved0", "P:ended1",
                        "S:ended02"}));
}

TEST(TouchDispatcher, StandardHandlersInPriorityOrder) {
    Log log;
    TouchDispatcher d;
    Standard a("A", &log), b("B", &log), c("C", &log);
    d.addStandardHandler(&a, 5);
    d.addStandardHandler(&b, -1);
    // C has the same priority as A but was added later, so it goes before A.
    d.addStandardHandler(&c, 5);
    d.touchesBegan({{3, Vec2()}});
    EXPECT_EQ(log, (Log{"B:began3", "C:began3", "A:began3"}));
    log.clear();
    // The priority changes while finger 3 is still down, and the end event already follows the new
    // order.
    d.setPriority(&a, -10);
    d.touchesEnded({{3, Vec2()}});
    EXPECT_EQ(log, (Log{"A:ended3", "B:ended3", "C:ended3"}));
}

TEST(TouchDispatcher, SetPriorityReordersTargetedHandlers) {
    Log log;
    TouchDispatcher d;
    Targeted a("A", &log), b("B", &log);
    d.addTargetedHandler(&a, 0, true);
    d.addTargetedHandler(&b, 1, true);
    // B starts behind A and is moved ahead of it. B claims and swallows, so an A in the log would
    // mean that the old order was still in use.
    d.setPriority(&b, -1);
    d.touchesBegan({{0, Vec2()}});
    EXPECT_EQ(log, (Log{"B:began0"}));
}

// Thousands of registrations, re-registrations and removals (a town registers one handler per
// road): the order stays lower priority first, the newest first among equals.
TEST(TouchDispatcher, ManyRegistrationsKeepTheDispatchOrder) {
    Log log;
    TouchDispatcher d;
    std::vector<std::unique_ptr<Targeted>> targeted;
    std::vector<std::unique_ptr<Standard>> standard;
    for (int i = 0; i < 400; ++i) {
        // The targeted handlers decline, so a single touch runs through all the registered ones
        // and the log shows the full order.
        targeted.push_back(std::make_unique<Targeted>("T" + std::to_string(i), &log, false));
        standard.push_back(std::make_unique<Standard>("S" + std::to_string(i), &log));
    }
    // A plain model of the dispatcher's lists, kept in step with the real calls. `seq` grows with
    // each registration and stands for how new an entry is.
    struct Expected {
        std::string name;
        int priority;
        int seq;
    };
    std::vector<Expected> expectT, expectS;
    int seq = 0;
    // Registering a handler again replaces its old entry and makes it the newest, so the model
    // removes the name before adding it with a fresh `seq`.
    auto add = [&](std::vector<Expected>& v, const std::string& name, int priority) {
        v.erase(std::remove_if(v.begin(), v.end(), [&](const Expected& e) { return e.name == name; }), v.end());
        v.push_back({name, priority, seq++});
    };
    // Does nothing for a name that is not listed. The random steps do remove handlers that are not
    // registered, and the dispatcher has to accept that too.
    auto drop = [&](std::vector<Expected>& v, const std::string& name) {
        v.erase(std::remove_if(v.begin(), v.end(), [&](const Expected& e) { return e.name == name; }), v.end());
    };
    // The seed is fixed, so a failure comes back the same way on the next run.
    std::mt19937 random(12);
    for (int step = 0; step < 3000; ++step) {
        int i = static_cast<int>(random() % 400);
        // Five priorities, -2 to 2, for 400 handlers of a kind, so ties are common and the
        // newest-first rule is put to work.
        int priority = static_cast<int>(random() % 5) - 2;
        switch (random() % 5) {
            case 0: case 1:
                d.addTargetedHandler(targeted[i].get(), priority, false);
                add(expectT, targeted[i]->name, priority);
                break;
            case 2:
                d.addStandardHandler(standard[i].get(), priority);
                add(expectS, standard[i]->name, priority);
                break;
            case 3:
                d.removeHandler(targeted[i].get());
                drop(expectT, targeted[i]->name);
                EXPECT_FALSE(d.hasHandler(targeted[i].get()));
                break;
            default:
                d.removeHandler(standard[i].get());
                drop(expectS, standard[i]->name);
                break;
        }
    }
    // Sorts a copy and leaves the model as it is. No two entries share a `seq`, so the order is
    // fully settled.
    auto order = [](std::vector<Expected> v) {
        std::stable_sort(v.begin(), v.end(), [](const Expected& a, const Expected& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.seq > b.seq;
        });
        return v;
    };
    Log expected;
    for (const auto& e : order(expectT)) expected.push_back(e.name + ":began0");
    for (const auto& e : order(expectS)) expected.push_back(e.name + ":began0");
    // Makes sure that the random steps left enough handlers of both kinds for the comparison to
    // mean something.
    ASSERT_GT(expectT.size(), 100u);
    ASSERT_GT(expectS.size(), 50u);
    d.touchesBegan({{0, Vec2()}});
    EXPECT_EQ(log, expected);

    // Each targeted handler removes the one after it while the touch is dispatched: every
    // second one is then skipped, and the list afterwards holds the others in the same order.
    const auto ordered = order(expectT);
    std::map<std::string, Targeted*> byName;
    for (auto& t : targeted) byName[t->name] = t.get();
    Log skipping;
    // For handlers T1, T2, T3, T4 in order, T1 removes T2 and T3 removes T4. T2 is gone before its
    // turn, so its own hook never runs and T3 survives. The last one has no follower and gets a
    // null `next`.
    for (size_t k = 0; k < ordered.size(); ++k) {
        Targeted* next = k + 1 < ordered.size() ? byName[ordered[k + 1].name] : nullptr;
        byName[ordered[k].name]->onBegan = [&d, next] { if (next) d.removeHandler(next); };
    }
    for (size_t k = 0; k < ordered.size(); k += 2) skipping.push_back(ordered[k].name + ":began1");
    // The standard handlers also log this touch, but they are not part of the skipping and would
    // get in the way of the comparison.
    auto targetedOnly = [&log] {
        Log out;
        for (const auto& line : log)
            if (line[0] == 'T') out.push_back(line);
        return out;
    };
    log.clear();
    // Uses a new touch id because finger 0 is still down; beginning it again would first close the
    // old touch.
    d.touchesBegan({{1, Vec2()}});
    EXPECT_EQ(targetedOnly(), skipping);
    // Without the hooks the next touch shows what the removals left in the list, with no further
    // changes under way.
    for (auto& t : targeted) t->onBegan = nullptr;
    log.clear();
    d.touchesBegan({{2, Vec2()}});
    Log kept;
    // Swaps the touch id at the end of the entry, so "T7:began1" becomes "T7:began2".
    for (const auto& e : skipping) kept.push_back(e.substr(0, e.size() - 1) + "2");
    EXPECT_EQ(targetedOnly(), kept);
}

TEST(TouchDispatcher, TouchKeepsItsLocations) {
    TouchDispatcher d;
    Vec2 start, prev, loc, delta;
    struct Watch : TargetedTouchHandler {
        std::function<void(Touch*)> f;
        // The handler has to claim the touch, or it would not be told about the moves.
        bool onTouchBegan(Touch*) override { return true; }
        void onTouchMoved(Touch* t) override { f(t); }
    } w;
    w.f = [&](Touch* t) {
        start = t->getStartLocation();
        prev = t->getPreviousLocation();
        loc = t->getLocation();
        delta = t->getDelta();
    };
    d.addTargetedHandler(&w, 0, true);
    d.touchesBegan({{0, Vec2(10, 10)}});
    d.touchesMoved({{0, Vec2(15, 12)}});
    d.touchesMoved({{0, Vec2(20, 20)}});
    // After two moves the start is still the first position, and the previous location is that of
    // the move before. The delta is measured from there and not from the start: (20, 20) - (15,
    // 12) = (5, 8).
    EXPECT_EQ(start, Vec2(10, 10));
    EXPECT_EQ(prev, Vec2(15, 12));
    EXPECT_EQ(loc, Vec2(20, 20));
    EXPECT_EQ(delta, Vec2(5, 8));
}

TEST(TouchDispatcher, HandlerRemovedDuringDispatchIsNotCalledAgain) {
    Log log;
    TouchDispatcher d;
    // A declines, so the touch would go on to B if A's hook did not remove B first.
    Targeted first("A", &log, false), second("B", &log);
    Standard s("S", &log);
    d.addTargetedHandler(&second, 1, true);
    d.addTargetedHandler(&first, 0, true);
    d.addStandardHandler(&s, 0);
    first.onBegan = [&] { d.removeHandler(&second); };
    d.touchesBegan({{0, Vec2()}});
    // B was registered when the dispatch began, yet it must not be called once it has been
    // removed: its owner may already have deleted it. The touch still goes on to the standard
    // handler.
    EXPECT_EQ(log, (Log{"A:began0", "S:began0"}));
    EXPECT_FALSE(d.hasHandler(&second));
    d.touchesEnded({{0, Vec2()}});
    EXPECT_EQ(log.back(), "S:ended0");
}

TEST(TouchDispatcher, ClaimerRemovedMidTouchGetsNothingMore) {
    Log log;
    TouchDispatcher d;
    Targeted a("A", &log);
    d.addTargetedHandler(&a, 0, true);
    d.touchesBegan({{0, Vec2()}});
    // A held the claim. After its removal it hears neither a move nor an end, and no cancel
    // either, so the log stays at one entry.
    d.removeHandler(&a);
    d.touchesMoved({{0, Vec2(1, 1)}});
    d.touchesEnded({{0, Vec2()}});
    EXPECT_EQ(log, (Log{"A:began0"}));
}

TEST(TouchDispatcher, HandlerDeletingItselfInItsCallback) {
    Log log;
    TouchDispatcher d;
    // The hardest case for the dispatcher: when the callback returns, the handler no longer
    // exists, so the dispatcher must not touch it again and still has to carry on with the next
    // claimer.
    struct SelfDestruct : TargetedTouchHandler {
        TouchDispatcher* d;
        Log* log;
        bool onTouchBegan(Touch*) override { return true; }
        void onTouchEnded(Touch*) override {
            log->push_back("gone");
            // Removal has to come before the delete, while the pointer is still good. After
            // `delete this` no member may be used, which is why the log entry is written first.
            d->removeHandler(this);
            delete this;
        }
    };
    // Made with `new` because the handler deletes itself; a local or an owning pointer would free
    // it a second time.
    auto* h = new SelfDestruct;
    h->d = &d;
    h->log = &log;
    Targeted after("B", &log, true);
    d.addTargetedHandler(&after, 0, false);
    d.addTargetedHandler(h, 0, false);  // added last: goes first
    d.touchesBegan({{0, Vec2()}});
    d.touchesEnded({{0, Vec2()}});
    // The self-deleting handler claims touch 0 without a log entry, so the list starts with B. At
    // the end it goes first, and B still gets its own end afterwards.
    EXPECT_EQ(log, (Log{"B:began0", "gone", "B:ended0"}));
}

TEST(TouchDispatcher, HandlerAddedDuringDispatchWaitsForTheNextTouch) {
    Log log;
    TouchDispatcher d;
    Targeted a("A", &log, false), late("L", &log);
    // A declines touch 0 and the new handler has a later priority, so a dispatch that read the
    // list live would reach L in the same pass.
    a.onBegan = [&] { d.addTargetedHandler(&late, 10, true); };
    d.addTargetedHandler(&a, 0, true);
    d.touchesBegan({{0, Vec2()}});
    EXPECT_EQ(log, (Log{"A:began0"}));
    d.touchesEnded({{0, Vec2()}});
    // The hook is cleared so that touch 1 does not register L a second time.
    a.onBegan = nullptr;
    d.touchesBegan({{1, Vec2()}});
    EXPECT_EQ(log, (Log{"A:began0", "A:began1", "L:began1"}));
}

TEST(TouchDispatcher, CancelAllAndRepeatedBegin) {
    Log log;
    TouchDispatcher d;
    Targeted a("A", &log);
    d.addTargetedHandler(&a, 0, true);
    d.touchesBegan({{0, Vec2()}, {1, Vec2()}});
    EXPECT_EQ(d.activeTouchCount(), 2u);
    d.touchesBegan({{1, Vec2(5, 5)}});  // finger 1 again without an end: the old one is closed
    d.cancelAll();
    EXPECT_EQ(d.activeTouchCount(), 0u);
    // The repeated begin for finger 1 first cancels the old touch and then begins a new one, so A
    // sees a matched pair. `cancelAll` then cancels the two touches still down, 0 before 1.
    EXPECT_EQ(log, (Log{"A:began0", "A:began1", "A:cancelled1", "A:began1", "A:cancelled0", "A:cancelled1"}));
    d.touchesMoved({{0, Vec2()}});  // unknown fingers are ignored
    d.touchesEnded({{0, Vec2()}});
    // The size is still 6, so the stray move and end reached nobody.
    EXPECT_EQ(log.size(), 6u);
}

TEST(TouchDispatcher, DisabledDispatchDeliversNothing) {
    Log log;
    TouchDispatcher d;
    Targeted a("A", &log);
    d.addTargetedHandler(&a, 0, true);
    d.setDispatchEnabled(false);
    d.touchesBegan({{0, Vec2()}});
    d.touchesEnded({{0, Vec2()}});
    EXPECT_TRUE(log.empty());
    // A touch that begins while dispatch is off is not even recorded, so it cannot turn up
    // half-way once dispatch is on again.
    EXPECT_EQ(d.activeTouchCount(), 0u);
}

TEST(TouchDispatcher, ATouchEndedWhileDisabledLeavesNoClaimBehind) {
    Log log;
    TouchDispatcher d;
    Targeted a("A", &log);
    Standard s("S", &log);
    d.addTargetedHandler(&a, 0, true);
    d.addStandardHandler(&s, 0);
    d.touchesBegan({{0, Vec2()}});
    d.setDispatchEnabled(false);
    // A is not told about this end, but the dispatcher still has to forget the touch and A's claim
    // on it.
    d.touchesEnded({{0, Vec2()}});
    d.setDispatchEnabled(true);
    a.claims = false;  // the next touch with the same finger id is not A's
    d.touchesBegan({{0, Vec2()}});
    d.touchesMoved({{0, Vec2(1, 1)}});
    d.touchesEnded({{0, Vec2()}});
    // If the old claim had survived, A would receive the second touch's move and end although it
    // declined that touch. It is asked once more, and the rest goes to S.
    EXPECT_EQ(log, (Log{"A:began0", "A:began0", "S:began0", "S:moved0", "S:ended0"}));
}

// Logs the bare name for the Back key and adds ":menu" for the Menu key. The hook runs after the
// entry, so a handler can remove itself while being called.
struct Keys : KeypadHandler {
    std::string name;
    Log* log;
    std::function<void()> onBack;
    Keys(std::string n, Log* l) : name(std::move(n)), log(l) {}
    void keyBackClicked() override {
        log->push_back(name);
        if (onBack) onBack();
    }
    void keyMenuClicked() override { log->push_back(name + ":menu"); }
};

TEST(TouchDispatcher, BackKeyGoesToTheNewestHandlerOnly) {
    Log log;
    TouchDispatcher d;
    Keys a("A", &log), b("B", &log), c("C", &log);
    d.dispatchBackKey();  // nobody listening: nothing happens
    d.addKeypadHandler(&a);
    d.addKeypadHandler(&b);
    d.addKeypadHandler(&c);
    d.dispatchBackKey();
    d.removeKeypadHandler(&c);
    d.dispatchBackKey();
    // Adding a handler that is already listed moves it to the newest place, so A is called ahead
    // of B, which is still registered.
    d.addKeypadHandler(&a);  // again: now the newest
    d.dispatchBackKey();
    d.dispatchMenuKey();
    // One entry per key press: a press is not passed on to older handlers. The Menu key follows
    // the same rule.
    EXPECT_EQ(log, (Log{"C", "B", "A", "A:menu"}));
}

TEST(TouchDispatcher, BackHandlerRemovingItselfIsCalledOnce) {
    Log log;
    TouchDispatcher d;
    Keys a("A", &log), b("B", &log);
    d.addKeypadHandler(&a);
    d.addKeypadHandler(&b);
    b.onBack = [&] { d.removeKeypadHandler(&b); };
    // The first press ends with B even though B takes itself out during the call; A must not be
    // reached by the same press. The second press then finds A as the newest.
    d.dispatchBackKey();
    d.dispatchBackKey();
    EXPECT_EQ(log, (Log{"B", "A"}));
}

// ------------------------------------------------------------ layers

class LayerTouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from a new director, so handlers and scenes left by an earlier test cannot
        // receive these touches.
        Director::destroyInstance();
        dir = Director::getInstance();
        scene = Scene::create();
        dir->runWithScene(scene);
        // A borrowed pointer that belongs to the director, good until `TearDown` destroys it.
        td = dir->getTouchDispatcher();
    }
    void TearDown() override {
        scene.reset();
        Director::destroyInstance();
    }
    // A full touch, begun and ended at one point, so no finger stays down between the steps of a
    // test.
    void tap(int id = 0) {
        td->touchesBegan({{id, Vec2(5, 5)}});
        td->touchesEnded({{id, Vec2(5, 5)}});
    }
    Director* dir = nullptr;
    Ptr<Scene> scene;
    TouchDispatcher* td = nullptr;
};

// Its log tells which way a touch came in: ":one" from the one-by-one calls and ":all" from the
// calls with a whole set. `claims` matters just for the first kind.
struct TouchLayer : Layer {
    std::string name;
    Log* log = nullptr;
    bool claims = true;
    bool onTouchBegan(Touch*) override {
        log->push_back(name + ":one");
        return claims;
    }
    void onTouchesBegan(const std::vector<Touch*>&) override { log->push_back(name + ":all"); }
    void keyBackClicked() override { log->push_back(name + ":back"); }
};

Ptr<TouchLayer> touchLayer(const std::string& name, Log* log) {
    auto l = make<TouchLayer>();
    l->name = name;
    l->log = log;
    return l;
}

// Enabling touch is a wish that takes effect while the layer is part of the running scene. The
// test goes through enabled but not added, added, taken off and, at the end, added but disabled.
TEST_F(LayerTouchTest, RegistrationFollowsTheRunningScene) {
    Log log;
    auto l = touchLayer("L", &log);
    l->setTouchEnabled(true);
    tap();
    EXPECT_TRUE(log.empty());  // not on the scene
    scene->addChild(l);
    tap();
    EXPECT_EQ(log, (Log{"L:all"}));  // all-at-once by default
    scene->removeChild(l, false);
    tap();
    // The log still has the single entry from before, so the layer stopped listening when it left
    // the scene.
    EXPECT_EQ(log.size(), 1u);
    scene->addChild(l);
    l->setTouchEnabled(false);
    tap();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(LayerTouchTest, OneByOneSwallowsByDefaultAndChildrenComeFirst) {
    Log log;
    auto parent = touchLayer("parent", &log);
    auto child = touchLayer("child", &log);
    auto under = touchLayer("under", &log);
    // The three layers start alike, one-by-one and swallowing by default. What decides between
    // them is their place in the tree and the priority set below.
    for (auto* l : {parent.get(), child.get(), under.get()}) {
        l->setTouchMode(Layer::TouchMode::OneByOne);
        l->setTouchEnabled(true);
    }
    // A larger number goes later, which puts this layer behind the other two whatever the order of
    // adding.
    under->setTouchPriority(1);
    parent->addChild(child);
    scene->addChild(under);
    scene->addChild(parent);
    tap();
    EXPECT_EQ(log, (Log{"child:one"}));

    log.clear();
    // Changed while the layer is registered, and it has to apply to the next touch. The parent
    // then gets the touch too and swallows it, so `under` stays silent.
    child->setSwallowsTouches(false);
    tap();
    EXPECT_EQ(log, (Log{"child:one", "parent:one"}));

    log.clear();
    // With the child sharing and the parent declining, the touch at last comes through to `under`.
    parent->claims = false;
    tap();
    EXPECT_EQ(log, (Log{"child:one", "parent:one", "under:one"}));

    log.clear();
    // The priority change moves a layer that is already registered. It claims and swallows, so the
    // other two are not asked.
    under->setTouchPriority(-1);  // a modal layer jumps ahead of everything
    tap();
    EXPECT_EQ(log, (Log{"under:one"}));
}

TEST_F(LayerTouchTest, ModeChangeWhileRegisteredMovesTheHandler) {
    Log log;
    auto l = touchLayer("L", &log);
    l->setTouchEnabled(true);
    scene->addChild(l);
    // The layer is already listening in the all-at-once way and changes over on the scene, without
    // being taken off and added again.
    l->setTouchMode(Layer::TouchMode::OneByOne);
    tap();
    EXPECT_EQ(log, (Log{"L:one"}));
}

TEST_F(LayerTouchTest, LayerRemovingItselfOnTouchAndDying) {
    Log log;
    struct Closer : TouchLayer {
        bool onTouchBegan(Touch* t) override {
            TouchLayer::onTouchBegan(t);
            // The callback goes on using `name` and `log` after this line, so something has to
            // keep the layer alive until the call returns.
            removeFromParent();  // the scene held the only reference
            log->push_back(name + ":still here");
            return true;
        }
    };
    auto back = touchLayer("back", &log);
    back->setTouchMode(Layer::TouchMode::OneByOne);
    back->setTouchEnabled(true);
    back->setTouchPriority(5);
    scene->addChild(back);
    {
        // The pointer lives in its own block, so after the block the scene is left as the one
        // owner and removing the layer really ends its life.
        auto c = make<Closer>();
        c->name = "closer";
        c->log = &log;
        c->setTouchMode(Layer::TouchMode::OneByOne);
        c->setTouchEnabled(true);
        // Lets the touch go on to the back layer, so the test also sees that the dispatch
        // continues after the first handler has vanished.
        c->setSwallowsTouches(false);
        scene->addChild(c);
    }
    // The dispatcher must not call into the closed layer again; only the back layer
    // should see the rest of this touch and later ones.
    td->touchesBegan({{0, Vec2()}});
    td->touchesEnded({{0, Vec2()}});
    tap(1);
    // The back layer logs one begin for touch 0 and one for touch 1; the ends leave no entry. A
    // second "closer" entry would mean a call into the dead layer.
    EXPECT_EQ(log, (Log{"closer:one", "closer:still here", "back:one", "back:one"}));
}

TEST_F(LayerTouchTest, KeypadFollowsTheScene) {
    Log log;
    auto a = touchLayer("a", &log);
    auto b = touchLayer("b", &log);
    // As with touches, the flag is set before the layer is on the scene and takes effect when it
    // is added.
    a->setKeypadEnabled(true);
    b->setKeypadEnabled(true);
    scene->addChild(a);
    scene->addChild(b);
    td->dispatchBackKey();
    scene->removeChild(b);
    td->dispatchBackKey();
    a->setKeypadEnabled(false);
    td->dispatchBackKey();
    // B was added last and gets the first press. With B gone the key falls to A, and once A is
    // disabled the third press reaches nobody.
    EXPECT_EQ(log, (Log{"b:back", "a:back"}));
}

}  // namespace

// The application groups what one event or one frame's timers do (the game commits their
// database writes together): every handler, timer and key must run inside such a unit, and
// the script hook after the update outside it, so that a dump taken there sees it all done.
TEST(WorkScope, EachEventAndEachFramesTimersRunAsOneUnit) {
    // `depth` goes up and down with the hooks and tells whether code runs inside a unit; `units`
    // just goes up and counts how many were opened.
    int depth = 0, units = 0;
    setWorkHooks([&] { ++depth, ++units; }, [&] { --depth; });
    Log log;
    // Adds the depth at the moment of the call: "@1" means inside exactly one unit, "@0" outside,
    // and "@2" would show units nested in each other.
    auto note = [&](const std::string& what) { log.push_back(what + "@" + std::to_string(depth)); };

    TouchDispatcher d;
    struct Noting : Targeted {
        std::function<void(const std::string&)> note;
        Noting(Log* l, std::function<void(const std::string&)> n) : Targeted("T", l), note(std::move(n)) {}
        // The comma first writes the note and then gives `true` as the answer. The claim is
        // needed, or the handler would not get the end of the touch.
        bool onTouchBegan(Touch*) override { return note("began"), true; }
        void onTouchEnded(Touch*) override { note("ended"); }
    } handler(&log, note);
    d.addTargetedHandler(&handler, 0, true);
    struct Back : KeypadHandler {
        std::function<void(const std::string&)> note;
        void keyBackClicked() override { note("back"); }
    } back;
    back.note = note;
    d.addKeypadHandler(&back);
    d.touchesBegan({{0, Vec2()}});
    d.touchesEnded({{0, Vec2()}});
    d.dispatchBackKey();

    Director::destroyInstance();
    Director* director = Director::getInstance();
    // Serves just by its address, as the target that the timer is registered for and later removed
    // with.
    int owner = 0;
    director->getScheduler()->schedule(&owner, "tick", [&](float) { note("timer"); }, 0, kRepeatForever, 0, false);
    director->afterUpdate = [&] { note("after"); };
    // Leaves out the units already opened by the touch and key events, so that the count below is
    // about the frame alone.
    const int before = units;
    director->stepFrame(false);
    // The callbacks and work hooks refer to locals of this test, so they have to be taken out
    // before it returns; a later event would otherwise call into variables that are gone.
    director->afterUpdate = nullptr;
    director->getScheduler()->unscheduleAllForTarget(&owner);
    d.removeKeypadHandler(&back);
    setWorkHooks(nullptr, nullptr);
    Director::destroyInstance();

    // The timer runs at depth 1 and the hook after the update at 0, so the frame's unit is closed
    // before `afterUpdate` is called.
    EXPECT_EQ(log, (Log{"began@1", "ended@1", "back@1", "timer@1", "after@0"}));
    EXPECT_EQ(units - before, 1) << "one unit for the whole frame";
    // Back at zero, so each unit that was opened has also been closed.
    EXPECT_EQ(depth, 0);
}
