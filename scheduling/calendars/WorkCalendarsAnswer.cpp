/*
 * Implements the WorkCalendars interface on top of kivCalendar, so that callers can work with
 * calendars through the interface alone. Nearly every method forwards its arguments unchanged,
 * either to a static function of kivCalendar or to the calendar passed in. The class holds no
 * state of its own: settings such as the default calendar and the safe-calendar switch are read
 * and written through kivCalendar. The one shared instance is handed out by workCalendarsAnswer.
 */
#include "scheduling/calendars/WorkCalendarsAnswer.h"

#include "core/WorkCalendars.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "scheduling/calendars/kivCalendar.h"

namespace {

class RegistryCalendars final : public WorkCalendars {
public:
    std::shared_ptr<kivCalendar> calendarById(uint64_t id) override { return kivCalendar::calendarById(id); }
    std::shared_ptr<kivCalendar> defaultCalendar() override { return kivCalendar::defaultCalendar(); }
    uint64_t defaultCalendarId() override { return kivCalendar::defaultCalendarId(); }
    void setDefaultCalendarId(uint64_t id) override { kivCalendar::setDefaultCalendarId(id); }
    bool isSafeCalendar() override { return kivCalendar::isSafeCalendar(); }
    void setIsSafeCalendar(bool v) override { kivCalendar::setIsSafeCalendar(v); }
    void saveCalendars() override { kivCalendar::saveCalendars(); }
    std::shared_ptr<kivCalendar> nativeCalendar() override { return kivCalendar::nativeCalendar(); }
    std::string calendarAddModeString(int64_t mode) override { return kivCalendar::calendarAddModeString(mode); }

    uint64_t kivID(const kivCalendar& c) override { return c.kivID(); }
    double workPeriodRatio(const kivCalendar& c, int32_t unit) override { return c.workPeriodRatio(unit); }
    double timeFromWork(const kivCalendar& c, double work) override { return c.timeFromWork(work); }
    double workFromTime(const kivCalendar& c, double time) override { return c.workFromTime(time); }
    // An empty date is passed on as it is; how it is treated is up to the calendar.
    double workTimeIntervalFrom(const kivCalendar& c, OptDate a, OptDate b) override {
        return c.workTimeIntervalFrom(a, b);
    }
    double dateByAddingTo(const kivCalendar& c, double date, double workInterval) override {
        return c.dateByAddingTo(date, workInterval);
    }
    OptDate validateAsStart(const kivCalendar& c, OptDate date) override { return c.validateAsStart(date); }
    OptDate validateAsEnd(const kivCalendar& c, OptDate date) override { return c.validateAsEnd(date); }
    // Both calendars are plain pointers that pass through without a null check or a change of
    // ownership.
    double convert(double value, const kivCalendar* from, const kivCalendar* to) override {
        return kivCalendar::convert(value, from, to);
    }

    std::shared_ptr<kivCalendar> multiplayCalendar(const std::shared_ptr<kivCalendar>& c, double k) override {
        return kivCalendar::multiplayCalendar(c, k);
    }
    std::shared_ptr<kivCalendar> composite(
        const std::vector<std::pair<int32_t, std::shared_ptr<kivCalendar>>>& parts) override {
        // Works on a newly created calendar, so the parts passed in are only added to it. They go
        // in by list order, and the build comes once, after the last part.
        auto made = kivCalendar::create();
        for (const auto& [mode, part] : parts) made->addComplexPart(mode, part);
        made->buildComplexCalendar();
        return made;
    }
    std::shared_ptr<kivCalendar> calendarByAddingTo(const std::shared_ptr<kivCalendar>& c,
                                                    const ExceptionList* exceptions) override {
        return kivCalendar::calendarByAddingTo(c, exceptions);
    }

    std::vector<std::string> codingClasses() override { return kivCalendar::codingClasses(); }
    // Returns the same object under its base type, sharing ownership; no copy is made.
    std::shared_ptr<platform::Coding> asCoding(const std::shared_ptr<kivCalendar>& c) override { return c; }
    std::shared_ptr<kivCalendar> calendarOf(const std::shared_ptr<platform::Coding>& record) override {
        // The way back from asCoding. The result is null if the record is null or is not a
        // kivCalendar.
        return std::dynamic_pointer_cast<kivCalendar>(record);
    }
    void encodeExceptions(platform::KeyedArchiver& coder, const std::string& key, const ExceptionList& list) override {
        coder.encodeObjects(key, list);
    }
    std::optional<ExceptionList> decodeExceptions(platform::KeyedUnarchiver& coder, const std::string& key) override {
        // Must be given the key that encodeExceptions wrote the list under.
        return coder.decodeObjects<kivCalendarException>(key);
    }
};

}  // namespace

WorkCalendars& workCalendarsAnswer() {
    // Created at the first call, which the language makes thread-safe, and kept until the program
    // ends. Callers get a reference and must not delete it.
    static RegistryCalendars answer;
    return answer;
}
