// A diagram of 1,000 objects with 1,000 links: the natural-order merge sort (beside std::sort
// with a strict coordinate order as the baseline), the whole-tree archive round trip and an
// in-memory copy. No database is involved.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/runtime/Reset.h"

namespace {

constexpr int kObjects = 1000;

std::shared_ptr<kivDiagramm> makeDiagram() {
    auto d = kivDiagramm::diagrammWithName(std::string("Bench"), platform::Rect{0, 0, 20000, 20000});
    // The fixed seed makes each call draw the same positions, so the natural-order sort and its
    // baseline work on the same layout.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pos(0, 180);
    std::shared_ptr<kivObject> previous;
    for (int i = 0; i < kObjects; ++i) {
        auto o = kivObject::kivObjectByType(100);
        o->setName("Task " + std::to_string(i));
        // Both bounds of the draw are inclusive, so the largest x is 12 + 100 * 180 = 18012 and
        // the right edge 18142, inside the 20000 wide diagram. Braces evaluate left to right, so x
        // is drawn before y. Two objects can draw the same position.
        o->setRect(platform::Rect{12.0 + 100 * pos(rng), 22.0 + 100 * pos(rng), 130, 90});
        o->setKivID(static_cast<uint64_t>(i + 1));
        d->addObject(o, true);
        // The first object has no predecessor, so the chain has kObjects - 1 links.
        if (previous) d->addLink(kivLink::createWithFrom(previous, o));
        previous = o;
    }
    return d;
}

void BM_NaturalOrderMergeSort(benchmark::State& state) {
    auto d = makeDiagram();
    for (auto _ : state) {
        // A new list in the diagram's order for each pass; sorting one list again would time
        // already sorted input. The copy is timed here and in the baseline alike.
        kivDiagramm::ObjectList list = d->kivObjects().toVector();
        kivObject::sortByNaturalOrder(list);
        benchmark::DoNotOptimize(list.data());
    }
    platform::resetProcessState();
}
BENCHMARK(BM_NaturalOrderMergeSort)->Unit(benchmark::kMicrosecond);

void BM_CoordinateOrderStdSortBaseline(benchmark::State& state) {
    auto d = makeDiagram();
    for (auto _ : state) {
        kivDiagramm::ObjectList list = d->kivObjects().toVector();
        // Compares y first, then x. Objects at the same position compare false both ways, as
        // std::sort requires, and their order among themselves is unspecified.
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return a->rect().y != b->rect().y ? a->rect().y < b->rect().y : a->rect().x < b->rect().x;
        });
        benchmark::DoNotOptimize(list.data());
    }
    platform::resetProcessState();
}
BENCHMARK(BM_CoordinateOrderStdSortBaseline)->Unit(benchmark::kMicrosecond);

void BM_DiagramArchiveRoundTrip(benchmark::State& state) {
    auto d = makeDiagram();
    for (auto _ : state) {
        auto data = platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::static_pointer_cast<platform::Coding>(d)));
        auto back = kivDiagramm::unarchiveDiagramm(data);
        benchmark::DoNotOptimize(back.get());
        // Inside the timed loop, so the reported time covers archiving, unarchiving and this
        // removal.
        kivDiagramm::removeDiagramm(back);
    }
    platform::resetProcessState();
}
BENCHMARK(BM_DiagramArchiveRoundTrip)->Unit(benchmark::kMillisecond);

void BM_DiagramCopy(benchmark::State& state) {
    auto d = makeDiagram();
    for (auto _ : state) {
        auto c = d->copyDiagramm();
        benchmark::DoNotOptimize(c.get());
        kivDiagramm::removeDiagramm(c);
    }
    // After the loop, so the reset is not timed.
    platform::resetProcessState();
}
BENCHMARK(BM_DiagramCopy)->Unit(benchmark::kMillisecond);

}  // namespace
