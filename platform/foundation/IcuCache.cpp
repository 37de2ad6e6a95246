/*
 * Hands out process-wide ids 1, 2, 3 and so on from an atomic counter.
 */
#include "platform/foundation/IcuCache.h"

#include <atomic>

namespace platform::icu_support {

std::uint64_t nextConfigId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

}  // namespace platform::icu_support
