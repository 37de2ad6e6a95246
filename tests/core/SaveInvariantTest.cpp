// The bookkeeping of writes checks itself where it settles: a broken list of pending row
// deletes stops the program at the next run of deletes or forget, a save journal that kept
// an undo it can never run stops it at the commit, naming what broke.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/RowDeleteBatch.h"
#include "core/SaveJournal.h"
#include "platform/foundation/database/HeldStatement.h"
#include "platform/foundation/runtime/Invariant.h"
#include "tests/common/TestHome.h"
#include "tests/core/CoreTestSupport.h"

namespace {

class SaveInvariantDeathTest : public coretest::CoreTest {};

platform::HeldStatement& deleteRow() {
    static platform::HeldStatement held("DELETE FROM kiv_object WHERE ROWID=?");
    return held;
}

}  // namespace

TEST_F(SaveInvariantDeathTest, BrokenBookkeepingStopsWhereItSettles) {
    if (!platform::kChecksInvariants) GTEST_SKIP() << "this build does not check invariants";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void()> breakAndSettle;
        const char* problem;
    };
    const Case cases[] = {
        {"a delete of row 0",
         [] {
             RowDeleteBatch batch;
             RowDeleteBatch::defer(deleteRow(), 0);
             RowDeleteBatch::forget(deleteRow(), 7);
         },
         "RowDeleteBatch.cpp:[0-9]+: invariant broken: verify\\(\\): a waiting delete of row 0"},
        {"one row's delete twice",
         [] {
             RowDeleteBatch batch;
             RowDeleteBatch::defer(deleteRow(), 7);
             RowDeleteBatch::defer(deleteRow(), 7);
             RowDeleteBatch::forget(deleteRow(), 8);
         },
         "the delete of row 7 is pending twice"},
        {"an undo kept though the store refused the transaction",
         [] {
             // A store of its own: the application's is held by the process that watches.
             const std::string path = (plenvio_test::home() / "journal.sqlite").string();
             platform::Database mine, other;
             ASSERT_TRUE(mine.open(path));
             ASSERT_TRUE(other.open(path));
             ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
             mine.setBusyWait(0.05);
             SaveJournal journal(mine);
             // A writer that wrote past canWrite() and kept its undo.
             SaveJournal::remember([] {});
             static_cast<void>(journal.commit());
         },
         "SaveJournal.cpp:[0-9]+: invariant broken: verify\\(\\): undos kept though the store refused"},
    };
    for (const Case& c : cases) EXPECT_DEATH(c.breakAndSettle(), c.problem) << c.name;
}
