#pragma once
// The single watch that posts objects' timings to the platform calendar store, as events or
// as reminders, and reads back the reminders that the user ticks off in another program.
//
// Invariants:
// - One store item per object and execution context, shared by the real and the plan timing
//   of that context; both timings carry its external identifier, or neither does.
// - An identifier whose item is no longer in the store is cleared when the context is next
//   posted, and a new item is made on the same pass.
// - While the watch writes to the store (`isChangesInProgress`) the read-back does nothing,
//   so the store's change notification for our own write is not taken for a user's edit.
// - Before the store is ready (still reading its file) nothing is posted: an item not found
//   yet is not an item gone. The contexts asked for meanwhile are posted when the store's
//   change notification says it is ready.
// - An item lives no longer than the last timing that names it: a run taken back (its
//   timing deleted) takes its item out of the store, so a new run posts one of its own
//   and no item is left behind that no timing names.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/services/calendar/CalendarStore.h"

class kivObject;
class kivTiming;

// User-info key of the object-changed notification the read-back posts; its value is the
// watch (`const kivCalendarWatch*`).
inline constexpr const char* kCalendarWatchSenderKey = "Sender";

class kivCalendarWatch {
public:
    using Item = std::shared_ptr<platform::services::CalendarItem>;
    using OptCalendar = std::optional<platform::services::Calendar>;

    // Whether the platform offers a calendar store at all.
    static bool isCalendarPostAvaible();
    // The watch, made on first call, or nothing when the platform offers no calendar store.
    static kivCalendarWatch* calendarWatch();

    ~kivCalendarWatch();
    kivCalendarWatch(const kivCalendarWatch&) = delete;
    kivCalendarWatch& operator=(const kivCalendarWatch&) = delete;

    // A posting, non-transient object joins the watched objects and is posted.
    void addObject(const std::shared_ptr<kivObject>& obj);
    // A watched object is posted a last time (which removes its items when it no longer
    // posts) and leaves the watched objects.
    void removeObject(const std::shared_ptr<kivObject>& obj);
    // Posts every context of the object; answers the last item that was posted.
    Item checkObject(const std::shared_ptr<kivObject>& obj);
    // Creates, updates or removes the item of one context; answers the event or reminder.
    Item checkObject(const std::shared_ptr<kivObject>& obj, const std::optional<std::string>& context);
    // Reads back reminders ticked off (or taken back) in the store since the object changed.
    void syncObjects();
    // The last timing that named the item is gone: the item leaves the store (once the store
    // is ready, when it is still reading its file).
    void removeItem(const std::string& identifier);

    // Calendars for new items: the held one, else the store's default, else the store's
    // first calendar of the type (which is then held).
    OptCalendar postEventCalendar();
    OptCalendar postRemindersCalendar();

    platform::services::CalendarStore& eventStore() { return *eventStore_; }
    bool isChangesInProgress() const { return isChangesInProgress_; }
    // The watched objects that still exist.
    std::vector<std::shared_ptr<kivObject>> objects() const;

private:
    explicit kivCalendarWatch(std::shared_ptr<platform::services::CalendarStore> store);
    // Access requests, the watched objects from the database, a first read-back, observing.
    void start();
    void initObjects();

    // ---- posting (execution/kivCalendarWatch_posting.cpp) ----
    // What one context's item shows: texts, link, location and dates.
    struct Posting;
    Item postReminder(const std::shared_ptr<kivTiming>& real, const std::shared_ptr<kivTiming>& plan,
                      const Posting& posting, std::shared_ptr<platform::services::Reminder> reminder);
    Item postEvent(const std::shared_ptr<kivTiming>& real, const std::shared_ptr<kivTiming>& plan,
                   const Posting& posting, std::shared_ptr<platform::services::Event> event);
    void removeEvent(const std::shared_ptr<platform::services::Event>& event);
    void removeReminder(const std::shared_ptr<platform::services::Reminder>& reminder);

    std::shared_ptr<platform::services::CalendarStore> eventStore_;
    // Weak: the watch follows objects while their diagrams hold them, and never keeps a
    // deleted or unloaded object alive (nor writes into such a stale copy).
    std::vector<std::weak_ptr<kivObject>> objects_;
    OptCalendar postEventCalendar_, postRemindersCalendar_;
    bool isChangesInProgress_ = false;
    platform::NotificationCenter::Token observer_ = 0;
    // Contexts asked to be posted before the store was ready, in the order asked.
    std::vector<std::pair<std::weak_ptr<kivObject>, std::optional<std::string>>> waitingForStore_;
    // Items to remove once the store is ready.
    std::vector<std::string> removalsWaiting_;
    void postWaiting();
};
