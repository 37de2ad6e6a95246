// The registries' statement table and the database lock: a thread saving inside a
// transaction (it holds the database lock) and a thread making a registry's first statement
// must never wait on each other.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "core/RegistrySupport.h"
#include "platform/foundation/database/DatabaseLock.h"

namespace {

TEST(RegistryLocks, AFirstStatementAndASaveInATransactionNeverWaitOnEachOther) {
    std::promise<void> saverHolds, saverGoesOn;
    std::atomic<bool> saverDone{false}, makerDone{false};
    std::thread saver([&] {
        platform::DatabaseLock lock;  // a save's transaction
        saverHolds.set_value();
        saverGoesOn.get_future().wait();
        registry::heldStatement("SELECT 2 -- the saver's");
        saverDone = true;
    });
    saverHolds.get_future().wait();
    std::thread maker([&] {
        registry::heldStatement("SELECT 1 -- the loader's");
        makerDone = true;
    });
    // Let the loader reach the lock it waits for before the saver asks for a statement.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    saverGoesOn.set_value();
    for (int i = 0; i < 1000 && !(saverDone && makerDone); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!(saverDone && makerDone)) {
        // Deadlocked: the threads can never be joined.
        std::fprintf(stderr, "RegistryLocks: the saver and the loader wait on each other\n");
        std::abort();
    }
    saver.join();
    maker.join();
}

}  // namespace
