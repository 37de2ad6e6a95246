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
#include <cstddef>

namespace platform {

bool placeHeapOnHugePages(std::size_t bytes);

}  // namespace platform
