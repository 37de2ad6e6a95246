#pragma once
// Waiting for work that another thread or process hands to the main loop (a folder watch).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/foundation/runtime/RunLoop.h"
#include "platform/services/calendar/IcsCalendarStore.h"

namespace services_test {

// Drives the main loop until `done` holds or `seconds` of real time have passed.
inline bool runUntil(const std::function<bool()>& done, double seconds = 5) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        platform::RunLoop::main().runUntilIdle();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Gives events already under way (a folder watch's) time to arrive.
inline void settle() { runUntil([] { return false; }, 0.3); }

// Opens the calendar file store and lets its first reading arrive.
inline std::shared_ptr<platform::services::IcsCalendarStore> openCalendar(const std::string& file) {
    auto store = platform::services::IcsCalendarStore::open(file);
    store->flush();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(store->isReady());
    return store;
}

}  // namespace services_test
