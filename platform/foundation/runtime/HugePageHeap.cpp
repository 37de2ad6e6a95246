#include "platform/foundation/runtime/HugePageHeap.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/Timer.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HUGE_PAGE_HEAP_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HUGE_PAGE_HEAP_OFF 1
#endif
#endif

#if defined(__GLIBC__) && !defined(HUGE_PAGE_HEAP_OFF)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

#if defined(__GLIBC__) && !defined(HUGE_PAGE_HEAP_OFF)

namespace {

constexpr std::size_t kHeapHugePage = std::size_t{2} << 20;
// glibc's default top padding, put back once the heap has grown.
constexpr int kHeapDefaultTopPad = 128 * 1024;
// glibc's own ceiling for the mapping threshold on 64-bit systems.
constexpr int kHeapMapThreshold = 32 << 20;
// The probe is larger than any free piece a young heap holds, so that it grows the heap.
constexpr std::size_t kHeapProbe = std::size_t{8} << 20;

}  // namespace

bool placeHeapOnHugePages(std::size_t bytes) {
    if (bytes == 0 || bytes > static_cast<std::size_t>(INT_MAX) / 4) return false;
    const int pad = static_cast<int>(bytes);
    // Trimming stays off while the stretch is free, and the probe comes from the heap.
    if (mallopt(M_TRIM_THRESHOLD, pad * 2 + static_cast<int>(kHeapProbe)) == 0) return false;
    mallopt(M_MMAP_THRESHOLD, kHeapMapThreshold);
    mallopt(M_TOP_PAD, pad);
    auto* before = static_cast<char*>(sbrk(0));
    void* probe = std::malloc(kHeapProbe);
    auto* after = static_cast<char*>(sbrk(0));
    std::free(probe);
    mallopt(M_TOP_PAD, kHeapDefaultTopPad);
    // The heap did not grow in place (no room to, or it could not): nothing to advise.
    if (probe == nullptr || before == reinterpret_cast<char*>(-1) || after <= before) return false;
    // The free top of the heap now reaches its end.
    const std::size_t top = mallinfo2().keepcost;
    const auto end = reinterpret_cast<std::uintptr_t>(after);
    const std::uintptr_t start = (end - top + kHeapHugePage - 1) & ~(kHeapHugePage - 1);
    if (start >= end) return false;
    return madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) == 0;
}

std::size_t giveBackFreeHeap() {
    // The free pieces inside every heap; the pad keeps glibc from moving any heap's end.
    malloc_trim(static_cast<std::size_t>(INT_MAX));
    // The free top of the main heap: taken in pieces the heap serves itself (under the mapping
    // threshold), its pages dropped while they are ours, then freed back into the top.
    constexpr std::size_t kPiece = std::size_t{16} << 20;
    constexpr std::size_t kKept = std::size_t{1} << 20;
    const std::size_t top = mallinfo2().keepcost;
    if (top <= 2 * kKept) return 0;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::vector<void*> pieces;
    pieces.reserve(top / kPiece + 1);
    std::size_t taken = 0;
    while (taken + kKept < top) {
        const std::size_t size = std::min(kPiece, top - kKept - taken);
        void* p = std::malloc(size);
        if (p == nullptr) break;
        pieces.push_back(p);
        taken += size;
        const auto begin = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(p) + size) & ~(page - 1);
        if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    }
    for (void* p : pieces) std::free(p);
    return taken;
}

#else

bool placeHeapOnHugePages(std::size_t) { return false; }

std::size_t giveBackFreeHeap() { return 0; }

#endif

namespace {

constexpr double kGiveBackDelay = 1.0;

struct GiveBack {
    std::shared_ptr<Timer> pending;
    bool gaveBack = false;  // the last turn was the give-back itself: not work to follow
};

}  // namespace

void giveBackFreeHeapWhenIdle() {
    auto state = std::make_shared<GiveBack>();
    RunLoop& loop = RunLoop::main();
    loop.addIdleObserver([state, &loop] {
        if (state->gaveBack) {
            state->gaveBack = false;
            return;
        }
        if (state->pending && state->pending->isValid()) return;
        state->pending = loop.performAfterDelay(kGiveBackDelay, [state] {
            state->pending.reset();
            state->gaveBack = true;
            giveBackFreeHeap();
        });
    });
}

}  // namespace platform
