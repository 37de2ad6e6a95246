// A file another program writes: a statement waits for it and says so in the log after a
// moment, naming the program; it gives up after its limit; after a give-up, statements fail
// at once for a while instead of each waiting again.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/foundation/log/Log.h"
#include "tests/common/StoreWriter.h"
#include "tests/foundation/DatabaseFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

class DatabaseBusy : public DatabaseFixture {
protected:
    void SetUp() override {
        DatabaseFixture::SetUp();
        run("CREATE TABLE kiv_settings(settings_flags INTEGER)");
        run("INSERT INTO kiv_settings VALUES (128)");
    }
    double secondsOf(const std::function<void()>& work) {
        const auto start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

}  // namespace

TEST_F(DatabaseBusy, AWaitPastAMomentSaysWhoHoldsTheFile) {
    plenvio_test::StoreWriter other(path_);
    ASSERT_TRUE(other.held());
    const std::string holder = "(python3, process " + std::to_string(other.pid()) + ") is writing it";
    std::thread lettingGo([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        other.release();
    });
    platform::log::Capture log;
    platform::SqlResult r = db_.exec("UPDATE kiv_settings SET settings_flags=129");
    lettingGo.join();
    // It waited (the 5 s a connection starts with), said so, and wrote once the file was free.
    EXPECT_TRUE(r) << r.message();
    EXPECT_TRUE(log.contains("waiting for the database file " + path_));
    EXPECT_TRUE(log.contains(holder));
}

TEST_F(DatabaseBusy, AfterAGiveUpStatementsFailAtOnceUntilTheCoolOffEnds) {
    db_.setBusyWait(0.3, 2.0);
    plenvio_test::StoreWriter other(path_);
    ASSERT_TRUE(other.held());
    platform::log::Capture log;
    platform::SqlResult first;
    const double waited = secondsOf([&] { first = db_.exec("UPDATE kiv_settings SET settings_flags=129"); });
    EXPECT_TRUE(first.isBusy()) << first.message();
    EXPECT_GE(waited, 0.3);
    // A run of writes behind it costs no further wait.
    const double rest = secondsOf([&] {
        for (int i = 0; i < 20; ++i) EXPECT_TRUE(db_.exec("UPDATE kiv_settings SET settings_flags=130").isBusy());
    });
    EXPECT_LT(rest, 0.3 * 5);
    EXPECT_FALSE(log.contains("waiting for the database file")) << "short waits are not worth a word";

    other.release();
    EXPECT_TRUE(db_.exec("UPDATE kiv_settings SET settings_flags=131"));
}
