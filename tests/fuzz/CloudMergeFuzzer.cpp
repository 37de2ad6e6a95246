// libFuzzer entry point for cloud documents: each input is merged into a launched store with
// the cloud on (tests/fuzz/CloudMergeInput.h); a loop that never gets quiet is a finding. Not
// part of the normal build: `make fuzz` builds it with clang (-DPLENVIO_FUZZERS=ON, see
// tests/CMakeLists.txt) and runs it bounded over corpus/CloudMergeFuzzer. The test suite runs
// the seeds through the same merge (tests/exchange/ExchangeFuzzTest.cpp) and a bounded,
// seeded form of the fuzzing (tests/exchange/CloudSyncTest.cpp).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <cstdlib>

#include "tests/fuzz/CloudMergeInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzstore::Store store;
    if (!fuzzcloud::mergeOne(store, data, size)) std::abort();
    if (const std::string problem = fuzzstore::indexProblems(); !problem.empty()) {
        std::fprintf(stderr, "index: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
