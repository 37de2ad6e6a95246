/*
 * Checks the text helpers, which take UTF-8 strings but count in different units: the UTF-16
 * functions work with code unit positions, while the case-insensitive searches report byte ranges
 * of the original text. The tests pin down what happens where those units disagree, with
 * characters of several bytes, surrogate pairs and ß, which folds to two letters. Splitting,
 * joining and number parsing are also checked with empty input.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/foundation/text/Strings.h"

using namespace platform;

TEST(Strings, UTF16LengthCountsUnitsNotBytesOrCharacters) {
    struct Case {
        const char* text;
        std::size_t units;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\u00C4rger", 5},                  // Ä is 2 bytes, 1 unit
        {"A\u0308rger", 6},                 // A + combining diaeresis: 2 units
        {"\U0001F600", 2},                  // emoji outside the BMP: a surrogate pair
        {"\U0001F468\u200D\U0001F469", 5},  // joined emoji: 2 + 1 + 2
        {"\u65E5\u672C", 2},
        {"\xFF\xFE", 2},  // invalid bytes count one each
        {"\xE2\x82", 2},  // truncated sequence
    };
    for (const auto& c : cases) EXPECT_EQ(utf16Length(c.text), c.units) << c.text;
}

TEST(Strings, UTF16RoundTripAndSubstrings) {
    const std::string text = "a\U0001F600b\u00E9c";
    EXPECT_EQ(fromUTF16(toUTF16(text)), text);
    EXPECT_EQ(toUTF16(text).size(), utf16Length(text));
    // The hex escape ends at y, which is no hex digit. The unpaired half cannot be written as
    // UTF-8 and comes back as U+FFFD.
    EXPECT_EQ(fromUTF16(u"x\xD800y"), "x\uFFFDy");  // lone surrogate

    EXPECT_EQ(substringUTF16(text, 0, 1), "a");
    EXPECT_EQ(substringUTF16(text, 1, 2), "\U0001F600");
    EXPECT_EQ(substringUTF16(text, 3, 2), "b\u00E9");
    // The text has 6 units: a at 0, the emoji at 1 and 2, b at 3, é at 4, c at 5. A length that
    // runs past the end is cut there.
    EXPECT_EQ(substringUTF16(text, 4, 100), "\u00E9c");
    EXPECT_EQ(substringUTF16(text, 6, 1), "");
    EXPECT_EQ(substringUTF16(text, 99, 1), "");
    EXPECT_EQ(substringUTF16(text, 2, 1), "");  // second half of the pair starts nothing

    // Positions both ways: "a" 1 byte, emoji 4 bytes / 2 units, "b", "é" 2 bytes, "c".
    const std::size_t bytesAt[] = {0, 1, 1, 5, 6, 8, 9, 9};
    // An offset inside the pair goes back to the start of the emoji (2 gives byte 1), and one past
    // the end gives the text's size (7 gives 9).
    for (std::size_t u = 0; u < std::size(bytesAt); ++u)
        EXPECT_EQ(byteOffsetForUTF16(text, u), bytesAt[u]) << u;
    const std::size_t unitsAt[] = {0, 1, 1, 1, 1, 3, 4, 4, 5, 6, 6};
    // The same holds the other way: bytes 2 to 4 lie inside the emoji and give unit 1, and byte 10
    // gives the unit length 6.
    for (std::size_t b = 0; b < std::size(unitsAt); ++b)
        EXPECT_EQ(utf16OffsetForByte(text, b), unitsAt[b]) << b;
}

TEST(Strings, TrimByCharacterSets) {
    EXPECT_EQ(trimWhitespace(" \t a b \t "), "a b");
    EXPECT_EQ(trimWhitespace("\n a \n"), "\n a \n");
    EXPECT_EQ(trimWhitespaceAndNewlines("\n\r a b\u2028\u00A0"), "a b");
    EXPECT_EQ(trimWhitespaceAndNewlines(" \n "), "");
    EXPECT_EQ(trimWhitespaceAndNewlines(""), "");
    const auto digits = CharacterSet::fromCharacters("0123456789 \n");
    EXPECT_EQ(trim("12 Step 3\n", digits), "Step");
    EXPECT_EQ(trim("2024 \n", digits), "");
    // Trimming compares whole characters, not bytes: é is two bytes and goes as one.
    EXPECT_EQ(trim("\u00E9t\u00E9", CharacterSet::fromCharacters("\u00E9")), "t");
    EXPECT_EQ(trim("x\U0001F600", CharacterSet::fromCharacters("\U0001F600")), "x");
}

TEST(Strings, CharacterSets) {
    const auto& ws = CharacterSet::whitespace();
    EXPECT_TRUE(ws.contains(U' '));
    EXPECT_TRUE(ws.contains(U'\t'));
    EXPECT_TRUE(ws.contains(U'\u00A0'));
    EXPECT_FALSE(ws.contains(U'\n'));
    EXPECT_TRUE(CharacterSet::newlines().contains(U'\u2029'));
    EXPECT_TRUE(CharacterSet::decimalDigits().contains(U'\u0663'));  // Arabic-Indic three
    EXPECT_TRUE(CharacterSet::alphanumerics().contains(U'\u00DF'));
    const auto notDigits = CharacterSet::decimalDigits().inverted();
    EXPECT_FALSE(notDigits.contains(U'5'));
    EXPECT_TRUE(notDigits.contains(U'x'));
    const auto both = CharacterSet::fromCharacters("a").united(CharacterSet::fromCharacters("b"));
    EXPECT_TRUE(both.contains(U'a') && both.contains(U'b'));
    EXPECT_FALSE(both.subtracting(CharacterSet::fromCharacters("a")).contains(U'a'));
    EXPECT_TRUE(CharacterSet::fromRange(U'a', U'c').contains(U'b'));
    // '#' would begin the fragment, so a query may not hold it; '?' ends a path but may stand
    // within a query.
    EXPECT_FALSE(CharacterSet::urlQueryAllowed().contains(U'#'));
    EXPECT_TRUE(CharacterSet::urlQueryAllowed().contains(U'?'));
    EXPECT_FALSE(CharacterSet::urlPathAllowed().contains(U'?'));
    EXPECT_FALSE(CharacterSet::urlPathAllowed().contains(U'\u00E9'));
}

TEST(Strings, CaseInsensitiveEqualityUsesFullFolding) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"Plenvio", "PLENVIO", true},
        {"\u00C4rger", "\u00E4rger", true},
        {"Stra\u00DFe", "STRASSE", true},  // ß folds to ss
        {"Stra\u00DFe", "Strase", false},
        {"\u0391\u0392\u0393", "\u03B1\u03B2\u03B3", true},  // Greek
        {"\u041F\u0420\u0418\u0412\u0415\u0422", "\u043F\u0440\u0438\u0432\u0435\u0442", true},  // Cyrillic
        {"\u00C4rger", "A\u0308rger", false},  // no normalisation
        {"abc", "abcd", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(compareIgnoringCase(c.a, c.b) == 0, c.equal) << c.a << " / " << c.b;
    }
    // Plain byte order would put "BANANA" first, as 'B' (66) is below 'a' (97).
    EXPECT_LT(compareIgnoringCase("apple", "BANANA"), 0);
    EXPECT_GT(compareIgnoringCase("b", "A"), 0);
    EXPECT_EQ(foldCase("Stra\u00DFe"), "strasse");
}

TEST(Strings, CaseInsensitiveSearchReportsByteRangesOfTheOriginal) {
    const std::string text = "Die gro\u00DFe STRASSE und die Stra\u00DFe";
    auto hit = findIgnoringCase(text, "strasse");
    ASSERT_TRUE(hit);
    EXPECT_EQ(text.substr(hit->location, hit->length), "STRASSE");
    // The search resumes behind the first hit, at byte 18. The new hit has 6 characters but 7
    // bytes, and its length counts the bytes, as substr needs.
    hit = findIgnoringCase(text, "strasse", hit->location + hit->length);
    ASSERT_TRUE(hit);
    EXPECT_EQ(text.substr(hit->location, hit->length), "Stra\u00DFe");

    EXPECT_EQ(findIgnoringCase("\u00C4rger", "\u00E4R"), (ByteRange{0, 3}));
    // A match may not end inside the expansion of one character.
    EXPECT_FALSE(findIgnoringCase("Stra\u00DFe", "stras"));
    EXPECT_FALSE(findIgnoringCase("abc", ""));
    EXPECT_FALSE(findIgnoringCase("abc", "abcd"));
    EXPECT_TRUE(containsIgnoringCase("Review the PLAN", "plan"));
    EXPECT_FALSE(containsIgnoringCase("Review", "plan"));

    EXPECT_EQ(prefixLengthIgnoringCase("plenvio://x", "PLENVIO:"), 8u);
    EXPECT_EQ(prefixLengthIgnoringCase("STRASSE!", "stra\u00DFe"), 7u);
    EXPECT_EQ(prefixLengthIgnoringCase("Stra\u00DFe!", "STRASSE"), 7u);
    // "STRAS" would end halfway through the ß, so no byte length of the text could describe the
    // match.
    EXPECT_FALSE(prefixLengthIgnoringCase("Stra\u00DFe", "STRAS"));
    EXPECT_FALSE(prefixLengthIgnoringCase("ID", "ID:"));
}

TEST(Strings, ReplaceSplitJoinAndAffixes) {
    EXPECT_EQ(replaceAll("a_b_c", "_", " "), "a b c");
    // Matches are taken from the left and do not overlap: the first two letters become b, the
    // third stays.
    EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceAll("x&dot;y&dot;", "&dot;", "."), "x.y.");
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(split("10:30", ":"), (std::vector<std::string>{"10", "30"}));
    EXPECT_EQ(split("a::b", ":"), (std::vector<std::string>{"a", "", "b"}));
    // Empty text gives one empty piece, not an empty list.
    EXPECT_EQ(split("", ":"), (std::vector<std::string>{""}));
    EXPECT_EQ(join({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(join({}, ", "), "");
    EXPECT_TRUE(hasPrefix("Plenvio://", "Plenvio"));
    EXPECT_FALSE(hasPrefix("Plen", "Plenvio"));
    EXPECT_TRUE(hasSuffix("file.pvn", ".pvn"));
    EXPECT_EQ(uppercase("stra\u00DFe"), "STRASSE");
    EXPECT_EQ(lowercase("\u00C4RGER"), "\u00E4rger");
}

TEST(Strings, NumbersFromText) {
    struct Case {
        const char* text;
        long long integer;
        double real;
    };
    // Leading blanks, including the no-break space, are skipped and the longest readable number is
    // taken. The integer of "1e3" stops at the e, while the real number uses the exponent; in "1e"
    // no digits follow, so the e is left out. Integers beyond the range stop at its limits.
    const Case cases[] = {
        {"42", 42, 42.0},
        {"  \n\t-17abc", -17, -17.0},
        {"+8", 8, 8.0},
        {"3.75 kg", 3, 3.75},
        {"-.5", 0, -0.5},
        {"1e3", 1, 1000.0},
        {"1e", 1, 1.0},
        {"2.5E-1x", 2, 0.25},
        {"abc", 0, 0.0},
        {"", 0, 0.0},
        {"-", 0, 0.0},
        {"\u00A012", 12, 12.0},
        {"99999999999999999999", LLONG_MAX, 1e20},
        {"-99999999999999999999", LLONG_MIN, -1e20},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(integerValue(c.text), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(doubleValue(c.text), c.real) << c.text;
    }
    // 3000000000 fits a long long but not an int, so intValue clamps to its own range.
    EXPECT_EQ(intValue("3000000000"), INT_MAX);
    EXPECT_EQ(intValue("-3000000000"), INT_MIN);
    EXPECT_EQ(intValue(" 12 "), 12);
    EXPECT_EQ(doubleValue("1e999"), HUGE_VAL);
    EXPECT_EQ(doubleValue("-1e999"), -HUGE_VAL);
    EXPECT_EQ(doubleValue("1e-999"), 0.0);
    // This is 1e-401, smaller than any double above zero.
    EXPECT_EQ(doubleValue(std::string("0.") + std::string(400, '0') + "1"), 0.0);
}
