// Memory a closed diagram leaves behind after a delete that was undone. The numbered grid of
// bench/NumberedGrid.h (10,000 or 50,000 processes) is saved in a store; each cycle opens it
// on the diagram screen (1024x768 tablet, edit mode), selects all, deletes, undoes the delete,
// saves, closes the screen and releases the diagram, with the main loop run until idle
// between the steps as the application's would. "kept_bytes_per_object" is the heap in use
// after the last cycle less after the first, per object and cycle (the first cycle fills the
// caches that stay: statements, fonts, the style tables); "kept_resident_mb" the resident size
// after the last cycle less after the first, "kept_arenas" the load blocks still alive (each
// diagram load places its records in one block, freed with its last record; a block that a
// surviving record keeps alive keeps only the pages of its survivors resident). Target: under
// 16 bytes, no resident growth past noise and no block kept (flat: a closed diagram leaves
// nothing behind whatever was undone on it). Every cycle checks that
// the undo brought every object back and that the save wrote everything, so a cycle that did
// less cannot pass for a lean one.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <vector>

#include "bench/BenchStore.h"
#include "bench/NumberedGrid.h"
#include "bench/ResidentMemory.h"
#include "bench/ScreenFrames.h"
#include "canvas/screens/kivDiagViewController.h"
#include "canvas/view/kivDiagView.h"
#include "platform/foundation/runtime/RecordArena.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/UndoManager.h"
#include "platform/host/headless/HeadlessHost.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Animations.h"

namespace {

using namespace platform;

constexpr int kCycles = 4;

std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_UndoneDeleteMemory(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    bench::Home home{"plenvio-undone-delete-memory-bench"};
    const uint64_t id = bench::saveNumberedGridStore(n, false);
    ui::Animations::setEnabled(false);
    ui::Device::setIdiom(ui::Idiom::Tablet);
    ui::Device::setScreenSize({1024, 768});
    double kept = 0, keptResident = 0, keptArenas = 0;
    for (auto _ : state) {
        auto store = bench::openStore();
        host::HeadlessHost host;
        bench::ScreenFrames frames;
        auto settle = [&] {
            host.runUntilIdle();
            RunLoop::main().advance(10);
            host.runUntilIdle();
        };
        std::size_t afterFirst = 0, arenasAfterFirst = 0;
        double residentAfterFirst = 0;
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            {
                auto d = kivDiagramm::loadByID(id);
                if (!d || d->kivObjects().size() != static_cast<size_t>(n)) {
                    state.SkipWithError("the grid did not load");
                    return;
                }
                auto screen = kivRootViewController::initWithDiagramm<kivDiagViewController>(d);
                frames.show(screen);
                kivDiagView& canvas = *screen->diagView();
                canvas.edit();
                settle();
                canvas.selectAll();
                settle();
                canvas.deleteSelected();
                settle();
                canvas.undoManager()->undo();
                settle();
                const bool back = d->kivObjects().size() == static_cast<size_t>(n);
                const bool saved = store->save();
                frames.window->setRootViewController(nullptr);
                screen.reset();
                settle();
                if (!back || !saved) {
                    state.SkipWithError(back ? "the save left changes out" : "the undo did not bring every object back");
                    return;
                }
            }
            kivDiagramm::releaseDiagramms();
            settle();
            malloc_trim(0);
            if (cycle == 0) {
                afterFirst = heapInUse();
                arenasAfterFirst = RecordArena::live();
                residentAfterFirst = benchmemory::residentMb();
            }
        }
        const double grown = static_cast<double>(heapInUse()) - static_cast<double>(afterFirst);
        kept = grown / (kCycles - 1) / n;
        keptResident = benchmemory::residentMb() - residentAfterFirst;
        keptArenas = static_cast<double>(RecordArena::live()) - static_cast<double>(arenasAfterFirst);
        store.reset();
        platform::resetProcessState();
    }
    state.counters["kept_bytes_per_object"] = kept;
    state.counters["kept_resident_mb"] = keptResident;
    state.counters["kept_arenas"] = keptArenas;
}
BENCHMARK(BM_UndoneDeleteMemory)->ArgName("objects")->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
