/*
 * Keeps what views show apart from their model geometry while a change runs. animate() opens a
 * block and runs the caller's changes; viewWillChange() notes what each view showed before its
 * first change, and animate() turns those notes into records that share one transaction.
 * presentation() works out the current frame on demand from the record, the clock and the live
 * model value, so no frame is stored. A transaction ends through its timer in finish(), or early
 * through completeLater() once its last record is taken away.
 */
#include "platform/ui/views/Animations.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/foundation/time/Clock.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/Timer.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {
namespace {

// One animate() call, shared by its records and the timer's closure. While the timer is set, it
// and the transaction hold each other, so both ways of ending reset it.
struct Transaction {
    Animations::Completion completion;
    std::shared_ptr<Timer> timer;
    int views = 0;  // records still running
    bool done = false;
};

struct Record {
    std::weak_ptr<View> view;
    // Only the starting geometry is kept; presentation() reads the end value from the view's
    // model.
    ViewGeometry from;
    double start = 0;
    double duration = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    std::shared_ptr<Transaction> transaction;
};

// A block being run: the views it changed, with what they showed before.
struct OpenBlock {
    std::vector<std::pair<std::weak_ptr<View>, ViewGeometry>> changed;
};

struct State {
    bool enabled = false;
    // The address serves only as a lookup key, so viewDestroyed() must drop the entry before
    // another view can be made at the same address.
    std::map<const View*, Record> running;
    std::vector<OpenBlock> open;
};

State& state() {
    // Never deleted, so views destroyed late in the program's exit can still reach it.
    static State* s = [] {
        auto* made = new State();
        registerReset("platform.ui.Animations", [made] {
            made->running.clear();
            made->open.clear();
            made->enabled = false;
        });
        return made;
    }();
    return *s;
}

// Maps elapsed time 0..1 to progress 0..1; each curve keeps both ends. At t = 0.5 EaseIn gives
// 0.25, EaseOut 0.75, and the other two 0.5.
double ease(AnimationCurve curve, double t) {
    switch (curve) {
        case AnimationCurve::Linear: return t;
        case AnimationCurve::EaseIn: return t * t;
        case AnimationCurve::EaseOut: return t * (2 - t);
        case AnimationCurve::EaseInOut: return t * t * (3 - 2 * t);
    }
    return t;
}

double mix(double a, double b, double t) { return a + (b - a) * t; }

ViewGeometry interpolate(const ViewGeometry& a, const ViewGeometry& b, double t) {
    ViewGeometry g;
    g.center = {mix(a.center.x, b.center.x, t), mix(a.center.y, b.center.y, t)};
    g.bounds = {mix(a.bounds.x, b.bounds.x, t), mix(a.bounds.y, b.bounds.y, t),
                mix(a.bounds.width, b.bounds.width, t), mix(a.bounds.height, b.bounds.height, t)};
    g.transform = {mix(a.transform.a, b.transform.a, t), mix(a.transform.b, b.transform.b, t),
                   mix(a.transform.c, b.transform.c, t), mix(a.transform.d, b.transform.d, t),
                   mix(a.transform.tx, b.transform.tx, t), mix(a.transform.ty, b.transform.ty, t)};
    g.alpha = mix(a.alpha, b.alpha, t);
    return g;
}

void redrawWindowOf(const std::weak_ptr<View>& weak) {
    if (auto view = weak.lock())
        if (Window* w = view->window()) w->setNeedsDisplay();
}

// Calls a completion at the next turn of the loop, after those queued before it. Completions
// are application code that may touch the model, so they wait while a job holds it.
void completeLater(const std::shared_ptr<Transaction>& t, bool finished) {
    // The done flag allows one completion only, whichever of the ways to end comes first.
    if (t->done) return;
    t->done = true;
    if (t->timer) t->timer->invalidate();
    t->timer.reset();
    // Moved out of the transaction, so what the completion captured lives no longer than the
    // queued call.
    Animations::Completion completion = std::move(t->completion);
    if (completion)
        RunLoop::main()
            .performAfterDelay(0, [completion, finished] { completion(finished); })
            ->setUsesModel(true);
}

void finish(const std::shared_ptr<Transaction>& t) {
    State& s = state();
    // The records go before the completion runs, so a completion that asks isAnimating() or starts
    // a new animation finds this one gone.
    for (auto it = s.running.begin(); it != s.running.end();) {
        if (it->second.transaction == t) {
            redrawWindowOf(it->second.view);
            it = s.running.erase(it);
        } else {
            ++it;
        }
    }
    t->views = 0;
    if (t->done) return;
    t->done = true;
    t->timer.reset();
    if (t->completion) {
        Animations::Completion completion = std::move(t->completion);
        completion(true);
    }
}

}  // namespace

void Animations::setEnabled(bool enabled) { state().enabled = enabled; }
bool Animations::enabled() { return state().enabled; }

void Animations::animate(double duration, const std::function<void()>& animations, Completion completion,
                         const AnimationOptions& options) {
    State& s = state();
    s.open.emplace_back();
    if (animations) animations();
    // Closed before any record is made. A nested animate() has therefore already made its records,
    // and an outer block that changed the same view earlier takes it over below.
    OpenBlock block = std::move(s.open.back());
    s.open.pop_back();

    auto transaction = std::make_shared<Transaction>();
    transaction->completion = std::move(completion);
    duration = std::max(duration, 0.0);
    double delay = std::max(options.delay, 0.0);
    if (!s.enabled) {
        // With animations off there are no records or timer; only the completion remains to be
        // called.
        completeLater(transaction, true);
        return;
    }
    double start = Clock::now() + delay;
    for (auto& [weak, from] : block.changed) {
        auto view = weak.lock();
        if (!view) continue;
        // Taking the view over from an earlier animation.
        auto old = s.running.find(view.get());
        if (old != s.running.end()) {
            std::shared_ptr<Transaction> previous = old->second.transaction;
            s.running.erase(old);
            // The earlier animation has nothing left to show; it ends as if it had run.
            if (--previous->views == 0) completeLater(previous, true);
        }
        // A zero duration still took the view from its earlier animation above, so it now shows
        // its model state.
        if (duration <= 0) continue;
        s.running[view.get()] = Record{weak, from, start, duration, options.curve, transaction};
        ++transaction->views;
        if (Window* w = view->window()) w->setNeedsDisplay();
    }
    double end = start + duration;
    // Set even when no view changed, so the completion still comes after the delay and duration.
    transaction->timer = Timer::scheduledAt(end, 0, false, [transaction](Timer&) { finish(transaction); });
    transaction->timer->setUsesModel(true);  // finish() runs the completion
}

bool Animations::isAnimating(const View& view) {
    return state().running.count(&view) != 0;
}

std::size_t Animations::runningCount() {
    return state().running.size();
}

void Animations::removeAll(View& view) {
    State& s = state();
    auto it = s.running.find(&view);
    if (it == s.running.end()) return;
    std::shared_ptr<Transaction> t = it->second.transaction;
    s.running.erase(it);
    view.invalidateInSuperview(view.frame());
    if (--t->views == 0) completeLater(t, false);
}

ViewGeometry Animations::presentation(const View& view) {
    State& s = state();
    if (s.running.empty()) return view.geometry();
    auto it = s.running.find(&view);
    if (it == s.running.end()) return view.geometry();
    const Record& r = it->second;
    double now = Clock::now();
    // During the delay this clamps to 0 and the view shows its old state. With start 10, duration
    // 0.4 and now 10.1, t is 0.25, which EaseInOut turns into 0.15625.
    double t = r.duration > 0 ? std::clamp((now - r.start) / r.duration, 0.0, 1.0) : 1.0;
    return interpolate(r.from, view.geometry(), ease(r.curve, t));
}

void Animations::viewWillChange(View& view) {
    State& s = state();
    if (s.open.empty() || !s.enabled) return;
    std::weak_ptr<View> weak = view.weak_from_this();
    if (weak.expired()) return;  // not yet owned: being built, nothing shown to animate from
    // Only the innermost block notes the change, and only the first one per view: a later setter
    // call would record a value already altered by this block.
    OpenBlock& block = s.open.back();
    for (auto& [w, g] : block.changed)
        if (w.lock().get() == &view) return;
    block.changed.emplace_back(weak, presentation(view));
}

void Animations::viewDestroyed(const View* view) {
    State& s = state();
    auto it = s.running.find(view);
    if (it == s.running.end()) return;
    std::shared_ptr<Transaction> t = it->second.transaction;
    s.running.erase(it);
    // Unlike removeAll(), asks for no redraw, as the view is going away.
    if (--t->views == 0) completeLater(t, false);
}

}  // namespace platform::ui
