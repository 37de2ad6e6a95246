#pragma once
// A clock of the calling thread's CPU time, for budgets on work: unlike a wall clock it does not
// run while the thread waits for a core, so a loaded machine does not cut the work short.
#include <chrono>
#include <ctime>

namespace platform {

struct ThreadCpuClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ThreadCpuClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
    }
};

}  // namespace platform
