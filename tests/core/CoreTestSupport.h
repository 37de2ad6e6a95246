#pragma once
// A launched base delegate over a fresh database in the test's home, and small readers of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/AppDelegate_Base.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/database/Database.h"

namespace coretest {

inline constexpr double kNow = 1700000000.0;

// Columns of a table in their order.
inline std::vector<std::string> columnsOf(platform::Database& db, const std::string& table) {
    std::vector<std::string> out;
    platform::Statement st = db.prepare("PRAGMA table_info(" + table + ")");
    while (st.step().isRow()) out.push_back(st.columnText(1).value_or(""));
    return out;
}

inline std::optional<int64_t> scalar(platform::Database& db, const std::string& sql) {
    platform::Statement st = db.prepare(sql);
    if (!st || !st.step().isRow() || st.columnIsNull(0)) return std::nullopt;
    return st.columnInt64(0);
}

inline std::optional<std::string> text(platform::Database& db, const std::string& sql) {
    platform::Statement st = db.prepare(sql);
    if (!st || !st.step().isRow()) return std::nullopt;
    return st.columnText(0);
}

inline void exec(platform::Database& db, const std::string& sql) {
    auto r = db.exec(sql);
    ASSERT_TRUE(r.ok()) << sql << ": " << r.message();
}

// A delegate through the whole base launch, the clock pinned, over the store of the test's home.
inline std::shared_ptr<AppDelegate_Base> launchWhole() {
    platform::Clock::set(kNow);
    auto d = AppDelegate_Base::create();
    d->applicationDidFinishLaunchingBase();
    return d;
}

// A delegate launched over a new database file; saving allowed.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::set(kNow);
        delegate = AppDelegate_Base::create();
        delegate->beginBaseLaunch();
        ASSERT_TRUE(delegate->database().isOpen());
        delegate->loadState();
        delegate->setIsCanSave(true);
    }

    platform::Database& db() { return delegate->database(); }

    std::shared_ptr<AppDelegate_Base> delegate;
};

}  // namespace coretest
