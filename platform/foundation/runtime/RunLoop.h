#pragma once
// The main thread's run loop: timers, delayed performs, injected events and work dispatched
// from any thread, all delivered on the main thread in one order (fire date, then order of
// scheduling). Tests drive it by hand (runUntilIdle, advance); the application blocks in run().
//
// One turn of the loop handles one item; at the end of each turn the end-of-event callbacks run
// (the undo manager closes its per-event group there). When nothing is due, the idle observers
// run (the idle notification queue posts there), then the end-of-event callbacks.
//
// Thread rules: dispatch(), dispatchMain() and quit() may be called from any thread; everything
// else belongs to the main thread (the process's first thread, the one that runs main()).
//
// Readable sources: a descriptor (a listening socket, a connection) whose handler runs on the
// main thread when it can be read. One turn handles one ready source, after the timers due; a
// handler must take what is readable (or remove its source), or the loop comes back to it.
// While sources exist, run() waits on them and on a wake-up descriptor instead of sleeping
// on its condition variable alone.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/foundation/runtime/Timer.h"

namespace platform {

class RunLoop {
public:
    static RunLoop& main();
    static bool isMainThread();

    // --- any thread ---
    // Queues `fn` to run on the main loop at its next turn (FIFO among dispatched work). With
    // `usesModel` it is a model item, as a posted event is: it runs under the model lock, and
    // waits while a job holds it (work a job hands to the main loop runs after the job).
    void dispatch(std::function<void()> fn, bool usesModel = false);
    // Makes run() return after the current turn.
    void quit();
    // Whether quit() was asked and no run() has returned for it yet.
    bool isQuitRequested();

    // --- main thread ---
    void addTimer(const std::shared_ptr<Timer>& timer);
    // Runs `fn` after `delay` seconds; invalidate the returned timer to cancel it.
    std::shared_ptr<Timer> performAfterDelay(double delay, std::function<void()> fn, const void* owner = nullptr);
    // Cancels every pending delayed perform (and timer) tagged with `owner`.
    void cancelPerforms(const void* owner);
    // Injects an event (a touch, a key): it runs in order with the timers due at the same time.
    // By default it touches the model, so the loop holds the model lock around it.
    void postEvent(std::function<void()> fn, bool usesModel = true);

    // Runs every item due now and all dispatched work, then the idle point; the clock does not
    // move. Returns when nothing is due (items waiting for the model lock stay queued).
    void runUntilIdle();
    // Moves the (settable) clock forward by `seconds`, stopping at each fire date on the way so
    // that timers fire in order at their own dates; the clock ends at now + seconds. Fire dates
    // within a microsecond past the end count as reached (steps that sum to a date, despite rounding).
    void advance(double seconds);
    // Blocks, handling items as they fall due, until quit(). With setQuitWhenIdle, returns at the
    // first idle point at which no activity (a background job) is pending. A pinned clock moves
    // with the real time spent waiting.
    void run();
    void setQuitWhenIdle(bool quitWhenIdle) { quitWhenIdle_ = quitWhenIdle; }

    // Handles the first due item, if any (without the idle point). Returns whether it did.
    bool runOnce();
    // The earliest fire date among queued items, if any.
    std::optional<double> nextFireDate() const;
    // Queued items (timers, performs, events) plus dispatched work not yet handled.
    std::size_t pendingCount() const;

    using SourceId = std::uint64_t;
    // Calls `fn` on the main thread whenever `fd` can be read, has hung up or failed. The loop
    // never reads or closes the descriptor itself.
    SourceId addReadableSource(int fd, std::function<void()> fn);
    // The handler is not called again, also when the source was ready in this turn.
    void removeReadableSource(SourceId id);

    using ObserverId = std::uint64_t;
    ObserverId addIdleObserver(std::function<void()> fn);
    void removeIdleObserver(ObserverId id);
    // Runs once, at the end of the current turn (or of the next one when called between turns).
    void atEndOfEvent(std::function<void()> fn);

    // Work in flight elsewhere (a background job) that run() in quit-when-idle mode waits for.
    // Any thread.
    void beginActivity();
    void endActivity();
    int activityCount() const { return activities_.load(); }

    // Bumped by every reset, so long-lived helpers know to register their observers again.
    std::uint64_t generation() const { return generation_; }

private:
    RunLoop();
    friend class Timer;
    struct Key {
        double date;
        std::uint64_t sequence;
        bool operator<(const Key& o) const { return date != o.date ? date < o.date : sequence < o.sequence; }
    };

    void schedule(Timer& timer);
    void unschedule(Timer& timer);
    void fireTimer(const std::shared_ptr<Timer>& timer);
    void transferDispatched();
    bool hasDueWork() const;
    void runIdlePoint();
    void endOfEvent();
    void reset();
    // Runs the handler of one source that can be read now; whether there was one.
    bool runReadySource();
    // run()'s wait while sources exist: on them and on the wake-up descriptor.
    void waitOnSources(std::optional<double> wait);
    void wakeSources();  // dispatchMutex_ held

    std::map<Key, std::shared_ptr<Timer>> queue_;
    std::uint64_t nextSequence_ = 1;
    std::vector<std::pair<ObserverId, std::function<void()>>> idleObservers_;
    ObserverId nextObserverId_ = 1;
    std::vector<std::function<void()>> endOfEvent_;
    bool quitWhenIdle_ = false;
    std::uint64_t generation_ = 1;

    mutable std::mutex dispatchMutex_;
    std::condition_variable wake_;
    struct Dispatched {
        std::function<void()> fn;
        bool usesModel;
    };
    std::deque<Dispatched> dispatched_;
    bool quit_ = false;  // guarded by dispatchMutex_
    std::atomic<int> activities_{0};

    struct Source {
        SourceId id;
        int fd;
        std::shared_ptr<std::function<void()>> fn;
    };
    std::vector<Source> sources_;
    SourceId nextSourceId_ = 1;
    int wakeFd_ = -1;           // an eventfd, made with the first source
    bool pollWaiting_ = false;  // guarded by dispatchMutex_: run() is waiting in poll()
};

// Queues `fn` on the main run loop from any thread (RunLoop::dispatch).
void dispatchMain(std::function<void()> fn, bool usesModel = false);

}  // namespace platform
