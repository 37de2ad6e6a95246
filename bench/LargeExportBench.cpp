// The export of a large diagram as the two files the program writes, in CPU time, side by side
// in one run: the numbered grid (bench/NumberedGrid.h) of 10,000 and 100,000 objects, saved in
// a store, loaded and written as a diagram archive (.pvd: its bytes made and written) and as an
// exchange file (.lnt, JSON in a zip deflated at level 9). "pvd_ms" and "lnt_ms" are one export
// each; "ratio" is lnt_ms / pvd_ms (target: at most 3). "json_mb" is the exchange document's
// size and "unpack_ratio" that size against the exchange file's, which the reader's bound on
// unpacking (64, LntZipReader::unpackBound) must stay far above. Each bench checks that what
// it wrote holds the grid: the archive's objects read back, the exchange file read within its
// bounds, its document's objects and links counted.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "bench/NumberedGrid.h"
#include "core/kivDiagrammStore.h"
#include "exchange/DiagramFile.h"
#include "exchange/LntRecordCount.h"
#include "exchange/LntZip.h"
#include "exchange/kivLntArchiver.h"

// Named for this file: the bench folder is compiled in unity batches.
namespace largeexportbench {

bool writeArchive(kivDiagramm& d, const std::filesystem::path& path) {
    const auto bytes = DiagramFile::makePVNData(d);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && static_cast<bool>(out);
}

// What is wrong with the files written, empty when each holds the grid's objects (and the
// exchange document its links too).
std::string checkFiles(const std::filesystem::path& pvd, const std::filesystem::path& lnt, size_t objects,
                       size_t links, uint64_t& documentBytes) {
    auto read = DiagramFile::loadDiagramFromPVNFile(pvd.string());
    const auto archived = read->storedDiagramm();
    if (!archived || archived->kivObjects().size() != objects) return "the archive does not hold the grid";
    kivDiagramm::removeDiagramm(archived);
    LntZipReader zip;
    const auto* text = zip.open(lnt.string()) ? zip.entry("export.json") : nullptr;
    if (text == nullptr) return "the exchange file holds no document: " + zip.error();
    documentBytes = text->size();
    LntRecordCount count;
    count.feed(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
    if (count.records() != objects + links) return "the exchange document does not hold the grid";
    return {};
}

void BM_ExportGrid(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    bench::Home home("plenvio-large-export");
    const uint64_t id = bench::saveNumberedGridStore(n, false);
    auto store = bench::openStore();
    auto grid = kivDiagramm::loadByID(id);
    const auto pvd = home.dir / "grid.pvd", lnt = home.dir / "grid.lnt";
    double pvdMs = 0, lntMs = 0;
    bool written = grid != nullptr;
    for (auto _ : state) {
        if (!written) break;
        pvdMs += benchtime::cpuMsOf([&] { written = writeArchive(*grid, pvd); });
        lntMs += benchtime::cpuMsOf([&] { written = written && kivLntArchiver(lnt.string(), false).exportDiagram(grid); });
    }
    uint64_t documentBytes = 0;
    const std::string failure = written ? checkFiles(pvd, lnt, grid->kivObjects().size(), grid->kivLinks().size(),
                                                     documentBytes)
                                        : "an export failed";
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["pvd_ms"] = pvdMs / iterations;
    state.counters["lnt_ms"] = lntMs / iterations;
    state.counters["ratio"] = pvdMs > 0 ? lntMs / pvdMs : 0;
    state.counters["json_mb"] = static_cast<double>(documentBytes) / (1 << 20);
    state.counters["unpack_ratio"] =
        static_cast<double>(documentBytes) / static_cast<double>(std::filesystem::file_size(lnt));
}
BENCHMARK(BM_ExportGrid)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace largeexportbench
