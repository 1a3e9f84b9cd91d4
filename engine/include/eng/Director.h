#pragma once
// Runs the one scene: fixed 1/60 s frames, the design area stretched over the output
// (exact fit), the scheduler, actions, touch dispatch and drawing.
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
    void setClearColor(Color4B c) { clear_ = c; }

    void runWithScene(Scene* scene);
    Scene* getRunningScene() const { return scene_; }

    // Stops and restarts the frame loop (background and foreground): while stopped,
    // frames neither update nor draw.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // One frame of exactly getAnimationInterval() seconds. Draws only when `draw` is true.
    void stepFrame(bool draw);
    void drawScene();
    // Real-time loop for the window: polls input, steps, draws, paces; returns on quit.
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
    Color4B clear_{0, 0, 0, 255};
    std::vector<Ptr<Ref>> afterFrame_;
};

// Director::releaseAfterFrame on the director there is. Without one (the game is being torn
// down) no frame will end, and the reference is dropped at once.
void releaseAfterFrame(Ref* object);

}  // namespace eng
