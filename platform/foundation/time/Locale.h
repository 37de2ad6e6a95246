#pragma once
// The process's current locale and time zone, injectable for tests and reproducible runs.
// Invariant: every change of either bumps localeGeneration(); per-thread ICU objects
// (calendars, formatters) remember the generation they were built for and are rebuilt
// when it moves, so no thread keeps formatting in a stale locale or zone.
// Defaults come from the environment (LC_ALL, then LANG; TZ, else the system's zone);
// the process reset puts both back to those defaults.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// ICU locale identifier of the current locale, e.g. "en_US", "de_DE".
std::string currentLocaleIdentifier();
// Sets the current locale. Accepts POSIX and BCP 47 forms ("de_DE.UTF-8", "de-DE");
// an empty identifier restores the environment's default.
void setCurrentLocaleIdentifier(std::string_view identifier);

// Olson identifier of the current time zone, e.g. "UTC", "Europe/Berlin".
std::string currentTimeZoneIdentifier();
// Sets the current time zone; an empty identifier restores the environment's default.
// Returns false (and changes nothing) for a zone ICU does not know.
bool setCurrentTimeZoneIdentifier(std::string_view identifier);

// The defaults: LC_ALL, then LANG ("C"/"POSIX" count as unset), else "en_US";
// TZ (a leading ':' or a zoneinfo path is accepted), else the system's zone, else "UTC".
std::string localeIdentifierFromEnvironment();
std::string timeZoneIdentifierFromEnvironment();

// Moves on every change of the current locale or time zone.
std::uint64_t localeGeneration();

// True when ICU knows the zone identifier.
bool isKnownTimeZone(std::string_view identifier);
// Offset from UTC in seconds of `zone` (empty: the current zone) at `instant` (seconds
// since 1970), daylight saving included; 0 for an unknown zone.
long secondsFromGMT(double instant, std::string_view zone = {});

}  // namespace platform
