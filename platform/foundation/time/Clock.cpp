/*
 * Supplies the current time as seconds since 1970, either from the system clock or from a pinned
 * instant held in two process-wide atomics. now() looks at the flag gSettable and reads gInstant
 * when it is up; set() is the one place that raises the flag, and advance() and
 * initFromEnvironment() go through it. The first set() also registers a reset hook that puts the
 * real clock back. parseInstant() takes plain seconds or ISO-8601 text, whose fields are checked
 * before timegm() turns them into UTC seconds.
 */
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/log/Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <ctime>

#include "platform/foundation/runtime/Reset.h"

namespace platform {
namespace {

std::atomic<bool> gSettable{false};
std::atomic<double> gInstant{0.0};

void ensureResetRegistered() {
    static const bool registered = [] {
        registerReset("platform.Clock", [] { Clock::useRealClock(); });
        return true;
    }();
    (void)registered;
}

double realNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Returns false when the range runs past the end of the text, so callers may ask about positions a
// short input does not have.
bool allDigits(const std::string& s, size_t from, size_t count) {
    if (from + count > s.size()) return false;
    for (size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Expects a range that allDigits() has accepted. The callers here read two or four digits, so the
// int cannot overflow.
int number(const std::string& s, size_t from, size_t count) {
    int v = 0;
    for (size_t i = from; i < from + count; ++i) v = v * 10 + (s[i] - '0');
    return v;
}

std::optional<double> parseIso(const std::string& s) {
    // YYYY-MM-DD[THH:MM[:SS[.fraction]]][Z|+HH[:MM]|-HH[:MM]]
    if (!allDigits(s, 0, 4) || s.size() < 10 || s[4] != '-' || !allDigits(s, 5, 2) || s[7] != '-' ||
        !allDigits(s, 8, 2))
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = number(s, 0, 4) - 1900;
    tm.tm_mon = number(s, 5, 2) - 1;
    tm.tm_mday = number(s, 8, 2);
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1) return std::nullopt;
    // A day past the month's end would roll into the next month (timegm normalises).
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = tm.tm_year + 1900;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // In 2024 February allows 28 + 1 = 29 days, so 2024-02-30 is refused; in 2023 the 29th is
    // refused already.
    if (tm.tm_mday > kDays[tm.tm_mon] + (tm.tm_mon == 1 && leap ? 1 : 0)) return std::nullopt;
    size_t pos = 10;
    double fraction = 0;
    if (pos < s.size() && (s[pos] == 'T' || s[pos] == ' ')) {
        if (!allDigits(s, pos + 1, 2) || pos + 3 >= s.size() || s[pos + 3] != ':' || !allDigits(s, pos + 4, 2))
            return std::nullopt;
        tm.tm_hour = number(s, pos + 1, 2);
        tm.tm_min = number(s, pos + 4, 2);
        pos += 6;
        if (pos < s.size() && s[pos] == ':') {
            if (!allDigits(s, pos + 1, 2)) return std::nullopt;
            tm.tm_sec = number(s, pos + 1, 2);
            pos += 3;
            if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
                size_t start = ++pos;
                // Each digit weighs a tenth of the one before it: .250 adds 2 * 0.1, then 5 *
                // 0.01, then 0, giving 0.25.
                double scale = 0.1;
                while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                    fraction += (s[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                }
                if (pos == start) return std::nullopt;
            }
        }
        // Second 60 passes as a leap second; timegm() carries it into the next minute.
        if (tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 60) return std::nullopt;
    }
    long offset = 0;
    if (pos < s.size()) {
        if (s[pos] == 'Z' && pos + 1 == s.size()) {
            pos += 1;
        } else if ((s[pos] == '+' || s[pos] == '-') && allDigits(s, pos + 1, 2)) {
            int sign = s[pos] == '-' ? -1 : 1;
            int hours = number(s, pos + 1, 2);
            int minutes = 0;
            pos += 3;
            // The colon and the minutes are optional: +02, +0200 and +02:00 all give 7200 seconds.
            if (pos < s.size() && s[pos] == ':') ++pos;
            if (pos < s.size()) {
                if (!allDigits(s, pos, 2)) return std::nullopt;
                minutes = number(s, pos, 2);
                pos += 2;
            }
            if (hours > 23 || minutes > 59) return std::nullopt;
            offset = sign * (hours * 3600L + minutes * 60L);
        } else {
            return std::nullopt;
        }
    }
    if (pos != s.size()) return std::nullopt;
    std::time_t t = timegm(&tm);
    // A zone ahead of UTC has a positive offset, which is subtracted: 2024-03-01T09:30+02:00 is
    // 1709285400 - 7200 = 1709278200, or 07:30 UTC.
    return static_cast<double>(t) - static_cast<double>(offset) + fraction;
}

}  // namespace

double Clock::now() {
    if (gSettable.load(std::memory_order_acquire)) return gInstant.load(std::memory_order_acquire);
    return realNow();
}

void Clock::set(double instant) {
    ensureResetRegistered();
    // The instant is stored before the flag. A thread that sees the flag raised through the
    // acquire load in now() then also sees this instant, not the value from before.
    gInstant.store(instant, std::memory_order_release);
    gSettable.store(true, std::memory_order_release);
}

void Clock::advance(double seconds) {
    set(now() + seconds);
}

void Clock::useRealClock() {
    gSettable.store(false, std::memory_order_release);
}

bool Clock::isSettable() {
    return gSettable.load(std::memory_order_acquire);
}

bool Clock::initFromEnvironment() {
    const char* value = std::getenv("PLENVIO_NOW");
    if (value == nullptr || *value == '\0') return false;
    auto instant = parseInstant(value);
    if (!instant) {
        log::warning("PLENVIO_NOW=" + log::quoted(value) + " is not an instant; using the real clock");
        return false;
    }
    set(*instant);
    return true;
}

std::optional<double> Clock::parseInstant(const std::string& text) {
    if (text.empty()) return std::nullopt;
    if (text.size() > 4 && text[4] == '-') return parseIso(text);
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // strtod also accepts inf and nan, and it stops without complaint at trailing text as in 12x;
    // both cases are refused here.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace platform
