/*
 * Checks that new UUID strings are well formed and distinct, that bytes and text convert both
 * ways, and that malformed texts are refused. Parsing takes either letter case, while string()
 * writes upper case.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/foundation/text/UUID.h"

using platform::UUID;

TEST(Uuid, NewStringsAreUpperCaseAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string s = platform::newUUIDString();
        ASSERT_EQ(s.size(), 36u);
        for (std::size_t k = 0; k < s.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23)
                EXPECT_EQ(s[k], '-');
            else
                EXPECT_TRUE((s[k] >= '0' && s[k] <= '9') || (s[k] >= 'A' && s[k] <= 'F')) << s;
        }
        EXPECT_EQ(s[14], '4') << s;  // random (version 4)
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 20u);
}

TEST(Uuid, RoundTripsThroughBytesAndText) {
    const UUID made = UUID::make();
    const auto parsed = UUID::parse(made.string());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, made);

    const auto lower = UUID::parse("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    ASSERT_TRUE(lower);
    // Bytes follow the order of the text: the first pair, "0f", is byte 0 and the last, "f0", is
    // byte 15.
    EXPECT_EQ(lower->bytes[0], 0x0F);
    EXPECT_EQ(lower->bytes[15], 0xF0);
    EXPECT_EQ(lower->string(), "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
}

TEST(Uuid, BadStringsGiveNothing) {
    // These are std::string because the last entry holds a NUL as its 36th character, which a
    // plain C string would cut off. The entry with the missing dash is padded to 36, so its length
    // alone can't refuse it.
    const std::string bad[] = {
        "",
        "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F",    // short
        "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F00",  // long
        "0F1E2D3C4B5A-6978-8796-A5B4C3D2E1F0X",   // dash missing
        "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FG",   // not hex
        std::string("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F\0", 36),
    };
    for (const auto& s : bad) EXPECT_FALSE(UUID::parse(s)) << s;
}
