#pragma once
// The process's CPU time, for the ratios against raw baselines: on a loaded machine wall-time
// ratios of the same code swing widely with the other processes, CPU time much less.
#include <time.h>

namespace benchtime {

inline double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// CPU milliseconds that f takes.
template <class F>
double cpuMsOf(F&& f) {
    double start = cpuMs();
    f();
    return cpuMs() - start;
}

}  // namespace benchtime
