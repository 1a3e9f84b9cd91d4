#pragma once
// Global scheduler: keyed timers per target, per-frame updates, and a thread-safe queue of
// work posted from other threads that runs on the game thread at the start of the next frame.
// Adding or removing timers from inside a timer callback is safe.
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "eng/Node.h"

namespace eng {

class Scheduler {
public:
    Scheduler();
    ~Scheduler();

    // interval 0 fires every frame. With a delay the first run happens once `delay` has
    // elapsed and the next ones every `interval`; without one the first run comes after
    // `interval`. `repeat` counts the extra runs (kRepeatForever for no end).
    void schedule(void* target, const std::string& key, const TimerFn& fn, float interval,
                  unsigned repeat, float delay, bool paused);
    void unschedule(void* target, const std::string& key);
    void unscheduleAllForTarget(void* target);
    bool isScheduled(void* target, const std::string& key) const;
    void scheduleUpdate(void* target, const TimerFn& fn, bool paused);
    void unscheduleUpdate(void* target);
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Thread-safe: `fn` runs on the game thread at the start of the next update().
    void performInGameThread(std::function<void()> fn);

    // Runs posted work, per-frame updates, then the timers, for one frame of `dt` seconds.
    // dt is a double so that frames of exactly 1/60 s add up to whole seconds.
    void update(double dt);

    // Time scale for everything this scheduler runs (1 = normal).
    void setTimeScale(float s) { timeScale_ = s; }

private:
    struct Timer;
    struct Updater;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::vector<std::shared_ptr<Updater>> updaters_;
    std::map<void*, bool> paused_;
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    float timeScale_ = 1;
    bool updating_ = false;
};

}  // namespace eng
