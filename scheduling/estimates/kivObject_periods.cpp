// Time units of estimates: names, period texts, the fitting unit for a duration, the texts
// of an object's times and the milestone date of resources and documents.
#include <cmath>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "platform/foundation/time/Calendar.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/time/DateFormatter.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "scheduling/calendars/kivCalendar.h"

namespace {
// A no-break space joins each number to its unit.
const char* const kOnePart = "%.0f\u00A0%@";
const char* const kTwoParts = "%.0f\u00A0%@ %.0f\u00A0%@";
const char* const kFractional = "%.2f\u00A0%@";
const char* const kNoPeriod = "- - - ";
const char* const kLateStartFormat = "+%@";
const char* const kActualTimeFormat = "%@ (%@)";
// Elapsed days standing in for a duration nobody knows.
constexpr double kDefaultMilestoneSpan = 2592000;
}  // namespace

std::string kivObject::periodTypeString(int32_t unit, bool shortName) {
    static const char* const kShort[] = {"sec", "min", "h", "d", "mon", "y", "w"};
    static const char* const kLong[] = {"seconds", "minutes", "hours", "days", "months", "years", "weeks"};
    // The unit is a one-based index into both name tables, so 3 gives "h" and 7 gives "w"; a value
    // outside 1 to 7 yields an empty text instead of reading past the tables.
    if (unit < 1 || unit > 7) return "";
    return platform::localized(shortName ? kShort[unit - 1] : kLong[unit - 1]);
}

// The short form leaves out the time of day; a missing date stays missing instead of becoming an
// empty text.
std::optional<std::string> kivObject::dateString(const OptDate& date, bool shortForm) {
    if (!date) return std::nullopt;
    return platform::DateFormatter::localizedString(
        *date, platform::DateStyle::Short, shortForm ? platform::DateStyle::None : platform::DateStyle::Short);
}

// Splits a value into whole units and a rest in a smaller unit, so 1.5 hours reads as 1 h 30 min.
// The calendar matters only for days, where it sets how many hours make one.
std::string kivObject::stringForPeriod(float value, int32_t units, const kivCalendar* calendar) {
    if (units == TimeUnitNone) return kNoPeriod;
    const double v = value;
    double whole = std::floor(v);
    double frac = v - whole;
    // A fraction above 0.99 counts as a full unit, so 2.995 is treated as 3 and does not show a
    // rest.
    if (1 - frac < 0.01) {
        whole += 1;
        frac = 0;
    }
    auto name = [](int32_t u) { return periodTypeString(u, true); };
    if (std::fabs(v - whole) < 0.01) return platform::format(kOnePart, v, name(units));
    // The rest in the next smaller unit, and the unit used when that rest rounds to 0.
    struct Rest {
        // How many of the smaller unit make one of the main unit.
        double factor;
        int32_t unit;
        // Also counted per main unit, not per rest unit: an hour has 3600 seconds. With no
        // fallback unit it stays 0.
        double fallbackFactor;
        int32_t fallbackUnit;
    };
    Rest rest{};
    switch (units) {
        case TimeUnitMinute: rest = {60, TimeUnitSecond, 0, TimeUnitNone}; break;
        case TimeUnitHour: rest = {60, TimeUnitMinute, 3600, TimeUnitSecond}; break;
        case TimeUnitDay:
            // workTimeOfDay is in seconds, so a calendar day of 28800 gives 8 hours and 1.5 days
            // reads as 1 d 4 h; without a calendar the same value reads as 1 d 12 h.
            rest = {calendar ? calendar->workTimeOfDay() / 3600 : 24, TimeUnitHour, 0, TimeUnitNone};
            break;
        case TimeUnitMonth: rest = {30, TimeUnitDay, 720, TimeUnitHour}; break;
        case TimeUnitYear: rest = {12, TimeUnitMonth, 360, TimeUnitDay}; break;
        case TimeUnitWeek: rest = {7, TimeUnitDay, 168, TimeUnitHour}; break;
        case TimeUnitQuarter: rest = {3, TimeUnitMonth, 90, TimeUnitDay}; break;
        default: return platform::format(kFractional, v, name(units));
    }
    double r = std::round(frac * rest.factor);
    int32_t restUnit = rest.unit;
    // Rounding can fill the day: with 8 hours, 0.98 of a day is 7.84 hours and rounds to 8, which
    // must show as one more day, not as 8 h.
    if (units == TimeUnitDay && r == rest.factor) {
        // A whole working day more.
        whole += 1;
        r = 0;
    }
    // The fallback starts again from the fraction, because the rounded rest has lost it: 1.012
    // months has 0.36 days, which rounds to 0, but 8.64 hours, shown as 9 h.
    if (r == 0 && rest.fallbackUnit != TimeUnitNone) {
        r = std::round(frac * rest.fallbackFactor);
        restUnit = rest.fallbackUnit;
    }
    if (r == 0) return platform::format(kOnePart, whole, name(units));
    return platform::format(kTwoParts, whole, name(units), r, name(restUnit));
}

// The returned numbers are the units periodTypeString names. Days are cut to whole ones before
// comparing, so 20.9 days still count in days, 21 days go to weeks, 71 to months and 731 to years.
int32_t kivObject::bestFitUnitsForInterval(double seconds) {
    if (seconds < 60) return 1;
    if (seconds < 3600) return 2;
    double days = std::trunc(seconds / 86400);
    if (days == 0) return 3;
    if (days < 21) return 4;
    if (days < 71) return 7;
    if (days < 731) return 5;
    return 6;
}

std::string kivObject::objectPeriodString() {
    auto c = actualCalendar();
    // The float value and its unit belong together here; neither depends on the unit of the
    // estimates.
    return stringForPeriod(objectPeriodLenght_, objectPeriodType_, c.get());
}

std::string kivObject::objectTimeString() {
    auto c = actualCalendar();
    return stringForPeriod(static_cast<float>(expectedTimeInUnits()), timeUnitType_, c.get());
}

std::string kivObject::objectLateStartTimeString() {
    return platform::format(kLateStartFormat, stringForPeriod(static_cast<float>(lateStartTimeInUnits()), timeUnitType_));
}

std::string kivObject::objectTimeStringExt() {
    auto t = timing();
    if (t && t->start() && t->end()) {
        double actual = timeIntervalFrom(t->start(), t->end());
        // A run within 1.5 seconds of the expected time counts as on estimate and shows no second
        // figure.
        if (std::fabs(actual - expectedTime_) > 1.5) {
            auto c = actualCalendar();
            // The expected time comes first and the actual one in parentheses, both in the
            // object's own unit so that they can be compared.
            return platform::format(kActualTimeFormat, objectTimeString(),
                                    stringForPeriod(static_cast<float>(actual / periodRatio()), timeUnitType_, c.get()));
        }
    }
    return objectTimeString();
}

void kivObject::setSomeMilestoneDate() {
    // Only objects of the resource section get a date this way. The end of the real run is
    // preferred, then the planned end, and only without either is a date estimated from a start
    // and a span.
    if (kivTypeSection(kivType_) != ObjectSectionResource) return;
    OptDate date;
    if (realTiming_ && realTiming_->end())
        date = realTiming_->end();
    else if (planTiming_ && planTiming_->end())
        date = planTiming_->end();
    if (!date) {
        double start = platform::Clock::now();
        // Without a positive analysis time, the estimate starts from the current moment.
        if (expectedStartTime_ > 0) {
            // Analysis times count from the project's start; without one, from today.
            auto holder = diagramm();
            std::optional<double> projectStart = holder ? holder->projectStartDate() : std::nullopt;
            double base = projectStart ? *projectStart : kivCalendar::baseCalendar().startOfDay(start);
            start = base + expectedStartTime_;
        }
        double span = bestTimingInterval();
        // An interval of -1 means none is known. The default is 30 days of elapsed time (30 *
        // 86400 = 2592000), so it is turned into working time before being added to the start.
        if (span == -1) span = workTimeFor(kDefaultMilestoneSpan);
        date = dateByAddingTo(start, span);
    }
    // An unchanged date leaves the save flag alone, so repeated calls do not cause needless saves.
    if (objectDate() != date) {
        setObjectDate(date);
        setIsNeedSave(true);
    }
}

void kivObject::removeMilestoneDate() {
    if (kivTypeSection(kivType_) != ObjectSectionResource) return;
    // The save flag is set only when there was a date to remove.
    if (objectDate()) {
        setObjectDate(std::nullopt);
        setIsNeedSave(true);
    }
}
