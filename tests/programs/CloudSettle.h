#pragma once
// For the test programs: lets the cloud's queued work and what it hands the main loop run to
// their end, a few rounds over (a merge may queue a write, a write a merge).
#include "exchange/kivCloudCoordinator.h"
#include "platform/foundation/runtime/RunLoop.h"

namespace cloudprogram {

inline void settle() {
    for (int i = 0; i < 3; ++i) {
        kivCloudCoordinator::coordinator().waitForCloudQueue();
        platform::RunLoop::main().runUntilIdle();
    }
}

}  // namespace cloudprogram
