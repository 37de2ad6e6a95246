/*
 * Checks percent coding in both directions. Encoding works byte by byte and escapes what the given
 * character set does not allow; decoding gives either the whole text or an empty optional.
 */
#include <gtest/gtest.h>

#include "platform/foundation/text/PercentCoding.h"

using namespace platform;

TEST(UrlPercentCoding, DecodesUTF8AndRefusesBadSequences) {
    struct Case {
        const char* text;
        std::optional<std::string> decoded;
    };
    // Hex digits may be in either case. The decoded bytes have to form valid UTF-8, so %C3 and %84
    // pass together while %C3 alone fails.
    const Case cases[] = {
        {"Plenvio://local/Project_A", "Plenvio://local/Project_A"},
        {"a%20b", "a b"},
        {"%C3%84rger%2f", "\u00C4rger/"},
        {"%c3%a4", "\u00E4"},
        {"%F0%9F%98%80", "\U0001F600"},
        {"100%25", "100%"},
        {"", ""},
        {"%", std::nullopt},           // truncated
        {"ab%4", std::nullopt},        // truncated
        {"%G1", std::nullopt},         // bad hex
        {"%%41", std::nullopt},
        {"%C3", std::nullopt},         // truncated UTF-8
        {"%FF", std::nullopt},         // never valid in UTF-8
        {"%C0%AF", std::nullopt},      // overlong
        {"%ED%A0%80", std::nullopt},   // surrogate
        {"\xC3", std::nullopt},        // raw invalid UTF-8 as well
    };
    for (const auto& c : cases) EXPECT_EQ(percentDecode(c.text), c.decoded) << c.text;
}

TEST(UrlPercentCoding, EncodesWhatTheSetDoesNotAllow) {
    EXPECT_EQ(percentEncode("a b&c=d", CharacterSet::urlQueryAllowed()), "a%20b&c=d");
    // The percent sign is escaped itself, or decoding would take it for the start of an escape.
    EXPECT_EQ(percentEncode("Re: 50% \u00C4rger?", CharacterSet::urlQueryAllowed()),
              "Re:%2050%25%20%C3%84rger?");
    EXPECT_EQ(percentEncode("/dir/a?b#c", CharacterSet::urlPathAllowed()), "/dir/a%3Fb%23c");
    EXPECT_EQ(percentEncode("line\nbreak", CharacterSet::urlFragmentAllowed()), "line%0Abreak");
    // Encoding accepts bytes that are not UTF-8, but percentDecode refuses %FF, so only valid text
    // makes the round trip.
    EXPECT_EQ(percentEncode("\xFF", CharacterSet::urlQueryAllowed()), "%FF");
    // Whatever is encoded decodes back.
    const std::string text = "Mail: \u041F\u0440\u0438\u0432\u0435\u0442 & \U0001F600 100%";
    EXPECT_EQ(percentDecode(percentEncode(text, CharacterSet::urlQueryAllowed())), text);
}
