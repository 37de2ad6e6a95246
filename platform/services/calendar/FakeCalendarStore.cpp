/*
 * Simulates, in memory, a store that other programs change, whose saves can fail and which can be
 * not ready. The simulated user actions all go through outsideChange, which edits a map of the
 * current items, puts it back as the store's contents and then posts the change notification.
 */
#include "platform/services/calendar/FakeCalendarStore.h"

#include "platform/foundation/time/Clock.h"

namespace platform::services {

// A second call before the next commit replaces the first description, so one commit fails, not
// two. An empty description still counts as a failure.
void FakeCalendarStore::failNextSave(std::string description) {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = std::move(description);
}

void FakeCalendarStore::setReady(bool ready) {
    // Repeating the current state posts no second notification.
    if (ready == ready_) return;
    if (!ready) {
        for (auto& item : allItems()) hidden_[item->calendarItemExternalIdentifier] = item;
        replaceItems({});
        ready_ = false;
        return;
    }
    Items items = std::move(hidden_);
    hidden_.clear();
    // Items added while not ready are laid over the hidden ones, so the newer item wins when both
    // have the same identifier.
    for (auto& item : allItems()) items[item->calendarItemExternalIdentifier] = item;
    replaceItems(std::move(items));
    ready_ = true;
    postChanged();
}

std::optional<StoreError> FakeCalendarStore::persist(const Items&) {
    if (failure_) {
        StoreError error{WriteFailed, *failure_};
        // Cleared here, so a retry of the same commit succeeds; the failed one is not counted.
        failure_.reset();
        return error;
    }
    ++commits_;
    return std::nullopt;
}

bool FakeCalendarStore::outsideChange(const std::string& identifier,
                                      const std::function<bool(Items&, std::shared_ptr<CalendarItem>)>& change) {
    Items items;
    for (auto& item : allItems()) items[item->calendarItemExternalIdentifier] = item;
    auto it = items.find(identifier);
    // A change that returns false leaves the store's contents unreplaced and posts nothing.
    if (it == items.end() || !change(items, it->second)) return false;
    replaceItems(std::move(items));
    postChanged();
    return true;
}

bool FakeCalendarStore::userCompletesReminder(const std::string& identifier, bool completed, double date) {
    return outsideChange(identifier, [&](Items&, std::shared_ptr<CalendarItem> item) {
        auto* reminder = dynamic_cast<Reminder*>(item.get());
        if (!reminder) return false;
        reminder->completed = completed;
        // Taking the tick back clears the completion date, whatever `date` holds.
        reminder->completionDate = completed ? std::optional<double>(date) : std::nullopt;
        reminder->lastModifiedDate = Clock::now();
        return true;
    });
}

bool FakeCalendarStore::userEditsItem(const std::string& identifier, const std::function<void(CalendarItem&)>& edit) {
    return outsideChange(identifier, [&](Items&, std::shared_ptr<CalendarItem> item) {
        edit(*item);
        item->lastModifiedDate = Clock::now();
        return true;
    });
}

bool FakeCalendarStore::userDeletesItem(const std::string& identifier) {
    return outsideChange(identifier, [&](Items& items, std::shared_ptr<CalendarItem>) {
        items.erase(identifier);
        return true;
    });
}

}  // namespace platform::services
