#pragma once
// A calendar store for tests: kept in memory, with the calendar set-up of MemoryCalendarStore
// and a script for what the user does in other programs (each such change moves the item's
// last-modified date to the clock's now and posts the change notification), and for a save
// that fails.
#include <atomic>
#include <functional>

#include "platform/services/calendar/MemoryCalendarStore.h"

namespace platform::services {

class FakeCalendarStore : public MemoryCalendarStore {
public:
    static std::shared_ptr<FakeCalendarStore> make() { return std::make_shared<FakeCalendarStore>(); }

    // The next commit fails with this description (once).
    void failNextSave(std::string description);

    // The user ticks a reminder off (or takes the tick back) at `date`. False when the
    // identifier names no reminder.
    bool userCompletesReminder(const std::string& identifier, bool completed, double date);
    // The user edits an item in another program. False when the identifier names none.
    bool userEditsItem(const std::string& identifier, const std::function<void(CalendarItem&)>& edit);
    bool userDeletesItem(const std::string& identifier);

    // Commits that reached the store (saves and removals with commit, and commit()).
    int commitCount() const { return commits_; }

    // A store still reading what it keeps answers as an empty one; made ready, it shows its
    // items again and posts the change notification.
    bool isReady() override { return ready_; }
    void setReady(bool ready);

protected:
    std::optional<StoreError> persist(const Items& changes) override;

private:
    bool outsideChange(const std::string& identifier, const std::function<bool(Items&, std::shared_ptr<CalendarItem>)>& change);

    std::optional<std::string> failure_;
    int commits_ = 0;
    std::atomic<bool> ready_{true};
    Items hidden_;  // the items while not ready
};

}  // namespace platform::services
