// The cost of user defaults: every set rewrites and flushes the whole file; a get is a
// dictionary lookup. Baseline: the same lookup in a bare libplist dictionary.
#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/archives/UserDefaults.h"

namespace {

// A fresh PLENVIO_HOME for one benchmark, removed after it.
struct BenchHome {
    std::string path;
    BenchHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plenvio-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
        setenv("PLENVIO_HOME", path.c_str(), 1);
        platform::resetProcessState();
    }
    ~BenchHome() {
        platform::resetProcessState();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void fill(platform::UserDefaults& d, int keys) {
    for (int i = 0; i < keys; ++i) d.setInteger(i, "zendrak.Plenvio:key_" + std::to_string(i));
}

void BM_DefaultsSetInteger(benchmark::State& state) {
    BenchHome home;
    platform::UserDefaults& d = platform::UserDefaults::standard();
    fill(d, static_cast<int>(state.range(0)));
    std::int64_t v = 0;
    for (auto _ : state) d.setInteger(++v, "zendrak.Plenvio:default_time_units");
}
BENCHMARK(BM_DefaultsSetInteger)->Arg(10)->Arg(100);

void BM_DefaultsIntegerForKey(benchmark::State& state) {
    BenchHome home;
    platform::UserDefaults& d = platform::UserDefaults::standard();
    fill(d, static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(d.integerForKey("zendrak.Plenvio:key_7"));
}
BENCHMARK(BM_DefaultsIntegerForKey)->Arg(10)->Arg(100);

void BM_DefaultsIntegerForKeyBaselineRawPlist(benchmark::State& state) {
    plist_t dict = plist_new_dict();
    for (int i = 0; i < state.range(0); ++i) {
        plist_dict_set_item(dict, ("zendrak.Plenvio:key_" + std::to_string(i)).c_str(), plist_new_uint(i));
    }
    for (auto _ : state) {
        std::string key = "zendrak.Plenvio:key_7";
        uint64_t v = 0;
        plist_get_uint_val(plist_dict_get_item(dict, key.c_str()), &v);
        benchmark::DoNotOptimize(v);
    }
    plist_free(dict);
}
BENCHMARK(BM_DefaultsIntegerForKeyBaselineRawPlist)->Arg(10)->Arg(100);

void BM_DefaultsSuiteFreshLoad(benchmark::State& state) {
    BenchHome home;
    auto suite = platform::UserDefaults::suite("group.bench");
    fill(*suite, 4);
    suite->setObject(std::vector<std::uint8_t>(100000, 7), "focusObjectImage");
    for (auto _ : state) {
        suite->synchronize();  // forget, then read the file again
        benchmark::DoNotOptimize(suite->integerForKey("zendrak.Plenvio:key_1"));
    }
}
BENCHMARK(BM_DefaultsSuiteFreshLoad);

}  // namespace
