// platform::format against snprintf for the formats the screens use most.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/foundation/text/Format.h"

// Times two formats in pairs: one benchmark calls platform::format, its partner prints into a
// stack buffer and copies that into a std::string, so both end with an owned string. A counter
// changes the arguments on each pass.
static void BM_Format_Mixed(benchmark::State& state) {
    const std::string name = "Review the plan";
    long n = 0;
    for (auto _ : state) {
        std::string s = platform::format("Page %li: %@ (%.0f%%)", ++n, name, 42.5);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Format_Mixed);

static void BM_Format_Mixed_Snprintf(benchmark::State& state) {
    const std::string name = "Review the plan";
    long n = 0;
    for (auto _ : state) {
        char buf[128];
        const int len = std::snprintf(buf, sizeof buf, "Page %li: %s (%.0f%%)", ++n, name.c_str(), 42.5);
        // len leaves out the terminator and would exceed the buffer if the text were cut; here
        // even a 19-digit n gives only 47 characters.
        std::string s(buf, static_cast<std::size_t>(len));
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Format_Mixed_Snprintf);

static void BM_Format_Time(benchmark::State& state) {
    long m = 0;
    for (auto _ : state) {
        // Minutes and zero-padded seconds: m = 125 gives 2 and 5, so "2:05".
        std::string s = platform::format("%li:%02li", m / 60, m % 60);
        ++m;
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Format_Time);

static void BM_Format_Time_Snprintf(benchmark::State& state) {
    long m = 0;
    for (auto _ : state) {
        char buf[64];
        const int len = std::snprintf(buf, sizeof buf, "%li:%02li", m / 60, m % 60);
        std::string s(buf, static_cast<std::size_t>(len));
        ++m;
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Format_Time_Snprintf);
