#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/database/Database.h"
#include "tests/foundation/DatabaseFixture.h"

using platform::DatabaseLock;
using platform::databaseMutex;

namespace {

class DatabaseLockShared : public DatabaseFixture {};

// Whether another thread can take the lock right now (without waiting).
bool otherThreadGetsIt() {
    std::atomic<bool> got{false};
    std::thread other([&] {
        if (databaseMutex().try_lock()) {
            got = true;
            databaseMutex().unlock();
        }
    });
    other.join();
    return got;
}

}  // namespace

TEST(DatabaseLockTest, IsReentrantAndExclusiveAcrossThreads) {
    {
        DatabaseLock outer;
        {
            DatabaseLock inner;  // same thread again: no deadlock
            ASSERT_TRUE(databaseMutex().try_lock());  // and once more
            databaseMutex().unlock();
            EXPECT_FALSE(otherThreadGetsIt());
        }
        EXPECT_FALSE(otherThreadGetsIt());  // the outer level still holds it
    }
    EXPECT_TRUE(otherThreadGetsIt());
}

TEST(DatabaseLockTest, ReleasedWhenAnExceptionLeavesTheScope) {
    try {
        DatabaseLock lock;
        throw 1;
    } catch (int) {
    }
    EXPECT_TRUE(otherThreadGetsIt());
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
