#pragma once
// A calendar store whose items live in memory: the rules every store shares (identifiers,
// calendars and their defaults, access, errors, pending changes until commit). Subclasses
// keep the items somewhere (persist) and may refuse a commit. Thread-safe.
// Invariant: items_ holds committed items by external identifier, each with a calendar of
// its own entity type; pending_ holds saves and removals not yet committed. A save or removal
// that commits and fails leaves nothing pending of its own.
#include <map>
#include <mutex>
#include <set>

#include "platform/services/calendar/CalendarStore.h"

namespace platform::services {

class MemoryCalendarStore : public CalendarStore, public std::enable_shared_from_this<MemoryCalendarStore> {
public:
    // Error codes of the store's failures.
    enum ErrorCode { NoAccess = 1, NoCalendar = 2, WrongCalendarType = 3, NotInStore = 4, WriteFailed = 5 };

    // A store with one calendar of each type ("Calendar" for events, "Reminders"), both
    // defaults for new items, and access granted.
    MemoryCalendarStore();

    void requestAccess(EntityType type, AccessCompletion completion) override;
    std::vector<std::shared_ptr<CalendarItem>> calendarItemsWithExternalIdentifier(
        const std::string& identifier) override;
    std::vector<Calendar> calendarsForEntityType(EntityType type) override;
    std::optional<Calendar> defaultCalendarForNewEvents() override;
    std::optional<Calendar> defaultCalendarForNewReminders() override;
    bool saveEvent(Event& event, Span span, bool commit, StoreError* error = nullptr) override;
    bool removeEvent(Event& event, Span span, bool commit, StoreError* error = nullptr) override;
    bool saveReminder(Reminder& reminder, bool commit, StoreError* error = nullptr) override;
    bool removeReminder(Reminder& reminder, bool commit, StoreError* error = nullptr) override;
    bool commit(StoreError* error = nullptr) override;

    // --- set-up (tests, and stores that read their calendars) ---
    void setCalendars(std::vector<Calendar> calendars);
    // Nothing: no default for that type.
    void setDefaultCalendar(EntityType type, std::optional<std::string> identifier);
    void setAccessGranted(EntityType type, bool granted);

    // Copies of every committed item, ordered by identifier.
    std::vector<std::shared_ptr<CalendarItem>> allItems();

protected:
    using Items = std::map<std::string, std::shared_ptr<CalendarItem>>;
    // Keeps the committed items. `changes` holds the saved items and the removals (null) by
    // identifier; the store applies them to what it holds once this succeeds (a store that
    // finds other changes where it keeps them, another program's, brings them in itself).
    // An error refuses the commit (the store stays as it was). Called with mutex_ held.
    virtual std::optional<StoreError> persist(const Items& changes) {
        (void)changes;
        return std::nullopt;
    }
    // Posts the change notification on the main thread.
    void postChanged();
    // Replaces the committed items (a store that reads them from elsewhere); no notification.
    void replaceItems(Items items);
    static std::shared_ptr<CalendarItem> copyItem(const CalendarItem& item);
    // Every calendar of every type; mutex_ held.
    const std::vector<Calendar>& calendarsLocked() const { return calendars_; }

    std::mutex mutex_;

private:
    bool save(CalendarItem& item, bool commit, StoreError* error);
    bool remove(CalendarItem& item, bool commit, StoreError* error);
    // Puts a save (an item) or a removal (null) among the pending changes and, with commit,
    // commits; a failed commit takes this change back out. `lock` holds mutex_.
    bool stage(const std::string& id, std::shared_ptr<CalendarItem> change, bool commit, StoreError* error,
               std::unique_lock<std::mutex>& lock);
    bool commitLocked(StoreError* error);
    std::optional<Calendar> defaultCalendar(EntityType type);

    Items items_;
    // Saves (an item) and removals (null) waiting for commit, by identifier.
    Items pending_;
    std::vector<Calendar> calendars_;
    std::map<EntityType, std::string> defaults_;
    std::set<EntityType> denied_;
};

}  // namespace platform::services
