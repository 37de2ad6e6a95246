/*
 * Holds events and reminders in a map by identifier and passes saves and removals through a
 * second, pending map before they count. The public save and remove calls lead to save() and
 * remove(), which check the request and hand it to stage(). stage() records the change and, when
 * asked, has commitLocked() offer the whole pending map to persist() and then apply it. Items are
 * copied when saved and when looked up, so a caller can go on editing its object without touching
 * the stored one.
 */
#include "platform/services/calendar/MemoryCalendarStore.h"

#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/UUID.h"
#include "platform/foundation/time/Clock.h"

namespace platform::services {
namespace {

constexpr const char* kEventsCalendar = "events";
constexpr const char* kRemindersCalendar = "reminders";

// The result is false in every case, so a refusal is a single return statement at the caller. A
// null error just drops the text.
bool fail(StoreError* error, int code, std::string text) {
    if (error) *error = StoreError{code, std::move(text)};
    return false;
}

}  // namespace

MemoryCalendarStore::MemoryCalendarStore() {
    // The order is identifier, title, type. The defaults name calendars by identifier, so the two
    // tables have to agree.
    calendars_ = {{kEventsCalendar, "Calendar", EntityType::Event},
                  {kRemindersCalendar, "Reminders", EntityType::Reminder}};
    defaults_ = {{EntityType::Event, kEventsCalendar}, {EntityType::Reminder, kRemindersCalendar}};
}

void MemoryCalendarStore::requestAccess(EntityType type, AccessCompletion completion) {
    bool granted;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Settled at the time of the call: a setAccessGranted() made before the completion runs
        // does not change this answer.
        granted = !denied_.count(type);
    }
    if (!completion) return;
    // The answer comes later, as the platform's does, on the main loop.
    dispatchMain([completion = std::move(completion), granted] {
        completion(granted, granted ? std::nullopt
                                    : std::optional<StoreError>(StoreError{NoAccess, "Access to the calendar store was denied."}));
    });
}

std::shared_ptr<CalendarItem> MemoryCalendarStore::copyItem(const CalendarItem& item) {
    // Copies by the real type, since a copy made as a CalendarItem would lose the derived part.
    // Whatever is not an Event is taken for a Reminder, so a third item type needs its own branch
    // before the static_cast.
    if (auto* event = dynamic_cast<const Event*>(&item)) return std::make_shared<Event>(*event);
    return std::make_shared<Reminder>(static_cast<const Reminder&>(item));
}

std::vector<std::shared_ptr<CalendarItem>> MemoryCalendarStore::calendarItemsWithExternalIdentifier(
    const std::string& identifier) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only committed items are looked up; a save still in pending_ is not found.
    auto it = items_.find(identifier);
    if (it == items_.end()) return {};
    return {copyItem(*it->second)};
}

std::vector<std::shared_ptr<CalendarItem>> MemoryCalendarStore::allItems() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::shared_ptr<CalendarItem>> all;
    for (auto& [id, item] : items_) all.push_back(copyItem(*item));
    return all;
}

std::vector<Calendar> MemoryCalendarStore::calendarsForEntityType(EntityType type) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (denied_.count(type)) return {};
    std::vector<Calendar> found;
    for (const auto& c : calendars_)
        if (c.type == type) found.push_back(c);
    return found;
}

// The caller holds mutex_, which is not recursive, so this must not lock it again.
std::optional<Calendar> MemoryCalendarStore::defaultCalendar(EntityType type) {
    if (denied_.count(type)) return std::nullopt;
    auto it = defaults_.find(type);
    if (it == defaults_.end()) return std::nullopt;
    for (const auto& c : calendars_)
        if (c.identifier == it->second && c.type == type) return c;
    return std::nullopt;
}

std::optional<Calendar> MemoryCalendarStore::defaultCalendarForNewEvents() {
    std::lock_guard<std::mutex> lock(mutex_);
    return defaultCalendar(EntityType::Event);
}

std::optional<Calendar> MemoryCalendarStore::defaultCalendarForNewReminders() {
    std::lock_guard<std::mutex> lock(mutex_);
    return defaultCalendar(EntityType::Reminder);
}

bool MemoryCalendarStore::save(CalendarItem& item, bool commit, StoreError* error) {
    std::unique_lock<std::mutex> lock(mutex_);
    EntityType type = item.entityType();
    if (denied_.count(type)) return fail(error, NoAccess, "Access to the calendar store was denied.");
    if (!item.calendar) return fail(error, NoCalendar, "No calendar has been set.");
    bool known = false;
    for (const auto& c : calendars_) known = known || c.identifier == item.calendar->identifier;
    if (!known) return fail(error, NoCalendar, "The calendar \"" + item.calendar->title + "\" does not exist.");
    if (item.calendar->type != type)
        return fail(error, WrongCalendarType,
                    type == EntityType::Event ? "The calendar does not take events." : "The calendar does not take reminders.");
    // Identifier and date go into the caller's object before the copy is taken, so both carry the
    // same values. An item that already has an identifier keeps it, and its save replaces the
    // entry under that key.
    if (item.calendarItemExternalIdentifier.empty()) item.calendarItemExternalIdentifier = newUUIDString();
    item.lastModifiedDate = Clock::now();
    return stage(item.calendarItemExternalIdentifier, copyItem(item), commit, error, lock);
}

bool MemoryCalendarStore::remove(CalendarItem& item, bool commit, StoreError* error) {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::string& id = item.calendarItemExternalIdentifier;
    // A null entry is a pending removal, so only a non-null one counts as an item that can be
    // removed before its first commit. count() is asked first because operator[] would add an
    // entry.
    bool pending = pending_.count(id) && pending_[id];
    if (id.empty() || (!items_.count(id) && !pending))
        return fail(error, NotInStore, "The item is not in the calendar store.");
    return stage(id, nullptr, commit, error, lock);
}

bool MemoryCalendarStore::stage(const std::string& id, std::shared_ptr<CalendarItem> change, bool commit,
                                StoreError* error, std::unique_lock<std::mutex>& lock) {
    // There are two levels of nothing here: an empty `before` means no change of this item was
    // pending, a null pointer inside it means a removal was. If save A is pending and save B fails
    // to commit, A goes back in; without an A the key is erased.
    auto earlier = pending_.find(id);
    std::optional<std::shared_ptr<CalendarItem>> before;
    if (earlier != pending_.end()) before = earlier->second;
    pending_[id] = std::move(change);
    if (!commit) return true;
    // This commits everything pending, earlier uncommitted changes included, not just this one.
    if (!commitLocked(error)) {
        // The caller was told this change failed: it must not reach the store with a later
        // commit (a new item would appear there that nobody knows the identifier of).
        if (before) pending_[id] = *before;
        else pending_.erase(id);
        return false;
    }
    // Released first: on the main thread postChanged() posts directly, and an observer that calls
    // the store back needs mutex_.
    lock.unlock();
    postChanged();
    return true;
}

bool MemoryCalendarStore::commitLocked(StoreError* error) {
    if (pending_.empty()) return true;
    // Has to come before the loop below, which changes items_ with no way to undo it.
    if (auto failed = persist(pending_)) {
        // The changes stay pending, so a later commit can try again.
        if (error) *error = *failed;
        return false;
    }
    // In place: a commit costs its changes, not the store's size.
    for (auto& [id, item] : pending_) {
        if (item) items_[id] = item;
        else items_.erase(id);
    }
    pending_.clear();
    return true;
}

bool MemoryCalendarStore::commit(StoreError* error) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Read before commitLocked(), which empties pending_. Committing nothing succeeds but posts no
    // notification.
    bool had = !pending_.empty();
    bool ok = commitLocked(error);
    lock.unlock();
    if (ok && had) postChanged();
    return ok;
}

// The span has no effect: an event is one item under one identifier.
bool MemoryCalendarStore::saveEvent(Event& event, Span, bool commit, StoreError* error) {
    return save(event, commit, error);
}
bool MemoryCalendarStore::removeEvent(Event& event, Span, bool commit, StoreError* error) {
    return remove(event, commit, error);
}
bool MemoryCalendarStore::saveReminder(Reminder& reminder, bool commit, StoreError* error) {
    return save(reminder, commit, error);
}
bool MemoryCalendarStore::removeReminder(Reminder& reminder, bool commit, StoreError* error) {
    return remove(reminder, commit, error);
}

void MemoryCalendarStore::setCalendars(std::vector<Calendar> calendars) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The defaults stay as they are. One that names a calendar no longer listed makes
    // defaultCalendar() give nothing.
    calendars_ = std::move(calendars);
}

void MemoryCalendarStore::setDefaultCalendar(EntityType type, std::optional<std::string> identifier) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (identifier) defaults_[type] = *identifier;
    else defaults_.erase(type);
}

void MemoryCalendarStore::setAccessGranted(EntityType type, bool granted) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (granted) denied_.erase(type);
    else denied_.insert(type);
}

void MemoryCalendarStore::replaceItems(Items items) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Pending changes survive this and are applied on top of the new items at the next commit.
    items_ = std::move(items);
}

void MemoryCalendarStore::postChanged() {
    if (RunLoop::isMainThread()) {
        NotificationCenter::defaultCenter().post(kCalendarStoreChangedNotification, this);
        return;
    }
    // A weak reference, so that a queued notification does not keep the store alive. It needs a
    // store owned by a shared_ptr: otherwise it is empty and changes made off the main thread go
    // unannounced.
    std::weak_ptr<MemoryCalendarStore> weak = weak_from_this();
    dispatchMain([weak] {
        if (auto self = weak.lock()) NotificationCenter::defaultCenter().post(kCalendarStoreChangedNotification, self.get());
    });
}

}  // namespace platform::services
