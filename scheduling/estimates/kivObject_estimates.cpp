// Three-point estimates of an object: ordering setters, derived points, the expected time
// and the safety buffer, entry in units and the elapsed forms through the actual calendar.
// Undefined values are -1.0 and never take part in comparisons.
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "scheduling/calendars/kivCalendar.h"

namespace {
constexpr double kUndefined = -1.0;
bool defined(double v) { return v != kUndefined; }
// The undefined marker passes through unconverted, so callers can still compare the result with
// -1.
double elapsed(kivObject& o, double v) { return defined(v) ? o.nativeTimeFor(v) : kUndefined; }

// Whether the value was new, and so the record needs a save.
template <class T>
bool replaced(T& field, T value) {
    // An equal value returns before the write, so storing the same number again does not mark the
    // record unsaved.
    if (field == value) return false;
    field = value;
    return true;
}
}  // namespace

// ---- plain stores ----

void kivObject::setTimeUnitType(int32_t v) {
    if (replaced(timeUnitType_, v)) markUnsaved();
}
void kivObject::setExpectedTimeDirect(double v) {
    if (replaced(expectedTime_, v)) markUnsaved();
}
void kivObject::setOptimisticTimeDirect(double v) {
    if (replaced(optimisticTime_, v)) markUnsaved();
}
void kivObject::setPessimisticTimeDirect(double v) {
    if (replaced(pessimisticTime_, v)) markUnsaved();
}
void kivObject::setMostLikelyTimeDirect(double v) {
    if (replaced(mostLikelyTime_, v)) markUnsaved();
}
void kivObject::setLateStartTimeDirect(double v) {
    if (replaced(lateStartTime_, v)) markUnsaved();
}
void kivObject::setCompleteBonusDirect(int64_t v) {
    // There is no comparison here, unlike in the other plain stores: completionInputChanged runs
    // even when the bonus stays the same.
    completeBonus_ = v;
    completionInputChanged();
}

// ---- ordering setters ----

void kivObject::setOptimisticTime(double v) {
    // The new value gives way to the stored points, not the reverse: with most likely 5 and
    // pessimistic 8, a value of 6 is stored as 5. An undefined value skips the clamping, which is
    // how a point gets cleared.
    if (defined(v)) {
        if (defined(mostLikelyTime_)) v = std::min(v, mostLikelyTime_);
        if (defined(pessimisticTime_)) v = std::min(v, pessimisticTime_);
    }
    setOptimisticTimeDirect(v);
    calculateExpectedTime();
}

void kivObject::setPessimisticTime(double v) {
    // The mirror case: the value is raised to the largest defined point, so 4 against a most
    // likely time of 5 is stored as 5.
    if (defined(v)) {
        if (defined(mostLikelyTime_)) v = std::max(v, mostLikelyTime_);
        if (defined(optimisticTime_)) v = std::max(v, optimisticTime_);
    }
    setPessimisticTimeDirect(v);
    calculateExpectedTime();
}

void kivObject::setMostLikelyTime(double v) {
    if (defined(v)) {
        // The upper limit is applied first and the lower one last, so the optimistic time wins
        // should the stored points, which the direct setters do not order, contradict each other.
        if (defined(pessimisticTime_)) v = std::min(v, pessimisticTime_);
        if (defined(optimisticTime_)) v = std::max(v, optimisticTime_);
    }
    setMostLikelyTimeDirect(v);
    calculateExpectedTime();
}

// Typed and calculated values both end here. A defined value also clears the warning flag and gets
// a unit, because isHaveExpectedTime asks for both a unit and a value. The plan adjustment runs
// even when the stored value did not change.
void kivObject::setExpectedTime(double v) {
    setExpectedTimeDirect(v);
    if (defined(v)) {
        setIsTOCNoETWarn(false);
        if (timeUnitType_ == TimeUnitNone) setTimeUnitType(defaultTimeUnits());
    }
    autoPlanAdjust();
}

// ---- entry in units ----

double kivObject::periodRatio(int32_t unit) { return kivCalendar::periodRatio(unit); }

double kivObject::periodRatio() {
    // The object's own calendar decides how long a unit is; the static ratio serves only objects
    // without a calendar.
    auto c = actualCalendar();
    return c ? c->workPeriodRatio(timeUnitType_) : periodRatio(timeUnitType_);
}

double kivObject::expectedTimeInUnits() { return expectedTime_ / periodRatio(); }
double kivObject::optimisticTimeInUnits() { return optimisticTime_ / periodRatio(); }
double kivObject::pessimisticTimeInUnits() { return pessimisticTime_ / periodRatio(); }
double kivObject::mostLikelyTimeInUnits() { return mostLikelyTime_ / periodRatio(); }
double kivObject::lateStartTimeInUnits() { return lateStartTime_ / periodRatio(); }
double kivObject::bufferTimeInUnits() { return bufferTimeR() / periodRatio(); }

namespace {
// A value typed in units, in working seconds; the object gets the default unit first.
double fromUnits(kivObject& o, double v) {
    if (!defined(v)) return kUndefined;
    // The unit has to be set before periodRatio is called, since the ratio is looked up by the
    // object's unit.
    if (o.timeUnitType() == TimeUnitNone) o.setTimeUnitType(kivObject::defaultTimeUnits());
    return v * o.periodRatio();
}
}  // namespace

void kivObject::setExpectedTimeInUnits(double v) {
    setExpectedTime(fromUnits(*this, v));
    // A typed expected time replaces the three points.
    setOptimisticTimeDirect(kUndefined);
    // Direct stores are needed here: the ordering setters would recalculate the expected time from
    // the points still stored and overwrite the typed one.
    setMostLikelyTimeDirect(kUndefined);
    setPessimisticTimeDirect(kUndefined);
}
void kivObject::setOptimisticTimeInUnits(double v) { setOptimisticTime(fromUnits(*this, v)); }
void kivObject::setPessimisticTimeInUnits(double v) { setPessimisticTime(fromUnits(*this, v)); }
void kivObject::setMostLikelyTimeInUnits(double v) { setMostLikelyTime(fromUnits(*this, v)); }
void kivObject::setLateStartTimeInUnits(double v) {
    // A cleared late start is stored as 0, not as the undefined marker used for the estimates.
    setLateStartTime(defined(v) ? fromUnits(*this, v) : 0);
}

// ---- derived points and the expected time ----

double kivObject::mostLikelyTimeR() {
    const double te = expectedTime_, o = optimisticTime_, p = pessimisticTime_;
    if (defined(mostLikelyTime_)) return mostLikelyTime_;
    // With both outer points the middle is taken. With one, the points are assumed to stand as 1 :
    // 2 : 3, so an optimistic 2 or a pessimistic 6 both give 4.
    if (defined(o) && defined(p)) return (o + p) / 2;
    if (defined(p)) return 2 * p / 3;
    if (defined(o)) return 2 * o;
    if (defined(te)) return te;
    return kUndefined;
}

double kivObject::pessimisticTimeR() {
    const double te = expectedTime_, o = optimisticTime_, m = mostLikelyTime_;
    if (defined(pessimisticTime_)) return pessimisticTime_;
    // Mirrors the optimistic time around the most likely one: 5 and 2 give 8.
    if (defined(m) && defined(o)) return 2 * m - o;
    if (defined(m)) return 1.5 * m;
    if (defined(o)) return 3 * o;
    if (defined(te)) return 1.5 * te;
    return kUndefined;
}

double kivObject::optimisticTimeR() {
    const double te = expectedTime_, p = pessimisticTime_, m = mostLikelyTime_;
    if (defined(optimisticTime_)) return optimisticTime_;
    // The mirrored value is used only while it stays positive: pessimistic 8 and most likely 5
    // give 2, but 9 and 4 would give -1, so a third of 9 is taken.
    if (defined(p) && defined(m)) return 2 * m > p ? 2 * m - p : p / 3;
    if (defined(p)) return p / 3;
    if (defined(m)) return m / 2;
    if (defined(te)) return te / 2;
    return kUndefined;
}

void kivObject::calculateExpectedTime() {
    // With no input at all the result stays undefined; otherwise the derived points fill the gaps,
    // and one known value is enough.
    if (!defined(expectedTime_) && !defined(optimisticTime_) && !defined(mostLikelyTime_) &&
        !defined(pessimisticTime_)) {
        setExpectedTimeDirect(kUndefined);
        return;
    }
    // The weights are 1, 4 and 1: points 2, 4 and 12 give (2 + 16 + 12) / 6 = 5. An expected time
    // of 6 alone yields 3, 6 and 9, which average to 6 again, so repeating the calculation does
    // not make it drift.
    setExpectedTime((optimisticTimeR() + 4 * mostLikelyTimeR() + pessimisticTimeR()) / 6);
}

double kivObject::expectedTimeR() {
    if (defined(expectedTime_)) return expectedTime_;
    // Callers get 0 here, not -1, when no estimate was entered.
    if (!defined(optimisticTime_) && !defined(mostLikelyTime_) && !defined(pessimisticTime_)) return 0;
    // This read can write: the calculated value is stored through setExpectedTime, with its unit
    // default and plan adjustment.
    calculateExpectedTime();
    return expectedTime_;
}

bool kivObject::isHaveExpectedTime() const { return timeUnitType_ != TimeUnitNone && defined(expectedTime_); }

// ---- safety buffer ----

double kivObject::bufferTime() {
    double te = expectedTimeR();
    if (!defined(te)) return kUndefined;
    // Half the distance from the expected to the pessimistic time: 8 and 12 give 2.
    return (pessimisticTimeR() - te) / 2;
}

double kivObject::bufferTimeR() {
    // An object with a drill-down takes its buffer from the critical path objects inside,
    // recursively through their own drill-downs. Time buffers found there are subtracted, since
    // they already provide part of that reserve.
    if (!haveDrillDown()) return bufferTime();
    double sum = 0;
    bool any = false;
    for (const auto& o : drillDown()->kivObjects()) {
        if (!o || !o->isTOCCriticalPath()) continue;
        any = true;
        if (o->kivType() == ObjectTypeTimeBuffer)
            sum -= o->expectedTimeR();
        else
            sum += o->bufferTimeR();
    }
    // Nested time buffers can outweigh the sum, which then ends at 0. Without any critical path
    // object inside, the object's own estimate counts.
    return any ? std::max(sum, 0.0) : bufferTime();
}

// ---- elapsed forms ----

double kivObject::optimisticTimeRT() { return elapsed(*this, optimisticTimeR()); }
double kivObject::mostLikelyTimeRT() { return elapsed(*this, mostLikelyTimeR()); }
double kivObject::pessimisticTimeRT() { return elapsed(*this, pessimisticTimeR()); }
double kivObject::expectedTimeRT() { return elapsed(*this, expectedTimeR()); }
double kivObject::expectedTimeRPT() { return elapsed(*this, expectedTimeRP()); }
double kivObject::bufferTimeRT() { return elapsed(*this, bufferTimeR()); }
double kivObject::expectedTimeDirectT() { return elapsed(*this, expectedTime_); }
double kivObject::optimisticTimeDirectT() { return elapsed(*this, optimisticTime_); }
double kivObject::pessimisticTimeDirectT() { return elapsed(*this, pessimisticTime_); }
double kivObject::mostLikelyTimeDirectT() { return elapsed(*this, mostLikelyTime_); }

namespace {
// The opposite direction of elapsed: calendar time goes back to working time, and the undefined
// marker again passes through.
double working(kivObject& o, double v) { return defined(v) ? o.workTimeFor(v) : kUndefined; }
}  // namespace

// These four take elapsed time and store it directly, so they neither order the points nor
// recalculate the expected time.
void kivObject::setExpectedTimeDirectT(double v) { setExpectedTimeDirect(working(*this, v)); }
void kivObject::setOptimisticTimeDirectT(double v) { setOptimisticTimeDirect(working(*this, v)); }
void kivObject::setPessimisticTimeDirectT(double v) { setPessimisticTimeDirect(working(*this, v)); }
void kivObject::setMostLikelyTimeDirectT(double v) { setMostLikelyTimeDirect(working(*this, v)); }

// ---- expected time from a finished run ----

void kivObject::reverseExpectedTime() {
    if (isHaveExpectedTime()) return;
    // The real run is tried before the planned one, and a run counts only when it has both a start
    // and an end.
    for (const auto& t : {realTiming_, planTiming_}) {
        if (t && t->start() && t->end()) {
            setExpectedTime(timeIntervalFrom(t->start(), t->end()));
            return;
        }
    }
}
