// The cost of user defaults: a turn's sets rewrite and flush the whole file once, each set in
// it only stores its value; a get is a look-up. Baseline: the same lookup in a bare libplist
// dictionary.
//
// BM_DefaultsStartBesideForeignKeys: a start's work on a settings file that holds another
// program's 95,000 keys (about 3.9 MB, 190,000 values): the file read, its settings read, 27 of
// them changed in the start's turn, the turn ended and the quit. "start_ms" is its wall time,
// "writes" the files written, "file_mb" the size of the file it starts from. Each start begins
// from that file again, and after the last the settings are read back from the file in a fresh
// process state, with another program's keys. It uses only what the defaults offered before
// the writes were gathered, so that a build of the old code runs it too (bench/compare-builds.py).
// Target: start_ms under 2,000 (it was 12-18 s).
#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/archives/BinaryPlistWriter.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"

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

// A set and the end of its turn, which writes it.
void BM_DefaultsSetInteger(benchmark::State& state) {
    BenchHome home;
    platform::UserDefaults& d = platform::UserDefaults::standard();
    fill(d, static_cast<int>(state.range(0)));
    std::int64_t v = 0;
    for (auto _ : state) {
        d.setInteger(++v, "zendrak.Plenvio:default_time_units");
        platform::RunLoop::main().runUntilIdle();
    }
}
BENCHMARK(BM_DefaultsSetInteger)->Arg(10)->Arg(100);

// A set alone, as a start makes dozens in one turn: the turn's one write is left out.
void BM_DefaultsSetIntegerInATurn(benchmark::State& state) {
    BenchHome home;
    platform::UserDefaults& d = platform::UserDefaults::standard();
    fill(d, 100);
    platform::RunLoop::main().runUntilIdle();
    std::int64_t v = 0;
    for (auto _ : state) d.setInteger(++v, "zendrak.Plenvio:default_time_units");
    platform::RunLoop::main().runUntilIdle();
}
BENCHMARK(BM_DefaultsSetIntegerInATurn);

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

constexpr int kForeignKeys = 95'000;
constexpr int kStartChanges = 27;

std::string foreignKey(int i) {
    char key[32];
    std::snprintf(key, sizeof key, "com.example.t:k%05d", i);
    return key;
}

// Another program's settings: kForeignKeys keys, each with a number.
std::vector<std::uint8_t> foreignSettings() {
    platform::BinaryPlistWriter w;
    std::vector<platform::BinaryPlistWriter::Ref> keys, values;
    for (int i = 0; i < kForeignKeys; ++i) {
        keys.push_back(w.string(foreignKey(i)));
        values.push_back(w.integer(100'000 + i));
    }
    return w.finish(w.dictionary(keys, values));
}

std::string startKey(int i) { return "zendrak.Plenvio:start_" + std::to_string(i); }

// What a start does with the settings: it reads them, and changes some of them in its turn
// (window frame, cloud states, store stamp...): texts, numbers, switches and a list.
void start(platform::UserDefaults& d, int round) {
    for (int i = 0; i < kStartChanges; ++i) benchmark::DoNotOptimize(d.stringForKey(startKey(i)));
    for (int i = 0; i < kStartChanges; ++i) {
        const std::string key = startKey(i);
        switch (i % 4) {
            case 0: d.setObject("{{" + std::to_string(round) + ", 40}, {1024, 768}}", key); break;
            case 1: d.setInteger(round * 100 + i, key); break;
            case 2: d.setBool(round % 2 == 0, key); break;
            default: d.setObject(std::vector<std::string>{"document\t" + std::to_string(round), "side=1"}, key); break;
        }
    }
    platform::RunLoop::main().runUntilIdle();  // the end of the start's turn
}

void BM_DefaultsStartBesideForeignKeys(benchmark::State& state) {
    BenchHome home;
    const auto file = foreignSettings();
    int writes = 0;
    int round = 0;
    double wallMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::resetProcessState();
        platform::UserDefaults& d = platform::UserDefaults::standard();
        std::filesystem::create_directories(std::filesystem::path(d.filePath()).parent_path());
        std::ofstream(d.filePath(), std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                          static_cast<std::streamsize>(file.size()));
        platform::AtomicFile::setFaultHook([&writes](platform::AtomicFile::Stage s) {
            if (s == platform::AtomicFile::Stage::BeforeRename) ++writes;
            return false;
        });
        ++round;
        state.ResumeTiming();
        const auto began = std::chrono::steady_clock::now();
        start(d, round);
        d.synchronize();  // the quit
        wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    }
    platform::AtomicFile::setFaultHook(nullptr);
    platform::resetProcessState();
    platform::UserDefaults& d = platform::UserDefaults::standard();
    for (int i = 0; i < kStartChanges; ++i) {
        if (d.objectIsPresent(startKey(i))) continue;
        state.SkipWithError(("the start's setting " + startKey(i) + " was not written").c_str());
        return;
    }
    if (d.integerForKey(startKey(1)) != round * 100 + 1 || d.integerForKey(foreignKey(kForeignKeys - 1)) != 100'000 + kForeignKeys - 1)
        state.SkipWithError("the settings read back are not those written");
    const double starts = static_cast<double>(state.iterations());
    state.counters["start_ms"] = wallMs / starts;
    state.counters["writes"] = writes / starts;
    state.counters["file_mb"] = static_cast<double>(file.size()) / (1 << 20);
}
BENCHMARK(BM_DefaultsStartBesideForeignKeys)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
