// Writing and reading 10,000 object rows through the record layer, beside raw SQLite doing
// the same rows (same statements, same values) in the same run. Counters: layer_ms, raw_ms and
// ratio (layer / raw).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchStore.h"
#include "core/AppDelegate_Base.h"
#include "core/kivObject.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/database/Transaction.h"

namespace {

// Both benchmarks handle the same objects twice, through kivObject's save and loadByID and through
// hand-written SQLite statements, and add up the two times separately. The write run saves fresh
// objects into a new store, then moves that database file aside, empties its table and inserts the
// same objects again. The read run saves the rows once and fetches them by ID on both sides in
// each iteration. Only the layer's time goes to the framework as iteration time. A raw insert or a
// lookup that fails aborts the process, so such a run yields no numbers.
constexpr int kRows = 10000;

// The order here fixes the parameter numbers in rawInsert: kiv_type is 1, name is 3, flow_mode is
// 51. Adding, removing or moving a column means renumbering the binds there and adjusting the
// counts, 51 in rawInsert and 52 in rawRead, which selects object_id as well.
const char* kColumns =
    "kiv_type,diagramm_id,name,description,timing,plan_timing,object_flags,complete_bonus,alt_count,"
    "string_a,string_b,string_c,string_d,object_date,object_period_type,object_period_length,"
    "drilldown_id,rect_x,rect_y,rect_width,rect_height,calendar_event_id,time_units,expected_time,"
    "optimistic_time,pessimistic_time,most_likely_time,late_start_time,calendar_id,link_title,"
    "link_ref,number_parm1,number_parm2,color_red,color_green,color_blue,color_alpha,list_order,"
    "name_font_name,name_font_size,desc_font_name,desc_font_size,desc_label_font_name,"
    "desc_label_font_size,image,object_guid,ref_object_guid,queue_priority,object_timestamp,layers,"
    "flow_mode";

using Clock = std::chrono::steady_clock;

// A steady clock never goes back, so setting the system time during a run cannot distort the
// difference.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::shared_ptr<kivObject> makeObject(int i) {
    // The rectangles form a grid 50 wide with steps of 10: i = 123 gives column 23 and row 2, so x
    // = 242 and y = 42. Both i % 50 and i / 50 are integer operations, done before the sum becomes
    // a double.
    auto o = makeRecord<kivProcess>("Process " + std::to_string(i), platform::Rect{12.0 + i % 50 * 10, 22.0 + i / 50 * 10, 150, 120});
    o->setDiagrammID(1);
    o->setDescription("Description of the work number " + std::to_string(i));
    o->setStringA("option a");
    o->setLinkRefDirect("https://example.com/" + std::to_string(i));
    // rawInsert dereferences the timestamp without a check, so each object made here must have
    // one.
    o->setObjectTimestamp(1700000000.0 + i);
    o->setListOrderDirect(i);
    o->setNameFontFace("DejaVu Sans");
    o->setLayers(3);
    return o;
}

// ---- raw SQLite: the same statements and values ----

struct Raw {
    sqlite3* db = nullptr;
    explicit Raw(const std::string& path) {
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    }
    // The connection closes only once its statements are finalized; rawInsert and rawRead
    // therefore finalize their own before they return.
    ~Raw() { sqlite3_close(db); }
};

// An absent text becomes NULL, while an empty one stays a text of length 0, so the two remain
// distinct in the table.
void bindText(sqlite3_stmt* st, int i, const OptString& s) {
    if (s) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the string need not
        // outlive it. The length is passed explicitly, without a terminator.
        sqlite3_bind_text(st, i, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(st, i);
    }
}

// One prepared statement serves all rows inside one transaction, like the layer's single
// Transaction. Preparing, committing and finalizing happen in here and so count towards the raw
// time.
void rawInsert(sqlite3* db, const std::vector<std::shared_ptr<kivObject>>& objects) {
    std::string sql = std::string("INSERT INTO kiv_object (") + kColumns + ")VALUES(?";
    // The string already holds one placeholder, so 50 more make the 51 that kColumns needs.
    for (int i = 1; i < 51; ++i) sql += ",?";
    sql += ")";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& o : objects) {
        sqlite3_bind_int64(st, 1, o->kivType());
        sqlite3_bind_int64(st, 2, static_cast<int64_t>(o->diagrammID()));
        bindText(st, 3, o->name());
        bindText(st, 4, o->description());
        // This and the other fixed zeros and NULLs below are not read from the object. If
        // makeObject starts to fill one of those columns, bind its value here too, or the two
        // sides no longer write the same row.
        sqlite3_bind_int64(st, 5, 0);
        sqlite3_bind_int64(st, 6, 0);
        sqlite3_bind_int64(st, 7, static_cast<int64_t>(o->flags()));
        sqlite3_bind_int64(st, 8, o->completeBonus());
        sqlite3_bind_int64(st, 9, static_cast<int64_t>(o->altCount()));
        bindText(st, 10, o->stringA());
        bindText(st, 11, o->stringB());
        bindText(st, 12, o->stringC());
        bindText(st, 13, o->stringD());
        sqlite3_bind_null(st, 14);
        sqlite3_bind_int64(st, 15, o->objectPeriodType());
        sqlite3_bind_double(st, 16, o->objectPeriodLenght());
        sqlite3_bind_int64(st, 17, 0);
        sqlite3_bind_double(st, 18, o->rect().x);
        sqlite3_bind_double(st, 19, o->rect().y);
        sqlite3_bind_double(st, 20, o->rect().width);
        sqlite3_bind_double(st, 21, o->rect().height);
        bindText(st, 22, o->calendarEventID());
        sqlite3_bind_int64(st, 23, o->timeUnitType());
        sqlite3_bind_double(st, 24, o->expectedTime());
        sqlite3_bind_double(st, 25, o->optimisticTime());
        sqlite3_bind_double(st, 26, o->pessimisticTime());
        sqlite3_bind_double(st, 27, o->mostLikelyTime());
        sqlite3_bind_double(st, 28, o->lateStartTime());
        sqlite3_bind_int64(st, 29, static_cast<int64_t>(o->calendarID()));
        bindText(st, 30, o->linkTitle());
        bindText(st, 31, o->linkRef());
        sqlite3_bind_double(st, 32, o->numberParm1());
        sqlite3_bind_double(st, 33, o->numberParm2());
        sqlite3_bind_double(st, 34, o->colorRed());
        sqlite3_bind_double(st, 35, o->colorGreen());
        sqlite3_bind_double(st, 36, o->colorBlue());
        sqlite3_bind_double(st, 37, o->colorAlpha());
        sqlite3_bind_int64(st, 38, o->listOrder());
        bindText(st, 39, o->nameFontFace());
        sqlite3_bind_int64(st, 40, o->nameFontSize());
        bindText(st, 41, o->descriptionFontFace());
        sqlite3_bind_int64(st, 42, o->descriptionFontSize());
        bindText(st, 43, o->descriptionLabelFontFace());
        sqlite3_bind_int64(st, 44, o->descriptionLabelFontSize());
        sqlite3_bind_null(st, 45);
        sqlite3_bind_null(st, 46);
        bindText(st, 47, o->kivRefGUID());
        sqlite3_bind_int64(st, 48, o->queuePriority());
        sqlite3_bind_double(st, 49, *o->objectTimestamp());
        sqlite3_bind_int64(st, 50, static_cast<int64_t>(o->layers()));
        sqlite3_bind_int64(st, 51, o->flowMode());
        if (sqlite3_step(st) != SQLITE_DONE) std::abort();
        benchmark::DoNotOptimize(sqlite3_last_insert_rowid(db));
        // A stepped statement must be reset before it takes new values. Reset keeps the old
        // bindings, so a column left unbound in one pass would silently repeat the previous row's
        // value.
        sqlite3_reset(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
}

// What a row read keeps: every column, texts copied.
struct RawRow {
    // Values are stored by the type SQLite reports, not by column, so a slot says nothing about
    // which column it came from.
    int64_t ints[20];
    double reals[24];
    std::string texts[16];
};

// Expects kRows consecutive IDs from firstID on; a gap aborts. Each row is a separate lookup by
// ID, matching the layer's one loadByID per object.
void rawRead(sqlite3* db, int64_t firstID) {
    std::string sql = std::string("SELECT object_id,") + kColumns + " FROM kiv_object WHERE object_id=?";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
        sqlite3_bind_int64(st, 1, firstID + i);
        if (sqlite3_step(st) != SQLITE_ROW) std::abort();
        // A new row in each pass makes the strings start empty, so no text buffer is reused from
        // the row before.
        RawRow row;
        int ni = 0, nr = 0, nt = 0;
        for (int c = 0; c < 52; ++c) {
            switch (sqlite3_column_type(st, c)) {
                // The modulo keeps the index inside the array: a 21st integer would overwrite slot
                // 0 instead of writing past the end. NULL columns fall to the default and take no
                // slot.
                case SQLITE_INTEGER: row.ints[ni++ % 20] = sqlite3_column_int64(st, c); break;
                case SQLITE_FLOAT: row.reals[nr++ % 24] = sqlite3_column_double(st, c); break;
                case SQLITE_TEXT:
                    // SQLite's text pointer is valid only until the statement is stepped or reset,
                    // hence the copy.
                    row.texts[nt++ % 16].assign(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                sqlite3_column_bytes(st, c));
                    break;
                default: break;
            }
        }
        benchmark::DoNotOptimize(row);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// Takes sums over all iterations: 600 and 400 ms over 5 give 120, 80 and a ratio of 1.5. The ratio
// needs no division by the count, and a raw sum of 0 gives 0.
void report(benchmark::State& state, double layerMs, double rawMs, int iterations) {
    state.counters["layer_ms"] = layerMs / iterations;
    state.counters["raw_ms"] = rawMs / iterations;
    state.counters["ratio"] = rawMs > 0 ? layerMs / rawMs : 0;
}

void BM_ObjectRowsWrite(benchmark::State& state) {
    bench::Home home("plenvio-bench");
    double layerMs = 0, rawMs = 0;
    int iterations = 0;
    for (auto _ : state) {
        home.clear();
        std::vector<std::shared_ptr<kivObject>> objects;
        objects.reserve(kRows);
        // Objects are built anew each time, because saving gives them an ID; building them and
        // opening the store stay outside the measured span.
        for (int i = 0; i < kRows; ++i) objects.push_back(makeObject(i));
        auto store = bench::openStore();

        auto start = Clock::now();
        {
            platform::Transaction transaction(store->database());
            for (const auto& o : objects) o->save();
            transaction.commit();
        }
        // Read after the block has closed, so the commit and the transaction's destructor are
        // included.
        double layer = msSince(start);
        if (objects.back()->kivID() == 0) std::abort();

        // The same rows into an identical fresh file.
        auto rawPath = (home.dir / "raw.sqlite").string();
        platform::resetProcessState();
        std::filesystem::rename(AppDelegate_Base::applicationDatabase(), rawPath);
        {
            Raw raw(rawPath);
            // The moved file brings the schema the layer created; emptying the table leaves just
            // that for the raw inserts. This runs before rawStart and is not timed.
            sqlite3_exec(raw.db, "DELETE FROM kiv_object", nullptr, nullptr, nullptr);
            auto rawStart = Clock::now();
            rawInsert(raw.db, objects);
            rawMs += msSince(rawStart);
        }
        layerMs += layer;
        ++iterations;
        // The framework expects seconds: 250 ms is passed as 0.25. UseManualTime below makes it
        // use this value instead of its own clock.
        state.SetIterationTime(layer / 1000.0);
    }
    report(state, layerMs, rawMs, iterations);
}
BENCHMARK(BM_ObjectRowsWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ObjectRowsRead(benchmark::State& state) {
    bench::Home home("plenvio-bench");
    home.clear();
    auto store = bench::openStore();
    {
        platform::Transaction transaction(store->database());
        for (int i = 0; i < kRows; ++i) makeObject(i)->save();
        transaction.commit();
    }
    // Both read loops count up from here and rely on the saved rows having the IDs 1 to 10,000 in
    // the cleared store.
    const int64_t firstID = 1;
    double layerMs = 0, rawMs = 0;
    int iterations = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < kRows; ++i) {
            auto o = kivObject::loadByID(static_cast<uint64_t>(firstID + i));
            if (!o) std::abort();
            benchmark::DoNotOptimize(o);
        }
        double layer = msSince(start);

        // Opened before rawStart, so connecting and setting the journal mode are not part of the
        // raw time.
        Raw raw(AppDelegate_Base::applicationDatabase());
        auto rawStart = Clock::now();
        rawRead(raw.db, firstID);
        rawMs += msSince(rawStart);
        layerMs += layer;
        ++iterations;
        state.SetIterationTime(layer / 1000.0);
    }
    report(state, layerMs, rawMs, iterations);
    platform::resetProcessState();
}
BENCHMARK(BM_ObjectRowsRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
