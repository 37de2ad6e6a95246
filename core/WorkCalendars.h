#pragma once
// What the model's records ask of the working calendars (kivCalendar and its registry, in
// scheduling/calendars), which core does not include: the registry and its settings, a
// calendar's identifier and working-time arithmetic, the calendars made of others, and the
// archive of calendars and of calendar exceptions. The model's top registers the answer
// (registerModelParts, execution/ModelParts.cpp); a record asking before that stops the
// program, since every date it computed would be wrong.
//
// A calendar given by reference is never absent: the records keep their "no calendar is
// natural time" rule themselves.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class kivCalendar;
class kivCalendarException;
namespace platform {
class Coding;
class KeyedArchiver;
class KeyedUnarchiver;
}  // namespace platform

class WorkCalendars {
public:
    using ExceptionList = std::vector<std::shared_ptr<kivCalendarException>>;
    using OptDate = std::optional<double>;

    virtual ~WorkCalendars() = default;

    // ---- the registry and its settings ----
    virtual std::shared_ptr<kivCalendar> calendarById(uint64_t id) = 0;
    virtual std::shared_ptr<kivCalendar> defaultCalendar() = 0;
    virtual uint64_t defaultCalendarId() = 0;
    virtual void setDefaultCalendarId(uint64_t id) = 0;
    virtual bool isSafeCalendar() = 0;
    virtual void setIsSafeCalendar(bool v) = 0;
    virtual void saveCalendars() = 0;
    // The natural calendar: every day, all day.
    virtual std::shared_ptr<kivCalendar> nativeCalendar() = 0;
    // The name of a composite calendar's add mode (CalendarAddMode).
    virtual std::string calendarAddModeString(int64_t mode) = 0;

    // ---- one calendar ----
    virtual uint64_t kivID(const kivCalendar& c) = 0;
    virtual double workPeriodRatio(const kivCalendar& c, int32_t unit) = 0;
    virtual double timeFromWork(const kivCalendar& c, double work) = 0;
    virtual double workFromTime(const kivCalendar& c, double time) = 0;
    virtual double workTimeIntervalFrom(const kivCalendar& c, OptDate a, OptDate b) = 0;
    virtual double dateByAddingTo(const kivCalendar& c, double date, double workInterval) = 0;
    virtual OptDate validateAsStart(const kivCalendar& c, OptDate date) = 0;
    virtual OptDate validateAsEnd(const kivCalendar& c, OptDate date) = 0;
    // A value moved from one calendar's measure to another's; an absent one is elapsed time.
    virtual double convert(double value, const kivCalendar* from, const kivCalendar* to) = 0;

    // ---- calendars made of others ----
    // A calendar scaled to a share k of the working time (an assignment's units).
    virtual std::shared_ptr<kivCalendar> multiplayCalendar(const std::shared_ptr<kivCalendar>& c, double k) = 0;
    // The composite of the parts, each with its add mode, combined in the modes' order.
    virtual std::shared_ptr<kivCalendar> composite(
        const std::vector<std::pair<int32_t, std::shared_ptr<kivCalendar>>>& parts) = 0;
    // A calendar with the exceptions added (a work resource's own days off).
    virtual std::shared_ptr<kivCalendar> calendarByAddingTo(const std::shared_ptr<kivCalendar>& c,
                                                            const ExceptionList* exceptions) = 0;

    // ---- archives ----
    // The record classes an archive of calendars and exceptions may hold (registered).
    virtual std::vector<std::string> codingClasses() = 0;
    virtual std::shared_ptr<platform::Coding> asCoding(const std::shared_ptr<kivCalendar>& c) = 0;
    // The calendar a decoded record is, or nothing when it is none.
    virtual std::shared_ptr<kivCalendar> calendarOf(const std::shared_ptr<platform::Coding>& record) = 0;
    virtual void encodeExceptions(platform::KeyedArchiver& coder, const std::string& key, const ExceptionList& list) = 0;
    // The exceptions under the key; nothing when absent or not a list of exceptions.
    virtual std::optional<ExceptionList> decodeExceptions(platform::KeyedUnarchiver& coder, const std::string& key) = 0;
};

// The registered answer (see above).
WorkCalendars& workCalendars();
// Registers the answer, for the life of the process. Test resets keep it: it is wiring, not
// state.
void registerWorkCalendars(WorkCalendars* calendars);
