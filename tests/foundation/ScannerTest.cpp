/*
 * Checks how Scanner moves through text: which tokens it accepts, what it returns and where it
 * stands afterwards. The first test goes through readLink, which turns a link into a list of
 * strings by scanning it piece by piece; the other tests call the scanner directly. Calls on one
 * scanner share its location, so later expectations build on earlier ones and their order matters.
 */
#include <gtest/gtest.h>

#include <variant>

#include "platform/foundation/text/Scanner.h"

using platform::CharacterSet;
using platform::Scanner;

namespace {

// A small reader of the application's link grammar: [Plenvio:][//local][/ID:n][/GID:g] then
// steps "/name", ".n", "?text". Each piece is written down, so a test sees exactly what the
// scanner gave.
std::vector<std::string> readLink(const std::string& text) {
    std::vector<std::string> out;
    Scanner s(text);
    const auto stop = CharacterSet::fromCharacters("/.?");
    // The result is ignored, so the prefix is optional: a failed scan leaves the location alone
    // and reading goes on from the start.
    s.scanString("Plenvio:");
    const bool local = s.scanString("//local");
    // The slash belongs to the token only after "//local". In "Plenvio:/ID:7" local is false and
    // "ID:" does not match at the slash, so the loop below reads it as the name "ID:7".
    if ((local && s.scanString("/ID:")) || s.scanString("ID:")) {
        const auto id = s.scanInteger();
        out.push_back("id " + (id ? std::to_string(*id) : std::string("?")));
    }
    if ((local && s.scanString("/GID:")) || s.scanString("GID:"))
        out.push_back("gid " + s.scanUpToCharacters(stop).value_or(""));
    while (!s.isAtEnd()) {
        if (s.scanString("/")) {
            // A slash followed by another separator gives no name and writes nothing; only a slash
            // at the very end counts as "drill".
            if (auto name = s.scanUpToCharacters(stop))
                out.push_back("name " + *name);
            else if (s.isAtEnd())
                out.push_back("drill");
        } else if (s.scanString(".")) {
            const auto n = s.scanInteger();
            out.push_back("number " + (n ? std::to_string(*n) : std::string("-")));
        } else if (s.scanString("?")) {
            out.push_back("search " + s.scanUpToCharacters(stop).value_or(""));
        } else {
            // Nothing was consumed on this branch, so without the break the loop would never end.
            out.push_back("wrong at " + std::to_string(s.scanLocation()));
            break;
        }
    }
    return out;
}

}  // namespace

TEST(Scanner, ReadsTheLinkGrammar) {
    using V = std::vector<std::string>;
    EXPECT_EQ(readLink("Plenvio://local/ID:5"), (V{"id 5"}));
    EXPECT_EQ(readLink("PLENVIO://LOCAL/id:5"), (V{"id 5"}));
    EXPECT_EQ(readLink("plenvio://local/Id:5/"), (V{"id 5", "drill"}));
    EXPECT_EQ(readLink("Plenvio:ID:7"), (V{"id 7"}));
    EXPECT_EQ(readLink("Plenvio:/ID:7"), (V{"name ID:7"}));  // "/ID:" only after //local
    EXPECT_EQ(readLink("Plenvio://local/id:2.10/"), (V{"id 2", "number 10", "drill"}));
    EXPECT_EQ(readLink("Plenvio://local/GID:AB-12/x"), (V{"gid AB-12", "name x"}));
    EXPECT_EQ(readLink("Plenvio://local/A/B"), (V{"name A", "name B"}));
    EXPECT_EQ(readLink("Plenvio://local?^Rev"), (V{"search ^Rev"}));
    EXPECT_EQ(readLink("Plenvio://local/Stra\u00DFe.3"), (V{"name Stra\u00DFe", "number 3"}));
    // The 8 bytes of "Plenvio:" and the 7 of "//local" put the '#' at 15.
    EXPECT_EQ(readLink("Plenvio://local#x"), (V{"wrong at 15"}));
    // Blanks and line breaks before tokens are skipped.
    EXPECT_EQ(readLink("  Plenvio:\n //local /ID: 12"), (V{"id 12"}));
}

TEST(Scanner, TokensIgnoreCaseByFullFolding) {
    Scanner s("STRASSE Stra\u00DFe stras");
    EXPECT_TRUE(s.scanString("stra\u00DFe"));
    EXPECT_TRUE(s.scanString("STRASSE"));
    EXPECT_FALSE(s.scanString("strasse"));
    // The failed scan does not even keep the skipped blank: the location is 15, right after the
    // second word (7 + 1 + 7 bytes, ß taking two).
    EXPECT_EQ(s.scanLocation(), std::string("STRASSE Stra\u00DFe").size());
    EXPECT_TRUE(s.scanString("STRAS"));
    EXPECT_TRUE(s.isAtEnd());
    EXPECT_FALSE(s.scanString(""));
}

TEST(Scanner, IntegersWithSignAndOverflow) {
    struct Case {
        const char* text;
        std::optional<long long> value;
        std::size_t location;  // after the scan
    };
    // After a success the location includes skipped blanks, as in " -7" with 3; after a failure it
    // is 0 again. The smallest value is written as a subtraction because 9223372036854775808 does
    // not fit a long long.
    const Case cases[] = {
        {"42x", 42, 2},
        {" -7", -7, 3},
        {"+3", 3, 2},
        {"9223372036854775807", 9223372036854775807LL, 19},
        {"-9223372036854775808", -9223372036854775807LL - 1, 20},
        {"9223372036854775808", std::nullopt, 0},  // overflow fails and stays put
        {"-", std::nullopt, 0},
        {"x1", std::nullopt, 0},
        {"", std::nullopt, 0},
        {" \u0663", std::nullopt, 0},  // only ASCII digits
    };
    for (const auto& c : cases) {
        Scanner s(c.text);
        EXPECT_EQ(s.scanInteger(), c.value) << c.text;
        EXPECT_EQ(s.scanLocation(), c.location) << c.text;
    }
}

TEST(Scanner, UpToAndFromCharacterSets) {
    Scanner s("  ab12 cd/ef");
    EXPECT_FALSE(s.scanCharacters(CharacterSet::decimalDigits()));
    EXPECT_EQ(s.scanLocation(), 0u);
    EXPECT_EQ(s.scanCharacters(CharacterSet::fromCharacters("ab")), "ab");
    EXPECT_EQ(s.scanCharacters(CharacterSet::decimalDigits()), "12");
    EXPECT_EQ(s.scanUpToCharacters(CharacterSet::fromCharacters("/")), "cd");  // skips the blank first
    // The scanner already stands at the slash, so there is nothing to return, and that is a
    // failure rather than an empty string.
    EXPECT_FALSE(s.scanUpToCharacters(CharacterSet::fromCharacters("/")));
    EXPECT_TRUE(s.scanString("/"));
    EXPECT_EQ(s.scanUpToCharacters(CharacterSet::fromCharacters("/")), "ef");  // runs to the end
    EXPECT_TRUE(s.isAtEnd());

    Scanner t("Name: value END rest");
    EXPECT_EQ(t.scanUpToString("end"), "Name: value ");
    EXPECT_TRUE(t.scanString("END"));
    // When the stop string does not occur, the rest of the text is returned.
    EXPECT_EQ(t.scanUpToString("zzz"), "rest");
    EXPECT_FALSE(t.scanUpToString("zzz"));
}

TEST(Scanner, SkippedCharactersAndLocation) {
    Scanner s(" a \u00E9");
    s.setCharactersToBeSkipped(std::nullopt);
    EXPECT_FALSE(s.scanString("a"));
    EXPECT_TRUE(s.scanString(" a"));
    EXPECT_FALSE(s.isAtEnd());
    s.setCharactersToBeSkipped(CharacterSet::whitespace());
    EXPECT_TRUE(s.scanString("\u00C9"));
    EXPECT_TRUE(s.isAtEnd());
    s.setScanLocation(4);  // inside "é": moves to its end
    EXPECT_EQ(s.scanLocation(), 5u);
    s.setScanLocation(100);
    EXPECT_EQ(s.scanLocation(), s.string().size());
    // Characters that would be skipped do not count as remaining text.
    Scanner blanks(" \n\t");
    EXPECT_TRUE(blanks.isAtEnd());
}
