#pragma once
// The calendar-and-reminders store that posting and the schedule page talk to. Callers use
// it from the main thread; access completions may arrive on any thread. After every commit,
// and when another program changes what the store keeps, the store posts
// kCalendarStoreChangedNotification (sender: the store) on the main thread.
//
// "No store" mode: where posting is not available, CalendarStore::make() answers nothing
// and isAvailable() is false, so the calendar watch does not exist.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/calendar/CalendarItem.h"

namespace platform::services {

inline constexpr const char* kCalendarStoreChangedNotification = "CalendarStoreChangedNotification";

class CalendarStore {
public:
    using AccessCompletion = std::function<void(bool granted, std::optional<StoreError> error)>;
    using Factory = std::function<std::shared_ptr<CalendarStore>()>;

    virtual ~CalendarStore() = default;

    virtual void requestAccess(EntityType type, AccessCompletion completion) = 0;

    // Every item with the identifier (none, or one here).
    virtual std::vector<std::shared_ptr<CalendarItem>> calendarItemsWithExternalIdentifier(
        const std::string& identifier) = 0;
    virtual std::vector<Calendar> calendarsForEntityType(EntityType type) = 0;
    virtual std::optional<Calendar> defaultCalendarForNewEvents() = 0;
    virtual std::optional<Calendar> defaultCalendarForNewReminders() = 0;

    // Saves give a new item its external identifier; every save sets lastModifiedDate.
    // Without commit the change waits for commit().
    virtual bool saveEvent(Event& event, Span span, bool commit, StoreError* error = nullptr) = 0;
    virtual bool removeEvent(Event& event, Span span, bool commit, StoreError* error = nullptr) = 0;
    virtual bool saveReminder(Reminder& reminder, bool commit, StoreError* error = nullptr) = 0;
    virtual bool removeReminder(Reminder& reminder, bool commit, StoreError* error = nullptr) = 0;
    virtual bool commit(StoreError* error = nullptr) = 0;

    // False while the store is still reading what it keeps (a file store's first read, off
    // the main thread). Meanwhile it answers as an empty store, and it posts
    // kCalendarStoreChangedNotification when it is ready.
    virtual bool isReady() { return true; }

    // --- the platform's choice of store ---
    // False in "no store" mode.
    static bool isAvailable();
    // A new store (the iCalendar file store unless a factory is set); nothing in "no store" mode.
    static std::shared_ptr<CalendarStore> make();
    // Tests and hosts: switch "no store" mode, or make stores with another factory (an empty
    // factory restores the file store). Both are undone by resetProcessState().
    static void setAvailable(bool available);
    static void setFactory(Factory factory);
};

}  // namespace platform::services
