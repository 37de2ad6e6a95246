// The outline list over a store of 100,000 objects in 1,000 diagrams (a tree ten wide, a
// third of the objects with a real timing, a fifth with a plan): opening it (the query, the
// tree flattening, the range, the filter) next to the same join stepped through raw SQLite,
// with the objects made in three orders (openers first, openers last, depth first),
// a search over all rows, and scrolling the list screen by one screen per frame. Each
// benchmark fills its own store and closes it before the process ends (the loaders' held
// statements are static and go first at exit).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "bench/ScreenFrames.h"
#include "core/kivDiagramm.h"
#include "navigation/kivListController.h"
#include "navigation/kivListItem.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/database/Statement.h"
#include "platform/foundation/time/Clock.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Animations.h"

namespace {

constexpr int64_t kDiagrams = 1'000;
constexpr int64_t kObjectsPerDiagram = 100;
constexpr int64_t kFanOut = 10;
constexpr int64_t kFirstObjectID = 100'000;
constexpr double kNow = 1'700'000'000;

class BenchListDelegate : public kivListDelegate {
public:
    std::shared_ptr<kivDiagramm> openDiagramm() override { return nullptr; }
    uint64_t listKivID() override { return 0; }
    void selectedItem(const kivListItem&) override {}
    void dismissList() override {}
};

// The order the objects were made in, which is the table's natural order and so the order
// the rows reach the flattening: diagram by diagram (every opener before the diagram it
// opens), the reverse (every diagram's objects before their opener), or depth first (an
// opener, then the whole tree it opens, then the opener's next sibling). kFlat makes the
// same objects all on the root diagram, a grid of 100,000 siblings.
enum LoadOrder : int64_t { kByDiagram = 0, kReversed = 1, kDepthFirst = 2, kFlat = 3 };

// Diagram d (2..kDiagrams) is opened by object (d - 2) % kFanOut of diagram 1 + (d - 2) / kFanOut.
int64_t openedBy(int64_t d, int64_t k) {
    const int64_t opened = (d - 1) * kFanOut + 2 + k;
    return k < kFanOut && opened <= kDiagrams ? opened : 0;
}

// (diagram, object) in making order; kFlat puts every object on the root diagram.
std::vector<std::pair<int64_t, int64_t>> makingOrder(LoadOrder order) {
    std::vector<std::pair<int64_t, int64_t>> out;
    out.reserve(static_cast<size_t>(kDiagrams * kObjectsPerDiagram));
    if (order == kDepthFirst) {
        std::vector<std::pair<int64_t, int64_t>> stack{{1, 0}};
        while (!stack.empty()) {
            auto [d, k] = stack.back();
            stack.pop_back();
            if (k + 1 < kObjectsPerDiagram) stack.push_back({d, k + 1});
            out.emplace_back(d, k);
            if (int64_t opened = openedBy(d, k)) stack.push_back({opened, 0});
        }
        return out;
    }
    for (int64_t d = 1; d <= kDiagrams; ++d) {
        for (int64_t k = 0; k < kObjectsPerDiagram; ++k) out.emplace_back(d, k);
    }
    if (order == kReversed) std::reverse(out.begin(), out.end());
    if (order == kFlat) {
        for (size_t i = 0; i < out.size(); ++i) out[i] = {1, static_cast<int64_t>(i)};
    }
    return out;
}

// Object (d, k) looks the same in every order (its timings and place come from its place in
// the tree); only its identifier follows the making order.
void fillStore(platform::Database& db, LoadOrder order) {
    db.exec("DELETE FROM kiv_object WHERE kiv_type!=1");
    db.exec("DELETE FROM kiv_timing");
    db.begin();
    auto obj = db.prepare(
        "INSERT INTO kiv_object(object_id,kiv_type,diagramm_id,name,description,drilldown_id,rect_x,rect_y,timing,"
        "plan_timing,object_flags) VALUES(?,101,?,?,?,?,?,?,?,?,0)");
    auto tim = db.prepare(
        "INSERT INTO kiv_timing(timing_id,start_date,end_date,progress,timing_flags,timing_object_id) "
        "VALUES(?,?,?,?,0,?)");
    int64_t id = kFirstObjectID, timingID = 1;
    for (auto [d, k] : makingOrder(order)) {
        const int64_t seed = kFirstObjectID + (d - 1) * kObjectsPerDiagram + k;
        const int64_t opens = order == kFlat ? 0 : openedBy(d, k);
        int64_t real = 0, plan = 0;
        const double start = kNow - static_cast<double>((seed * 7919) % (90 * 86400));
        if (seed % 3 == 0) {
            real = timingID++;
            tim.bindInt64(1, real);
            tim.bindDouble(2, start);
            tim.bindDouble(3, seed % 2 == 0 ? start + 86400 : 0);
            tim.bindDouble(4, seed % 2 == 0 ? 1 : 0.3);
            tim.bindInt64(5, id);
            tim.execute();
            tim.reset();
        }
        if (seed % 5 == 0) {
            plan = timingID++;
            tim.bindInt64(1, plan);
            tim.bindDouble(2, start);
            tim.bindDouble(3, start + 5 * 86400);
            tim.bindDouble(4, 0);
            tim.bindInt64(5, id);
            tim.execute();
            tim.reset();
        }
        obj.bindInt64(1, id);
        obj.bindInt64(2, d);
        obj.bindText(3, "Task " + std::to_string(seed));
        obj.bindText(4, k % 4 == 0 ? "step of the plan " + std::to_string(k) : std::string());
        obj.bindInt64(5, opens);
        obj.bindDouble(6, static_cast<double>((k % 10) * 160));
        obj.bindDouble(7, static_cast<double>((k / 10) * 140));
        obj.bindInt64(8, real);
        obj.bindInt64(9, plan);
        obj.execute();
        obj.reset();
        ++id;
    }
    db.commit();
}

struct Store {
    explicit Store(LoadOrder order = kByDiagram) : home("plenvio-list-bench") {
        platform::Clock::set(kNow);
        app = bench::openStore();
        fillStore(app->database(), order);
        delegate = std::make_shared<BenchListDelegate>();
    }
    bench::Home home;
    std::shared_ptr<AppDelegate_Base> app;
    std::shared_ptr<BenchListDelegate> delegate;
};

// The join alone: every column of every row read, nothing built.
int64_t rawJoin(platform::Database& db) {
    auto st = db.prepare(kivListItem::rowsSql());
    int64_t rows = 0;
    double sink = 0;
    while (st.step().isRow()) {
        ++rows;
        for (int c = 0; c < st.columnCount(); ++c) {
            if (c == 3 || c == 4) {
                auto t = st.columnText(c);
                sink += t ? static_cast<double>(t->size()) : 0;
            } else {
                sink += st.columnDouble(c);
            }
        }
    }
    benchmark::DoNotOptimize(sink);
    return rows;
}

// Argument: the load order (0 by diagram, 1 reversed, 2 depth first, 3 all on one diagram).
void BM_ListOpenAll(benchmark::State& state) {
    Store s(static_cast<LoadOrder>(state.range(0)));
    double listMs = 0, rawMs = 0;
    int64_t rows = 0;
    for (auto _ : state) {
        listMs += benchtime::cpuMsOf([&] {
            kivListController list(s.delegate, kivListController::kModeAll);
            rows = list.itemsCount();
            benchmark::DoNotOptimize(rows);
        });
        rawMs += benchtime::cpuMsOf([&] { benchmark::DoNotOptimize(rawJoin(s.app->database())); });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["list_cpu_ms"] = listMs / n;
    state.counters["raw_sql_cpu_ms"] = rawMs / n;
    state.counters["ratio_to_raw_sql"] = rawMs > 0 ? listMs / rawMs : 0;
}
BENCHMARK(BM_ListOpenAll)
    ->Arg(kByDiagram)
    ->Arg(kReversed)
    ->Arg(kDepthFirst)
    ->Arg(kFlat)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ListSearch(benchmark::State& state) {
    Store s;
    kivListController list(s.delegate, kivListController::kModeAll);
    list.collapseAll();
    const char* needles[] = {"PLAN 4", "task 1234", "nothing like it"};
    int i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        list.setSearchText(needles[i++ % 3]);
        list.searchNow();
        hits += list.itemsCount();
    }
    benchmark::DoNotOptimize(hits);
    state.counters["rows"] = static_cast<double>(list.list().size());
}
BENCHMARK(BM_ListSearch)->Unit(benchmark::kMillisecond);

// One frame scrolls by a whole screen: every row cell on screen is new and drawn.
void BM_ListScrollScreenPerFrame(benchmark::State& state) {
    Store s;
    platform::ui::Animations::setEnabled(false);
    auto list = std::make_shared<kivListController>(s.delegate, kivListController::kModeAll);
    auto nav = std::make_shared<platform::ui::NavigationController>(list);
    bench::ScreenFrames frames;
    frames.show(nav);
    auto& table = list->tableView();
    const double step = table.bounds().height;
    const std::size_t asked = table.cellRequests();
    for (auto _ : state) {
        double y = table.contentOffset().y + step;
        if (y > table.maximumContentOffset().y) y = 0;
        table.setContentOffset({0, y});
        frames.frame();
    }
    state.counters["rows_asked_per_frame"] =
        static_cast<double>(table.cellRequests() - asked) / static_cast<double>(state.iterations());
    state.counters["visible_rows"] = static_cast<double>(list->itemsCount());
    frames.window->setRootViewController(nullptr);
}
BENCHMARK(BM_ListScrollScreenPerFrame)->Unit(benchmark::kMillisecond);

}  // namespace
