#pragma once
// Runs the one scene: fixed 1/60 s frames, the design area stretched over the output
// (exact fit), the scheduler, actions, touch dispatch and drawing. The window loop steps
// every frame but draws and presents only frames that differ from the one on screen.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <vector>

#include "eng/Backend.h"
#include "eng/Ref.h"
#include "eng/Types.h"

namespace eng {

class Scene;
class Scheduler;
class ActionManager;
class TouchDispatcher;
class Renderer;

class Director {
public:
    static Director* getInstance();
    // Tears down the scene and the backend (tests use it between cases).
    static void destroyInstance();
    // Whether the director exists, without creating it (node destructors ask this).
    static bool hasInstance();

    void setBackend(std::unique_ptr<Backend> backend);
    Backend* getBackend() const { return backend_.get(); }
    Renderer* getRenderer() const { return renderer_.get(); }
    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    TouchDispatcher* getTouchDispatcher() const { return touchDispatcher_.get(); }

    void setDesignResolutionSize(float w, float h);  // exact fit
    Size getVisibleSize() const { return design_; }
    Size getWinSize() const { return design_; }
    Size getWinSizeInPixels() const;
    Vec2 getVisibleOrigin() const { return {}; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool) {}
    void setClearColor(Color4B c) {
        clear_ = c;
        redrawAsked_ = true;
    }

    void runWithScene(Scene* scene);
    Scene* getRunningScene() const { return scene_; }

    // Stops and restarts the frame loop (background and foreground): while stopped,
    // frames neither update nor draw.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // One frame of exactly getAnimationInterval() seconds. Draws only when `draw` is true.
    void stepFrame(bool draw);
    // Draws the scene and presents it, whatever changed.
    void drawScene();
    // Draws and presents the scene only when what it would draw differs from what the last
    // drawIfChanged presented: a drawing node added, removed, moved, shown, hidden, tinted,
    // faded, given another picture, frame or text, or a redraw asked for (input, the output
    // resized or exposed, setNeedsRedraw). Sprites wholly off the output do not count.
    // True when it drew.
    bool drawIfChanged();
    // For a change the scene's nodes do not show (pixels of a picture replaced in place, a
    // property without a getter): the next drawIfChanged draws.
    void setNeedsRedraw() { redrawAsked_ = true; }
    // Makes drawIfChanged draw every time, as the window did before it compared frames
    // (SMOKESTACK_REDRAW=always in the desktop build, for measuring and as a way out).
    void setRedrawEveryFrame(bool always) { redrawAlways_ = always; }
    // Frames presented by drawScene, through any caller.
    unsigned long getPresentCount() const { return presents_; }
    // Real-time loop for the window: polls input, steps the frames due, draws them when they
    // changed (drawIfChanged), sleeps to the next frame's time; returns on quit. A backend
    // that does not pace frames (headless) steps and draws one frame per turn, every turn.
    void mainLoop();
    void end() { quit_ = true; }
    bool isQuitting() const { return quit_; }

    // Holds `object` until the frame under way is over: its update, the input it handles
    // and its drawing. For an object removed from inside its own callback (a button closing
    // its popup, a timer removing its node), which must outlive the call that removed it.
    // Game thread only. Outside a frame (a test dispatching touches by hand) the object is
    // held until the end of the next one.
    void releaseAfterFrame(Ptr<Ref> object);

    unsigned long getFrameCount() const { return frames_; }
    // Game time in seconds: frames stepped × interval.
    double getTotalTime() const { return frames_ * interval_; }

    // Hooks the application sets: background/foreground, and quit (window closed).
    std::function<void()> onEnterBackground, onEnterForeground;
    // Pinch zoom from the wheel, about a design point; the game decides what zooms.
    std::function<void(Vec2 designPoint, float factor)> onZoom;
    // Every frame after update, before drawing (the script runner hooks in here).
    std::function<void()> afterUpdate;

private:
    Director();
    ~Director();
    void pumpInput();
    void releaseHeldObjects();

    std::unique_ptr<Backend> backend_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<TouchDispatcher> touchDispatcher_;
    Scene* scene_ = nullptr;  // retained
    Size design_{1280, 720};
    double interval_ = 1.0 / 60.0;
    bool animating_ = true;
    bool quit_ = false;
    unsigned long frames_ = 0;
    unsigned long presents_ = 0;
    Color4B clear_{0, 0, 0, 255};
    // What the last drawIfChanged presented, as a fingerprint of the scene's drawing.
    uint64_t shown_ = 0;
    bool shownValid_ = false;
    bool redrawAsked_ = true;
    bool redrawAlways_ = false;
    std::vector<Ptr<Ref>> afterFrame_;
};

// Director::releaseAfterFrame on the director there is. Without one (the game is being torn
// down) no frame will end, and the reference is dropped at once.
void releaseAfterFrame(Ref* object);

}  // namespace eng
