// Imports of large files into a newly launched store (its import folder made as the application
// makes it), in CPU time: reading, merging, saving and the runs the import folder starts. The
// files are made once per size, before the timing. Every bench checks that the import took in
// what its file holds (objects, links, and the runs where the file carries runs or estimates)
// and fails otherwise:
//   - the program's own export of the numbered grid (bench/NumberedGrid.h: n processes, each
//     linked to its right and lower neighbours), as a diagram archive (.pvd) and an exchange
//     file (.lnt): plain, with estimates (the import's folder runs the plan through) and with
//     open real runs; targets: 10,000 under 1 s, 100,000 within 12 times that;
//   - an exchange file with N links between the same two objects, one with N objects in one
//     diagram, and a diagram archive with N running objects;
//   - files one record past the import's bound, refused before they are decoded: the time of the
//     refusal (its memory is measured in bench/MemoryPeakBench.cpp).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "bench/NumberedGrid.h"
#include "bench/ResidentMemory.h"
#include "core/kivDiagramm.h"
#include "exchange/DiagramFile.h"
#include "exchange/DocumentLimits.h"
#include "exchange/kivLntArchiver.h"
#include "execution/kivTiming.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/common/LargeDocuments.h"

// Named for this file: the bench folder is compiled in unity batches.
namespace largeimportbench {

namespace fs = std::filesystem;

// The file of one size, made in a store of its own by a child process (as another session would
// have written it: the import then meets a heap that making the file did not leave behind), and
// kept beside the home. Its name keeps the extension last, which tells the importer its kind.
fs::path fileFor(const std::string& name, const std::function<bool(const fs::path&)>& make) {
    const fs::path named(name);
    const fs::path path = fs::temp_directory_path() /
                          (named.stem().string() + "-" + std::to_string(::getpid()) + named.extension().string());
    if (fs::exists(path)) return path;
    const pid_t child = ::fork();
    if (child == 0) {
        bool made = false;
        {
            bench::Home home("plenvio-large-make-" + std::to_string(::getpid()));
            auto store = bench::launchStore();
            made = make(path);
        }
        ::_exit(made ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fs::remove(path);
    return path;
}

// What an import must have taken in: the root's objects and links, and a check of its runs.
struct Expected {
    size_t objects = 0, links = 0;
    std::function<bool(kivDiagramm&)> runs;
};

// Imports the file into a new store at every iteration; `verdict` answers what is wrong with
// the outcome (the imported diagram's id, 0 for none, and the store), empty when nothing is.
// Answers the CPU milliseconds of one import, or nothing after a failure (the bench failed).
std::optional<double> timeImports(benchmark::State& state, const fs::path& path,
                                  const std::function<std::string(uint64_t, AppDelegate_Base&)>& verdict) {
    std::string failure = fs::exists(path) ? std::string() : std::string("the file could not be made");
    double ms = 0;
    for (auto _ : state) {
        if (!failure.empty()) break;
        bench::Home home("plenvio-large-import");
        auto store = bench::launchStore();
        uint64_t id = 0;
        ms += benchtime::cpuMsOf([&] {
            id = DiagramFile::importFile(path.string());
            // What the import left to the main loop (notices, checks) is part of it.
            platform::RunLoop::main().runUntilIdle();
        });
        failure = verdict(id, *store);
    }
    fs::remove(path);
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return std::nullopt;
    }
    return ms / static_cast<double>(state.iterations());
}

std::string lastReport(AppDelegate_Base& store) {
    return store.reportedErrors().empty() ? std::string("no reason given") : store.reportedErrors().back();
}

void importEach(benchmark::State& state, const fs::path& path, double items, const Expected& expected) {
    const auto ms = timeImports(state, path, [&](uint64_t id, AppDelegate_Base& store) -> std::string {
        auto root = id != 0 ? kivDiagramm::loadByID(id) : nullptr;
        if (!root) return "nothing was imported (" + std::to_string(id) + "): " + lastReport(store);
        if (root->kivObjects().size() != expected.objects || root->kivLinks().size() != expected.links)
            return "the import holds " + std::to_string(root->kivObjects().size()) + " objects and " +
                   std::to_string(root->kivLinks().size()) + " links";
        if (expected.runs && !expected.runs(*root)) return "the import's runs are not the file's";
        return {};
    });
    if (!ms) return;
    state.counters["cpu_ms"] = *ms;
    state.counters["us_per_item"] = *ms * 1000.0 / items;
}

// ---- the program's own export of the numbered grid ----

enum class Runs { Plain, Estimates, Open };

size_t gridLinks(int n) {
    size_t links = 0;
    for (int i = 0; i < n; ++i) {
        if (i % bench::kGridColumns != bench::kGridColumns - 1 && i + 1 < n) ++links;
        if (i + bench::kGridColumns < n) ++links;
    }
    return links;
}

bool exportGrid(const fs::path& path, int n, Runs runs, bool archive) {
    std::vector<std::shared_ptr<kivObject>> objects;
    auto d = bench::buildNumberedGrid(n, objects);
    const double started = 1.7e9;
    for (const auto& o : objects) {
        if (runs == Runs::Estimates) {
            o->setTimeUnitType(TimeUnitHour);
            o->setExpectedTimeDirect(3600);
        } else if (runs == Runs::Open) {
            auto real = kivTiming::newTimingFor(o);
            real->setMode(kivTiming::kReal);
            real->setStartDirect(started);
            o->setRealTiming(real);
        }
    }
    if (!archive) return kivLntArchiver(path.string(), false).exportDiagram(d);
    const auto bytes = DiagramFile::makePVNData(*d);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && static_cast<bool>(out);
}

void BM_ImportOwnExport(benchmark::State& state, bool archive, Runs runs) {
    const int n = static_cast<int>(state.range(0));
    const char* kinds[] = {"plain", "estimates", "open"};
    const std::string name = std::string("grid-") + kinds[static_cast<int>(runs)] + "-" + std::to_string(n) +
                             (archive ? ".pvd" : ".lnt");
    const auto path = fileFor(name, [&](const fs::path& p) { return exportGrid(p, n, runs, archive); });
    Expected expected{static_cast<size_t>(n), gridLinks(n), nullptr};
    if (runs == Runs::Estimates) {
        // The plan ran through: the last process of the grid ends after its start.
        expected.runs = [](kivDiagramm& root) {
            auto t = root.kivObjects().back()->timingFor(std::nullopt, kivTiming::kPlan);
            return t && t->start() && t->end() && *t->end() > *t->start();
        };
    } else if (runs == Runs::Open) {
        expected.runs = [](kivDiagramm& root) {
            for (const auto& o : root.kivObjects()) {
                auto t = o->realTiming();
                if (!t || !t->start() || t->end()) return false;
            }
            return true;
        };
    }
    importEach(state, path, static_cast<double>(n), expected);
}
BENCHMARK_CAPTURE(BM_ImportOwnExport, pvd_plain, true, Runs::Plain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ImportOwnExport, pvd_estimates, true, Runs::Estimates)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ImportOwnExport, pvd_open_runs, true, Runs::Open)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ImportOwnExport, lnt_plain, false, Runs::Plain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ImportOwnExport, lnt_estimates, false, Runs::Estimates)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ImportOwnExport, lnt_open_runs, false, Runs::Open)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- generated files ----

void BM_ImportLinksBetweenTwoObjects(benchmark::State& state) {
    const int64_t n = state.range(0);
    const auto path = fileFor("links-" + std::to_string(n) + ".lnt",
                              [n](const fs::path& p) { return plenvio_test::writeLntFile(p, 2, n); });
    importEach(state, path, static_cast<double>(n), Expected{2, static_cast<size_t>(n), nullptr});
}
// The largest is at the import's bound: its two objects and its links are all it takes.
BENCHMARK(BM_ImportLinksBetweenTwoObjects)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(static_cast<int64_t>(documentlimits::kImportedRecords) - 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ImportObjectsInOneDiagram(benchmark::State& state) {
    const int64_t n = state.range(0);
    const auto path = fileFor("objects-" + std::to_string(n) + ".lnt",
                              [n](const fs::path& p) { return plenvio_test::writeLntFile(p, n, 0); });
    importEach(state, path, static_cast<double>(n), Expected{static_cast<size_t>(n), 0, nullptr});
}
BENCHMARK(BM_ImportObjectsInOneDiagram)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportRunningObjects(benchmark::State& state) {
    const int64_t n = state.range(0);
    const auto path = fileFor("running-" + std::to_string(n) + ".pvd",
                              [n](const fs::path& p) { return plenvio_test::writeRunningArchive(p, n); });
    Expected expected{static_cast<size_t>(n), 0, [](kivDiagramm& root) {
                          for (const auto& o : root.kivObjects())
                              if (!o->realTiming() || o->realTiming()->end()) return false;
                          return true;
                      }};
    importEach(state, path, static_cast<double>(n), expected);
}
BENCHMARK(BM_ImportRunningObjects)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- refusals ----

void BM_RefuseImportPastTheBound(benchmark::State& state, bool archive) {
    const int64_t links = static_cast<int64_t>(documentlimits::kImportedRecords) - 1;  // with two objects: one past
    const auto path = fileFor(std::string("past-the-bound") + (archive ? ".pvd" : ".lnt"), [&](const fs::path& p) {
        return archive ? plenvio_test::writeStandInArchive(p, "kivLink", links + 2)
                       : plenvio_test::writeLntFile(p, 2, links);
    });
    // Resident memory while refusing: the launched store and what the refusal reads of the file.
    benchmemory::resetPeak();
    const double before = benchmemory::residentMb();
    const auto ms = timeImports(state, path, [](uint64_t id, AppDelegate_Base& store) -> std::string {
        const std::string why = lastReport(store);
        if (id != 0 || why.find("objects and links, more than an import takes") == std::string::npos)
            return "not refused for its size: " + why;
        return {};
    });
    if (!ms) return;
    state.counters["cpu_ms"] = *ms;
    state.counters["peak_resident_mb"] = benchmemory::peakResidentMb();
    state.counters["added_resident_mb"] = benchmemory::peakResidentMb() - before;
}
BENCHMARK_CAPTURE(BM_RefuseImportPastTheBound, lnt, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_RefuseImportPastTheBound, pvd, true)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace largeimportbench
