#pragma once
// A process-wide count of the changes that can alter what the timing-state regions show:
// a timing's progress, stop, end, mode, context or owner; which timings an object holds;
// an object's layers and rect; a diagram's membership. Every such change bumps it, so a
// region kept with the count it was made at is current exactly while the count is unchanged.
// Main thread only, like the model it describes.
#include <cstdint>

namespace runstate {

inline uint64_t& revisionCounter() {
    static uint64_t count = 1;
    return count;
}
inline uint64_t revision() { return revisionCounter(); }
inline void changed() { ++revisionCounter(); }

}  // namespace runstate
