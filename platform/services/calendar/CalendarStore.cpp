/*
 * Decides which calendar store callers get: none while the availability flag is off, otherwise
 * what the shared factory choice makes, which by default is the iCalendar file store at its
 * default path.
 */
#include "platform/services/calendar/CalendarStore.h"

#include <atomic>

#include "platform/services/ServiceChoice.h"
#include "platform/services/calendar/IcsCalendarStore.h"

namespace platform::services {
namespace {

std::atomic<bool> available{true};

ServiceChoice<CalendarStore>& choice() {
    // Built on first use and never deleted, because the reset its constructor registers keeps a
    // pointer to it.
    static auto* c = [] {
        auto* made = new ServiceChoice<CalendarStore>(
            "CalendarStore", [] { return IcsCalendarStore::open(IcsCalendarStore::defaultPath()); });
        registerReset("services.CalendarStore.available", [] { available = true; });
        return made;
    }();
    return *c;
}

}  // namespace

bool CalendarStore::isAvailable() { return available; }

std::shared_ptr<CalendarStore> CalendarStore::make() {
    if (!available) return nullptr;
    return choice().make();
}

void CalendarStore::setAvailable(bool isAvailable) {
    choice();  // registers the reset
    available = isAvailable;
}

void CalendarStore::setFactory(Factory factory) { choice().setFactory(std::move(factory)); }

}  // namespace platform::services
