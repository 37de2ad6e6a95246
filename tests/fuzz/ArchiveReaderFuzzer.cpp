// libFuzzer entry point for the single-diagram archive (".pvd" files, the body of cloud
// documents): each input is imported into a launched store. Not part of the normal build:
// configure with -DPLENVIO_FUZZERS=ON and clang as the compiler (see tests/CMakeLists.txt);
// corpus/ArchiveReaderFuzzer holds its seeds. The test suite runs a bounded, seeded form of
// the same fuzzing (tests/exchange/ArchiveImportTest.cpp).
#include <cstddef>
#include <cstdint>

#include "core/kivDiagramm.h"
#include "exchange/DiagramFile.h"
#include "tests/fuzz/FuzzStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzstore::Store store;
    store.next();
    DiagramFile::importFile(store.write("input.pvd", data, size));
    return 0;
}
