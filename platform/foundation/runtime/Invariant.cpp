#include "platform/foundation/runtime/Invariant.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void invariantBroken(const char* file, int line, const char* check, std::string_view problem) {
    // Straight to standard error, past the log's sink, which a test may be capturing.
    std::fprintf(stderr, "%s:%d: invariant broken: %s: %.*s\n", file, line, check, static_cast<int>(problem.size()),
                 problem.data());
    std::fflush(stderr);
    std::abort();
}

}  // namespace platform
