/*
 * Splits an absolute URL into parts once, while parsing, and answers later questions from the
 * recorded positions. URL::parse walks the text from left to right, checks each part against the
 * characters it may hold, and stores byte offsets into the URL's own copy of the text. The
 * accessors cut out those spans and, where they promise plain text, remove the escapes only then,
 * so an escaped delimiter cannot shift a boundary. fileURL builds an escaped text and sends it
 * through the same parser.
 */
#include "platform/foundation/text/URL.h"

#include "platform/foundation/text/CharacterSet.h"
#include "platform/foundation/text/PercentCoding.h"
#include "platform/foundation/text/Strings.h"

namespace platform {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isHex(char c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) {
    return isAlpha(c) || isAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }

// Selects the character set in allowedIn. The scheme, the port and a bracketed host are checked by
// their own code in this file.
enum class Part { UserInfo, Host, Path, Query, Fragment };

// Whether `c` may stand unescaped in the part ("%" is checked by the caller).
bool allowedIn(char c, Part part) {
    // These are accepted in every part; the switch adds the extras. A host gets none, so a ":"
    // there can only introduce the port.
    if (isUnreserved(c) || isSubDelim(c)) return true;
    switch (part) {
    case Part::UserInfo: return c == ':';
    case Part::Host: return false;
    case Part::Path: return c == ':' || c == '@' || c == '/' || std::string_view("^|`{}").find(c) != std::string_view::npos;
    case Part::Query:
    case Part::Fragment:
        return c == ':' || c == '@' || c == '/' || c == '?' ||
               std::string_view("^|`{}[]").find(c) != std::string_view::npos;
    }
    return false;
}

// Checks the half-open range [begin, end). An escape must fit wholly inside it, so a "%4" at the
// end of a host fails instead of borrowing a character from the path. An empty range is valid.
bool validPart(std::string_view text, std::size_t begin, std::size_t end, Part part) {
    for (std::size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= end || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
        } else if (!allowedIn(c, part)) {
            return false;
        }
    }
    return true;
}

// Takes the text with its brackets and needs at least one character between them, so "[]" fails. A
// zone suffix fails too, because "%" is not accepted here.
bool validIPLiteral(std::string_view s) {
    if (s.size() < 3 || s.front() != '[' || s.back() != ']') return false;
    for (std::size_t i = 1; i + 1 < s.size(); ++i)
        if (!isHex(s[i]) && s[i] != ':' && s[i] != '.') return false;
    return true;
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
    URL url;
    // The spans are offsets into this copy, not pointers, so they stay right when the URL is
    // copied or moved.
    url.text_ = std::string(text);
    const std::string& s = url.text_;

    // scheme ":"
    if (s.empty() || !isAlpha(s[0])) return std::nullopt;
    std::size_t i = 1;
    while (i < s.size() && (isAlpha(s[i]) || isAsciiDigit(s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.')) ++i;
    // Text without a scheme stops here: in "a/b:c" the scan ends at "/", which is not the required
    // ":".
    if (i >= s.size() || s[i] != ':') return std::nullopt;
    url.scheme_ = {0, i, true};
    ++i;

    // "//" authority
    if (s.compare(i, 2, "//") == 0) {
        i += 2;
        std::size_t end = s.find_first_of("/?#", i);
        if (end == std::string::npos) end = s.size();
        std::size_t hostBegin = i;
        // The last "@" ends the user info. An earlier one then lies inside the checked range and
        // is refused, so "a@b@h" fails.
        const std::size_t at = s.rfind('@', end - 1);
        if (at != std::string::npos && at >= i && end > i) {
            if (!validPart(s, i, at, Part::UserInfo)) return std::nullopt;
            const std::size_t colon = s.find(':', i);
            // Only the text before the first ":" is recorded: "u:p@h" gives the user "u". Without
            // a colon, find returns npos, which is larger than `at`, so the span runs up to the
            // "@".
            url.user_ = {i, colon < at ? colon : at, true};
            hostBegin = at + 1;
        }
        std::size_t hostEnd;
        // A bracketed address contains colons itself, so its end is the "]"; in "[::1]:8080" the
        // port search must start after that.
        if (hostBegin < end && s[hostBegin] == '[') {
            const std::size_t close = s.find(']', hostBegin);
            if (close == std::string::npos || close >= end) return std::nullopt;
            if (!validIPLiteral(std::string_view(s).substr(hostBegin, close + 1 - hostBegin))) return std::nullopt;
            hostEnd = close + 1;
        } else {
            hostEnd = s.find(':', hostBegin);
            if (hostEnd == std::string::npos || hostEnd > end) hostEnd = end;
            if (!validPart(s, hostBegin, hostEnd, Part::Host)) return std::nullopt;
        }
        url.host_ = {hostBegin, hostEnd, true};
        if (hostEnd < end) {
            // Can only fail after a bracketed host, as in "[::1]x"; the other branch ends at a ":"
            // or at the end of the authority.
            if (s[hostEnd] != ':') return std::nullopt;
            long port = 0;
            for (std::size_t k = hostEnd + 1; k < end; ++k) {
                if (!isAsciiDigit(s[k])) return std::nullopt;
                port = port * 10 + (s[k] - '0');
                // Testing after each digit keeps the value at 655359 or less before it is refused,
                // so a long run of digits cannot overflow.
                if (port > 65535) return std::nullopt;
            }
            // "h:" is accepted but leaves the port absent, so port() gives nothing.
            if (end > hostEnd + 1) {
                url.port_ = {hostEnd + 1, end, true};
                url.portNumber_ = static_cast<int>(port);
            }
        }
        i = end;
    }

    // path, "?" query, "#" fragment
    std::size_t pathEnd = s.find_first_of("?#", i);
    if (pathEnd == std::string::npos) pathEnd = s.size();
    if (!validPart(s, i, pathEnd, Part::Path)) return std::nullopt;
    url.path_ = {i, pathEnd, true};
    i = pathEnd;
    if (i < s.size() && s[i] == '?') {
        std::size_t queryEnd = s.find('#', i + 1);
        if (queryEnd == std::string::npos) queryEnd = s.size();
        if (!validPart(s, i + 1, queryEnd, Part::Query)) return std::nullopt;
        url.query_ = {i + 1, queryEnd, true};
        i = queryEnd;
    }
    if (i < s.size() && s[i] == '#') {
        // Runs to the end of the text; a second "#" is not an allowed character and makes the
        // parse fail.
        if (!validPart(s, i + 1, s.size(), Part::Fragment)) return std::nullopt;
        url.fragment_ = {i + 1, s.size(), true};
    }
    return url;
}

URL URL::fileURL(const std::filesystem::path& path, bool isDirectory) {
    std::error_code ec;
    // The error_code overload reports failure without throwing; the path is then used as given.
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) absolute = path;
    std::string encoded = percentEncode(absolute.lexically_normal().string(), CharacterSet::urlPathAllowed());
    if (encoded.empty() || encoded[0] != '/') encoded.insert(0, "/");
    if (isDirectory && encoded.back() != '/') encoded += '/';
    // Every character is escaped or allowed, so this parses.
    return *parse("file://" + encoded);
}

std::string URL::scheme() const { return part(scheme_); }

bool URL::hasScheme(std::string_view scheme) const {
    const std::string_view mine = std::string_view(text_).substr(scheme_.begin, scheme_.end - scheme_.begin);
    // Full case folding can equate non-ASCII text with ASCII letters, such as the Kelvin sign with
    // "k". A parsed scheme is ASCII, so requiring equal byte counts rules out such longer
    // spellings.
    return equalsIgnoringCase(mine, scheme) && mine.size() == scheme.size();
}

std::optional<std::string> URL::host() const {
    if (!host_.present) return std::nullopt;
    std::string raw = part(host_);
    if (!raw.empty() && raw.front() == '[') return raw.substr(1, raw.size() - 2);
    return percentDecode(raw).value_or(raw);
}

std::optional<std::string> URL::user() const {
    if (!user_.present) return std::nullopt;
    const std::string raw = part(user_);
    return percentDecode(raw).value_or(raw);
}

std::optional<int> URL::port() const {
    if (!port_.present) return std::nullopt;
    return portNumber_;
}

std::string URL::path() const {
    std::string decoded = percentDecode(part(path_)).value_or(std::string());
    // The size test spares the root: "/a/" gives "/a" while "/" stays. At most one slash is
    // removed.
    if (decoded.size() > 1 && decoded.back() == '/') decoded.pop_back();
    return decoded;
}

std::string URL::rawPath() const { return part(path_); }

std::optional<std::string> URL::query() const {
    if (!query_.present) return std::nullopt;
    return part(query_);
}

std::optional<std::string> URL::fragment() const {
    if (!fragment_.present) return std::nullopt;
    return part(fragment_);
}

std::vector<URL::QueryItem> URL::queryItems() const {
    std::vector<QueryItem> items;
    if (!query_.present) return items;
    // Splitting comes before decoding, so an escaped separator stays in its value: "q=a%26b" is
    // one item with the value "a&b".
    for (const std::string& piece : split(part(query_), "&")) {
        if (piece.empty()) continue;
        const std::size_t eq = piece.find('=');
        // Without "=", eq is npos and substr takes the whole piece as the name. Otherwise the
        // first "=" divides: "a=b=c" gives the value "b=c", and "a=" an empty value, distinct from
        // the missing one of "a".
        auto name = percentDecode(std::string_view(piece).substr(0, eq));
        if (!name) continue;
        QueryItem item{std::move(*name), std::nullopt};
        if (eq != std::string::npos) {
            auto value = percentDecode(std::string_view(piece).substr(eq + 1));
            if (!value) continue;
            item.value = std::move(*value);
        }
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace platform
