#pragma once
// An immutable set of Unicode code points, used for trimming, scanning and percent encoding.
// Copies share their contents; the predefined sets live for the whole process.
#include <memory>
#include <string_view>

namespace platform {

class CharacterSet {
public:
    // The code points of a UTF-8 text ("0123456789 \n").
    static CharacterSet fromCharacters(std::string_view utf8);
    // Every code point in [first, last].
    static CharacterSet fromRange(char32_t first, char32_t last);

    // Horizontal white space: the space separators (Zs) and tab.
    static const CharacterSet& whitespace();
    // White space plus the line breaks U+000A-U+000D, U+0085, U+2028, U+2029.
    static const CharacterSet& whitespaceAndNewlines();
    static const CharacterSet& newlines();
    // Unicode decimal digits (Nd).
    static const CharacterSet& decimalDigits();
    // Unicode letters, marks and numbers.
    static const CharacterSet& alphanumerics();
    // What may stand unescaped in each part of a URL (ASCII only).
    static const CharacterSet& urlQueryAllowed();     // alnum and -._~!$&'()*+,;=:@/?
    static const CharacterSet& urlFragmentAllowed();  // the same as the query's
    static const CharacterSet& urlPathAllowed();      // alnum and -._~!$&'()*+,=:@/
    static const CharacterSet& urlHostAllowed();      // alnum and -._~!$&'()*+,;=:[]

    bool contains(char32_t c) const;
    CharacterSet inverted() const;
    CharacterSet united(const CharacterSet& other) const;
    CharacterSet subtracting(const CharacterSet& other) const;

    struct Impl;

private:
    explicit CharacterSet(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<const Impl> impl_;
};

}  // namespace platform
