// The calendar record: the default week, the natural calendar, summary times, units and the
// conversions between working and elapsed time.
#include "scheduling/calendars/kivCalendar.h"

#include "platform/foundation/text/Localization.h"

namespace {
const char* const kNaturalCalendarKey = "Natural calendar";
constexpr double kWeek = 604800;

// insertTime puts each interval in order and marks the day as working, so no separate flag is
// needed here.
std::shared_ptr<kivCalendarDay> dayWith(std::initializer_list<kivWorkingInterval> times) {
    auto d = std::make_shared<kivCalendarDay>();
    for (const auto& t : times) d->insertTime(t);
    return d;
}
}  // namespace

kivCalendar::kivCalendar() {
    registerCodingClasses();
    fillDefaultWeek();
}

kivCalendar::~kivCalendar() = default;

void kivCalendar::fillDefaultWeek() {
    weekDays_.clear();
    for (int i = 0; i < 7; ++i) {
        if (i == 0 || i == 6)
            weekDays_.push_back(std::make_shared<kivCalendarDay>());
        else
            weekDays_.push_back(dayWith({{32400, 46800, 100}, {50400, 64800, 100}}));
    }
    exceptions_.clear();
    // Must come last, since the sums read the week just built: five days of 28800 s give 144000 s
    // a week and 28800 s a day.
    calculateSummaryTimes();
}

void kivCalendar::initAsNative() {
    kivID_ = 0;
    name_ = platform::localized(kNaturalCalendarKey);
    description_.reset();
    isNeedSave_ = isNeedUpdate_ = false;
    weekDays_.clear();
    for (int i = 0; i < 7; ++i) weekDays_.push_back(dayWith({{0, 86400, 100}}));
    exceptions_.clear();
    complex_.reset();
    workTimeOfDay_ = 86400;
    workTimeOfWeek_ = kWeek;
}

std::shared_ptr<kivCalendar> kivCalendar::nativeCalendar() {
    auto c = create();
    c->initAsNative();
    return c;
}

platform::Calendar kivCalendar::baseCalendar() {
    return isSafeCalendar() ? platform::Calendar::gregorian() : platform::Calendar::current();
}

// The day figure is the mean over working days only, not a seventh of the week: one day of 8 h and
// one of 4 h give 43200 s a week and 21600 s a day. Exceptions are not counted.
void kivCalendar::calculateSummaryTimes() {
    double week = 0;
    int working = 0;
    for (const auto& d : weekDays_) {
        if (!d || !d->isWorking()) continue;
        week += d->workTimeDuration();
        ++working;
    }
    workTimeOfWeek_ = week;
    workTimeOfDay_ = working ? week / working : 0;
}

double kivCalendar::periodRatio(int32_t unit) {
    switch (unit) {
        case TimeUnitMinute: return 60;
        case TimeUnitHour: return 3600;
        case TimeUnitDay: return 86400;
        case TimeUnitMonth: return 2592000;
        case TimeUnitYear: return 31536000;
        case TimeUnitWeek: return kWeek;
        default: return 1;
    }
}

double kivCalendar::workPeriodRatio(int32_t unit) const {
    if (workTimeOfWeek_ == 0) return periodRatio(unit);
    switch (unit) {
        case TimeUnitMinute: return 60;
        case TimeUnitHour: return 3600;
        case TimeUnitDay: return workTimeOfDay_;
        // Four weeks cover 28 days, so they are scaled to a 30-day month: 144000 s a week gives
        // about 617143 s. The year is twelve such months, so 360 days against the 365 of
        // periodRatio.
        case TimeUnitMonth: return workTimeOfWeek_ * 4 * 30 / 28;
        case TimeUnitYear: return workTimeOfWeek_ * 4 * 30 / 28 * 12;
        case TimeUnitWeek: return workTimeOfWeek_;
        default: return 1;
    }
}

// Spreads work evenly over the whole week: at 144000 s a week, 28800 s of work takes 120960 s, or
// 1.4 days. Without working time the value passes through unchanged, which also avoids a division
// by zero.
double kivCalendar::timeFromWork(double work) const {
    if (workTimeOfWeek_ == 0) return work;
    return work / workTimeOfWeek_ * kWeek;
}

double kivCalendar::workFromTime(double time) const {
    // Here the two conversions are not inverses: with no working time, elapsed time holds no work.
    if (workTimeOfWeek_ == 0) return 0;
    return workTimeOfWeek_ * time / kWeek;
}

double kivCalendar::convert(double value, const kivCalendar* from, const kivCalendar* to) {
    if (from && to) return value;  // working time is the same quantity in both
    if (from) return from->timeFromWork(value);
    if (to) return to->workFromTime(value);
    return value;
}

// Null entries become empty, non-working days. The summary times keep their old values until
// calculateSummaryTimes runs.
void kivCalendar::setWeekDays(std::vector<std::shared_ptr<kivCalendarDay>> days) {
    if (days.size() != 7) return;
    for (auto& d : days)
        if (!d) d = std::make_shared<kivCalendarDay>();
    weekDays_ = std::move(days);
}

// Passing false clears the save flag only; an update mark set earlier stays.
void kivCalendar::setIsNeedSave(bool v) {
    isNeedSave_ = v;
    if (v) {
        isNeedUpdate_ = true;
        icon_.reset();
    }
}
