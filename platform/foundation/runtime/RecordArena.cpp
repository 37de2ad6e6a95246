#include "platform/foundation/runtime/RecordArena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define RECORD_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RECORD_ARENA_ASAN 1
#endif
#endif

#if defined(RECORD_ARENA_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace platform {

namespace {

constexpr size_t kHugePage = RecordArena::kBlockStep;
constexpr size_t kPage = RecordArena::kPageStep;
// The most a piece may ask for alignment; a piece asking more goes to the heap.
constexpr size_t kBlockAlignment = 64;
// Alignment of a block taken from the heap: on a page boundary, so its pages can be given back.
constexpr size_t kHeapBlockAlignment = kPage;
#if defined(RECORD_ARENA_ASAN)
// Poisoned bytes after each piece, so that an overrun lands on poison.
constexpr size_t kGap = 32;
#else
constexpr size_t kGap = 0;
#endif

std::atomic<size_t> liveBlocks{0};
std::atomic<void (*)(size_t)> giveBackProbe{nullptr};

size_t roundUp(size_t n, size_t step) { return (n + step - 1) / step * step; }

void poison(const void* p, size_t n) {
#if defined(RECORD_ARENA_ASAN)
    ASAN_POISON_MEMORY_REGION(p, n);
#else
    (void)p, (void)n;
#endif
}

void unpoison(const void* p, size_t n) {
#if defined(RECORD_ARENA_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p, (void)n;
#endif
}

}  // namespace

std::shared_ptr<RecordArena> RecordArena::create(size_t bytes) {
    if (bytes == 0) return nullptr;
    const size_t size = roundUp(bytes, kHugePage);
#if !defined(RECORD_ARENA_ASAN)
    // Mapped one huge page larger, so that the block starts on a huge page boundary.
    const size_t mappingSize = size + kHugePage;
    void* mapping = mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping != MAP_FAILED) {
        auto* base = reinterpret_cast<std::byte*>(roundUp(reinterpret_cast<uintptr_t>(mapping), kHugePage));
        // A hint: pages fault in as records are placed, a huge page at a time where the system
        // has them. Nothing is touched ahead of the records.
        madvise(base, size, MADV_HUGEPAGE);
        return std::shared_ptr<RecordArena>(new RecordArena(mapping, mappingSize, base, size));
    }
#endif
    // From the heap: under the sanitizers, so that the leak checker scans the records in it.
    auto* base = static_cast<std::byte*>(::operator new(size, std::align_val_t{kHeapBlockAlignment}, std::nothrow));
    if (base == nullptr) return nullptr;
    poison(base, size);
    return std::shared_ptr<RecordArena>(new RecordArena(nullptr, 0, base, size));
}

RecordArena::RecordArena(void* mapping, size_t mappingSize, std::byte* base, size_t size)
    : mapping_(mapping), mappingSize_(mappingSize), base_(base), size_(size) {
    liveBlocks.fetch_add(1, std::memory_order_relaxed);
    // Pages are given back only where the system's pages tile ours.
    const long systemPage = sysconf(_SC_PAGESIZE);
    if (systemPage > 0 && kPage % static_cast<size_t>(systemPage) == 0 && size_ % kPage == 0 &&
        reinterpret_cast<uintptr_t>(base_) % kPage == 0)
        pieces_ = std::make_unique<std::atomic<uint32_t>[]>(size_ / kPage);
}

size_t RecordArena::live() { return liveBlocks.load(std::memory_order_relaxed); }

void RecordArena::setGiveBackProbe(void (*probe)(size_t page)) { giveBackProbe.store(probe); }

RecordArena::~RecordArena() {
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    if (mapping_ != nullptr) {
        munmap(mapping_, mappingSize_);
    } else {
        unpoison(base_, size_);
        ::operator delete(base_, std::align_val_t{kHeapBlockAlignment});
    }
}

bool RecordArena::owns(const void* p) const {
    auto* b = static_cast<const std::byte*>(p);
    return b >= base_ && b < base_ + size_;
}

// The counts and the top are read and written in one total order (sequentially consistent):
// of a thread emptying a page and one moving the top past it, at least one sees the other's
// step and gives the page back.
void RecordArena::hold(size_t start, size_t end) {
    if (!pieces_ || end == start) return;
    for (size_t page = start / kPage; page <= (end - 1) / kPage; ++page) pieces_[page].fetch_add(1);
}

void RecordArena::letGo(size_t start, size_t end) {
    if (!pieces_ || end == start) return;
    for (size_t page = start / kPage; page <= (end - 1) / kPage; ++page)
        if (pieces_[page].fetch_sub(1) == 1) giveBackIfEmpty(page);
}

void RecordArena::giveBackIfEmpty(size_t page) {
    // The top first: once it has passed the page, no piece is placed there any more, and every
    // piece placed before was counted before the top moved (hold, then the exchange), so a
    // count read after it is final. Read the other way round, a piece counted and passed
    // between the two reads would be given back under its record.
    if ((page + 1) * kPage > next_.load()) return;
    if (auto probe = giveBackProbe.load(std::memory_order_relaxed)) probe(page);
    if (pieces_[page].load() != 0) return;
    // Nothing lies in the page and nothing will: its contents need not survive.
    madvise(base_ + page * kPage, kPage, MADV_DONTNEED);
}

void* RecordArena::do_allocate(size_t bytes, size_t alignment) {
    if (alignment <= kBlockAlignment) {
        // Whole words, as the sanitizer poisons them.
        const size_t step = std::max(alignment, alignof(std::max_align_t));
        size_t at = next_.load();
        for (;;) {
            const size_t start = roundUp(at, step);
            const size_t end = start + bytes + kGap;
            if (end > size_ || end < start) break;
            // Counted before the top passes it, so that its pages are never taken for empty.
            hold(start, end);
            if (next_.compare_exchange_weak(at, end)) {
                // A page the top passed holding only the alignment before this piece.
                if (pieces_)
                    for (size_t page = at / kPage; (page + 1) * kPage <= start; ++page) giveBackIfEmpty(page);
                unpoison(base_ + start, bytes);
                return base_ + start;
            }
            letGo(start, end);
        }
    }
    return ::operator new(bytes, std::align_val_t{alignment});
}

void RecordArena::do_deallocate(void* p, size_t bytes, size_t alignment) {
    if (owns(p)) {
        poison(p, bytes);
        const size_t start = static_cast<size_t>(static_cast<std::byte*>(p) - base_);
        letGo(start, start + bytes + kGap);
        return;
    }
    // Unsized: clang declares the sized form only with -fsized-deallocation, and the size is a
    // hint the allocator does not need.
    ::operator delete(p, std::align_val_t{alignment});
}

}  // namespace platform
