// Opening the task-queue panel and the task calendar's month view over N running tasks (1,000
// and 10,000), each with a real timing started today: the panel's four columns with their
// row heights, and the month's period collection with its 42 day queries. CPU time; both
// should grow linearly with N.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "bench/RunningTask.h"
#include "core/kivDiagramm.h"
#include "execution/kivTaskQueueManager.h"
#include "execution/kivTiming.h"
#include "execution/screens/kivMonthView.h"
#include "execution/screens/kivQueueView.h"
#include "execution/screens/kivQueuesController.h"
#include "objects/kivProcess.h"
#include "platform/foundation/time/Clock.h"
#include "platform/ui/tables/TableView.h"

namespace {

constexpr double kMonday = 1772442000;  // Monday 2 March 2026, 09:00 UTC

struct QueuedTasks {
    std::shared_ptr<AppDelegate_Base> store;
    std::shared_ptr<kivDiagramm> diagram;
    std::vector<std::shared_ptr<kivObject>> tasks;
};

QueuedTasks makeTasks(int count) {
    QueuedTasks q;
    q.store = bench::openStore();
    platform::Clock::set(kMonday);
    q.diagram = kivDiagramm::diagrammWithName("Tasks", platform::Rect{0, 0, 20000, 200.0 * (count / 100 + 1)});
    q.diagram->save();
    auto& manager = kivTaskQueueManager::queueManager();
    for (int i = 0; i < count; ++i) {
        auto o = bench::addRunningTask(*q.diagram, i, kMonday);
        manager.addObject(o, false);
        q.tasks.push_back(o);
    }
    return q;
}

class PanelDelegate : public kivQueueControllerDelegate {
public:
    void dismissQueues() override {}
    void showDiagrammFor(const std::shared_ptr<kivObject>&) override {}
};

void BM_OpenQueuePanel(benchmark::State& state) {
    bench::Home home("plenvio-queue-bench");
    auto tasks = makeTasks(static_cast<int>(state.range(0)));
    auto delegate = std::make_shared<PanelDelegate>();
    double cpu = 0;
    for (auto _ : state) {
        cpu += benchtime::cpuMsOf([&] {
            auto panel = kivQueuesController::initWithDelegate(delegate);
            auto v = panel->view();
            v->setFrame({0, 0, 1024, 768});
            v->layoutIfNeeded();
            benchmark::DoNotOptimize(panel->queueView(1)->queueTable()->numberOfRows(0));
        });
    }
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenQueuePanel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_OpenMonthView(benchmark::State& state) {
    bench::Home home("plenvio-month-bench");
    auto tasks = makeTasks(static_cast<int>(state.range(0)));
    // The first collection saves the new tasks to find the folders: not part of opening.
    kivMonthView(platform::Rect{0, 0, 450, 250}, nullptr);
    double cpu = 0;
    for (auto _ : state) {
        cpu += benchtime::cpuMsOf([&] {
            auto month = std::make_shared<kivMonthView>(platform::Rect{0, 0, 450, 250}, nullptr);
            benchmark::DoNotOptimize(month->days()[10].runCount);
        });
    }
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenMonthView)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
