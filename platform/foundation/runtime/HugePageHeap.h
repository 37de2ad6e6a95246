#pragma once
// The heap's next stretch on huge pages. Loading a large diagram makes hundreds of thousands
// of small index entries, and faulting fresh 4 KB pages in one at a time costs more than
// making them. glibc's malloc can be told to advise huge pages only from the environment
// (GLIBC_TUNABLES), which a program cannot set for itself; instead, at start, the heap is grown
// once by `bytes` (address space only: nothing is touched) and that stretch is advised for huge
// pages, so that the small allocations that follow fault in 2 MB at a time.
//
// Invariants after a successful call:
// - the heap's top is not given back below the advised stretch (the trim threshold lies
//   above it), so the stretch stays advised while it fills;
// - allocations under 32 MB come from the heap (no per-allocation mapping that would not be
//   advised); larger ones are mapped as before;
// - the padding used to grow the heap is back to its default, so later growth is ordinary.
// Without glibc, under a sanitizer (which brings its own allocator), or when the heap cannot
// grow in place, nothing changes and the call answers false.
//
// Those settings keep whatever a transient peak took (a document read whole, a large diagram
// closed) resident until the process ends, since glibc then never trims the heap. Giving back
// keeps the heap's address space, and with it the advice: the pages of its free pieces and of
// its free top are dropped (MADV_DONTNEED) and fault in again when used.
#include <cstddef>

namespace platform {

bool placeHeapOnHugePages(std::size_t bytes);

// Drops the pages of the heap's free memory: the free pieces of every thread's heap, and the
// free top of the main heap, taken in pieces by the calling thread and freed again. Main thread
// (whose allocations come from the main heap). Answers the bytes of the top it went over.
std::size_t giveBackFreeHeap();

// Gives the free heap back a second after the main loop was last busy, at most once a second,
// so that memory taken at a peak returns once the peak has passed.
void giveBackFreeHeapWhenIdle();

}  // namespace platform
