// libFuzzer entry point for the exchange file (".lnt", a zip holding a JSON document): each
// input is imported into a launched store. Not part of the normal build: configure with
// -DPLENVIO_FUZZERS=ON and clang as the compiler (see tests/CMakeLists.txt);
// corpus/ExchangeFileFuzzer holds its seeds. The test suite runs a bounded, seeded form of
// the same fuzzing (tests/exchange/ExchangeFuzzTest.cpp).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/kivDiagramm.h"
#include "exchange/DiagramFile.h"
#include "tests/fuzz/FuzzStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzstore::Store store;
    store.next();
    DiagramFile::importFile(store.write("input.lnt", data, size));
    if (const std::string problem = fuzzstore::indexProblems(); !problem.empty()) {
        std::fprintf(stderr, "index: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
