#include "eng/Director.h"

#include <chrono>
#include <thread>

#include "eng/Action.h"
#include "eng/Layer.h"
#include "eng/Renderer.h"
#include "eng/Scheduler.h"
#include "eng/Touch.h"
#include "eng/WorkScope.h"

namespace eng {

namespace {
Director* g_director = nullptr;
}  // namespace

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

void Director::destroyInstance() {
    if (!g_director) return;
    Director* d = g_director;
    // The scene goes first, while its nodes can still unregister from a whole director.
    d->runWithScene(nullptr);
    while (!d->afterFrame_.empty()) d->releaseHeldObjects();
    // Anything released from here on (callbacks holding nodes, say) must not reach back
    // into a director that is half torn down.
    g_director = nullptr;
    delete d;
}

bool Director::hasInstance() { return g_director != nullptr; }

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      touchDispatcher_(std::make_unique<TouchDispatcher>()) {}

Director::~Director() {
    renderer_.reset();
    backend_.reset();
}

void Director::setBackend(std::unique_ptr<Backend> backend) {
    renderer_.reset();
    backend_ = std::move(backend);
    if (backend_ && backend_->renderDevice()) {
        renderer_ = std::make_unique<Renderer>(backend_->renderDevice(), design_);
        Size px = backend_->pixelSize();
        renderer_->setOutputSize(int(px.width), int(px.height));
    }
}

void Director::setDesignResolutionSize(float w, float h) {
    design_ = Size(w, h);
    if (renderer_) {
        renderer_ = std::make_unique<Renderer>(backend_->renderDevice(), design_);
        Size px = backend_->pixelSize();
        renderer_->setOutputSize(int(px.width), int(px.height));
    }
}

Size Director::getWinSizeInPixels() const {
    if (!renderer_) return design_;
    return Size(float(renderer_->outputWidth()), float(renderer_->outputHeight()));
}

void Director::runWithScene(Scene* scene) {
    if (scene == scene_) return;
    if (scene) scene->retain();
    if (scene_) {
        Scene* old = scene_;
        scene_ = nullptr;
        if (old->isRunning()) old->onExit();
        old->cleanup();
        old->release();
    }
    scene_ = scene;
    if (scene_) {
        scene_->onEnter();
        scene_->onEnterTransitionDidFinish();
    }
}

void Director::stepFrame(bool draw) {
    if (!animating_) {
        releaseHeldObjects();
        return;
    }
    ++frames_;  // so a callback of this frame sees its own frame number and game time
    {
        WorkScope unit;  // the frame's timers and actions are one unit of work
        scheduler_->update(interval_);
        actionManager_->update(float(interval_));
    }
    if (afterUpdate) afterUpdate();
    if (draw) drawScene();
    releaseHeldObjects();
}

void Director::releaseAfterFrame(Ptr<Ref> object) {
    if (object) afterFrame_.push_back(std::move(object));
}

void Director::releaseHeldObjects() {
    // A destructor may hand over more objects; those wait for the next frame's end.
    std::vector<Ptr<Ref>> held;
    held.swap(afterFrame_);
    held.clear();
}

void releaseAfterFrame(Ref* object) {
    Ptr<Ref> hold(object);
    if (Director::hasInstance()) Director::getInstance()->releaseAfterFrame(std::move(hold));
}

void Director::drawScene() {
    if (!renderer_) return;
    renderer_->beginFrame(clear_);
    if (scene_) {
        Ptr<Scene> keep(scene_);
        scene_->visit(*renderer_, AffineTransform::identity(), 255, Color3B::WHITE);
    }
    renderer_->endFrame();
    if (backend_) backend_->present();
}

void Director::pumpInput() {
    if (!backend_) return;
    auto toDesign = [this](Vec2 px) { return renderer_ ? renderer_->pixelsToDesign(px) : px; };
    TouchDispatcher* td = touchDispatcher_.get();
    InputSink sink;
    sink.touchBegan = [=](int id, Vec2 px) { td->touchesBegan({{id, toDesign(px)}}); };
    sink.touchMoved = [=](int id, Vec2 px) { td->touchesMoved({{id, toDesign(px)}}); };
    sink.touchEnded = [=](int id, Vec2 px) { td->touchesEnded({{id, toDesign(px)}}); };
    sink.zoom = [=, this](Vec2 px, float factor) {
        if (onZoom) onZoom(toDesign(px), factor);
    };
    sink.backKey = [td] { td->dispatchBackKey(); };
    sink.quit = [this] { quit_ = true; };
    sink.resized = [this](int w, int h) {
        if (renderer_) renderer_->setOutputSize(w, h);
    };
    sink.focus = [this, td](bool focused) {
        if (!focused) {
            // Fingers lifted while away would otherwise stay down for ever.
            td->cancelAll();
            if (onEnterBackground) onEnterBackground();
        } else if (onEnterForeground) {
            onEnterForeground();
        }
    };
    backend_->pollEvents(sink);
}

void Director::mainLoop() {
    if (!backend_) return;
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    double pending = 0;
    while (!quit_) {
        releaseHeldObjects();  // what the last turn's input or frames let go of
        pumpInput();
        if (quit_) break;
        if (!backend_->paceFrames()) {
            // Headless: as fast as the machine goes, one drawn frame per turn.
            stepFrame(true);
            continue;
        }
        auto now = clock::now();
        pending += std::chrono::duration<double>(now - last).count();
        last = now;
        if (pending > 0.25) pending = 0.25;  // after a stall, catch up a little, not all
        if (!animating_) {
            pending = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            continue;
        }
        bool stepped = false;
        while (pending + 1e-9 >= interval_ && animating_) {
            stepFrame(false);
            pending -= interval_;
            stepped = true;
        }
        if (stepped) drawScene();
        double wait = interval_ - pending;
        if (wait > 0.001) std::this_thread::sleep_for(std::chrono::duration<double>(wait - 0.0005));
    }
}

}  // namespace eng
