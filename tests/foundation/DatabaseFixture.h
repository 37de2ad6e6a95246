/*
 * Gives tests an open connection in db_ plus helpers that use it, so a derived SetUp must call
 * this one first.
 */
#pragma once
// A database file in the test's own PLENVIO_HOME, opened for each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/foundation/database/Database.h"
#include "tests/common/TestHome.h"

class DatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = (plenvio_test::home() / "test.sqlite").string();
        platform::SqlResult opened = db_.open(path_);
        ASSERT_TRUE(opened) << opened.message();
    }

    // Runs SQL that must succeed.
    void run(const std::string& sql) {
        platform::SqlResult r = db_.exec(sql);
        // A fatal failure returns from run() only; the calling test carries on.
        ASSERT_TRUE(r) << sql << ": " << r.message();
    }

    std::int64_t count(const std::string& table) {
        platform::Statement s = db_.prepare("SELECT count(*) FROM " + table);
        // ASSERT_TRUE needs a void function, so a failed query is recorded here and the count
        // reads as 0.
        EXPECT_TRUE(s.step().isRow()) << s.prepareResult().message();
        return s.columnInt64(0);
    }

    std::string path_;
    platform::Database db_;
};
