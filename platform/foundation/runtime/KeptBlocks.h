#pragma once
// A memory resource that keeps the large blocks handed back to it and hands each out again for
// the next request of the same size, rather than returning them to the heap. A large record
// made again and again (the undo record of a dragged selection, filled at the first move of
// each drag, the one it replaces dropped at the same time) then lands in pages already in
// place: fresh pages fault in one at a time, and a heap that trims its top gives the old ones
// back to the system in between.
//
// Invariants:
// - Only blocks of at least kLargeBlock bytes are kept; smaller ones go to the upstream both ways.
// - A kept block is handed out again only for a request of exactly its size and alignment, so
//   every block goes back to the upstream with the size and alignment it was taken with.
// - At most the limit given at construction is kept: a block that would pass it pushes the
//   oldest kept ones back to the upstream first (the newest are the likeliest to be asked for).
// - A kept block is poisoned under AddressSanitizer until it is handed out again, so a use
//   after it was handed back is caught as on the heap.
// - Everything kept goes back to the upstream with the resource. One thread uses a resource.
#include <cstddef>
#include <memory_resource>
#include <vector>

namespace platform {

class KeptBlocks final : public std::pmr::memory_resource {
public:
    // Smaller blocks are the heap's own business: it reuses them without new pages.
    static constexpr std::size_t kLargeBlock = std::size_t{64} << 10;

    explicit KeptBlocks(std::size_t limit, std::pmr::memory_resource* upstream = std::pmr::new_delete_resource());
    ~KeptBlocks() override;
    KeptBlocks(const KeptBlocks&) = delete;
    KeptBlocks& operator=(const KeptBlocks&) = delete;

    // Bytes kept for reuse now.
    std::size_t keptBytes() const { return keptBytes_; }

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    struct Block {
        void* at;
        std::size_t bytes, alignment;
    };
    std::pmr::memory_resource* upstream_;
    std::size_t limit_;
    std::size_t keptBytes_ = 0;
    // Oldest first.
    std::vector<Block> kept_;
};

}  // namespace platform
