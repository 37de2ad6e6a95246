#include "platform/graphics/PdfNumbers.h"

#include <dlfcn.h>
#include <langinfo.h>
#include <locale.h>

#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>

namespace platform::gfx {

namespace {

constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The last `count` decimal digits of v (leading zeros kept), written to end at `end`.
void putDigits(uint64_t v, char* end, int count) {
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, &kDigitPairs[static_cast<size_t>(2 * (v % 100))], 2);
        v /= 100;
    }
    if (count == 1) *--end = static_cast<char>('0' + v % 10);
}

}  // namespace

int formatFixed(double value, int precision, char* out) {
    if (!std::isfinite(value) || precision < 0 || precision > 18) return -1;
    const double a = std::fabs(value);
    if (a >= 1e15) return -1;
    static constexpr uint64_t kTens[19] = {1,
                                           10,
                                           100,
                                           1000,
                                           10000,
                                           100000,
                                           1000000,
                                           10000000,
                                           100000000,
                                           1000000000,
                                           10000000000ULL,
                                           100000000000ULL,
                                           1000000000000ULL,
                                           10000000000000ULL,
                                           100000000000000ULL,
                                           1000000000000000ULL,
                                           10000000000000000ULL,
                                           100000000000000000ULL,
                                           1000000000000000000ULL};
    // The whole part and the fraction of a are exact doubles; the fraction is m × 2^-s
    // exactly (m below 2^53), so its digits are m × 10^precision (below 2^113) shifted right
    // by s, rounded half to even on the whole number's last digit.
    auto whole = static_cast<uint64_t>(static_cast<int64_t>(a));
    const double fraction = a - static_cast<double>(whole);
    const uint64_t ten = kTens[precision];
    uint64_t part = 0;
    if (fraction != 0) {
        // fraction = m × 2^-s, read from its bits (a subnormal one has no leading 1).
        const auto bits = std::bit_cast<uint64_t>(fraction);
        const auto field = static_cast<int>(bits >> 52);
        const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (field != 0 ? uint64_t{1} << 52 : 0);
        const int s = 1075 - (field != 0 ? field : 1);  // at least 53: the fraction is below 1
        if (s < 120) {
            const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * ten;
            part = static_cast<uint64_t>(scaled >> s);
            const unsigned __int128 rest = scaled - (static_cast<unsigned __int128>(part) << s);
            const unsigned __int128 half = static_cast<unsigned __int128>(1) << (s - 1);
            const uint64_t last = precision == 0 ? whole : part;
            if (rest > half || (rest == half && (last & 1) != 0)) ++part;
        }
        if (part == ten) {
            part = 0;
            ++whole;
        }
    }
    char* p = out;
    if (std::signbit(value)) *p++ = '-';
    int wholeDigits = 1;
    while (wholeDigits < 16 && whole >= kTens[wholeDigits]) ++wholeDigits;
    p += wholeDigits;
    putDigits(whole, p, wholeDigits);
    if (precision > 0) {
        *p++ = '.';
        p += precision;
        putDigits(part, p, precision);
    }
    return static_cast<int>(p - out);
}

bool pdfNumbersLinked() { return true; }

namespace {

// Whether numbers print in the C form now: what the printer writes is exactly glibc's then.
bool cFormNow() { return std::fegetround() == FE_TONEAREST && std::strcmp(nl_langinfo(RADIXCHAR), ".") == 0; }

// The C library's own localeconv, behind the one below.
struct lconv* libraryLocaleconv() {
    static const auto real = reinterpret_cast<struct lconv* (*)()>(dlsym(RTLD_NEXT, "localeconv"));
    return real();
}

struct Scope {
    int depth = 0;
    bool cForm = false;
    struct lconv conventions {};
};
thread_local Scope scope;

// The precision of a format that is exactly "%f", "%.Nf" or "%.*f" (taken from the
// arguments), else -2; -1 stands for "*".
int fixedFormatPrecision(const char* format) {
    if (format[0] != '%') return -2;
    if (format[1] == 'f' && format[2] == '\0') return 6;
    if (format[1] != '.') return -2;
    if (format[2] == '*') return format[3] == 'f' && format[4] == '\0' ? -1 : -2;
    int precision = 0, i = 2;
    for (; format[i] >= '0' && format[i] <= '9' && i < 4; ++i) precision = precision * 10 + (format[i] - '0');
    if (i == 2 || format[i] != 'f' || format[i + 1] != '\0') return -2;
    return precision;
}

}  // namespace

PdfNumberScope::PdfNumberScope() {
    if (scope.depth++ > 0) return;
    scope.cForm = cFormNow();
    scope.conventions = *libraryLocaleconv();
}

PdfNumberScope::~PdfNumberScope() { --scope.depth; }

}  // namespace platform::gfx

// The C library's localeconv, which fills its answer anew at every call: inside a
// PdfNumberScope the copy taken when it began (the locale does not change while cairo writes).
extern "C" struct lconv* localeconv() noexcept {
    using platform::gfx::scope;
    if (scope.depth > 0) return &scope.conventions;
    return platform::gfx::libraryLocaleconv();
}

extern "C" int __vsnprintf_chk(char* __restrict s, size_t maxlen, int flag, size_t slen,
                               const char* __restrict format, va_list ap) noexcept;

// glibc's fortified snprintf, which the C library's callers (cairo among them) reach. The
// formats above are printed here when the result is exact and the process prints numbers the
// C way (round to nearest, '.' as decimal point); all else goes on to glibc.
extern "C" int __snprintf_chk(char* __restrict s, size_t maxlen, int flag, size_t slen,
                              const char* __restrict format, ...) noexcept {
    va_list ap;
    va_start(ap, format);
    int precision = platform::gfx::fixedFormatPrecision(format);
    using platform::gfx::scope;
    if (precision != -2 && slen >= maxlen && (scope.depth > 0 ? scope.cForm : platform::gfx::cFormNow())) {
        va_list args;
        va_copy(args, ap);
        if (precision == -1) {
            precision = va_arg(args, int);
            if (precision < 0) precision = 6;  // as C takes a negative "*"
        }
        const double value = va_arg(args, double);
        va_end(args);
        char text[48];
        const int n = platform::gfx::formatFixed(value, precision, text);
        if (n >= 0) {
            va_end(ap);
            if (maxlen > 0) {
                const size_t kept = static_cast<size_t>(n) < maxlen ? static_cast<size_t>(n) : maxlen - 1;
                std::memcpy(s, text, kept);
                s[kept] = '\0';
            }
            return n;
        }
    }
    const int n = __vsnprintf_chk(s, maxlen, flag, slen, format, ap);
    va_end(ap);
    return n;
}
