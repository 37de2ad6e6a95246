#pragma once
// One block of memory for the records a bulk read makes (a diagram's objects, links and their
// routes), sized from the row counts before the read. Faulting in fresh pages one at a time
// costs more than the read itself on large diagrams; the block's address space is taken at
// once, on huge pages where the system has them, and its memory is touched as records are
// placed in it, never ahead of them.
//
// Invariants:
// - The block lives as long as anything made from it: every record holds the arena until it
//   is destroyed, and a container taking memory from it (std::pmr) lives inside such a record.
//   A record's control block comes from the heap, so a weak reference that outlives the record
//   keeps nothing of the block: the block goes with the last record.
// - Memory handed back inside the block is never handed out again (the block only grows
//   toward its end); under AddressSanitizer it is poisoned at once, with a poisoned gap after
//   each piece, so a use after free or an overrun is caught as on the ordinary heap.
// - The block is counted in pages of kPageStep: each page counts the pieces that touch it (a
//   piece spanning pages counts on each, its gap included), counted before the top passes the
//   piece. A page wholly below the top whose count is zero holds nothing and never will again
//   (read in that order: the top, then the count; the count read first may miss a piece
//   placed as the top passes), so its memory goes back to the system (MADV_DONTNEED; a huge page around it is split) as
//   its last piece goes, or as the top passes it when only alignment lay there. A record that
//   outlives the rest of its load (a task the queues hold) keeps its page resident, not the
//   block; the address space goes with the block as before. Giving a page back twice (two
//   threads racing to it) is harmless.
// - A request that no longer fits goes to the ordinary heap and returns there.
// - Pieces are taken with one atomic step: a record may be made or released on any thread.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <new>

namespace platform {

class RecordArena : public std::pmr::memory_resource, public std::enable_shared_from_this<RecordArena> {
public:
    // Blocks are taken in whole steps (a huge page).
    static constexpr size_t kBlockStep = size_t{2} << 20;
    // Pages are counted and given back in these steps (a multiple of the system's page).
    static constexpr size_t kPageStep = size_t{64} << 10;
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
    // Blocks in the process now (made and not yet freed).
    static size_t live();
    // Tests only: called (when set) by a thread about to give a page back, between its read of
    // the top and its read of the page's count, so that a test can place a piece there.
    static void setGiveBackProbe(void (*probe)(size_t page));

private:
    RecordArena(void* mapping, size_t mappingSize, std::byte* base, size_t size);
    // Counts a piece [start, end) of the block on the pages it touches, or lets go of it,
    // giving back a page it leaves empty below the top.
    void hold(size_t start, size_t end);
    void letGo(size_t start, size_t end);
    // Gives back page `page` when nothing lies in it and the top has passed it.
    void giveBackIfEmpty(size_t page);
    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* p, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    void* mapping_;       // what mmap gave (null: the block came from the heap)
    size_t mappingSize_;
    std::byte* base_;
    size_t size_;
    std::atomic<size_t> next_{0};
    // Pieces touching each page of kPageStep; none when pages cannot be given back.
    std::unique_ptr<std::atomic<uint32_t>[]> pieces_;
};

// What a record's control block calls when the last shared reference goes: destroys the
// record, hands its memory back and lets go of the arena then, not with the control block.
template <class T>
class ArenaDeleter {
public:
    explicit ArenaDeleter(std::shared_ptr<RecordArena> arena) : arena_(std::move(arena)) {}
    void operator()(T* record) {
        const std::shared_ptr<RecordArena> arena = std::move(arena_);
        record->~T();
        arena->deallocate(record, sizeof(T), alignof(T));
    }

private:
    std::shared_ptr<RecordArena> arena_;
};

// A shared record in `arena`, or on the heap without one.
template <class T, class... Args>
std::shared_ptr<T> makeSharedIn(RecordArena* arena, Args&&... args) {
    if (arena == nullptr) return std::make_shared<T>(std::forward<Args>(args)...);
    void* at = arena->allocate(sizeof(T), alignof(T));
    T* record = nullptr;
    try {
        record = ::new (at) T(std::forward<Args>(args)...);
    } catch (...) {
        arena->deallocate(at, sizeof(T), alignof(T));
        throw;
    }
    // Should the control block fail, the deleter still destroys the record.
    return std::shared_ptr<T>(record, ArenaDeleter<T>(arena->shared_from_this()));
}

}  // namespace platform
