// The trigger's firing: fire dates by kind, the checks that fire a timing or take its firing
// back, the run hooks that call them, the change of kind and the watch registration.
#include "execution/kivTrigger.h"

#include <cmath>

#include "core/ObjectTypes.h"
#include "core/ValueRanges.h"
#include "core/kivDiagramm.h"
#include "execution/kivTiming.h"
#include "execution/kivTriggerWatch.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/Calendar.h"
#include "platform/foundation/time/Clock.h"
#include "scheduling/calendars/kivCalendar.h"

namespace {

constexpr const char* kManualKey = "Manual activation";
constexpr const char* kDateKey = "Fire on date";
constexpr const char* kDelayKey = "Delay for period";
constexpr const char* kPortKey = "Activated by port";

// Whole units of a period code added in the Gregorian calendar; other codes add nothing.
OptDate addGregorianUnits(double start, int32_t unit, long count) {
    using platform::CalendarUnit;
    const platform::Calendar calendar = platform::Calendar::gregorian();
    switch (unit) {
        case TimeUnitSecond: return calendar.dateByAdding(CalendarUnit::Second, count, start);
        case TimeUnitMinute: return calendar.dateByAdding(CalendarUnit::Minute, count, start);
        case TimeUnitHour: return calendar.dateByAdding(CalendarUnit::Hour, count, start);
        case TimeUnitDay: return calendar.dateByAdding(CalendarUnit::Day, count, start);
        case TimeUnitMonth: return calendar.dateByAdding(CalendarUnit::Month, count, start);
        case TimeUnitYear: return calendar.dateByAdding(CalendarUnit::Year, count, start);
        case TimeUnitWeek: return calendar.dateByAdding(CalendarUnit::Day, 7 * count, start);
        // The start itself comes back for an unlisted code, which makes the delay zero rather than
        // leaving the trigger without a date.
        default: return start;
    }
}

}  // namespace

void kivTrigger::registerType() {
    objecttypes::addClass<kivTrigger>("kivTrigger", {
        {ObjectTypeTrigger, "Trigger", LinkClassMaterial, false},
    });
}

void kivTrigger::initWithName(const OptString& name, const platform::Rect& rect) {
    kivObject::initWithName(name, rect);
    kivType_ = ObjectTypeTrigger;
    // Written straight to the field, not through setTriggerType, so that no check runs and no
    // default date or period is filled in during set-up.
    altCount_ = TriggerTypeManual;
    gH_ = 20;
    gR_ = 10;
}

// ---- kind ----

std::string kivTrigger::typeDescription(int64_t type) {
    switch (type) {
        case TriggerTypeDate: return platform::localized(kDateKey);
        case TriggerTypeDelay: return platform::localized(kDelayKey);
        case TriggerTypePort: return platform::localized(kPortKey);
        default: return platform::localized(kManualKey);
    }
}

// The kind is stored first, because the checks below read it back through triggerType(). Each case
// then supplies what its kind cannot do without, and only after that are the timings of both modes
// checked against the new kind.
void kivTrigger::setTriggerType(int64_t type) {
    setAltCount(static_cast<uint64_t>(type));
    auto t = timing();
    switch (type) {
        case TriggerTypeManual:
            if (t && t->progress() == 1.0f) setProgress(0.0f);
            break;
        case TriggerTypeDate:
            // An existing date survives a change of kind and back. Without one the trigger gets
            // the present moment, so it is due at once unless its run starts later.
            if (!objectDate()) setObjectDate(platform::Clock::now());
            break;
        case TriggerTypeDelay:
            if (objectPeriodType_ == TimeUnitNone) {
                objectPeriodType_ = defaultTimeUnits();
                objectPeriodLenght_ = 1;
            }
            break;
        default: break;
    }
    if (timing()) checkTriggerFull();
    setIsNeedSave(true);
}

int64_t kivTrigger::activePort() {
    if (triggerType() != TriggerTypePort) return 0;
    return static_cast<int64_t>(numberParm1_);
}

// Ignored for the other kinds, which keeps numberParm1_ untouched for them. The full check follows
// because a firing through the former port may no longer hold, or the new port may already have
// run.
void kivTrigger::setActivePort(int64_t port) {
    if (triggerType() != TriggerTypePort) return;
    numberParm1_ = static_cast<double>(port);
    checkTriggerFull();
}

// ---- fire dates ----

OptDate kivTrigger::fireDate(int32_t mode, const OptString& context) {
    auto t = timingFor(context, mode);
    if (!t || t->isStopped()) return std::nullopt;
    switch (triggerType()) {
        case TriggerTypeDate:
            if (actualCalendar()) return validEndDate(objectDate());
            return objectDate();
        case TriggerTypeDelay: {
            // A delay counts from the start of the run, so until there is a start there is no fire
            // date.
            if (!t->start()) return std::nullopt;
            // A period from before the values were kept in range (a stored row) is taken as
            // the range allows, so the arithmetic below always ends.
            const int32_t unit = valueranges::periodUnit(objectPeriodType_);
            const float length = valueranges::periodLength(objectPeriodLenght_);
            if (auto c = actualCalendar()) return dateByAddingTo(*t->start(), c->workPeriodRatio(unit) * length);
            // Only whole units are added here, while the calendar branch above keeps the fraction:
            // a length of 2.5 adds 2 units here but multiplies the work period by 2.5 there.
            return addGregorianUnits(*t->start(), unit, static_cast<long>(std::trunc(length)));
        }
        default: return std::nullopt;
    }
}

// ---- checks ----

void kivTrigger::checkTriggerFull() { checkTrigger(kivTiming::kBothModes); }

void kivTrigger::checkTrigger(int32_t mode) {
    // A copy: firing may add or reorder timings.
    const TimingList list = timingsForMode(mode);
    // Each timing is passed with its own mode, since the check below tells plan from real and
    // would match neither with the code for both modes.
    for (const auto& t : list) checkTrigger(t->mode(), t->context());
}

void kivTrigger::checkTrigger(int32_t mode, const OptString& context) {
    if (triggerType() == TriggerTypePort) {
        auto t = timingFor(context, mode);
        if (!t) return;
        OptDate d;
        auto diagram = diagramm();
        auto holder = diagram ? diagram->parent() : nullptr;
        auto holderDiagram = holder ? holder->diagramm() : nullptr;
        // The holder runs one drill-down level up, in the parent of the trigger's context.
        if (holderDiagram)
            d = holderDiagram->runDateFor(holder, activePort(), mode, kivTiming::parentContextFor(context));
        if (!d) {
            // Only a timing that has progress is reset. A real-mode reset to 0 makes setProgress
            // check again, so an unconditional call here could go round without end.
            if (t->progress() != 0.0f) setProgress(0.0f, mode, context);
            return;
        }
        // The firing cannot precede the trigger's own run: with a start at 100 and a port date of
        // 90, it fires at 100.
        if (t->start() && *d < *t->start()) d = t->start();
        setProgress(1.0f, d, mode, context);
        return;
    }
    // Plan mode does not look at the clock. A fire date still in the future counts as fired, so
    // that the objects behind can be planned from it.
    if (mode == kivTiming::kPlan) {
        auto t = timingFor(context, mode);
        if (!t || t->isStopped()) return;
        const OptDate f = fireDate(mode, context);
        if (!f) return;
        if (t->start() && *f < *t->start()) {
            setProgress(0.0f, mode, context);
        } else {
            setProgress(1.0f, f, mode, context);
        }
        return;
    }
    if (mode == kivTiming::kReal) checkTriggerFromTimer(true, timingFor(context, mode));
}

void kivTrigger::checkTriggerFromTimer(bool registerWatch, const std::shared_ptr<kivTiming>& t) {
    if (!t || t->isStopped()) return;
    const OptString context = t->context();
    const OptDate f = fireDate(kivTiming::kReal, context);
    auto self = std::static_pointer_cast<kivTrigger>(shared_from_this());
    if (!f) {
        // A trigger without a fire date is listed as well. setTimerDate passes over it, and the
        // timer's pass drops it if its kind is manual or port.
        if (registerWatch) kivTriggerWatch::sharedWatch().addTrigger(self);
        return;
    }
    const bool afterStart = !t->start() || *f >= *t->start();
    // The end becomes the fire date, not the moment of the check. With a start at 100 and a date
    // of 150, a check at 120 leaves it waiting and a late one at 170 still records 150.
    if (afterStart && *f <= platform::Clock::now()) {
        setProgress(1.0f, f, kivTiming::kReal, context);
    } else if (t->progress() != 0.0f) {
        setProgress(0.0f, kivTiming::kReal, context);
    }
    // A date before the start is not registered, as the timer would be moved to a moment that is
    // already due but cannot fire.
    if (afterStart && registerWatch) kivTriggerWatch::sharedWatch().addTrigger(self);
}

// ---- run hooks ----

void kivTrigger::runWithPort(int64_t port, const OptDate& date, int32_t mode, const OptString& context) {
    kivObject::runWithPort(port, date, mode, context);
    checkTrigger(mode, context);
}

void kivTrigger::setStartDate(const OptDate& date, bool check, int32_t mode, const OptString& context) {
    auto t = timingFor(context, mode);
    if (!date || !t || t->isStopped()) return;
    // The base is told not to check, so that the wave at the end of this method runs once the
    // firing has been settled against the new start.
    kivObject::setStartDate(date, false, mode, context);
    if (triggerType() == TriggerTypePort) {
        checkTrigger(mode, context);
    } else if (const OptDate f = fireDate(mode, context)) {
        const double now = platform::Clock::now();
        const bool beforeStart = t->start() && *f < *t->start();
        // The run had already fired. If the new fire date still holds, only the end moves and the
        // progress stays. Take a 2-day delay with now at day 10: a start moved to day 7 sets the
        // end to day 9, but a start at day 9 gives day 11, and in real mode the firing is taken
        // back.
        if (t->end()) {
            if (mode == kivTiming::kPlan) {
                t->setEnd(f);
            } else if (beforeStart || *f > now) {
                setProgress(0.0f, mode, context);
            } else {
                t->setEnd(f);
            }
        } else if (beforeStart) {
            setProgress(0.0f, mode, context);
        } else if (mode == kivTiming::kPlan) {
            setProgress(1.0f, f, mode, context);
        } else if (*f > now) {
            setProgress(0.0f, mode, context);
        } else {
            setProgress(1.0f, f, mode, context);
        }
    }
    if (!check) return;
    auto d = diagramm();
    if (!d) return;
    d->waveAndCheckStatus(shared_from_this(), mode, context);
}

void kivTrigger::setProgress(float progress, const OptDate& date, int32_t mode, const OptString& context) {
    kivObject::setProgress(progress, date, mode, context);
    // Plan timings must not be checked again from here: checkTrigger resets a plan whose date
    // precedes its start whatever its progress, so the two methods would call each other without
    // end.
    if (mode != kivTiming::kReal) return;
    // Taking a firing back re-arms the trigger (a passed date fires it again at once).
    auto t = timingFor(context, mode);
    if (t && t->progress() == 0.0f) checkTrigger(kivTiming::kReal, context);
}

// ---- registration ----

void kivTrigger::setDiagramm(const std::shared_ptr<kivDiagramm>& d) {
    kivObject::setDiagramm(d);
    // Registered whatever the kind; addTrigger turns away a trigger without a running real timing,
    // and the timer's pass drops the kinds that have no date. Setting a null diagram does not
    // unregister.
    if (d) kivTriggerWatch::sharedWatch().addTrigger(std::static_pointer_cast<kivTrigger>(shared_from_this()));
}

void kivTrigger::deleteFromBase() {
    // The watch holds a shared pointer, so a trigger left in its list would stay alive and go on
    // being checked after its deletion.
    kivTriggerWatch::sharedWatch().removeTrigger(std::static_pointer_cast<kivTrigger>(shared_from_this()));
    kivObject::deleteFromBase();
}
