/*
 * Wraps an ICU code point set behind a shared pointer to const, so copying a set copies only the
 * pointer. Each way of making one builds an editable ICU set and hands it to Impl, which freezes
 * it and derives the ASCII bitmap from it, so the two agree. Set operations edit a thawed clone
 * and wrap it anew, leaving their operands as they were.
 */
#include "platform/foundation/text/CharacterSet.h"

#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <bitset>
#include <memory>

#include "platform/foundation/text/Utf8.h"

namespace platform {

// The ICU set answers everything; the bitmap answers ASCII without a call.
struct CharacterSet::Impl {
    icu::UnicodeSet set;
    std::bitset<128> ascii;

    explicit Impl(icu::UnicodeSet s) : set(std::move(s)) {
        set.freeze();  // read-only from here on, so it can be shared between threads
        for (UChar32 c = 0; c < 128; ++c) ascii[c] = set.contains(c);
    }
};

namespace {

CharacterSet::Impl* makeImpl(icu::UnicodeSet s) { return new CharacterSet::Impl(std::move(s)); }

// Takes an ICU pattern written in invariant ASCII characters, whose escapes ICU itself reads. A
// pattern that ICU rejects gives an empty set, not an error.
icu::UnicodeSet fromPattern(const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet s(icu::UnicodeString(pattern, -1, US_INV), status);
    if (U_FAILURE(status)) return {};
    return s;
}

icu::UnicodeSet asciiSet(std::string_view chars) {
    icu::UnicodeSet s;
    s.add(u'a', u'z').add(u'A', u'Z').add(u'0', u'9');
    // The characters must be ASCII: each byte is added as a code point of its own, without UTF-8
    // decoding.
    for (char c : chars) s.add(static_cast<UChar32>(c));
    return s;
}

// Copies of a frozen set stay frozen and ignore edits, so edits start from a thawed clone.
icu::UnicodeSet thawed(const icu::UnicodeSet& frozen) {
    std::unique_ptr<icu::UnicodeSet> copy(frozen.cloneAsThawed());
    return *copy;
}

}  // namespace

CharacterSet CharacterSet::fromCharacters(std::string_view text) {
    icu::UnicodeSet s;
    for (std::size_t i = 0; i < text.size();) {
        const auto cp = utf8::decode(text, i);
        s.add(static_cast<UChar32>(cp.value));
        i += cp.length;
    }
    return CharacterSet(std::shared_ptr<const Impl>(makeImpl(std::move(s))));
}

CharacterSet CharacterSet::fromRange(char32_t first, char32_t last) {
    icu::UnicodeSet s;
    // A reversed range, or one starting past U+10FFFF, leaves the set empty; the end is clipped,
    // so 0x10FFF0 to 0x20FFFF holds 16 code points. Both bounds are limited before the casts, as
    // UChar32 is signed.
    if (first <= last && first <= 0x10FFFF) s.add(static_cast<UChar32>(first), static_cast<UChar32>(std::min<char32_t>(last, 0x10FFFF)));
    return CharacterSet(std::shared_ptr<const Impl>(makeImpl(std::move(s))));
}

// Each accessor builds its set in a function-local static at the first call; C++ makes that
// initialisation thread-safe, and later calls return the same object.
#define PLATFORM_CHARSET(name, expr)                                                   \
    const CharacterSet& CharacterSet::name() {                                         \
        static const CharacterSet set(std::shared_ptr<const Impl>(makeImpl(expr)));    \
        return set;                                                                    \
    }

PLATFORM_CHARSET(whitespace, fromPattern("[\\p{Zs}\\u0009]"))
PLATFORM_CHARSET(whitespaceAndNewlines,
                 fromPattern("[\\p{Zs}\\u0009-\\u000D\\u0085\\u2028\\u2029]"))
PLATFORM_CHARSET(newlines, fromPattern("[\\u000A-\\u000D\\u0085\\u2028\\u2029]"))
PLATFORM_CHARSET(decimalDigits, fromPattern("[\\p{Nd}]"))
PLATFORM_CHARSET(alphanumerics, fromPattern("[\\p{L}\\p{M}\\p{N}]"))
PLATFORM_CHARSET(urlQueryAllowed, asciiSet("-._~!$&'()*+,;=:@/?"))
PLATFORM_CHARSET(urlFragmentAllowed, asciiSet("-._~!$&'()*+,;=:@/?"))
PLATFORM_CHARSET(urlPathAllowed, asciiSet("-._~!$&'()*+,=:@/"))
PLATFORM_CHARSET(urlHostAllowed, asciiSet("-._~!$&'()*+,;=:[]"))

#undef PLATFORM_CHARSET

bool CharacterSet::contains(char32_t c) const {
    if (c < 128) return impl_->ascii[c];
    return impl_->set.contains(static_cast<UChar32>(c));
}

CharacterSet CharacterSet::inverted() const {
    icu::UnicodeSet s = thawed(impl_->set);
    // Complements over all of U+0000 to U+10FFFF, so the inverse of an ASCII set holds every
    // non-ASCII code point.
    s.complement();
    return CharacterSet(std::shared_ptr<const Impl>(makeImpl(std::move(s))));
}

CharacterSet CharacterSet::united(const CharacterSet& other) const {
    icu::UnicodeSet s = thawed(impl_->set);
    s.addAll(other.impl_->set);
    return CharacterSet(std::shared_ptr<const Impl>(makeImpl(std::move(s))));
}

CharacterSet CharacterSet::subtracting(const CharacterSet& other) const {
    icu::UnicodeSet s = thawed(impl_->set);
    s.removeAll(other.impl_->set);
    return CharacterSet(std::shared_ptr<const Impl>(makeImpl(std::move(s))));
}

}  // namespace platform
