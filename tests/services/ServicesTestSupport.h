#pragma once
// Waiting for work that another thread or process hands to the main loop (a folder watch).
#include <chrono>
#include <functional>
#include <thread>

#include "platform/foundation/runtime/RunLoop.h"

namespace services_test {

// Drives the main loop until `done` holds or five seconds of real time have passed.
inline bool runUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        platform::RunLoop::main().runUntilIdle();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace services_test
