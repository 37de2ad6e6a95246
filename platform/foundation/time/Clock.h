#pragma once
// The process's notion of "now". By default the real clock; tests (and PLENVIO_NOW) pin it to
// a settable instant that moves only when told to. Thread-safe: any thread may read it.
#include <optional>
#include <string>

namespace platform {

class Clock {
public:
    // Seconds since 1970 (UTC): the settable instant when pinned, else the system clock.
    static double now();

    // Pins the clock at `instant` (seconds since 1970); from then on it moves only by
    // set/advance (the run loop's advance and real run mode move it too).
    static void set(double instant);
    // Moves a pinned clock forward (or back, for negative seconds); pins it at now() first
    // when it was running on the real clock.
    static void advance(double seconds);
    // Goes back to the system clock.
    static void useRealClock();
    static bool isSettable();

    // Reads PLENVIO_NOW at start-up; when set, pins the clock there. Returns false (and leaves
    // the real clock) when the variable holds no instant we can read.
    static bool initFromEnvironment();

    // An instant as seconds since 1970 ("1700000000", "1700000000.5") or ISO-8601
    // ("2024-03-01", "2024-03-01T09:30", "2024-03-01T09:30:15.250Z", "...+02:00"; no zone = UTC).
    static std::optional<double> parseInstant(const std::string& text);
};

}  // namespace platform
