#pragma once
// Calendar arithmetic over instants (double seconds since 1970, UTC) through ICU.
// A Calendar is a small copyable description (kind, zone, week rules); the ICU calendar
// that does the work lives in a per-thread cache keyed by that description, so making a
// Calendar per call is cheap, and one Calendar value may be used from several threads at
// once (changing it while another thread uses it is not allowed).
// With no zone set, a Calendar follows the current time zone (Locale.h) at each call;
// the Current kind follows the current locale's calendar system as well.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Units of date components; combine with |.
enum class CalendarUnit : std::uint32_t {
    Era = 1u << 1,
    Year = 1u << 2,
    Month = 1u << 3,
    Day = 1u << 4,
    Hour = 1u << 5,
    Minute = 1u << 6,
    Second = 1u << 7,
    Weekday = 1u << 9,
    WeekdayOrdinal = 1u << 10,
    Quarter = 1u << 11,
    WeekOfMonth = 1u << 12,
    WeekOfYear = 1u << 13,
    YearForWeekOfYear = 1u << 14,
    Nanosecond = 1u << 15,
};
constexpr CalendarUnit operator|(CalendarUnit a, CalendarUnit b) {
    return static_cast<CalendarUnit>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
// True when `set` contains every unit of `unit`.
constexpr bool hasUnit(CalendarUnit set, CalendarUnit unit) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(unit)) ==
           static_cast<std::uint32_t>(unit);
}

// Date components; an absent field is "undefined". Month and day count from 1, weekday
// 1 = Sunday ... 7 = Saturday, era 1 = AD in the Gregorian calendar. Compared as values.
struct DateComponents {
    std::optional<long> era;
    std::optional<long> year;
    std::optional<long> month;
    std::optional<long> day;
    std::optional<long> hour;
    std::optional<long> minute;
    std::optional<long> second;
    std::optional<long> nanosecond;
    std::optional<long> weekday;
    std::optional<long> weekdayOrdinal;
    std::optional<long> quarter;
    std::optional<long> weekOfMonth;
    std::optional<long> weekOfYear;
    std::optional<long> yearForWeekOfYear;

    bool operator==(const DateComponents&) const = default;
};

// A span of time: its start and length in seconds.
struct DateInterval {
    double start = 0;
    double duration = 0;
    double end() const { return start + duration; }
    bool operator==(const DateInterval&) const = default;
};

// A range of component values: {location, length}, as 1..31 is {1, 31}.
struct CalendarRange {
    long location = 0;
    long length = 0;
    bool operator==(const CalendarRange&) const = default;
};

enum class CalendarKind {
    Gregorian,  // always Gregorian (Julian before October 1582, as usual)
    Current,    // the calendar system of the current locale (Gregorian for most locales)
};

// Widths of weekday and month names.
enum class SymbolWidth { Full, Short, VeryShort };
// Format names sit inside a date ("14 December"); standalone names stand alone
// ("December" as a heading). They differ in some languages.
enum class SymbolContext { Format, Standalone };

class Calendar {
public:
    // The Gregorian calendar; an empty zone follows the current zone.
    static Calendar gregorian(std::string_view zone = {});
    // The current locale's calendar, following the current locale and zone.
    static Calendar current();

    // An unknown zone is ignored (the calendar follows the current zone).
    // Instants that are not finite (NaN, infinity: damaged stored dates) give empty
    // components, no dates and no intervals rather than garbage.
    explicit Calendar(CalendarKind kind = CalendarKind::Current, std::string_view zone = {});

    CalendarKind kind() const { return kind_; }
    // The calendar system in use: "gregorian", "buddhist", "japanese", ...
    std::string identifier() const;

    // The zone this calendar works in (the current zone when none was set).
    std::string timeZone() const;
    // Sets the zone; empty follows the current zone again. False for an unknown zone.
    bool setTimeZone(std::string_view zone);

    // 1 = Sunday ... 7 = Saturday; the locale's unless set. 0 restores the locale's.
    int firstWeekday() const;
    void setFirstWeekday(int weekday);
    // Days the first week of a year must have (1..7); the locale's unless set.
    int minimumDaysInFirstWeek() const;
    void setMinimumDaysInFirstWeek(int days);

    // The requested components of `instant` in this calendar and zone.
    DateComponents components(CalendarUnit units, double instant) const;
    // One component of `instant`.
    long component(CalendarUnit unit, double instant) const;

    // The instant of the components. Missing fields default to year 1 (of the current
    // era), month 1, day 1, 0:00:00; out-of-range values carry over (day 32 of January is
    // 1 February). With weekOfYear (and yearForWeekOfYear) or weekdayOrdinal and no day,
    // the weekday picks the day (the first weekday when absent). A wall-clock time that
    // does not exist (inside a daylight-saving gap) moves forward by the gap; one that
    // occurs twice (the autumn change) is its first occurrence.
    // Nothing when ICU cannot resolve the fields.
    std::optional<double> date(const DateComponents& components) const;

    // Adds the components, largest unit first. Months and years clamp the day to the end
    // of the target month (31 January + 1 month = last day of February); days and weeks
    // keep the wall-clock time across a daylight-saving change; hours, minutes, seconds
    // and nanoseconds add elapsed time. Nothing when ICU fails.
    std::optional<double> dateByAdding(const DateComponents& components, double instant) const;
    // Adds `value` of one unit (Era, Year, Month, Day, Hour, Minute, Second, Weekday (as
    // days), WeekOfYear/WeekOfMonth (as weeks), Quarter (3 months), Nanosecond).
    std::optional<double> dateByAdding(CalendarUnit unit, long value, double instant) const;

    // Local midnight of the day of `instant`; on a day whose midnight does not exist, the
    // first instant of that day.
    double startOfDay(double instant) const;
    // The span of the unit (Year, Quarter, Month, WeekOfYear/WeekOfMonth, Day, Hour,
    // Minute, Second) that contains `instant`: "rounding down" to a unit plus its length,
    // which follows daylight saving (a 23-hour day is 82800 s long). Weeks start on
    // firstWeekday(). Nothing for other units.
    std::optional<DateInterval> dateInterval(CalendarUnit unit, double instant) const;

    // The values `smaller` takes within the `larger` unit containing `instant`:
    // (Day, Month) is the days of that month, {1, 28..31}; (Day, Year) {1, 365/366};
    // (Month, Year) {1, 12}; (Hour, Day) {0, 24}; (Weekday, WeekOfYear) {1, 7}; ...
    // Nothing for pairs that make no sense.
    std::optional<CalendarRange> range(CalendarUnit smaller, CalendarUnit larger, double instant) const;

    // The difference from `from` to `to` in the requested units, largest first
    // (Era, Year, Quarter, Month, WeekOfYear/WeekOfMonth as weeks, Day, Hour, Minute,
    // Second, Nanosecond); negative when `to` is earlier. Each unit takes what is whole
    // and leaves the rest to the smaller ones.
    DateComponents componentsBetween(CalendarUnit units, double from, double to) const;

    // Whether two instants fall on the same local day.
    bool isDateInSameDay(double a, double b) const;
    // Whether `instant` falls on the day of `now`, the day before, the day after.
    bool isDateInToday(double instant, double now) const;
    bool isDateInYesterday(double instant, double now) const;
    bool isDateInTomorrow(double instant, double now) const;
    // Whether `instant` falls on the locale's weekend (Saturday and Sunday in most).
    bool isDateInWeekend(double instant) const;

    // Names in the current locale for this calendar system. Weekdays: index 0 = Sunday.
    // Months: index 0 = the first month.
    std::vector<std::string> weekdaySymbols(SymbolWidth width = SymbolWidth::Full,
                                            SymbolContext context = SymbolContext::Format) const;
    std::vector<std::string> monthSymbols(SymbolWidth width = SymbolWidth::Full,
                                          SymbolContext context = SymbolContext::Format) const;
    std::vector<std::string> eraSymbols() const;
    std::string amSymbol() const;
    std::string pmSymbol() const;

    bool operator==(const Calendar& other) const;

private:
    friend struct CalendarAccess;
    void touch();  // rebuilds cacheKey_ after a change

    CalendarKind kind_;
    std::string zone_;  // empty: the current zone
    int firstWeekday_ = 0;  // 0: the locale's
    int minimumDays_ = 0;   // 0: the locale's
    std::string cacheKey_;  // this configuration as a key of the per-thread ICU cache
};

}  // namespace platform
