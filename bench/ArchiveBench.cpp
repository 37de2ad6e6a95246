// Archiving and unarchiving 10,000 small records in one array, next to libplist's own
// binary writing and reading of the same archive (the floor for both directions).
#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdlib>

#include "bench/CpuTime.h"

#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"

namespace {

class BenchRecord : public platform::Coding {
public:
    std::int64_t id = 0;
    std::string name;
    float weight = 0;
    double time = 0;
    bool done = false;
    platform::Rect rect;

    std::string codingClassName() const override { return "BenchRecord"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
        coder.encodeInt64("bench-id", id);
        coder.encodeString("bench-name", name);
        coder.encodeFloat("bench-weight", weight);
        coder.encodeDouble("bench-time", time);
        coder.encodeBool("bench-done", done);
        coder.encodeRect("bench-rect", rect);
    }
    bool initWithCoder(platform::KeyedUnarchiver& coder) override {
        id = coder.decodeInt64("bench-id");
        name = coder.decodeString("bench-name");
        weight = coder.decodeFloat("bench-weight");
        time = coder.decodeDouble("bench-time");
        done = coder.decodeBool("bench-done");
        rect = coder.decodeRect("bench-rect");
        return true;
    }
};

constexpr int kRecords = 10000;

platform::ArchiveValue records() {
    platform::CodingRegistry::registerClass<BenchRecord>("BenchRecord", {"NSObject"});
    platform::ArchiveValue::Array array;
    for (int i = 0; i < kRecords; ++i) {
        auto r = std::make_shared<BenchRecord>();
        r->id = i;
        r->name = "Record " + std::to_string(i);
        r->weight = static_cast<float>(i) / 7.0f;
        r->time = 1700000000.0 + i * 0.25;
        r->done = i % 2 == 0;
        r->rect = {static_cast<double>(i), i * 0.5, 120, 40};
        array.emplace_back(r);
    }
    return platform::ArchiveValue(std::move(array));
}

void BM_ArchiveRecords(benchmark::State& state) {
    platform::ArchiveValue root = records();
    size_t bytes = 0;
    for (auto _ : state) {
        auto data = platform::KeyedArchiver::archivedData(root);
        bytes = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ArchiveRecords)->Unit(benchmark::kMillisecond);

void BM_UnarchiveRecords(benchmark::State& state) {
    auto data = platform::KeyedArchiver::archivedData(records());
    for (auto _ : state) {
        auto result = platform::KeyedUnarchiver::unarchivedValue(data, {"BenchRecord"});
        if (!result.ok() || result.value().get<platform::ArchiveValue::Array>()->size() != kRecords)
            state.SkipWithError("archive did not read back");
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_UnarchiveRecords)->Unit(benchmark::kMillisecond);

// libplist alone: writing the finished property list tree of the same archive.
void BM_PlistToBinBaseline(benchmark::State& state) {
    auto data = platform::KeyedArchiver::archivedData(records());
    plist_t tree = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(data.data()), static_cast<uint32_t>(data.size()), &tree);
    for (auto _ : state) {
        char* bin = nullptr;
        uint32_t length = 0;
        plist_to_bin(tree, &bin, &length);
        benchmark::DoNotOptimize(bin);
        plist_to_bin_free(bin);
    }
    plist_free(tree);
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PlistToBinBaseline)->Unit(benchmark::kMillisecond);

// libplist alone: parsing the same archive's bytes into a tree (a node for every reference, so
// a key shared by all records is copied into each).
void BM_PlistFromBinBaseline(benchmark::State& state) {
    auto data = platform::KeyedArchiver::archivedData(records());
    for (auto _ : state) {
        plist_t tree = nullptr;
        plist_from_bin(reinterpret_cast<const char*>(data.data()), static_cast<uint32_t>(data.size()), &tree);
        benchmark::DoNotOptimize(tree);
        plist_free(tree);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PlistFromBinBaseline)->Unit(benchmark::kMillisecond);

// One large request, below the mmap threshold: glibc keeps small freed chunks in fast bins
// and folds them into free space only at the next large request, so whoever makes it pays for
// every small free before it.
void settleHeap() {
    void* p = std::malloc(64 * 1024);
    benchmark::DoNotOptimize(p);
    std::free(p);
}

// Reading the archive both ways in one run, alternating, so that the machine's load hits them
// alike: "unarchive_ms" our records decoded, "plist_ms" libplist's parse of the same bytes into
// its node tree and the tree freed, "ratio" the first over the second. CPU time. Our side does
// more than the floor's work: it checks every object it reads (extent, kind, each string's
// UTF-8) and every reference, and builds the 10,000 records with their names and rectangles;
// it builds no node tree, as it reads the bytes in place.
// Alternating has a cost of its own: glibc folds the floor's 400,000 freed nodes into free
// space at our side's first large allocation, so "unarchive_ms" includes that fold (most of it,
// on a loaded machine). The "own_" counters time the same two reads each ending with a large
// request (settleHeap), so that each side pays for its own frees.
void BM_UnarchiveRatio(benchmark::State& state) {
    auto data = platform::KeyedArchiver::archivedData(records());
    double ours = 0, floor = 0, ownOurs = 0, ownFloor = 0;
    auto unarchive = [&] {
        auto result = platform::KeyedUnarchiver::unarchivedValue(data, {"BenchRecord"});
        benchmark::DoNotOptimize(result);
    };
    auto parse = [&] {
        plist_t tree = nullptr;
        plist_from_bin(reinterpret_cast<const char*>(data.data()), static_cast<uint32_t>(data.size()), &tree);
        benchmark::DoNotOptimize(tree);
        plist_free(tree);
    };
    for (auto _ : state) {
        floor += benchtime::cpuMsOf(parse);
        ours += benchtime::cpuMsOf(unarchive);  // after the floor's frees, as it always ran
        settleHeap();
        ownOurs += benchtime::cpuMsOf([&] {
            unarchive();
            settleHeap();
        });
        ownFloor += benchtime::cpuMsOf([&] {
            parse();
            settleHeap();
        });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["unarchive_ms"] = ours / n;
    state.counters["plist_ms"] = floor / n;
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
    state.counters["own_unarchive_ms"] = ownOurs / n;
    state.counters["own_plist_ms"] = ownFloor / n;
    state.counters["own_ratio"] = ownFloor > 0 ? ownOurs / ownFloor : 0;
}
BENCHMARK(BM_UnarchiveRatio)->Unit(benchmark::kMillisecond);

}  // namespace
