/*
 * Implements an object that stands for spare time in a plan and reports how much of it is left. A
 * planned run lays the buffer's duration after the given date and may store the resulting end as
 * the object date; bufferRest later measures from the plan's start to that date, and useLevel
 * divides this by the expected time for the text and color. Methods that run the buffer or change
 * its timing also clear the fever data, so it does not outlast the state it came from.
 */
#include "scheduling/kivTimeBuffer.h"

#include <cstdio>

#include "core/ObjectTypes.h"
#include "core/kivDiagramm.h"
#include "execution/kivTiming.h"
#include "objects/ColorIdentifiers.h"
#include "scheduling/analysis/kivFeverChart.h"

namespace {
constexpr double kUndefined = -1.0;
constexpr double kOneWorkingDay = 86400.0;
constexpr float kAlertLevel = 0.25f, kWarningLevel = 0.5f;
}  // namespace

void kivTimeBuffer::registerType() {
    objecttypes::addClass<kivTimeBuffer>("kivTimeBuffer", {
        {ObjectTypeTimeBuffer, "Time buffer", LinkClassMaterial, false},
    });
}

void kivTimeBuffer::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeTimeBuffer;
    // Called once the base has set up the object, so a buffer that still has neither unit nor
    // duration receives both.
    setTimeUnitType(kivObject::defaultTimeUnits());
}

void kivTimeBuffer::setTimeUnitType(int32_t unit) {
    // A buffer without unit and duration first gets the defaults, 86400 seconds long. The
    // requested unit is applied afterwards, and TimeUnitNone never replaces a unit already set.
    if (timeUnitType_ == TimeUnitNone && expectedTime_ == kUndefined) {
        timeUnitType_ = defaultTimeUnits();
        expectedTime_ = kOneWorkingDay;
        setIsNeedSave(true);
    }
    if (unit != TimeUnitNone && unit != timeUnitType_) {
        timeUnitType_ = unit;
        setIsNeedSave(true);
    }
}

// ---- what is left ----

double kivTimeBuffer::bufferRest() { return bufferRest(timingContext()); }

double kivTimeBuffer::bufferRest(const OptString& context) {
    // The expected time is only the answer while no plan exists. With a plan, the object date
    // marks the end to measure to, and without that date the plan's own length counts.
    double rest = expectedTime_ == kUndefined ? 0 : expectedTime_;
    if (auto plan = timingFor(context, kivTiming::kPlan)) {
        rest = objectDate() ? timeIntervalFrom(plan->start(), objectDate()) : plan->timingInterval();
    }
    return rest;
}

float kivTimeBuffer::useLevel() { return useLevel(timingContext()); }

float kivTimeBuffer::useLevel(const OptString& context) {
    const double expected = expectedTime_ == kUndefined ? 0 : expectedTime_;
    // A buffer with no length counts as fully available, which also avoids dividing by zero.
    if (expected == 0) return 1.0f;
    return static_cast<float>(bufferRest(context) / expected);
}

std::string kivTimeBuffer::useLevelText(float level) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%%", level * 100);
    return text;
}

int32_t kivTimeBuffer::useLevelColorID(float level) {
    // Both limits are exclusive: 0.25 is already a warning rather than an alert, and 0.5 has the
    // normal text color.
    if (level < kAlertLevel) return ctBufferAlert;
    if (level < kWarningLevel) return ctBufferWarning;
    return ctBaseText;
}

std::string kivTimeBuffer::bufferRestString() {
    return stringForPeriod(static_cast<float>(bufferRest() / periodRatio()), timeUnitType_);
}

// ---- runs ----

void kivTimeBuffer::runWithPort(int64_t port, const OptDate& date, int32_t mode, const OptString& context) {
    // A buffer without inputs has nothing to measure.
    if (numInputs() == 0) return;
    kivObject::runWithPort(port, date, mode, context);
    if (mode == kivTiming::kReal) {
        // A buffer takes no real time.
        kivObject::setProgress(1.0f, date, mode, context);
    } else {
        auto d = diagramm();
        double duration = expectedTimeR();
        // When the plan is synchronized and a real run exists in this context, the planned run
        // shrinks to zero length and ends at the given date.
        if (timingFor(context, kivTiming::kReal) && d && d->isSyncPlan()) duration = 0;
        if (date && duration == kUndefined) {
            kivObject::setProgress(1.0f, mode, context);
        } else {
            OptDate end;
            if (date) end = dateByAddingTo(*date, duration);
            kivObject::setProgress(1.0f, end, mode, context);
        }
        // A run without a context may move the object date; a run within one only fills in a
        // missing date, so it cannot overwrite the date already stored.
        if (!context || !objectDate()) {
            auto plan = timingFor(context, kivTiming::kPlan);
            if (plan && objectDate() != plan->end()) {
                setObjectDate(plan->end());
                setIsNeedSave(true);
            }
        }
    }
    clearFeverData();
}

void kivTimeBuffer::setStartDate(const OptDate& date, bool check, int32_t mode, const OptString& context) {
    clearFeverData();
    kivObject::setStartDate(date, check, mode, context);
}

void kivTimeBuffer::setEndDate(const OptDate& date) {
    kivObject::setEndDate(date);
    // Only an edit made in plan mode changes the buffer's size; in other modes the base class
    // handling is all that happens.
    if (timingMode() != kivTiming::kPlan) return;
    auto plan = timingFor(timingContext(kivTiming::kPlan), kivTiming::kPlan);
    if (!plan || !plan->end()) return;
    // Editing the planned end resizes the buffer.
    setObjectDate(validEndDate(plan->end()));
    // The field is assigned directly, so none of the recalculation in setExpectedTime runs and the
    // save flag has to be set by hand.
    expectedTime_ = plan->timingInterval();
    setIsNeedSave(true);
    clearFeverData();
}

void kivTimeBuffer::deleteTiming(const std::shared_ptr<kivTiming>& t) {
    if (!t) return;
    // The argument is a reference that may name the very pointer the base class resets, so this
    // copy keeps the timing alive for the mode and context read below.
    const auto keep = t;
    kivObject::deleteTiming(keep);
    // Restoring the plan's end needs a removed real run, a stored object date and a plan in the
    // same context.
    if (keep->mode() != kivTiming::kReal || !objectDate()) return;
    if (!timingFor(keep->context(), kivTiming::kPlan)) return;
    // Without the real run the plan ends at the buffer's date again.
    kivObject::setEndDate(objectDate(), kivTiming::kPlan, keep->context());
    clearFeverData();
}

void kivTimeBuffer::processCompletedInMode(int32_t mode, const OptString& context) {
    kivObject::processCompletedInMode(mode, context);
    // Cleared after the base class has finished, so data rebuilt during that call is dropped too.
    clearFeverData();
}

void kivTimeBuffer::processRollbackInMode(int32_t mode, const OptString& context) {
    kivObject::processRollbackInMode(mode, context);
    clearFeverData();
}
