// Timing state: the object's face towards the run engine. Which timing is current, the state
// it is in, progress and date entry points in the class-wide mode and current context, the
// timing-strip hit test, and the autoplanner that completes simple planned runs.
//
// States are the TimingState codes; a port of TimingPortAny accepts a run completed on any port.
#include "core/WorkCalendars.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "core/kivLink.h"

namespace {
// Heights of the two strips, in the units of the object's rectangle; the cycles strip sits
// directly on top of the timing strip.
constexpr double kTimingStripHeight = 24;
constexpr double kCyclesStripHeight = 12;

// The left and top edges belong to the rectangle, the right and bottom edges do not, so a point on
// the border of two adjoining strips hits one of them only.
bool inRect(const platform::Rect& r, const platform::Point& p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}
}  // namespace

// The stop is tested before the progress, so a stopped run at 1.0 still reads as failed (it has an
// end) or stopped (it has none), never as done.
int32_t kivObject::timingState(const std::shared_ptr<kivTiming>& t) {
    if (!t) return TimingStateNone;
    if (t->isStopped()) return t->end() ? TimingStateFailed : TimingStateStopped;
    return t->progress() >= 1.0f ? TimingStateDone : TimingStateRunning;
}

// A done run counts as done only for the port it left by: with outPort 2, asking for port 1 gives
// running, asking for 2 or TimingPortAny gives done. The other states are the same for every port.
int32_t kivObject::timingState(const std::shared_ptr<kivTiming>& t, int64_t port) {
    int32_t s = timingState(t);
    if (s == TimingStateDone && port != TimingPortAny && port != t->outPort()) return TimingStateRunning;
    return s;
}

// A stopped run is hidden here and reads as no timing at all, so a caller that must tell stopped
// from absent needs timingState. A mode other than real or plan gives null.
std::shared_ptr<kivTiming> kivObject::timing(int32_t mode) const {
    std::shared_ptr<kivTiming> t;
    if (mode == kivTiming::kReal) t = realTiming_;
    else if (mode == kivTiming::kPlan) t = planTiming_;
    if (t && t->isStopped()) return nullptr;
    return t;
}

std::shared_ptr<kivTiming> kivObject::timing() const { return timing(timingMode()); }

int32_t kivObject::timingState(int32_t mode) { return timingState(mode, timingContext(mode)); }

int32_t kivObject::timingState() { return timingState(timingMode()); }

int32_t kivObject::timingStateForPort(int64_t port) {
    const int32_t mode = timingMode();
    return timingStateForPort(port, mode, timingContext(mode));
}

void kivObject::setProgress(float progress) {
    const int32_t mode = timingMode();
    setProgress(progress, mode, timingContext(mode));
}

void kivObject::setProgress(float progress, int32_t mode) { setProgress(progress, mode, timingContext()); }

void kivObject::setProgress(float progress, const OptDate& date, int32_t mode) {
    setProgress(progress, date, mode, timingContext());
}

bool kivObject::setProgressByPoint(const platform::Point& p) { return setProgressByPoint(p, rect_); }

bool kivObject::setProgressByPoint(const platform::Point&, const platform::Rect&) { return false; }

void kivObject::runOn(const OptDate& date, int32_t mode) { runsWithPort(0, date, mode); }

bool kivObject::isTimingPress(const platform::Point& p) { return isTimingPress(p, rect_); }

// The hit box reaches from the top of the timing strip down to the bottom of the whole rectangle,
// not of its content. If r ends at 100 and its content at 90, the strip starts at 66 and presses
// from 66 up to 100 count. Nothing is hit without a current timing that is not stopped.
bool kivObject::isTimingPress(const platform::Point& p, const platform::Rect& r) {
    if (!timing()) return false;
    const platform::Rect t = timingRectFor(r);
    const platform::Rect box{t.x, t.y, t.width, r.y + r.height - t.y};
    if (inRect(box, p)) return true;
    return inRect(cyclesRectFor(r), p);
}

platform::Rect kivObject::timingRect() { return timingRectFor(rect_); }

// The strip is laid against the bottom of the content rectangle; content lower than the strip
// makes it start above the content's top.
platform::Rect kivObject::timingRectFor(const platform::Rect& r) {
    const platform::Rect c = contentRectFor(r);
    return platform::Rect{c.x, c.y + c.height - kTimingStripHeight, c.width, kTimingStripHeight};
}

// Any mode other than plan answers from the real flag.
bool kivObject::isHaveCycles(int32_t mode) const { return mode == kivTiming::kPlan ? isHavePlanCycles_ : isHaveRealCycles_; }

bool kivObject::isHaveCycles() const { return isHaveCycles(timingMode()); }

platform::Rect kivObject::cyclesRectFor(const platform::Rect& r) const {
    if (!isHaveCycles()) return platform::Rect{};
    // The cast is needed because timingRectFor is not const.
    const platform::Rect t = const_cast<kivObject*>(this)->timingRectFor(r);
    return platform::Rect{t.x, t.y - kCyclesStripHeight, t.width, kCyclesStripHeight};
}

void kivObject::setIsStartDateFixed(bool v) {
    if (v == isStartDateFixed_) return;
    isStartDateFixed_ = v;
    checkSelfFull();
}

void kivObject::setStartDate(const OptDate& date) {
    const int32_t mode = timingMode();
    setStartDate(date, true, mode, timingContext(mode));
}

void kivObject::setStartDate(const OptDate& date, int32_t mode) { setStartDate(date, true, mode, timingContext()); }

void kivObject::setEndDate(const OptDate& date) {
    const int32_t mode = timingMode();
    setEndDate(date, mode, timingContext(mode));
}

void kivObject::setEndDate(const OptDate& date, int32_t mode) { setEndDate(date, mode, timingContext()); }

void kivObject::syncTimings() {
    for (const auto& context : contextsFor(kivTiming::kReal)) syncTimings(OptString(context));
}

bool kivObject::isSkipClass() { return false; }

// An unchanged value returns early, so neither notification goes out. The bonus decides in
// isAutoPlanComplete whether the parent object has a say, hence the notice to the diagram.
void kivObject::setCompleteBonus(int64_t v) {
    if (v == completeBonus_) return;
    completeBonus_ = v;
    parmChanged();
    completionInputChanged();
}

void kivObject::completionInputChanged() {
    if (auto d = diagramm_.lock()) d->memberCompletionChanged(*this);
}

void kivObject::timingsTaken() {
    if (auto d = diagramm_.lock()) d->memberTimingsAdded(*this);
}

// A fixed start can be changed even when the object has inputs; otherwise a single input rules it
// out.
bool kivObject::canChangeStartDate() {
    if (isStartDateFixed_) return true;
    if (numInputs() != 0) return false;
    // Only where no parent object sets the start: the root, a loose diagram or a folder's.
    auto d = diagramm_.lock();
    return !d || !d->isNotFolder();
}

void kivObject::checkSelfFull() {
    // The diagram is held by a weak pointer, so an object outside any diagram has nothing to
    // check. In each mode the object is checked before the diagram's complete status.
    auto d = diagramm_.lock();
    if (!d) return;
    auto self = shared_from_this();
    for (int32_t mode : {kivTiming::kReal, kivTiming::kPlan}) {
        d->checkObject(self, nullptr, mode);
        d->checkCompleteStatus(mode);
    }
}

// ---- autoplanner ----

namespace {

// Time buffers, triggers other than the manual kind and objects without an estimate are never
// completed automatically.
bool isPlannable(kivObject& o) {
    if (o.kivType() == ObjectTypeTimeBuffer) return false;
    if (o.kivType() == ObjectTypeTrigger && o.altCount() != TriggerTypeManual) return false;
    // An expected time of -1.0 stands for no estimate; an estimate of 0 is still plannable.
    return o.expectedTime() != -1.0;
}
}  // namespace

// The answer climbs the tree: an object with a complete bonus also needs its diagram's parent to
// pass, and so on up, until a bonus of 0, a missing parent or a folder ends the climb with true.
// One forced output link on the way is enough for false.
bool kivObject::isAutoPlanComplete() {
    if (!isAutoplanner() || !isPlannable(*this)) return false;
    auto d = diagramm_.lock();
    if (!d) return true;
    for (const auto& link : outputsFull()) {
        if (link->forsedLink()) return false;
    }
    auto p = d->parent();
    if (completeBonus_ == 0 || !p || p->kivType() == ObjectTypeFolder) return true;
    return p->isAutoPlanComplete();
}

bool kivObject::isAutoPlanComplete(const OptString& context) {
    if (!isAutoplanner() || !isPlannable(*this)) return false;
    auto d = diagramm_.lock();
    if (!d) return true;
    // A null or empty context skips the modal test below, which leaves the same link rule as the
    // overload without a context.
    const bool inContext = context && !context->empty();
    for (const auto& link : outputsFull()) {
        if (link->forsedLink()) return false;
        const auto& target = link->to();
        if (inContext && target && target->isModalFlow() && !kivTiming::isParentFlow(context)) return false;
    }
    auto p = d->parent();
    if (completeBonus_ == 0 || !p || p->kivType() == ObjectTypeFolder) return true;
    // Each level up is asked in the parent of this context, not in the context itself.
    return p->isAutoPlanComplete(kivTiming::parentContextFor(context));
}

// A plan without an end must pass the full test for its context. One that has an end may be moved
// again, unless the diagram syncs its plan and the real run of the same context has already ended.
bool kivObject::isAutoPlanAdjust(const std::shared_ptr<kivTiming>& t) {
    if (!t || !isPlannable(*this) || haveDrillDown()) return false;
    if (!t->end()) return isAutoPlanComplete(t->context());
    auto d = diagramm_.lock();
    if (d && d->isSyncPlan()) {
        auto real = timingFor(t->context(), kivTiming::kReal);
        if (real && real->end()) return false;
    }
    return true;
}

void kivObject::autoPlanAdjust() {
    if (haveDrillDown() || !isAutoPlanComplete()) return;
    for (const auto& t : planTimings()) {
        if (!isAutoPlanAdjust(t)) continue;
        // The interval is -1.0 when there is none. Otherwise the end is start plus interval, and
        // stays empty when the plan has no start.
        const double interval = bestTimingIntervalExp(true);
        if (interval != -1.0) {
            OptDate end;
            if (t->start()) end = dateByAddingTo(*t->start(), interval);
            if (t->progress() != 1.0f) {
                setProgress(1.0f, end, kivTiming::kPlan, t->context());
            } else {
                // The plan is complete already, so only its end is moved.
                setEndDate(end, kivTiming::kPlan, t->context());
            }
        } else if (t->progress() != 1.0f) {
            setProgress(1.0f, kivTiming::kPlan, t->context());
        }
    }
}

// An object with a drill-down, or without a calendar, keeps the date as given; validEndDate
// follows the same rule.
OptDate kivObject::validStartDate(const OptDate& date) {
    if (haveDrillDown()) return date;
    auto c = actualCalendar();
    return c ? workCalendars().validateAsStart(*c, date) : date;
}

OptDate kivObject::validEndDate(const OptDate& date) {
    if (haveDrillDown()) return date;
    auto c = actualCalendar();
    return c ? workCalendars().validateAsEnd(*c, date) : date;
}
