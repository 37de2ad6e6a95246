#pragma once
// One block of memory for the records a bulk read makes (a diagram's objects, links and their
// routes), sized from the row counts before the read. Faulting in fresh pages one at a time
// costs more than the read itself on large diagrams; the block is taken at once, on huge pages
// where the system has them, and faulted in on a thread of its own while records are placed.
//
// Invariants:
// - The block lives as long as anything made from it: every record's control block holds the
//   arena (so a weak reference to a record keeps the block too), and a container taking memory
//   from it (std::pmr) lives inside such a record.
// - Memory handed back inside the block is never handed out again (the block only grows
//   toward its end); under AddressSanitizer it is poisoned at once, with a poisoned gap after
//   each piece, so a use after free or an overrun is caught as on the ordinary heap.
// - A request that no longer fits goes to the ordinary heap and returns there.
// - Pieces are taken with one atomic step: a record may be made or released on any thread.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <thread>

namespace platform {

class RecordArena : public std::pmr::memory_resource, public std::enable_shared_from_this<RecordArena> {
public:
    // Blocks are taken in whole steps (a huge page).
    static constexpr size_t kBlockStep = size_t{2} << 20;
    // An arena of at least `bytes`; none (a null pointer) for 0 bytes.
    static std::shared_ptr<RecordArena> create(size_t bytes);
    ~RecordArena() override;
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // Whether `p` lies in the block.
    bool owns(const void* p) const;
    size_t capacity() const { return size_; }
    // Bytes handed out from the block so far (gaps and alignment included).
    size_t used() const { return std::min(next_.load(std::memory_order_relaxed), size_); }

private:
    RecordArena(void* mapping, size_t mappingSize, std::byte* base, size_t size);
    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* p, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    void* mapping_;       // what mmap gave (null: the block came from the heap)
    size_t mappingSize_;
    std::byte* base_;
    size_t size_;
    std::atomic<size_t> next_{0};
    // Faults the mapped block in while the first records are made (joined before unmapping).
    std::thread prefault_;
};

// The allocator std::allocate_shared keeps in a record's control block: it holds the arena.
template <class T>
class ArenaAllocator {
public:
    using value_type = T;
    explicit ArenaAllocator(std::shared_ptr<RecordArena> arena) : arena_(std::move(arena)) {}
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>& other) : arena_(other.arena()) {}
    T* allocate(size_t n) { return static_cast<T*>(arena_->allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, size_t n) { arena_->deallocate(p, n * sizeof(T), alignof(T)); }
    const std::shared_ptr<RecordArena>& arena() const { return arena_; }
    template <class U>
    bool operator==(const ArenaAllocator<U>& other) const {
        return arena_ == other.arena();
    }

private:
    std::shared_ptr<RecordArena> arena_;
};

// A shared record in `arena`, or on the heap without one.
template <class T, class... Args>
std::shared_ptr<T> makeSharedIn(RecordArena* arena, Args&&... args) {
    if (arena == nullptr) return std::make_shared<T>(std::forward<Args>(args)...);
    return std::allocate_shared<T>(ArenaAllocator<T>(arena->shared_from_this()), std::forward<Args>(args)...);
}

}  // namespace platform
