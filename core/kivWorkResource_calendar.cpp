// The calendar of a work resource: its calendar by identifier, its own exceptions and the
// active calendar made of both. The exception list is stored as a keyed archive whose root
// is the list.
#include "core/WorkCalendars.h"
#include "core/kivWorkResource.h"

#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"

namespace {
constexpr const char* kRootKey = "root";
}

// The cached calendar is reused only while its identifier still equals calendarID_, so a changed
// identifier leads to a new lookup here. That test comes before the zero check: a calendar set
// while its identifier is 0 is still returned.
std::shared_ptr<kivCalendar> kivWorkResource::calendar() {
    if (calendar_ && workCalendars().kivID(*calendar_) == calendarID_) return calendar_;
    if (calendarID_ == 0) return nullptr;
    calendar_ = workCalendars().calendarById(calendarID_);
    return calendar_;
}

// Compares twice: by pointer, then by identifier. Another instance with the same identifier
// replaces the cached one and drops the active calendar, but does not mark the resource as
// changed.
void kivWorkResource::setCalendar(const std::shared_ptr<kivCalendar>& calendar) {
    if (calendar == calendar_) return;
    calendar_ = calendar;
    activeCalendar_.reset();
    uint64_t id = calendar ? workCalendars().kivID(*calendar) : 0;
    if (id != calendarID_) {
        calendarID_ = id;
        markKeepingStamp();
        isNeedUpdate_ = true;
    }
}

// Without own exceptions this is the base calendar itself, which may be null.
std::shared_ptr<kivCalendar> kivWorkResource::activeCalendar() {
    if (activeCalendar_) return activeCalendar_;
    if (exceptions_ && !exceptions_->empty()) return workCalendars().calendarByAddingTo(calendar(), &*exceptions_);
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
    markKeepingStamp();
    isNeedUpdate_ = true;
}

void kivWorkResource::removeException(const std::shared_ptr<kivCalendarException>& e) {
    if (!e || !exceptions_) return;
    // Matches by pointer, so an equal exception held in another object stays. The resource is
    // marked as changed even when nothing matched.
    std::erase(*exceptions_, e);
    // An emptied list becomes no list, so encodeExceptions() writes null for it, as for a resource
    // that never had exceptions.
    if (exceptions_->empty()) exceptions_.reset();
    activeCalendar_.reset();
    markKeepingStamp();
    isNeedUpdate_ = true;
}

std::optional<std::vector<uint8_t>> kivWorkResource::exceptionsData() const {
    if (!exceptions_ || exceptions_->empty()) return std::nullopt;
    platform::KeyedArchiver coder;
    workCalendars().encodeExceptions(coder, kRootKey, *exceptions_);
    return coder.finishEncoding();
}

std::optional<kivWorkResource::ExceptionList> kivWorkResource::exceptionsFromData(const std::vector<uint8_t>& data) {
    platform::KeyedUnarchiver coder(data, workCalendars().codingClasses());
    if (coder.failed()) return std::nullopt;
    auto list = workCalendars().decodeExceptions(coder, kRootKey);
    // Decoding must end before failed() is asked again: the earlier check ran before the list was
    // read and cannot know of errors in it.
    coder.finishDecoding();
    // A damaged list is dropped; the resource keeps no exceptions rather than half of them.
    if (coder.failed() || !list || list->empty()) return std::nullopt;
    return list;
}

void kivWorkResource::encodeExceptions(platform::KeyedArchiver& coder, const std::string& key) const {
    if (exceptions_) {
        workCalendars().encodeExceptions(coder, key, *exceptions_);
    } else {
        // The key is written even without a list.
        coder.encodeObject(key, nullptr);
    }
}

// The coder belongs to the caller, so it is neither finished nor checked for failure here; a
// missing list and an empty one both give nullopt.
std::optional<kivWorkResource::ExceptionList> kivWorkResource::decodeExceptions(platform::KeyedUnarchiver& coder,
                                                                                const std::string& key) {
    auto list = workCalendars().decodeExceptions(coder, key);
    if (!list || list->empty()) return std::nullopt;
    return list;
}
