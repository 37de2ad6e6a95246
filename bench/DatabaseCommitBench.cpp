// 20,000 commits of one 4 KB row each through the database layer while the main loop never
// stands idle (a job holding the model, a loop kept busy), so the idle copy of the write-ahead
// log into the file never comes: the time a commit takes, and the size the log reaches
// ("log_MB", which the commits themselves keep within its ceiling).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/TempFolder.h"
#include "platform/foundation/database/Database.h"

namespace {

constexpr int kCommits = 20000;
constexpr std::size_t kRowBytes = 4096;

void BM_DatabaseOneRowCommits_NoIdle(benchmark::State& state) {
    const std::vector<std::uint8_t> row(kRowBytes, 0x5a);
    double logMB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::TempFolder folder;
        const std::string file = folder.file("commits.sqlite");
        platform::Database db;
        if (!db.open(file) || !db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, b BLOB)")) {
            state.SkipWithError("open failed");
            return;
        }
        platform::HeldStatement insert("INSERT INTO t (b) VALUES (?)");
        state.ResumeTiming();

        for (int i = 0; i < kCommits; ++i) {
            auto use = insert.use(db);
            use->bindBlob(1, row);
            if (!use->execute()) {
                state.SkipWithError("commit failed");
                return;
            }
        }

        state.PauseTiming();
        std::error_code ec;
        logMB = static_cast<double>(std::filesystem::file_size(file + "-wal", ec)) / (1 << 20);
        platform::Statement count = db.prepare("SELECT count(*) FROM t");
        if (ec || !count.step().isRow() || count.columnInt64(0) != kCommits) state.SkipWithError("rows missing");
        insert.release();
        db.close();
        state.ResumeTiming();
    }
    state.counters["log_MB"] = logMB;
    state.SetItemsProcessed(state.iterations() * kCommits);
}

}  // namespace

BENCHMARK(BM_DatabaseOneRowCommits_NoIdle)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
