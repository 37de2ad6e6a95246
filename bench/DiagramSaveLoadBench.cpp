// Saving and loading one diagram of 1,000, 10,000 and 100,000 objects with twice as many
// routed links. The save is autosave's: every cached diagram written in one transaction. The
// load reads the diagram by id after the cache was released (its row, objects, their timings
// and object links, links with routes, relinking by id); BM_DiagramLoadRun loads a diagram
// that has run (a timing on every object, two assignments on every fifth). Each runs the
// same rows through raw SQLite too (the same statements, one transaction; on loading, the
// rows the layer reads, every column turned into a typed value, one select per kind of row
// for the whole diagram), under the same conditions: both saves write into the pages the
// previous rows freed. Times are CPU time; reported as layer_ms, raw_ms and ratio
// (layer / raw).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include "bench/BenchStore.h"
#include "bench/CpuTime.h"
#include "core/AppDelegate_Base.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTiming.h"
#include "objects/kivProcess.h"
#include "platform/foundation/runtime/Reset.h"

namespace {

constexpr int kColumns = 100;  // objects per row of the grid

// A grid of processes; each links to its right neighbour and to the one below, with a
// three-point route. With `withRuns`, every object has a stopped run and every fifth two
// assignments.
std::shared_ptr<kivDiagramm> buildDiagram(int objectCount, bool withRuns = false) {
    const int linkCount = 2 * objectCount;
    auto d = kivDiagramm::diagrammWithName("Large", platform::Rect{0, 0, 200.0 * kColumns, 200.0 * objectCount / kColumns});
    std::vector<std::shared_ptr<kivObject>> objects;
    objects.reserve(objectCount);
    for (int i = 0; i < objectCount; ++i) {
        double x = 22 + (i % kColumns) * 200.0, y = 62 + (i / kColumns) * 200.0;
        auto o = makeRecord<kivProcess>("Process " + std::to_string(i), platform::Rect{x, y, 150, 100});
        o->setDescription("Work item " + std::to_string(i));
        o->setListOrderDirect(i + 1);
        d->addObject(o);
        objects.push_back(o);
        if (withRuns) {
            auto t = std::make_shared<kivTiming>();
            t->setStart(1700000000.0 + i);
            t->setEnd(1700003600.0 + i);
            t->setProgress(0.5f);
            t->setIsStopped(true);
            o->addTiming(t);
            if (i % 5 == 0) {
                for (uint64_t subtype : {0, 1}) {
                    auto a = kivAssignment::create();
                    a->setSubtype(subtype);
                    a->setResourceID(1 + static_cast<uint64_t>(i % 7));
                    o->addAssignment(a);
                }
            }
        }
    }
    for (int k = 0; k < linkCount; ++k) {
        int from = k / 2;
        int to = (k % 2 == 0) ? (from + 1) % objectCount : (from + kColumns) % objectCount;
        auto l = kivLink::createWithFrom(objects[from], objects[to]);
        const platform::Rect& a = objects[from]->rect();
        const platform::Rect& b = objects[to]->rect();
        l->add(LinkPointStart, platform::Point{a.maxX(), a.midY()});
        l->add(LinkPointHorizontal, platform::Point{(a.maxX() + b.minX()) / 2, a.midY()});
        l->add(LinkPointEnd | LinkPointHorizontal, platform::Point{b.minX(), b.midY()});
        d->addLink(l);
    }
    return d;
}

void report(benchmark::State& state, double layerMs, double rawMs) {
    const int objectCount = static_cast<int>(state.range(0)), linkCount = 2 * objectCount;
    state.counters["objects"] = objectCount;
    state.counters["links"] = linkCount;
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(objectCount + linkCount) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["layer_ms"] = layerMs / static_cast<double>(state.iterations());
    state.counters["raw_ms"] = rawMs / static_cast<double>(state.iterations());
    state.counters["ratio"] = rawMs > 0 ? layerMs / rawMs : 0;
}

// ---- raw SQLite: the same rows ----

constexpr const char* kObjectInsert =
    "INSERT INTO kiv_object (kiv_type,diagramm_id,name,description,timing,plan_timing,object_flags,complete_bonus,"
    "alt_count,string_a,string_b,string_c,string_d,object_date,object_period_type,object_period_length,"
    "drilldown_id,rect_x,rect_y,rect_width,rect_height,calendar_event_id,time_units,expected_time,"
    "optimistic_time,pessimistic_time,most_likely_time,late_start_time,calendar_id,link_title,link_ref,"
    "number_parm1,number_parm2,color_red,color_green,color_blue,color_alpha,list_order,name_font_name,"
    "name_font_size,desc_font_name,desc_font_size,desc_label_font_name,desc_label_font_size,image,object_guid,"
    "ref_object_guid,queue_priority,object_timestamp,layers,flow_mode)VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
    "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
constexpr const char* kLinkInsert =
    "INSERT INTO kiv_link (from_id,to_id,diagramm_id,link_flags,out_port,in_port,points_count,points,layer)"
    "VALUES(?,?,?,?,?,?,?,?,?)";
constexpr const char* kDiagramSelect = "SELECT * FROM kiv_object WHERE object_id=?";
constexpr const char* kObjectSelect = "SELECT * FROM kiv_object WHERE diagramm_id=? ORDER BY object_id";
constexpr const char* kTimingSelect =
    "SELECT t.timing_id,t.port,t.out_port,t.timing_flags,t.start_date,t.end_date,t.progress,t.run_count,"
    "t.timing_object_id,t.mode,t.context,t.event_id FROM kiv_object o JOIN kiv_timing t ON "
    "t.timing_object_id=o.object_id WHERE o.diagramm_id=? ORDER BY o.object_id,t.timing_id";
constexpr const char* kObjectLinkSelect =
    "SELECT object_link_id,ol_object_id,link_type,link_subtype,linked_id,linked_guid,flags,ol_int_parm,"
    "ol_int_parm1,ol_int_parm2,ol_int_parm3,ol_int_parm4,ol_int_parm5,ol_float_parm,ol_float_parm1,"
    "ol_float_parm2,ol_float_parm3,ol_float_parm4,ol_float_parm5,ol_string,ol_string1,ol_string2,ol_string3 "
    "FROM kiv_object_link WHERE ol_object_id IN (SELECT object_id FROM kiv_object WHERE diagramm_id=?) "
    "ORDER BY ol_object_id,link_type,link_subtype,flags&1,linked_id";
constexpr const char* kLinkSelect =
    "SELECT link_id,from_id,to_id,diagramm_id,link_flags,out_port,in_port,points_count,points,layer FROM kiv_link "
    "WHERE diagramm_id=?";

struct RawDB {
    sqlite3* db = nullptr;
    explicit RawDB(const std::string& path) {
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    }
    ~RawDB() { sqlite3_close(db); }
};

void bindOpt(sqlite3_stmt* st, int i, const OptString& s) {
    if (s) {
        sqlite3_bind_text(st, i, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(st, i);
    }
}

// Writes the diagram's objects and links as the layer does; answers the diagram's new id.
void rawSave(sqlite3* db, kivDiagramm& d) {
    sqlite3_stmt* obj = nullptr;
    sqlite3_stmt* lnk = nullptr;
    sqlite3_prepare_v2(db, kObjectInsert, -1, &obj, nullptr);
    sqlite3_prepare_v2(db, kLinkInsert, -1, &lnk, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    auto insertObject = [&](kivObject& o, int64_t container) {
        for (int i = 1; i <= 51; ++i) sqlite3_bind_int64(obj, i, 0);
        sqlite3_bind_int64(obj, 1, o.kivType());
        sqlite3_bind_int64(obj, 2, container);
        bindOpt(obj, 3, o.name());
        bindOpt(obj, 4, o.description());
        for (int i : {10, 11, 12, 13, 14, 22, 30, 31, 39, 41, 43, 45, 47, 49}) sqlite3_bind_null(obj, i);
        sqlite3_bind_double(obj, 18, o.rect().x);
        sqlite3_bind_double(obj, 19, o.rect().y);
        sqlite3_bind_double(obj, 20, o.rect().width);
        sqlite3_bind_double(obj, 21, o.rect().height);
        sqlite3_bind_int64(obj, 38, o.listOrder());
        bindOpt(obj, 46, o.kivGUID());
        if (sqlite3_step(obj) != SQLITE_DONE) std::abort();
        sqlite3_reset(obj);
        return sqlite3_last_insert_rowid(db);
    };
    int64_t diagramID = insertObject(d, 0);
    std::unordered_map<const kivObject*, int64_t> ids;
    for (const auto& o : d.kivObjects()) ids[o.get()] = insertObject(*o, diagramID);
    for (const auto& l : d.kivLinks()) {
        std::vector<uint8_t> blob = l->packedPoints();
        sqlite3_bind_int64(lnk, 1, ids[l->from().get()]);
        sqlite3_bind_int64(lnk, 2, ids[l->to().get()]);
        sqlite3_bind_int64(lnk, 3, diagramID);
        sqlite3_bind_int64(lnk, 4, static_cast<int64_t>(l->flags()));
        sqlite3_bind_int64(lnk, 5, static_cast<int64_t>(l->port()));
        sqlite3_bind_int64(lnk, 6, static_cast<int64_t>(l->outPort()));
        sqlite3_bind_int64(lnk, 7, l->count());
        sqlite3_bind_blob(lnk, 8, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(lnk, 9, static_cast<int64_t>(l->layer()));
        if (sqlite3_step(lnk) != SQLITE_DONE) std::abort();
        sqlite3_reset(lnk);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(obj);
    sqlite3_finalize(lnk);
}

// One row read the way the layer reads it: every column by its stored type, integers as
// integers, reals as reals, texts and blobs copied.
struct RawRow {
    std::vector<int64_t> integers;
    std::vector<double> reals;
    std::vector<std::string> texts;
    std::vector<std::vector<uint8_t>> blobs;
};

RawRow rawRow(sqlite3_stmt* st) {
    RawRow row;
    const int n = sqlite3_column_count(st);
    row.integers.reserve(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
        switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: row.integers.push_back(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: row.reals.push_back(sqlite3_column_double(st, c)); break;
            case SQLITE_TEXT:
                row.texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                       static_cast<size_t>(sqlite3_column_bytes(st, c)));
                break;
            case SQLITE_BLOB: {
                const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(st, c));
                row.blobs.emplace_back(data, data + sqlite3_column_bytes(st, c));
                break;
            }
            default: break;
        }
    }
    return row;
}

struct RawLink {
    int64_t id, from, to, diagram, flags, port, outPort, count, layer;
    std::vector<float> points;
};

// Reads the rows the layer reads: the diagram's own row, its object rows (ordered by id, as the
// layer reads them), the timings of those objects and their object links (one select each for
// the whole diagram), and its link rows with their routes. Every row becomes an in-memory row
// of typed values.
void rawLoad(sqlite3* db, int64_t diagramID) {
    sqlite3_stmt* diagram = nullptr;
    sqlite3_stmt* objs = nullptr;
    sqlite3_stmt* timings = nullptr;
    sqlite3_stmt* ols = nullptr;
    sqlite3_stmt* lnks = nullptr;
    sqlite3_prepare_v2(db, kDiagramSelect, -1, &diagram, nullptr);
    sqlite3_prepare_v2(db, kObjectSelect, -1, &objs, nullptr);
    sqlite3_prepare_v2(db, kTimingSelect, -1, &timings, nullptr);
    sqlite3_prepare_v2(db, kObjectLinkSelect, -1, &ols, nullptr);
    sqlite3_prepare_v2(db, kLinkSelect, -1, &lnks, nullptr);
    std::vector<RawRow> rows;
    auto readAll = [&](sqlite3_stmt* st) {
        sqlite3_bind_int64(st, 1, diagramID);
        while (sqlite3_step(st) == SQLITE_ROW) rows.push_back(rawRow(st));
    };
    readAll(diagram);
    readAll(objs);
    readAll(timings);
    readAll(ols);
    std::vector<RawLink> links;
    sqlite3_bind_int64(lnks, 1, diagramID);
    while (sqlite3_step(lnks) == SQLITE_ROW) {
        RawLink l{sqlite3_column_int64(lnks, 0), sqlite3_column_int64(lnks, 1), sqlite3_column_int64(lnks, 2),
                  sqlite3_column_int64(lnks, 3), sqlite3_column_int64(lnks, 4), sqlite3_column_int64(lnks, 5),
                  sqlite3_column_int64(lnks, 6), sqlite3_column_int64(lnks, 7), sqlite3_column_int64(lnks, 9),
                  {}};
        const void* blob = sqlite3_column_blob(lnks, 8);
        int bytes = sqlite3_column_bytes(lnks, 8);
        l.points.resize(static_cast<size_t>(bytes) / 4);
        if (bytes > 0) std::memcpy(l.points.data(), blob, l.points.size() * 4);
        links.push_back(std::move(l));
    }
    benchmark::DoNotOptimize(rows);
    benchmark::DoNotOptimize(links);
    for (sqlite3_stmt* st : {diagram, objs, timings, ols, lnks}) sqlite3_finalize(st);
}

void BM_DiagramSaveAutosave(benchmark::State& state) {
    bench::Home home("plenvio-diagram-bench");
    double layerMs = 0, rawMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        home.clear();
        auto delegate = bench::openStore();
        auto d = buildDiagram(static_cast<int>(state.range(0)));
        {
            // The same rows through raw SQLite: once to grow the file, then, after the rows
            // were deleted, measured into the freed pages; deleted again, so the layer's save
            // writes into the same freed pages.
            RawDB raw(delegate->database().path());
            constexpr const char* kEmpty = "DELETE FROM kiv_object; DELETE FROM kiv_link; PRAGMA wal_checkpoint(TRUNCATE);";
            rawSave(raw.db, *d);
            sqlite3_exec(raw.db, kEmpty, nullptr, nullptr, nullptr);
            rawMs += benchtime::cpuMsOf([&] { rawSave(raw.db, *d); });
            sqlite3_exec(raw.db, kEmpty, nullptr, nullptr, nullptr);
        }
        state.ResumeTiming();

        layerMs += benchtime::cpuMsOf([&] { delegate->save(); });  // saveDiagramms inside one transaction

        state.PauseTiming();
        if (d->kivLinks().back()->kivID() == 0 || !delegate->reportedErrors().empty()) {
            state.SkipWithError("the save did not write every row");
        }
        d.reset();
        delegate.reset();
        state.ResumeTiming();
    }
    report(state, layerMs, rawMs);
}
BENCHMARK(BM_DiagramSaveAutosave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void diagramLoad(benchmark::State& state, bool withRuns) {
    bench::Home home("plenvio-diagram-bench");
    auto delegate = bench::openStore();
    uint64_t id;
    {
        auto d = buildDiagram(static_cast<int>(state.range(0)), withRuns);
        delegate->save();
        id = d->kivID();
    }
    RawDB raw(delegate->database().path());
    double layerMs = 0, rawMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kivDiagramm::releaseDiagramms();
        state.ResumeTiming();

        std::shared_ptr<kivDiagramm> loaded;
        layerMs += benchtime::cpuMsOf([&] { loaded = kivDiagramm::loadByID(id); });

        state.PauseTiming();
        const auto n = static_cast<size_t>(state.range(0));
        if (!loaded || loaded->kivObjects().size() != n || loaded->kivLinks().size() != 2 * n ||
            !loaded->kivLinks().back()->to() || (withRuns && !loaded->kivObjects().back()->kivTimings())) {
            state.SkipWithError("the load did not bring the diagram back whole");
        }
        loaded.reset();
        kivDiagramm::releaseDiagramms();  // the drop is not part of the load
        rawMs += benchtime::cpuMsOf([&] { rawLoad(raw.db, static_cast<int64_t>(id)); });
        state.ResumeTiming();
    }
    report(state, layerMs, rawMs);
}
void BM_DiagramLoad(benchmark::State& state) { diagramLoad(state, false); }
BENCHMARK(BM_DiagramLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DiagramLoadRun(benchmark::State& state) { diagramLoad(state, true); }
BENCHMARK(BM_DiagramLoadRun)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
