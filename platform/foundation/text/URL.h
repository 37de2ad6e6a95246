#pragma once
// An absolute URL in RFC 3986 shape: scheme ":" ["//" authority] path ["?" query] ["#" fragment].
// Parsing refuses what is not a URL: no scheme, a blank, a control or non-ASCII character,
// a "%" not followed by two hex digits, characters that must be escaped ('"' '<' '>' '\'),
// a bad port. The path, query and fragment also accept ^ | ` { } unescaped (and the query and
// fragment [ ]), as browsers do, since the application's own links carry search texts.
// The text is kept as given; parts are views of it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class URL {
public:
    static std::optional<URL> parse(std::string_view text);
    // "file://" + the absolute, escaped path; a directory gets a trailing "/".
    static URL fileURL(const std::filesystem::path& path, bool isDirectory = false);

    const std::string& absoluteString() const { return text_; }
    std::string scheme() const;  // as written
    // Scheme comparison ignoring ASCII case.
    bool hasScheme(std::string_view scheme) const;
    bool isFileURL() const { return hasScheme("file"); }

    // Authority parts; nothing when the URL has no authority ("mailto:a@b").
    std::optional<std::string> host() const;  // escapes removed
    std::optional<std::string> user() const;  // escapes removed
    std::optional<int> port() const;

    // The path with escapes removed and without a trailing "/" (except the root "/"); empty
    // when the escapes do not decode to UTF-8.
    std::string path() const;
    std::string rawPath() const;  // as written
    // Query and fragment as written (escaped); nothing when absent.
    std::optional<std::string> query() const;
    std::optional<std::string> fragment() const;

    struct QueryItem {
        std::string name;
        std::optional<std::string> value;  // nothing for "a" in "?a&b=1"
        bool operator==(const QueryItem&) const = default;
    };
    // "&"-separated items, names and values with escapes removed ("+" stays "+"). Items that do
    // not decode are left out.
    std::vector<QueryItem> queryItems() const;

    bool operator==(const URL& other) const { return text_ == other.text_; }

private:
    struct Span {
        std::size_t begin = 0, end = 0;
        bool present = false;
    };
    std::string part(const Span& s) const { return text_.substr(s.begin, s.end - s.begin); }

    std::string text_;
    Span scheme_, user_, host_, port_, path_, query_, fragment_;
    int portNumber_ = -1;
};

}  // namespace platform
