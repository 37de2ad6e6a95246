#pragma once
// A working calendar: seven week days, exceptions and, for a composite calendar, parts
// combined under add modes; the arithmetic that adds and measures working time; and the
// class-wide calendar registry.
//
// Invariants:
// - weekDays always holds seven days, index 0 Sunday ... 6 Saturday.
// - workTimeOfWeek == 0 means the calendar has no working time; the walks then answer at
//   once, and every other walk gives up after ten years of days without working time.
// - Days are walked by local calendar day; a day's interval times are wall-clock times of
//   that day, so 9:00 is 9:00 on the 23- and 25-hour days of a clock change too.
// - Registry identifiers are never reused: the next one is above every identifier in the
//   list and in every stored use (objects' and work resources' calendar IDs).
// - Setting isNeedSave also sets isNeedUpdate and drops the cached icon.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Vocabulary.h"
#include "platform/foundation/time/Calendar.h"
#include "platform/foundation/archives/Coding.h"
#include "platform/foundation/files/Image.h"
#include "scheduling/calendars/kivCalendarDay.h"
#include "scheduling/calendars/kivCalendarException.h"
#include "scheduling/calendars/kivCalendarPart.h"

class kivCalendarPart;

class kivCalendar : public platform::Coding, public std::enable_shared_from_this<kivCalendar> {
public:
    using ExceptionList = std::vector<std::shared_ptr<kivCalendarException>>;
    using PartList = std::vector<std::shared_ptr<kivCalendarPart>>;

    // The default working week: Monday to Friday, 9:00-13:00 and 14:00-18:00.
    kivCalendar();
    ~kivCalendar() override;
    static std::shared_ptr<kivCalendar> create() { return std::make_shared<kivCalendar>(); }
    // Turns this calendar into the natural calendar (every day, all day).
    void initAsNative();
    static std::shared_ptr<kivCalendar> nativeCalendar();

    // The date system that splits dates into days: Gregorian when the safe-calendar setting
    // is on, else the current locale's calendar; always in the current time zone.
    static platform::Calendar baseCalendar();

    // ---- summary times and units ----
    void calculateSummaryTimes();
    // Elapsed seconds per unit (1 second ... 7 week).
    static double periodRatio(int32_t unit);
    // Working seconds per unit in this calendar (the elapsed ratio without working time).
    double workPeriodRatio(int32_t unit) const;
    double timeFromWork(double work) const;
    double workFromTime(double time) const;
    // A value moved from A's measure to B's; an absent calendar stands for elapsed time.
    static double convert(double value, const kivCalendar* from, const kivCalendar* to);

    // ---- working-time arithmetic ----
    // The day that applies to a date, or nullptr. `components` (when given) are the date's
    // era, year, month, day and weekday; a composite calendar answers in `cacheDay`, or in
    // a day of its own that the next lookup replaces.
    const kivCalendarDay* dayFor(double date, const platform::DateComponents* components,
                                 kivCalendarDay* cacheDay) const;
    // Working seconds from a to b, negative when b is earlier.
    double workTimeIntervalFrom(std::optional<double> a, std::optional<double> b) const;
    // The date reached by adding (or, negative, subtracting) working seconds.
    double dateByAddingTo(double date, double workInterval) const;
    std::optional<double> validateAsStart(std::optional<double> date) const;
    std::optional<double> validateAsEnd(std::optional<double> date) const;
    // Days without working time after which a walk gives up (ten years).
    static constexpr int kMaxIdleDays = 3653;

    // ---- composite calendars, copies, holidays ----
    static std::string calendarAddModeString(int64_t mode);
    void addComplexPart(int32_t mode, const std::shared_ptr<kivCalendar>& calendar);
    void buildComplexCalendar();
    void multiplayBy(double k);
    static std::shared_ptr<kivCalendar> multiplayCalendar(const std::shared_ptr<kivCalendar>& calendar, double k);
    std::shared_ptr<kivCalendar> copy() const;
    void addExceptions(const ExceptionList* list);
    static std::shared_ptr<kivCalendar> calendarByAddingTo(const std::shared_ptr<kivCalendar>& calendar,
                                                           const ExceptionList* exceptions);
    bool isNative() const;
    bool isEqualTo(const kivCalendar* other) const;
    void addCommonExceptions();

    // ---- registry ----
    static const std::vector<std::shared_ptr<kivCalendar>>& calendars();
    static const std::vector<std::shared_ptr<kivCalendar>>& loadCalendars();
    static void saveCalendars();
    static void releaseCalendars();
    static void setCalendarsNeedSave();
    static void addCalendar(const std::shared_ptr<kivCalendar>& calendar);
    static void deleteCalendar(const std::shared_ptr<kivCalendar>& calendar);
    static void duplicate(const std::shared_ptr<kivCalendar>& calendar);
    static std::string copyNameFor(const std::string& name);
    static std::shared_ptr<kivCalendar> calendarById(uint64_t id);
    static std::shared_ptr<kivCalendar> equalCalendar(const std::shared_ptr<kivCalendar>& calendar);
    static std::shared_ptr<kivCalendar> defaultCalendar();
    static void setDefaultCalendar(const std::shared_ptr<kivCalendar>& calendar);
    static uint64_t defaultCalendarId();
    static void setDefaultCalendarId(uint64_t id);
    static std::string defaultCalendarName();
    static bool isSafeCalendar();
    static void setIsSafeCalendar(bool v);
    static void deleteCalendarUsage(uint64_t id);
    // (diagram ID, object ID) of every object whose own calendar is `id`.
    static std::set<std::pair<uint64_t, uint64_t>> objectPathListForCalendar(uint64_t id);
    // The identifier the next added calendar gets.
    static uint64_t nextCalendarId();

    void assignID();
    OptString kivGUID() const;
    void setKivGUID(const OptString& g) { kivGUID_ = g; }
    void updateObjects();
    // The 31 x 31 week strip shown in calendar lists.
    const platform::Image& icon();
    void setIcon(std::optional<platform::Image> image) { icon_ = std::move(image); }

    // ---- keyed coding ----
    std::string codingClassName() const override { return "kivCalendar"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver& coder) override;
    // Makes the calendar classes known to the unarchiver; the classes a calendar archive allows.
    static void registerCodingClasses();
    static std::vector<std::string> codingClasses();

    // ---- accessors ----
    uint64_t kivID() const { return kivID_; }
    const OptString& name() const { return name_; }
    void setName(const OptString& n) { name_ = n; }
    const OptString& description() const { return description_; }
    void setDescription(const OptString& d) { description_ = d; }
    double workTimeOfDay() const { return workTimeOfDay_; }
    double workTimeOfWeek() const { return workTimeOfWeek_; }
    const std::vector<std::shared_ptr<kivCalendarDay>>& weekDays() const { return weekDays_; }
    // Replaces the week; a list that is not seven days long is ignored.
    void setWeekDays(std::vector<std::shared_ptr<kivCalendarDay>> days);
    const ExceptionList& exceptions() const { return exceptions_; }
    ExceptionList& exceptions() { return exceptions_; }
    void setExceptions(ExceptionList list) { exceptions_ = std::move(list); }
    const std::optional<PartList>& complex() const { return complex_; }
    void setComplex(std::optional<PartList> parts) { complex_ = std::move(parts); }
    bool isNeedSave() const { return isNeedSave_; }
    void setIsNeedSave(bool v);
    bool isNeedUpdate() const { return isNeedUpdate_; }

private:
    void fillDefaultWeek();

    uint64_t kivID_ = 0;
    OptString kivGUID_;
    OptString name_;
    OptString description_;
    double workTimeOfDay_ = 0;
    double workTimeOfWeek_ = 0;
    std::vector<std::shared_ptr<kivCalendarDay>> weekDays_;
    ExceptionList exceptions_;
    bool isNeedSave_ = false;
    bool isNeedUpdate_ = false;
    std::optional<platform::Image> icon_;
    std::optional<PartList> complex_;
    mutable std::unique_ptr<kivCalendarDay> ownScratch_;
};
