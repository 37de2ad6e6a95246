#pragma once
// Text cut to the characters a file format can carry, for files that other programs read.
// Names can hold anything an import brought in (control characters included); what a
// format forbids is left out, and damaged UTF-8 becomes U+FFFD.
//   XML 1.0 (XML, OPML and HTML): tab, line feed, carriage return and everything from
//     U+0020 on, but U+FFFE and U+FFFF.
//   iCalendar text values (RFC 5545): no control characters (U+0000-U+001F, U+007F) but
//     tab and line feed, which the writer escapes; a carriage return goes too, so a CR LF
//     line end becomes one line feed. At most kMaxIcalendarTextBytes of it are kept (cut
//     at a character): the calendar store reads items within bounds of their own.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

std::string xmlCharacters(std::string_view text);
inline constexpr std::size_t kMaxIcalendarTextBytes = std::size_t{256} << 10;
std::string icalendarTextCharacters(std::string_view text);
// At most `bytes` of `text`, cut before a character that would not fit whole.
std::string_view utf8Head(std::string_view text, std::size_t bytes);

}  // namespace platform
