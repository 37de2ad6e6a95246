// Execution contexts: building, comparing and taking apart the context strings.
//
// A context is a sequence of steps: a port letter ("a"-"d", "s"), optionally followed by a
// decimal repeat count of 2 or more, and "/" closing a drill-down level. Absent and empty are
// the same context.
#include <cctype>

#include "execution/kivTiming.h"

namespace {

bool present(const kivTiming::OptString& s) { return s && !s->empty(); }

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The last step split into its letter and its repeat count (0 without one).
struct Step {
    std::string letter;
    uint64_t count = 0;
};

// Expects what lastPort hands over, one character followed by digits only, since each further
// character is read as a digit. "a12" gives "a" and 12: first 1, then 1 * 10 + 2.
std::optional<Step> splitStep(const std::string& last) {
    if (last.empty()) return std::nullopt;
    Step s;
    s.letter = last.substr(0, 1);
    if (last.size() > 1) {
        s.count = 0;
        for (size_t i = 1; i < last.size(); ++i) s.count = s.count * 10 + static_cast<uint64_t>(last[i] - '0');
    }
    return s;
}

}  // namespace

std::string kivTiming::portLetter(int64_t port) {
    switch (port) {
        case 1: return "a";
        case 2: return "b";
        case 3: return "c";
        case 4: return "d";
        default: return "s";
    }
}

// Reverses portLetter for one bare letter. "s", "/" and a step that still carries its count, such
// as "a2", all give 0.
int64_t kivTiming::portNoFor(const std::string& letter) {
    if (letter == "a") return 1;
    if (letter == "b") return 2;
    if (letter == "c") return 3;
    if (letter == "d") return 4;
    return 0;
}

std::string kivTiming::safeContext(const OptString& context) { return context ? *context : std::string(); }

kivTiming::OptString kivTiming::trueContext(const OptString& context) {
    if (!present(context)) return std::nullopt;
    return context;
}

bool kivTiming::isContextEqual(const OptString& a, const OptString& b) {
    const bool pa = present(a), pb = present(b);
    if (!pa || !pb) return pa == pb;
    return *a == *b;
}

// Walks back over the trailing digits to the character that owns them: "ab12" stops at index 2 and
// gives "b12", "ab" gives "b", "a/" gives "/".
kivTiming::OptString kivTiming::lastPort(const OptString& context) {
    if (!present(context)) return std::nullopt;
    const std::string& c = *context;
    size_t digits = c.size();
    while (digits > 0 && isDigit(c[digits - 1])) --digits;
    if (digits == c.size()) return c.substr(c.size() - 1);
    // Digits with no letter before them name no step.
    if (digits == 0) return std::nullopt;
    return c.substr(digits - 1);
}

// The slash is cut off too, so "ab/c" and "ab/" both give "ab". "/c" gives an empty string, which
// counts as absent.
kivTiming::OptString kivTiming::parentContextFor(const OptString& context) {
    if (!present(context)) return std::nullopt;
    auto slash = context->rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    return context->substr(0, slash);
}

kivTiming::OptString kivTiming::childContextFor(const OptString& context) {
    if (!present(context)) return std::nullopt;
    return *context + "/";
}

// True where no port step has been taken yet on the current level. The presence test comes first
// because back() needs a non-empty string.
bool kivTiming::isParentFlow(const OptString& context) { return !present(context) || context->back() == '/'; }

kivTiming::OptString kivTiming::add(const OptString& port, const OptString& context) {
    if (!present(context)) return port;
    if (!port) return context;
    const std::string& c = *context;
    const std::string& p = *port;
    // A drill-down is not counted like a port: going down twice reads "//", so parentContextFor
    // can peel off one level at a time.
    if (p == "/") return c + "/";
    auto last = lastPort(context);
    auto step = last ? splitStep(*last) : std::nullopt;
    if (step && step->count > 0 && step->letter == p) {
        return c.substr(0, c.size() - last->size()) + p + std::to_string(step->count + 1);
    }
    // A bare letter stands for one pass, so its first repeat writes 2: "a" becomes "a2", the
    // branch above then makes "a3", and "a2" plus "b" gives "a2b".
    if (last && *last == p) return c + "2";
    return c + p;
}

// Takes back one step within the current level: "a3" gives "a2", "ab" gives "a", and a lone "a"
// gives none. A context ending in "/" comes back unchanged.
kivTiming::OptString kivTiming::previousContextFor(const OptString& context) {
    if (!present(context)) return std::nullopt;
    const std::string& c = *context;
    if (c.size() == 1) return c == "/" ? OptString("/") : std::nullopt;
    auto last = lastPort(context);
    auto step = last ? splitStep(*last) : std::nullopt;
    if (step && step->count > 0) {
        const std::string head = c.substr(0, c.size() - last->size()) + step->letter;
        // A count of 2 falls back to the bare letter, because add never writes a count of 1.
        if (step->count < 3) return head;
        return head + std::to_string(step->count - 1);
    }
    if (last && *last != "/") return c.substr(0, c.size() - 1);
    return c;
}
