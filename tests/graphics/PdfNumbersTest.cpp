// The fixed-point printer that stands in for glibc's under cairo's PDF writer: every text it
// gives must be glibc's own, byte for byte.
#include <gtest/gtest.h>

#include <cfenv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/PdfNumbers.h"

using platform::gfx::formatFixed;
using platform::gfx::PdfNumberScope;

extern "C" int __snprintf_chk(char* __restrict s, size_t maxlen, int flag, size_t slen,
                              const char* __restrict format, ...) noexcept;

namespace {

// glibc's text, through the va_list entry the printer never replaces.
std::string glibc(const char* format, ...) {
    char text[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    return text;
}

std::string fast(double value, int precision) {
    char text[48];
    const int n = formatFixed(value, precision, text);
    return n < 0 ? std::string("(declined)") : std::string(text, static_cast<size_t>(n));
}

// Below 1e15 every text is printed here; above, the printer declines and glibc prints.
void expectSameAsGlibc(double value) {
    for (int precision : {0, 1, 3, 6, 9, 18}) {
        const std::string expected = std::fabs(value) < 1e15 ? glibc("%.*f", precision, value) : "(declined)";
        ASSERT_EQ(fast(value, precision), expected)
            << "value " << glibc("%.17g", value) << " precision " << precision;
    }
}

TEST(PdfNumbers, PrintsEveryValueAsGlibcDoes) {
    // Ties at each precision (exact binary halves round to even), carries into the whole
    // part, signs of values that print as zero, and the ends of the range.
    const std::vector<double> edges = {0.0,    -0.0,     0.5,      1.5,      2.5,       -2.5,    0.0625, 0.125,
                                       0.375,  1.0005,   0.9999995, 9.9995,  99.9999999, 0.0004, -0.0004, 1e-300,
                                       -1e-320, 5e-324,  0.1,      0.3,      123.456,    244.668, 1e14,   999999999999999.9,
                                       4.35,   2.675,    1.0 / 3,  2.0 / 3,  1e-5,       1e-19,   0.05,   792.0};
    for (double v : edges) expectSameAsGlibc(v);

    std::mt19937_64 random(127);
    std::uniform_real_distribution<double> page(-2000, 2000);
    std::uniform_int_distribution<int> exponent(-60, 49);
    for (int i = 0; i < 100000; ++i) {
        expectSameAsGlibc(page(random));
        expectSameAsGlibc(std::ldexp(page(random), exponent(random)));
        // Coordinates on cairo's 1/256 grid, as most of a page's numbers are.
        expectSameAsGlibc(std::round(page(random) * 256) / 256);
    }
}

TEST(PdfNumbers, DeclinesWhatItCannotPrintExactly) {
    char text[48];
    for (double v : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1e15, -3e20}) {
        EXPECT_EQ(formatFixed(v, 3, text), -1) << v;
    }
    EXPECT_EQ(formatFixed(1.5, 19, text), -1);
    EXPECT_EQ(formatFixed(1.5, -1, text), -1);
}

// The C library's entry: the fixed formats are printed here, everything else by glibc, and a
// short buffer is cut and terminated as snprintf does.
TEST(PdfNumbers, SnprintfEntryKeepsEveryFormat) {
    char text[64];
    auto entry = [&](size_t size, const char* format, auto... args) {
        std::fill(std::begin(text), std::end(text), 'x');
        const int n = __snprintf_chk(text, size, 1, sizeof text, format, args...);
        return std::make_pair(n, std::string(text));
    };
    EXPECT_EQ(entry(sizeof text, "%f", 2.0 / 3), std::make_pair(8, glibc("%f", 2.0 / 3)));
    EXPECT_EQ(entry(sizeof text, "%.*f", 3, 244.66796875), std::make_pair(7, std::string("244.668")));
    EXPECT_EQ(entry(sizeof text, "%.*f", -1, 0.5), std::make_pair(8, glibc("%.*f", -1, 0.5)));
    EXPECT_EQ(entry(sizeof text, "%.18f", 0.001), std::make_pair(20, glibc("%.18f", 0.001)));
    EXPECT_EQ(entry(sizeof text, "%.3f", -0.0001), std::make_pair(6, std::string("-0.000")));
    // Cut to the buffer, still counting the whole text.
    EXPECT_EQ(entry(5, "%.*f", 3, 244.668), std::make_pair(7, std::string("244.")));
    // Not a fixed format, or not one alone: glibc prints it.
    EXPECT_EQ(entry(sizeof text, "%d %s", 42, "pages"), std::make_pair(8, std::string("42 pages")));
    EXPECT_EQ(entry(sizeof text, "%g", 0.5), std::make_pair(3, std::string("0.5")));
    EXPECT_EQ(entry(sizeof text, "x%f", 1.0), std::make_pair(9, std::string("x1.000000")));
    EXPECT_EQ(entry(sizeof text, "%8.2f", 1.0), std::make_pair(8, std::string("    1.00")));
    const std::string huge = glibc("%f", 1e300);
    EXPECT_EQ(entry(sizeof text, "%f", 1e300), std::make_pair(static_cast<int>(huge.size()), huge.substr(0, sizeof text - 1)));
}

}  // namespace

// A page's scope checks the C form once, when it begins: numbers printed inside it are glibc's
// under the rounding mode it began with, and localeconv answers what the C library answers.
TEST(PdfNumbers, APagesScopeKeepsWhatItFoundWhenItBegan) {
    const std::string point = std::localeconv()->decimal_point;
    char text[64];
    auto printed = [&](double value) {
        const int n = __snprintf_chk(text, sizeof text, 1, sizeof text, "%.*f", 3, value);
        return std::string(text, static_cast<size_t>(n));
    };
    for (int mode : {FE_TONEAREST, FE_UPWARD}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        const std::string outside = printed(0.0001), glibcs = glibc("%.*f", 3, 0.0001);
        {
            PdfNumberScope page;
            PdfNumberScope nested;
            EXPECT_EQ(std::localeconv()->decimal_point, point);
            EXPECT_EQ(printed(0.0001), glibcs) << "rounding mode " << mode;
            EXPECT_EQ(printed(-244.66796875), glibc("%.*f", 3, -244.66796875)) << "rounding mode " << mode;
        }
        EXPECT_EQ(outside, glibcs);
        EXPECT_EQ(std::localeconv()->decimal_point, point);
    }
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(printed(0.0001), "0.000");
}
