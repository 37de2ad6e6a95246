// A start that has to write the store while another program holds it: it waits, and after a
// moment says in its log what it waits for and who holds it, then starts once the store is free.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/foundation/database/Database.h"
#include "tests/common/RunProgram.h"
#include "tests/common/StoreWriter.h"
#include "tests/common/TestHome.h"

namespace storewaittest {

namespace fs = std::filesystem;

TEST(StoreWait, AStartWaitingForTheStoreSaysWhatItWaitsFor) {
    const fs::path home = plenvio_test::home();
    const fs::path store = home / "data" / "Documents" / "kivbase.sqlite";
    ASSERT_EQ(plenvio_test::runProgram(plenvio_test::besideTests(PLENVIO_BIN), {"--headless", "--quit-when-idle"}, {}, home / "first.log"), 0);
    {
        // An index the loads need is gone: the next start makes it again, which is a write.
        platform::Database db;
        ASSERT_TRUE(db.open(store.string()));
        ASSERT_TRUE(db.exec("DROP INDEX IF EXISTS kiv_object_diagramm"));
    }

    plenvio_test::StoreWriter other(store.string());
    ASSERT_TRUE(other.held());
    const std::string holder = "(python3, process " + std::to_string(other.pid()) + ") is writing it";
    // The other program lets go once the start has said it waits (or after half a minute).
    const fs::path log = home / "next.log";
    std::thread lettingGo([&other, log] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            std::stringstream so_far;
            so_far << std::ifstream(log).rdbuf();
            if (so_far.str().find("waiting for the database file") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        other.release();
    });
    const int status = plenvio_test::runProgram(plenvio_test::besideTests(PLENVIO_BIN), {"--headless", "--quit-when-idle"}, {}, log);
    lettingGo.join();
    std::stringstream said;
    said << std::ifstream(log).rdbuf();
    EXPECT_EQ(status, 0) << said.str();
    EXPECT_NE(said.str().find("waiting for the database file " + store.string()), std::string::npos) << said.str();
    EXPECT_NE(said.str().find(holder), std::string::npos) << said.str();
    // Once the store was free the start went on and wrote it.
    platform::Database db;
    ASSERT_TRUE(db.open(store.string(), platform::Database::OpenMode::ReadOnly));
    platform::Statement index = db.prepare("SELECT count(*) FROM sqlite_master WHERE name='kiv_object_diagramm'");
    ASSERT_TRUE(index.step().isRow());
    EXPECT_EQ(index.columnInt64(0), 1);
}

}  // namespace storewaittest
