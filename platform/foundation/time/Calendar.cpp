/*
 * Turns instants into calendar fields and back, and does date arithmetic, unit spans and localized
 * names, by driving ICU calendars. A Calendar holds only settings; touch() turns them into
 * cacheKey_, and CalendarAccess::get uses that key to reach the thread's ICU calendar. That object
 * keeps the fields the last call left in it, so a method that reads or moves its time starts with
 * setInstant or clear. ICU works in whole milliseconds, so instants are split first and the
 * remainder is put back where the result needs it.
 */
#include "platform/foundation/time/Calendar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "platform/foundation/time/IcuCache.h"
#include "platform/foundation/time/Locale.h"

namespace platform {

using icu_support::toUtf8;

// Reaches the per-thread ICU calendar for a Calendar's configuration.
struct CalendarAccess {
    // The thread's cache owns the result: it may be null, must not be deleted and must not be
    // handed to another thread. A Calendar setting used in the builder below must also be part of
    // cacheKey_, or two different configurations would share one ICU calendar.
    static icu::Calendar* get(const Calendar& calendar) {
        thread_local icu_support::PerThreadCache<icu::Calendar> cache;
        return cache.get(calendar.cacheKey_, [&]() -> std::unique_ptr<icu::Calendar> {
            const std::string zoneId = calendar.zone_.empty() ? currentTimeZoneIdentifier() : calendar.zone_;
            std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu_support::toUnicode(zoneId)));
            icu::Locale locale(currentLocaleIdentifier().c_str());
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::Calendar> made;
            if (calendar.kind_ == CalendarKind::Gregorian) {
                // ICU adopts the released zone, so it must not be deleted here. Building this
                // class directly means the locale supplies week rules but not the calendar system;
                // createInstance below lets the locale choose that as well.
                made = std::make_unique<icu::GregorianCalendar>(zone.release(), locale, status);
            } else {
                made.reset(icu::Calendar::createInstance(zone.release(), locale, status));
            }
            if (U_FAILURE(status) || !made) return nullptr;
            // 0 keeps the week rule that ICU took from the locale.
            if (calendar.firstWeekday_ != 0) {
                made->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(calendar.firstWeekday_));
            }
            if (calendar.minimumDays_ != 0) made->setMinimalDaysInFirstWeek(static_cast<uint8_t>(calendar.minimumDays_));
            // Lenient resolution lets date() carry out-of-range fields over instead of failing on
            // them.
            made->setLenient(true);
            // A wall time that occurs twice (the autumn change) is its first occurrence,
            // so a repeated midnight starts the day at its first instant.
            made->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
            return made;
        });
    }
};

namespace {

constexpr double kMsPerSecond = 1000.0;

// ICU keeps whole milliseconds; the rest of an instant is carried beside it.
struct SplitInstant {
    double ms;
    double rest;  // seconds below a millisecond
};

// floor, not truncation, keeps the remainder from going negative before 1970: -0.0005 s becomes ms
// -1 and rest 0.0005, and 1.2345 s becomes ms 1234 and rest 0.0005.
SplitInstant split(double instant) {
    const double ms = std::floor(instant * kMsPerSecond);
    return {ms, instant - ms / kMsPerSecond};
}

// ICU fields are 32-bit while components are long; a plain cast could turn a huge value into an
// unrelated small one.
bool fitsInt32(long value) {
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

// Reading a field makes ICU resolve any fields set before it. A failed read counts as 0.
long get(icu::Calendar* cal, UCalendarDateFields field) {
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t value = cal->get(field, status);
    return U_FAILURE(status) ? 0 : value;
}

// Resolves the fields that are set and returns the instant in seconds, at millisecond precision.
std::optional<double> timeOf(icu::Calendar* cal) {
    UErrorCode status = U_ZERO_ERROR;
    const UDate ms = cal->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return ms / kMsPerSecond;
}

// The first instant of the local day the calendar is set to (a midnight that a
// daylight-saving gap skips becomes the end of the gap).
std::optional<double> midnightOfSetDay(icu::Calendar* cal) {
    cal->set(UCAL_HOUR_OF_DAY, 0);
    cal->set(UCAL_MINUTE, 0);
    cal->set(UCAL_SECOND, 0);
    cal->set(UCAL_MILLISECOND, 0);
    // With NEXT_VALID a skipped midnight resolves to the end of the gap. The option goes back to
    // LAST before returning, failure included, because date() uses the same cached calendar and
    // there a 2:30 inside a one-hour gap must become 3:30.
    cal->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    auto result = timeOf(cal);
    cal->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
    return result;
}

// Replaces all fields left by an earlier call. Callers rely on the false result to turn a
// non-finite instant into an empty answer.
bool setInstant(icu::Calendar* cal, double ms) {
    if (!std::isfinite(ms)) return false;  // a damaged stored date, not a time
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(ms, status);
    return U_SUCCESS(status);
}

// Moves the calendar by a signed amount. Zero succeeds without calling ICU, so absent components
// cost nothing; an amount beyond 32 bits fails before the calendar is touched.
bool add(icu::Calendar* cal, UCalendarDateFields field, long amount) {
    if (amount == 0) return true;
    if (!fitsInt32(amount)) return false;
    UErrorCode status = U_ZERO_ERROR;
    cal->add(field, static_cast<std::int32_t>(amount), status);
    return U_SUCCESS(status);
}

// Copies the names into owned strings, because the ICU list belongs to a symbols object that dies
// when the caller returns. from skips leading entries.
std::vector<std::string> symbols(const icu::UnicodeString* list, std::int32_t count, std::int32_t from) {
    std::vector<std::string> out;
    for (std::int32_t i = from; i < count; ++i) out.push_back(toUtf8(list[i]));
    return out;
}

icu::DateFormatSymbols::DtWidthType widthOf(SymbolWidth width) {
    switch (width) {
        case SymbolWidth::Full: return icu::DateFormatSymbols::WIDE;
        case SymbolWidth::Short: return icu::DateFormatSymbols::ABBREVIATED;
        case SymbolWidth::VeryShort: return icu::DateFormatSymbols::NARROW;
    }
    // Reached only by a value outside the enum.
    return icu::DateFormatSymbols::WIDE;
}

icu::DateFormatSymbols::DtContextType contextOf(SymbolContext context) {
    return context == SymbolContext::Standalone ? icu::DateFormatSymbols::STANDALONE
                                                : icu::DateFormatSymbols::FORMAT;
}

}  // namespace

Calendar Calendar::gregorian(std::string_view zone) { return Calendar(CalendarKind::Gregorian, zone); }

Calendar Calendar::current() { return Calendar(CalendarKind::Current); }

Calendar::Calendar(CalendarKind kind, std::string_view zone)
    : kind_(kind) {
    // An unknown zone leaves zone_ empty, which means following the current zone.
    if (!zone.empty() && isKnownTimeZone(zone)) zone_ = std::string(zone);
    // Must come after the fields are settled, since the key is built from them.
    touch();
}

// Call after every change to a setting; otherwise the next lookup would reach an ICU calendar with
// the old rules. A Gregorian calendar with Monday first, four minimum days and no zone gets the
// key "0|2|4|".
void Calendar::touch() {
    cacheKey_ = std::to_string(static_cast<int>(kind_)) + '|' + std::to_string(firstWeekday_) + '|' +
                std::to_string(minimumDays_) + '|' + zone_;
}

// Asks ICU rather than kind_, because the Current kind depends on the locale. Without an ICU
// calendar the answer is "gregorian".
std::string Calendar::identifier() const {
    icu::Calendar* cal = CalendarAccess::get(*this);
    return cal ? std::string(cal->getType()) : std::string("gregorian");
}

std::string Calendar::timeZone() const { return zone_.empty() ? currentTimeZoneIdentifier() : zone_; }

// Checks before assigning, so a false result leaves the calendar unchanged.
bool Calendar::setTimeZone(std::string_view zone) {
    if (!zone.empty() && !isKnownTimeZone(zone)) return false;
    zone_ = std::string(zone);
    touch();
    return true;
}

// An explicit setting wins; otherwise the answer comes from the ICU calendar's locale data, or is
// Sunday when there is no ICU calendar.
int Calendar::firstWeekday() const {
    if (firstWeekday_ != 0) return firstWeekday_;
    icu::Calendar* cal = CalendarAccess::get(*this);
    UErrorCode status = U_ZERO_ERROR;
    return cal ? cal->getFirstDayOfWeek(status) : 1;
}

void Calendar::setFirstWeekday(int weekday) {
    // Anything outside 1..7 is stored as 0, so a bad value restores the locale's rule.
    firstWeekday_ = (weekday >= 1 && weekday <= 7) ? weekday : 0;
    touch();
}

int Calendar::minimumDaysInFirstWeek() const {
    if (minimumDays_ != 0) return minimumDays_;
    icu::Calendar* cal = CalendarAccess::get(*this);
    // 1 stands in when there is no ICU calendar: any partial week then counts as the first.
    return cal ? cal->getMinimalDaysInFirstWeek() : 1;
}

void Calendar::setMinimumDaysInFirstWeek(int days) {
    minimumDays_ = (days >= 1 && days <= 7) ? days : 0;
    touch();
}

// Sets the instant once, then reads just the requested fields. Fields not asked for stay absent,
// which component() and the comparison in isDateInSameDay depend on.
DateComponents Calendar::components(CalendarUnit units, double instant) const {
    DateComponents c;
    icu::Calendar* cal = CalendarAccess::get(*this);
    const SplitInstant at = split(instant);
    if (cal == nullptr || !setInstant(cal, at.ms)) return c;
    if (hasUnit(units, CalendarUnit::Era)) c.era = get(cal, UCAL_ERA);
    if (hasUnit(units, CalendarUnit::Year)) c.year = get(cal, UCAL_YEAR);
    // ICU counts months from 0.
    if (hasUnit(units, CalendarUnit::Month)) c.month = get(cal, UCAL_MONTH) + 1;
    if (hasUnit(units, CalendarUnit::Day)) c.day = get(cal, UCAL_DATE);
    if (hasUnit(units, CalendarUnit::Hour)) c.hour = get(cal, UCAL_HOUR_OF_DAY);
    if (hasUnit(units, CalendarUnit::Minute)) c.minute = get(cal, UCAL_MINUTE);
    if (hasUnit(units, CalendarUnit::Second)) c.second = get(cal, UCAL_SECOND);
    if (hasUnit(units, CalendarUnit::Nanosecond)) {
        // Joins ICU's milliseconds with the remainder: 1.2345 s gives 234 * 1000000 + 500000 =
        // 234500000.
        const long ns = get(cal, UCAL_MILLISECOND) * 1000000L + std::lround(at.rest * 1e9);
        // Rounding can bring the sum to a full second, which would not fit the second already
        // reported, so it stops one nanosecond short.
        c.nanosecond = std::min(ns, 999999999L);
    }
    if (hasUnit(units, CalendarUnit::Weekday)) c.weekday = get(cal, UCAL_DAY_OF_WEEK);
    if (hasUnit(units, CalendarUnit::WeekdayOrdinal)) c.weekdayOrdinal = get(cal, UCAL_DAY_OF_WEEK_IN_MONTH);
    // August is month 7 to ICU, and 7 / 3 + 1 puts it in quarter 3.
    if (hasUnit(units, CalendarUnit::Quarter)) c.quarter = get(cal, UCAL_MONTH) / 3 + 1;
    if (hasUnit(units, CalendarUnit::WeekOfMonth)) c.weekOfMonth = get(cal, UCAL_WEEK_OF_MONTH);
    if (hasUnit(units, CalendarUnit::WeekOfYear)) c.weekOfYear = get(cal, UCAL_WEEK_OF_YEAR);
    if (hasUnit(units, CalendarUnit::YearForWeekOfYear)) c.yearForWeekOfYear = get(cal, UCAL_YEAR_WOY);
    return c;
}

// Pass a single unit: the first field present in the list below is returned, so a combination
// would yield just one of its units. 0 also stands for no result, as with a non-finite instant.
long Calendar::component(CalendarUnit unit, double instant) const {
    const DateComponents c = components(unit, instant);
    for (const auto* field : {&c.era, &c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second, &c.nanosecond,
                              &c.weekday, &c.weekdayOrdinal, &c.quarter, &c.weekOfMonth, &c.weekOfYear,
                              &c.yearForWeekOfYear}) {
        if (field->has_value()) return **field;
    }
    return 0;
}

std::optional<double> Calendar::date(const DateComponents& c) const {
    icu::Calendar* cal = CalendarAccess::get(*this);
    if (cal == nullptr) return std::nullopt;
    // Refuses values that the 32-bit cast below would mangle. Nanoseconds are not in the list
    // because they never reach ICU; they are added as a double at the end.
    for (const auto* field : {&c.era, &c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second, &c.weekday,
                              &c.weekdayOrdinal, &c.weekOfMonth, &c.weekOfYear, &c.yearForWeekOfYear}) {
        if (field->has_value() && !fitsInt32(**field)) return std::nullopt;
    }
    auto set = [cal](UCalendarDateFields field, long value) { cal->set(field, static_cast<std::int32_t>(value)); };
    // Drops the fields of the previous call, which would otherwise fill in for components that are
    // absent here.
    cal->clear();
    if (c.era) set(UCAL_ERA, *c.era);
    // Used only in the branches that pick a day by week or ordinal; in the others the weekday has
    // no effect.
    const long weekday = c.weekday.value_or(firstWeekday());
    // An explicit day outranks every week-based form. Without one, weekOfYear comes first, and its
    // year falls back from yearForWeekOfYear to year and then to 1.
    if (c.weekOfYear && !c.day) {
        set(UCAL_YEAR_WOY, c.yearForWeekOfYear.value_or(c.year.value_or(1)));
        set(UCAL_WEEK_OF_YEAR, *c.weekOfYear);
        set(UCAL_DAY_OF_WEEK, weekday);
    } else {
        set(UCAL_YEAR, c.year.value_or(1));
        set(UCAL_MONTH, c.month.value_or(1) - 1);
        // The order here decides between competing fields: day, then weekdayOrdinal, then
        // weekOfMonth, then the 1st. Year 2024, month 11, weekday 5 and ordinal 4 give the fourth
        // Thursday, 28 November.
        if (c.day) {
            set(UCAL_DATE, *c.day);
        } else if (c.weekdayOrdinal) {
            set(UCAL_DAY_OF_WEEK, weekday);
            set(UCAL_DAY_OF_WEEK_IN_MONTH, *c.weekdayOrdinal);
        } else if (c.weekOfMonth) {
            set(UCAL_DAY_OF_WEEK, weekday);
            set(UCAL_WEEK_OF_MONTH, *c.weekOfMonth);
        } else {
            set(UCAL_DATE, 1);
        }
    }
    set(UCAL_HOUR_OF_DAY, c.hour.value_or(0));
    set(UCAL_MINUTE, c.minute.value_or(0));
    set(UCAL_SECOND, c.second.value_or(0));
    auto result = timeOf(cal);
    // Added outside ICU to keep the digits below a millisecond.
    if (result && c.nanosecond) *result += static_cast<double>(*c.nanosecond) / 1e9;
    return result;
}

// Works in two stages: ICU moves the date through eras down to days, then the time units are added
// as plain seconds. So one day across a clock change keeps the wall time, while 24 hours is
// exactly 86400 s.
std::optional<double> Calendar::dateByAdding(const DateComponents& c, double instant) const {
    icu::Calendar* cal = CalendarAccess::get(*this);
    const SplitInstant at = split(instant);
    if (cal == nullptr || !setInstant(cal, at.ms)) return std::nullopt;
    // The order matters because months clamp the day. In a common year, 30 January plus one month
    // and one day is 28 February and then 1 March; adding the day first would end on 28 February.
    // The chain stops at the first failure, and a half-moved calendar does no harm since the next
    // call resets it.
    const bool calendarPart =
        add(cal, UCAL_ERA, c.era.value_or(0)) && add(cal, UCAL_YEAR, c.year.value_or(0)) &&
        add(cal, UCAL_MONTH, c.quarter.value_or(0) * 3) && add(cal, UCAL_MONTH, c.month.value_or(0)) &&
        add(cal, UCAL_WEEK_OF_YEAR, c.weekOfYear.value_or(0)) &&
        add(cal, UCAL_WEEK_OF_YEAR, c.weekOfMonth.value_or(0)) &&
        add(cal, UCAL_WEEK_OF_YEAR, c.weekdayOrdinal.value_or(0)) && add(cal, UCAL_DATE, c.day.value_or(0)) &&
        add(cal, UCAL_DATE, c.weekday.value_or(0));
    if (!calendarPart) return std::nullopt;
    auto result = timeOf(cal);
    if (!result) return std::nullopt;
    // Hours and smaller are elapsed time, whatever the clocks do.
    const double elapsed = static_cast<double>(c.hour.value_or(0)) * 3600.0 +
                           static_cast<double>(c.minute.value_or(0)) * 60.0 +
                           static_cast<double>(c.second.value_or(0)) +
                           static_cast<double>(c.nanosecond.value_or(0)) / 1e9;
    // Puts back the part below a millisecond that ICU never saw.
    return *result + at.rest + elapsed;
}

// Puts the value into the matching component and lets the other overload do the work.
std::optional<double> Calendar::dateByAdding(CalendarUnit unit, long value, double instant) const {
    DateComponents c;
    switch (unit) {
        case CalendarUnit::Era: c.era = value; break;
        case CalendarUnit::Year: c.year = value; break;
        case CalendarUnit::Quarter: c.quarter = value; break;
        case CalendarUnit::Month: c.month = value; break;
        // Both week units mean seven days here, so they share one field.
        case CalendarUnit::WeekOfYear:
        case CalendarUnit::WeekOfMonth: c.weekOfYear = value; break;
        case CalendarUnit::Day:
        case CalendarUnit::Weekday: c.day = value; break;
        case CalendarUnit::Hour: c.hour = value; break;
        case CalendarUnit::Minute: c.minute = value; break;
        case CalendarUnit::Second: c.second = value; break;
        case CalendarUnit::Nanosecond: c.nanosecond = value; break;
        // Ordinals, week years and combined units have no single step to add.
        default: return std::nullopt;
    }
    return dateByAdding(c, instant);
}

// Falls back to the instant itself when it is not finite or ICU fails, so callers get a number
// back either way.
double Calendar::startOfDay(double instant) const {
    icu::Calendar* cal = CalendarAccess::get(*this);
    if (cal == nullptr || !setInstant(cal, split(instant).ms)) return instant;
    return midnightOfSetDay(cal).value_or(instant);
}

std::optional<DateInterval> Calendar::dateInterval(CalendarUnit unit, double instant) const {
    // Needed up front because the short units return before setInstant could refuse the value.
    if (!std::isfinite(instant)) return std::nullopt;
    double length = 0;
    switch (unit) {
        case CalendarUnit::Second: length = 1; break;
        case CalendarUnit::Minute: length = 60; break;
        case CalendarUnit::Hour: length = 3600; break;
        default: break;
    }
    if (length > 0) {
        // Whole local seconds, minutes and hours: by elapsed time, so the repeated hour
        // of an autumn change is two hours, not one hour twice.
        const double local = instant + static_cast<double>(secondsFromGMT(instant, timeZone()));
        // Rounds down in local time and takes the excess off the instant. With an offset of 19800
        // s and instant 1000, local is 20800 and the hour began 2800 s earlier, at -1800. Rounding
        // in UTC would be wrong for zones with half-hour offsets.
        return DateInterval{instant - (local - std::floor(local / length) * length), length};
    }

    icu::Calendar* cal = CalendarAccess::get(*this);
    if (cal == nullptr || !setInstant(cal, split(instant).ms)) return std::nullopt;
    // The switch moves the calendar to the first day of the unit and records how far ahead the
    // next one starts; one day is the default.
    UCalendarDateFields step = UCAL_DATE;
    std::int32_t count = 1;
    switch (unit) {
        case CalendarUnit::Day: break;
        case CalendarUnit::WeekOfYear:
        case CalendarUnit::WeekOfMonth: {
            UErrorCode status = U_ZERO_ERROR;
            // Days since the week began, with 7 added to keep the remainder from going negative.
            // With Monday (2) first, Wednesday (4) gives 2 and Sunday (1) gives 6. The ICU
            // calendar already carries any first weekday that was set.
            const long back = (get(cal, UCAL_DAY_OF_WEEK) - cal->getFirstDayOfWeek(status) + 7) % 7;
            if (!add(cal, UCAL_DATE, -back)) return std::nullopt;
            count = 7;
            break;
        }
        case CalendarUnit::Month:
            cal->set(UCAL_DATE, 1);
            step = UCAL_MONTH;
            break;
        case CalendarUnit::Quarter:
            // Integer division drops to the quarter's first month: August, 7, becomes 7 / 3 * 3 =
            // 6, July.
            cal->set(UCAL_MONTH, get(cal, UCAL_MONTH) / 3 * 3);
            cal->set(UCAL_DATE, 1);
            step = UCAL_MONTH;
            count = 3;
            break;
        case CalendarUnit::Year:
            cal->set(UCAL_DAY_OF_YEAR, 1);
            step = UCAL_YEAR;
            break;
        default: return std::nullopt;
    }
    const auto start = midnightOfSetDay(cal);
    if (!start) return std::nullopt;
    // The next unit starts at the midnight of the day `count` steps on.
    UErrorCode status = U_ZERO_ERROR;
    cal->add(step, count, status);
    if (U_FAILURE(status)) return std::nullopt;
    // Midnight has to be set again: if the first day began at 1:00 because of a gap, the step
    // lands on 1:00 of the next day. Taking the difference of two real midnights is what gives
    // such a day 82800 s.
    const auto next = midnightOfSetDay(cal);
    if (!next) return std::nullopt;
    return DateInterval{*start, *next - *start};
}

// Pairs whose size varies ask ICU about the date set here; the rest are constants. The instant is
// checked first, so even constant pairs give nothing for a non-finite one.
std::optional<CalendarRange> Calendar::range(CalendarUnit smaller, CalendarUnit larger, double instant) const {
    icu::Calendar* cal = CalendarAccess::get(*this);
    if (cal == nullptr || !setInstant(cal, split(instant).ms)) return std::nullopt;
    // Turns ICU's inclusive bounds into start and count, with offset correcting fields that ICU
    // counts from 0. Months run 0..11, so offset 1 gives {1, 12}; days of February 2024 give {1,
    // 29}.
    auto actual = [cal](UCalendarDateFields field, long offset) -> std::optional<CalendarRange> {
        UErrorCode status = U_ZERO_ERROR;
        const long lo = cal->getActualMinimum(field, status);
        const long hi = cal->getActualMaximum(field, status);
        if (U_FAILURE(status)) return std::nullopt;
        return CalendarRange{lo + offset, hi - lo + 1};
    };
    const bool inWeek = larger == CalendarUnit::WeekOfYear || larger == CalendarUnit::WeekOfMonth;
    if (smaller == CalendarUnit::Day && larger == CalendarUnit::Month) return actual(UCAL_DATE, 0);
    if (smaller == CalendarUnit::Day && larger == CalendarUnit::Year) return actual(UCAL_DAY_OF_YEAR, 0);
    if (smaller == CalendarUnit::Month && larger == CalendarUnit::Year) return actual(UCAL_MONTH, 1);
    if (smaller == CalendarUnit::WeekOfMonth && larger == CalendarUnit::Month) return actual(UCAL_WEEK_OF_MONTH, 0);
    if (smaller == CalendarUnit::WeekOfYear && larger == CalendarUnit::Year) return actual(UCAL_WEEK_OF_YEAR, 0);
    if (smaller == CalendarUnit::Weekday && (inWeek || larger == CalendarUnit::Month || larger == CalendarUnit::Year)) {
        return CalendarRange{1, 7};
    }
    if (smaller == CalendarUnit::Hour && larger == CalendarUnit::Day) return CalendarRange{0, 24};
    if (smaller == CalendarUnit::Minute && larger == CalendarUnit::Hour) return CalendarRange{0, 60};
    if (smaller == CalendarUnit::Second && larger == CalendarUnit::Minute) return CalendarRange{0, 60};
    if (smaller == CalendarUnit::Nanosecond && larger == CalendarUnit::Second) return CalendarRange{0, 1000000000};
    return std::nullopt;
}

// Walks the calendar from the first instant towards the second, one unit at a time. Each step
// starts where the previous one stopped, so the units must stay in descending order.
DateComponents Calendar::componentsBetween(CalendarUnit units, double from, double to) const {
    DateComponents c;
    icu::Calendar* cal = CalendarAccess::get(*this);
    const SplitInstant start = split(from);
    if (cal == nullptr || !std::isfinite(to) || !setInstant(cal, start.ms)) return c;
    // The calendar starts at from without its remainder, so the target moves back by the same
    // amount. From 0.0004 to 1.0002 the target is 999.8 ms and no whole second is counted;
    // unshifted it would be 1000.2 ms and count one.
    const double target = to * kMsPerSecond - start.rest * kMsPerSecond;
    auto difference = [&](UCalendarDateFields field) -> long {
        UErrorCode status = U_ZERO_ERROR;
        // fieldDifference also moves the calendar forward by what it counted, which leaves just
        // the rest for smaller units.
        const std::int32_t n = cal->fieldDifference(target, field, status);
        return U_FAILURE(status) ? 0 : n;
    };
    if (hasUnit(units, CalendarUnit::Era)) c.era = difference(UCAL_ERA);
    if (hasUnit(units, CalendarUnit::Year)) c.year = difference(UCAL_YEAR);
    if (hasUnit(units, CalendarUnit::Quarter)) {
        // ICU has no quarter field: count whole months, keep whole quarters of them.
        const auto before = timeOf(cal);
        const long months = difference(UCAL_MONTH);
        c.quarter = months / 3;
        // Counting months moved the calendar past all of them, so go back and advance by whole
        // quarters only. Eight months become two quarters, and the other two months are left for
        // Month or smaller units. Division truncates towards zero, so negative spans work the same
        // way.
        if (before) setInstant(cal, *before * kMsPerSecond);
        add(cal, UCAL_MONTH, *c.quarter * 3);
    }
    if (hasUnit(units, CalendarUnit::Month)) c.month = difference(UCAL_MONTH);
    if (hasUnit(units, CalendarUnit::WeekOfYear)) c.weekOfYear = difference(UCAL_WEEK_OF_YEAR);
    // If both week units are requested, the one above has already taken the whole weeks and this
    // one finds none.
    if (hasUnit(units, CalendarUnit::WeekOfMonth)) c.weekOfMonth = difference(UCAL_WEEK_OF_YEAR);
    if (hasUnit(units, CalendarUnit::Day)) c.day = difference(UCAL_DATE);
    if (hasUnit(units, CalendarUnit::Hour)) c.hour = difference(UCAL_HOUR_OF_DAY);
    if (hasUnit(units, CalendarUnit::Minute)) c.minute = difference(UCAL_MINUTE);
    if (hasUnit(units, CalendarUnit::Second)) c.second = difference(UCAL_SECOND);
    if (hasUnit(units, CalendarUnit::Nanosecond)) {
        const auto reached = timeOf(cal);
        // What remains after the last counted unit, with the start's remainder restored. For
        // 0.0004 to 1.0002 with seconds requested, this is 999800000.
        c.nanosecond = reached ? std::lround((to - (*reached + start.rest)) * 1e9) : 0;
    }
    return c;
}

// The era is compared too, because year numbers repeat across eras.
bool Calendar::isDateInSameDay(double a, double b) const {
    const CalendarUnit ymd = CalendarUnit::Era | CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day;
    return components(ymd, a) == components(ymd, b);
}

bool Calendar::isDateInToday(double instant, double now) const { return isDateInSameDay(instant, now); }

bool Calendar::isDateInYesterday(double instant, double now) const {
    // Stepping from the start of the day by a calendar day, not by 86400 s, reaches the
    // neighbouring day even when a clock change makes a day shorter or longer.
    const auto yesterday = dateByAdding(CalendarUnit::Day, -1, startOfDay(now));
    return yesterday && isDateInSameDay(instant, *yesterday);
}

bool Calendar::isDateInTomorrow(double instant, double now) const {
    const auto tomorrow = dateByAdding(CalendarUnit::Day, 1, startOfDay(now));
    return tomorrow && isDateInSameDay(instant, *tomorrow);
}

// The instant goes to ICU as an argument, so the calendar's own time is not needed; that also
// bypasses setInstant, hence the separate check for finite values.
bool Calendar::isDateInWeekend(double instant) const {
    icu::Calendar* cal = CalendarAccess::get(*this);
    if (cal == nullptr || !std::isfinite(instant)) return false;
    UErrorCode status = U_ZERO_ERROR;
    const bool weekend = cal->isWeekend(split(instant).ms, status);
    return U_SUCCESS(status) && weekend;
}

namespace {

// Builds the names for the current locale but with this calendar's own system, so a Gregorian
// calendar gets Gregorian months even where the locale prefers another. Null when ICU fails, which
// callers must handle.
std::unique_ptr<icu::DateFormatSymbols> symbolsFor(const Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string type = calendar.identifier();
    auto made = std::make_unique<icu::DateFormatSymbols>(icu::Locale(currentLocaleIdentifier().c_str()),
                                                         type.c_str(), status);
    if (U_FAILURE(status)) return nullptr;
    return made;
}

}  // namespace

std::vector<std::string> Calendar::weekdaySymbols(SymbolWidth width, SymbolContext context) const {
    auto dfs = symbolsFor(*this);
    if (!dfs) return {};
    std::int32_t count = 0;
    // The list belongs to dfs and is valid only while dfs lives; symbols() copies it in time.
    const icu::UnicodeString* list = dfs->getWeekdays(count, contextOf(context), widthOf(width));
    return symbols(list, count, 1);  // ICU's list starts with an empty entry at index 0
}

std::vector<std::string> Calendar::monthSymbols(SymbolWidth width, SymbolContext context) const {
    auto dfs = symbolsFor(*this);
    if (!dfs) return {};
    std::int32_t count = 0;
    const icu::UnicodeString* list = dfs->getMonths(count, contextOf(context), widthOf(width));
    return symbols(list, count, 0);
}

std::vector<std::string> Calendar::eraSymbols() const {
    auto dfs = symbolsFor(*this);
    if (!dfs) return {};
    std::int32_t count = 0;
    const icu::UnicodeString* list = dfs->getEras(count);
    return symbols(list, count, 0);
}

std::string Calendar::amSymbol() const {
    auto dfs = symbolsFor(*this);
    // Stays 0 when there are no symbols, so the one test on count below also covers a null list.
    std::int32_t count = 0;
    const icu::UnicodeString* list = dfs ? dfs->getAmPmStrings(count) : nullptr;
    return count > 0 ? toUtf8(list[0]) : std::string("AM");
}

std::string Calendar::pmSymbol() const {
    auto dfs = symbolsFor(*this);
    std::int32_t count = 0;
    const icu::UnicodeString* list = dfs ? dfs->getAmPmStrings(count) : nullptr;
    // PM is the second entry, so at least two are needed before reading it.
    return count > 1 ? toUtf8(list[1]) : std::string("PM");
}

// cacheKey_ is left out because it derives from these four fields. A calendar that follows the
// current zone differs from one that names the same zone, since only the first changes with the
// current zone.
bool Calendar::operator==(const Calendar& other) const {
    return kind_ == other.kind_ && zone_ == other.zone_ && firstWeekday_ == other.firstWeekday_ &&
           minimumDays_ == other.minimumDays_;
}

}  // namespace platform
