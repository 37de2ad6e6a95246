#pragma once
// A strict reader of the exchange document's JSON text that reads in place: its caller walks the
// document value by value, builds only the values it keeps and passes over the rest without
// making anything of them (no strings, no numbers, no containers).
//
// It takes exactly the texts nlohmann-json's parser takes (RFC 8259: a UTF-8 byte-order mark
// before the document skipped, strings of well-formed UTF-8 without control characters, escapes
// and surrogate pairs checked, nothing but white space after the document, where a NUL byte ends
// the text as it ends it for that parser), and builds each value as that parser builds it: a
// number without fraction or exponent is an unsigned integer, or a signed one when negative, while
// it fits in 64 bits, and a double otherwise, read as strtod reads it in the "C" locale; a member
// named twice keeps its last value.
//
// A value read whole is measured as it goes: what its arrays, objects and the values in them take
// beside the bytes of its texts (which take their length, at most the text once). A measure past
// its bound stops the reading (TooLarge) before more is built, so what is kept stays within a few
// times its text or is refused; passing over a value with a measure measures it the same way
// without building anything, so a caller can refuse a document before any of it is held.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/LntJson.h"

class LntJsonReader {
public:
    // Thrown at the first byte that is no JSON, with its place in the text.
    struct NotJson {
        std::size_t at = 0;
    };
    // Thrown when a measure passes its bound.
    struct TooLarge {};

    // What the values read whole under it take, and the most they may.
    struct Measure {
        std::uint64_t bytes = 0;
        std::uint64_t bound = std::numeric_limits<std::uint64_t>::max();
        void add(std::uint64_t n) {
            bytes += n;
            if (bytes > bound) throw TooLarge{};
        }
    };
    // What each part of a value takes: the value itself, the container or string it holds (one
    // allocation with its bookkeeping), and an object's member beside its value (a node of the map
    // with its name).
    static constexpr std::uint64_t kAllocation = 16;
    static constexpr std::uint64_t kValueBytes = sizeof(lntjson::Json);
    static constexpr std::uint64_t kArrayBytes = sizeof(lntjson::Json::array_t) + kAllocation;
    static constexpr std::uint64_t kObjectBytes = sizeof(lntjson::Json::object_t) + kAllocation;
    static constexpr std::uint64_t kStringBytes = sizeof(lntjson::Json::string_t) + kAllocation;
    static constexpr std::uint64_t kMemberBytes = 4 * sizeof(void*) + sizeof(std::string) + kAllocation;

    // The first byte from `from` on that a string does not hold as it is (a quote, a backslash, a
    // control character or a byte past ASCII), or `end`.
    static const char* plainRun(const char* from, const char* end);

    // Reads `text` from `from` on; `look` is called every few thousand values (it may throw to stop
    // the reading).
    LntJsonReader(std::string_view text, std::size_t from, std::function<void()> look = {});

    std::size_t position() const { return static_cast<std::size_t>(p_ - begin_); }
    // A UTF-8 byte-order mark at the reader's place is passed (the text's start, as a parser
    // skips it); the first bytes of one alone are no JSON.
    void skipByteOrderMark();
    // The first byte of the next value, white space passed: '{', '[', '"', 't', 'f', 'n', '-' or a
    // digit; NotJson where no value starts.
    char next();
    // Enters the object or array next() answered; measured as a value of its kind.
    void enter(Measure* measure = nullptr);
    // The next member of the object entered, its ':' taken: false at its end. `key` holds its name,
    // escapes read, until the next name or string is read. (A member kept takes kMemberBytes
    // beside its value: its caller measures it.)
    bool member(std::string_view& key);
    // Whether the array entered has another element; false at its end.
    bool element();
    // Passes over the next value, measuring it when a measure is given.
    void skip(Measure* measure = nullptr);
    // The next value, built and measured.
    lntjson::Json build(Measure* measure = nullptr);
    // The next value, a string: its text, escapes read, measured as build() measures it (valid
    // until the next string is read).
    std::string_view string(Measure* measure = nullptr);
    // Only white space remains (or a NUL byte, which ends the text).
    void end();

private:
    [[noreturn]] void fail() const;
    void spaces();
    void tick();
    // A member's name and its ':': where it stands in the text when it has no escapes, else
    // read into `scratch_`.
    std::string_view readName();
    void passName();
    template <bool kDecode>
    void scanString(std::string* out);
    template <bool kDecode>
    void escape(std::string* out);
    template <bool kDecode>
    void multiByte(std::string* out);
    unsigned hexQuad();
    template <bool kBuild>
    void scanNumber(lntjson::Json* out);
    void literal(std::string_view word);
    template <bool kBuild>
    void value(lntjson::Json* out, Measure* measure);

    const char* begin_;
    const char* p_;
    const char* end_;
    std::function<void()> look_;
    std::uint64_t values_ = 0;
    bool fresh_ = false;  // a container was just entered: no ',' before its first item
    std::string scratch_;  // a name or string with escapes, read
    std::vector<lntjson::Json*> stack_;  // the containers open in value()
    std::vector<bool> objects_;  // whether each open container is an object
};
