/*
 * Runs callbacks for targets that are known by address alone: one updater per target that runs
 * each frame, timers told apart by target and key, and work posted through a mutex-guarded queue.
 * Each update scales the time step, empties the queue, then runs the updaters and after them the
 * timers. The paused_ map holds one entry per known target and gates both lists. While an update
 * is running, removal just marks an entry dead, so that the loops can go on indexing the lists;
 * the outermost update erases the dead ones at its end.
 */
#include "eng/Scheduler.h"

#include <algorithm>

namespace eng {

namespace {
// Accumulated time counts as having reached an interval within this much.
constexpr double kEpsilon = 1e-6;
}  // namespace

// elapsed first counts towards the delay and afterwards towards the interval. repeat is the number
// of runs after the first, so repeat 2 gives three runs and repeat 0 gives one.
struct Scheduler::Timer {
    void* target = nullptr;
    std::string key;
    TimerFn fn;
    double interval = 0;
    unsigned repeat = kRepeatForever;
    double delay = 0;
    double elapsed = 0;
    unsigned runs = 0;
    bool useDelay = false;
    bool dead = false;
};

struct Scheduler::Updater {
    void* target = nullptr;
    TimerFn fn;
    bool dead = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::schedule(void* target, const std::string& key, const TimerFn& fn, float interval, unsigned repeat,
                         float delay, bool paused) {
    // Returning this early leaves a timer already running under the key untouched.
    if (!fn) return;
    paused_.emplace(target, paused);  // a known target keeps its state
    // Scheduling a key again replaces the old timer; a new object (rather than a reset)
    // lets a callback re-arm its own key safely.
    for (auto& t : timers_)
        if (!t->dead && t->target == target && t->key == key) t->dead = true;
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->key = key;
    t->fn = fn;
    // Zero, negative and not-a-number intervals all end up as 0, which update() takes as "run
    // every frame".
    t->interval = interval > 0 ? interval : 0;
    t->repeat = repeat;
    t->delay = delay > 0 ? delay : 0;
    t->useDelay = delay > 0;
    timers_.push_back(std::move(t));
    // Erasing during an update would shift the entries its loops still have to visit.
    if (!updating_)
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](auto& x) { return x->dead; }), timers_.end());
}

void Scheduler::unschedule(void* target, const std::string& key) {
    bool any = false;
    for (auto& t : timers_)
        if (!t->dead && t->target == target && t->key == key) t->dead = any = true;
    if (any && !updating_)
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](auto& x) { return x->dead; }), timers_.end());
}

void Scheduler::unscheduleAllForTarget(void* target) {
    // The entry goes too, so the next schedule call decides afresh whether the target is paused.
    // Removing single timers or the updater keeps it.
    auto it = paused_.find(target);
    if (it == paused_.end()) return;  // never scheduled anything
    paused_.erase(it);
    for (auto& t : timers_)
        if (t->target == target) t->dead = true;
    for (auto& u : updaters_)
        if (u->target == target) u->dead = true;
    if (!updating_) {
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](auto& x) { return x->dead; }), timers_.end());
        updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(), [](auto& x) { return x->dead; }),
                        updaters_.end());
    }
}

bool Scheduler::isScheduled(void* target, const std::string& key) const {
    for (auto& t : timers_)
        if (!t->dead && t->target == target && t->key == key) return true;
    return false;
}

void Scheduler::scheduleUpdate(void* target, const TimerFn& fn, bool paused) {
    if (!fn) return;
    paused_.emplace(target, paused);
    for (auto& u : updaters_)
        if (!u->dead && u->target == target) u->dead = true;
    auto u = std::make_shared<Updater>();
    u->target = target;
    u->fn = fn;
    updaters_.push_back(std::move(u));
    if (!updating_)
        updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(), [](auto& x) { return x->dead; }),
                        updaters_.end());
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto& u : updaters_)
        if (u->target == target) u->dead = true;
    if (!updating_)
        updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(), [](auto& x) { return x->dead; }),
                        updaters_.end());
}

void Scheduler::pauseTarget(void* target) {
    // A target that was never scheduled has no entry, so pausing it is not remembered for later.
    auto it = paused_.find(target);
    if (it != paused_.end()) it->second = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = paused_.find(target);
    if (it != paused_.end()) it->second = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    auto it = paused_.find(target);
    return it != paused_.end() && it->second;
}

void Scheduler::performInGameThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(fn));
}

void Scheduler::update(double dt) {
    dt *= timeScale_;

    // Work posted while this runs waits for the next frame.
    std::vector<std::function<void()>> work;
    {
        // The lock covers just the swap. Running the work under it would deadlock as soon as a
        // callback posted more, since std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(postedMutex_);
        work.swap(posted_);
    }
    for (auto& fn : work) fn();

    // A callback may call update() again; the inner call must not erase entries the outer loops
    // still index.
    bool outer = !updating_;
    updating_ = true;

    // Only entries present when the frame starts run in it; the shared_ptr copies keep an
    // entry (and its callback) alive even if it is removed from inside its own call.
    size_t n = updaters_.size();
    // Indexes, not iterators: a callback that schedules something may make the vector reallocate.
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<Updater> u = updaters_[i];
        if (u->dead || isTargetPaused(u->target)) continue;
        u->fn(float(dt));
    }

    n = timers_.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<Timer> t = timers_[i];
        if (t->dead || isTargetPaused(t->target)) continue;
        auto fire = [&](double arg) {
            t->fn(float(arg));
            // A callback that removed or replaced its own timer ends here, without the run being
            // counted.
            if (t->dead) return;
            ++t->runs;
            if (t->repeat != kRepeatForever && t->runs > t->repeat) t->dead = true;
        };
        // Paused timers were skipped above, so their time stands still.
        t->elapsed += dt;
        if (t->useDelay) {
            if (t->elapsed + kEpsilon < t->delay) continue;
            // The first run gets the whole wait, and what is left over counts towards the
            // interval. With delay 1 and steps of 0.4 it fires at 1.2, is passed 1.2 and keeps
            // 0.2.
            double arg = t->elapsed;
            t->elapsed -= t->delay;
            t->useDelay = false;
            fire(arg);
        } else if (t->interval == 0) {
            t->elapsed = 0;
            fire(dt);
        } else {
            // A long frame catches up with several runs: a step of 0.35 at interval 0.1 fires
            // three times with 0.1 and keeps 0.05.
            while (!t->dead && t->elapsed + kEpsilon >= t->interval) {
                t->elapsed -= t->interval;
                fire(t->interval);
            }
        }
    }

    if (outer) {
        updating_ = false;
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](auto& x) { return x->dead; }), timers_.end());
        updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(), [](auto& x) { return x->dead; }),
                        updaters_.end());
    }
}

}  // namespace eng
