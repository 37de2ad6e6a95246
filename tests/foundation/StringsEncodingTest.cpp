/*
 * Checks conversion between UTF-8 strings and bytes in a named encoding, in both directions. Text
 * or bytes that do not fit the encoding must give an empty optional, not replacement characters. A
 * final test covers the lookup of encodings by number.
 */
#include <gtest/gtest.h>

#include "platform/foundation/text/TextEncoding.h"

using namespace platform;
using Bytes = std::vector<std::uint8_t>;

TEST(StringsEncoding, EncodesOrFailsWithoutSubstituting) {
    struct Case {
        const char* text;
        StringEncoding encoding;
        std::optional<Bytes> bytes;
    };
    // StringEncoding::Unicode writes UTF-16 with the mark FF FE first, even for empty text, and
    // then low bytes first. U+1F600 becomes the pair D83D DE00, hence 3D D8 00 DE.
    const Case cases[] = {
        {"Ab", StringEncoding::ASCII, Bytes{'A', 'b'}},
        {"\u00C4", StringEncoding::ASCII, std::nullopt},
        {"\u00C4", StringEncoding::UTF8, Bytes{0xC3, 0x84}},
        {"A\U0001F600", StringEncoding::Unicode, Bytes{0xFF, 0xFE, 'A', 0, 0x3D, 0xD8, 0x00, 0xDE}},
        {"", StringEncoding::Unicode, Bytes{0xFF, 0xFE}},
        {"\u041F\u0440\u0438", StringEncoding::WindowsCP1251, Bytes{0xCF, 0xF0, 0xE8}},
        {"\u00C4", StringEncoding::WindowsCP1251, std::nullopt},
        {"\u00C4\u00E9", StringEncoding::MacOSRoman, Bytes{0x80, 0x8E}},
        {"\u041F", StringEncoding::MacOSRoman, std::nullopt},
        {"\xFF", StringEncoding::UTF8, std::nullopt},  // not UTF-8 to start with
    };
    for (const auto& c : cases) EXPECT_EQ(encodeString(c.text, c.encoding), c.bytes) << c.text;
}

TEST(StringsEncoding, DecodesOrFails) {
    EXPECT_EQ(decodeString(Bytes{0xC3, 0x84}, StringEncoding::UTF8), "\u00C4");
    EXPECT_FALSE(decodeString(Bytes{0xC3}, StringEncoding::UTF8));
    EXPECT_FALSE(decodeString(Bytes{0x80}, StringEncoding::ASCII));
    // The mark decides the byte order and is not part of the result. Without one, as in the third
    // case, the high byte comes first.
    EXPECT_EQ(decodeString(Bytes{0xFF, 0xFE, 'A', 0}, StringEncoding::Unicode), "A");
    EXPECT_EQ(decodeString(Bytes{0xFE, 0xFF, 0, 'A'}, StringEncoding::Unicode), "A");
    EXPECT_EQ(decodeString(Bytes{0, 'A'}, StringEncoding::Unicode), "A");
    EXPECT_FALSE(decodeString(Bytes{0xFF, 0xFE, 'A'}, StringEncoding::Unicode));           // odd length
    EXPECT_FALSE(decodeString(Bytes{0xFF, 0xFE, 0x3D, 0xD8}, StringEncoding::Unicode));    // lone surrogate
    EXPECT_EQ(decodeString(Bytes{0xCF, 0xF0, 0xE8}, StringEncoding::WindowsCP1251), "\u041F\u0440\u0438");
    EXPECT_EQ(decodeString(Bytes{0x80, 0x8E}, StringEncoding::MacOSRoman), "\u00C4\u00E9");
    // Every encodable text comes back.
    for (auto e : {StringEncoding::UTF8, StringEncoding::Unicode, StringEncoding::MacOSRoman}) {
        // Each character here exists in Mac OS Roman too; ASCII and Windows-1251 could not join
        // the list, since they have no é.
        const std::string text = "Caf\u00E9 \u2013 \u00DF";
        const auto bytes = encodeString(text, e);
        // Stops here on failure, since the next line dereferences bytes.
        ASSERT_TRUE(bytes);
        EXPECT_EQ(decodeString(*bytes, e), text);
    }
}

TEST(StringsEncoding, NumbersAreThePlatformsOwn) {
    EXPECT_EQ(stringEncodingFromNumber(4), StringEncoding::UTF8);
    EXPECT_EQ(stringEncodingFromNumber(30), StringEncoding::MacOSRoman);
    EXPECT_FALSE(stringEncodingFromNumber(5));
}
