#include "platform/foundation/log/Log.h"

#include <cstdio>
#include <mutex>

#include "platform/foundation/runtime/Reset.h"

namespace platform::log {
namespace {

struct LogState {
    std::recursive_mutex mutex;
    Sink sink;
    Level minimum = Level::Debug;
};

LogState& state() {
    static LogState s;
    static bool registered = [] {
        registerReset("platform.log", [] {
            std::lock_guard<std::recursive_mutex> lock(state().mutex);
            state().sink = nullptr;
            state().minimum = Level::Debug;
        });
        return true;
    }();
    (void)registered;
    return s;
}

}  // namespace

const char* levelName(Level level) {
    switch (level) {
        case Level::Debug: return "debug";
        case Level::Info: return "info";
        case Level::Warning: return "warning";
        case Level::Error: return "error";
    }
    return "?";
}

void write(Level level, std::string_view message) {
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (level < s.minimum) return;
    if (s.sink) {
        s.sink(level, message);
        return;
    }
    std::fprintf(stderr, "plenvio: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

Sink setSink(Sink sink) {
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    Sink previous = std::move(s.sink);
    s.sink = std::move(sink);
    return previous;
}

void setMinimumLevel(Level level) {
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.minimum = level;
}

Level minimumLevel() {
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.minimum;
}

struct Capture::State {
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

Capture::Capture() : state_(std::make_shared<State>()) {
    std::weak_ptr<State> weak = state_;
    previous_ = setSink([weak](Level level, std::string_view message) {
        if (auto st = weak.lock()) {
            std::lock_guard<std::mutex> lock(st->mutex);
            st->entries.push_back({level, std::string(message)});
        }
    });
}

Capture::~Capture() { setSink(std::move(previous_)); }

std::vector<Capture::Entry> Capture::entries() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->entries;
}

bool Capture::contains(std::string_view text) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const auto& e : state_->entries)
        if (e.message.find(text) != std::string::npos) return true;
    return false;
}

void Capture::clear() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->entries.clear();
}

}  // namespace platform::log
