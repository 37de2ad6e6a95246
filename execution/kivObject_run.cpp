// Moving one object through a run: start, state, progress and completion, start and end
// dates, late start. Each operation acts on the object's timing of one mode and context,
// then takes its follow-up steps (plan sync, calendar, proxy, usage, flow) in its own order.
//
// The states of one run (TimingState, core/Vocabulary.h), as kivObject::timingState reads them
// from the run record: none (no run in that mode and context), running (progress under 1),
// done (progress 1), stopped (stopped without an end), failed (stopped with an end). Each
// change of state is made by one function of this file or of kivObject_stop.cpp, with the
// steps that follow it, but for the last two rows (a run made or dropped as a record, without
// those steps); its callers reach it as the last column says:
//
//   from     to       made by          called from
//   none     running  runWithPort      kivDiagramm::runStartObjects (an object without
//                     (runOn)          inputs), checkObject (a port became ready; the next
//                                      iteration of an iterator port), an object added to a
//                                      diagram whose parent runs (kivDiagramm::addNewObject),
//                                      the objects without inputs of a folder given runs
//                                      (kivFolder::setIsTiming)
//   running  running  setStartDate     checkObject (another port or start), a screen (moved)
//   running  done     setProgress(1)   the timing strip and card, a tap on the object's timing
//                                      box (setProgressByPoint), a trigger that fires, a proxy
//                                      whose master is done, a reminder completed in the
//                                      calendar (kivCalendarWatch::syncObjects), the plan
//                                      synced to the real run, the plan laid along the
//                                      critical chain or adjusted to the object's best length
//                                      (autoPlanAdjust), runWithPort for a plan that completes
//                                      by itself and a time buffer's run; then
//                                      processCompletedInMode and the diagram's wave
//                                      (kivDiagramm::processCompleted)
//   done     running  setProgress(<1)  the same screens, triggers, proxies and reminders; then
//                                      processRollbackInMode and the diagram's rollback
//                                      (kivDiagramm::processRollback)
//   running  stopped  stopTiming       the stop: in a drill-down whose object's run completed
//                                      or failed (kivDiagramm::diagrammCompleted,
//                                      diagrammFailed), the plan synced to a stopped real
//                                      run; never a done run, nor a folder's
//   stopped  running  resumeTiming     in a drill-down whose object's run goes on again
//                                      (kivDiagramm::diagrammResume), the plan synced
//   any      failed   failedOn         checkObject (no port with inputs still open), the
//                                      user's mark (markAsFailed, which flags the run), an
//                                      object whose drill-down's runs failed
//                                      (kivDiagramm::checkCompleteStatus), the plan synced; a
//                                      run started by the failure when there was none
//   failed   running  restoredOnMode   checkObject (a port ready again), an object whose
//                                      drill-down's runs came back
//                                      (kivDiagramm::setDiagrammProgress), the plan synced:
//                                      progress halved, end cleared; a flagged run only
//                                      through markAsRestored
//   any      none     removeTiming     checkObject (no port can start any more; an iteration
//                                      or a modal context that ended; a flagged failed run
//                                      with no port left), the diagram's rollback and a
//                                      comment's transform (removeAllTimings)
//   none     running  setTiming        a folder given runs (kivFolder::setIsTiming): a run
//                                      record without a start
//   any      none     deleteTiming,    a proxy without its master and the master of a proxy
//                     deleteAllTimings with inputs whose run went (kivProxy::checkFromMaster,
//                                      kivProxy::deleteTiming); every run of a folder whose
//                                      runs are switched off (kivFolder::setIsTiming) and of
//                                      an object deleted (deleteFromBase)
//
// setTiming, deleteTiming and deleteAllTimings are in kivObject_timings.cpp.
#include <algorithm>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "execution/RunSteps.h"
#include "execution/kivTiming.h"
#include "platform/foundation/time/Clock.h"
#include "scheduling/calendars/kivCalendar.h"

namespace {
// The object that ends the user guide's listing.
constexpr uint64_t kUserGuideEndID = 2;
}  // namespace

// ---- state ----

int32_t kivObject::timingState(int32_t mode, const OptString& context) {
    return timingState(timingFor(context, mode));
}

int32_t kivObject::timingStateForPort(int64_t port, int32_t mode, const OptString& context) {
    return timingState(timingFor(context, mode), port);
}

bool kivObject::isRunning(int32_t mode) {
    const auto list = timingsForMode(mode);
    return std::any_of(list.begin(), list.end(), [](const auto& t) { return timingState(t) == 1; });
}

// ---- run ----

void kivObject::runWithPort(int64_t port, const OptDate& date, int32_t mode, const OptString& context) {
    auto self = shared_from_this();
    auto t = timingFor(context, mode);
    if (t && t->isStopped()) return;
    setFocusObject(self);
    OptDate d = date;
    if (d && lateStartTime_ != 0) d = dateByAddingTo(*d, lateStartTime_);
    if (!t) {
        t = kivTiming::newTimingFor(self);
        t->setContext(context);
        t->setMode(mode);
        addTiming(t);
    } else if (isStartDateFixed_ && t->start() && (!d || *d < *t->start())) {
        d = t->start();
    }
    t->setPort(port);
    if (d) {
        t->setStart(validStartDate(d));
        sortTimings();
        selectTimingFor(mode);
    }
    if (mode == kivTiming::kPlan && isAutoPlanCompleteFor(t)) setProgress(1.0f, kivTiming::kPlan, context);
    runsteps::usage(self, mode);
    timingChanged();
    if (haveDrillDown()) {
        if (auto dd = drillDown()) dd->diagrammRun(mode, context);
    } else if (mode == kivTiming::kReal) {
        addToTaskQueue();
    }
    runsteps::sync(self, mode, context);
    runsteps::calendar(self, context);
}

void kivObject::runOn(const OptDate& date, int32_t mode, const OptString& context) {
    runWithPort(0, date, mode, context);
}

void kivObject::runsWithPort(int64_t port, const OptDate& date, int32_t mode) {
    auto d = diagramm();
    if (!d) return;
    auto self = shared_from_this();
    for (const auto& context : d->contextsListFor(self, mode)) {
        const OptString c = kivTiming::trueContext(context);
        if (!timingFor(c, mode)) runWithPort(port, date, mode, c);
    }
}

// ---- progress ----

void kivObject::setProgress(float progress, int32_t mode, const OptString& context) {
    OptDate end;
    if (progress == 1.0f) {
        auto t = timingFor(context, mode);
        if (t && t->start()) end = runsteps::expectedEnd(shared_from_this(), *t->start(), mode, context);
    }
    setProgress(progress, end, mode, context);
}

void kivObject::setProgress(float progress, const OptDate& date, int32_t mode, const OptString& context) {
    auto t = timingFor(context, mode);
    if (!t) return;
    auto self = shared_from_this();
    const float value = std::min(progress, 1.0f);
    const float old = t->progress();
    t->newProgress(value);
    if (date && t->end()) t->setEnd(validEndDate(date));
    auto d = diagramm();
    if (value == 1.0f) {
        processCompletedInMode(mode, context);
        if (d) d->processCompleted(self, mode, context);
        if (kivID_ == kUserGuideEndID) {
            if (auto app = AppDelegate_Base::sharedDelegate()) app->setIsUserGuideInLists(false);
        }
    } else if (old == 1.0f) {
        processRollbackInMode(mode, context);
        if (mode == kivTiming::kReal) setFocusObject(self);
        if (d) d->processRollback(self, mode, context);
    }
    timingChanged();
    runsteps::proxy(self, mode, context);
    runsteps::sync(self, mode, context);
    runsteps::calendar(self, context);
}

void kivObject::processCompletedInMode(int32_t mode, const OptString&) {
    auto self = shared_from_this();
    runsteps::usage(self, mode);
    if (mode != kivTiming::kReal) return;
    checkCompletedFocusObject(self);
    checkForTaskQueue();
}

void kivObject::processRollbackInMode(int32_t mode, const OptString&) {
    if (mode == kivTiming::kReal) addToTaskQueue();
}

void kivObject::checkForTaskQueue() {
    if (isRunning(kivTiming::kReal)) {
        addToTaskQueue();
    } else {
        removeFromTaskQueue();
    }
}

bool kivObject::isAutoPlanCompleteFor(const std::shared_ptr<kivTiming>& t) {
    return t && !t->end() && t->mode() == kivTiming::kPlan && !haveDrillDown() && isAutoPlanComplete(t->context());
}

double kivObject::bestTimingInterval() { return bestTimingIntervalExp(false); }

double kivObject::bestTimingIntervalExp(bool preferExpected) {
    std::shared_ptr<kivTiming> candidate;
    if (kivTimings_) {
        for (auto it = kivTimings_->rbegin(); it != kivTimings_->rend(); ++it) {
            const auto& t = *it;
            if (!t->end() || t->isStopped()) continue;
            if (t->mode() == kivTiming::kReal) {
                candidate = t;
                break;
            }
            if (!candidate && t->mode() == kivTiming::kPlan) candidate = t;
        }
    }
    if (realTiming_ && realTiming_->start() && realTiming_->end()) candidate = realTiming_;
    if (!candidate && planTiming_ && planTiming_->start() && planTiming_->end()) candidate = planTiming_;
    if (candidate) {
        if (preferExpected && candidate->mode() == kivTiming::kPlan && isHaveExpectedTime()) return expectedTime_;
        return timeIntervalFrom(candidate->start(), candidate->end());
    }
    return isHaveExpectedTime() ? expectedTime_ : -1.0;
}

// ---- dates ----

void kivObject::setStartDate(const OptDate& date, int32_t mode, const OptString& context) {
    setStartDate(date, true, mode, context);
}

void kivObject::setStartDate(const OptDate& date, bool check, int32_t mode, const OptString& context) {
    auto t = timingFor(context, mode);
    if (!date || !t) return;
    auto self = shared_from_this();
    OptDate d = date;
    if (!haveDrillDown()) {
        if (auto c = actualCalendar()) d = c->validateAsStart(d);
    }
    if (kivType_ == ObjectTypeTimeBuffer && timingMode() == kivTiming::kReal && !timingFor(context, kivTiming::kReal)) {
        // A buffer's start moves alone; its planned length never exceeds the expected time.
        t->setBufferStart(d);
        const double expected = expectedTimeR();
        auto plan = timingFor(context, kivTiming::kPlan);
        if (plan && plan->start() && expected != -1.0 && expected < plan->timingInterval())
            plan->setEnd(dateByAddingTo(*plan->start(), expected));
    } else {
        t->setStart(d);
    }
    if (haveDrillDown()) {
        if (auto dd = drillDown()) dd->setDiagrammStart(t->start(), mode, context);
    }
    runsteps::proxy(self, mode, context);
    runsteps::sync(self, mode, context);
    runsteps::calendar(self, context);
    timingChanged();
    if (check) runsteps::flow(self, mode, context);
}

void kivObject::setEndDate(const OptDate& date, int32_t mode, const OptString& context) {
    auto t = timingFor(context, mode);
    if (!date || !t) return;
    auto self = shared_from_this();
    OptDate d = date;
    if (t->isStopped() && !t->isFailed()) {
        // A run stopped by the engine takes no time.
        d = t->start();
    } else {
        if (actualCalendar()) d = validEndDate(d);
        if (d && t->start() && *d < *t->start()) d = t->start();
    }
    if (t->end() == d) return;
    t->setEnd(d);
    runsteps::sync(self, mode, context);
    runsteps::calendar(self, context);
    runsteps::proxy(self, mode, context);
    if (t->end()) runsteps::usage(self, mode);
    timingChanged();
    runsteps::flow(self, mode, context);
}

void kivObject::setLateStartTime(double v) {
    const double delta = v - lateStartTime_;
    if (delta == 0) return;
    setLateStartTimeDirect(v);
    parmChanged();
    auto d = diagramm();
    if (!d) return;
    if (!d->isNotFolder() && numInputs() == 0) {
        TimingList list;
        if (kivTimings_) {
            list = *kivTimings_;
        } else {
            for (const auto& t : {planTiming_, realTiming_}) {
                if (t) list.push_back(t);
            }
        }
        // The new starts are taken before any moves: moving a real run may already move its
        // synchronised plan run, which must not move twice.
        std::vector<std::pair<std::shared_ptr<kivTiming>, double>> moves;
        for (const auto& t : list) {
            if (t->start()) moves.emplace_back(t, dateByAddingTo(*t->start(), delta));
        }
        for (const auto& [t, start] : moves) setStartDate(start, true, t->mode(), t->context());
    }
    auto self = shared_from_this();
    d->checkObject(self, nullptr, kivTiming::kReal);
    d->checkObject(self, nullptr, kivTiming::kPlan);
}
