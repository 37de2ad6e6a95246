// The run engine on a chain of 10,000 processes: starting and completing every object in
// order in the real mode with a pinned clock, and saving the timings that gives in one
// transaction next to raw SQLite inserts of the same rows (reported as raw_cpu_ms and ratio,
// both from process CPU time). Planning a chain of 1,000 and 10,000 one-minute steps with
// the autoplanner, reported as process CPU time: each step's completion is checked against
// the diagram, so a check that walked every member would make the chain quadratic. Planning
// unlinked tasks in a timed folder, as an import's folder plans them.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "core/AppDelegate_Base.h"
#include "core/SaveJournal.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTiming.h"
#include "objects/kivFolder.h"
#include "objects/kivProcess.h"
#include "platform/foundation/database/Transaction.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/time/Clock.h"

namespace {

constexpr int kObjects = 10000;
constexpr double kStart = 1772442000;  // a Monday, 09:00 UTC
constexpr double kStep = 60;

double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Chain {
    std::shared_ptr<kivDiagramm> diagram;
    std::vector<std::shared_ptr<kivObject>> objects;
};

Chain buildChain(int objects = kObjects) {
    Chain c;
    c.diagram = kivDiagramm::diagrammWithName("Chain", platform::Rect{0, 0, 200.0 * 100, 200.0 * (objects / 100 + 1)});
    c.objects.reserve(objects);
    for (int i = 0; i < objects; ++i) {
        auto o = makeRecord<kivProcess>("Step " + std::to_string(i), platform::Rect{22 + (i % 100) * 200.0, 62 + (i / 100) * 200.0, 150, 100});
        c.diagram->addObject(o, true);
        if (i > 0) c.diagram->addLink(kivLink::createWithFrom(c.objects.back(), o));
        c.objects.push_back(o);
    }
    return c;
}

// Each object starts when its predecessor completed and takes one minute.
void runInOrder(Chain& c) {
    platform::Clock::set(kStart);
    for (const auto& o : c.objects) {
        o->runOn(platform::Clock::now(), kivTiming::kReal, std::nullopt);
        platform::Clock::advance(kStep);
        o->setProgress(1.0f, kivTiming::kReal, std::nullopt);
    }
}

void BM_RunChainInOrder(benchmark::State& state) {
    bench::Home home("plenvio-run-bench");
    for (auto _ : state) {
        state.PauseTiming();
        home.clear();
        auto delegate = bench::openStore();
        Chain c = buildChain();
        state.ResumeTiming();
        runInOrder(c);
        state.PauseTiming();
        if (c.objects.back()->timingState(kivTiming::kReal, std::nullopt) != 2) state.SkipWithError("chain not completed");
        c = Chain{};
        kivDiagramm::releaseDiagramms();
        state.ResumeTiming();
    }
    state.counters["objects"] = kObjects;
    state.counters["objects_per_s"] =
        benchmark::Counter(static_cast<double>(kObjects) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunChainInOrder)->Unit(benchmark::kMillisecond)->Iterations(3);

// A new store in the emptied home, planning with the autoplanner from the pinned start.
std::shared_ptr<AppDelegate_Base> planningStore(bench::Home& home) {
    home.clear();
    auto delegate = bench::openStore();
    kivObject::setUseAutoplanner(true);
    platform::Clock::set(kStart);
    return delegate;
}

void BM_PlanChain(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    bench::Home home("plenvio-plan-bench");
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto delegate = planningStore(home);
        Chain c = buildChain(objects);
        for (const auto& o : c.objects) o->setExpectedTime(kStep);
        state.ResumeTiming();
        cpu += benchtime::cpuMsOf([&] { c.diagram->diagrammRun(kivTiming::kPlan); });
        state.PauseTiming();
        const auto last = c.objects.back()->timingFor(std::nullopt, kivTiming::kPlan);
        if (!last || last->end() != kStart + kStep * objects) state.SkipWithError("the plan did not reach the end");
        c = Chain{};
        kivDiagramm::releaseDiagramms();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlanChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A plan of unlinked tasks, each estimated at a minute, timed by its folder as an import's new
// folder times the tree it holds: every task is a start object whose plan run completes at once,
// and each completion checks the diagram. A check that read every run under the folder made
// this quadratic (25 s at 10,000); it should grow with the tasks (1,000, 10,000, 100,000).
void BM_PlanUnlinkedInAFolder(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    bench::Home home("plenvio-plan-folder-bench");
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto delegate = planningStore(home);
        auto holder = kivDiagramm::diagrammWithName("Holder", platform::Rect{0, 0, 2000, 2000});
        auto folder = std::dynamic_pointer_cast<kivFolder>(kivObject::kivObjectByType(ObjectTypeFolder));
        holder->addObject(folder, true);
        auto plan = kivDiagramm::diagrammWithName("Plan", platform::Rect{0, 0, 200.0 * 100, 200.0 * (objects / 100 + 1)});
        std::vector<std::shared_ptr<kivObject>> tasks;
        for (int i = 0; i < objects; ++i) {
            auto o = makeRecord<kivProcess>("Task " + std::to_string(i),
                                            platform::Rect{22 + (i % 100) * 200.0, 62 + (i / 100) * 200.0, 150, 100});
            o->setExpectedTime(kStep);
            plan->addObject(o, true);
            tasks.push_back(o);
        }
        {
            // Stored first, in one transaction, as an import stores its tree: the drill-down's
            // own save then writes nothing.
            SaveJournal journal(delegate->database());
            holder->save();
            plan->save();
            if (!journal.commit()) state.SkipWithError("the plan could not be stored");
        }
        state.ResumeTiming();
        cpu += benchtime::cpuMsOf([&] { folder->addDrillDown(plan); });
        state.PauseTiming();
        for (const auto& o : tasks) {
            if (o->timingState(kivTiming::kPlan, std::nullopt) != TimingStateDone) {
                state.SkipWithError("a task of the plan did not complete");
                break;
            }
        }
        tasks.clear();
        plan.reset();
        folder.reset();
        holder.reset();
        kivDiagramm::releaseDiagramms();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlanUnlinkedInAFolder)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr const char* kTimingInsert =
    "INSERT INTO kiv_timing (port,out_port,timing_flags,start_date,end_date,progress,run_count,timing_object_id,mode,"
    "context,event_id)VALUES(?,?,?,?,?,?,?,?,?,?,?)";

// The same rows through raw SQLite in one transaction.
void rawInsert(sqlite3* db, const Chain& c) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kTimingInsert, -1, &st, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& o : c.objects) {
        const auto& t = o->realTiming();
        sqlite3_bind_int64(st, 1, t->port());
        sqlite3_bind_int64(st, 2, t->outPort());
        sqlite3_bind_int64(st, 3, static_cast<int64_t>(t->flags()));
        sqlite3_bind_double(st, 4, *t->start());
        sqlite3_bind_double(st, 5, *t->end());
        sqlite3_bind_double(st, 6, t->progress());
        sqlite3_bind_int64(st, 7, t->runCount());
        sqlite3_bind_int64(st, 8, static_cast<int64_t>(o->kivID()));
        sqlite3_bind_int64(st, 9, t->mode());
        sqlite3_bind_null(st, 10);
        sqlite3_bind_null(st, 11);
        if (sqlite3_step(st) != SQLITE_DONE) std::abort();
        sqlite3_reset(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
}

void BM_SaveChainTimings(benchmark::State& state) {
    bench::Home home("plenvio-run-bench");
    double layerMs = 0, rawMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        home.clear();
        auto delegate = bench::openStore();
        Chain c = buildChain();
        // The object rows exist; only the timings are new.
        delegate->save();
        runInOrder(c);
        {
            sqlite3* raw = nullptr;
            sqlite3_open(delegate->database().path().c_str(), &raw);
            double start = cpuMs();
            rawInsert(raw, c);
            rawMs += cpuMs() - start;
            sqlite3_exec(raw, "DELETE FROM kiv_timing", nullptr, nullptr, nullptr);
            sqlite3_close(raw);
        }
        state.ResumeTiming();
        double start = cpuMs();
        {
            platform::Transaction transaction(delegate->database());
            for (const auto& o : c.objects) o->saveTimings();
            transaction.commit();
        }
        layerMs += cpuMs() - start;
        state.PauseTiming();
        c = Chain{};
        kivDiagramm::releaseDiagramms();
        state.ResumeTiming();
    }
    state.counters["rows"] = kObjects;
    state.counters["layer_cpu_ms"] = layerMs / static_cast<double>(state.iterations());
    state.counters["raw_cpu_ms"] = rawMs / static_cast<double>(state.iterations());
    state.counters["ratio"] = rawMs > 0 ? layerMs / rawMs : 0;
}
BENCHMARK(BM_SaveChainTimings)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
