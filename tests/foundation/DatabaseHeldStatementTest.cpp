#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/database/Database.h"
#include "platform/foundation/runtime/Reset.h"
#include "tests/foundation/DatabaseFixture.h"

using platform::Database;
using platform::HeldStatement;
using platform::SqlResult;
using platform::Statement;

namespace {

class DatabaseHeld : public DatabaseFixture {
protected:
    void SetUp() override {
        DatabaseFixture::SetUp();
        run("CREATE TABLE parent (id integer primary key,name text);"
            "CREATE TABLE child (id integer primary key,parent_id integer,v text);"
            "INSERT INTO parent (id,name) VALUES (1,'p1'),(2,'p2'),(3,'p3');"
            "INSERT INTO child (parent_id,v) VALUES (1,'a'),(1,'b'),(3,'c');");
    }

    HeldStatement parents_{"SELECT id,name FROM parent ORDER BY id"};
    HeldStatement children_{"SELECT v FROM child WHERE parent_id=? ORDER BY id"};
    HeldStatement parentById_{"SELECT name FROM parent WHERE id=?"};
};

}  // namespace

TEST_F(DatabaseHeld, PreparesOnceAndResetsAfterEachUse) {
    EXPECT_FALSE(parentById_.isPrepared());
    for (int round = 0; round < 2; ++round) {
        auto use = parentById_.use(db_);
        ASSERT_TRUE(use) << use.error().message();
        use->bindInt64(1, 2);
        ASSERT_TRUE(use->step().isRow());
        EXPECT_EQ(use->columnText(0), "p2");
        // The use ends mid-result; the next one starts over.
    }
    EXPECT_TRUE(parentById_.isPrepared());
    {
        // Bindings were cleared too: unbound is NULL, which matches nothing.
        auto use = parentById_.use(db_);
        EXPECT_TRUE(use->step().isDone());
    }
}

TEST_F(DatabaseHeld, FailedPrepareLeavesItEmptyAndTheNextUseRetries) {
    HeldStatement later("SELECT x FROM later WHERE x=?");
    {
        auto use = later.use(db_);
        EXPECT_FALSE(use);
        EXPECT_FALSE(use.error());
        EXPECT_NE(use.error().message().find("no such table: later"), std::string::npos) << use.error().message();
        EXPECT_FALSE(use->step());  // fails cleanly, no crash
    }
    EXPECT_FALSE(later.isPrepared());
    run("CREATE TABLE later (x integer);INSERT INTO later VALUES (5)");
    {
        auto use = later.use(db_);
        ASSERT_TRUE(use) << use.error().message();
        use->bindInt64(1, 5);
        EXPECT_TRUE(use->step().isRow());
    }
    EXPECT_TRUE(later.isPrepared());
}

TEST_F(DatabaseHeld, NestedSelectsWhileAnotherIsActive) {
    std::vector<std::string> seen;
    auto outer = parents_.use(db_);
    ASSERT_TRUE(outer);
    // Bounded: a nested use that restarted the outer select would otherwise loop forever.
    for (int guard = 0; guard < 10 && outer->step().isRow(); ++guard) {
        std::int64_t id = outer->columnInt64(0);
        std::string name = *outer->columnText(1);
        {
            auto inner = children_.use(db_);
            inner->bindInt64(1, id);
            while (inner->step().isRow()) seen.push_back(name + ":" + *inner->columnText(0));
        }
        {
            // The same held select reached again inside its own loop (a lookup by id that
            // the outer row triggers): it must not disturb the outer row.
            auto again = parents_.use(db_);
            ASSERT_TRUE(again) << again.error().message();
            ASSERT_TRUE(again->step().isRow());
            EXPECT_EQ(again->columnText(1), "p1");
        }
        EXPECT_EQ(outer->columnInt64(0), id);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"p1:a", "p1:b", "p3:c"}));
}

TEST_F(DatabaseHeld, CloseFinalisesEveryStatementFirst) {
    {
        auto use = parents_.use(db_);
        use->step();
    }
    {
        auto use = children_.use(db_);
        use->bindInt64(1, 1);
        use->step();
    }
    // A per-call statement left alive in the middle of its rows.
    Statement perCall = db_.prepare("SELECT v FROM child");
    ASSERT_TRUE(perCall.step().isRow());

    SqlResult closed = db_.close();
    EXPECT_TRUE(closed) << closed.message();  // not "unable to close due to unfinalized statements"
    EXPECT_FALSE(db_.isOpen());
    EXPECT_FALSE(parents_.isPrepared());
    EXPECT_FALSE(children_.isPrepared());
    EXPECT_FALSE(perCall);
    EXPECT_FALSE(perCall.step());
    EXPECT_EQ(perCall.columnText(0), std::nullopt);

    // The holders prepare again on the next connection.
    ASSERT_TRUE(db_.open(path_));
    auto use = parentById_.use(db_);
    ASSERT_TRUE(use);
    use->bindInt64(1, 3);
    ASSERT_TRUE(use->step().isRow());
    EXPECT_EQ(use->columnText(0), "p3");
}

TEST_F(DatabaseHeld, FollowsTheConnectionItIsUsedWith) {
    std::string otherPath = (plenvio_test::home() / "other.sqlite").string();
    Database other;
    ASSERT_TRUE(other.open(otherPath));
    ASSERT_TRUE(other.exec("CREATE TABLE parent (id integer primary key,name text);"
                           "INSERT INTO parent VALUES (2,'elsewhere')"));
    for (auto [db, expected] : {std::pair<Database*, const char*>{&db_, "p2"}, {&other, "elsewhere"}, {&db_, "p2"}}) {
        auto use = parentById_.use(*db);
        use->bindInt64(1, 2);
        ASSERT_TRUE(use->step().isRow());
        EXPECT_EQ(use->columnText(0), expected);
    }
    // Closing the connection it no longer uses leaves it alone.
    EXPECT_TRUE(other.close());
    EXPECT_TRUE(parentById_.isPrepared());
}

TEST_F(DatabaseHeld, ProcessResetFinalisesHeldStatements) {
    {
        auto use = parents_.use(db_);
        ASSERT_TRUE(use);
    }
    ASSERT_TRUE(parents_.isPrepared());
    platform::resetProcessState();
    EXPECT_FALSE(parents_.isPrepared());
    EXPECT_TRUE(db_.isOpen());
    auto use = parents_.use(db_);
    EXPECT_TRUE(use->step().isRow());
}

// A holder that keeps its bindings binds only what differs from the use before; prepared
// again on another connection, it knows nothing of what the old statement held, so the same
// values are bound there in full.
TEST_F(DatabaseHeld, KeptBindingsStartOverOnAnotherConnection) {
    Database other;
    ASSERT_TRUE(other.open((plenvio_test::home() / "other.sqlite").string()));
    ASSERT_TRUE(other.exec("CREATE TABLE child (id integer primary key,parent_id integer,v text)"));
    HeldStatement insert("INSERT INTO child (parent_id,v) VALUES (?,?)", true);
    for (Database* db : {&db_, &db_, &other, &other, &db_}) {
        auto use = insert.use(*db);
        ASSERT_TRUE(use) << use.error().message();
        ASSERT_TRUE(use->bindInt64(1, 9));
        ASSERT_TRUE(use->bindText(2, "same"));
        ASSERT_TRUE(use->execute().isDone());
    }
    for (auto [db, rows] : {std::pair<Database*, int>{&db_, 3}, {&other, 2}}) {
        Statement s = db->prepare("SELECT count(*) FROM child WHERE parent_id=9 AND v='same'");
        ASSERT_TRUE(s.step().isRow());
        EXPECT_EQ(s.columnInt64(0), rows);
    }
}
