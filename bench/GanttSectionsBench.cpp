// The Gantt chart's load sections over 2,500 to 10,000 objects with one work resource, one
// material and one location per ten objects (1,000 resources at 10,000 objects): every object
// has a plan run and half of them a real run, one assignment, one material usage and one
// allocation. Each resource's runs spread over the same 60 days, so the calendar masking runs
// within the day, as on a short scale. Reloading the three sections should cost CPU time in
// proportion to the objects.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivLocation.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "core/kivWorkResource.h"
#include "execution/kivTiming.h"
#include "gantt/kivGanttCache.h"
#include "gantt/kivGanttCacheSection.h"
#include "objects/kivProcess.h"
#include "scheduling/calendars/kivCalendar.h"

namespace {

constexpr double kSectionsStart = 1.7e9;
constexpr double kSectionsDay = 86400;

struct SectionsScene {
    std::shared_ptr<kivDiagramm> diagram;
    std::vector<std::shared_ptr<kivWorkResource>> people;
    std::vector<std::shared_ptr<kivMaterialResource>> materials;
    std::vector<std::shared_ptr<kivLocation>> places;
};

const SectionsScene& sectionsScene(int64_t n) {
    static std::map<int64_t, std::unique_ptr<SectionsScene>> scenes;
    auto& s = scenes[n];
    if (s) return *s;
    s = std::make_unique<SectionsScene>();
    s->diagram = kivDiagramm::diagrammWithName(std::string("Load"), platform::Rect{0, 0, 2000, 2000});
    const int64_t resources = n / 10, places = resources / 10;
    auto calendar = kivCalendar::create();  // Monday to Friday, 9-13 and 14-18
    for (int64_t r = 0; r < resources; ++r) {
        auto person = kivWorkResource::create();
        person->setName("Person " + std::to_string(r));
        person->setCalendar(calendar);
        s->people.push_back(person);
        auto material = kivMaterialResource::create();
        material->setName("Material " + std::to_string(r));
        s->materials.push_back(material);
    }
    for (int64_t l = 0; l < places; ++l) {
        auto place = kivLocation::create();
        place->setName("Place " + std::to_string(l));
        s->places.push_back(place);
    }
    for (int64_t i = 0; i < n; ++i) {
        auto o = makeRecord<kivProcess>("Task " + std::to_string(i + 1),
                                        platform::Rect{static_cast<double>(i % 100) * 20, 0, 120, 80});
        s->diagram->addObject(o);
        const int64_t r = i % resources, k = i / resources;
        const double start = kSectionsStart + static_cast<double>(k) * 6 * kSectionsDay +
                             static_cast<double>(r % 8) * 3600;
        auto a = kivAssignment::create();
        a->setResource(s->people[static_cast<size_t>(r)]);
        a->setUnits(50);
        o->addAssignment(a);
        auto u = kivMaterialUsage::create();
        u->setResource(s->materials[static_cast<size_t>(r)]);
        u->setIsProducing(i % 2 == 0);
        u->setAmountRealDirect(5);
        u->setAmountPlanDirect(5);
        o->addMaterialUsage(u);
        auto place = kivAllocation::create();
        place->setLocation(s->places[static_cast<size_t>(r % places)]);
        o->setAllocation(place);
        o->setPlanTiming(bench::timing(o, kivTiming::kPlan, start, start + 2 * kSectionsDay, 1));
        if (i % 2 == 0) o->setRealTiming(bench::timing(o, kivTiming::kReal, start, start + 3 * kSectionsDay, 1));
    }
    return *s;
}

void BM_GanttSectionsReload(benchmark::State& state) {
    const auto& scene = sectionsScene(state.range(0));
    kivGanttCache cache;
    cache.setDiagramm(scene.diagram);
    size_t items = 0;
    for (auto _ : state) {
        cache.reloadSections();
        items = 0;
        for (const auto& s : cache.ganttSections()) items += s->items().size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = static_cast<double>(items);
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GanttSectionsReload)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
