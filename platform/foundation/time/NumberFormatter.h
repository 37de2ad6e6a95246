#pragma once
// Formatting and parsing numbers as text in a locale, through ICU.
// A NumberFormatter is a small description (style, digits, currency, ...); the ICU
// formatter lives in a per-thread cache keyed by that description, so equal formatters
// made afresh share one ICU object per thread, and one NumberFormatter may be used from
// several threads at once (changing it while another thread uses it is not allowed).
// Without a locale of its own it follows the current locale (Locale.h).
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class NumberStyle {
    None,        // a plain integer: no grouping, no fraction ("1235")
    Decimal,     // "1,234.568" (the locale's grouping, up to 3 fraction digits)
    Percent,     // 0.25 as "25%"
    Currency,    // "$1,234.50" for the currency code (the locale's when none is set)
    Scientific,  // "1.2345E3"
};

class NumberFormatter {
public:
    explicit NumberFormatter(NumberStyle style = NumberStyle::None);

    NumberStyle style() const { return style_; }
    // Choosing a style drops digit and grouping settings back to the style's own.
    void setStyle(NumberStyle style);

    // Fraction digits; unset means the style's own.
    void setMinimumFractionDigits(int digits);
    void setMaximumFractionDigits(int digits);
    // The most fraction digits a format writes: the one set, else the style's own in the
    // locale (0 for the yen's currency style, 3 for decimals in "en_US").
    int maximumFractionDigits() const;
    void setMinimumIntegerDigits(int digits);
    // Grouping separators on or off (the style's own until set).
    void setUsesGrouping(bool grouping);

    // A positive pattern such as "0.00" or "#,##0.###" in place of the style's.
    void setPattern(std::string_view pattern);

    // ISO 4217 code for the currency style ("USD", "EUR"); empty: the locale's currency.
    void setCurrencyCode(std::string_view code);
    const std::string& currencyCode() const { return currencyCode_; }
    // A symbol printed in place of the currency's own ("€" for "EUR" in a locale that
    // would write "EUR"); empty: the currency's own.
    void setCurrencySymbol(std::string_view symbol);

    // Parsing refuses values outside these bounds (formatting ignores them).
    void setMinimum(std::optional<double> minimum);
    void setMaximum(std::optional<double> maximum);

    // Empty: the current locale.
    void setLocale(std::string_view locale);
    const std::string& locale() const { return locale_; }

    std::string format(double value) const;
    // The number the whole of `text` names (surrounding whitespace aside), or nothing
    // for text that is not a number in this format or lies outside minimum/maximum.
    std::optional<double> parse(std::string_view text) const;

private:
    friend struct NumberFormatterAccess;
    void touch();  // rebuilds cacheKey_ after a change

    NumberStyle style_;
    std::optional<int> minFraction_;
    std::optional<int> maxFraction_;
    std::optional<int> minInteger_;
    std::optional<bool> grouping_;
    std::string pattern_;
    std::string currencyCode_;
    std::string currencySymbol_;
    std::optional<double> minimum_;
    std::optional<double> maximum_;
    std::string locale_;
    std::string cacheKey_;  // this configuration as a key of the per-thread ICU cache
};

// The symbol of an ISO 4217 currency code in a locale (empty: the current locale):
// "$" for "USD" in "en_US", "€" for "EUR". The code itself when ICU knows no symbol.
std::string currencySymbol(std::string_view code, std::string_view locale = {});
// The display name of a currency code in a locale: "US Dollar", "Euro". The code itself
// when ICU knows no name.
std::string currencyDisplayName(std::string_view code, std::string_view locale = {});
// The ISO 4217 code of a locale's currency ("USD" for "en_US"); empty when it has none.
std::string localeCurrencyCode(std::string_view locale = {});

}  // namespace platform
