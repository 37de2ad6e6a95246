#pragma once
// The one diagnostic log of the process. Every message goes to one sink: standard error by
// default (one line a message, control characters escaped), or whatever a host or a test sets. Messages below the minimum level are dropped
// before they reach the sink. Safe to call from any thread; the sink is called under a lock,
// one message at a time, so a sink never sees two messages interleaved.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::log {

enum class Level { Debug, Info, Warning, Error };

using Sink = std::function<void(Level, std::string_view)>;

void write(Level level, std::string_view message);
inline void debug(std::string_view message) { write(Level::Debug, message); }
inline void info(std::string_view message) { write(Level::Info, message); }
inline void warning(std::string_view message) { write(Level::Warning, message); }
inline void error(std::string_view message) { write(Level::Error, message); }

// An empty sink restores standard error. Returns the sink it replaces.
Sink setSink(Sink sink);
void setMinimumLevel(Level level);
Level minimumLevel();

const char* levelName(Level level);

// Text from outside (a handed-over argument, a file name from a synced folder) as it may stand
// in a log line: control characters, line and paragraph separators, direction overrides and
// bytes that are not UTF-8 become escapes (\n, \x1b, \u{202e}), a backslash is doubled, and
// past `maxBytes` of the text the rest is cut off ("…" and the full size follow). No
// outside text can then start a line of its own or reach the terminal as a control sequence.
inline constexpr std::size_t kQuotedBytes = 300;
std::string escaped(std::string_view text, std::size_t maxBytes = kQuotedBytes);
// The same in double quotes, a quote inside escaped: "file:///tmp/a\nb".
std::string quoted(std::string_view text, std::size_t maxBytes = kQuotedBytes);
// A message that may hold outside text escaped already (by escaped() or quoted()), as one
// line: what is still a control character or not UTF-8 is escaped, a backslash is left as it
// is (so nothing is escaped twice), and it is cut past `maxBytes`. What the log does to every
// line on standard error.
std::string oneLine(std::string_view text, std::size_t maxBytes);

// Keeps every message written while it lives (tests read them; nothing reaches the earlier
// sink meanwhile). Captures nest: the innermost one receives.
class Capture {
public:
    struct Entry {
        Level level;
        std::string message;
    };
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Entry> entries() const;
    // True when a message kept so far contains `text`.
    bool contains(std::string_view text) const;
    void clear();

private:
    struct State;
    std::shared_ptr<State> state_;
    Sink previous_;
};

}  // namespace platform::log
