/*
 * Tests a memory resource that keeps large blocks handed back to it and serves later requests from
 * them. A counting upstream stands below it, so a test can tell a reused block from a fresh one by
 * the number of allocations and see which blocks are still out. The last test needs
 * AddressSanitizer and asks it whether a kept block may be touched.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <memory_resource>
#include <utility>

#include "platform/foundation/runtime/KeptBlocks.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KEPT_BLOCKS_TEST_ASAN 1
#endif

namespace {

using platform::KeptBlocks;

constexpr std::size_t kLarge = KeptBlocks::kLargeBlock;

// The heap, counting what is out: every block taken must come back with its size and alignment.
struct CountingUpstream final : std::pmr::memory_resource {
    // Blocks not yet returned, by address, with the size and alignment they were asked for.
    std::map<void*, std::pair<std::size_t, std::size_t>> out;
    int allocations = 0;
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        void* p = std::pmr::new_delete_resource()->allocate(bytes, alignment);
        out[p] = {bytes, alignment};
        ++allocations;
        return p;
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
        auto it = out.find(p);
        // Leaves the function on an unknown pointer, so such a block is neither erased nor freed a
        // second time.
        ASSERT_NE(it, out.end());
        EXPECT_EQ(it->second, std::make_pair(bytes, alignment));
        out.erase(it);
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

}  // namespace

TEST(KeptBlocks, ALargeBlockHandedBackServesTheNextRequestOfItsSizeOnly) {
    CountingUpstream heap;
    {
        // Lives in an inner scope so that its destructor has run before the map is checked for
        // leftovers.
        KeptBlocks kept(8 * kLarge, &heap);
        void* a = kept.allocate(2 * kLarge, 16);
        kept.deallocate(a, 2 * kLarge, 16);
        EXPECT_EQ(kept.keptBytes(), 2 * kLarge);
        // Another size or alignment comes from the heap; the same size gets the same block.
        void* other = kept.allocate(3 * kLarge, 16);
        void* aligned = kept.allocate(2 * kLarge, 64);
        // Three so far: a, other and aligned. The kept block fitted neither of the last two
        // requests.
        EXPECT_EQ(heap.allocations, 3);
        void* again = kept.allocate(2 * kLarge, 16);
        EXPECT_EQ(again, a);
        EXPECT_EQ(heap.allocations, 3);
        EXPECT_EQ(kept.keptBytes(), 0u);
        kept.deallocate(again, 2 * kLarge, 16);
        kept.deallocate(other, 3 * kLarge, 16);
        kept.deallocate(aligned, 2 * kLarge, 64);
        // A small block goes straight back.
        void* small = kept.allocate(kLarge - 1, 8);
        kept.deallocate(small, kLarge - 1, 8);
        // 2 + 3 + 2 large blocks, within the limit of 8; the small one adds nothing.
        EXPECT_EQ(kept.keptBytes(), 7 * kLarge);
        EXPECT_EQ(heap.out.size(), 3u);
    }
    // The resource gives back all it kept.
    EXPECT_TRUE(heap.out.empty());
}

TEST(KeptBlocks, PastTheLimitTheOldestGoBack) {
    CountingUpstream heap;
    KeptBlocks kept(4 * kLarge, &heap);
    void* first = kept.allocate(2 * kLarge, 16);
    void* second = kept.allocate(kLarge, 16);
    void* third = kept.allocate(2 * kLarge, 16);
    void* huge = kept.allocate(5 * kLarge, 16);
    kept.deallocate(first, 2 * kLarge, 16);
    kept.deallocate(second, kLarge, 16);
    kept.deallocate(third, 2 * kLarge, 16);
    // The first made room for the third; one past the limit alone is not kept.
    kept.deallocate(huge, 5 * kLarge, 16);
    // The first two returns keep 2 + 1 = 3. The third would make 5, past the limit of 4, so the
    // first goes and 1 + 2 = 3 remain. The huge block of 5 pushes nothing out.
    EXPECT_EQ(kept.keptBytes(), 3 * kLarge);
    // The second and the third, which the heap still counts as out while they are kept.
    EXPECT_EQ(heap.out.size(), 2u);
    EXPECT_FALSE(heap.out.count(first));
    EXPECT_EQ(kept.allocate(2 * kLarge, 16), third);
    kept.deallocate(third, 2 * kLarge, 16);
}

#if defined(KEPT_BLOCKS_TEST_ASAN)
TEST(KeptBlocks, AKeptBlockIsPoisonedUntilHandedOutAgain) {
    KeptBlocks kept(4 * kLarge);
    auto* a = static_cast<char*>(kept.allocate(kLarge, 16));
    kept.deallocate(a, kLarge, 16);
    // Looks at the middle of the block, well away from its edges.
    EXPECT_TRUE(__asan_address_is_poisoned(a + kLarge / 2));
    // The same address must come back, or the next check would say nothing about unpoisoning.
    EXPECT_EQ(kept.allocate(kLarge, 16), a);
    EXPECT_FALSE(__asan_address_is_poisoned(a + kLarge / 2));
    kept.deallocate(a, kLarge, 16);
}
#endif
