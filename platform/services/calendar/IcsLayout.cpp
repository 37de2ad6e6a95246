#include "platform/services/calendar/IcsLayout.h"

#include <algorithm>
#include <cctype>

namespace platform::services::ics {

namespace {

// The head of a line that names and pairs components: longer names are compared by it.
constexpr std::size_t kHeadBytes = 512;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool blank(std::string_view s) { return s.find_first_not_of(" \t\r") == std::string_view::npos; }

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// One content line, unfolded (its continuation lines joined) up to kHeadBytes.
struct Line {
    std::size_t begin = 0;  // first byte of the line
    std::string head;
    std::string name;  // upper case, up to the first ':' or ';'

    void split() { name = upper(std::string_view(head).substr(0, head.find_first_of(":;"))); }
    // After the first ':', trailing blanks cut.
    std::string value() const {
        const std::size_t colon = head.find(':');
        if (colon == std::string::npos) return {};
        std::string v = head.substr(colon + 1);
        v.erase(v.find_last_not_of(" \t") + 1);
        return v;
    }
};

class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {
        if (text_.starts_with(kByteOrderMark)) at_ = kByteOrderMark.size();
    }
    // The next line, or false at the end; `after()` is then where the line's break ends.
    bool next(Line& line) {
        if (at_ >= text_.size()) return false;
        line.begin = at_;
        line.head.clear();
        append(line.head, physical());
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) append(line.head, physical().substr(1));
        line.split();
        return true;
    }
    std::size_t after() const { return at_; }

private:
    // The next physical line without its break; moves past the break.
    std::string_view physical() {
        const std::size_t newline = text_.find('\n', at_);
        const std::size_t end = newline == std::string_view::npos ? text_.size() : newline;
        std::string_view content = text_.substr(at_, end - at_);
        if (content.ends_with('\r')) content.remove_suffix(1);
        at_ = newline == std::string_view::npos ? text_.size() : newline + 1;
        return content;
    }
    static void append(std::string& head, std::string_view part) {
        if (head.size() < kHeadBytes) head.append(part.substr(0, kHeadBytes - head.size()));
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

bool isItem(const std::string& kind) { return kind == "VEVENT" || kind == "VTODO"; }

}  // namespace

Layout scan(std::string_view text) {
    Layout layout;
    auto refuse = [&layout](std::string why) {
        layout.error = std::move(why);
        layout.own.clear();
        layout.timeZones.clear();
        return layout;
    };
    if (text.find('\0') != std::string_view::npos) return refuse("The calendar file holds binary data.");
    std::vector<std::string> open;  // names of the components the line is in, outermost first
    Piece top;                      // the top-level component being read
    std::string topKind;
    bool topOwn = false, ended = false;
    Lines lines(text);
    Line line;
    while (lines.next(line)) {
        if (blank(line.head)) continue;
        if (ended) return refuse("The calendar file does not hold one calendar.");
        if (open.empty()) {
            if (line.name != "BEGIN" || upper(line.value()) != "VCALENDAR")
                return refuse("The calendar file is not an iCalendar file.");
            open.push_back("VCALENDAR");
            continue;
        }
        if (line.name == "BEGIN") {
            if (open.size() >= kMaxNesting)
                return refuse("The calendar file nests components more than " + std::to_string(kMaxNesting) +
                              " levels deep.");
            if (open.size() == 1) {
                top = Piece{line.begin, 0, {}};
                topKind = upper(line.value());
                topOwn = false;
            }
            open.push_back(upper(line.value()));
            continue;
        }
        if (line.name == "END") {
            if (upper(line.value()) != open.back()) return refuse("The calendar file is damaged.");
            open.pop_back();
            if (open.empty()) {
                layout.calendarEnd = line.begin;
                ended = true;
            } else if (open.size() == 1) {
                top.end = lines.after();
                if (topOwn && isItem(topKind)) {
                    if (layout.own.size() >= kMaxOwnItems) {
                        refuse("The calendar file holds more than " + std::to_string(kMaxOwnItems) +
                               " items of Plenvio's own.");
                        layout.tooManyOwn = true;
                        return layout;
                    }
                    layout.own.push_back(std::move(top));
                } else if (topKind == "VTIMEZONE") {
                    layout.timeZones.push_back(std::move(top));
                }
            }
            continue;
        }
        if (open.size() == 2) {
            if (line.name == kOwnProperty) topOwn = true;
            if (line.name == "TZID" && topKind == "VTIMEZONE") top.id = line.value();
        }
    }
    if (!ended) return refuse("The calendar file ends before the end of its calendar.");
    return layout;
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
