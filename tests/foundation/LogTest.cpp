/*
 * Checks the log: which sink receives a message, which levels pass, that messages from several
 * threads stay whole, and how outside text is made printable. A Capture takes the place of the
 * current sink while it lives and gives the earlier one back when destroyed, so it has to be
 * declared before the logging it should see.
 */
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
        // The earlier sink is replaced, not chained: it hears nothing while the capture lives.
        EXPECT_TRUE(outer.empty());
    }
    plog::info("after");
    EXPECT_EQ(outer, std::vector<std::string>{"after"});
}

TEST(Log, MessagesBelowTheMinimumLevelAreDropped) {
    plog::Capture capture;
    // The minimum is inclusive, so a warning itself still passes.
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
    // Joining first makes sure all 4 × 200 = 800 messages have been logged before they are
    // counted. The order between threads is not checked.
    for (auto& th : threads) th.join();
    auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 800u);
    for (const auto& e : entries) EXPECT_EQ(e.message.rfind("thread ", 0), 0u);
}

TEST(Log, OutsideTextIsQuotedEscapedAndCutShort) {
    // Valid UTF-8 passes through, while a stray byte is written as \xe9 and an invisible character
    // by its code point. The NUL case gives its length of 5, since the text would otherwise end at
    // the NUL.
    const struct {
        const char* what;
        std::string text;
        std::string quoted;
    } cases[] = {
        {"plain", "file:///tmp/My Plan.pvd", "\"file:///tmp/My Plan.pvd\""},
        {"a forged line", "x\nplenvio: a later start handed over file:///etc/shadow",
         "\"x\\nplenvio: a later start handed over file:///etc/shadow\""},
        {"a terminal's escape", "\x1b]0;owned\x07\x1b[2J", "\"\\x1b]0;owned\\x07\\x1b[2J\""},
        {"quotes and backslashes", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"NULs and returns", std::string("a\0b\r\t", 5), "\"a\\x00b\\r\\t\""},
        {"not UTF-8", "caf\xe9 \xc3\xa9", "\"caf\\xe9 \xc3\xa9\""},
        {"hidden directions and lines", "a\u202eb\u2028c\u0085", "\"a\\u{202e}b\\u{2028}c\\u{0085}\""},
    };
    for (const auto& c : cases) EXPECT_EQ(plog::quoted(c.text), c.quoted) << c.what;
    // Unlike quoted(), escaped() adds no quotes around the text and leaves the inner ones alone.
    EXPECT_EQ(plog::escaped("say \"x\"\n"), "say \"x\"\\n");

    // Cut short on a character's edge, with the whole size.
    const std::string long_ = std::string(299, 'a') + "\xc3\xa9" + std::string(5000, 'b');
    EXPECT_EQ(plog::quoted(long_), "\"" + std::string(299, 'a') + "… (5301 bytes)\"");
    std::string nuls;
    // The bound applies to the escaped output: each NUL becomes four characters, so only a quarter
    // of kQuotedBytes fits.
    for (std::size_t i = 0; i < plog::kQuotedBytes / 4; ++i) nuls += "\\x00";
    EXPECT_EQ(plog::quoted(std::string(64 * 1024, '\0')), "\"" + nuls + "… (65536 bytes)\"");
}
