// The calendar of a work resource: its calendar by identifier, its own exceptions and the
// active calendar made of both.
#include "core/kivWorkResource.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

// SEAM: kivCalendar::calendarById (no calendar registry yet: nothing is found)
std::shared_ptr<kivCalendar> kivWorkResource::calendar() { return calendarID_ ? calendar_ : nullptr; }

void kivWorkResource::setCalendar(const std::shared_ptr<kivCalendar>& calendar) {
    if (calendar == calendar_) return;
    calendar_ = calendar;
    activeCalendar_.reset();
    // SEAM: kivCalendar::kivID (no calendar class yet: a calendar has identifier 0)
    uint64_t id = 0;
    if (id != calendarID_) {
        calendarID_ = id;
        isNeedSave_ = true;
        isNeedUpdate_ = true;
    }
}

// SEAM: kivCalendar::calendarByAddingTo (no calendar class yet: the calendar itself)
std::shared_ptr<kivCalendar> kivWorkResource::activeCalendar() {
    if (activeCalendar_) return activeCalendar_;
    return calendar();
}

void kivWorkResource::addException(const std::shared_ptr<kivCalendarException>& e) {
    if (!e) return;
    if (!exceptions_) {
        exceptions_.emplace();
        exceptions_->reserve(5);
    }
    exceptions_->push_back(e);
    activeCalendar_.reset();
    isNeedSave_ = true;
    isNeedUpdate_ = true;
}

void kivWorkResource::removeException(const std::shared_ptr<kivCalendarException>& e) {
    if (!e || !exceptions_) return;
    std::erase(*exceptions_, e);
    if (exceptions_->empty()) exceptions_.reset();
    activeCalendar_.reset();
    isNeedSave_ = true;
    isNeedUpdate_ = true;
}

// SEAM: kivCalendarException archive coding (no exception class yet: nothing is written)
std::optional<std::vector<uint8_t>> kivWorkResource::exceptionsData() const { return std::nullopt; }
// SEAM: kivCalendarException archive coding (no exception class yet: nothing is read)
std::optional<kivWorkResource::ExceptionList> kivWorkResource::exceptionsFromData(const std::vector<uint8_t>&) {
    return std::nullopt;
}
// SEAM: kivCalendarException archive coding
void kivWorkResource::encodeExceptions(platform::KeyedArchiver&, const std::string&) const {}
// SEAM: kivCalendarException archive coding
std::optional<kivWorkResource::ExceptionList> kivWorkResource::decodeExceptions(platform::KeyedUnarchiver&,
                                                                                const std::string&) {
    return std::nullopt;
}
