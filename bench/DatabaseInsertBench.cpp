// 10,000 rows of a 52-column table (integers, reals, text, a blob, NULLs) inserted in one
// transaction: through the database layer (a held statement, as the row code uses it) and
// through raw SQLite calls, on the same data, so the layer's cost shows as a ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/TempFolder.h"
#include "platform/foundation/database/Database.h"

namespace {

using bench::TempFolder;

// Each row's 51 values are computed from its row and column numbers, so both benchmarks write
// identical content. One string of type letters drives the schema, the choice of NULLs and the
// choice of bind call, which keeps the three in step. An iteration drops and recreates the table
// with the clock paused, then times preparing, binding, inserting and committing all the rows.
constexpr int kRows = 10000;

// The 51 written columns after the integer primary key: i integer, r real, t text, b blob.
constexpr const char kTypes[] = "iittiiiiittttrirriirrrrtirrrrritrrrrrritititibttirir";
// sizeof counts the terminating NUL, hence the -1. Index 0 stands for row_id, so the column loops
// start at 1.
static_assert(sizeof(kTypes) - 1 == 52);

std::string createSql() {
    std::string sql = "CREATE TABLE bench (row_id integer primary key";
    for (int c = 1; c < 52; ++c) {
        const char* type = kTypes[c] == 'i' ? "integer" : kTypes[c] == 'r' ? "real" : kTypes[c] == 't' ? "text" : "blob";
        sql += ",c" + std::to_string(c) + " " + type;
    }
    return sql + ")";
}

// Leaves out row_id, which SQLite then assigns itself. With c1 as the first placeholder, a
// column's number is also its bind index, as SQLite counts parameters from 1.
std::string insertSql() {
    std::string sql = "INSERT INTO bench (";
    for (int c = 1; c < 52; ++c) sql += (c > 1 ? ",c" : "c") + std::to_string(c);
    sql += ")VALUES(";
    for (int c = 1; c < 52; ++c) sql += c > 1 ? ",?" : "?";
    return sql + ")";
}

// The value of column c in row r, the same for both paths: every seventh text and every
// fifth integer is NULL; the blob is NULL on odd rows.
struct Data {
    // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
    // and the "e" is one.
    std::vector<std::string> texts{"Design review", "", "Ship the build to the test group",
                                   "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln", "SGID-Desktop"};
    std::vector<std::uint8_t> blob = std::vector<std::uint8_t>(256, 0);
    Data() {
        // The cast wraps at 256: i = 37 gives 259, stored as 3.
        for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i * 7);
    }
    static bool isNull(int r, int c) {
        switch (kTypes[c]) {
            // For example, integer column 1 is NULL in rows 4, 9, 14 and so on.
            case 'i': return (r + c) % 5 == 0;
            case 't': return (r + c) % 7 == 0;
            case 'b': return r % 2 == 1;
            default: return false;
        }
    }
    // Differs for every cell, as c stays below 52: row 1, column 1 gives 53. Widened before the
    // multiplication, so the product is 64-bit.
    static std::int64_t integer(int r, int c) { return std::int64_t(r) * 52 + c; }
    static double real(int r, int c) { return r * 0.25 + c; }
    // Steps through the texts by r + c: row 3, column 2 gives index 0.
    const std::string& text(int r, int c) const { return texts[std::size_t(r + c) % texts.size()]; }
};

void BM_DatabaseInsert_Layer(benchmark::State& state) {
    TempFolder folder;
    Data data;
    platform::Database db;
    if (!db.open(folder.file("layer.sqlite"))) {
        state.SkipWithError("open failed");
        return;
    }
    platform::HeldStatement insert(insertSql());
    for (auto _ : state) {
        state.PauseTiming();
        db.exec("DROP TABLE IF EXISTS bench");
        db.exec(createSql());
        insert.release();  // the schema changed; prepared again on first use, as at launch
        state.ResumeTiming();

        platform::Transaction tx(db);
        for (int r = 0; r < kRows; ++r) {
            // The first use in an iteration comes after the clock resumes, so preparing the
            // statement is timed here as it is in the raw path.
            auto use = insert.use(db);
            for (int c = 1; c < 52; ++c) {
                if (Data::isNull(r, c)) {
                    use->bindNull(c);
                    continue;
                }
                switch (kTypes[c]) {
                    case 'i': use->bindInt64(c, Data::integer(r, c)); break;
                    case 'r': use->bindDouble(c, Data::real(r, c)); break;
                    case 't': use->bindText(c, data.text(r, c)); break;
                    default: use->bindBlob(c, data.blob); break;
                }
            }
            if (!use->insert()) state.SkipWithError("insert failed");
        }
        if (!tx.commit()) state.SkipWithError("commit failed");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DatabaseInsert_RawSqlite(benchmark::State& state) {
    TempFolder folder;
    Data data;
    sqlite3* db = nullptr;
    if (sqlite3_open(folder.file("raw.sqlite").c_str(), &db) != SQLITE_OK) {
        state.SkipWithError("open failed");
        // A failed sqlite3_open usually still hands back a handle, which has to be closed; closing
        // a null one does nothing.
        sqlite3_close(db);
        return;
    }
    // Puts the raw file in write-ahead mode, so that its commits go to a log as the layer's do.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    const std::string create = createSql();
    const std::string sql = insertSql();
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(db, "DROP TABLE IF EXISTS bench", nullptr, nullptr, nullptr);
        sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
        state.ResumeTiming();

        sqlite3_stmt* stmt = nullptr;
        // Has to follow the CREATE TABLE, since preparing fails while the table is missing.
        sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 1; c < 52; ++c) {
                // sqlite3_reset keeps the old bindings, so a NULL must be bound explicitly or the
                // previous row's value would be written again.
                if (Data::isNull(r, c)) {
                    sqlite3_bind_null(stmt, c);
                    continue;
                }
                switch (kTypes[c]) {
                    case 'i': sqlite3_bind_int64(stmt, c, Data::integer(r, c)); break;
                    case 'r': sqlite3_bind_double(stmt, c, Data::real(r, c)); break;
                    case 't': {
                        const std::string& t = data.text(r, c);
                        // SQLITE_TRANSIENT has SQLite copy the bytes during the call, so that copy
                        // is part of the baseline's time.
                        sqlite3_bind_text(stmt, c, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
                        break;
                    }
                    default:
                        sqlite3_bind_blob(stmt, c, data.blob.data(), static_cast<int>(data.blob.size()), SQLITE_TRANSIENT);
                        break;
                }
            }
            if (sqlite3_step(stmt) != SQLITE_DONE) state.SkipWithError("insert failed");
            benchmark::DoNotOptimize(sqlite3_last_insert_rowid(db));
            // Without the reset, the next row's binds would be refused, as the statement has
            // already been stepped.
            sqlite3_reset(stmt);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("commit failed");
        // Finalized in every iteration because each prepares its own statement, and sqlite3_close
        // refuses to close a connection that still has one open.
        sqlite3_finalize(stmt);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    sqlite3_close(db);
}

}  // namespace

BENCHMARK(BM_DatabaseInsert_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatabaseInsert_RawSqlite)->Unit(benchmark::kMillisecond);
