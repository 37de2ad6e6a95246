#include "platform/services/calendar/IcsLayout.h"

#include <algorithm>
#include <cctype>

namespace platform::services::ics {

namespace {

// The head of a line that names components: longer lines are told apart by it.
constexpr std::size_t kHeadBytes = 512;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool blank(std::string_view s) { return s.find_first_not_of(" \t\r") == std::string_view::npos; }

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trimmed(std::string_view s) {
    const std::size_t from = s.find_first_not_of(" \t");
    if (from == std::string_view::npos) return {};
    return s.substr(from, s.find_last_not_of(" \t") + 1 - from);
}

// One content line, unfolded (its continuation lines joined) up to kHeadBytes, with what
// libical's work on it grows with: its longest physical line and its parameters.
struct Line {
    std::size_t begin = 0;  // first byte of the line
    std::string head;
    std::string name;  // upper case, up to the first ':' or ';', blanks cut
    std::size_t longest = 0;     // bytes of its longest physical line
    std::size_t parameters = 0;  // ';' before the ':' that starts the value

    // After the first ':', blanks cut.
    std::string value() const {
        const std::size_t colon = head.find(':');
        if (colon == std::string::npos) return {};
        return std::string(trimmed(std::string_view(head).substr(colon + 1)));
    }
};

class Lines {
public:
    explicit Lines(std::string_view text) : text_(text), crFrom_(crOnlyFrom(text)) {
        if (text_.starts_with(kByteOrderMark)) at_ = kByteOrderMark.size();
    }
    // The next line, or false at the end; `after()` is then where the line's break ends.
    bool next(Line& line) {
        if (at_ >= text_.size()) return false;
        line.begin = at_;
        line.head.clear();
        line.longest = line.parameters = 0;
        inValue_ = quoted_ = false;
        take(line, physical());
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) take(line, physical().substr(1), 1);
        const std::string_view head(line.head);
        line.name = upper(trimmed(head.substr(0, head.find_first_of(":;"))));
        return true;
    }
    std::size_t after() const { return at_; }
    // Whether the last line ended the text without a line break.
    bool endedUnbroken() const {
        return at_ >= text_.size() && !text_.empty() && text_.back() != '\n' && text_.back() != '\r';
    }

private:
    // The next physical line without its break; moves past the break.
    std::string_view physical() {
        const bool crOnly = at_ >= crFrom_;
        const std::size_t found = text_.find(crOnly ? '\r' : '\n', at_);
        const std::size_t end = found == std::string_view::npos ? text_.size() : found;
        std::string_view content = text_.substr(at_, end - at_);
        if (!crOnly && content.ends_with('\r')) content.remove_suffix(1);
        at_ = found == std::string_view::npos ? text_.size() : found + 1;
        return content;
    }
    // `part` of a physical line (`dropped` bytes of it before `part`, the fold's blank).
    void take(Line& line, std::string_view part, std::size_t dropped = 0) {
        line.longest = std::max(line.longest, part.size() + dropped);
        for (std::size_t i = 0; i < part.size() && line.head.size() < kHeadBytes; ++i)
            if (part[i] != '\r') line.head += part[i];  // libical drops it
        // Every ';' before the value counts, quoted or not: libical's parameters are no more.
        for (std::size_t i = inValue_ ? std::string_view::npos : part.find_first_of(";:\"");
             i != std::string_view::npos; i = part.find_first_of(";:\"", i + 1)) {
            if (part[i] == ';') {
                ++line.parameters;
            } else if (part[i] == '"') {
                quoted_ = !quoted_;
            } else if (!quoted_) {
                inValue_ = true;
                break;
            }
        }
    }

    std::string_view text_;
    std::size_t crFrom_;
    std::size_t at_ = 0;
    bool inValue_ = false, quoted_ = false;  // of the line being read
};

bool isItem(const std::string& kind) { return kind == "VEVENT" || kind == "VTODO"; }

// What one top-level component holds, against the bounds of one item.
struct Extent {
    std::size_t longest = 0, properties = 0, parameters = 0;

    void add(const Line& line, bool isBlank) {
        longest = std::max(longest, line.longest);
        if (isBlank) return;  // libical passes over it
        ++properties;
        parameters += line.parameters;
    }
    bool within(std::size_t bytes) const {
        return bytes <= kMaxItemBytes && longest <= kMaxItemLineBytes && properties <= kMaxItemProperties &&
               parameters <= kMaxItemParameters;
    }
};

}  // namespace

std::size_t crOnlyFrom(std::string_view text) {
    const std::size_t lastFeed = text.rfind('\n');
    return lastFeed == std::string_view::npos ? 0 : lastFeed + 1;
}

Layout scan(std::string_view text) {
    Layout layout;
    auto refuse = [&layout](std::string why) {
        layout.error = std::move(why);
        layout.own.clear();
        layout.timeZones.clear();
        return layout;
    };
    if (text.find('\0') != std::string_view::npos) return refuse("The calendar file holds binary data.");
    layout.crFrom = crOnlyFrom(text);
    std::size_t depth = 0;      // components the line is in
    std::size_t calendars = 0;  // VCALENDARs begun
    bool inCalendar = false;    // the outermost open component is a VCALENDAR
    bool firstEnded = false;
    bool cut = false;  // the last line would close a calendar under another name
    Piece top;  // the top-level component of a calendar being read
    std::string topKind;
    bool topOwn = false;
    Extent extent;
    Lines lines(text);
    Line line;
    while (lines.next(line)) {
        const bool isBlank = blank(line.head);
        if (depth >= 2 && inCalendar) extent.add(line, isBlank);
        if (isBlank) continue;
        if (line.name == "BEGIN") {
            if (depth >= kMaxNesting)
                return refuse("The calendar file nests components more than " + std::to_string(kMaxNesting) +
                              " levels deep.");
            const std::string kind = upper(line.value());
            if (depth == 0) {
                inCalendar = kind == "VCALENDAR";
                if (inCalendar) ++calendars;
            } else if (depth == 1 && inCalendar) {
                top = Piece{line.begin, 0, {}, calendars - 1, kind == "VTODO"};
                topKind = kind;
                topOwn = false;
                extent = Extent{};
                extent.add(line, false);
            }
            ++depth;
            continue;
        }
        if (line.name == "END") {
            if (depth == 0) continue;  // closes nothing: passed over, as libical does
            --depth;
            if (depth == 0 && inCalendar) {
                // A write cut inside the calendar's last line: not ended yet.
                if (lines.endedUnbroken() && upper(line.value()) != "VCALENDAR") {
                    cut = true;
                    break;
                }
                if (!firstEnded) layout.calendarEnd = line.begin;
                firstEnded = true;
            } else if (depth == 1 && inCalendar) {
                top.end = lines.after();
                const bool within = extent.within(top.end - top.begin);
                if (topOwn && isItem(topKind)) {
                    if (!within) {
                        ++layout.ownPastBounds;
                    } else if (layout.own.size() >= kMaxOwnItems) {
                        refuse("The calendar file holds more than " + std::to_string(kMaxOwnItems) +
                               " items of Plenvio's own.");
                        layout.tooManyOwn = true;
                        return layout;
                    } else {
                        layout.own.push_back(std::move(top));
                    }
                } else if (topKind == "VTIMEZONE" && within) {
                    layout.timeZones.push_back(std::move(top));
                }
            }
            continue;
        }
        if (depth == 2 && inCalendar) {
            if (line.name == kOwnProperty) topOwn = true;
            if (line.name == "TZID" && topKind == "VTIMEZONE") top.id = line.value();
        }
    }
    if (calendars == 0) return refuse("The calendar file is not an iCalendar file.");
    if (depth > 0 || cut)
        return refuse("The calendar file ends before the end of its calendar.");
    return layout;
}

std::string libicalText(std::string_view text, const Layout& layout, const Piece& piece) {
    std::string out(text.substr(piece.begin, piece.end - piece.begin));
    if (piece.end > layout.crFrom) {
        const std::size_t from = piece.begin >= layout.crFrom ? 0 : layout.crFrom - piece.begin;
        std::replace(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), '\r', '\n');
    }
    return out;
}

std::string placedText(std::string component, const Layout& layout, std::size_t at) {
    if (at <= layout.crFrom) return component;
    std::string out;
    out.reserve(component.size());
    for (char c : component)
        if (c != '\n') out += c;
    return out;
}

std::string emptyCalendarText() {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Plenvio//Calendar store//EN\r\nEND:VCALENDAR\r\n";
}

std::set<std::string> timeZonesUsed(std::string_view text, const std::vector<Piece>& pieces) {
    constexpr std::string_view kParameter = "TZID=";
    std::set<std::string> used;
    for (const Piece& piece : pieces) {
        const std::string_view part = text.substr(piece.begin, piece.end - piece.begin);
        for (std::size_t at = part.find(';'); at != std::string_view::npos; at = part.find(';', at + 1)) {
            if (upper(part.substr(at + 1, kParameter.size())) != kParameter) continue;
            std::size_t from = at + 1 + kParameter.size();
            std::size_t to;
            if (from < part.size() && part[from] == '"') {
                to = part.find('"', ++from);
            } else {
                to = part.find_first_of(":;,\r\n", from);
            }
            used.emplace(part.substr(from, (to == std::string_view::npos ? part.size() : to) - from));
        }
    }
    return used;
}

}  // namespace platform::services::ics
