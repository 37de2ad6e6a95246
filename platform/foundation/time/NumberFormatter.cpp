/*
 * Formats and parses numbers through ICU's DecimalFormat and looks up currency names and codes. A
 * NumberFormatter stores its choices, and touch() folds those that shape the ICU object into
 * cacheKey_; NumberFormatterAccess::get() then finds or builds the object for that key in a
 * per-thread cache. Optional settings left unset keep what ICU chooses for the style, pattern and
 * locale. The minimum and maximum are checked in parse() alone. The free functions at the end ask
 * ICU directly and do not use the cache.
 */
#include "platform/foundation/time/NumberFormatter.h"
#include "platform/foundation/text/Strings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/ucurr.h>

#include "platform/foundation/time/IcuCache.h"
#include "platform/foundation/time/Locale.h"

namespace platform {

using icu_support::toUnicode;
using icu_support::toUtf8;

namespace {

// An ISO 4217 code as ICU takes it: three ASCII letters, upper case.
std::optional<std::array<UChar, 4>> isoCode(std::string_view code) {
    if (code.size() != 3) return std::nullopt;
    // The fourth element stays zero and ends the string, as ICU expects.
    std::array<UChar, 4> out{};
    for (std::size_t i = 0; i < 3; ++i) {
        const unsigned char c = static_cast<unsigned char>(code[i]);
        // isalpha() follows the C locale and may accept bytes above 0x7F, hence the second test.
        if (!std::isalpha(c) || c > 0x7F) return std::nullopt;
        out[i] = static_cast<UChar>(std::toupper(c));
    }
    return out;
}

std::string localeOrCurrent(std::string_view locale) {
    return locale.empty() ? currentLocaleIdentifier() : std::string(locale);
}

std::string currencyName(std::string_view code, std::string_view locale, UCurrNameStyle style) {
    const auto iso = isoCode(code);
    // Text that cannot be an ISO code comes back unchanged, so a caller has something to show; a
    // failed lookup below does the same.
    if (!iso) return std::string(code);
    const std::string loc = localeOrCurrent(locale);
    UBool isChoiceFormat = false;
    std::int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    const UChar* name = ucurr_getName(iso->data(), loc.c_str(), style, &isChoiceFormat, &length, &status);
    if (U_FAILURE(status) || name == nullptr) return std::string(code);
    // The name lies in memory that ICU owns, so it is copied into a string of our own.
    return toUtf8(icu::UnicodeString(name, length));
}

}  // namespace

// Reaches the per-thread ICU formatter for a NumberFormatter's configuration.
struct NumberFormatterAccess {
    static icu::DecimalFormat* get(const NumberFormatter& f) {
        thread_local icu_support::PerThreadCache<icu::DecimalFormat> cache;
        return cache.get(f.cacheKey_, [&]() -> std::unique_ptr<icu::DecimalFormat> {
            const icu::Locale locale(localeOrCurrent(f.locale_).c_str());
            UNumberFormatStyle style = UNUM_DECIMAL;
            // The steps from here on run from general to specific: style, pattern, currency,
            // symbol, then single digit and grouping choices. A later step overrides an earlier
            // one, so changing their order changes the result.
            switch (f.style_) {
                case NumberStyle::None:
                case NumberStyle::Decimal: style = UNUM_DECIMAL; break;
                case NumberStyle::Percent: style = UNUM_PERCENT; break;
                case NumberStyle::Currency: style = UNUM_CURRENCY; break;
                case NumberStyle::Scientific: style = UNUM_SCIENTIFIC; break;
            }
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::NumberFormat> made(icu::NumberFormat::createInstance(locale, style, status));
            if (U_FAILURE(status) || !made) return nullptr;
            auto* decimal = dynamic_cast<icu::DecimalFormat*>(made.get());
            if (decimal == nullptr) return nullptr;
            // Ownership moves over only after the cast has succeeded; on the early return above,
            // made still deletes the object.
            made.release();
            std::unique_ptr<icu::DecimalFormat> fmt(decimal);
            if (f.style_ == NumberStyle::None) {
                fmt->setMaximumFractionDigits(0);
                fmt->setGroupingUsed(false);
            }
            if (!f.pattern_.empty()) {
                // This also replaces the settings for None just above: the pattern #,##0.00 brings
                // back grouping and two fraction digits.
                fmt->applyPattern(toUnicode(f.pattern_), status);
                if (U_FAILURE(status)) return nullptr;
            }
            // A code that is not three ASCII letters is passed over and the formatter keeps the
            // currency it has. The separate status means that a refused currency does not discard
            // the whole formatter.
            if (const auto iso = isoCode(f.currencyCode_)) {
                UErrorCode currencyStatus = U_ZERO_ERROR;
                fmt->setCurrency(iso->data(), currencyStatus);
            }
            if (!f.currencySymbol_.empty()) {
                // The formatter hands out its symbols read-only, so a copy is changed and then set
                // back.
                icu::DecimalFormatSymbols symbols(*fmt->getDecimalFormatSymbols());
                symbols.setSymbol(icu::DecimalFormatSymbols::kCurrencySymbol, toUnicode(f.currencySymbol_));
                fmt->setDecimalFormatSymbols(symbols);
            }
            // Applied last so that they beat the pattern: 0.00 with a maximum of 1 writes one
            // fraction digit. The setters keep minimum and maximum consistent when both are given.
            if (f.maxFraction_) fmt->setMaximumFractionDigits(*f.maxFraction_);
            if (f.minFraction_) fmt->setMinimumFractionDigits(*f.minFraction_);
            if (f.minInteger_) fmt->setMinimumIntegerDigits(*f.minInteger_);
            if (f.grouping_) fmt->setGroupingUsed(*f.grouping_);
            return fmt;
        });
    }
};

NumberFormatter::NumberFormatter(NumberStyle style) : style_(style) { touch(); }

void NumberFormatter::touch() {
    // An unset value is written as "-" because it differs from 0: unset leaves the choice to ICU,
    // while 0 is passed on to it.
    auto number = [](const std::optional<int>& n) { return n ? std::to_string(*n) : std::string("-"); };
    // Unit separators keep "a" + "bc" apart from "ab" + "c".
    cacheKey_ = std::to_string(static_cast<int>(style_)) + '|' + number(minFraction_) + '|' + number(maxFraction_) +
                '|' + number(minInteger_) + '|' + (grouping_ ? (*grouping_ ? "1" : "0") : "-") + '\x1f' + pattern_ +
                '\x1f' + currencyCode_ + '\x1f' + currencySymbol_ + '\x1f' + locale_;
}

void NumberFormatter::setStyle(NumberStyle style) {
    // A new style starts from its own defaults, so digit, grouping and pattern choices are
    // dropped. Currency, locale and the parse limits stay.
    style_ = style;
    minFraction_.reset();
    maxFraction_.reset();
    minInteger_.reset();
    grouping_.reset();
    pattern_.clear();
    touch();
}

void NumberFormatter::setMinimumFractionDigits(int digits) {
    minFraction_ = std::max(0, digits);
    // The setter called last wins: with a maximum of 2, asking for at least 3 digits raises the
    // maximum to 3. Negative counts become 0.
    if (maxFraction_ && *maxFraction_ < *minFraction_) maxFraction_ = minFraction_;
    touch();
}

void NumberFormatter::setMaximumFractionDigits(int digits) {
    maxFraction_ = std::max(0, digits);
    // The same rule the other way round: a minimum of 2 drops to 0 when the maximum is set to 0.
    if (minFraction_ && *minFraction_ > *maxFraction_) minFraction_ = maxFraction_;
    touch();
}

void NumberFormatter::setMinimumIntegerDigits(int digits) {
    minInteger_ = std::max(0, digits);
    touch();
}

void NumberFormatter::setUsesGrouping(bool grouping) {
    grouping_ = grouping;
    touch();
}

void NumberFormatter::setPattern(std::string_view pattern) {
    // Digit and grouping choices made earlier are kept and still override the new pattern. An
    // empty pattern returns to the style.
    pattern_ = std::string(pattern);
    touch();
}

void NumberFormatter::setCurrencyCode(std::string_view code) {
    currencyCode_ = std::string(code);
    touch();
}

void NumberFormatter::setCurrencySymbol(std::string_view symbol) {
    currencySymbol_ = std::string(symbol);
    touch();
}

// No touch() here or in setMaximum(): the limits do not affect the ICU object, so formatters that
// differ only in them can share one.
void NumberFormatter::setMinimum(std::optional<double> minimum) { minimum_ = minimum; }

void NumberFormatter::setMaximum(std::optional<double> maximum) { maximum_ = maximum; }

void NumberFormatter::setLocale(std::string_view locale) {
    locale_ = std::string(locale);
    touch();
}

int NumberFormatter::maximumFractionDigits() const {
    if (maxFraction_) return *maxFraction_;
    // Without a choice of our own the answer depends on style, pattern and locale, so the built
    // ICU formatter is asked.
    icu::DecimalFormat* fmt = NumberFormatterAccess::get(*this);
    return fmt == nullptr ? 0 : fmt->getMaximumFractionDigits();
}

std::string NumberFormatter::format(double value) const {
    icu::DecimalFormat* fmt = NumberFormatterAccess::get(*this);
    if (fmt == nullptr) return {};
    icu::UnicodeString out;
    fmt->format(value, out);
    return toUtf8(out);
}

std::optional<double> NumberFormatter::parse(std::string_view text) const {
    const std::string body = trimWhitespaceAndNewlines(text);
    if (body.empty()) return std::nullopt;
    icu::DecimalFormat* fmt = NumberFormatterAccess::get(*this);
    if (fmt == nullptr) return std::nullopt;
    const icu::UnicodeString input = toUnicode(body);
    icu::Formattable result;
    icu::ParsePosition position(0);
    fmt->parse(input, result, position);
    // ICU stops at the first character it cannot use: 12abc ends at index 2 of 5 and is refused
    // rather than read as 12.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const double value = result.getDouble(status);
    if (U_FAILURE(status)) return std::nullopt;
    // Both limits are inclusive and apply to the parsed value, not the written one: in percent
    // style 50% is compared as 0.5.
    if (minimum_ && value < *minimum_) return std::nullopt;
    if (maximum_ && value > *maximum_) return std::nullopt;
    return value;
}

std::string currencySymbol(std::string_view code, std::string_view locale) {
    return currencyName(code, locale, UCURR_SYMBOL_NAME);
}

std::string currencyDisplayName(std::string_view code, std::string_view locale) {
    return currencyName(code, locale, UCURR_LONG_NAME);
}

std::string localeCurrencyCode(std::string_view locale) {
    const std::string loc = localeOrCurrent(locale);
    UChar buffer[4] = {};
    UErrorCode status = U_ZERO_ERROR;
    // The buffer holds three letters and the terminator. If ICU finds no currency for the locale,
    // the result is an empty string.
    const std::int32_t length = ucurr_forLocale(loc.c_str(), buffer, 4, &status);
    if (U_FAILURE(status) || length != 3) return {};
    return toUtf8(icu::UnicodeString(buffer, length));
}

}  // namespace platform
