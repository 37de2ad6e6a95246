// The main loop's cost per item: timers scheduled, moved and fired under the settable clock,
// and work dispatched from another thread.
#include <benchmark/benchmark.h>

#include <thread>

#include "platform/foundation/time/Clock.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/runtime/Timer.h"

namespace {

// Each iteration schedules a full batch and then fires it, so the reported rate covers both
// queueing and firing.
void BM_RunLoopTimersFireInOrder(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    platform::Clock::set(1000);
    auto& loop = platform::RunLoop::main();
    long fired = 0;
    for (auto _ : state) {
        // 7919 is prime and shares no factor with 100 or 10000, so each delay from 0 to count - 1
        // ms comes up once, out of order: for 100, i = 1 gives 19 ms and i = 6 gives 14 ms.
        for (int i = 0; i < count; ++i)
            platform::Timer::scheduled((i * 7919 % count) * 0.001, false, [&](platform::Timer&) { ++fired; });
        // The longest delay is count - 1 ms, so the extra second puts the whole batch well past
        // due.
        loop.advance(count * 0.001 + 1);
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * count);
    platform::resetProcessState();
}
BENCHMARK(BM_RunLoopTimersFireInOrder)->Arg(100)->Arg(10000);

void BM_RunLoopDebounceMove(benchmark::State& state) {
    platform::Clock::set(1000);
    auto timer = platform::Timer::scheduled(0.7, false, [](platform::Timer&) {});
    // A few hundred other timers in the queue, as a busy screen would have.
    for (int i = 0; i < 300; ++i) platform::Timer::scheduled(10 + i, true, [](platform::Timer&) {});
    // Fire dates are absolute and start from the pinned clock; the loop is not run here, so only
    // the move is timed.
    double at = 1000;
    for (auto _ : state) timer->setFireDate(at += 0.001);
    state.SetItemsProcessed(state.iterations());
    platform::resetProcessState();
}
BENCHMARK(BM_RunLoopDebounceMove);

void BM_RunLoopDispatchFromAnotherThread(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    platform::Clock::set(1000);
    auto& loop = platform::RunLoop::main();
    long ran = 0;
    for (auto _ : state) {
        std::thread worker([&] {
            for (int i = 0; i < count; ++i) platform::dispatchMain([&] { ++ran; });
        });
        // Joined first, so the drain finds all count blocks queued.
        worker.join();
        loop.runUntilIdle();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * count);
    platform::resetProcessState();
}
BENCHMARK(BM_RunLoopDispatchFromAnotherThread)->Arg(1000);

}  // namespace
