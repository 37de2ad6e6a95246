/*
 * Builds contacts from vCard text in three stages: feed() cuts the pieces into physical lines,
 * physicalLine() joins folded ones into a logical line, and logicalLine() splits that into name,
 * parameters and value and stores it in the open card. A logical line is complete only when the
 * next line does not continue it, so the last one waits in its buffer until finish(). That makes
 * finish() a required last call. Each buffer has a flag telling that it was cut at the length
 * limit, and the flag travels with the text so that a shortened line is not read as a whole one.
 */
#include "platform/services/contacts/VCard.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "platform/foundation/files/ImageLimits.h"

namespace platform::services {
namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct Line {
    std::string name;                               // upper case, without group
    std::multimap<std::string, std::string> params; // upper-case names; "TYPE" values as given
    std::string value;                              // raw (still escaped)
};

// Quotes are honoured twice, for the colon and for the semicolons, so in X;P="a:b;c":v the value
// is v and P is one parameter. The quotes stay in the part until its value is taken out below.
std::optional<Line> split(const std::string& raw) {
    // The value starts at the first colon outside a quoted parameter value.
    bool quoted = false;
    std::size_t colon = std::string::npos;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '"') quoted = !quoted;
        else if (raw[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    Line line;
    line.value = raw.substr(colon + 1);
    std::vector<std::string> parts;
    std::string part;
    quoted = false;
    for (char c : raw.substr(0, colon)) {
        if (c == '"') quoted = !quoted;
        if (c == ';' && !quoted) {
            parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(std::move(part));
    std::string name = parts[0];
    // Drops a group prefix: "item1.EMAIL" is handled as "EMAIL".
    if (auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);
    line.name = upper(name);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        auto eq = parts[i].find('=');
        // vCard 2.1 writes bare types ("PHOTO;JPEG;ENCODING=BASE64").
        std::string key = eq == std::string::npos ? "TYPE" : upper(parts[i].substr(0, eq));
        std::string value = eq == std::string::npos ? parts[i] : parts[i].substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        line.params.emplace(key, value);
    }
    return line;
}

// Splits a structured value at unescaped separators and unescapes each piece.
std::vector<std::string> components(const std::string& value, char separator) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            char n = value[++i];
            out.back() += (n == 'n' || n == 'N') ? '\n' : n;
        } else if (c == separator) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

std::string text(const std::string& value) {
    // ';' never separates a plain text value; only its escapes are undone.
    return components(value, '\0').front();
}

std::vector<std::uint8_t> base64(std::string_view data) {
    std::string clean;
    for (char c : data)
        if (!std::isspace(static_cast<unsigned char>(c))) clean += c;
    gsize length = 0;
    // GLib allocates the decoded buffer; it is copied into the vector and must be released with
    // g_free().
    guchar* bytes = g_base64_decode(clean.c_str(), &length);
    std::vector<std::uint8_t> out(bytes, bytes + length);
    g_free(bytes);
    return out;
}

// `key` and `value` must be given in upper case, since the stored names are and each piece is
// raised before comparing. One parameter may list several values, as in TYPE=HOME,WORK.
bool hasParam(const Line& line, const std::string& key, const std::string& value) {
    auto [from, to] = line.params.equal_range(key);
    for (auto it = from; it != to; ++it)
        for (const auto& v : components(it->second, ','))
            if (upper(v) == value) return true;
    return false;
}

// The photo's text: base64 after an encoding parameter, or a base64 "data:" URI (vCard 4).
std::optional<std::string_view> photoText(const Line& line) {
    if (hasParam(line, "ENCODING", "B") || hasParam(line, "ENCODING", "BASE64")) return std::string_view(line.value);
    const std::string& v = line.value;
    if (v.rfind("data:", 0) == 0) {
        auto comma = v.find(',');
        if (comma != std::string::npos && v.substr(0, comma).find(";base64") != std::string::npos)
            return std::string_view(v).substr(comma + 1);
    }
    return std::nullopt;
}

// Room on a line for what precedes a photo's text (name, parameters, a data URI's prefix).
constexpr std::size_t kLineSlack = 64 * 1024;

}  // namespace

VCardReader::VCardReader() {
    maxPhoto_ = ImageLimits::current().maxBytes;
    // Base64 writes 3 bytes as 4 letters, and the extra 4 covers the group lost by the integer
    // division. For a limit of 10 bytes this gives 3 * 4 + 4 = 16 letters, just what 10 bytes
    // need, before the slack.
    maxLine_ = maxPhoto_ / 3 * 4 + 4 + kLineSlack;
}

void VCardReader::append(std::string& to, std::string_view text, bool& cut) const {
    if (cut) return;
    // The inner min keeps the unsigned subtraction from wrapping below zero. With a limit of 100
    // and 90 bytes held, 20 more bytes leave 10 appended and the flag set; from then on further
    // text for that line is dropped, which bounds the memory.
    if (text.size() > maxLine_ - std::min(maxLine_, to.size())) {
        to.append(text.substr(0, maxLine_ - std::min(maxLine_, to.size())));
        cut = true;
        return;
    }
    to.append(text);
}

void VCardReader::feed(std::string_view piece) {
    while (!piece.empty()) {
        const std::size_t end = piece.find('\n');
        if (end == std::string_view::npos) {
            append(partial_, piece, partialCut_);
            return;
        }
        std::string_view line = piece.substr(0, end);
        piece.remove_prefix(end + 1);
        // A line lying wholly inside the piece is passed on without a copy. Otherwise its start
        // waits in partial_: "UID:a" followed by "b\n" yields "UID:ab".
        if (partial_.empty() && !partialCut_) {
            physicalLine(line);
        } else {
            append(partial_, line, partialCut_);
            std::string whole = std::move(partial_);
            partial_.clear();
            physicalLine(whole);
        }
        // Cleared only now, because physicalLine() reads the flag for the line it is given.
        partialCut_ = false;
    }
}

// Logical lines: a line break followed by a space or a tab continues the line.
void VCardReader::physicalLine(std::string_view line) {
    const bool cut = partialCut_;
    // Done on the joined line, so a CR and LF that fall into different pieces are still taken as
    // one line break.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
        append(logical_, line.substr(1), logicalCut_);
    } else {
        // A line that is no continuation proves the previous logical line complete, so that one is
        // handled before its buffer and flag are reused.
        if (!logical_.empty()) logicalLine();
        logical_.clear();
        logicalCut_ = false;
        append(logical_, line, logicalCut_);
    }
    // Merged last, so the cut of this physical line marks the logical line it belongs to and not
    // the one just handled.
    logicalCut_ = logicalCut_ || cut;
}

VCardResult VCardReader::finish() {
    // Text that does not end in a line break leaves its last line here, which may well be the END
    // of the last card.
    if (!partial_.empty() || partialCut_) {
        std::string last = std::move(partial_);
        partial_.clear();
        physicalLine(last);
        partialCut_ = false;
    }
    if (!logical_.empty()) logicalLine();
    logical_.clear();
    logicalCut_ = false;
    if (card_) result_.problems.push_back("Card " + std::to_string(number_) + " has no end.");
    card_.reset();
    // The result is moved out, so finish() is to be called once per reader.
    return std::move(result_);
}

void VCardReader::logicalLine() {
    // Split before the cut is looked at, so that the report can name the property.
    auto line = split(logical_);
    const std::string cardName = "Card " + std::to_string(number_);
    if (logicalCut_) {
        // Too long to be anything the store keeps: left out unread.
        if (card_)
            result_.problems.push_back(cardName + ": a " + (line ? line->name : std::string("line")) + " line longer than " +
                                       std::to_string(maxLine_) + " bytes was left out.");
        return;
    }
    if (!line) {
        if (card_) result_.problems.push_back(cardName + ": a line without a value was skipped.");
        return;
    }
    if (line->name == "BEGIN" && upper(line->value) == "VCARD") {
        // Cards do not nest: a BEGIN inside an open card discards the unfinished one. cardName was
        // made before the count goes up, so it names that earlier card.
        if (card_) result_.problems.push_back(cardName + " has no end.");
        card_ = Contact{};
        formatted_.clear();
        ++number_;
        return;
    }
    // Lines between cards are ignored without a report.
    if (!card_) return;
    Contact& card = *card_;
    if (line->name == "END" && upper(line->value) == "VCARD") {
        // A card with only a formatted name keeps it as the given name.
        if (card.givenName.empty() && card.familyName.empty() && card.organizationName.empty()) card.givenName = formatted_;
        card.formattedName = formatted_;
        result_.contacts.push_back(std::move(card));
        card_.reset();
    } else if (line->name == "UID") {
        card.identifier = text(line->value);
    } else if (line->name == "N") {
        auto n = components(line->value, ';');
        // Guarantees the indices below: "N:Doe" has a single piece, and the given and middle names
        // come out empty.
        n.resize(5);
        card.familyName = n[0];
        card.givenName = n[1];
        card.middleName = n[2];
    } else if (line->name == "FN") {
        formatted_ = text(line->value);
    } else if (line->name == "ORG") {
        card.organizationName = components(line->value, ';').front();
    } else if (line->name == "EMAIL") {
        std::string address = text(line->value);
        if (!address.empty()) card.emailAddresses.push_back(address);
    } else if (line->name == "PHOTO") {
        // The last PHOTO of a card decides: an earlier image is dropped even when the later one
        // cannot be used.
        card.imageData.clear();
        auto encoded = photoText(*line);
        if (!encoded) return;
        std::size_t letters = 0;
        for (char c : *encoded) letters += std::isspace(static_cast<unsigned char>(c)) ? 0 : 1;
        // The size is estimated from the letters before decoding, so an oversized photo costs no
        // decoding memory: 4000 letters count as 3000 bytes.
        std::vector<std::uint8_t> bytes = letters / 4 * 3 <= maxPhoto_ ? base64(*encoded) : std::vector<std::uint8_t>{};
        if (letters / 4 * 3 > maxPhoto_ || bytes.size() > maxPhoto_) {
            result_.problems.push_back(cardName + ": the photo is larger than " + std::to_string(maxPhoto_) +
                                       " bytes and was left out.");
            return;
        }
        card.imageData = std::move(bytes);
    }
}

VCardResult parseVCards(std::string_view input) {
    VCardReader reader;
    reader.feed(input);
    return reader.finish();
}

}  // namespace platform::services
