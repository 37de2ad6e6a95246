// Export and import of an exchange file of a tree of 1,000 and 10,000 objects (a top diagram
// of 100 processes, each with a drill-down; a link chain in every diagram; work resources,
// materials, locations and a calendar in use). Export writes the whole file (JSON and zip);
// import reads, merges and saves it into the store. Each runs next to nlohmann-json alone
// writing (export) or parsing (import) the same document. Times are CPU time; reported as
// layer_ms, json_ms and ratio (layer / json). Equal ratios at both sizes show linear growth.
// The autoplanner is off: with it, the import's new folder plans the whole tree through the
// run engine, whose waves along a chain of 10,000 objects are the engine's cost, not this one.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "core/AppDelegate_Base.h"
#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivLocation.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "core/kivWorkResource.h"
#include "exchange/LntZip.h"
#include "exchange/kivLntArchiver.h"
#include "objects/kivProcess.h"
#include "scheduling/calendars/kivCalendar.h"

// Named for this file: the bench folder is compiled in unity batches.
namespace exchangebench {

constexpr int kTopObjects = 100;
constexpr int kResources = 10;

std::shared_ptr<AppDelegate_Base> launchStore() {
    auto d = bench::launchStore();
    // Without the autoplanner the import's folder does not plan the whole tree: the plan
    // run's waves would measure the run engine, not the exchange file.
    kivObject::setUseAutoplanner(false);
    return d;
}

std::shared_ptr<kivObject> addProcess(const std::shared_ptr<kivDiagramm>& d, int i) {
    const double x = 22 + (i % 10) * 200.0, y = 62 + (i / 10) * 200.0;
    auto o = makeRecord<kivProcess>("Process " + std::to_string(i), platform::Rect{x, y, 150, 100});
    o->setDescription("Work item " + std::to_string(i));
    o->setTimeUnitType(TimeUnitHour);
    o->setExpectedTimeDirect(3600.0 * (1 + i % 5));
    d->addObject(o);
    return o;
}

void chain(const std::shared_ptr<kivDiagramm>& d) {
    const auto objects = d->kivObjects();
    for (size_t i = 1; i < objects.size(); ++i) {
        auto l = kivLink::createWithFrom(objects[i - 1], objects[i]);
        const platform::Rect& a = objects[i - 1]->rect();
        const platform::Rect& b = objects[i]->rect();
        l->add(LinkPointStart, platform::Point{a.maxX(), a.midY()});
        l->add(LinkPointHorizontal, platform::Point{(a.maxX() + b.minX()) / 2, a.midY()});
        l->add(LinkPointEnd | LinkPointHorizontal, platform::Point{b.minX(), b.midY()});
        d->addLink(l);
    }
}

// A tree of `objectCount` objects in the store's root diagram; saved.
std::shared_ptr<kivDiagramm> buildTree(AppDelegate_Base& app, int objectCount) {
    auto calendar = kivCalendar::create();
    calendar->setName("Bench week");
    kivCalendar::addCalendar(calendar);
    std::vector<std::shared_ptr<kivWorkResource>> people;
    for (int i = 0; i < kResources; ++i) {
        auto r = kivWorkResource::create();
        r->setName("Person " + std::to_string(i));
        kivWorkResource::addWorkResource(r);
        people.push_back(r);
    }
    auto material = kivMaterialResource::create();
    material->setName("Steel");
    kivMaterialResource::addMtResource(material);
    auto place = kivLocation::create();
    place->setName("Plant");
    kivLocation::addLocation(place);

    auto holder = makeRecord<kivProcess>("Bench", platform::Rect{42, 42, 150, 120});
    app.rootDiagramm()->addObject(holder);
    holder->addDrillDownUsing(0);
    auto top = holder->drillDown();
    top->setName("Bench tree");
    const int perInner = objectCount / kTopObjects - 1;
    int n = 0;
    for (int i = 0; i < kTopObjects; ++i) {
        auto o = addProcess(top, n++);
        o->setCalendar(calendar);
        auto a = kivAssignment::create();
        a->setResource(people[static_cast<size_t>(i % kResources)]);
        o->addAssignment(a);
        auto u = kivMaterialUsage::create();
        u->setResource(material);
        u->setAmount(i);
        o->addMaterialUsage(u);
        auto al = kivAllocation::create();
        al->setLocation(place);
        al->setObject(o);
        o->setAllocation(al);
        o->addDrillDownUsing(0);
        auto inner = o->drillDown();
        for (int k = 0; k < perInner; ++k) addProcess(inner, n++);
        chain(inner);
    }
    chain(top);
    app.save();  // one transaction
    return top;
}

// The objects of the diagram and of every drill-down below it.
size_t treeObjects(kivDiagramm& d) {
    size_t n = d.kivObjects().size();
    for (const auto& o : d.kivObjects())
        if (auto inner = o->haveDrillDown() ? o->drillDown() : nullptr) n += treeObjects(*inner);
    return n;
}

std::string readText(const std::string& path) {
    LntZipReader zip;
    if (!zip.open(path) || !zip.entry("export.json")) return {};
    const auto* bytes = zip.entry("export.json");
    return std::string(bytes->begin(), bytes->end());
}

void report(benchmark::State& state, double layerMs, double jsonMs) {
    state.counters["objects"] = static_cast<double>(state.range(0));
    state.counters["layer_ms"] = layerMs / static_cast<double>(state.iterations());
    state.counters["json_ms"] = jsonMs / static_cast<double>(state.iterations());
    state.counters["ratio"] = jsonMs > 0 ? layerMs / jsonMs : 0;
}

void BM_ExchangeExport(benchmark::State& state) {
    bench::Home home("plenvio-bench-lnt-export");
    auto app = launchStore();
    auto tree = buildTree(*app, static_cast<int>(state.range(0)));
    const std::string path = (home.dir / "tree.lnt").string();
    if (!kivLntArchiver(path, false).exportDiagram(tree)) {
        state.SkipWithError("export failed");
        return;
    }
    const nlohmann::json doc = nlohmann::json::parse(readText(path));
    double layerMs = 0, jsonMs = 0;
    for (auto _ : state) {
        layerMs += benchtime::cpuMsOf([&] {
            kivLntArchiver archiver(path, false);
            benchmark::DoNotOptimize(archiver.exportDiagram(tree));
        });
        jsonMs += benchtime::cpuMsOf([&] {
            std::string text = doc.dump();
            benchmark::DoNotOptimize(text);
        });
    }
    report(state, layerMs, jsonMs);
}

void BM_ExchangeImport(benchmark::State& state) {
    bench::Home home("plenvio-bench-lnt-import");
    auto app = launchStore();
    auto tree = buildTree(*app, static_cast<int>(state.range(0)));
    const std::string path = (home.dir / "tree.lnt").string();
    if (!kivLntArchiver(path, false).exportDiagram(tree)) {
        state.SkipWithError("export failed");
        return;
    }
    const std::string text = readText(path);
    const size_t objects = treeObjects(*tree);
    double layerMs = 0, jsonMs = 0;
    for (auto _ : state) {
        std::shared_ptr<kivDiagramm> imported;
        layerMs += benchtime::cpuMsOf([&] {
            kivLntArchiver archiver(path, true);
            imported = archiver.importDiagram();
        });
        if (!imported || treeObjects(*imported) != objects) {
            state.SkipWithError("the import did not take in the tree");
            return;
        }
        imported.reset();
        jsonMs += benchtime::cpuMsOf([&] {
            auto doc = nlohmann::json::parse(text);
            benchmark::DoNotOptimize(doc);
        });
        state.PauseTiming();
        kivDiagramm::releaseDiagramms();  // the imported copy leaves memory; its rows stay
        state.ResumeTiming();
    }
    report(state, layerMs, jsonMs);
}

}  // namespace exchangebench

BENCHMARK(exchangebench::BM_ExchangeExport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(exchangebench::BM_ExchangeImport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
