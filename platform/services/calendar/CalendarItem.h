#pragma once
// What a calendar store keeps: calendars, events and reminders. Items are plain values held
// through shared pointers; a caller edits the item it got from the store and saves it back.
// An item's identity in the store is its external identifier, given at its first save.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/time/Calendar.h"

namespace platform::services {

// Entity types as the store's callers number them.
enum class EntityType { Event = 0, Reminder = 1 };

// Which occurrences a save or removal of an event concerns; items here do not repeat, so
// both act on the one event.
enum class Span { ThisEvent, FutureEvents };

struct Calendar {
    std::string identifier;
    std::string title;
    EntityType type = EntityType::Event;
    friend bool operator==(const Calendar&, const Calendar&) = default;
};

// A failed store operation, with a text for the user.
struct StoreError {
    int code = 0;
    std::string localizedDescription;
};

class CalendarItem {
public:
    virtual ~CalendarItem() = default;
    virtual EntityType entityType() const = 0;

    std::string title;
    std::string notes;
    std::optional<std::string> location;
    std::optional<std::string> url;
    std::optional<Calendar> calendar;
    // Set by the store: the identifier at the first save, the date at every save.
    std::string calendarItemExternalIdentifier;
    std::optional<double> lastModifiedDate;
};

class Event : public CalendarItem {
public:
    EntityType entityType() const override { return EntityType::Event; }
    const std::string& eventIdentifier() const { return calendarItemExternalIdentifier; }

    std::optional<double> startDate;
    std::optional<double> endDate;
};

class Reminder : public CalendarItem {
public:
    EntityType entityType() const override { return EntityType::Reminder; }

    // Gregorian fields in local time (a floating time), year to second.
    std::optional<platform::DateComponents> startDateComponents;
    std::optional<platform::DateComponents> dueDateComponents;
    bool completed = false;
    std::optional<double> completionDate;
};

}  // namespace platform::services
