/*
 * Filters messages by level and hands them to the installed sink, or writes them to standard error
 * as single escaped lines. The settings sit in one process-wide LogState, and its mutex stays held
 * while a sink runs. The public text functions share one walk, escapeText, which decodes a
 * sequence with sequenceAt, renders it with escapeOne and stops at the byte budget. Capture is a
 * sink swapped in by its constructor; its destructor puts the earlier one back, so nested captures
 * have to end in reverse order.
 */
#include "platform/foundation/log/Log.h"

#include <cstdio>
#include <string>
#include <mutex>

#include "platform/foundation/runtime/Reset.h"

namespace platform::log {
namespace {

struct LogState {
    // Recursive because write() calls the sink with it held: a sink that logs or asks for the
    // level on the same thread would deadlock on a plain mutex.
    std::recursive_mutex mutex;
    Sink sink;
    Level minimum = Level::Debug;
};

LogState& state() {
    static LogState s;
    // Registers once, on first use. The callback calls state() itself, so it may run only after
    // this initialization has finished.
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

// Length of the UTF-8 sequence at `at` and its code point; 0 when it is not one.
std::size_t sequenceAt(std::string_view text, std::size_t at, char32_t& point) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // Comes before the continuation bytes are read, so a sequence cut off by the end of the text
    // counts as invalid instead of being read past the end.
    if (length == 0 || at + length > text.size()) return 0;
    point = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 80 AE goes 0x2, 0x80, 0x202E.
        point = (point << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and points past Unicode are not UTF-8.
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // `least` is indexed by length: C0 AF decodes to 0x2F, below the 0x80 a two-byte form must
    // reach, and is refused.
    if (point < least[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return 0;
    return length;
}

// Code points that would move or hide text on a terminal or in a viewer.
bool isHiding(char32_t point) {
    return point < 0x20 || point == 0x7F || (point >= 0x80 && point <= 0x9F) || point == 0x2028 || point == 0x2029 ||
           (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069) || point == 0x200E ||
           point == 0x200F || point == 0xFEFF;
}

std::string hex(unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(static_cast<std::size_t>(digits), '0');
    // Fills from the right to a fixed width; digits beyond `digits` are dropped.
    for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return out;
}

// One character as it stands in a log line.
std::string escapeOne(std::string_view text, std::size_t at, std::size_t length, char32_t point, bool inQuotes,
                      bool doubleBackslash) {
    if (length == 0) return "\\x" + hex(static_cast<unsigned char>(text[at]), 2);
    if ((doubleBackslash && point == '\\') || (inQuotes && point == '"')) return std::string("\\") + static_cast<char>(point);
    if (point == '\n') return "\\n";
    if (point == '\r') return "\\r";
    if (point == '\t') return "\\t";
    if (point < 0x80 && isHiding(point)) return "\\x" + hex(static_cast<unsigned>(point), 2);
    // Four digits are enough because the highest point isHiding() accepts is 0xFEFF; a higher one
    // added there would need more.
    if (isHiding(point)) return "\\u{" + hex(static_cast<unsigned>(point), 4) + "}";
    return std::string(text.substr(at, length));
}

// `maxBytes` counts escaped output, not input, and pieces go in whole, so no escape or sequence is
// split. With a limit of 3, "ab" and a newline give "ab… (3 bytes)", as the two-byte \n no longer
// fits. The note itself is not counted.
std::string escapeText(std::string_view text, std::size_t maxBytes, bool inQuotes, bool doubleBackslash = true) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t point = 0;
        const std::size_t length = sequenceAt(text, at, point);
        const std::string piece = escapeOne(text, at, length, point, inQuotes, doubleBackslash);
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
        // An invalid byte advances by one, so decoding resumes at the next byte and the loop
        // always moves on.
        at += length == 0 ? 1 : length;
    }
    if (at < text.size()) out += "… (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace

std::string escaped(std::string_view text, std::size_t maxBytes) { return escapeText(text, maxBytes, false); }

std::string quoted(std::string_view text, std::size_t maxBytes) { return '"' + escapeText(text, maxBytes, true) + '"'; }

std::string oneLine(std::string_view text, std::size_t maxBytes) { return escapeText(text, maxBytes, false, false); }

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
    // Relies on Level's enumerators being declared in rising severity.
    if (level < s.minimum) return;
    if (s.sink) {
        // The sink gets the message unescaped, as a view it must copy to keep.
        s.sink(level, message);
        return;
    }
    // One message, one line: whatever outside text a message carries, it cannot start a line
    // of its own or reach the terminal as a control sequence.
    const std::string line = oneLine(message, std::string::npos);
    std::fprintf(stderr, "plenvio: %.*s\n", static_cast<int>(line.size()), line.data());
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

// Has its own mutex, so readers don't need the log's. The sink takes it inside the log's lock;
// code holding it must not log, or the two locks would be taken in opposite orders.
struct Capture::State {
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

Capture::Capture() : state_(std::make_shared<State>()) {
    // Weak, so an installed sink doesn't keep a finished capture's entries alive; a message
    // reaching it afterwards is dropped.
    std::weak_ptr<State> weak = state_;
    previous_ = setSink([weak](Level level, std::string_view message) {
        if (auto st = weak.lock()) {
            std::lock_guard<std::mutex> lock(st->mutex);
            st->entries.push_back({level, std::string(message)});
        }
    });
}

Capture::~Capture() { setSink(std::move(previous_)); }

// Returns a copy, so the caller can walk it while other threads go on logging.
std::vector<Capture::Entry> Capture::entries() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->entries;
}

// Looks within one message at a time; an empty `text` matches as soon as there is an entry.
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
