// Calendars of an object: the own calendar, the effective calendar built from it and the
// calendars of the assigned resources, the conversion of stored durations when it changes,
// and date arithmetic through it.
//
// Invariants:
// - `isActualCalendarValid` is NO until the effective calendar is first built; from then on
//   only `resetActualCalendar` replaces it.
// - No effective calendar means natural time: every second counts.
// - Durations (estimates, run lengths, late start) are working time of the effective
//   calendar; a new effective calendar converts them, so they keep their meaning.
#include "core/WorkCalendars.h"
#include "core/kivAssignment.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "execution/kivTiming.h"

namespace {

constexpr double kNoEstimate = -1.0;
constexpr double kCalendarFullTime = 100.0;
// The object's own calendar scales what the resources bring.
constexpr int32_t kOwnCalendarMode = CalendarAddMultiply;

// The calendar a resource brings to an object at the assignment's share.
std::shared_ptr<kivCalendar> resourceCalendar(kivAssignment& a, kivWorkResource& r) {
    auto active = r.activeCalendar();
    if (a.units() == kCalendarFullTime) return active ? active : workCalendars().nativeCalendar();
    return workCalendars().multiplayCalendar(active, a.units() / kCalendarFullTime);
}

double convertEstimate(double v, const kivCalendar* from, const kivCalendar* to) {
    return v == kNoEstimate ? v : workCalendars().convert(v, from, to);
}

}  // namespace

std::shared_ptr<kivCalendar> kivObject::calendar() {
    if (!calendar_ && calendarID_ != 0) {
        if (auto c = workCalendars().calendarById(calendarID_)) setCalendar(c);
    }
    return calendar_;
}

void kivObject::setCalendar(const std::shared_ptr<kivCalendar>& calendar) {
    uint64_t id = calendar ? workCalendars().kivID(*calendar) : 0;
    if (id != calendarID_) {
        // Present first, so the durations convert from the calendar they were measured in.
        checkActualCalendar();
        calendar_ = calendar;
        calendarID_ = id;
        resetActualCalendar();
        parmChanged();
    } else if (!calendar_) {
        calendar_ = calendar;
    }
}

const std::shared_ptr<kivCalendar>& kivObject::actualCalendar() {
    if (!actualCalendar_) {
        if (!isActualCalendarValid_) checkActualCalendar();
        validateObject();
    }
    return actualCalendar_;
}

std::shared_ptr<kivCalendar> kivObject::newActualCalendar() {
    if (!assignments_ || assignments_->empty()) return calendar();
    auto own = calendar();
    if (assignments_->size() == 1 && !own) {
        auto& a = *assignments_->front();
        auto r = a.resource();
        return r ? resourceCalendar(a, *r) : nullptr;
    }
    std::vector<std::pair<int32_t, std::shared_ptr<kivCalendar>>> parts;
    AssignmentList list = *assignments_;
    for (const auto& a : list) {
        auto r = a->resource();
        if (!r) continue;
        if (auto c = resourceCalendar(*a, *r)) parts.emplace_back(a->addMode(), std::move(c));
    }
    if (parts.empty()) return own;
    if (own) parts.emplace_back(kOwnCalendarMode, own);
    return workCalendars().composite(parts);
}

void kivObject::checkActualCalendar() {
    if (isActualCalendarValid_) return;
    actualCalendar_ = newActualCalendar();
    isActualCalendarValid_ = true;
}

void kivObject::resetActualCalendar() {
    if (!isActualCalendarValid_) {
        checkActualCalendar();
        return;
    }
    std::shared_ptr<kivCalendar> next = newActualCalendar();
    std::shared_ptr<kivCalendar> old = actualCalendar_;
    const kivCalendar* o = old.get();
    const kivCalendar* n = next.get();
    WorkCalendars& calendars = workCalendars();

    setExpectedTimeDirect(convertEstimate(expectedTime_, o, n));
    setOptimisticTimeDirect(convertEstimate(optimisticTime_, o, n));
    setPessimisticTimeDirect(convertEstimate(pessimisticTime_, o, n));
    setMostLikelyTimeDirect(convertEstimate(mostLikelyTime_, o, n));

    // Run lengths measured by the old calendar, in the new one's working time.
    double lengths[2] = {0, 0};
    std::shared_ptr<kivTiming> timings[2] = {timing(kivTiming::kReal), timing(kivTiming::kPlan)};
    for (int m = 0; m < 2; ++m) {
        const auto& t = timings[m];
        if (!t || !t->end()) continue;
        double length = o ? calendars.workTimeIntervalFrom(*o, t->start(), t->end())
                          : *t->end() - t->start().value_or(*t->end());
        if (length != 0) length = calendars.convert(length, o, n);
        lengths[m] = length;
    }

    if (lateStartTime_ != 0) {
        double v = lateStartTime_;
        if (o) v = calendars.timeFromWork(*o, v);
        if (n) v = calendars.workFromTime(*n, v);
        setLateStartTimeDirect(v);
    }

    actualCalendar_ = next;

    // Objects with a drill-down keep their run dates; the others keep their run lengths.
    if (haveDrillDown()) return;
    for (int m = 0; m < 2; ++m) {
        const auto& t = timings[m];
        if (!t) continue;
        OptDate start = t->start();
        bool hasEnd = t->end().has_value();
        setStartDate(start, m);
        if (hasEnd && start) setEndDate(n ? calendars.dateByAddingTo(*n, *start, lengths[m]) : *start + lengths[m], m);
    }
    checkSelfFull();
}

OptDate kivObject::validateAsStart(const OptDate& date) {
    const auto& c = actualCalendar();
    return c ? workCalendars().validateAsStart(*c, date) : date;
}

OptDate kivObject::validateAsEnd(const OptDate& date) {
    const auto& c = actualCalendar();
    return c ? workCalendars().validateAsEnd(*c, date) : date;
}

double kivObject::dateByAddingTo(double date, double interval) {
    const auto& c = actualCalendar();
    return c ? workCalendars().dateByAddingTo(*c, date, interval) : date + interval;
}

double kivObject::timeIntervalFrom(const OptDate& from, const OptDate& to) {
    const auto& c = actualCalendar();
    if (c) return workCalendars().workTimeIntervalFrom(*c, from, to);
    if (!from || !to) return 0;
    return *to - *from;
}

double kivObject::nativeTimeFor(double work) {
    const auto& c = actualCalendar();
    return c ? workCalendars().timeFromWork(*c, work) : work;
}

double kivObject::workTimeFor(double time) {
    const auto& c = actualCalendar();
    return c ? workCalendars().workFromTime(*c, time) : time;
}

bool kivObject::isHidden() { return isHiddenOrLocked_ && !isHaveTOCMark() && !timing(); }
