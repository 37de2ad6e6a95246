/*
 * Parks large blocks in a list in the order they came back and serves later requests from its
 * newest end, keeping keptBytes_ equal to the sum of the parked sizes.
 */
#include "platform/foundation/runtime/KeptBlocks.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>

namespace platform {

KeptBlocks::KeptBlocks(std::size_t limit, std::pmr::memory_resource* upstream) : upstream_(upstream), limit_(limit) {}

KeptBlocks::~KeptBlocks() {
    for (const Block& b : kept_) {
        ASAN_UNPOISON_MEMORY_REGION(b.at, b.bytes);
        upstream_->deallocate(b.at, b.bytes, b.alignment);
    }
}

void* KeptBlocks::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (bytes >= kLargeBlock) {
        // The newest of that size: the one most recently in use.
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
            if (it->bytes != bytes || it->alignment != alignment) continue;
            void* at = it->at;
            keptBytes_ -= bytes;
            // base() of a reverse iterator points one past its element, so next(it).base() is the
            // forward iterator to the matched entry itself.
            kept_.erase(std::next(it).base());
            ASAN_UNPOISON_MEMORY_REGION(at, bytes);
            return at;
        }
    }
    return upstream_->allocate(bytes, alignment);
}

void KeptBlocks::do_deallocate(void* p, std::size_t bytes, std::size_t alignment) {
    if (bytes < kLargeBlock || bytes > limit_) {
        upstream_->deallocate(p, bytes, alignment);
        return;
    }
    // The oldest make room.
    auto oldest = kept_.begin();
    // Stops before the end of the list: with nothing kept the sum is just bytes, already known to
    // be within limit_. With a limit of 300 KB, two blocks of 100 KB kept and 150 KB coming in,
    // one block goes: 350 is over, 250 is not.
    while (keptBytes_ + bytes > limit_) {
        ASAN_UNPOISON_MEMORY_REGION(oldest->at, oldest->bytes);
        upstream_->deallocate(oldest->at, oldest->bytes, oldest->alignment);
        keptBytes_ -= oldest->bytes;
        ++oldest;
    }
    kept_.erase(kept_.begin(), oldest);
    ASAN_POISON_MEMORY_REGION(p, bytes);
    kept_.push_back(Block{p, bytes, alignment});
    keptBytes_ += bytes;
}

}  // namespace platform
