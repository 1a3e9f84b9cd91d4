#include "eng/Director.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "eng/Action.h"
#include "eng/Layer.h"
#include "eng/Renderer.h"
#include "eng/Scheduler.h"
#include "eng/Sprite.h"
#include "eng/TMXTiledMap.h"
#include "eng/Touch.h"
#include "eng/Widgets.h"
#include "eng/WorkScope.h"

namespace eng {

namespace {
Director* g_director = nullptr;

uint8_t mul8(uint8_t a, uint8_t b) { return static_cast<uint8_t>((unsigned(a) * unsigned(b) + 127) / 255); }

// A fingerprint of what one frame of the scene draws, walked as Node::visit walks it: for
// each node that draws, in drawing order, where it lands, how it is tinted and what it shows.
// Nodes that only hold others (plain nodes, layers, scenes) add nothing of their own: their
// moves and tints reach the screen through their children's entries.
// A tile layer's cells change through setTileGID, which no one is told of: each layer's cells
// as they were last seen, and a count of the times they were found changed. Comparing with
// the copy is far cheaper than hashing a whole map's cells every frame.
class TileCells {
public:
    uint64_t versionOf(const TMXLayer* layer) {
        Copy& c = copies_[layer];
        c.pass = pass_;
        if (c.cells != layer->cells) {
            c.cells = layer->cells;
            ++c.version;
        }
        return c.version;
    }
    // After a walk: layers not met in it are gone or hidden, and their copies are dropped.
    void endPass() {
        for (auto it = copies_.begin(); it != copies_.end();)
            it = it->second.pass == pass_ ? std::next(it) : copies_.erase(it);
        ++pass_;
    }

private:
    struct Copy {
        std::vector<uint32_t> cells;
        uint64_t version = 0;
        unsigned long pass = 0;
    };
    std::unordered_map<const TMXLayer*, Copy> copies_;
    unsigned long pass_ = 0;
};

class DrawFingerprint {
public:
    DrawFingerprint(Size screen, TileCells& tiles) : screen_(0, 0, screen.width, screen.height), tiles_(tiles) {}
    uint64_t value() const { return h_; }

    void visit(const Node* n, const AffineTransform& parentToWorld, uint8_t parentOpacity, const Color3B& parentColor) {
        if (!n->isVisible()) return;
        const AffineTransform world = parentToWorld.concat(n->getNodeToParentTransform());
        const uint8_t op = mul8(n->getOpacity(), parentOpacity);
        const Color3B& c = n->getColor();
        const Color3B col(mul8(c.r, parentColor.r), mul8(c.g, parentColor.g), mul8(c.b, parentColor.b));
        const uint8_t childOp = n->isCascadeOpacityEnabled() ? op : 255;
        const Color3B childCol = n->isCascadeColorEnabled() ? col : Color3B::WHITE;
        const auto& kids = n->getChildren();
        size_t i = 0;
        for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) visit(kids[i].get(), world, childOp, childCol);
        self(n, world, op, col);
        for (; i < kids.size(); ++i) visit(kids[i].get(), world, childOp, childCol);
    }

private:
    void mix(uint64_t v) {
        // splitmix64's finaliser over a running sum: order matters, so a reorder shows.
        h_ ^= v + 0x9e3779b97f4a7c15ull + (h_ << 6) + (h_ >> 2);
        h_ *= 0xbf58476d1ce4e5b9ull;
        h_ ^= h_ >> 31;
    }
    void mix(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        mix(uint64_t(bits));
    }
    void mix(const void* p) { mix(uint64_t(reinterpret_cast<uintptr_t>(p))); }
    void mix(const std::string& s) { mix(uint64_t(std::hash<std::string>{}(s))); }
    void mix(const Size& s) {
        mix(s.width);
        mix(s.height);
    }
    void mix(const Rect& r) {
        mix(r.origin.x);
        mix(r.origin.y);
        mix(r.size);
    }
    void mix(const AffineTransform& t) {
        for (float f : {t.a, t.b, t.c, t.d, t.tx, t.ty}) mix(f);
    }
    void tint(uint8_t op, const Color3B& col) {
        mix(uint64_t(op) | uint64_t(col.r) << 8 | uint64_t(col.g) << 16 | uint64_t(col.b) << 24);
    }
    void frame(const SpriteFrame* f) {
        mix(f);
        if (!f) return;
        mix(f->getTexture());
        mix(f->getRect());
        mix(f->getOriginalSize());
        mix(f->getOffset().x);
        mix(f->getOffset().y);
        mix(uint64_t(f->isRotated()));
    }
    void common(const Node* n, const AffineTransform& world, uint8_t op, const Color3B& col) {
        mix(n);
        mix(world);
        mix(n->getContentSize());
        tint(op, col);
    }

    // What the fingerprint reads of a node depends only on its class: found once per class.
    enum class Kind { Holder, Sprite, Label, Scale9, Progress, Tiles, Other };
    struct KindOf {
        Kind kind;
        bool exact;  // the engine's class itself, so a static cast is right
    };
    static KindOf kindOf(const Node* n) {
        static std::unordered_map<const void*, KindOf> known;
        const std::type_info& type = typeid(*n);
        auto it = known.find(&type);
        if (it != known.end()) return it->second;
        KindOf k{Kind::Other, false};
        if (type == typeid(Node) || type == typeid(Layer) || type == typeid(Scene))
            k = {Kind::Holder, true};
        else if (dynamic_cast<const Sprite*>(n))
            k = {Kind::Sprite, type == typeid(Sprite)};
        else if (dynamic_cast<const Label*>(n))
            k = {Kind::Label, type == typeid(Label)};
        else if (dynamic_cast<const Scale9Sprite*>(n))
            k = {Kind::Scale9, type == typeid(Scale9Sprite)};
        else if (dynamic_cast<const ProgressTimer*>(n))
            k = {Kind::Progress, type == typeid(ProgressTimer)};
        else if (dynamic_cast<const TMXLayer*>(n))
            k = {Kind::Tiles, type == typeid(TMXLayer)};
        known.emplace(&type, k);
        return k;
    }
    template <class T>
    static const T* as(const Node* n, bool exact) {
        return exact ? static_cast<const T*>(n) : dynamic_cast<const T*>(n);
    }

    void self(const Node* n, const AffineTransform& world, uint8_t op, const Color3B& col) {
        const KindOf k = kindOf(n);
        switch (k.kind) {
            case Kind::Holder: return;
            case Kind::Sprite: sprite(as<Sprite>(n, k.exact), world, op, col); return;
            default: break;
        }
        common(n, world, op, col);
        switch (k.kind) {
            case Kind::Label: {
                const Label* l = as<Label>(n, k.exact);
                mix(l->getString());
                mix(l->getFontName());
                mix(l->getFontSize());
                mix(l->getContentSize());
                break;
            }
            case Kind::Scale9: frame(as<Scale9Sprite>(n, k.exact)->getSpriteFrame()); break;
            case Kind::Progress: {
                const ProgressTimer* pt = as<ProgressTimer>(n, k.exact);
                mix(pt->getPercentage());
                mix(uint64_t(pt->getType()));
                if (const Sprite* inner = pt->getSprite()) {
                    frame(inner->getSpriteFrame());
                    mix(uint64_t(inner->isFlippedX()) | uint64_t(inner->isFlippedY()) << 1);
                }
                break;
            }
            case Kind::Tiles: mix(tiles_.versionOf(as<TMXLayer>(n, k.exact))); break;
            default:
                // Anything else (the game's own nodes, buttons, clipping layers) counts by
                // where it is, its size and its tint, which is all the engine can see of it.
                break;
        }
    }

    void sprite(const Sprite* sp, const AffineTransform& world, uint8_t op, const Color3B& col) {
        const SpriteFrame* f = sp->getSpriteFrame();
        if (!f || !f->getTexture() || op == 0) {
            mix(uint64_t(1));  // draws nothing, as Sprite::draw
            return;
        }
        // The quad Sprite::draw sends: a trimmed frame inside its untrimmed area.
        const Rect& rect = f->getRect();
        const Size orig = f->getOriginalSize(), size = sp->getContentSize();
        float dx = (orig.width - rect.size.width) / 2 + f->getOffset().x;
        float dy = (orig.height - rect.size.height) / 2 + f->getOffset().y;
        if (sp->isFlippedX()) dx = orig.width - dx - rect.size.width;
        if (sp->isFlippedY()) dy = orig.height - dy - rect.size.height;
        const float kx = orig.width > 0 ? size.width / orig.width : 1;
        const float ky = orig.height > 0 ? size.height / orig.height : 1;
        const Rect quad = world.applyRect(Rect(dx * kx, dy * ky, rect.size.width * kx, rect.size.height * ky));
        // Wholly off the output it shows nothing, wherever it moves there. (Edges that
        // only touch count as on it: linear filtering may bleed a pixel.)
        if (quad.getMaxX() < screen_.getMinX() - 1 || quad.getMinX() > screen_.getMaxX() + 1 ||
            quad.getMaxY() < screen_.getMinY() - 1 || quad.getMinY() > screen_.getMaxY() + 1) {
            mix(uint64_t(2));
            return;
        }
        common(sp, world, op, col);
        frame(f);
        mix(uint64_t(sp->isFlippedX()) | uint64_t(sp->isFlippedY()) << 1);
    }

    Rect screen_;
    TileCells& tiles_;
    uint64_t h_ = 0xcbf29ce484222325ull;
};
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
    redrawAsked_ = true;
}

void Director::setDesignResolutionSize(float w, float h) {
    design_ = Size(w, h);
    if (renderer_) {
        renderer_ = std::make_unique<Renderer>(backend_->renderDevice(), design_);
        Size px = backend_->pixelSize();
        renderer_->setOutputSize(int(px.width), int(px.height));
    }
    redrawAsked_ = true;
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
    redrawAsked_ = true;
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
    ++presents_;
    // Drawn from outside drawIfChanged (a screenshot): the next one draws again.
    shownValid_ = false;
}

bool Director::drawIfChanged() {
    if (!renderer_) return false;
    static TileCells tiles;
    DrawFingerprint fp(design_, tiles);
    if (scene_) fp.visit(scene_, AffineTransform::identity(), 255, Color3B::WHITE);
    tiles.endPass();
    if (!redrawAlways_ && !redrawAsked_ && shownValid_ && fp.value() == shown_) return false;
    redrawAsked_ = false;
    drawScene();
    shown_ = fp.value();
    shownValid_ = true;
    return true;
}

void Director::pumpInput() {
    if (!backend_) return;
    auto toDesign = [this](Vec2 px) { return renderer_ ? renderer_->pixelsToDesign(px) : px; };
    TouchDispatcher* td = touchDispatcher_.get();
    // Whatever input does shows on the next frame, even where the scene cannot tell.
    bool* redraw = &redrawAsked_;
    InputSink sink;
    sink.touchBegan = [=](int id, Vec2 px) {
        *redraw = true;
        td->touchesBegan({{id, toDesign(px)}});
    };
    sink.touchMoved = [=](int id, Vec2 px) {
        *redraw = true;
        td->touchesMoved({{id, toDesign(px)}});
    };
    sink.touchEnded = [=](int id, Vec2 px) {
        *redraw = true;
        td->touchesEnded({{id, toDesign(px)}});
    };
    sink.zoom = [=, this](Vec2 px, float factor) {
        *redraw = true;
        if (onZoom) onZoom(toDesign(px), factor);
    };
    sink.backKey = [=] {
        *redraw = true;
        td->dispatchBackKey();
    };
    sink.quit = [this] { quit_ = true; };
    sink.resized = [this](int w, int h) {
        redrawAsked_ = true;
        if (renderer_) renderer_->setOutputSize(w, h);
    };
    sink.exposed = [this] { redrawAsked_ = true; };
    sink.focus = [this, td](bool focused) {
        redrawAsked_ = true;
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
    double pending = 0;  // game time owed: wall time not yet stepped as frames
    auto catchUp = [&] {
        const auto now = clock::now();
        pending += std::chrono::duration<double>(now - last).count();
        last = now;
        if (pending > 0.25) pending = 0.25;  // after a stall, catch up a little, not all
    };
    // A frame due this soon is stepped now: sleeping so little overshoots it anyway.
    const double early = 0.00025;
    while (!quit_) {
        releaseHeldObjects();  // what the last turn's input or frames let go of
        pumpInput();
        if (quit_) break;
        if (!backend_->paceFrames()) {
            // Headless: as fast as the machine goes, one drawn frame per turn.
            stepFrame(true);
            continue;
        }
        catchUp();
        if (!animating_) {
            pending = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            continue;
        }
        bool stepped = false;
        while (pending + early >= interval_ && animating_) {
            stepFrame(false);
            pending -= interval_;
            stepped = true;
        }
        // A frame that would look as the one on screen is neither drawn nor presented: the
        // window keeps showing it.
        if (stepped && drawIfChanged()) catchUp();  // drawing (and a vsync wait) took time
        // Sleep to the next frame's time, not a little less: no turn spins.
        const double wait = interval_ - pending;
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
}

}  // namespace eng
