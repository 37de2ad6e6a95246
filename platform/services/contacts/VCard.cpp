#include "platform/services/contacts/VCard.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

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

// Logical lines: a line break followed by a space or a tab continues the line.
std::vector<std::string> unfold(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    std::size_t i = 0;
    while (i <= text.size()) {
        std::size_t end = text.find('\n', i);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(i, end - i);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            current.append(line.substr(1));
        } else {
            if (!current.empty()) lines.push_back(std::move(current));
            current = std::string(line);
        }
        i = end + 1;
    }
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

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

std::vector<std::uint8_t> base64(const std::string& data) {
    std::string clean;
    for (char c : data)
        if (!std::isspace(static_cast<unsigned char>(c))) clean += c;
    gsize length = 0;
    guchar* bytes = g_base64_decode(clean.c_str(), &length);
    std::vector<std::uint8_t> out(bytes, bytes + length);
    g_free(bytes);
    return out;
}

bool hasParam(const Line& line, const std::string& key, const std::string& value) {
    auto [from, to] = line.params.equal_range(key);
    for (auto it = from; it != to; ++it)
        for (const auto& v : components(it->second, ','))
            if (upper(v) == value) return true;
    return false;
}

std::vector<std::uint8_t> photo(const Line& line) {
    if (hasParam(line, "ENCODING", "B") || hasParam(line, "ENCODING", "BASE64")) return base64(line.value);
    // vCard 4: "data:image/png;base64,...."
    const std::string& v = line.value;
    if (v.rfind("data:", 0) == 0) {
        auto comma = v.find(',');
        if (comma != std::string::npos && v.substr(0, comma).find(";base64") != std::string::npos)
            return base64(v.substr(comma + 1));
    }
    return {};
}

}  // namespace

VCardResult parseVCards(std::string_view input) {
    VCardResult result;
    std::optional<Contact> card;
    std::string formatted;
    int number = 0;
    for (const auto& raw : unfold(input)) {
        auto line = split(raw);
        if (!line) {
            if (card) result.problems.push_back("Card " + std::to_string(number) + ": a line without a value was skipped.");
            continue;
        }
        if (line->name == "BEGIN" && upper(line->value) == "VCARD") {
            if (card) result.problems.push_back("Card " + std::to_string(number) + " has no end.");
            card = Contact{};
            formatted.clear();
            ++number;
            continue;
        }
        if (!card) continue;
        if (line->name == "END" && upper(line->value) == "VCARD") {
            // A card with only a formatted name keeps it as the given name.
            if (card->givenName.empty() && card->familyName.empty() && card->organizationName.empty())
                card->givenName = formatted;
            result.contacts.push_back(std::move(*card));
            card.reset();
        } else if (line->name == "UID") {
            card->identifier = text(line->value);
        } else if (line->name == "N") {
            auto n = components(line->value, ';');
            n.resize(5);
            card->familyName = n[0];
            card->givenName = n[1];
            card->middleName = n[2];
        } else if (line->name == "FN") {
            formatted = text(line->value);
        } else if (line->name == "ORG") {
            card->organizationName = components(line->value, ';').front();
        } else if (line->name == "EMAIL") {
            std::string address = text(line->value);
            if (!address.empty()) card->emailAddresses.push_back(address);
        } else if (line->name == "PHOTO") {
            card->imageData = photo(*line);
        }
    }
    if (card) result.problems.push_back("Card " + std::to_string(number) + " has no end.");
    return result;
}

}  // namespace platform::services
