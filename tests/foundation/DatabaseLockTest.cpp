#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/Database.h"
#include "tests/foundation/DatabaseFixture.h"

using platform::DatabaseLock;
using platform::databaseMutex;

namespace {
class DatabaseLockShared : public DatabaseFixture {};
}  // namespace

TEST(DatabaseLockTest, IsReentrantAndExclusiveAcrossThreads) {
    std::atomic<int> triedWhileHeld{-1};
    {
        DatabaseLock outer;
        DatabaseLock inner;  // same thread again: no deadlock
        std::thread other([&] {
            bool got = databaseMutex().try_lock();
            if (got) databaseMutex().unlock();
            triedWhileHeld = got ? 1 : 0;
        });
        other.join();
    }
    EXPECT_EQ(triedWhileHeld.load(), 0);

    // Released on scope exit (both levels): another thread now gets it.
    std::atomic<bool> triedAfter{false};
    std::thread after([&] {
        triedAfter = databaseMutex().try_lock();
        if (triedAfter) databaseMutex().unlock();
    });
    after.join();
    EXPECT_TRUE(triedAfter.load());
}

TEST(DatabaseLockTest, ReleasedWhenAnExceptionLeavesTheScope) {
    try {
        DatabaseLock lock;
        throw 1;
    } catch (int) {
    }
    bool got = false;
    std::thread other([&] {
        got = databaseMutex().try_lock();
        if (got) databaseMutex().unlock();
    });
    other.join();
    EXPECT_TRUE(got);
}

// Two threads share one connection and its held statement; inside the lock only one thread
// is ever present, and every row each thread reads back belongs to that thread's own insert.
TEST_F(DatabaseLockShared, LockSerialisesTwoThreadsOnOneConnection) {
    run("CREATE TABLE t (id integer primary key,who integer)");
    platform::HeldStatement insert("INSERT INTO t (who) VALUES (?)");
    platform::HeldStatement select("SELECT who FROM t WHERE id=?");
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> mismatches{0};
    auto work = [&](int who) {
        for (int n = 0; n < 500; ++n) {
            DatabaseLock lock;
            if (inside.fetch_add(1) != 0) ++overlaps;
            std::optional<std::int64_t> id;
            {
                auto use = insert.use(db_);
                use->bindInt64(1, who);
                id = use->insert().rowId;
            }
            {
                auto use = select.use(db_);
                use->bindInt64(1, id.value_or(0));
                if (!use->step().isRow() || use->columnInt64(0) != who) ++mismatches;
            }
            inside.fetch_sub(1);
        }
    };
    std::thread a(work, 1);
    std::thread b(work, 2);
    a.join();
    b.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(count("t"), 1000);
}
