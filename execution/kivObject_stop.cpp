// Stopping and resuming, failing and restoring, removing runs, and keeping the plan run of a
// context in step with its real run. The changes of state these make, beside those of
// setProgress and the start, are the table at the top of kivObject_run.cpp.
#include <algorithm>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/RunSteps.h"
#include "execution/kivCompleteManager.h"
#include "execution/kivProxyWatch.h"
#include "execution/kivTiming.h"
#include "platform/foundation/time/Clock.h"
#include "scheduling/calendars/kivCalendar.h"

// Stops a run without giving it an end, which is what tells a stopped run from a failed one. A
// done run is left as it is, so syncTimings lowers the progress before it calls this.
void kivObject::stopTiming(const std::shared_ptr<kivTiming>& t) {
    if (!t || t->progress() == 1.0f || kivType_ == ObjectTypeFolder) return;
    auto self = shared_from_this();
    t->setIsStopped(true);
    if (haveDrillDown()) {
        // Closing the child diagram is not its completion: nothing is collected meanwhile.
        if (auto dd = drillDown()) {
            auto& manager = kivCompleteManager::sharedManager();
            manager.setEnabled(false);
            dd->diagrammCompleted(t->mode(), t->context());
            manager.setEnabled(true);
        }
    }
    runsteps::sync(self, t->mode(), t->context());
    runsteps::calendar(self, t->context());
    // Not a plain removal: another real run of this object, in a different context, may still be
    // running and then keeps it queued.
    if (t->mode() == kivTiming::kReal) checkForTaskQueue();
    timingChanged();
}

void kivObject::resumeTiming(const std::shared_ptr<kivTiming>& t) {
    if (!t || !t->isStopped() || t->isFailed()) return;
    auto self = shared_from_this();
    t->setIsStopped(false);
    if (haveDrillDown()) {
        if (auto dd = drillDown()) dd->diagrammResume(t->mode(), t->context());
    }
    runsteps::sync(self, t->mode(), t->context());
    runsteps::calendar(self, t->context());
    if (t->mode() == kivTiming::kReal) addToTaskQueue();
    timingChanged();
}

// The flag goes on before failedOn, because setEndDate gives an unflagged stopped run its own
// start as end and a flagged one the failure date. For a run already stopped with an end, failedOn
// finds that same end and returns, so only the flag changes.
void kivObject::markAsFailed(int32_t mode, const OptString& context) {
    auto t = timingFor(context, mode);
    if (!t || t->isFailed()) return;
    t->setIsFailed(true);
    failedOn(std::nullopt, mode, context);
}

void kivObject::markAsRestored(int32_t mode, const OptString& context) {
    auto t = timingFor(context, mode);
    if (!t || !t->isFailed()) return;
    t->setIsFailed(false);
    restoredOnMode(mode, context);
}

void kivObject::failedOn(const OptDate& date, int32_t mode, const OptString& context) {
    auto self = shared_from_this();
    auto t = timingFor(context, mode);
    // Order of choice: the given date, the run's own end, the end expected from its start, and
    // last the present moment. The own end has to be read here, as it is cleared below.
    OptDate failure = date;
    if (!failure && t) {
        if (t->end()) {
            failure = t->end();
        } else if (t->start()) {
            failure = runsteps::expectedEnd(self, *t->start(), mode, context);
        }
    }
    if (!failure) failure = platform::Clock::now();

    if (!t) {
        // A failure without a run makes one that is stopped from the outset, with the failure date
        // as its start. Mode and start are set before addTiming, which sorts by them and selects
        // the current timing.
        t = kivTiming::newTimingFor(self);
        t->setContext(context);
        t->setIsStopped(true);
        t->setMode(mode);
        OptDate start = failure;
        if (!haveDrillDown()) {
            if (auto c = actualCalendar()) start = c->validateAsStart(start);
        }
        t->setStart(start);
        addTiming(t);
    } else if (t->isStopped()) {
        if (t->end() == failure) return;
        // Already failed: only the end moves.
        t->setEnd(std::nullopt);
        setEndDate(failure, mode, context);
        return;
    } else {
        t->setIsStopped(true);
        // setEndDate returns early when the new end equals the old one, so the end of a done run
        // is cleared first.
        t->setEnd(std::nullopt);
    }
    if (haveDrillDown()) {
        if (auto dd = drillDown()) dd->diagrammFailed(t->mode(), t->context());
    }
    setEndDate(failure, mode, context);
    // These steps repeat those of setEndDate, which returns before them when an unflagged run has
    // no start and so gets no end.
    runsteps::sync(self, mode, context);
    runsteps::calendar(self, context);
    runsteps::proxy(self, mode, context);
    if (t->end()) runsteps::usage(self, mode);
    runsteps::flow(self, mode, context);
}

void kivObject::restoredOnMode(int32_t mode, const OptString& context) {
    auto t = timingFor(context, mode);
    if (!t || !t->isStopped() || t->isFailed()) return;
    auto self = shared_from_this();
    t->setIsStopped(false);
    // Halving takes a run that failed after completion off 1, the value that means done: 1 becomes
    // 0.5, and 0.8 becomes 0.4. It is set on the timing itself, so the object's setProgress with
    // its rollback steps is not entered.
    t->setProgress(t->progress() / 2);
    t->setEnd(std::nullopt);
    auto dd = haveDrillDown() ? drillDown() : nullptr;
    if (dd) dd->diagrammResume(t->mode(), t->context());
    if (auto d = diagramm()) d->checkObject(self, nullptr, mode, context);
    if (dd) dd->checkCompleteStatus(t->mode(), t->context());
    runsteps::sync(self, mode, context);
    runsteps::calendar(self, context);
    runsteps::proxy(self, mode, context);
    if (t->end()) runsteps::usage(self, mode);
    timingChanged();
    runsteps::flow(self, mode, context);
}

void kivObject::removeTiming(const std::shared_ptr<kivTiming>& timing) {
    // A copy: the caller may hand over realTiming_ or planTiming_ itself, which this resets.
    const std::shared_ptr<kivTiming> t = timing;
    auto self = shared_from_this();
    // Without a timing the mode counts as real, so the branch below that reads t is entered only
    // when there is one.
    const int32_t mode = t ? t->mode() : kivTiming::kReal;
    if (t) {
        if (t->progress() == 1.0f) processRollbackInMode(t->mode(), t->context());
        deleteTiming(t);
        if (haveDrillDown()) {
            if (auto dd = drillDown()) dd->diagrammRollback(t->mode(), t->context());
        }
    }
    if (mode == kivTiming::kReal) {
        clearFocusObject(self);
        removeFromTaskQueue();
    } else {
        runsteps::calendar(self, t->context());
    }
    usagesRollbackInMode(mode);
    if (isHaveProxy_) {
        if (auto* watch = kivProxyWatch::proxyWatch()) watch->resetObject(self, mode);
    }
    timingChanged();
}

void kivObject::removeTiming(int32_t mode, const OptString& context) { removeTiming(timingFor(context, mode)); }

void kivObject::removeAllTimings(int32_t mode) {
    if (kivTimings_) {
        // A copy, since each removal erases from kivTimings_ and drops the list with its last
        // timing.
        const TimingList list = *kivTimings_;
        for (const auto& t : list) {
            if (mode == kivTiming::kBothModes || t->mode() == mode) removeTiming(t);
        }
        return;
    }
    // Objects that never ran are left alone, so a rollback marks nothing for saving.
    if ((mode == kivTiming::kPlan || mode == kivTiming::kBothModes) && planTiming_) removeTiming(planTiming_);
    if ((mode == kivTiming::kReal || mode == kivTiming::kBothModes) && realTiming_) removeTiming(realTiming_);
}

// Brings the plan run to the state of the real one. The first case that fits ends the work: real
// failed, plan failed alone, real stopped, plan stopped alone, and then a real run with an end.
// Without both runs nothing is done.
void kivObject::syncTimings(const OptString& context) {
    auto real = timingFor(context, kivTiming::kReal);
    auto plan = timingFor(context, kivTiming::kPlan);
    if (!real || !plan) return;
    auto d = diagramm();
    if (plan->start() != real->start()) {
        const bool freeStart = numInputs() == 0 && !(d && d->isNotFolder());
        if (freeStart || isStartDateFixed_) setStartDate(real->start(), kivTiming::kPlan, context);
    }
    auto autoComplete = [&] {
        if (isAutoPlanCompleteFor(plan)) setProgress(1.0f, kivTiming::kPlan, context);
    };
    if (timingState(real) == TimingStateFailed) {
        plan->setIsFailed(real->isFailed());
        failedOn(real->end(), kivTiming::kPlan, context);
        return;
    }
    if (timingState(plan) == TimingStateFailed) {
        plan->setIsFailed(false);
        restoredOnMode(kivTiming::kPlan, context);
        autoComplete();
        return;
    }
    if (timingState(real) == TimingStateStopped) {
        // stopTiming ignores a run with progress 1, so a completed plan is taken back to 0 first.
        setProgress(0.0f, kivTiming::kPlan, context);
        stopTiming(plan);
        return;
    }
    if (timingState(plan) == TimingStateStopped) {
        resumeTiming(plan);
        autoComplete();
        return;
    }
    if (!real->end()) return;
    if (haveDrillDown()) {
        if (auto dd = drillDown()) dd->forceSyncPlan(context);
        return;
    }
    if (!plan->end() || plan->outPort() != real->outPort()) {
        plan->setOutPort(real->outPort());
        setProgress(1.0f, kivTiming::kPlan, context);
    }
    // The plan keeps its start and takes the real length: a real run of 2 hours and a plan
    // starting at 9:00 give a plan end of 11:00, which setEndDate may still fit to the calendar.
    const double length = real->timingInterval();
    if (plan->end() && plan->start() && plan->timingInterval() != length)
        setEndDate(dateByAddingTo(*plan->start(), length), kivTiming::kPlan, context);
}
