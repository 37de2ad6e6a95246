#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/log/Log.h"

namespace plog = platform::log;

TEST(Log, CaptureKeepsMessagesInOrderAndRestoresTheEarlierSink) {
    std::vector<std::string> outer;
    plog::setSink([&](plog::Level, std::string_view m) { outer.emplace_back(m); });
    {
        plog::Capture capture;
        plog::error("first");
        plog::warning("second");
        auto entries = capture.entries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].level, plog::Level::Error);
        EXPECT_EQ(entries[1].message, "second");
        EXPECT_TRUE(capture.contains("sec"));
        EXPECT_TRUE(outer.empty());
    }
    plog::info("after");
    EXPECT_EQ(outer, std::vector<std::string>{"after"});
}

TEST(Log, MessagesBelowTheMinimumLevelAreDropped) {
    plog::Capture capture;
    plog::setMinimumLevel(plog::Level::Warning);
    plog::debug("quiet");
    plog::info("quiet too");
    plog::warning("heard");
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].message, "heard");
}

TEST(Log, MessagesFromManyThreadsArriveWhole) {
    plog::Capture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) plog::info("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (auto& th : threads) th.join();
    auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 800u);
    for (const auto& e : entries) EXPECT_EQ(e.message.rfind("thread ", 0), 0u);
}
