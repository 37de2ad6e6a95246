// Keyed coding of calendars. The GUID, the parts of a composite calendar and the icon are
// not archived.
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "scheduling/calendars/kivCalendar.h"

namespace {
const char* const kKeyID = "kivCalendar-kivID";
const char* const kKeyName = "kivCalendar-name";
const char* const kKeyDescription = "kivCalendar-description";
const char* const kKeyWorkTimeOfDay = "kivCalendar-workTimeOfDay";
const char* const kKeyWorkTimeOfWeek = "kivCalendar-workTimeOfWeek";
const char* const kKeyWeekDays = "kivCalendar-weekDays";
const char* const kKeyExceptions = "kivCalendar-exceptions";
}  // namespace

// Registration runs once, when the local static is initialised on the first call. Later calls only
// pass the check, so any path that may unarchive calendars can call this freely.
void kivCalendar::registerCodingClasses() {
    static const bool done = [] {
        platform::CodingRegistry::registerClass<kivCalendar>("kivCalendar", {"NSObject"});
        kivCalendarDay::registerCodingClass();
        kivCalendarException::registerCodingClass();
        return true;
    }();
    (void)done;
}

// Registers the classes before naming them, so whoever unarchives with this list, as unarchiveList
// does, needs no separate registration step.
std::vector<std::string> kivCalendar::codingClasses() {
    registerCodingClasses();
    return {"kivCalendar", "kivCalendarDay", "kivCalendarException"};
}

void kivCalendar::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt64(kKeyID, static_cast<int64_t>(kivID_));
    coder.encodeOptionalString(kKeyName, name_);
    coder.encodeOptionalString(kKeyDescription, description_);
    // Narrowing to float keeps whole numbers up to 16777216 exactly, so the 604800 seconds of a
    // full week would survive; fractions may be rounded.
    coder.encodeFloat(kKeyWorkTimeOfDay, static_cast<float>(workTimeOfDay_));
    coder.encodeFloat(kKeyWorkTimeOfWeek, static_cast<float>(workTimeOfWeek_));
    coder.encodeObjects(kKeyWeekDays, weekDays_);
    coder.encodeObjects(kKeyExceptions, exceptions_);
}

// A false result leaves the calendar partly filled, since the ID, names and totals are assigned
// before the week is checked. The totals are taken as stored, not worked out again from the days.
bool kivCalendar::initWithCoder(platform::KeyedUnarchiver& coder) {
    kivID_ = static_cast<uint64_t>(coder.decodeInt64(kKeyID));
    name_ = coder.decodeOptionalString(kKeyName);
    description_ = coder.decodeOptionalString(kKeyDescription);
    workTimeOfDay_ = coder.decodeFloat(kKeyWorkTimeOfDay);
    workTimeOfWeek_ = coder.decodeFloat(kKeyWorkTimeOfWeek);
    auto days = coder.decodeObjects<kivCalendarDay>(kKeyWeekDays);
    // The rest of the class indexes weekDays_ from 0 to 6 without a check, so any other count is
    // refused here. When the coder has already failed, its own error is kept and the last line
    // returns false.
    if (days && days->size() == 7) {
        weekDays_ = std::move(*days);
    } else if (!coder.failed()) {
        coder.failWithError("a calendar's week does not have seven days");
        return false;
    }
    // A missing exception list is read as an empty one.
    exceptions_ = coder.decodeObjects<kivCalendarException>(kKeyExceptions).value_or(ExceptionList{});
    // A calendar just read has nothing new to write and no users to refresh.
    isNeedSave_ = isNeedUpdate_ = false;
    return !coder.failed();
}
