// The application launched to idle in a fresh process, with a start diagram of 1,000, 10,000
// or 100,000 objects (the numbered grid of bench/NumberedGrid.h, two links each): the real
// executable beside this one, headless on a 1024x768 tablet screen, quitting when idle. A
// fresh process per measurement, so nothing is warm but the file cache. "cpu_ms" is the
// child's CPU time (user and system), "wall_ms" its wall time, both for launch, first frame
// and quit; "page_faults" the child's page faults (fresh pages cost more than the read itself
// on a large diagram); "peak_rss_mb" the largest resident size of the child. Target: under
// 1 s wall at 100,000.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchStore.h"
#include "bench/NumberedGrid.h"

extern char** environ;

namespace {

double wallMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double msOf(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

std::filesystem::path application() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "plenvio";
}

// Runs the application once; false when it could not be started or failed.
bool launchOnce(const std::filesystem::path& home, double& cpu, double& wall, double& faults, double& rssMb) {
    const std::string exe = application().string();
    std::vector<std::string> args = {exe, "--headless", "--tablet", "--size", "1024x768", "--quit-when-idle"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("PLENVIO_HOME=", 0) != 0) env.emplace_back(*e);
    env.push_back("PLENVIO_HOME=" + home.string());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const double start = wallMs();
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    wall = wallMs() - start;
    cpu = msOf(usage.ru_utime) + msOf(usage.ru_stime);
    faults = static_cast<double>(usage.ru_minflt + usage.ru_majflt);
    rssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ColdLaunch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (!std::filesystem::exists(application())) {
        state.SkipWithError("the application is not built beside the benchmarks");
        return;
    }
    bench::Home home{"plenvio-cold-launch-bench"};
    bench::saveNumberedGridStore(n, true);
    double cpu = 0, wall = 0, faults = 0, rss = 0;
    for (auto _ : state) {
        double c = 0, w = 0, f = 0, r = 0;
        if (!launchOnce(home.dir, c, w, f, r)) {
            state.SkipWithError("the application did not launch and quit cleanly");
            return;
        }
        cpu += c, wall += w, faults += f;
        rss = std::max(rss, r);
    }
    const double it = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = cpu / it;
    state.counters["wall_ms"] = wall / it;
    state.counters["page_faults"] = faults / it;
    state.counters["peak_rss_mb"] = rss;
}
BENCHMARK(BM_ColdLaunch)->ArgNames({"objects"})->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
