/*
 * Keeps timers in a map ordered by fire date and sequence number, and wraps delayed performs,
 * posted events and dispatched functions in one-shot timers, so that fireTimer() runs them all.
 * dispatch() only appends to a deque; runOnce() moves that deque into the queue at the start of a
 * turn and tries the readable sources when no timer could run. runUntilIdle() repeats turns and
 * idle points; advance() wraps it in clock steps and run() in real waiting. State shared between
 * threads is the deque, the quit and poll flags, under dispatchMutex_, and the atomic activity
 * count.
 */
#include "platform/foundation/runtime/RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/foundation/time/Clock.h"
#include "platform/foundation/runtime/ModelLock.h"
#include "platform/foundation/runtime/Reset.h"

namespace platform {
namespace {

// Static initialisation runs on the process's main thread, before main().
const std::thread::id gMainThread = std::this_thread::get_id();

// How long run() waits before trying again for items stalled on the model lock.
constexpr double kModelRetry = 0.05;
// The shortest period of a repeating timer, so that a zero interval cannot spin the loop.
constexpr double kMinimumInterval = 0.0001;
// advance() fires timers this close past its target, so that steps summing to a fire date
// (0.65 + 0.05 against 0.7) reach it despite rounding.
constexpr double kAdvanceSlack = 1e-6;

}  // namespace

RunLoop::RunLoop() = default;

RunLoop& RunLoop::main() {
    static RunLoop* loop = [] {
        // The reset clears this object instead of replacing it, so references from main() stay
        // good across resets.
        auto* made = new RunLoop();  // lives for the whole process; reset clears it
        registerReset("platform.RunLoop", [made] { made->reset(); });
        return made;
    }();
    return *loop;
}

bool RunLoop::isMainThread() {
    return std::this_thread::get_id() == gMainThread;
}

void RunLoop::dispatch(std::function<void()> fn, bool usesModel) {
    if (!fn) return;
    {
        std::lock_guard<std::mutex> lock(dispatchMutex_);
        dispatched_.push_back({std::move(fn), usesModel});
        // Called under the same lock as the push: either waitOnSources() sees the new item before
        // it polls, or pollWaiting_ is already set and this write ends the poll.
        wakeSources();
    }
    wake_.notify_all();
}

void dispatchMain(std::function<void()> fn, bool usesModel) {
    RunLoop::main().dispatch(std::move(fn), usesModel);
}

// The flag stays set until a run() consumes it, so a quit asked before run() makes that run()
// handle what is due and return.
void RunLoop::quit() {
    {
        std::lock_guard<std::mutex> lock(dispatchMutex_);
        quit_ = true;
        wakeSources();
    }
    wake_.notify_all();
}

bool RunLoop::isQuitRequested() {
    std::lock_guard<std::mutex> lock(dispatchMutex_);
    return quit_;
}

void RunLoop::beginActivity() {
    activities_.fetch_add(1);
}

void RunLoop::endActivity() {
    // A job begun before reset() may end after the count was zeroed; the count then goes back to 0
    // instead of staying negative.
    if (activities_.fetch_sub(1) <= 0) activities_.store(0);
    {
        std::lock_guard<std::mutex> lock(dispatchMutex_);
        wakeSources();
    }
    wake_.notify_all();
}

// The timer must be in no queue yet, or its old key would be left behind. Each call takes a new
// sequence number: of two timers at the same date with sequences 3 and 4, rescheduling the first
// gives it 5 and puts it last.
void RunLoop::schedule(Timer& timer) {
    timer.loop_ = this;
    timer.sequence_ = nextSequence_++;
    queue_[Key{timer.fireDate_, timer.sequence_}] = timer.shared_from_this();
}

void RunLoop::unschedule(Timer& timer) {
    if (timer.loop_ != this) return;
    timer.loop_ = nullptr;
    // The key is rebuilt from the timer's fields, so a caller must unschedule before it changes
    // fireDate_.
    auto it = queue_.find(Key{timer.fireDate_, timer.sequence_});
    if (it == queue_.end()) return;
    auto keep = std::move(it->second);  // the caller may hold the only other reference by `this`
    queue_.erase(it);
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer) {
    if (!timer || !timer->valid_) return;
    if (timer->firing_) timer->movedWhileFiring_ = true;  // re-added from its own callback
    if (timer->loop_ != nullptr) timer->loop_->unschedule(*timer);
    schedule(*timer);
}

std::shared_ptr<Timer> RunLoop::performAfterDelay(double delay, std::function<void()> fn, const void* owner) {
    auto timer = Timer::create(Clock::now() + delay, 0, false, [fn = std::move(fn)](Timer&) {
        if (fn) fn();
    });
    timer->setOwner(owner);
    addTimer(timer);
    return timer;
}

// Collects first, because invalidate() erases from queue_ and would break the iteration. Null is
// no special case: it matches every queued timer without an owner, posted events included.
void RunLoop::cancelPerforms(const void* owner) {
    std::vector<std::shared_ptr<Timer>> doomed;
    for (auto& [key, timer] : queue_)
        if (timer->owner_ == owner) doomed.push_back(timer);
    for (auto& timer : doomed) timer->invalidate();
}

void RunLoop::postEvent(std::function<void()> fn, bool usesModel) {
    auto timer = Timer::create(Clock::now(), 0, false, [fn = std::move(fn)](Timer&) {
        if (fn) fn();
    });
    timer->setUsesModel(usesModel);
    addTimer(timer);
}

// Swaps the deque out so that timers are made without holding the lock. All items get the same
// date, and their rising sequence numbers keep them in dispatch order.
void RunLoop::transferDispatched() {
    std::deque<Dispatched> work;
    {
        std::lock_guard<std::mutex> lock(dispatchMutex_);
        work.swap(dispatched_);
    }
    double now = Clock::now();
    for (auto& item : work) {
        auto timer = Timer::create(now, 0, false, [fn = std::move(item.fn)](Timer&) { fn(); });
        timer->setUsesModel(item.usesModel);
        addTimer(timer);
    }
}

void RunLoop::fireTimer(const std::shared_ptr<Timer>& timer) {
    // Out of the queue before the callback runs, so the callback is free to move, re-add or
    // invalidate its own timer.
    unschedule(*timer);
    timer->firing_ = true;
    timer->movedWhileFiring_ = false;
    Timer::Callback callback = timer->callback_;
    if (callback) callback(*timer);
    // Must come before the invalidate() below, which releases the callback only when firing_ is
    // false.
    timer->firing_ = false;
    if (timer->valid_) {
        // setFireDate() from the callback found no loop and only changed the date, so the timer is
        // queued here; addTimer() has queued it already and left loop_ set.
        if (timer->movedWhileFiring_) {
            if (timer->loop_ == nullptr) schedule(*timer);
        } else if (timer->repeats_) {
            double interval = std::max(timer->interval_, kMinimumInterval);
            // Counts from the planned date, not from when the callback ended, so the period does
            // not drift. With date 10, interval 2 and now 15, 12 has passed and the next date is
            // 10 + (2 + 1) * 2 = 16.
            double next = timer->fireDate_ + interval;
            double now = Clock::now();
            // A late timer skips the firings it missed instead of firing them in a burst.
            if (next <= now) next = timer->fireDate_ + (std::floor((now - timer->fireDate_) / interval) + 1) * interval;
            timer->fireDate_ = next;
            if (timer->loop_ == nullptr) schedule(*timer);
        } else {
            timer->invalidate();
        }
    }
    timer->movedWhileFiring_ = false;
    // invalidate() leaves the callback in place while it runs; this releases it.
    if (!timer->valid_) timer->callback_ = nullptr;
}

bool RunLoop::runOnce() {
    transferDispatched();
    double now = Clock::now();
    bool modelStalled = false;
    // Returns after one item, since a callback may change queue_ and leave the iterator dangling.
    for (auto it = queue_.begin(); it != queue_.end() && it->first.date <= now; ++it) {
        std::shared_ptr<Timer> timer = it->second;
        if (timer->usesModel_) {
            // Items that touch the model keep their order among themselves: once one has to
            // wait for a job, all of them wait.
            if (modelStalled || !tryLockModel()) {
                modelStalled = true;
                continue;
            }
            fireTimer(timer);
            unlockModel();
        } else {
            // Items that do not use the model may overtake stalled ones.
            fireTimer(timer);
        }
        endOfEvent();
        return true;
    }
    // Reached when no timer is due, or when those due are all waiting for the model lock.
    if (runReadySource()) {
        endOfEvent();
        return true;
    }
    return false;
}

// Model items count only if the lock can be had, tried once per call and given back at once.
// Counting stalled items would keep runUntilIdle() spinning until the job ended.
bool RunLoop::hasDueWork() const {
    {
        std::lock_guard<std::mutex> lock(dispatchMutex_);
        if (!dispatched_.empty()) return true;
    }
    double now = Clock::now();
    bool modelChecked = false, modelFree = false;
    for (auto it = queue_.begin(); it != queue_.end() && it->first.date <= now; ++it) {
        if (!it->second->usesModel_) return true;
        if (!modelChecked) {
            modelChecked = true;
            modelFree = tryLockModel();
            if (modelFree) unlockModel();
        }
        if (modelFree) return true;
    }
    return false;
}

void RunLoop::runIdlePoint() {
    // Walks a copy, as observers may add or remove observers. One removed by an earlier observer
    // is skipped; one added now waits for the next idle point.
    auto observers = idleObservers_;
    for (auto& [id, fn] : observers) {
        bool stillThere = false;
        for (auto& entry : idleObservers_)
            if (entry.first == id) stillThere = true;
        if (stillThere && fn) fn();
    }
    endOfEvent();
}

void RunLoop::endOfEvent() {
    // Callbacks may queue further callbacks; these land in the emptied member vector and run in
    // the next round of this loop.
    while (!endOfEvent_.empty()) {
        auto callbacks = std::move(endOfEvent_);
        endOfEvent_.clear();
        for (auto& fn : callbacks)
            if (fn) fn();
    }
}

void RunLoop::runUntilIdle() {
    for (;;) {
        while (runOnce()) {
        }
        runIdlePoint();
        // Idle observers and end-of-event callbacks may have queued work that is due now.
        if (!hasDueWork()) break;
    }
}

std::optional<double> RunLoop::nextFireDate() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.begin()->first.date;
}

std::size_t RunLoop::pendingCount() const {
    std::lock_guard<std::mutex> lock(dispatchMutex_);
    return queue_.size() + dispatched_.size();
}

void RunLoop::advance(double seconds) {
    if (!Clock::isSettable()) Clock::set(Clock::now());
    double target = Clock::now() + seconds;
    runUntilIdle();
    // From 100, advance(5) with a 2-second repeating timer due at 102 stops at 102 and 104 and
    // ends at 105. The next date is looked up again each round, because callbacks change the
    // queue.
    for (;;) {
        double now = Clock::now();
        std::optional<double> next;
        for (auto& [key, timer] : queue_) {
            // Entries still due here are waiting for the model lock; they are passed over so that
            // they do not hold the clock back.
            if (key.date > now) {
                next = key.date;
                break;
            }
        }
        if (!next || *next > target + kAdvanceSlack) break;
        Clock::set(*next);
        runUntilIdle();
    }
    // The slack may have carried the clock just past the target; it is not set back.
    if (Clock::now() < target) Clock::set(target);
    runUntilIdle();
}

void RunLoop::run() {
    using Steady = std::chrono::steady_clock;
    for (;;) {
        runUntilIdle();
        {
            std::lock_guard<std::mutex> lock(dispatchMutex_);
            if (quit_) {
                // Consumed here, so that a later run() does not return for the same request.
                quit_ = false;
                return;
            }
        }
        if (quitWhenIdle_ && activities_.load() == 0) return;

        double now = Clock::now();
        std::optional<double> wait;
        for (auto& [key, timer] : queue_) {
            // Something due but not run is waiting for the model lock.
            wait = key.date <= now ? kModelRetry : key.date - now;
            break;
        }
        auto start = Steady::now();
        // The wait predicate below ignores the activity count, so the wait is capped at 0.05 * 4 =
        // 0.2 seconds for run() to notice the last job ending.
        if (quitWhenIdle_ && activities_.load() > 0 && (!wait || *wait > kModelRetry * 4))
            wait = kModelRetry * 4;  // look at the activities again soon
        if (!sources_.empty()) {
            waitOnSources(wait);
        } else {
            std::unique_lock<std::mutex> lock(dispatchMutex_);
            auto woken = [this] { return quit_ || !dispatched_.empty(); };
            if (wait)
                wake_.wait_for(lock, std::chrono::duration<double>(*wait), woken);
            else
                wake_.wait(lock, woken);
        }
        // Without this a pinned clock would stand still and future timers would never fall due.
        if (Clock::isSettable())
            Clock::advance(std::chrono::duration<double>(Steady::now() - start).count());
    }
}

RunLoop::SourceId RunLoop::addReadableSource(int fd, std::function<void()> fn) {
    // Non-blocking, so that the read in waitOnSources() returns at once when nobody wrote. It is
    // kept for later sources once made.
    if (wakeFd_ < 0) wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    SourceId id = nextSourceId_++;
    sources_.push_back({id, fd, std::make_shared<std::function<void()>>(std::move(fn))});
    return id;
}

void RunLoop::removeReadableSource(SourceId id) {
    for (auto it = sources_.begin(); it != sources_.end(); ++it) {
        if (it->id == id) {
            sources_.erase(it);
            return;
        }
    }
}

bool RunLoop::runReadySource() {
    if (sources_.empty()) return false;
    std::vector<pollfd> fds;
    for (const Source& source : sources_) fds.push_back({source.fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 0) <= 0) return false;
    // fds and sources_ match by index only until a handler runs, hence one source per call: the
    // first ready one in order of adding. Hang-ups and errors also set revents.
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        const SourceId id = sources_[i].id;
        if (fds[i].revents & POLLNVAL) {
            // Closed without being removed: nothing will ever come from it.
            removeReadableSource(id);
            return true;
        }
        auto fn = sources_[i].fn;  // the handler may remove its own source
        if (*fn) (*fn)();
        return true;
    }
    return false;
}

void RunLoop::waitOnSources(std::optional<double> wait) {
    {
        std::lock_guard<std::mutex> lock(dispatchMutex_);
        if (quit_ || !dispatched_.empty()) return;
        pollWaiting_ = true;  // from here on, dispatch() and quit() write the wake-up descriptor
    }
    std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
    for (const Source& source : sources_) fds.push_back({source.fd, POLLIN, 0});
    // Rounds up: 0.0004 seconds becomes 1 ms, where 0 would make run() spin until the timer is
    // due. -1 waits without limit.
    const int timeout = wait ? static_cast<int>(std::ceil(std::max(*wait, 0.0) * 1000)) : -1;
    while (::poll(fds.data(), fds.size(), timeout) < 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> lock(dispatchMutex_);
    pollWaiting_ = false;
    std::uint64_t count = 0;
    // One read clears the counter however many writes it holds; a leftover count would end the
    // next poll at once. Holding the lock keeps new writes out meanwhile.
    while (::read(wakeFd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

void RunLoop::wakeSources() {
    if (!pollWaiting_ || wakeFd_ < 0) return;
    const std::uint64_t one = 1;
    while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

RunLoop::ObserverId RunLoop::addIdleObserver(std::function<void()> fn) {
    ObserverId id = nextObserverId_++;
    idleObservers_.emplace_back(id, std::move(fn));
    return id;
}

void RunLoop::removeIdleObserver(ObserverId id) {
    for (auto it = idleObservers_.begin(); it != idleObservers_.end(); ++it) {
        if (it->first == id) {
            idleObservers_.erase(it);
            return;
        }
    }
}

void RunLoop::atEndOfEvent(std::function<void()> fn) {
    endOfEvent_.push_back(std::move(fn));
}

void RunLoop::reset() {
    ++generation_;
    auto queue = std::move(queue_);
    queue_.clear();
    // All timers are detached and marked invalid before any callback is released, so a destructor
    // that reaches another of them finds it invalid.
    for (auto& [key, timer] : queue) {
        timer->loop_ = nullptr;
        timer->valid_ = false;
    }
    // Callbacks may own things whose destructors come back here; the queue is already empty.
    for (auto& [key, timer] : queue)
        if (!timer->firing_) timer->callback_ = nullptr;
    queue.clear();
    std::deque<Dispatched> dispatched;
    {
        std::lock_guard<std::mutex> lock(dispatchMutex_);
        // Swapped out and destroyed after the lock is released, since a captured object's
        // destructor may call dispatch(), which takes this mutex.
        dispatched.swap(dispatched_);
        quit_ = false;
    }
    dispatched.clear();
    auto idle = std::move(idleObservers_);
    idleObservers_.clear();
    idle.clear();
    auto endOfEvent = std::move(endOfEvent_);
    endOfEvent_.clear();
    endOfEvent.clear();
    quitWhenIdle_ = false;
    activities_.store(0);
    // The descriptors stay open, as their owners close them. Id counters are not restarted, so an
    // old id cannot remove a newer source or observer.
    sources_.clear();
}

}  // namespace platform
