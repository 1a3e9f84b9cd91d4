// Nodes removed from inside their own callbacks stay alive until the frame is over, and are
// released when it is.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "eng/Action.h"
#include "eng/Director.h"
#include "eng/Touch.h"
#include "eng/Widgets.h"

using namespace eng;

namespace {

// Counts its own destruction; takes touches one by one when enabled.
template <class Base>
struct Counted : Base {
    // Has to be set before the object can die, because the destructor writes through it without a
    // check; `counted` does so right after making the node.
    int* destroyed = nullptr;
    std::function<bool()> onBegan;  // runs in onTouchBegan; claims the touch when true
    std::function<void()> onUpdate;
    ~Counted() override { ++*destroyed; }
    // A set `onBegan` replaces the base class's handling altogether; without one a CountedButton
    // still reacts to touches as a button.
    bool onTouchBegan(Touch* t) override {
        if (onBegan) return onBegan();
        return Base::onTouchBegan(t);
    }
    // Runs per frame only after `scheduleUpdate`, and does not pass the call on to the base class.
    void update(float) override {
        if (onUpdate) onUpdate();
    }
};
using CountedLayer = Counted<Layer>;
using CountedButton = Counted<ControlButton>;

const Vec2 kTapAt(50, 50);

class DeferredRelease : public SceneFixture {
public:
    // The returned Ptr owns the node together with the parent. A case that wants the scene to be
    // the last owner has to let this Ptr go before the frame runs.
    template <class T>
    Ptr<T> counted(Node* parent) {
        auto n = make<T>();
        n->destroyed = &destroyed;
        parent->addChild(n.get());
        return n;
    }
    // A button covering the tap point, firing `up` on touch-up inside.
    Ptr<CountedButton> button(Node* parent, std::function<void(ControlButton*)> up) {
        auto b = counted<CountedButton>(parent);
        b->setPreferredSize(Size(100, 100));
        b->setPosition(kTapAt);
        b->setTouchUpInside(std::move(up));
        return b;
    }

protected:
    // Both halves use touch id 0 and the same point, so the dispatcher sees one finger going down
    // and up on the spot, which a button takes as a touch-up inside.
    void tap() {
        TouchDispatcher* td = dir->getTouchDispatcher();
        td->touchesBegan({{0, kTapAt}});
        td->touchesEnded({{0, kTapAt}});
    }
    // One frame, tapping after its update when `withTap` (where scripted input comes in).
    // Returns how many counted objects were destroyed when the frame's work was done.
    int frame(bool withTap) {
        // Stays -1 if the hook never runs, which no expected count matches.
        int seen = -1;
        // The count is read inside the hook, after the tap's handlers have returned but before
        // `stepFrame` ends. That is what separates objects destroyed during the frame from those
        // released at its end.
        dir->afterUpdate = [&] {
            if (withTap) tap();
            seen = destroyed;
        };
        dir->stepFrame(false);
        // The hook refers to locals of this call, so it must not outlive it.
        dir->afterUpdate = nullptr;
        return seen;
    }

    int destroyed = 0;
};

struct SelfRemovalCase {
    const char* name;
    bool tap;  // whether a tap in the frame sets it off
    int goneAtOnce;  // objects that nothing held, which go as they are removed
    // Arranges for the object to leave the scene from inside one of its own callbacks; the
    // fixture holds no reference to what it makes. Returns how many objects will go.
    std::function<int(DeferredRelease&, Node* scene)> arrange;
};

// Found by gtest when a case fails, so the report shows the name instead of the raw bytes of the
// struct.
void PrintTo(const SelfRemovalCase& c, std::ostream* os) { *os << c.name; }

class SelfRemoval : public DeferredRelease, public ::testing::WithParamInterface<SelfRemovalCase> {
public:
    // The Ptr from `counted` is a temporary: it keeps the layer alive while `how` sets it up and
    // is gone when the statement ends, leaving the scene as the owner.
    static int arrangeLayer(DeferredRelease& f, Node* scene, const std::function<void(CountedLayer*)>& how) {
        how(f.counted<CountedLayer>(scene).get());
        return 1;
    }
};

std::vector<SelfRemovalCase> selfRemovalCases() {
    return {
        {"TimerRemovesItsNode", false, 0,
         [](DeferredRelease& f, Node* scene) {
             return SelfRemoval::arrangeLayer(f, scene, [](CountedLayer* n) {
                 // The callback holds a plain pointer. A Ptr here would make the node own itself
                 // through its own timer and hide an early release.
                 n->scheduleOnce([n](float) { n->removeFromParent(); }, 0, "bye");
             });
         }},
        {"UpdateRemovesItsNode", false, 0,
         [](DeferredRelease& f, Node* scene) {
             return SelfRemoval::arrangeLayer(f, scene, [](CountedLayer* n) {
                 n->onUpdate = [n] { n->removeFromParent(); };
                 n->scheduleUpdate();
             });
         }},
        {"CallbackActionRemovesItsNode", false, 0,
         [](DeferredRelease& f, Node* scene) {
             return SelfRemoval::arrangeLayer(f, scene, [](CountedLayer* n) {
                 // With a zero delay the sequence reaches the callback in the one frame the test
                 // steps.
                 n->runAction(Sequence::create(DelayTime::create(0), CallFunc::create([n] { n->removeFromParent(); })));
             });
         }},
        {"RemoveSelfAction", false, 0,
         [](DeferredRelease& f, Node* scene) {
             return SelfRemoval::arrangeLayer(f, scene, [](CountedLayer* n) { n->runAction(RemoveSelf::create()); });
         }},
        {"LayerRemovesItselfOnTouchBegan", true, 0,
         [](DeferredRelease& f, Node* scene) {
             return SelfRemoval::arrangeLayer(f, scene, [](CountedLayer* n) {
                 n->setTouchMode(Layer::TouchMode::OneByOne);
                 n->setTouchEnabled(true);
                 // Claims the touch after leaving the scene, so the dispatcher goes on working
                 // with a layer its parent has already let go.
                 n->onBegan = [n] {
                     n->removeFromParent();
                     return true;
                 };
             });
         }},
        {"ButtonRemovesItselfOnTouchUp", true, 0,
         [](DeferredRelease& f, Node* scene) {
             // The returned Ptr is dropped at once, so the scene alone owns the button when its
             // handler runs.
             f.button(scene, [](ControlButton* self) { self->removeFromParent(); });
             return 1;
         }},
        {"ButtonClosesItsPopupHeldToTheFrameEnd", true, 0,
         [](DeferredRelease& f, Node* scene) {
             CountedLayer* popup = f.counted<CountedLayer>(scene).get();
             f.button(popup, [popup](ControlButton*) {
                 // The hold comes before the removal: the scene is the popup's last owner, and
                 // after `removeFromParent` the pointer could already be dead.
                 releaseAfterFrame(popup);
                 popup->removeFromParent();
             });
             return 2;
         }},
        // The popup goes at once; the button, whose handler is running, lives to the end.
        {"ButtonClosesItsPopupWithoutHoldingIt", true, 1,
         [](DeferredRelease& f, Node* scene) {
             CountedLayer* popup = f.counted<CountedLayer>(scene).get();
             f.button(popup, [popup](ControlButton*) { popup->removeFromParent(); });
             // Popup and button both count. One is gone when `frame` takes its reading and the
             // second follows at the end of the frame, so the test sees 1 and then 2.
             return 2;
         }},
        {"MenuItemRemovesItsMenu", true, 0,
         [](DeferredRelease& f, Node* scene) {
             auto menu = f.counted<Counted<Menu>>(scene);
             // The handler gets a plain pointer; the local Ptr ends with this function and leaves
             // the menu to the scene.
             Menu* m = menu.get();
             auto item = MenuItemImage::create("", "", [m](Node*) {
                 releaseAfterFrame(m);
                 m->removeFromParent();
             });
             // Sized and placed by hand so that the tap lands on it. The item is not a counted
             // type, so only the menu adds to the number returned.
             item->setContentSize(Size(100, 100));
             item->setPosition(kTapAt);
             m->addChild(item.get());
             return 1;
         }},
    };
}

TEST_P(SelfRemoval, AliveUntilTheFrameEndsAndReleasedAfter) {
    const SelfRemovalCase& c = GetParam();
    const int going = c.arrange(*this, scene.get());
    ASSERT_EQ(destroyed, 0);
    // One child in each case, since a popup's button hangs under the popup and not under the
    // scene.
    ASSERT_EQ(scene->getChildrenCount(), 1u);

    const int duringFrame = frame(c.tap);
    // Without this check a callback that never fired could be mistaken for one whose object was
    // kept alive.
    EXPECT_EQ(scene->getChildrenCount(), 0u) << "the callback did not run";
    EXPECT_EQ(duringFrame, c.goneAtOnce);
    EXPECT_EQ(destroyed, going);

    // A further frame gives a release that was queued twice the chance to show.
    frame(false);
    EXPECT_EQ(destroyed, going) << "released twice or not at all";
}

INSTANTIATE_TEST_SUITE_P(Callbacks, SelfRemoval, ::testing::ValuesIn(selfRemovalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeferredRelease, ATapBetweenFramesIsHeldUntilTheNextFrameEnds) {
    CountedLayer* popup = counted<CountedLayer>(scene.get()).get();
    button(popup, [popup](ControlButton*) {
        releaseAfterFrame(popup);
        popup->removeFromParent();
    });
    // No frame is running here, so the hold has to wait for the next one.
    tap();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(destroyed, 0);
    // `frame` reads the count in the after-update hook, so 0 here and 2 below place the release of
    // popup and button between that hook and the return of `stepFrame`.
    EXPECT_EQ(frame(false), 0) << "held through the next frame's update";
    EXPECT_EQ(destroyed, 2);
}

TEST_F(DeferredRelease, AHandlerClosingSeveralLevelsKeepsThemAllToTheFrameEnd) {
    // A button in a popup on a panel closes the popup, then the panel under it.
    auto outer = counted<CountedLayer>(scene.get());
    CountedLayer* o = outer.get();
    CountedLayer* popup = counted<CountedLayer>(o).get();
    button(popup, [o, popup](ControlButton*) {
        releaseAfterFrame(popup);
        popup->removeFromParent();
        // The panel needs its own hold: the one on the popup does nothing for the panel, which the
        // scene alone owns by now.
        releaseAfterFrame(o);
        o->removeFromParent();
    });
    // Drops the test's own reference, which would otherwise keep the panel alive past the frame
    // and hide a missing hold.
    outer.reset();
    EXPECT_EQ(frame(true), 0);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(destroyed, 3);
}

TEST_F(DeferredRelease, HeldObjectStillOwnedElsewhereOnlyLosesTheHold) {
    auto node = counted<CountedLayer>(scene.get());
    // Measured rather than written as a number, so the test does not depend on how many references
    // the scene and the Ptr make up.
    const int owners = node->getReferenceCount();
    releaseAfterFrame(node.get());
    // Holding twice takes two references, and the frame end has to give back both: owners + 2,
    // then owners again.
    releaseAfterFrame(node.get());
    EXPECT_EQ(node->getReferenceCount(), owners + 2);
    frame(false);
    EXPECT_EQ(node->getReferenceCount(), owners);
    EXPECT_EQ(destroyed, 0);
}

TEST_F(DeferredRelease, ReleasedWhileTheDirectorIsStillWholeWhenItGoes) {
    struct Watcher : CountedLayer {
        bool* directorThere = nullptr;
        // Runs before the Counted destructor and records whether the director could still be
        // reached at that moment.
        ~Watcher() override { *directorThere = Director::hasInstance(); }
    };
    bool directorThere = false;
    auto w = counted<Watcher>(scene.get());
    w->directorThere = &directorThere;
    releaseAfterFrame(w.get());
    w->removeFromParent();
    // With the scene's and the test's references gone, the hold is the last one.
    w.reset();
    EXPECT_EQ(destroyed, 0);
    scene.reset();
    // No frame was stepped since the hold was taken, so the director itself has to give it back on
    // its way out, while `hasInstance` still answers true.
    Director::destroyInstance();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(directorThere);
}

TEST(DeferredReleaseWithoutDirector, DropsTheReferenceAtOnce) {
    // An earlier test in the same process may have left a director behind.
    Director::destroyInstance();
    struct Gone : Ref {
        int* destroyed = nullptr;
        ~Gone() override { ++*destroyed; }
    };
    int destroyed = 0;
    auto* n = new Gone;
    n->destroyed = &destroyed;
    // With no frame to wait for, the object goes during the call. The last check makes sure that
    // asking for the release does not bring a director into being.
    releaseAfterFrame(n);  // the only reference
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(Director::hasInstance());
}

}  // namespace
