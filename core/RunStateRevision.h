#pragma once
// A process-wide count of the changes that can alter what the timing-state regions show:
// a timing's progress, stop, end, mode, context or owner; which timings an object holds;
// an object's layers, type and rect; a diagram's membership. Every such change bumps it, so
// a region kept with the count it was made at is current exactly while the count is unchanged.
//
// A change that names its object is also reported to that object's diagram, whose kept
// regions then revisit only the objects reported. A change that names none is counted apart
// as well: after one, kept regions revisit every member.
// Main thread only, like the model it describes.
#include <cstdint>

class kivObject;

namespace runstate {

inline uint64_t& revisionCounter() {
    static uint64_t count = 1;
    return count;
}
inline uint64_t& unattributedCounter() {
    static uint64_t count = 1;
    return count;
}
// A finer count: every change above, every change of a timing (a start, a port, a run count
// too) and every change recorded on an object. A run check that left it as it was changed
// nothing, so the same check again, with nothing done in between, would change nothing either.
inline uint64_t& editCounter() {
    static uint64_t count = 1;
    return count;
}
inline uint64_t edits() { return editCounter(); }
inline void edited() { ++editCounter(); }
inline uint64_t revision() { return revisionCounter(); }
inline uint64_t unattributed() { return unattributedCounter(); }
inline void bump() {
    ++revisionCounter();
    edited();
}
// A change whose object is not known.
inline void changed() {
    ++revisionCounter();
    ++unattributedCounter();
    edited();
}
// Reports the object to its diagram (objects/kivDiagramm_regions.cpp) and bumps the count.
void objectChanged(const kivObject& obj);
// A change of what this object shows; without an object, a change of unknown reach.
inline void changed(const kivObject* obj) {
    if (obj) objectChanged(*obj);
    else changed();
}

}  // namespace runstate
