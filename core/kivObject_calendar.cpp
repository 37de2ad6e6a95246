// The actual calendar of an object and the time conversions through it: filled in with
// assignments and work resources.
#include "core/kivObject.h"
#include "scheduling/calendars/kivCalendar.h"

// SEAM: kivObject::setCalendar (the object keeps its calendar by identifier)
void kivObject::setCalendar(const std::shared_ptr<kivCalendar>& calendar) {
    uint64_t id = calendar ? calendar->kivID() : 0;
    if (id == calendarID_) return;
    calendarID_ = id;
    resetActualCalendar();
    parmChanged();
}

// SEAM: kivObject::actualCalendar (no assignments yet: the object's own calendar)
std::shared_ptr<kivCalendar> kivObject::actualCalendar() {
    return calendarID_ ? kivCalendar::calendarById(calendarID_) : nullptr;
}

// SEAM: kivObject::resetActualCalendar (nothing is cached, so nothing is rebuilt)
void kivObject::resetActualCalendar() {}

// SEAM: kivObject::nativeTimeFor
double kivObject::nativeTimeFor(double work) {
    auto c = actualCalendar();
    return c ? c->timeFromWork(work) : work;
}

// SEAM: kivObject::workTimeFor
double kivObject::workTimeFor(double time) {
    auto c = actualCalendar();
    return c ? c->workFromTime(time) : time;
}

// SEAM: kivObject::timeIntervalFrom
double kivObject::timeIntervalFrom(const OptDate& from, const OptDate& to) {
    auto c = actualCalendar();
    if (c) return c->workTimeIntervalFrom(from, to);
    if (!from || !to) return 0;
    return *to - *from;
}

// SEAM: kivObject::dateByAddingTo
double kivObject::dateByAddingTo(double date, double interval) {
    auto c = actualCalendar();
    return c ? c->dateByAddingTo(date, interval) : date + interval;
}

// SEAM: kivObject::autoPlanAdjust (no autoplanner yet)
void kivObject::autoPlanAdjust() {}
