/*
 * Turns instants into localized text and back through ICU's SimpleDateFormat. A DateFormatter
 * holds its settings and a cacheKey_ made from them, and a setter that changes a setting calls
 * touch() to rebuild that key. format(), parse() and effectivePattern() get the ICU object from
 * DateFormatterAccess::get(), which builds it on a thread's first use of a key. The cache owns the
 * object and a later get() may empty the cache, so each method uses the pointer at once and does
 * not keep it. When the object cannot be built, they return an empty string or nullopt.
 */
#include "platform/foundation/time/DateFormatter.h"
#include "platform/foundation/text/Strings.h"

#include <array>
#include <cmath>
#include <memory>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "platform/foundation/time/IcuCache.h"
#include "platform/foundation/time/Locale.h"

namespace platform {

using icu_support::toUnicode;
using icu_support::toUtf8;

namespace {

icu::DateFormat::EStyle icuStyle(DateStyle style) {
    switch (style) {
        case DateStyle::None: return icu::DateFormat::kNone;
        case DateStyle::Short: return icu::DateFormat::kShort;
        case DateStyle::Medium: return icu::DateFormat::kMedium;
        case DateStyle::Long: return icu::DateFormat::kLong;
        case DateStyle::Full: return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

// Recent CLDR puts U+202F (narrow no-break space) before "AM"/"PM"; plain spaces keep
// texts comparable with what people type and what other code expects.
icu::UnicodeString withPlainSpaces(icu::UnicodeString pattern) {
    pattern.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x202F)), icu::UnicodeString(u' '));
    return pattern;
}

}  // namespace

// Reaches the per-thread ICU formatter for a DateFormatter's configuration and a zone.
struct DateFormatterAccess {
    static icu::SimpleDateFormat* get(const DateFormatter& f, std::string_view zoneOverride = {}) {
        thread_local icu_support::PerThreadCache<icu::SimpleDateFormat, std::string> cache;
        std::string withZone;
        if (!zoneOverride.empty()) {
            // The override goes behind a separator onto a key that already ends in the formatter's
            // own zone, so one formatter asked for two zones gets two ICU objects.
            withZone = f.cacheKey_;
            withZone += '\x1f';
            withZone += zoneOverride;
        }
        // The lambda runs when the key has no entry. It may read the current locale and zone,
        // which are not in the key: a change to either moves localeGeneration(), and that makes
        // the cache drop its objects.
        return cache.get(zoneOverride.empty() ? f.cacheKey_ : withZone, [&]() -> std::unique_ptr<icu::SimpleDateFormat> {
            icu::Locale locale((f.locale_.empty() ? currentLocaleIdentifier() : f.locale_).c_str());
            if (f.gregorian_) {
                UErrorCode keywordStatus = U_ZERO_ERROR;
                locale.setKeywordValue("calendar", "gregorian", keywordStatus);
            }
            UErrorCode status = U_ZERO_ERROR;
            icu::UnicodeString pattern;
            std::unique_ptr<icu::SimpleDateFormat> made;
            // A pattern outranks a skeleton, and a skeleton outranks the styles. With both styles
            // None and nothing else set, the pattern stays empty and the formatter writes empty
            // text.
            if (!f.pattern_.empty()) {
                pattern = toUnicode(f.pattern_);
            } else if (!f.skeleton_.empty()) {
                std::unique_ptr<icu::DateTimePatternGenerator> generator(
                    icu::DateTimePatternGenerator::createInstance(locale, status));
                if (U_FAILURE(status)) return nullptr;
                pattern = withPlainSpaces(generator->getBestPattern(toUnicode(f.skeleton_), status));
            } else if (f.dateStyle_ != DateStyle::None || f.timeStyle_ != DateStyle::None) {
                // The locale's formatter for the styles serves itself, its pattern with plain
                // spaces put back: one ICU formatter made, not a second from its pattern.
                std::unique_ptr<icu::DateFormat> styled(
                    icu::DateFormat::createDateTimeInstance(icuStyle(f.dateStyle_), icuStyle(f.timeStyle_), locale));
                // styled keeps ownership until the cast has succeeded, so a formatter of another
                // class is still deleted on the early return.
                auto* simple = dynamic_cast<icu::SimpleDateFormat*>(styled.get());
                if (simple == nullptr) return nullptr;
                styled.release();
                made.reset(simple);
                icu::UnicodeString own;
                made->toPattern(own);
                pattern = withPlainSpaces(own);
                if (pattern != own) made->applyPattern(pattern);
            }
            if (U_FAILURE(status)) return nullptr;
            if (!made) made = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
            if (U_FAILURE(status)) return nullptr;
            std::string zone(zoneOverride);
            if (zone.empty()) zone = f.zone_.empty() ? currentTimeZoneIdentifier() : f.zone_;
            // The formatter takes ownership of the new zone object, so nothing here deletes it.
            made->adoptTimeZone(icu::TimeZone::createTimeZone(toUnicode(zone)));
            // Out-of-range fields are refused in parse(): with yyyy-MM-dd, 2024-02-30 fails
            // instead of being read as 1 March.
            made->setLenient(false);
            return made;
        });
    }
};

DateFormatter::DateFormatter() { touch(); }

DateFormatter::DateFormatter(DateStyle dateStyle, DateStyle timeStyle)
    : dateStyle_(dateStyle), timeStyle_(timeStyle) {
    touch();
}

DateFormatter DateFormatter::withPattern(std::string_view pattern) {
    DateFormatter f;
    f.setPattern(pattern);
    return f;
}

// Every setting that shapes the ICU object has to be part of this key, or differing formatters
// would share one object. A default formatter has styles 2 and 0 and no texts, so its key starts
// with "20c".
void DateFormatter::touch() {
    // Unit separators keep "a" + "bc" apart from "ab" + "c".
    cacheKey_ = std::to_string(static_cast<int>(dateStyle_)) + std::to_string(static_cast<int>(timeStyle_)) +
                (gregorian_ ? "g" : "c") + '\x1f' + pattern_ + '\x1f' + skeleton_ + '\x1f' + locale_ + '\x1f' + zone_;
}

// Pattern and skeleton outrank the styles in get(), so both are cleared here; left in place, they
// would keep the new style from having any effect.
void DateFormatter::setDateStyle(DateStyle style) {
    dateStyle_ = style;
    pattern_.clear();
    skeleton_.clear();
    touch();
}

void DateFormatter::setTimeStyle(DateStyle style) {
    timeStyle_ = style;
    pattern_.clear();
    skeleton_.clear();
    touch();
}

void DateFormatter::setPattern(std::string_view pattern) {
    pattern_ = std::string(pattern);
    // With the skeleton gone as well, an empty pattern falls through to the styles.
    skeleton_.clear();
    touch();
}

void DateFormatter::setPatternFromTemplate(std::string_view skeleton) {
    skeleton_ = std::string(skeleton);
    pattern_.clear();
    touch();
}

std::string DateFormatter::effectivePattern() const {
    icu::SimpleDateFormat* fmt = DateFormatterAccess::get(*this);
    if (fmt == nullptr) return {};
    icu::UnicodeString pattern;
    fmt->toPattern(pattern);
    return toUtf8(pattern);
}

void DateFormatter::setLocale(std::string_view locale) {
    locale_ = std::string(locale);
    touch();
}

bool DateFormatter::setTimeZone(std::string_view zone) {
    // The empty zone skips the check because it stands for the current zone, while
    // isKnownTimeZone() answers false for it.
    if (!zone.empty() && !isKnownTimeZone(zone)) return false;
    zone_ = std::string(zone);
    touch();
    return true;
}

void DateFormatter::setGregorian(bool gregorian) {
    gregorian_ = gregorian;
    touch();
}

std::string DateFormatter::format(double instant) const { return format(instant, {}); }

std::string DateFormatter::format(double instant, std::string_view zone) const {
    if (!std::isfinite(instant)) return {};
    // An unknown zone is dropped rather than reported: the text then comes out in the formatter's
    // own zone.
    if (!zone.empty() && !isKnownTimeZone(zone)) zone = {};
    icu::SimpleDateFormat* fmt = DateFormatterAccess::get(*this, zone);
    if (fmt == nullptr) return {};
    icu::UnicodeString out;
    // ICU counts in milliseconds, so 1.5 seconds is passed as 1500.0.
    fmt->format(instant * 1000.0, out);
    return toUtf8(out);
}

std::optional<double> DateFormatter::parse(std::string_view text) const {
    const std::string body = trimWhitespaceAndNewlines(text);
    if (body.empty()) return std::nullopt;
    icu::SimpleDateFormat* fmt = DateFormatterAccess::get(*this);
    if (fmt == nullptr) return std::nullopt;
    const icu::UnicodeString input = toUnicode(body);
    icu::ParsePosition position(0);
    const UDate ms = fmt->parse(input, position);
    // ICU stops without an error once the pattern is satisfied. With HH:mm, the text 09:30x ends
    // at index 5 of 6, and the length comparison refuses it.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return ms / 1000.0;
}

std::string DateFormatter::localizedString(double instant, DateStyle dateStyle, DateStyle timeStyle) {
    // One description per pair of styles; each thread still formats with its own ICU object.
    static const auto formatters = [] {
        std::array<std::array<DateFormatter, 5>, 5> all;
        for (int d = 0; d < 5; ++d) {
            // The loop numbers become enum values and localizedString() indexes by them, so
            // DateStyle has to keep its five values from 0 to 4.
            for (int t = 0; t < 5; ++t) all[d][t] = DateFormatter(static_cast<DateStyle>(d), static_cast<DateStyle>(t));
        }
        return all;
    }();
    // The table is built once, yet its formatters have no locale or zone of their own and so keep
    // following the current ones.
    return formatters[static_cast<int>(dateStyle)][static_cast<int>(timeStyle)].format(instant);
}

}  // namespace platform
