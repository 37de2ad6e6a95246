// The first time of an action in a fresh process against the later times of the same action in
// that process: each iteration runs this program again as a child (bench/SelfChild.h) over its
// own copy of a store launched once before, as a user's launch finds it. The child arranges its
// heap as main() does, launches the store as the application does (its start diagram shown on a
// 1024x768 tablet screen in edit mode), lets the main loop go idle and its clock run on two
// seconds, as a launched application stands before the user's first touch, then does the action
// six times, each with the run loop's work until idle and the next frame; between two actions
// the clock runs on 1.5 s (past the heap's give-back), as at a user's pace. "first_cpu_ms" is the
// first time (CPU of the process), "later_cpu_ms" the median of the later ones,
// "first_over_later" the median of the children's ratios; "_wall_ms" the same in wall time.
//
// BM_FirstMove: the move events of the first drag of the whole grid (selected with Ctrl+A),
//   7 pt each, as in BM_SelectionFirstMove.
// BM_FirstAutosave: the autosave after every object was dragged 20 pt, each after a drag of its
//   own; every object must be written.
// BM_FirstPasteThousand: 1,000 objects of the grid pasted below it, as BM_ScreenPasteThousand.
// BM_FirstQueuePanel: the task-queue panel made and laid out over 1,000 or 10,000 running tasks
//   in a folder's diagram, found by the launch, as BM_OpenQueuePanel opens it.
// BM_FirstQueueScreen: the task queues opened from the toolbar over the same tasks, as a user
//   opens them: the store saved first, the panel presented full screen and laid out; closed
//   again between two openings, outside the timing. BM_FirstQueueScreenDrawn: the same with the
//   frame that shows it.
// BM_FirstDateText: an object's date as its frame shows it, with and without the time (each a
//   formatter of the locale's short styles).
// The grid is bench/NumberedGrid.h's, of 10,000 or 100,000 objects. Target: the first within
// 1.5 times the later ones, at each size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "bench/FirstTimeProbe.h"
#include "bench/Median.h"
#include "bench/NumberedGrid.h"
#include "bench/RunningTask.h"
#include "bench/ScreenFrames.h"
#include "bench/SelfChild.h"
#include "canvas/screens/kivDiagViewController.h"
#include "canvas/view/kivDiagView.h"
#include "core/kivDiagramm.h"
#include "core/kivObjectSet.h"
#include "execution/kivTaskQueueManager.h"
#include "execution/kivTiming.h"
#include "execution/screens/kivQueueView.h"
#include "execution/screens/kivQueuesController.h"
#include "objects/kivFolder.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/HugePageHeap.h"
#include "platform/foundation/time/Clock.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Animations.h"
#include "platform/ui/views/ScrollView.h"

namespace {

using namespace platform;

constexpr const char* kCaseVariable = "PLENVIO_BENCH_FIRST_TIME";
constexpr const char* kSizeVariable = "PLENVIO_BENCH_FIRST_TIME_SIZE";
// The times of an action a child takes: the first and the later ones.
constexpr int kTimes = 6;
// How long the launched application stands idle before the first action.
constexpr double kLaunchIdle = 2;
constexpr double kMonday = 1772442000;  // Monday 2 March 2026, 09:00 UTC
// How long the user takes between two actions: past the heap's give-back, as at a user's pace.
constexpr double kPause = 1.5;
// What main() asks of the heap.
constexpr std::size_t kHeapOnHugePages = std::size_t{256} << 20;
constexpr double kHold = 0.2;           // past the canvas's touch delay
constexpr double kDrag = 20;            // two grid steps: the release snaps nothing
constexpr int kPasted = 1000;

double wallMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

using bench::median;

// ---- the child's side ----

struct Step {
    double cpu = 0, wall = 0;
};

template <class F>
Step timed(F&& f) {
    const double wall = wallMs();
    Step s;
    s.cpu = benchtime::cpuMsOf(f);
    s.wall = wallMs() - wall;
    return s;
}

// The launched store, its start diagram on the screen in edit mode, the loop gone idle.
struct Launched : bench::ScreenFrames {
    host::HeadlessHost host;
    std::shared_ptr<AppDelegate_Base> store;
    std::shared_ptr<kivDiagramm> diagram;
    std::shared_ptr<kivDiagViewController> screen;

    Launched() {
        // The heap as main() arranges it: on huge pages, its free memory given back when idle.
        if (platform::placeHeapOnHugePages(kHeapOnHugePages)) platform::giveBackFreeHeapWhenIdle();
        ui::Animations::setEnabled(false);
        ui::Device::setIdiom(ui::Idiom::Tablet);
        ui::Device::setScreenSize({1024, 768});
        Clock::set(kMonday);
        store = bench::launchStore();
        diagram = store->startDiagramm();
        screen = kivRootViewController::initWithDiagramm<kivDiagViewController>(diagram);
        show(screen);
        canvas().edit();
        settle();
        host.advance(kLaunchIdle);
        settle();
    }
    kivDiagView& canvas() { return *screen->diagView(); }
    void settle() {
        host.runUntilIdle();
        frame();
    }
    void pause() {
        host.advance(kPause);
        settle();
    }
    template <class F>
    Step step(F&& action) {
        return timed([&] {
            action();
            settle();
        });
    }
    double farX() const { return diagram->kivObjects().back()->rect().x; }
    Point grip() const {
        const Rect r = diagram->kivObjects().front()->rect();
        return screen->diagView()->convertPoint(Point{r.midX(), r.midY()}, nullptr);
    }
    void press(Point finger) {
        host.touchDown(finger);
        host.advance(kHold);
        settle();
    }
};

using Steps = std::vector<Step>;

bool moveChild(Steps& steps) {
    Launched s;
    s.canvas().selectAll();
    s.settle();
    Point finger = s.grip();
    s.press(finger);
    for (int i = 0; i < kTimes; ++i) {
        const double before = s.farX(), dx = i % 2 == 0 ? 7 : -7;
        finger.x += dx;
        steps.push_back(s.step([&] { s.host.touchMove(finger); }));
        if (s.farX() != before + dx) return false;
    }
    return true;
}

bool autosaveChild(Steps& steps) {
    Launched s;
    s.canvas().selectAll();
    s.settle();
    for (int i = 0; i < kTimes; ++i) {
        s.pause();
        const double before = s.farX(), dx = i % 2 == 0 ? kDrag : -kDrag;
        const Point finger = s.grip();
        s.press(finger);
        s.host.touchMove(Point{finger.x + dx, finger.y});
        s.settle();
        s.host.touchUp(Point{finger.x + dx, finger.y});
        s.settle();
        if (s.farX() != before + dx || !s.diagram->kivObjects().back()->isNeedSave()) return false;
        steps.push_back(timed([&] { s.store->fireAutosave(); }));
        if (s.diagram->kivObjects().back()->isNeedSave()) return false;
    }
    return true;
}

bool pasteChild(Steps& steps) {
    Launched s;
    const auto& objects = s.diagram->kivObjects();
    const int n = static_cast<int>(objects.size());
    auto set = kivObjectSet::setFor(s.diagram);
    for (int i = 0; i < kPasted; ++i) set->addObject(objects[static_cast<size_t>(i)]);
    set->resetFrame();
    s.canvas().setSelection(set);
    s.canvas().copy();
    s.canvas().removeSelection();
    s.settle();
    for (int i = 0; i < kTimes; ++i) {
        const Rect place = bench::gridFreeCell(n, kPasted * i);
        auto* scroll = s.screen->scrollView();
        scroll->scrollRectToVisible(s.canvas().convertRect(place.inset(-200, -200), scroll));
        s.pause();
        const size_t before = s.diagram->kivObjects().size();
        steps.push_back(s.step([&] {
            s.canvas().setAncorPoint({place.minX(), place.minY()});
            s.canvas().paste();
        }));
        if (s.diagram->kivObjects().size() != before + kPasted) return false;
    }
    return true;
}

bool dateChild(Steps& steps) {
    Launched s;
    for (int i = 0; i < kTimes; ++i) {
        s.pause();
        const double date = kMonday + 86400.0 * i;
        std::optional<std::string> full, brief;
        steps.push_back(timed([&] {
            full = kivObject::dateString(date, false);
            brief = kivObject::dateString(date, true);
        }));
        if (!full || !brief || full->size() <= brief->size()) return false;
    }
    return true;
}

// Whether the launch queued the store's running tasks, all of them.
bool queuedAll(int tasks) {
    auto& manager = kivTaskQueueManager::queueManager();
    size_t queued = 0;
    for (const auto& q : {manager.queueToDo(), manager.queueActive(), manager.queueWaiting(), manager.queueDeferred()})
        queued += q->tasks().size();
    return queued == static_cast<size_t>(tasks);
}

bool queueChild(Steps& steps, int tasks) {
    Launched s;
    if (!queuedAll(tasks)) return false;
    for (int i = 0; i < kTimes; ++i) {
        s.pause();
        steps.push_back(timed([&] {
            auto panel = kivQueuesController::initWithDelegate(s.screen);
            auto v = panel->view();
            v->setFrame({0, 0, 1024, 768});
            v->layoutIfNeeded();
            benchmark::DoNotOptimize(panel->queueView(1)->queueTable()->numberOfRows(0));
        }));
    }
    return true;
}

bool queueScreenChild(Steps& steps, int tasks, bool drawn) {
    Launched s;
    if (!queuedAll(tasks)) return false;
    for (int i = 0; i < kTimes; ++i) {
        s.pause();
        steps.push_back(timed([&] {
            s.screen->openQueues();
            s.host.runUntilIdle();
            if (drawn) {
                s.frame();
            } else {
                s.window->layoutIfNeeded();
            }
        }));
        auto queues = std::dynamic_pointer_cast<kivQueuesController>(s.screen->presentedViewController());
        if (!queues || queues->queueView(1)->queueTable()->numberOfRows(0) == 0) return false;
        s.screen->dismissQueues();
        s.settle();
        if (s.screen->presentsPanel()) return false;
    }
    return true;
}

// ---- the parent's side ----

// A store launched once (what a first launch writes is not measured) and closed.
bool prime(const std::filesystem::path& home) {
    return bench::runSelf({{kCaseVariable, "prime"}}, home).has_value();
}

// The grid of n objects as the start diagram.
bool makeGridStore(const std::filesystem::path& home, int n) {
    bench::saveNumberedGridStore(n, true);
    return prime(home);
}

// A launched store with a folder whose diagram holds `count` tasks running for real, started
// today (bench/RunningTask.h).
bool makeQueueStore(const std::filesystem::path& home, int count) {
    {
        auto store = bench::launchStore();
        Clock::set(kMonday);
        auto folder = makeRecord<kivFolder>(std::string("Tasks"), Rect{100, 100, 120, 80});
        store->rootDiagramm()->addObject(folder);
        folder->addDrillDownUsing(0);
        auto d = folder->drillDown();
        if (!d) return false;
        for (int i = 0; i < count; ++i) bench::addRunningTask(*d, i, kMonday);
        store->save();
        store->applicationWillTerminate();
    }
    platform::resetProcessState();
    return prime(home);
}

void measure(benchmark::State& state, const char* name, bool (*make)(const std::filesystem::path&, int)) {
    const int n = static_cast<int>(state.range(0));
    bench::Home home{std::string("plenvio-first-") + name + "-bench"};
    if (!make(home.dir, n)) {
        state.SkipWithError("the store could not be made");
        return;
    }
    const std::filesystem::path copy = home.dir.string() + "-copy";
    std::vector<double> firstCpu, laterCpu, firstWall, laterWall, ratio;
    for (auto _ : state) {
        std::error_code ec;
        std::filesystem::remove_all(copy, ec);
        std::filesystem::copy(home.dir, copy, std::filesystem::copy_options::recursive, ec);
        const auto text = ec ? std::nullopt
                             : bench::runSelf({{kCaseVariable, name}, {kSizeVariable, std::to_string(n)}}, copy);
        std::vector<double> cpu, wall;
        if (text) {
            std::istringstream in(*text);
            for (double c = 0, w = 0; in >> c >> w;) cpu.push_back(c), wall.push_back(w);
        }
        if (cpu.size() != static_cast<size_t>(kTimes)) {
            std::filesystem::remove_all(copy, ec);
            state.SkipWithError("the child did not do the action as it should");
            return;
        }
        const std::vector<double> laterC(cpu.begin() + 1, cpu.end()), laterW(wall.begin() + 1, wall.end());
        firstCpu.push_back(cpu.front());
        laterCpu.push_back(median(laterC));
        firstWall.push_back(wall.front());
        laterWall.push_back(median(laterW));
        ratio.push_back(cpu.front() / median(laterC));
    }
    std::error_code ec;
    std::filesystem::remove_all(copy, ec);
    state.counters["first_cpu_ms"] = median(firstCpu);
    state.counters["later_cpu_ms"] = median(laterCpu);
    state.counters["first_wall_ms"] = median(firstWall);
    state.counters["later_wall_ms"] = median(laterWall);
    state.counters["first_over_later"] = median(ratio);
}

void BM_FirstMove(benchmark::State& state) { measure(state, "move", makeGridStore); }
void BM_FirstAutosave(benchmark::State& state) { measure(state, "autosave", makeGridStore); }
void BM_FirstPasteThousand(benchmark::State& state) { measure(state, "paste", makeGridStore); }
void BM_FirstQueuePanel(benchmark::State& state) { measure(state, "queue", makeQueueStore); }
void BM_FirstQueueScreen(benchmark::State& state) { measure(state, "queueScreen", makeQueueStore); }
void BM_FirstQueueScreenDrawn(benchmark::State& state) { measure(state, "queueScreenDrawn", makeQueueStore); }
void BM_FirstDateText(benchmark::State& state) { measure(state, "date", makeGridStore); }

#define FIRST_ARGS(name, a, b) ArgNames({name})->Arg(a)->Arg(b)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()
BENCHMARK(BM_FirstMove)->FIRST_ARGS("objects", 10000, 100000);
BENCHMARK(BM_FirstAutosave)->FIRST_ARGS("objects", 10000, 100000);
BENCHMARK(BM_FirstPasteThousand)->FIRST_ARGS("objects", 10000, 100000);
BENCHMARK(BM_FirstQueuePanel)->FIRST_ARGS("tasks", 1000, 10000);
BENCHMARK(BM_FirstQueueScreen)->FIRST_ARGS("tasks", 1000, 10000);
BENCHMARK(BM_FirstQueueScreenDrawn)->FIRST_ARGS("tasks", 1000, 10000);
BENCHMARK(BM_FirstDateText)->ArgNames({"objects"})->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

namespace bench {

bool isFirstTimeChild() { return std::getenv(kCaseVariable) != nullptr; }

int runFirstTimeChild() {
    const std::string name = std::getenv(kCaseVariable);
    if (name == "prime") {
        auto store = bench::launchStore();
        store->save();
        store->applicationWillTerminate();
        return 0;
    }
    const char* size = std::getenv(kSizeVariable);
    const int n = size != nullptr ? std::atoi(size) : 0;
    Steps steps;
    const bool done = name == "move"               ? moveChild(steps)
                      : name == "autosave"         ? autosaveChild(steps)
                      : name == "paste"            ? pasteChild(steps)
                      : name == "date"             ? dateChild(steps)
                      : name == "queue"            ? queueChild(steps, n)
                      : name == "queueScreen"      ? queueScreenChild(steps, n, false)
                      : name == "queueScreenDrawn" ? queueScreenChild(steps, n, true)
                                                   : false;
    if (!done) return 1;
    for (const Step& s : steps) std::printf("%.3f %.3f\n", s.cpu, s.wall);
    std::fflush(stdout);
    // What the action left is not the measurement's: the process ends without its teardown.
    std::_Exit(0);
}

}  // namespace bench
