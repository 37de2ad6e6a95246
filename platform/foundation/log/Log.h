#pragma once
// The one diagnostic log of the process. Every message goes to one sink: standard error by
// default, or whatever a host or a test sets. Messages below the minimum level are dropped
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
