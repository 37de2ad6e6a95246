#pragma once
// Asking for records before a walk reaches them.
//
// A diagram of 100,000 objects does not fit in the processor's cache, so each record a walk
// reads waits for memory; when the walk does more than a few steps of work per record, the
// processor cannot look far enough ahead to overlap those waits. A walk that asks for the
// record a few places further on while it works on the one in hand overlaps them.
#include <cstddef>

namespace platform::prefetch {

// How many records ahead a walk asks for the next one.
constexpr std::size_t kAhead = 8;

// Starts reading the first `lines` cache lines of a record.
inline void record(const void* at, int lines) {
    const char* bytes = static_cast<const char*>(at);
    for (int i = 0; i < lines; ++i) __builtin_prefetch(bytes + 64 * i);
}

}  // namespace platform::prefetch
