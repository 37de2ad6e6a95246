/*
 * Checks how numbers become text and text becomes numbers, by style, currency and locale. A
 * formatter starts from its style's defaults, applies what the setters override, and looks up the
 * current locale when it is used unless setLocale() gave it one of its own. The current locale is
 * shared by the process and the expected texts depend on it, so the fixture sets it before each
 * test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/time/Locale.h"
#include "platform/foundation/time/NumberFormatter.h"

using platform::NumberFormatter;
using platform::NumberStyle;

namespace {

class NumberFormatterTest : public ::testing::Test {
protected:
    // Running before each test, this also covers the one that switches to de_DE, which therefore
    // need not switch back for the others in this fixture.
    void SetUp() override { platform::setCurrentLocaleIdentifier("en_US"); }
};

// Builds a configured formatter in a single expression, so that a table row can hold it by value.
NumberFormatter make(NumberStyle style, const std::function<void(NumberFormatter&)>& setup = {}) {
    NumberFormatter f(style);
    // The default argument is an empty std::function, and calling one throws, hence the test.
    if (setup) setup(f);
    return f;
}

TEST_F(NumberFormatterTest, FormatsInEnUs) {
    // Without a code the currency is the locale's, here dollars. The yen has no minor unit, so
    // 1234.5 is rounded to a whole number, and the tie goes to the even 1,234. Percent multiplies
    // by 100: 0.25 gives 25%.
    const struct {
        NumberFormatter formatter;
        double value;
        const char* expected;
    } cases[] = {
        {make(NumberStyle::Currency, [](auto& f) { f.setCurrencyCode("USD"); }), 1234.5, "$1,234.50"},
        {make(NumberStyle::Currency), -3, "-$3.00"},
        {make(NumberStyle::Currency, [](auto& f) { f.setCurrencyCode("EUR"); }), 1234.5, "€1,234.50"},
        {make(NumberStyle::Currency, [](auto& f) { f.setCurrencyCode("JPY"); }), 1234.5, "¥1,234"},
        {make(NumberStyle::Currency,
              [](auto& f) {
                  f.setCurrencyCode("EUR");
                  // The symbol replaces only the sign. Its own trailing space is what separates it
                  // from the number; digits and grouping stay as they were.
                  f.setCurrencySymbol("EUR ");
              }),
         1234.5, "EUR 1,234.50"},
        {make(NumberStyle::Scientific), 1234.5, "1.2345E3"},
        {make(NumberStyle::Scientific), 0.00012, "1.2E-4"},
        {make(NumberStyle::Decimal), 1234.5678, "1,234.568"},
        {make(NumberStyle::Decimal,
              [](auto& f) {
                  // A maximum only caps: 1234.567 becomes 1234.57, but 1234.5 gets no extra zero.
                  // A minimum pads, turning 3 into 3.00. The pattern "0.00" fixes two digits and
                  // has no grouping.
                  f.setMaximumFractionDigits(2);
                  f.setUsesGrouping(false);
              }),
         1234.567, "1234.57"},
        {make(NumberStyle::Decimal, [](auto& f) { f.setMaximumFractionDigits(2); }), 1234.5, "1,234.5"},
        {make(NumberStyle::Decimal, [](auto& f) { f.setMinimumFractionDigits(2); }), 3, "3.00"},
        {make(NumberStyle::Decimal, [](auto& f) { f.setPattern("0.00"); }), 1234.5, "1234.50"},
        {make(NumberStyle::Percent), 0.25, "25%"},
        {make(NumberStyle::Percent), 1.5, "150%"},
        {make(NumberStyle::None), 1234.5, "1234"},  // half-even rounding
        {make(NumberStyle::None), 1235.5, "1236"},
        {make(NumberStyle::None), -7, "-7"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.formatter.format(c.value), c.expected) << c.expected;
}

TEST_F(NumberFormatterTest, ParsesWholeTextOrNothing) {
    NumberFormatter decimal(NumberStyle::Decimal);
    EXPECT_EQ(decimal.parse("1,234.5"), 1234.5);
    EXPECT_EQ(decimal.parse(" 42 "), 42.0);
    EXPECT_EQ(decimal.parse("-3"), -3.0);
    // "12abc" and "1.2.3" begin with a number, but the rest is left over, so they give nothing
    // instead of 12 or 1.2. Spaces around the number, as in " 42 " above, are accepted.
    for (const char* bad : {"", "abc", "12abc", "1.2.3", "--1"}) EXPECT_FALSE(decimal.parse(bad).has_value()) << bad;

    // The "0.00 with minimum 0" field: negatives and letters give no number.
    NumberFormatter positive(NumberStyle::Decimal);
    positive.setPattern("0.00");
    // The minimum is inclusive: 0 passes, while -1 is a well-formed number and still gives no
    // value.
    positive.setMinimum(0.0);
    EXPECT_EQ(positive.parse("2.5"), 2.5);
    EXPECT_EQ(positive.parse("0"), 0.0);
    EXPECT_FALSE(positive.parse("-1").has_value());
    EXPECT_FALSE(positive.parse("x").has_value());

    // Parsing undoes the scaling that formatting applies, so 25% comes back as 0.25.
    EXPECT_EQ(NumberFormatter(NumberStyle::Percent).parse("25%"), 0.25);
    NumberFormatter dollars(NumberStyle::Currency);
    dollars.setCurrencyCode("USD");
    EXPECT_EQ(dollars.parse("$1,234.50"), 1234.5);
    EXPECT_EQ(NumberFormatter(NumberStyle::Scientific).parse("1.2345E3"), 1234.5);
}

TEST_F(NumberFormatterTest, FollowsTheLocale) {
    NumberFormatter euros(NumberStyle::Currency);
    euros.setCurrencyCode("EUR");
    const NumberFormatter decimal(NumberStyle::Decimal);
    EXPECT_EQ(decimal.format(1234.5), "1,234.5");
    // The formatters above were made under en_US, yet they follow this switch because the locale
    // is looked up at use. In German the point groups and the comma starts the fraction, so
    // "1.234,5" parses as 1234.5.
    platform::setCurrentLocaleIdentifier("de_DE");
    EXPECT_EQ(euros.format(1234.5), "1.234,50\u00a0€");
    EXPECT_EQ(decimal.format(1234.5), "1.234,5");
    EXPECT_EQ(decimal.parse("1.234,5"), 1234.5);
    NumberFormatter pinned(NumberStyle::Decimal);
    // Pinned while the current locale is still de_DE, so the English separators can come only from
    // this call.
    pinned.setLocale("en_US");
    EXPECT_EQ(pinned.format(1234.5), "1,234.5");
}

TEST_F(NumberFormatterTest, MaximumFractionDigitsSetOrTheStylesOwn) {
    EXPECT_EQ(make(NumberStyle::Decimal).maximumFractionDigits(), 3);
    EXPECT_EQ(make(NumberStyle::None).maximumFractionDigits(), 0);
    // With no maximum set, a currency's digits come from its code: two for the dollar, none for
    // the yen.
    EXPECT_EQ(make(NumberStyle::Currency, [](auto& f) { f.setCurrencyCode("USD"); }).maximumFractionDigits(), 2);
    EXPECT_EQ(make(NumberStyle::Currency, [](auto& f) { f.setCurrencyCode("JPY"); }).maximumFractionDigits(), 0);
    EXPECT_EQ(make(NumberStyle::Decimal, [](auto& f) { f.setMaximumFractionDigits(1); }).maximumFractionDigits(), 1);
}

TEST_F(NumberFormatterTest, CurrencyNamesAndSymbols) {
    EXPECT_EQ(platform::currencySymbol("USD"), "$");
    EXPECT_EQ(platform::currencySymbol("EUR"), "€");
    // Currency codes are matched without regard to case.
    EXPECT_EQ(platform::currencySymbol("usd"), "$");
    EXPECT_EQ(platform::currencyDisplayName("USD"), "US Dollar");
    EXPECT_EQ(platform::currencyDisplayName("EUR", "de_DE"), "Euro");
    EXPECT_EQ(platform::currencySymbol("US"), "US");  // not a code: given back
    EXPECT_EQ(platform::currencyDisplayName("X$Y"), "X$Y");
    // Without an argument the current locale decides, which SetUp() made en_US.
    EXPECT_EQ(platform::localeCurrencyCode(), "USD");
    EXPECT_EQ(platform::localeCurrencyCode("de_DE"), "EUR");
}

}  // namespace
