#include "eng/Touch.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "eng/Ref.h"
#include "eng/WorkScope.h"
#include "CallbackHold.h"

namespace eng {

namespace {

struct TargetedEntry {
    TargetedTouchHandler* h = nullptr;
    int priority = 0;
    bool swallows = false;
    unsigned order = 0;
    bool removed = false;
    std::set<int> claimed;  // ids of the touches this handler took in onTouchBegan
};

struct StandardEntry {
    StandardTouchHandler* h = nullptr;
    int priority = 0;
    unsigned order = 0;
    bool removed = false;
};

struct KeypadEntry {
    KeypadHandler* h = nullptr;
    bool removed = false;
};

// Offered in rising priority; at equal priority the handler added last comes first. The lists
// are kept the other way round (highest priority first, oldest first among equals), so that a
// new entry, the newest, goes at the end of its priority's run: the map's pieces, thousands of
// them at one priority, then shift only the few handlers of lower numbers behind them.
template <class E>
bool storedBefore(const E* a, const E* b) {
    return a->priority != b->priority ? a->priority > b->priority : a->order < b->order;
}

template <class E>
void sortEntries(std::vector<std::shared_ptr<E>>& v) {
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return storedBefore(a.get(), b.get()); });
}

// Puts a new entry (the newest, so last among equal priorities as stored) where sorting
// would, without sorting again: towns register thousands of handlers while they load.
template <class E>
void insertSorted(std::vector<std::shared_ptr<E>>& v, std::shared_ptr<E> e) {
    auto at = std::upper_bound(v.begin(), v.end(), e->priority,
                               [](int p, const std::shared_ptr<E>& x) { return p > x->priority; });
    v.insert(at, std::move(e));
}

// Where an entry sits: the list stays sorted as stored and orders are unique, so a binary
// search finds it without walking the list.
template <class E>
typename std::vector<std::shared_ptr<E>>::iterator findSorted(std::vector<std::shared_ptr<E>>& v, const E* e) {
    auto at = std::lower_bound(v.begin(), v.end(), e,
                               [](const std::shared_ptr<E>& x, const E* y) { return storedBefore(x.get(), y); });
    return at != v.end() && at->get() == e ? at : v.end();
}

enum class Phase { Began, Moved, Ended, Cancelled };

// A handler that is also a node (a layer) stays alive through its own callback, and to the
// end of the frame when that callback removes it from the scene.
template <class H>
CallbackHold keepAlive(H* h) {
    Ref* r = dynamic_cast<Ref*>(h);
    if (r && r->getReferenceCount() > 0) return CallbackHold(r);
    return CallbackHold();
}

}  // namespace

struct TouchDispatcher::Impl {
    // Entries are shared so that a dispatch walking a snapshot survives removals; the
    // `removed` flag stops any call after a handler is gone.
    std::vector<std::shared_ptr<TargetedEntry>> targeted;
    std::vector<std::shared_ptr<StandardEntry>> standard;
    std::vector<std::shared_ptr<KeypadEntry>> keypad;
    // Handler to its entry: a town registers a handler per road, and each registration first
    // removes the handler's old one; scanning the lists for it made loading quadratic.
    std::unordered_map<const void*, TargetedEntry*> targetedIndex;
    std::unordered_map<const void*, StandardEntry*> standardIndex;
    std::map<int, std::unique_ptr<Touch>> touches;
    unsigned nextOrder = 0;

    void dispatch(Phase phase, const std::vector<Touch*>& input);
    void finish(bool enabled, Phase phase, const std::vector<std::pair<int, Vec2>>& input);
};

TouchDispatcher::TouchDispatcher() : impl_(std::make_unique<Impl>()) {}
TouchDispatcher::~TouchDispatcher() = default;

void TouchDispatcher::addTargetedHandler(TargetedTouchHandler* h, int priority, bool swallowsTouches) {
    if (!h) return;
    removeHandler(h);
    auto e = std::make_shared<TargetedEntry>();
    e->h = h;
    e->priority = priority;
    e->swallows = swallowsTouches;
    e->order = impl_->nextOrder++;
    impl_->targetedIndex[static_cast<const void*>(h)] = e.get();
    insertSorted(impl_->targeted, std::move(e));
}

void TouchDispatcher::addStandardHandler(StandardTouchHandler* h, int priority) {
    if (!h) return;
    removeHandler(h);
    auto e = std::make_shared<StandardEntry>();
    e->h = h;
    e->priority = priority;
    e->order = impl_->nextOrder++;
    impl_->standardIndex[static_cast<const void*>(h)] = e.get();
    insertSorted(impl_->standard, std::move(e));
}

namespace {
template <class E>
void removeIndexed(std::vector<std::shared_ptr<E>>& v, std::unordered_map<const void*, E*>& index, const void* h) {
    auto found = index.find(h);
    if (found == index.end()) return;
    E* e = found->second;
    index.erase(found);
    e->removed = true;
    auto at = findSorted(v, e);
    if (at != v.end()) v.erase(at);
}

template <class E>
bool reprioritise(std::vector<std::shared_ptr<E>>& v, const std::unordered_map<const void*, E*>& index,
                  const void* h, int priority) {
    auto found = index.find(h);
    if (found == index.end()) return false;
    found->second->priority = priority;
    sortEntries(v);
    return true;
}
}  // namespace

void TouchDispatcher::removeHandler(const void* h) {
    if (!h) return;
    removeIndexed(impl_->targeted, impl_->targetedIndex, h);
    removeIndexed(impl_->standard, impl_->standardIndex, h);
}

void TouchDispatcher::setPriority(const void* h, int priority) {
    reprioritise(impl_->targeted, impl_->targetedIndex, h, priority);
    reprioritise(impl_->standard, impl_->standardIndex, h, priority);
}

bool TouchDispatcher::hasHandler(const void* h) const {
    return impl_->targetedIndex.count(h) > 0 || impl_->standardIndex.count(h) > 0;
}

// ---------------------------------------------------------------- keypad

void TouchDispatcher::addKeypadHandler(KeypadHandler* h) {
    if (!h) return;
    removeKeypadHandler(h);  // adding again makes it the newest
    auto e = std::make_shared<KeypadEntry>();
    e->h = h;
    impl_->keypad.push_back(e);
}

void TouchDispatcher::removeKeypadHandler(KeypadHandler* h) {
    auto& k = impl_->keypad;
    for (auto it = k.begin(); it != k.end();) {
        if ((*it)->h == h) {
            (*it)->removed = true;
            it = k.erase(it);
        } else {
            ++it;
        }
    }
}

void TouchDispatcher::dispatchBackKey() {
    if (!enabled_ || impl_->keypad.empty()) return;
    std::shared_ptr<KeypadEntry> top = impl_->keypad.back();
    CallbackHold keep = keepAlive(top->h);
    WorkScope unit;
    top->h->keyBackClicked();
}

void TouchDispatcher::dispatchMenuKey() {
    if (!enabled_ || impl_->keypad.empty()) return;
    std::shared_ptr<KeypadEntry> top = impl_->keypad.back();
    CallbackHold keep = keepAlive(top->h);
    WorkScope unit;
    top->h->keyMenuClicked();
}

// ---------------------------------------------------------------- touches

void TouchDispatcher::Impl::dispatch(Phase phase, const std::vector<Touch*>& input) {
    WorkScope unit;  // what one event does, the application may group
    std::vector<Touch*> rest = input;  // what standard handlers will see
    if (!targeted.empty()) {
        auto handlers = targeted;  // snapshot
        for (Touch* touch : input) {
            int id = touch->getID();
            // Stored last first (see storedBefore).
            for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
                auto& e = *it;
                if (e->removed) continue;
                CallbackHold keep = keepAlive(e->h);
                bool claimed = false;
                if (phase == Phase::Began) {
                    e->claimed.erase(id);  // a finger id is reused by the next touch
                    claimed = e->h->onTouchBegan(touch);
                    if (claimed && !e->removed) e->claimed.insert(id);
                } else if (e->claimed.count(id)) {
                    claimed = true;
                    if (phase != Phase::Moved) e->claimed.erase(id);
                    if (phase == Phase::Moved)
                        e->h->onTouchMoved(touch);
                    else if (phase == Phase::Ended)
                        e->h->onTouchEnded(touch);
                    else
                        e->h->onTouchCancelled(touch);
                }
                if (claimed && e->swallows) {
                    rest.erase(std::remove(rest.begin(), rest.end(), touch), rest.end());
                    break;
                }
            }
        }
    }
    if (rest.empty() || standard.empty()) return;
    auto handlers = standard;
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        auto& e = *it;
        if (e->removed) continue;
        CallbackHold keep = keepAlive(e->h);
        switch (phase) {
            case Phase::Began: e->h->onTouchesBegan(rest); break;
            case Phase::Moved: e->h->onTouchesMoved(rest); break;
            case Phase::Ended: e->h->onTouchesEnded(rest); break;
            case Phase::Cancelled: e->h->onTouchesCancelled(rest); break;
        }
    }
}

void TouchDispatcher::touchesBegan(const std::vector<std::pair<int, Vec2>>& touches) {
    if (!enabled_) return;
    // A finger that begins again without having ended is closed first.
    std::vector<std::pair<int, Vec2>> stale;
    for (auto& [id, p] : touches)
        if (impl_->touches.count(id)) stale.emplace_back(id, impl_->touches[id]->getLocation());
    if (!stale.empty()) touchesCancelled(stale);

    std::vector<Touch*> list;
    for (auto& [id, p] : touches) {
        auto& slot = impl_->touches[id];
        if (slot) continue;  // same id twice in one event
        slot = std::make_unique<Touch>(id, p);
        list.push_back(slot.get());
    }
    if (!list.empty()) impl_->dispatch(Phase::Began, list);
}

void TouchDispatcher::touchesMoved(const std::vector<std::pair<int, Vec2>>& touches) {
    if (!enabled_) return;
    std::vector<Touch*> list;
    for (auto& [id, p] : touches) {
        auto it = impl_->touches.find(id);
        if (it == impl_->touches.end()) continue;
        it->second->moveTo(p);
        if (std::find(list.begin(), list.end(), it->second.get()) == list.end()) list.push_back(it->second.get());
    }
    if (!list.empty()) impl_->dispatch(Phase::Moved, list);
}

void TouchDispatcher::touchesEnded(const std::vector<std::pair<int, Vec2>>& touches) {
    impl_->finish(enabled_, Phase::Ended, touches);
}

void TouchDispatcher::touchesCancelled(const std::vector<std::pair<int, Vec2>>& touches) {
    impl_->finish(enabled_, Phase::Cancelled, touches);
}

void TouchDispatcher::Impl::finish(bool enabled, Phase phase, const std::vector<std::pair<int, Vec2>>& input) {
    // Out of the table now, but alive until the handlers have seen them end.
    std::vector<std::unique_ptr<Touch>> ending;
    std::vector<Touch*> list;
    for (auto& [id, p] : input) {
        auto it = touches.find(id);
        if (it == touches.end()) continue;
        it->second->moveTo(p);
        list.push_back(it->second.get());
        ending.push_back(std::move(it->second));
        touches.erase(it);
    }
    if (enabled) {
        if (!list.empty()) dispatch(phase, list);
        return;
    }
    // Ended unseen: no handler may keep routing this id to itself.
    for (auto& e : targeted)
        for (auto* t : list) e->claimed.erase(t->getID());
}

void TouchDispatcher::cancelAll() {
    std::vector<std::pair<int, Vec2>> all;
    for (auto& [id, t] : impl_->touches) all.emplace_back(id, t->getLocation());
    if (!all.empty()) touchesCancelled(all);
}

size_t TouchDispatcher::activeTouchCount() const { return impl_->touches.size(); }

}  // namespace eng
