/*
 * Exercises Regex from compiling a pattern to searching with it. Regex::make yields an empty
 * optional and fills a RegexError when the pattern is bad; a compiled regex then offers contains,
 * firstMatch and allMatches, which report through an optional RegexStatus. That status is what
 * tells "no match" from a search that was stopped. Ranges are byte offsets and lengths in the
 * UTF-8 text.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/foundation/text/Regex.h"

using platform::Regex;
using platform::RegexError;
using platform::RegexMatch;
using platform::RegexOptions;
using platform::RegexRange;
using platform::RegexStatus;

namespace {

TEST(Regex, ContainsFirstAndAllMatches) {
    RegexOptions insensitive;
    insensitive.caseInsensitive = true;
    const auto report = Regex::make("plan\\w*", insensitive);
    ASSERT_TRUE(report.has_value());
    // Starts at Failed so that the Ok below must have been written by the call.
    RegexStatus status = RegexStatus::Failed;
    EXPECT_TRUE(report->contains("Weekly PLANNING review", &status));
    EXPECT_EQ(status, RegexStatus::Ok);
    EXPECT_FALSE(Regex::make("plan")->contains("Weekly PLANNING review", &status));
    EXPECT_EQ(status, RegexStatus::Ok);

    // Offsets count UTF-8 bytes: "é" and "→" come before the match.
    const std::string text = "café → Plan B, plan C";
    const auto first = report->firstMatch(text);
    ASSERT_TRUE(first.has_value());
    // The match starts at byte 10 but at character 7, since "é" takes two bytes and "→" three.
    EXPECT_EQ(first->range, (RegexRange{text.find("Plan"), 4}));
    EXPECT_EQ(text.substr(first->range.location, first->range.length), "Plan");

    const auto pairs = Regex::make("(\\w+)=(\\d+)?");
    ASSERT_TRUE(pairs.has_value());
    const std::string settings = "a=1 bb= ccc=333";
    // The whole match is in range, and groups[0] is the first parenthesised group. For "bb=" at
    // byte 4 the key is {4, 2} and the missing digits leave groups[1] empty, which differs from a
    // group that matched nothing.
    const auto all = pairs->allMatches(settings);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].range, (RegexRange{0, 3}));
    EXPECT_EQ(all[1].groups[0], (RegexRange{4, 2}));
    EXPECT_FALSE(all[1].groups[1].has_value());  // the optional group took no part
    EXPECT_EQ(all[2].groups[1], (RegexRange{12, 3}));

    // The empty matches lie at 0, 1 and 2, the end of the text included.
    EXPECT_TRUE(Regex::make("x*")->allMatches("ab").size() == 3);  // empty matches advance
    EXPECT_FALSE(Regex::make("z")->firstMatch("abc").has_value());
    // A default string_view has a null data pointer, and it has to be searched as empty text.
    EXPECT_TRUE(Regex::make("^$")->contains(std::string_view{}));

    // Damaged UTF-8 is searched, not refused; offsets stay byte offsets.
    const std::string damaged = "\xff\xc3 plan";
    // The two bad bytes and the space count one byte each, so "plan" starts at 3.
    EXPECT_EQ(report->firstMatch(damaged)->range, (RegexRange{3, 4}));

    RegexOptions literal;
    literal.literal = true;
    EXPECT_TRUE(Regex::make("a+b", literal)->contains("xa+by"));
    EXPECT_FALSE(Regex::make("a+b", literal)->contains("aab"));
}

TEST(Regex, InvalidPatternIsAnError) {
    // In order: an unclosed group, a minimum above its maximum, a reversed range, a repeat with
    // nothing before it, and a lone backslash.
    for (const char* bad : {"(", "a{2,1}", "[z-a]", "*x", "\\"}) {
        RegexError error;
        EXPECT_FALSE(Regex::make(bad, {}, &error).has_value()) << bad;
        EXPECT_FALSE(error.message.empty()) << bad;
    }
    RegexError error;
    EXPECT_FALSE(Regex::make("ab(c", {}, &error).has_value());
    // The message is ICU's own name for the error code.
    EXPECT_EQ(error.message, "U_REGEX_MISMATCHED_PAREN");
    EXPECT_TRUE(Regex::make("a", {}, nullptr).has_value());
}

TEST(Regex, TimeLimitStopsACatastrophicPattern) {
    RegexOptions options;
    options.timeLimit = 20;
    const auto runaway = Regex::make("(a+)+$", options);
    ASSERT_TRUE(runaway.has_value());
    // The final "!" keeps $ from matching after the letters, so the nested repeats try a number of
    // ways to split 64 letters that grows exponentially.
    const std::string text = std::string(64, 'a') + "!";
    RegexStatus status = RegexStatus::Ok;
    EXPECT_FALSE(runaway->contains(text, &status));
    EXPECT_EQ(status, RegexStatus::TimedOut);
    EXPECT_FALSE(runaway->firstMatch(text, &status).has_value());
    EXPECT_EQ(status, RegexStatus::TimedOut);
    EXPECT_TRUE(runaway->allMatches(text, &status).empty());
    EXPECT_EQ(status, RegexStatus::TimedOut);
    // The same pattern on easy text still matches, and the default limit stops it too.
    EXPECT_TRUE(runaway->contains("aaaa", &status));
    EXPECT_EQ(status, RegexStatus::Ok);
    EXPECT_FALSE(Regex::make("(a+)+$")->contains(text, &status));
    EXPECT_EQ(status, RegexStatus::TimedOut);
}

TEST(Regex, OneRegexSearchesOnSeveralThreads) {
    const auto digits = Regex::make("\\d+");
    ASSERT_TRUE(digits.has_value());
    std::size_t counts[4] = {};
    std::thread workers[4];
    for (int w = 0; w < 4; ++w) {
        workers[w] = std::thread([&, w] {
            // The threads share one const Regex, but each adds only to its own slot, so the counts
            // need no lock and are read after the joins. The text holds four numbers, and 50
            // rounds give 200.
            for (int i = 0; i < 50; ++i) counts[w] += digits->allMatches("1 22 333 x 4444").size();
        });
    }
    for (auto& worker : workers) worker.join();
    for (std::size_t count : counts) EXPECT_EQ(count, 200u);
}

}  // namespace
