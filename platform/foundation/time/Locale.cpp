/*
 * Holds the process's current locale and time zone behind one mutex, with a generation counter
 * that tells per-thread ICU caches when to drop their objects. state() creates both values from
 * the environment on first use and registers the hook that restores them on reset. Setters work
 * out the new identifier before taking the lock, then store it and bump the counter under the
 * lock. The functions that read the environment must not call state(), since they run while it is
 * being initialised.
 */
#include "platform/foundation/time/Locale.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <unicode/timezone.h>
#include <unicode/uloc.h>

#include "platform/foundation/time/IcuCache.h"
#include "platform/foundation/runtime/Reset.h"

namespace platform {
namespace {

constexpr const char* kUnknownZone = "Etc/Unknown";

struct State {
    std::mutex mutex;
    std::string locale;
    std::string zone;
};

// Starts at 1 while a PerThreadCache starts at 0, so a new cache picks up the real number on its
// first use.
std::atomic<std::uint64_t> generation{1};

std::string canonicalLocale(std::string_view identifier) {
    std::string id(identifier);
    char buffer[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t length = uloc_canonicalize(id.c_str(), buffer, sizeof buffer, &status);
    // When ICU cannot produce a canonical form that fits the buffer, the identifier is kept as it
    // was given.
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0) return id;
    return std::string(buffer, static_cast<std::size_t>(length));
}

bool isPosixDefault(std::string_view value) {
    // The encoding and modifier are cut off first, so C.UTF-8 counts as C; an empty variable
    // counts as unset too.
    const std::string_view base = value.substr(0, value.find_first_of(".@"));
    return base.empty() || base == "C" || base == "POSIX";
}

std::unique_ptr<icu::TimeZone> makeZone(std::string_view identifier) {
    auto zone = std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu_support::toUnicode(identifier)));
    if (!zone) return nullptr;
    icu::UnicodeString id;
    zone->getID(id);
    if (id == icu::UnicodeString(kUnknownZone)) return nullptr;
    return zone;
}

State& state() {
    static State* instance = [] {
        // Never deleted, so the state stays usable for code that runs while the process shuts
        // down.
        auto* s = new State;
        s->locale = localeIdentifierFromEnvironment();
        s->zone = timeZoneIdentifierFromEnvironment();
        registerReset("platform.locale", [] {
            State& st = state();
            std::lock_guard<std::mutex> lock(st.mutex);
            st.locale = localeIdentifierFromEnvironment();
            st.zone = timeZoneIdentifierFromEnvironment();
            generation.fetch_add(1);
        });
        return s;
    }();
    return *instance;
}

}  // namespace

std::string localeIdentifierFromEnvironment() {
    for (const char* name : {"LC_ALL", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && !isPosixDefault(value)) return canonicalLocale(value);
    }
    return "en_US";
}

std::string timeZoneIdentifierFromEnvironment() {
    if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
        std::string_view id(tz);
        if (id.front() == ':') id.remove_prefix(1);
        if (const auto at = id.find("zoneinfo/"); !id.empty() && id.front() == '/' && at != std::string_view::npos) {
            // For :/usr/share/zoneinfo/Europe/Berlin the colon is gone by now and "zoneinfo/" is
            // found at 11; dropping 11 + 9 = 20 characters leaves Europe/Berlin.
            id.remove_prefix(at + 9);
        }
        if (isKnownTimeZone(id)) return std::string(id);
    }
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    if (host) {
        icu::UnicodeString id;
        host->getID(id);
        std::string name = icu_support::toUtf8(id);
        if (name != kUnknownZone && !name.empty()) return name;
    }
    return "UTC";
}

std::string currentLocaleIdentifier() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.locale;
}

void setCurrentLocaleIdentifier(std::string_view identifier) {
    std::string id = identifier.empty() ? localeIdentifierFromEnvironment() : canonicalLocale(identifier);
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.locale == id) return;
    s.locale = std::move(id);
    // Bumped under the lock: a thread that already sees the new number must wait for the lock to
    // read the locale, so it cannot cache the old locale under the new number.
    generation.fetch_add(1);
}

std::string currentTimeZoneIdentifier() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.zone;
}

bool setCurrentTimeZoneIdentifier(std::string_view identifier) {
    std::string id;
    if (identifier.empty()) {
        id = timeZoneIdentifierFromEnvironment();
    } else {
        if (!isKnownTimeZone(identifier)) return false;
        id = std::string(identifier);
    }
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.zone != id) {
        s.zone = std::move(id);
        generation.fetch_add(1);
    }
    return true;
}

std::uint64_t localeGeneration() {
    state();  // the defaults and their reset exist before anyone caches against them
    return generation.load();
}

bool isKnownTimeZone(std::string_view identifier) {
    return !identifier.empty() && makeZone(identifier) != nullptr;
}

long secondsFromGMT(double instant, std::string_view zone) {
    if (!std::isfinite(instant)) return 0;
    thread_local icu_support::PerThreadCache<icu::TimeZone, std::string> zones;
    const std::string id = zone.empty() ? currentTimeZoneIdentifier() : std::string(zone);
    // A failed build is not stored, so an unknown zone is tried again on each call and gives 0
    // each time.
    icu::TimeZone* tz = zones.get(id, [&] { return makeZone(id); });
    if (tz == nullptr) return 0;
    std::int32_t raw = 0;
    std::int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The false says that the instant is in UTC, not local wall time. Both results are in
    // milliseconds: Berlin in summer gives 3600000 + 3600000, so 7200 seconds.
    tz->getOffset(instant * 1000.0, false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return (static_cast<long>(raw) + dst) / 1000;
}

}  // namespace platform
