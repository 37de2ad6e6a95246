/*
 * Runs platform::format with literal specifiers and compares the text it returns with what is
 * expected. The two table tests make their format calls while the array of cases is built and
 * compare afterwards in a loop, so a failure is known by its index. The later tests cover what
 * tables suit less well: padding in UTF-16 units, argument text that looks like a format, and
 * random formats whose output must stay within a bound.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>

#include "platform/foundation/text/Format.h"

using platform::format;

namespace {

// Stands for an object printed through its description(). The table passes it by value, behind a
// shared_ptr and as an empty shared_ptr, which must print "(null)" and not be dereferenced.
struct Named {
    std::string name;
    std::string description() const { return "<" + name + ">"; }
};

}  // namespace

TEST(Format, SpecifiersWidthsAndPrecisions) {
    const long li = 42;
    // The largest 64-bit unsigned value, 2^64 - 1. A conversion that passed through a signed or a
    // 32-bit type would not print it whole.
    const unsigned long lu = 18446744073709551615UL;
    struct Case {
        std::string got, want;
    };
    // Halves round to even: 2.5 gives "2" and 3.5 gives "4", and 12.25, exact in binary, gives
    // "12.2". A star takes its width or precision from the arguments before the value, so "%*d"
    // with 4 and 7 pads 7 to four places. The unknown "%y" is copied and uses up no argument,
    // which leaves the 5 for the "%i" after it.
    const Case cases[] = {
        {format("%@", std::string("text")), "text"},
        {format("%@", "literal"), "literal"},
        {format("%s", "bytes"), "bytes"},
        {format("%i", 7), "7"},
        {format("%d", -7), "-7"},
        {format("%li", li), "42"},
        {format("%ld", -li), "-42"},
        {format("%lu", lu), "18446744073709551615"},
        {format("%lld", LLONG_MIN), "-9223372036854775808"},
        {format("%llu", 5ULL), "5"},
        {format("%02li", 3L), "03"},
        {format("%02li", 123L), "123"},
        {format("%li:%02li", 9L, 5L), "9:05"},
        {format("%2li.%2li", 1L, 12L), " 1.12"},
        {format("%-4i|", 7), "7   |"},
        {format("%+d %+d", 5, -5), "+5 -5"},
        {format("%05d", -42), "-0042"},
        {format("%.3d", 7), "007"},
        {format("%f", 1.5), "1.500000"},
        {format("%.0f", 2.5), "2"},
        {format("%.0f", 3.5), "4"},
        {format("%.2f", 3.14159), "3.14"},
        {format("%.1f Kb", 12.25), "12.2 Kb"},
        {format("%8.3f|", -1.0), "  -1.000|"},
        {format("%08.2f", -3.5), "-0003.50"},
        {format("%e", 12345.678), "1.234568e+04"},
        {format("%G", 0.00001), "1E-05"},
        {format("%g", 100000.0), "100000"},
        {format("%x", 255), "ff"},
        {format("%X", 255), "FF"},
        {format("%#x", 255), "0xff"},
        {format("%x", -1), "ffffffff"},
        {format("%lx", -1L), "ffffffffffffffff"},
        {format("%o", 8), "10"},
        {format("%u", -1), "4294967295"},
        {format("%c", 'A'), "A"},
        {format("%c", 0x00E9), "\u00E9"},
        {format("%ld%%", 50L), "50%"},
        {format("%.0f%%", 99.6), "100%"},
        {format("%@ (%.0f%%)", "Task", 12.4), "Task (12%)"},
        {format("Automatic (%i%%)", 80), "Automatic (80%)"},
        {format("Page %li: %@ (%@)", 2L, "Intro", "A"), "Page 2: Intro (A)"},
        {format("%%"), "%"},
        {format("100%"), "100%"},
        {format("no specifiers"), "no specifiers"},
        {format("%5@|%-5@|", "ab", "cd"), "   ab|cd   |"},
        {format("%.2@", "abcdef"), "ab"},
        {format("%*d|", 4, 7), "   7|"},
        {format("%-*d|", 3, 7), "7  |"},
        {format("%.*f", 1, 2.25), "2.2"},
        {format("%2$@ %1$@", "world", "hello"), "hello world"},
        {format("%1$li-%1$li", 3L), "3-3"},
        {format("%y %i", 5), "%y 5"},
        {format("%f", std::numeric_limits<double>::infinity()), "inf"},
        {format("%5.1f|", -std::numeric_limits<double>::infinity()), " -inf|"},
        {format("%i", true), "1"},
        {format("%@", Named{"x"}), "<x>"},
        {format("%@", std::make_shared<Named>(Named{"y"})), "<y>"},
        {format("%@", std::shared_ptr<Named>()), "(null)"},
    };
    // EXPECT_EQ goes on after a mismatch, so one run shows all the cases that fail. The index
    // counts from zero.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(Format, WidthOfTextCountsUTF16Units) {
    // "é" is one unit, the emoji two: the platform pads by UTF-16 length.
    EXPECT_EQ(format("%4@|", "\u00E9"), "   \u00E9|");
    // Width 4 less two units leaves two spaces. Counting UTF-8 bytes would leave none here, and
    // counting characters would leave three.
    EXPECT_EQ(format("%4@|", "\U0001F600"), "  \U0001F600|");
    // A precision never cuts a character in two.
    EXPECT_EQ(format("%.1@|", "\U0001F600x"), "|");
    // Two units hold the whole emoji and leave no room for the x. With a precision of one, above,
    // half of it would fit, so nothing is printed.
    EXPECT_EQ(format("%.2@|", "\U0001F600x"), "\U0001F600|");
}

TEST(Format, ForeignFormatWithMissingOrMismatchedArgumentsStaysSane) {
    struct Case {
        std::string got, want;
    };
    // Integral parts are cut toward zero, so -7.9 prints "-7", and a NaN prints "0". A position
    // past the last argument, as "%3$@" with one argument, counts as missing. The bounded width is
    // checked by the length of the result, 4096, not by its text.
    const Case cases[] = {
        // Too few arguments: the missing ones print nothing.
        {format("%@ and %@", "one"), "one and "},
        {format("%li items"), " items"},
        {format("%3$@", "a"), ""},
        {format("%.2f"), ""},
        // Numbers where a text was expected print the number.
        {format("%@", 12), "12"},
        {format("%@", 2.5), "2.5"},
        {format("%s", 18446744073709551615ULL), "18446744073709551615"},
        // A text where a number was expected prints nothing.
        {format("[%li]", "word"), "[]"},
        {format("[%.1f]", "word"), "[]"},
        // A double under an integer conversion prints its integral part, and the reverse.
        {format("%li", 7.9), "7"},
        {format("%li", -7.9), "-7"},
        {format("%li", std::numeric_limits<double>::quiet_NaN()), "0"},
        {format("%.1f", 3), "3.0"},
        // Broken specifiers are copied.
        {format("50%"), "50%"},
        {format("%-"), "%-"},
        {format("%l"), "%l"},
        // Huge widths from outside are bounded.
        {std::to_string(format("%999999999d", 1).size()), "4096"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

// Inserted text is not scanned again. If it were, the "%d" and "%n" in it would look for arguments
// that were never passed.
TEST(Format, UserTextAsArgumentIsNeverInterpreted) {
    EXPECT_EQ(format("%@", "100%d %s %n"), "100%d %s %n");
    EXPECT_EQ(format("Name: %@", "%@%@%@"), "Name: %@%@%@");
}

TEST(Format, ArbitraryFormatsNeverBreak) {
    // Seeded, so a failure repeats: formats from outside, with fewer or other arguments.
    const std::string alphabet = "%%%%@dilsufxXc.*$0123456789-+ #hlqzLjtgeEaA\xC3\xA4";
    // Unsigned arithmetic wraps at 2^32 by definition, so the sequence is the same on each run and
    // platform.
    std::uint32_t seed = 99;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 20000; ++round) {
        std::string f;
        // Lengths run from 0 to 15. The percent sign stands four times in the alphabet so that
        // specifiers start often, and the two bytes of "ä" are drawn separately, so a format may
        // hold half a character.
        const std::size_t length = next() % 16;
        for (std::size_t k = 0; k < length; ++k) f += alphabet[next() % alphabet.size()];
        // Fifteen characters can hold seven specifiers such as "%d", more than the four arguments
        // here, so missing arguments come up as well as mismatched ones.
        const std::string out = format(f, -3L, "t\u00E4xt", 2.5e300, 7ULL);
        // The bound grows with the format: 15 characters allow 75000 bytes, and an empty format
        // must give an empty result.
        EXPECT_LE(out.size(), f.size() * 5000) << f;  // widths and precisions are bounded
    }
}
