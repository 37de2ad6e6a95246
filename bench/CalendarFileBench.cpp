// The calendar file store with N events already in the file (1,000 and 20,000 events, about
// 0.2 and 4 MB): what a commit costs the caller (the run engine's posting, on the main loop),
// against the same commit followed by waiting for the writer thread's rewrite of the whole
// file, which is what every commit cost the main loop before the writer thread.
// BM_CalendarOpenForeignFile: opening a file of 650,000 empty events of another program
// (15.6 MB): the time until the reading is in, and "rss_growth_mb", what the process holds
// more once it is and the free heap was given back (718 MB when every item was kept; the
// store keeps only its own). The first store's reading gives back all but a fraction of a MB;
// a later store's writer thread may keep one file's text (at most the 16 MB bound) in its
// allocator arena for reuse, so the largest growth over the runs is reported.
// BM_CalendarOpenLargeOwnItem: opening a file with one own item past the bounds of one item
// beside a plain one (0: 3,000,000 parameters, 12 MB; 1: a 15 MB line; 2: 2,000,000 lines):
// until the reading is in, with the large item left as text (libical took 240, 83 and 36 s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "bench/ResidentMemory.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/runtime/HugePageHeap.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/services/calendar/IcsCalendarStore.h"

namespace {

using benchmemory::residentMb;

std::string calendarFileWith(long events) {
    const auto folder = std::filesystem::temp_directory_path() / ("plenvio-calendar-bench-" + std::to_string(events));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "Calendar.ics").string();
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n";
    for (long i = 0; i < events; ++i)
        text += "BEGIN:VEVENT\r\nUID:bench-" + std::to_string(i) +
                "\r\nDTSTAMP:20231114T000000Z\r\nSUMMARY:Event " + std::to_string(i) +
                "\r\nDTSTART:20231115T100000Z\r\nDTEND:20231115T110000Z\r\nEND:VEVENT\r\n";
    text += "END:VCALENDAR\r\n";
    (void)platform::AtomicFile::write(path, text);
    return path;
}

void commitEvents(benchmark::State& state, bool waitForFile) {
    const std::string path = calendarFileWith(state.range(0));
    auto store = platform::services::IcsCalendarStore::open(path);
    // The file is read on the store's writer thread; its items arrive on the main loop.
    store->flush();
    platform::RunLoop::main().runUntilIdle();
    long n = 0;
    for (auto _ : state) {
        platform::services::Event e;
        e.title = "Posted " + std::to_string(n++);
        e.calendar = store->defaultCalendarForNewEvents();
        benchmark::DoNotOptimize(store->saveEvent(e, platform::services::Span::ThisEvent, true));
        if (waitForFile) store->flush();
    }
    // After the timed loop: not counted.
    store->flush();
    store.reset();
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

void BM_CalendarOpenForeignFile(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "plenvio-calendar-bench-foreign";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "Calendar.ics").string();
    {
        std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n";
        for (long i = 0; i < state.range(0); ++i) text += "BEGIN:VEVENT\nEND:VEVENT\n";
        text += "END:VCALENDAR\r\n";
        (void)platform::AtomicFile::write(path, text);
    }
    // Against the size before the first reading: freed memory the allocator keeps counts too.
    const double before = residentMb();
    double growth = 0;
    for (auto _ : state) {
        auto store = platform::services::IcsCalendarStore::open(path);
        store->flush();
        platform::RunLoop::main().runUntilIdle();
        if (!store->isReady() || !store->loadError().empty()) state.SkipWithError("the file was not read");
        // As the application does a second after its main loop was last busy.
        platform::giveBackFreeHeap();
        growth = std::max(growth, residentMb() - before);
    }
    state.counters["rss_growth_mb"] = growth;
    std::filesystem::remove_all(folder);
}

void BM_CalendarOpenLargeOwnItem(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "plenvio-calendar-bench-large-item";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "Calendar.ics").string();
    {
        std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n"
                           "BEGIN:VEVENT\r\nUID:large\r\nX-PLENVIO-CALENDAR:events\r\n";
        if (state.range(0) == 0) {
            text += "X-A";
            for (int i = 0; i < 3'000'000; ++i) text += ";P=1";
            text += ":v\r\n";
        } else if (state.range(0) == 1) {
            text += "DESCRIPTION:" + std::string(std::size_t{15} << 20, 'd') + "\r\n";
        } else {
            for (int i = 0; i < 2'000'000; ++i) text += "X-A:1\r\n";
        }
        text += "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:plain\r\nX-PLENVIO-CALENDAR:events\r\nEND:VEVENT\r\n"
                "END:VCALENDAR\r\n";
        (void)platform::AtomicFile::write(path, text);
    }
    platform::services::IcsCalendarStore::setMaxFileBytes(std::size_t{32} << 20);
    for (auto _ : state) {
        auto store = platform::services::IcsCalendarStore::open(path);
        store->flush();
        platform::RunLoop::main().runUntilIdle();
        if (!store->isReady() || store->allItems().size() != 1) state.SkipWithError("the plain item was not read alone");
    }
    std::filesystem::remove_all(folder);
}

void BM_CalendarCommitOnCaller(benchmark::State& state) { commitEvents(state, false); }
void BM_CalendarCommitAndRewrite(benchmark::State& state) { commitEvents(state, true); }

BENCHMARK(BM_CalendarCommitOnCaller)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalendarOpenForeignFile)->Arg(650000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CalendarOpenLargeOwnItem)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CalendarCommitAndRewrite)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
