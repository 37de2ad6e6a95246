#pragma once
// printf-style formatting without varargs: the arguments are collected into FormatArg values,
// so a format string from outside (a localised text) can never read past the arguments or
// reinterpret one as another type.
//
// Conversions: %@ (text or any object's description), %d %i %u %x %X %o %c, %f %F %e %E %g %G,
// %s, %%; flags - + space 0 #; width and precision (digits or *); length modifiers hh h l ll
// q z j t L are accepted and only matter for the unsigned conversions of negative values
// (%x of -1 is ffffffff, %lx is ffffffffffffffff); positional %1$@.
// Widths and precisions of texts count UTF-16 units, as the platform's formats do.
// Mismatches print something sane: a missing argument prints nothing; a number under %@ or
// %s prints the number; a text under a number conversion prints nothing; a double under an
// integer conversion prints its integral part; an integer under a float conversion prints it
// as a double. An unknown conversion is copied as it stands.
#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <array>

namespace platform {

template <class T>
concept Describable = requires(const T& t) {
    { t.description() } -> std::convertible_to<std::string>;
};

class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Double, Text };

    template <std::signed_integral T>
    FormatArg(T v) : kind_(Kind::Signed), i_(v) {}
    template <std::unsigned_integral T>
        requires(!std::same_as<T, bool>)
    FormatArg(T v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(bool v) : kind_(Kind::Signed), i_(v ? 1 : 0) {}
    FormatArg(char v) : kind_(Kind::Signed), i_(static_cast<unsigned char>(v)) {}
    FormatArg(double v) : kind_(Kind::Double), d_(v) {}
    FormatArg(float v) : kind_(Kind::Double), d_(v) {}
    FormatArg(const char* s) : kind_(Kind::Text), s_(s ? s : "(null)") {}
    FormatArg(std::string s) : kind_(Kind::Text), s_(std::move(s)) {}
    FormatArg(std::string_view s) : kind_(Kind::Text), s_(s) {}
    template <Describable T>
    FormatArg(const T& object) : kind_(Kind::Text), s_(object.description()) {}
    template <Describable T>
    FormatArg(const std::shared_ptr<T>& object)
        : kind_(Kind::Text), s_(object ? std::string(object->description()) : "(null)") {}

    Kind kind() const { return kind_; }
    long long asSigned() const { return i_; }
    unsigned long long asUnsigned() const { return u_; }
    double asDouble() const { return d_; }
    const std::string& asText() const { return s_; }

private:
    Kind kind_;
    union {
        long long i_;
        unsigned long long u_;
        double d_;
    };
    std::string s_;
};

std::string formatArgs(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string format(std::string_view fmt, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return formatArgs(fmt, {});
    } else {
        const std::array<FormatArg, sizeof...(Args)> collected{FormatArg(args)...};
        return formatArgs(fmt, collected);
    }
}

}  // namespace platform
