#pragma once
// Formatting and parsing instants (double seconds since 1970) as text, through ICU.
// A DateFormatter is a small description (styles or pattern, locale, zone); the ICU
// formatter lives in a per-thread cache keyed by that description, so equal formatters
// made afresh share one ICU object per thread, and one DateFormatter may be used from
// several threads at once (changing it while another thread uses it is not allowed).
// Without a locale or zone of its own it follows the current ones (Locale.h).
// The locale's own patterns have their narrow no-break spaces (U+202F, before "AM"/"PM"
// in recent CLDR) turned into plain spaces, so texts compare and parse predictably.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class DateStyle { None, Short, Medium, Long, Full };

class DateFormatter {
public:
    // Medium date style, no time, until told otherwise.
    DateFormatter();
    DateFormatter(DateStyle dateStyle, DateStyle timeStyle);

    // A formatter with an ICU/Unicode pattern such as "d MMM yyyy", "HH:mm", "EEE".
    static DateFormatter withPattern(std::string_view pattern);

    DateStyle dateStyle() const { return dateStyle_; }
    DateStyle timeStyle() const { return timeStyle_; }
    // Choosing styles drops any pattern or template.
    void setDateStyle(DateStyle style);
    void setTimeStyle(DateStyle style);

    // A fixed pattern (the empty pattern returns to the styles).
    const std::string& pattern() const { return pattern_; }
    void setPattern(std::string_view pattern);
    // The locale's best pattern for a skeleton of fields ("Myyyy", "H", "MMMd"), as
    // chosen when the formatter is used.
    void setPatternFromTemplate(std::string_view skeleton);
    // The pattern actually used in the formatter's locale (styles and templates resolved).
    std::string effectivePattern() const;

    // Empty: the current locale (e.g. "en_US_POSIX" for fixed machine formats).
    const std::string& locale() const { return locale_; }
    void setLocale(std::string_view locale);
    // Empty: the current zone. False (and unchanged) for an unknown zone.
    const std::string& timeZone() const { return zone_; }
    bool setTimeZone(std::string_view zone);
    // Gregorian regardless of the locale's calendar system (default: the locale's).
    void setGregorian(bool gregorian);

    // `instant` as text; in `zone` when given, else in the formatter's zone. Empty for an
    // instant that is not finite.
    std::string format(double instant) const;
    std::string format(double instant, std::string_view zone) const;

    // The instant the whole of `text` names, or nothing. Parsing is strict: every field
    // of the pattern must be present and the text must end where the pattern does
    // (surrounding whitespace aside). Fields the pattern lacks take their values from
    // 1 January 1970, 0:00 in the formatter's zone.
    std::optional<double> parse(std::string_view text) const;

    // Shortcut: `instant` in the current locale and zone with the given styles.
    static std::string localizedString(double instant, DateStyle dateStyle, DateStyle timeStyle);

private:
    friend struct DateFormatterAccess;
    void touch();  // rebuilds cacheKey_ after a change

    DateStyle dateStyle_ = DateStyle::Medium;
    DateStyle timeStyle_ = DateStyle::None;
    std::string pattern_;
    std::string skeleton_;
    std::string locale_;
    std::string zone_;
    bool gregorian_ = false;
    std::string cacheKey_;  // this configuration as a key of the per-thread ICU cache
};

}  // namespace platform
