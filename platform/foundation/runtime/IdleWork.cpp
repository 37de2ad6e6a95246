#include "platform/foundation/runtime/IdleWork.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_set>
#include <utility>

#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"

namespace platform {

namespace {

// How long the loop stands idle before a piece runs: past the frame after a touch, well before
// a user's next action.
constexpr double kQuiet = 0.3;
// How long a piece waits at most for such a moment: a loop woken often (a timer of its own)
// would otherwise never let it run.
constexpr double kLongest = 3;

struct Piece {
    std::string name;
    std::function<void()> work;
    double asked = 0;
};

struct Waiting {
    std::deque<Piece> pieces;
    // The names of pieces of the process (doOnceWhenIdle) that ran.
    std::unordered_set<std::string> ranOnce;
    std::shared_ptr<Timer> timer;
    std::uint64_t observedGeneration = 0;
};

Waiting& waiting() {
    static Waiting* made = [] {
        auto* w = new Waiting;
        registerReset("platform.IdleWork", [w] {
            if (w->timer) w->timer->invalidate();
            *w = Waiting{};
        });
        return w;
    }();
    return *made;
}

void runOne();

// At every idle point: the next piece after a quiet moment from now.
void arm() {
    Waiting& w = waiting();
    if (w.pieces.empty()) return;
    const double now = Clock::now();
    const double at = std::min(now + kQuiet, std::max(w.pieces.front().asked + kLongest, now));
    if (w.timer && w.timer->isValid()) {
        w.timer->setFireDate(at);
        return;
    }
    w.timer = RunLoop::main().performAfterDelay(at - now, runOne);
    w.timer->setUsesModel(true);
}

void runOne() {
    Waiting& w = waiting();
    w.timer.reset();
    if (w.pieces.empty()) return;
    auto work = std::move(w.pieces.front().work);
    w.pieces.pop_front();
    // The next piece's quiet moment starts now.
    if (!w.pieces.empty()) w.pieces.front().asked = Clock::now();
    work();
}

}  // namespace

void doWhenIdle(const std::string& name, std::function<void()> work) {
    Waiting& w = waiting();
    RunLoop& loop = RunLoop::main();
    if (w.observedGeneration != loop.generation()) {
        w.observedGeneration = loop.generation();
        loop.addIdleObserver(arm);
    }
    for (Piece& p : w.pieces) {
        if (p.name != name) continue;
        p.work = std::move(work);
        return;
    }
    w.pieces.push_back(Piece{name, std::move(work), Clock::now()});
}

void doOnceWhenIdle(const std::string& name, std::function<void()> work) {
    if (waiting().ranOnce.contains(name)) return;
    doWhenIdle(name, [name, work = std::move(work)] {
        waiting().ranOnce.insert(name);
        work();
    });
}

int waitingIdleWork() { return static_cast<int>(waiting().pieces.size()); }

}  // namespace platform
