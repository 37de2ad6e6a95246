/*
 * Asks statvfs for the room left, unless a pretended figure is set; that figure is one atomic
 * shared by all threads, with -1 for none.
 */
#include "platform/foundation/files/FreeSpace.h"

#include <sys/statvfs.h>

#include <atomic>

#include "platform/foundation/runtime/Reset.h"

namespace platform::freespace {
namespace {

constexpr std::int64_t kNotPretended = -1;
std::atomic<std::int64_t> gPretended{kNotPretended};

}  // namespace

std::optional<std::uint64_t> at(const std::string& path) {
    if (const std::int64_t pretended = gPretended.load(); pretended != kNotPretended)
        return static_cast<std::uint64_t>(pretended);
    struct statvfs fs {};
    if (::statvfs(path.c_str(), &fs) != 0) return std::nullopt;
    // Blocks times block size, widened first: 1000 blocks of 4096 give 4096000 bytes.
    return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

void pretend(std::optional<std::uint64_t> bytes) {
    // Initialised once, so repeated calls register one reset.
    static const bool registered = [] {
        registerReset("platform.freespace", [] { gPretended = kNotPretended; });
        return true;
    }();
    (void)registered;
    gPretended = bytes ? static_cast<std::int64_t>(*bytes) : kNotPretended;
}

}  // namespace platform::freespace
