// The first gather of a shared container folder by a new installation: the catalog of the
// Desktop and one document per shared folder's diagram, each read under file coordination and
// merged into the store. CPU time over 250 to 1,000 shared diagrams should grow linearly.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/BenchStore.h"
#include "core/kivDiagramm.h"
#include "exchange/kivCloudCoordinator.h"
#include "objects/kivFolder.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "platform/services/cloud/FolderCloudContainer.h"

namespace {

namespace fs = std::filesystem;

// A launched installation: its Desktop and system folders made, the coordinator running.
std::shared_ptr<AppDelegate_Base> launchStore() {
    auto store = AppDelegate_Base::create();
    store->applicationDidFinishLaunchingBase();
    return store;
}

void cloudOn(const std::string& folder) {
    kivCloudCoordinator::setContainerForTesting(platform::services::FolderCloudContainer::make(folder));
    auto& cloud = kivCloudCoordinator::coordinator();
    cloud.setIsCloudEnabled(true);
    for (int i = 0; i < 3; ++i) {
        cloud.waitForCloudQueue();
        platform::RunLoop::main().runUntilIdle();
    }
}

// A store with `count` folders on the Desktop, each shared by versions with one task inside,
// written into the container folder.
void writeSharedFolders(const std::string& container, int64_t count) {
    auto store = launchStore();
    cloudOn(container);
    auto root = store->rootDiagramm();
    for (int64_t i = 0; i < count; ++i) {
        auto folder = kivObject::kivObjectByType(ObjectTypeFolder);
        folder->setName("Team " + std::to_string(i));
        folder->setRect({40.0 + 200.0 * static_cast<double>(i % 40), 40.0 + 160.0 * static_cast<double>(i / 40), 150, 120});
        root->addObject(folder);
        folder->save();
        folder->addDrillDownUsing(0);
        auto inside = folder->drillDown();
        auto task = kivObject::kivObjectByType(ObjectTypeDataProcess);
        task->setName("Task " + std::to_string(i));
        task->setRect({100, 100, 150, 120});
        inside->addObject(task);
        inside->objectChanged();
        std::static_pointer_cast<kivFolder>(folder)->setSyncMode(2);
    }
    root->objectChanged();
    store->save();
    kivCloudCoordinator::coordinator().waitForCloudQueue();
}

void BM_CloudInitialGather(benchmark::State& state) {
    const int64_t count = state.range(0);
    const fs::path container = fs::temp_directory_path() / ("plenvio-bench-cloud-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(container, ec);
    fs::create_directories(container);
    {
        bench::Home writer("plenvio-bench-cloud-writer");
        platform::Clock::set(1700000000.0);
        writeSharedFolders(container.string(), count);
    }
    bench::Home home("plenvio-bench-cloud-reader");
    for (auto _ : state) {
        state.PauseTiming();
        home.clear();
        auto store = launchStore();
        state.ResumeTiming();
        cloudOn(container.string());
        state.PauseTiming();
        if (static_cast<int64_t>(store->rootDiagramm()->kivObjects().size()) < count)
            state.SkipWithError("the gather did not bring every shared folder");
        store.reset();
        state.ResumeTiming();
    }
    fs::remove_all(container, ec);
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CloudInitialGather)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Complexity(benchmark::oN)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
