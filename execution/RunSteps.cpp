/*
 * Carries out the small follow-ups of a changed timing, each guarded by its own condition so that
 * a run operation can call it unconditionally. They share no state, and the order is the caller's.
 * The calendar and proxy steps do nothing where their watch does not exist.
 */
#include "execution/RunSteps.h"

#include "core/kivDiagramm.h"
#include "execution/kivCalendarWatch.h"
#include "execution/kivProxyWatch.h"
#include "execution/kivTiming.h"
#include "platform/foundation/time/Clock.h"

namespace runsteps {

void sync(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& context) {
    if (mode != kivTiming::kReal) return;
    auto d = obj->diagramm();
    if (d && d->isSyncPlan()) obj->syncTimings(context);
}

void calendar(const std::shared_ptr<kivObject>& obj, const OptString& context) {
    if (!obj->isCalendarPost()) return;
    if (auto* watch = kivCalendarWatch::calendarWatch()) watch->checkObject(obj, context);
}

void proxy(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& context) {
    if (kivTiming::trueContext(context) || !obj->isHaveProxy()) return;
    if (auto* watch = kivProxyWatch::proxyWatch()) watch->resetObject(obj, mode);
}

void usage(const std::shared_ptr<kivObject>& obj, int32_t mode) { obj->validateUsagesInMode(mode); }

void flow(const std::shared_ptr<kivObject>& obj, int32_t mode, const OptString& context) {
    auto d = obj->diagramm();
    if (!d) return;
    d->waveAndCheckStatus(obj, mode, context);
}

OptDate expectedEnd(const std::shared_ptr<kivObject>& obj, double start, int32_t mode, const OptString& context) {
    OptDate end;
    const double best = obj->bestTimingInterval();
    // An interval of -1 means no duration is known; the parent's run is asked only while `end` is
    // still empty.
    if (best != -1.0) end = obj->dateByAddingTo(start, best);
    if (!end) {
        auto d = obj->diagramm();
        if (auto parentObject = d ? d->parent() : nullptr) {
            if (auto t = parentObject->timingFor(kivTiming::parentContextFor(context), mode)) end = t->end();
        }
    }
    const double now = platform::Clock::now();
    // With start 100, duration 50 and now 120, the real mode answers 120 and any other mode 150.
    // An empty end stays empty.
    if (mode == kivTiming::kReal && end && *end > now) end = now;
    return end;
}

}  // namespace runsteps
