// The application launched to idle in a fresh process, with a start diagram of 1,000, 10,000
// or 100,000 objects (the numbered grid of bench/NumberedGrid.h, two links each): the real
// executable beside this one, headless on a 1024x768 tablet screen, quitting when idle. A
// fresh process per measurement, so nothing is warm but the file cache. "cpu_ms" is the
// child's CPU time (user and system), "wall_ms" its wall time, both for launch, first frame
// and quit; "page_faults" the child's page faults (fresh pages cost more than the read itself
// on a large diagram); "peak_rss_mb" the largest resident size of the child. Target: under
// 1 s wall at 100,000.
//
// BM_LaunchAgainstEmpty: the launch with the grid of 100,000 objects against the launch of a
// store holding only its first content, alternating in one run, so that a loaded machine
// slows both alike. "over_empty_ms" is the median of the rounds' differences, "ratio" the
// median of their ratios, "idle_rss_mb" the resident size once the launched application has
// been idle (and has given its free heap back), read from outside before it is asked to quit.
// With PLENVIO_BENCH_BASELINE naming another build's executable (one built from main, say),
// that one is launched in the same rounds, taking turns with this one, over its own copies of
// the two stores, and its figures come with "base_" before them. Each store is launched once
// before the rounds, so that what a first launch writes (the records' GUIDs) is not measured. This build's launch must say that
// its start diagram holds every object of the grid. Target: over_empty_ms under 450.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchStore.h"
#include "bench/Median.h"
#include "bench/NumberedGrid.h"

extern char** environ;

namespace {

constexpr int kGridObjects = 100000;
constexpr const char* kBaselineVariable = "PLENVIO_BENCH_BASELINE";
// How long the child's CPU time must stand still to count as idle: past the free heap's
// give-back, a second after the main loop was last busy.
constexpr double kIdleStillMs = 1600;
constexpr double kIdlePollMs = 50;
constexpr double kIdleTimeoutMs = 120000;

double wallMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double msOf(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

std::filesystem::path application() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "plenvio";
}

using bench::median;

struct Launch {
    double cpu = 0, wall = 0, faults = 0, rssMb = 0;
    std::string log;  // what the child wrote to standard error
};

// Starts `exe` headless on `home`, its standard error into `logFile`; 0 when it did not start.
pid_t spawnApp(const std::string& exe, const std::filesystem::path& home, bool quitWhenIdle,
               const std::filesystem::path& logFile) {
    std::vector<std::string> args = {exe, "--headless", "--tablet", "--size", "1024x768"};
    if (quitWhenIdle) args.emplace_back("--quit-when-idle");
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
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits for the child; false unless it ended cleanly.
bool reap(pid_t pid, Launch& out, double start) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    out.wall = wallMs() - start;
    out.cpu = msOf(usage.ru_utime) + msOf(usage.ru_stime);
    out.faults = static_cast<double>(usage.ru_minflt + usage.ru_majflt);
    out.rssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `exe` once to idle and out; false when it could not be started or failed.
bool launchOnce(const std::string& exe, const std::filesystem::path& home, Launch& out) {
    const std::filesystem::path logFile = home / "bench-launch.log";
    const double start = wallMs();
    const pid_t pid = spawnApp(exe, home, true, logFile);
    if (pid == 0) return false;
    const bool ok = reap(pid, out, start);
    out.log = readFile(logFile);
    return ok;
}

bool launchOnce(const std::filesystem::path& home, double& cpu, double& wall, double& faults, double& rssMb) {
    Launch l;
    const bool ok = launchOnce(application().string(), home, l);
    cpu = l.cpu, wall = l.wall, faults = l.faults, rssMb = l.rssMb;
    return ok;
}

// The child's CPU time in clock ticks, from /proc; negative once it is gone.
long cpuTicksOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return -1;
    // The fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
    }
    return utime + stime;
}

double residentMbOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// Launches `exe` without quitting, waits until it has been idle a while, reads its resident
// size, then asks it to quit (as a logout would). 0 when the launch or the quit failed.
double idleResidentMb(const std::string& exe, const std::filesystem::path& home) {
    const std::filesystem::path logFile = home / "bench-idle.log";
    const double start = wallMs();
    const pid_t pid = spawnApp(exe, home, false, logFile);
    if (pid == 0) return 0;
    long last = -1;
    double stillSince = wallMs(), rss = 0;
    while (wallMs() - start < kIdleTimeoutMs) {
        usleep(static_cast<useconds_t>(kIdlePollMs * 1000));
        const long ticks = cpuTicksOf(pid);
        if (ticks < 0) break;
        if (ticks != last) {
            last = ticks;
            stillSince = wallMs();
        } else if (wallMs() - stillSince >= kIdleStillMs) {
            rss = residentMbOf(pid);
            break;
        }
    }
    kill(pid, SIGTERM);
    Launch ended;
    return reap(pid, ended, start) ? rss : 0;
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

// One executable's launches over the rounds, each over its own copy of the two stores: what a
// launch leaves in its store (its indexes, what it keeps for the next start) is for the next
// launch of the same executable, as for a user who runs one of them.
struct Side {
    std::string prefix, exe;
    std::filesystem::path empty, full;
    std::vector<double> emptyMs, fullMs, over, ratio, cpuOver;
    double peakMb = 0, idleMb = 0, idleEmptyMb = 0;

    void report(benchmark::State& state) const {
        state.counters[prefix + "empty_ms"] = median(emptyMs);
        state.counters[prefix + "full_ms"] = median(fullMs);
        state.counters[prefix + "over_empty_ms"] = median(over);
        state.counters[prefix + "ratio"] = median(ratio);
        state.counters[prefix + "cpu_over_empty_ms"] = median(cpuOver);
        state.counters[prefix + "peak_rss_mb"] = peakMb;
        state.counters[prefix + "idle_rss_mb"] = idleMb;
        state.counters[prefix + "idle_rss_empty_mb"] = idleEmptyMb;
    }
};

void BM_LaunchAgainstEmpty(benchmark::State& state) {
    if (!std::filesystem::exists(application())) {
        state.SkipWithError("the application is not built beside the benchmarks");
        return;
    }
    // Two stores side by side: a first launch's content alone, and the grid as start diagram
    // (made in the home set last).
    bench::Home emptyHome{"plenvio-launch-empty-bench"};
    bench::Home full{"plenvio-launch-full-bench"};
    bench::saveNumberedGridStore(kGridObjects, true);
    std::vector<Side> sides{Side{"", application().string(), emptyHome.dir, full.dir}};
    // The baseline's copies, removed with the bench's homes.
    struct Copies {
        std::vector<std::filesystem::path> dirs;
        ~Copies() {
            std::error_code ec;
            for (const auto& d : dirs) std::filesystem::remove_all(d, ec);
        }
    } copies;
    if (const char* base = std::getenv(kBaselineVariable); base != nullptr && *base != '\0') {
        if (!std::filesystem::exists(base)) {
            state.SkipWithError("the baseline executable named in PLENVIO_BENCH_BASELINE is missing");
            return;
        }
        Side side{"base_", base, emptyHome.dir.string() + "-base", full.dir.string() + "-base"};
        for (const auto& [from, to] : {std::pair{emptyHome.dir, side.empty}, std::pair{full.dir, side.full}}) {
            std::error_code ec;
            std::filesystem::remove_all(to, ec);
            copies.dirs.push_back(to);
            std::filesystem::copy(from, to, std::filesystem::copy_options::recursive, ec);
            if (ec) {
                state.SkipWithError(("the stores could not be copied for the baseline: " + ec.message()).c_str());
                return;
            }
        }
        sides.push_back(side);
    }
    const std::string counted = "the start diagram holds " + std::to_string(kGridObjects) + " objects";
    for (const Side& side : sides) {
        Launch first;
        if (!launchOnce(side.exe, side.empty, first) || !launchOnce(side.exe, side.full, first)) {
            state.SkipWithError("a first launch did not launch and quit cleanly");
            return;
        }
    }
    int round = 0;
    for (auto _ : state) {
        // Whose turn is first, and which store first, change from round to round.
        for (size_t k = 0; k < sides.size(); ++k) {
            Side& side = sides[(k + static_cast<size_t>(round)) % sides.size()];
            Launch e, f;
            const bool emptyFirst = round % 2 == 0;
            bool ok = emptyFirst ? launchOnce(side.exe, side.empty, e) && launchOnce(side.exe, side.full, f)
                                 : launchOnce(side.exe, side.full, f) && launchOnce(side.exe, side.empty, e);
            if (!ok) {
                state.SkipWithError("the application did not launch and quit cleanly");
                return;
            }
            if (side.prefix.empty() && f.log.find(counted) == std::string::npos) {
                state.SkipWithError(("the launch did not say that its start diagram holds the grid: " + f.log).c_str());
                return;
            }
            side.emptyMs.push_back(e.wall);
            side.fullMs.push_back(f.wall);
            side.over.push_back(f.wall - e.wall);
            side.ratio.push_back(e.wall > 0 ? f.wall / e.wall : 0);
            side.cpuOver.push_back(f.cpu - e.cpu);
            side.peakMb = std::max(side.peakMb, f.rssMb);
        }
        ++round;
    }
    // After the timed rounds.
    for (Side& side : sides) {
        side.idleMb = idleResidentMb(side.exe, side.full);
        side.idleEmptyMb = idleResidentMb(side.exe, side.empty);
        if (side.idleMb == 0 || side.idleEmptyMb == 0) {
            state.SkipWithError("the application did not go idle and quit cleanly on a signal");
            return;
        }
        side.report(state);
    }
}
BENCHMARK(BM_LaunchAgainstEmpty)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

}  // namespace
