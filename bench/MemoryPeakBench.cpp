// Resident memory after a transient peak, each case in a fresh process whose heap is arranged
// as the application's main() arranges it (the heap on huge pages), so that what one case
// leaves behind does not count against the next:
//   buffers: twelve 30 MB buffers made, written and freed on the main thread;
//   job:     the same on the job thread (a document read whole by an import);
//   diagram: the numbered grid of 100,000 objects (bench/NumberedGrid.h) loaded, then closed;
//   weak:    the same, with an expired weak reference to one of its objects kept (an undo
//            step, a clone's source, another diagram's save set).
// After the peak the main loop goes idle and its clock moves on ten seconds, as the
// application's would. "before_mb", "peak_mb" and "after_mb" are the child's resident size;
// "kept_mb" is after less before. Each case runs twice: "kept" with the heap as it was before
// it gave anything back (huge pages alone), "given" as main() now sets it (huge pages, and the
// free heap given back when the loop is idle). Target: kept under 64 MB in every case, with
// the heap's speed kept (BM_ColdLaunch).
// BM_MemoryRefusingImport: a file one record past the import's bound (bench/LargeImportBench.cpp)
// handed to a launched store, which refuses it; "peak_mb" is the child's resident high-water mark
// from just before the import to its end (target: under 100 MB), "before_mb" its size before.
// BM_MemoryImport: the program's own export of the numbered grid of 100,000 objects, as an
// exchange file (.lnt) and as a diagram archive (.pvd), imported by a launched store in a child
// ("peak_mb": its resident high-water mark from just before the import to the end of the work
// the import left to the main loop); then the imported diagram opened in another child as the
// "diagram" case opens one ("diagram_mb": the resident size with it loaded). The import must
// hold the whole grid. Target: "peak_ratio", peak_mb / diagram_mb, at most 2.
// BM_MemoryLargeValue: an exchange file whose document holds one list of ten million zeros (20 MB
// of text) in one place (tests/common/LargeDocuments.h), handed to a launched store in a child:
// where the reader would hold the list whole it refuses the file, where no reader looks it
// imports it ("refused" 1 or 0, checked against the place); "peak_mb" as for a refusal (target:
// under 160 MB), "text_mb" the document's size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStore.h"
#include "bench/MemoryPeakProbe.h"
#include "bench/NumberedGrid.h"
#include "bench/ResidentMemory.h"
#include "bench/SelfChild.h"
#include "core/kivDiagramm.h"
#include "exchange/DiagramFile.h"
#include "exchange/DocumentLimits.h"
#include "exchange/kivLntArchiver.h"
#include "platform/foundation/runtime/HugePageHeap.h"
#include "platform/foundation/runtime/Jobs.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "tests/common/LargeDocuments.h"
#include "tests/common/SharedRecordFiles.h"

namespace {

using benchmemory::peakResidentMb;
using benchmemory::resetPeak;
using benchmemory::residentMb;

constexpr const char* kProbeVariable = "PLENVIO_BENCH_MEMORY_PEAK";
constexpr const char* kDiagramVariable = "PLENVIO_BENCH_MEMORY_PEAK_DIAGRAM";
constexpr const char* kKeepVariable = "PLENVIO_BENCH_MEMORY_PEAK_KEEP";
constexpr const char* kFileVariable = "PLENVIO_BENCH_MEMORY_PEAK_FILE";
// What main() asks of the heap.
constexpr std::size_t kHeapOnHugePages = std::size_t{256} << 20;
constexpr int kGridObjects = 100000;
constexpr int kBuffers = 12;
constexpr std::size_t kBufferBytes = std::size_t{30} << 20;
constexpr std::uint64_t kLargeValueZeros = 10000000;

// The peak of twelve buffers, each written whole; answers the resident size at its top.
double buffersPeak() {
    std::vector<void*> buffers;
    for (int i = 0; i < kBuffers; ++i) {
        void* b = std::malloc(kBufferBytes);
        if (b == nullptr) break;
        std::memset(b, i + 1, kBufferBytes);
        benchmark::DoNotOptimize(b);
        buffers.push_back(b);
    }
    const double peak = residentMb();
    for (void* b : buffers) std::free(b);
    return peak;
}

void settle() {
    auto& loop = platform::RunLoop::main();
    loop.runUntilIdle();
    loop.advance(10);
    loop.runUntilIdle();
}

struct Measured {
    double before = 0, peak = 0, after = 0;
    unsigned long long made = 0;  // the import's diagram
    bool ok = false;
};

Measured runChild(const std::string& probe, bool keep, const std::filesystem::path& home, uint64_t diagramID,
                  const std::string& file = {}) {
    Measured m;
    std::vector<std::pair<std::string, std::string>> variables = {{kProbeVariable, probe},
                                                                  {kDiagramVariable, std::to_string(diagramID)}};
    if (keep) variables.emplace_back(kKeepVariable, "1");
    if (!file.empty()) variables.emplace_back(kFileVariable, file);
    const auto text = bench::runSelf(variables, home);
    if (!text) return m;
    m.ok = std::sscanf(text->c_str(), "%lf %lf %lf %llu", &m.before, &m.peak, &m.after, &m.made) >= 3;
    return m;
}

void BM_MemoryAfterPeak(benchmark::State& state, const char* probe, bool keep) {
    bench::Home home{"plenvio-memory-peak-bench"};
    const uint64_t id = bench::saveNumberedGridStore(kGridObjects, false);
    Measured m;
    for (auto _ : state) {
        m = runChild(probe, keep, home.dir, id);
        if (!m.ok) {
            state.SkipWithError("the probe did not run to its end");
            return;
        }
    }
    state.counters["before_mb"] = m.before;
    state.counters["peak_mb"] = m.peak;
    state.counters["after_mb"] = m.after;
    state.counters["kept_mb"] = m.after - m.before;
}
BENCHMARK_CAPTURE(BM_MemoryAfterPeak, buffers_kept, "buffers", true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemoryAfterPeak, buffers_given, "buffers", false)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemoryAfterPeak, job_kept, "job", true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemoryAfterPeak, job_given, "job", false)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemoryAfterPeak, diagram_kept, "diagram", true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemoryAfterPeak, diagram_given, "diagram", false)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemoryAfterPeak, weak_kept, "weak", true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemoryAfterPeak, weak_given, "weak", false)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The refusal of a file one record past the import's bound, in a child of its own.
void BM_MemoryRefusingImport(benchmark::State& state, bool archive) {
    bench::Home home{"plenvio-memory-refusing-bench"};
    const auto file = home.dir.parent_path() / (std::string("plenvio-past-the-bound-") + std::to_string(::getpid()) +
                                                (archive ? ".pvd" : ".lnt"));
    const auto records = static_cast<int64_t>(documentlimits::kImportedRecords) + 1;
    const bool made = archive ? plenvio_test::writeStandInArchive(file, "kivLink", records)
                              : plenvio_test::writeLntFile(file, 2, records - 2);
    Measured m;
    for (auto _ : state) {
        m = made ? runChild("refuse", false, home.dir, 0, file.string()) : Measured{};
        if (!m.ok) break;
    }
    std::filesystem::remove(file);
    if (!m.ok) {
        state.SkipWithError("the file was not refused for its size, or the probe did not run to its end");
        return;
    }
    state.counters["before_mb"] = m.before;
    state.counters["peak_mb"] = m.peak;
}
BENCHMARK_CAPTURE(BM_MemoryRefusingImport, lnt, false)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemoryRefusingImport, pvd, true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One large value at `place` of an exchange file, imported or refused in a child of its own.
void BM_MemoryLargeValue(benchmark::State& state, plenvio_test::LargePlace place, bool refused) {
    bench::Home home{"plenvio-memory-large-value-bench"};
    const auto file = home.dir.parent_path() / ("plenvio-large-value-" + std::to_string(::getpid()) + ".lnt");
    const std::string text = plenvio_test::lntDocumentWith(place, plenvio_test::zerosArray(kLargeValueZeros));
    const bool made = plenvio_test::writeExchangeText(file, text);
    Measured m;
    for (auto _ : state) {
        std::filesystem::remove_all(home.dir / "import");
        std::filesystem::create_directories(home.dir / "import");
        m = made ? runChild("large-value", false, home.dir / "import", 0, file.string()) : Measured{};
        if (!m.ok) break;
    }
    std::filesystem::remove(file);
    if (!m.ok || (m.made == 0) != refused) {
        state.SkipWithError(refused ? "the file was not refused for its large value" : "the file was not imported");
        return;
    }
    state.counters["before_mb"] = m.before;
    state.counters["peak_mb"] = m.peak;
    state.counters["refused"] = m.made == 0 ? 1 : 0;
    state.counters["text_mb"] = static_cast<double>(text.size()) / (1 << 20);
}
using plenvio_test::LargePlace;
BENCHMARK_CAPTURE(BM_MemoryLargeValue, diagram_member, LargePlace::DiagramMember, true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemoryLargeValue, object_member, LargePlace::ObjectMember, true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemoryLargeValue, inner_diagrams, LargePlace::InnerDiagrams, true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemoryLargeValue, link_route, LargePlace::LinkRoute, true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemoryLargeValue, calendar, LargePlace::Calendar, true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemoryLargeValue, registry_record, LargePlace::RegistryRecord, true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemoryLargeValue, document_member, LargePlace::DocumentMember, false)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemoryLargeValue, resources_member, LargePlace::ResourcesMember, false)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The grid's import and the imported diagram opened, each in a child of its own.
void BM_MemoryImport(benchmark::State& state, bool archive) {
    namespace fs = std::filesystem;
    bench::Home home{"plenvio-memory-import-bench"};
    const fs::path file = home.dir.parent_path() / (std::string("plenvio-grid-") + std::to_string(::getpid()) +
                                                    (archive ? ".pvd" : ".lnt"));
    bool made = false;
    {
        const uint64_t id = bench::saveNumberedGridStore(kGridObjects, false);
        auto store = bench::openStore();
        if (auto grid = kivDiagramm::loadByID(id)) {
            made = archive ? plenvio_test::writeBytes(file.string(), DiagramFile::makePVNData(*grid))
                           : kivLntArchiver(file.string(), false).exportDiagram(grid);
        }
        store.reset();
        platform::resetProcessState();
    }
    const fs::path importHome = home.dir / "import";
    Measured imported, opened;
    for (auto _ : state) {
        fs::remove_all(importHome);
        fs::create_directories(importHome);
        imported = made ? runChild("import", false, importHome, 0, file.string()) : Measured{};
        if (!imported.ok || imported.made == 0) break;
        opened = runChild("diagram", false, importHome, imported.made);
    }
    fs::remove(file);
    if (!imported.ok || imported.made == 0 || !opened.ok) {
        state.SkipWithError("the grid was not imported whole, or its diagram did not open");
        return;
    }
    state.counters["before_mb"] = imported.before;
    state.counters["peak_mb"] = imported.peak;
    state.counters["diagram_mb"] = opened.peak;
    state.counters["peak_ratio"] = imported.peak / opened.peak;
}
BENCHMARK_CAPTURE(BM_MemoryImport, lnt, false)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemoryImport, pvd, true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

namespace bench {

bool isMemoryPeakChild() { return std::getenv(kProbeVariable) != nullptr; }

// A child of an import case: a launched store imports the file named by the parent, the
// high-water mark started just before; `verdict` answers whether the outcome is the case's (the
// new diagram's id, 0 for none). Prints the resident sizes before, at the peak and after, and
// the id.
static int importChild(bool placed, bool settled, const std::function<bool(uint64_t, AppDelegate_Base&)>& verdict) {
    const char* file = std::getenv(kFileVariable);
    if (file == nullptr) return 1;
    auto store = bench::launchStore();
    if (placed) platform::giveBackFreeHeapWhenIdle();
    settle();
    const double before = residentMb();
    if (!resetPeak()) return 1;
    const uint64_t id = DiagramFile::importFile(file);
    if (settled) settle();  // what the import left to the main loop is part of it
    const double peak = peakResidentMb();
    if (!verdict(id, *store)) return 1;
    std::printf("%.1f %.1f %.1f %llu\n", before, peak, residentMb(), static_cast<unsigned long long>(id));
    std::fflush(stdout);
    store.reset();
    platform::resetProcessState();
    return 0;
}

// The child of BM_MemoryRefusingImport: a launched store refuses the file for its size.
static int refuseChild(bool placed) {
    return importChild(placed, false, [](uint64_t id, AppDelegate_Base& store) {
        return id == 0 && !store.reportedErrors().empty() &&
               store.reportedErrors().back().find("objects and links, more than an import takes") != std::string::npos;
    });
}

// The child of BM_MemoryLargeValue: a launched store imports the file, or refuses it for a value
// too large to read.
static int largeValueChild(bool placed) {
    return importChild(placed, true, [](uint64_t id, AppDelegate_Base& store) {
        return id != 0 || (!store.reportedErrors().empty() &&
                           store.reportedErrors().back().find("MB to read, more than an import takes") != std::string::npos);
    });
}

// The child of BM_MemoryImport: a launched store imports the whole grid.
static int gridImportChild(bool placed) {
    return importChild(placed, true, [](uint64_t id, AppDelegate_Base&) {
        auto root = id != 0 ? kivDiagramm::loadByID(id) : nullptr;
        return root && root->kivObjects().size() == static_cast<size_t>(kGridObjects) && !root->kivLinks().empty();
    });
}

int runMemoryPeakChild() {
    const std::string probe = std::getenv(kProbeVariable);
    const char* idText = std::getenv(kDiagramVariable);
    const uint64_t id = idText != nullptr ? std::strtoull(idText, nullptr, 10) : 0;
    const bool placed = platform::placeHeapOnHugePages(kHeapOnHugePages);
    if (probe == "refuse") return refuseChild(placed);
    if (probe == "import") return gridImportChild(placed);
    if (probe == "large-value") return largeValueChild(placed);
    auto store = bench::openStore();
    if (placed && std::getenv(kKeepVariable) == nullptr) platform::giveBackFreeHeapWhenIdle();
    settle();
    const double before = residentMb();
    double peak = 0;
    std::weak_ptr<kivObject> held;
    if (probe == "buffers") {
        peak = buffersPeak();
    } else if (probe == "job") {
        platform::Jobs::shared().submit([&peak] { peak = buffersPeak(); });
        platform::Jobs::shared().waitForJob();
    } else if (probe == "diagram" || probe == "weak") {
        auto d = kivDiagramm::loadByID(id);
        if (!d || d->kivObjects().size() != static_cast<size_t>(kGridObjects)) return 1;
        settle();
        peak = residentMb();
        if (probe == "weak") held = d->kivObjects()[kGridObjects / 2];
        d.reset();
        kivDiagramm::releaseDiagramms();
        if (probe == "weak" && !held.expired()) return 1;
    } else {
        return 1;
    }
    settle();
    const double after = residentMb();
    std::printf("%.1f %.1f %.1f\n", before, peak, after);
    std::fflush(stdout);
    store.reset();
    platform::resetProcessState();
    return 0;
}

}  // namespace bench
