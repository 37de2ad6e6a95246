/*
 * Turns the text of the record file into a table of numbers and back, and hands out new numbers
 * from it. Reading collects damaged lines as problems instead of stopping, so one bad line does
 * not cost the others their numbers. The next free number is raised by each number that can be
 * read, and it is what ties the three operations together: reading restores it, numberFor() spends
 * it and text() stores it. A caller writes text() back when a number was added or a rewrite is
 * asked for.
 */
#include "platform/services/contacts/ContactRecords.h"

#include <charconv>
#include <climits>
#include <optional>
#include <set>

#include "platform/services/contacts/Contact.h"

namespace platform::services {
namespace {

constexpr std::string_view kRecordsHeader = "#contact-records 2";
constexpr std::string_view kRecordsNext = "#next ";

// The byte is widened as unsigned, so UTF-8 bytes from 0x80 up are not taken for control
// characters and pass through unchanged. A control byte without a short form gives two hex digits:
// 0x1B has the halves 1 and 11 and becomes "\x1B".
std::string escapeIdentifier(const std::string& id) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(id.size());
    for (char ch : id) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else {
            out += ch;
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The inverse of escapeIdentifier(). It gives nothing, rather than a partly decoded identifier,
// for an unknown escape or a backslash at the end, since a wrong identifier would tie the number
// to another contact.
std::optional<std::string> unescapeIdentifier(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;  // written escaped, never raw
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 'x': {
                // Both digits must lie inside the text. For "\x1B" i is 1 and i + 2 is 3, the last
                // index of 4; for "\x1" the text ends at 3 and the line is refused.
                if (i + 2 >= text.size()) return std::nullopt;
                const int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
                if (hi < 0 || lo < 0) return std::nullopt;
                out += static_cast<char>(hi * 16 + lo);
                // Leaves i on the second digit; the loop's own increment steps past it.
                i += 2;
                break;
            }
            default: return std::nullopt;
        }
    }
    return out;
}

// A positive 32-bit number written in decimal, and nothing else.
std::optional<std::int32_t> recordNumber(std::string_view text) {
    std::int64_t n = 0;
    // from_chars accepts neither leading spaces nor a plus sign, and stops at the first character
    // that is no digit. Comparing the end pointer therefore refuses "12x", while "-4" parses and
    // is refused by the range.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n <= 0 || n > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(n);
}

}  // namespace

ContactRecords ContactRecords::parse(std::string_view text) {
    ContactRecords records;
    std::set<std::int32_t> taken;
    bool escaped = false;
    std::size_t lineNumber = 0;
    // Asking for a rewrite here means that the next text() written back no longer holds the
    // damaged line.
    auto skip = [&](const std::string& why) {
        records.problems.push_back("line " + std::to_string(lineNumber) + ": " + why);
        records.needsRewrite = true;
    };
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // The marker counts on the first line only. Without it backslashes in identifiers are
        // literal, and a "#next" line is treated like any other line.
        if (lineNumber == 1 && line == kRecordsHeader) {
            escaped = true;
            continue;
        }
        if (escaped && line.substr(0, kRecordsNext.size()) == kRecordsNext) {
            // The larger value wins, so a stored number that is too low cannot undo what the lines
            // show, whichever comes first.
            if (auto n = recordNumber(line.substr(kRecordsNext.size()))) records.next = std::max(records.next, *n);
            else skip("the next record number cannot be read");
            continue;
        }
        if (line.empty()) continue;
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            skip("no record number");
            continue;
        }
        auto number = recordNumber(line.substr(0, tab));
        if (!number) {
            skip("the record number cannot be read");
            continue;
        }
        // Even a line that is skipped keeps its number from being handed out again.
        if (*number < INT32_MAX) records.next = std::max(records.next, *number + 1);
        else records.next = INT32_MAX;
        std::optional<std::string> identifier =
            escaped ? unescapeIdentifier(line.substr(tab + 1)) : std::optional<std::string>(line.substr(tab + 1));
        if (!identifier) {
            skip("the identifier cannot be read");
            continue;
        }
        if (records.numbers.count(*identifier)) {
            skip("the identifier has a number already");
            continue;
        }
        // Numbers must be unique as well as identifiers, because a contact is also looked up by
        // its number alone.
        if (!taken.insert(*number).second) {
            skip("record number " + std::to_string(*number) + " belongs to another contact");
            continue;
        }
        records.numbers.emplace(std::move(*identifier), *number);
    }
    // An empty text has nothing to convert, so it asks for no rewrite.
    if (!escaped && !text.empty()) records.needsRewrite = true;
    return records;
}

std::string ContactRecords::text() const {
    std::string out(kRecordsHeader);
    out += "\n";
    out += kRecordsNext;
    out += std::to_string(next) + "\n";
    for (const auto& [id, number] : numbers) out += std::to_string(number) + "\t" + escapeIdentifier(id) + "\n";
    return out;
}

// `added` is only ever set, not cleared, so one flag can gather the outcome of a whole loop of
// calls. With next at 5 a new identifier gets 5 and next becomes 6; the last number given is
// INT32_MAX - 1.
std::int32_t ContactRecords::numberFor(const std::string& identifier, bool& added) {
    auto it = numbers.find(identifier);
    if (it != numbers.end()) return it->second;
    if (next <= 0 || next == INT32_MAX) return kNoContactRecord;  // INT32_MAX stays unused: next would overflow
    numbers.emplace(identifier, next);
    added = true;
    return next++;
}

}  // namespace platform::services
