// Creating the database file, the upgrade chain from older data versions, plain statements.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "core/AppDelegate_Base.h"
#include "core/StoreStamp.h"
#include "platform/foundation/files/FreeSpace.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "tests/common/FaultyDisk.h"
#include "tests/core/CoreTestSupport.h"

using coretest::columnsOf;
using coretest::exec;
using coretest::scalar;
using coretest::text;

namespace {

std::shared_ptr<AppDelegate_Base> launch() {
    platform::Clock::set(coretest::kNow);
    auto d = AppDelegate_Base::create();
    d->beginBaseLaunch();
    return d;
}

TEST(DatabaseFile, MissingFileIsCreatedWithTheCurrentSchema) {
    auto d = launch();
    ASSERT_TRUE(d->isFirstLaunch());
    EXPECT_TRUE(d->reportedErrors().empty());
    auto& db = d->database();

    std::vector<std::string> tables;
    platform::Statement st = db.prepare("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid");
    while (st.step().isRow()) tables.push_back(*st.columnText(0));
    // SQLite keeps the highest object identifier given in sqlite_sequence.
    EXPECT_EQ(tables, (std::vector<std::string>{"kiv_settings", "kiv_object", "sqlite_sequence", "kiv_link",
                                                "kiv_timing", "kiv_work_resource", "kiv_object_link",
                                                "kiv_material_resource", "kiv_location"}));

    std::vector<std::string> objectColumns = {
        "object_id", "object_guid", "ref_object_guid", "kiv_type", "diagramm_id", "drilldown_id", "object_flags",
        "complete_bonus", "name", "description", "timing", "plan_timing", "alt_count", "string_a", "string_b",
        "string_c", "string_d", "object_date", "object_period_type", "object_period_length", "rect_x", "rect_y",
        "rect_width", "rect_height", "calendar_event_id", "time_units", "expected_time", "optimistic_time",
        "pessimistic_time", "most_likely_time", "late_start_time", "link_title", "link_ref", "number_parm1",
        "number_parm2", "color_red", "color_green", "color_blue", "color_alpha", "list_order", "name_font_name",
        "name_font_size", "desc_font_name", "desc_font_size", "desc_label_font_name", "desc_label_font_size",
        "image", "calendar_id", "queue_priority", "object_timestamp", "layers", "flow_mode"};
    ASSERT_EQ(objectColumns.size(), 52u);
    EXPECT_EQ(columnsOf(db, "kiv_object"), objectColumns);
    EXPECT_EQ(text(db, "SELECT sql FROM sqlite_master WHERE name='kiv_link'"),
              "CREATE TABLE kiv_link (link_id integer primary key,diagramm_id integer,from_id integer,to_id "
              "integer,link_flags integer,out_port integer,in_port integer,points_count integer,points blob,"
              "layer integer)");

    std::map<std::string, size_t> counts = {{"kiv_settings", 14}, {"kiv_link", 10},         {"kiv_timing", 12},
                                            {"kiv_work_resource", 16}, {"kiv_object_link", 23},
                                            {"kiv_material_resource", 13}, {"kiv_location", 14}};
    for (const auto& [table, n] : counts) EXPECT_EQ(columnsOf(db, table).size(), n) << table;

    EXPECT_EQ(scalar(db, "SELECT count(*) FROM kiv_settings"), 1);
    EXPECT_EQ(scalar(db, "SELECT settings_flags FROM kiv_settings"), 128);
    EXPECT_EQ(scalar(db, "SELECT data_version FROM kiv_settings"), 18);
    EXPECT_EQ(scalar(db, "SELECT start_diagram_id FROM kiv_settings"), 0);

    std::set<std::string> indexed;
    platform::Statement ix = db.prepare(
        "SELECT m.tbl_name || '(' || i.name || ')' FROM sqlite_master m, pragma_index_info(m.name) i "
        "WHERE m.type='index' AND m.sql IS NOT NULL");
    while (ix.step().isRow()) indexed.insert(*ix.columnText(0));
    EXPECT_EQ(indexed, (std::set<std::string>{"kiv_timing(timing_object_id)", "kiv_object_link(ol_object_id)",
                                              "kiv_object(diagramm_id)", "kiv_object(object_guid)",
                                              "kiv_object(ref_object_guid)", "kiv_link(diagramm_id)",
                                              "kiv_object(calendar_id)", "kiv_object_link(linked_id)",
                                              "kiv_object_link(link_type)", "kiv_object_link(linked_guid)",
                                              "kiv_object(string_a)", "kiv_object(kiv_type)"}));
    EXPECT_EQ(*text(db, "PRAGMA journal_mode"), "wal");

    // The usage look-ups (by calendar, by linked row, by GUID) and the object links of a
    // diagram's objects search through an index, never by scanning a table.
    for (const char* sql : {"SELECT diagramm_id,object_id FROM kiv_object WHERE calendar_id=1",
                            "SELECT diagramm_id,object_id FROM kiv_object o,kiv_object_link l WHERE linked_id=1 "
                            "AND ol_object_id=object_id AND link_type=1",
                            "SELECT ol_object_id FROM kiv_object_link WHERE linked_guid='g'",
                            "SELECT object_id FROM kiv_object WHERE string_a='g'",
                            "SELECT object_link_id FROM kiv_object_link WHERE ol_object_id IN "
                            "(SELECT object_id FROM kiv_object WHERE diagramm_id=1)",
                            // The rare kinds the launch looks for among all objects.
                            "SELECT object_id FROM kiv_object WHERE kiv_type=400",
                            "SELECT object_id FROM kiv_object WHERE kiv_type=401",
                            "SELECT object_id FROM kiv_object WHERE kiv_type=501 AND drilldown_id!=0"}) {
        platform::Statement plan = db.prepare(std::string("EXPLAIN QUERY PLAN ") + sql);
        while (plan.step().isRow()) {
            std::string step = plan.columnText(3).value_or("");
            EXPECT_EQ(step.rfind("SCAN", 0), std::string::npos) << sql << ": " << step;
        }
    }
    // A search that binds the kind keeps to its diagram's or GUID's index: the kinds' indexes
    // must not draw it into a walk over every object of a common kind.
    for (const auto& [sql, index] : std::vector<std::pair<const char*, const char*>>{
             {"SELECT object_id FROM kiv_object WHERE diagramm_id=?1 AND kiv_type=?2", "kiv_object_diagramm"},
             {"SELECT object_id FROM kiv_object WHERE object_guid=?1 AND kiv_type=?2", "kiv_object_guid"}}) {
        platform::Statement plan = db.prepare(std::string("EXPLAIN QUERY PLAN ") + sql);
        ASSERT_TRUE(plan.step().isRow()) << sql;
        EXPECT_NE(plan.columnText(3).value_or("").find(index), std::string::npos) << sql;
    }
}

TEST(DatabaseFile, ExecuteSQLAcceptsOnlyDone) {
    auto d = launch();
    EXPECT_TRUE(d->executeSQL("update kiv_settings set start_diagram_id=5;"));
    EXPECT_TRUE(d->reportedErrors().empty());

    EXPECT_FALSE(d->executeSQL("select data_version from kiv_settings;"));
    ASSERT_EQ(d->reportedErrors().size(), 1u);
    EXPECT_EQ(d->reportedErrors()[0].rfind("Failed to execute with message '", 0), 0u) << d->reportedErrors()[0];

    EXPECT_FALSE(d->executeSQL("alter table kiv_object add column name text;"));
    ASSERT_EQ(d->reportedErrors().size(), 2u);
    EXPECT_NE(d->reportedErrors()[1].find("Failed to prepare statement with message'"), std::string::npos);
    EXPECT_NE(d->reportedErrors()[1].find("alter table kiv_object add column name text;"), std::string::npos);
}

// ---- upgrade chain ----

// A column of a table and the step of the chain that brings it; kFresh for the columns of the
// oldest files. Columns marked `atCreation` come with the table's own creation statement.
constexpr int kFresh = -1;
struct FixtureColumn {
    const char* name;
    const char* type;
    int step;
    bool atCreation = false;
};
struct FixtureTable {
    const char* name;
    int createdAt;  // kFresh: present in the oldest files
    std::vector<FixtureColumn> columns;
};

std::vector<FixtureTable> history() {
    auto created = [](const char* n, const char* t, int s) { return FixtureColumn{n, t, s, true}; };
    return {
        {"kiv_settings", kFresh,
         {{"data_version", "integer", 0}, {"settings_flags", "integer", kFresh},
          {"start_diagram_id", "integer", kFresh}, {"post_calendar_name", "text", 0},
          {"color_scheme", "integer", 1}, {"diagram_type", "integer", 5}, {"report_descriptions", "blob", 6},
          {"last_report_type", "integer", 6}, {"page_format_id", "integer", 7}, {"autosave_level", "integer", 6},
          {"default_calendar_id", "integer", 8}, {"calendars_data", "blob", 8}, {"copyright_text", "text", 9},
          {"base_guid", "text", 11}}},
        {"kiv_object", kFresh,
         {{"object_id", "integer primary key", kFresh}, {"object_guid", "text", 11},
          {"ref_object_guid", "text", 11}, {"kiv_type", "integer", kFresh}, {"diagramm_id", "integer", kFresh},
          {"drilldown_id", "integer", kFresh}, {"object_flags", "integer", kFresh},
          {"complete_bonus", "integer", kFresh}, {"name", "text", kFresh}, {"description", "text", kFresh},
          {"timing", "integer", kFresh}, {"plan_timing", "integer", 0}, {"alt_count", "integer", kFresh},
          {"string_a", "text", kFresh}, {"string_b", "text", kFresh}, {"string_c", "text", kFresh},
          {"string_d", "text", kFresh}, {"object_date", "real", kFresh}, {"object_period_type", "integer", kFresh},
          {"object_period_length", "real", kFresh}, {"rect_x", "real", kFresh}, {"rect_y", "real", kFresh},
          {"rect_width", "real", kFresh}, {"rect_height", "real", kFresh}, {"calendar_event_id", "text", 0},
          {"time_units", "integer", 2}, {"expected_time", "real", 2}, {"optimistic_time", "real", 2},
          {"pessimistic_time", "real", 2}, {"most_likely_time", "real", 2}, {"late_start_time", "real", 2},
          {"link_title", "text", 3}, {"link_ref", "text", 3}, {"number_parm1", "real", 4},
          {"number_parm2", "real", 4}, {"color_red", "real", 4}, {"color_green", "real", 4},
          {"color_blue", "real", 4}, {"color_alpha", "real", 4}, {"list_order", "integer", 5},
          {"name_font_name", "text", 6}, {"name_font_size", "integer", 6}, {"desc_font_name", "text", 6},
          {"desc_font_size", "integer", 6}, {"desc_label_font_name", "integer", 6},
          {"desc_label_font_size", "text", 6}, {"image", "blob", 6}, {"calendar_id", "integer", 8},
          {"queue_priority", "integer", 15}, {"object_timestamp", "real", 15}, {"layers", "integer", 16},
          {"flow_mode", "integer", 17}}},
        {"kiv_link", kFresh,
         {{"link_id", "integer primary key", kFresh}, {"diagramm_id", "integer", kFresh},
          {"from_id", "integer", kFresh}, {"to_id", "integer", kFresh}, {"link_flags", "integer", kFresh},
          {"out_port", "integer", kFresh}, {"in_port", "integer", kFresh}, {"points_count", "integer", kFresh},
          {"points", "blob", kFresh}, {"layer", "integer", 16}}},
        {"kiv_timing", kFresh,
         {{"timing_id", "integer primary key", kFresh}, {"port", "integer", kFresh}, {"out_port", "integer", kFresh},
          {"timing_flags", "integer", kFresh}, {"start_date", "real", kFresh}, {"end_date", "real", kFresh},
          {"progress", "real", kFresh}, {"run_count", "integer", 0}, {"timing_object_id", "integer", 17},
          {"mode", "integer", 17}, {"context", "text", 17}, {"event_id", "text", 17}}},
        {"kiv_work_resource", 9,
         {created("resource_id", "integer primary key", 9), created("resource_type", "integer", 9),
          created("resource_flags", "integer", 9), created("wr_name", "text", 9),
          created("wr_short_name", "text", 9), created("wr_key", "text", 9), created("wr_mail", "text", 9),
          created("contacts_id", "integer", 9), created("wr_icon", "blob", 9),
          created("wr_calendar_id", "integer", 9), created("wr_calendar_exceptions", "blob", 9),
          created("wr_color_red", "real", 9), created("wr_color_green", "real", 9),
          created("wr_color_blue", "real", 9), created("wr_color_alpha", "real", 9), {"wr_timestamp", "real", 15}}},
        {"kiv_object_link", 9,
         {created("object_link_id", "integer primary key", 9), created("ol_object_id", "integer", 9),
          created("link_type", "integer", 9), created("link_subtype", "integer", 9),
          created("linked_id", "integer", 9), {"linked_guid", "text", 11}, created("flags", "integer", 9),
          created("ol_int_parm", "integer", 9), created("ol_int_parm1", "integer", 9),
          {"ol_int_parm2", "integer", 12}, {"ol_int_parm3", "integer", 12}, {"ol_int_parm4", "integer", 17},
          {"ol_int_parm5", "integer", 17}, created("ol_float_parm", "real", 9), created("ol_float_parm1", "real", 9),
          {"ol_float_parm2", "real", 12}, {"ol_float_parm3", "real", 12}, {"ol_float_parm4", "real", 12},
          {"ol_float_parm5", "real", 12}, created("ol_string", "text", 9), created("ol_string1", "text", 9),
          {"ol_string2", "text", 17}, {"ol_string3", "text", 17}}},
        {"kiv_material_resource", 12,
         {created("resource_id", "integer primary key", 12), created("resource_type", "integer", 12),
          created("resource_flags", "integer", 12), created("mr_name", "text", 12),
          created("mr_short_name", "text", 12), created("mr_key", "text", 12), created("mr_units", "text", 12),
          created("mr_units_name", "text", 12), created("mr_icon", "blob", 12),
          {"mr_fraction_digits", "integer", 15}, created("mr_base_resource_id", "integer", 12),
          created("mr_base_rate", "real", 12), {"mr_timestamp", "real", 15}}},
        {"kiv_location", 13,
         {created("location_id", "integer primary key", 13), created("parent_location_id", "integer", 13),
          created("location_type", "integer", 13), created("location_roles", "integer", 13),
          created("location_flags", "integer", 13), created("l_name", "text", 13),
          created("l_short_name", "text", 13), created("l_key", "text", 13), created("l_address", "text", 13),
          created("l_latitude", "real", 13), created("l_longitude", "real", 13),
          created("l_accuracy", "real", 13), created("l_icon", "blob", 13), {"l_timestamp", "real", 15}}},
    };
}

// Writes a file as data version `version` left it, with a settings row and three system rows.
void writeFixture(int version) {
    platform::Database db;
    ASSERT_TRUE(db.open(AppDelegate_Base::applicationDatabase()).ok());
    for (const auto& t : history()) {
        if (t.createdAt != kFresh && t.createdAt > version) continue;
        std::string sql = std::string("create table ") + t.name + " (";
        bool first = true;
        for (const auto& c : t.columns) {
            bool present = c.atCreation ? c.step <= version : c.step < version;
            if (!present) continue;
            sql += (first ? "" : ",") + std::string(c.name) + " " + c.type;
            first = false;
        }
        exec(db, sql + ");");
    }
    if (version == 0) {
        exec(db, "insert into kiv_settings (settings_flags,start_diagram_id) values (5,0);");
    } else {
        exec(db, "insert into kiv_settings (settings_flags,data_version,start_diagram_id) values (" +
                     std::to_string(0x80 | 0x1 | 0x20) + "," + std::to_string(version) + ",7);");
    }
    exec(db, "insert into kiv_object (object_id,kiv_type,diagramm_id,name) values (1,1,0,'Desktop');");
    exec(db, "insert into kiv_object (object_id,kiv_type,diagramm_id,name) values (2,501,1,'Guide');");
    exec(db, "insert into kiv_object (object_id,kiv_type,diagramm_id,name) values (3,501,1,'Imports');");
    exec(db, "insert into kiv_object (object_id,kiv_type,diagramm_id,name) values (4,100,1,'Work');");
    exec(db, "insert into kiv_link (link_id,diagramm_id,from_id,to_id) values (1,1,4,2);");
    exec(db, "insert into kiv_timing (timing_id,port,progress) values (1,0,0.5);");
    if (version >= 9) exec(db, "insert into kiv_work_resource (resource_id,wr_name) values (1,'Ann');");
    if (version >= 12) exec(db, "insert into kiv_material_resource (resource_id,mr_name) values (1,'Sand');");
    if (version >= 13) exec(db, "insert into kiv_location (location_id,l_name) values (1,'Depot');");
    // Every value the settings row takes, in order, so the test sees when 18 is written.
    exec(db, "create table version_log (v integer);");
    if (version > 0) {
        exec(db,
             "create trigger log_version after update on kiv_settings begin "
             "insert into version_log select data_version from kiv_settings; end;");
    }
    ASSERT_TRUE(db.close().ok());
}

class UpgradeChain : public ::testing::TestWithParam<int> {};

TEST_P(UpgradeChain, BringsAnOlderFileToTheCurrentSchema) {
    const int version = GetParam();
    writeFixture(version);
    auto d = launch();
    ASSERT_FALSE(d->isFirstLaunch());
    auto& db = d->database();

    for (const auto& t : history()) {
        std::vector<std::string> expected;
        for (const auto& c : t.columns) expected.push_back(c.name);
        auto got = columnsOf(db, t.name);
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << t.name;
    }
    EXPECT_EQ(scalar(db, "SELECT data_version FROM kiv_settings"), 18);
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM kiv_settings"), 1);
    EXPECT_TRUE(*scalar(db, "SELECT settings_flags FROM kiv_settings") & 0x80);
    EXPECT_EQ(text(db, "SELECT object_guid FROM kiv_object WHERE object_id=1"), "SGID-Desktop");
    EXPECT_EQ(text(db, "SELECT object_guid FROM kiv_object WHERE object_id=2"), "SGID-UserGuide");
    EXPECT_EQ(text(db, "SELECT object_guid FROM kiv_object WHERE object_id=3"), "SGID-Downloads");
    EXPECT_EQ(text(db, "SELECT object_guid FROM kiv_object WHERE object_id=4"), std::nullopt);
    // The rows survive.
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM kiv_object"), 4);
    EXPECT_EQ(text(db, "SELECT name FROM kiv_object WHERE object_id=4"), "Work");
    EXPECT_EQ(scalar(db, "SELECT to_id FROM kiv_link WHERE link_id=1"), 2);
    // The object table now keeps the identifiers it gave, with its indexes.
    EXPECT_NE(text(db, "SELECT sql FROM sqlite_master WHERE name='kiv_object'").value_or("").find("autoincrement"),
              std::string::npos);
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM sqlite_master WHERE type='index' AND tbl_name='kiv_object'"), 8);
    EXPECT_EQ(d->highestIdentity(), 4);

    EXPECT_TRUE(d->isNeedGuideReload());
    EXPECT_EQ(d->isNeedRootPlanningRun(), version == 0);

    if (version > 0) {
        // 18 is written once, as the last value, after the versions the chain reached.
        std::vector<int64_t> log;
        platform::Statement st = db.prepare("SELECT v FROM version_log ORDER BY rowid");
        while (st.step().isRow()) log.push_back(st.columnInt64(0));
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), 18);
        EXPECT_EQ(std::count(log.begin(), log.end(), 18), 1);
        if (version <= 11) {
            EXPECT_EQ(log.front(), 12);
        }
    }
    if (version <= 11) {
        // The settings row was loaded and saved inside the chain: a base GUID, the review flag cleared.
        EXPECT_TRUE(text(db, "SELECT base_guid FROM kiv_settings").has_value());
        EXPECT_EQ(*scalar(db, "SELECT settings_flags FROM kiv_settings") & 0x20, 0);
    } else {
        // Untouched by the chain.
        EXPECT_EQ(*scalar(db, "SELECT settings_flags FROM kiv_settings"), 0x80 | 0x1 | 0x20);
        EXPECT_EQ(scalar(db, "SELECT start_diagram_id FROM kiv_settings"), 7);
    }
    // Saves inside the chain write the row alone: no user defaults, no registries.
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_FALSE(defaults.objectIsPresent("zendrak.Plenvio:gantt_skip_wr_section"));
    EXPECT_FALSE(defaults.objectIsPresent("zendrak.Plenvio:task_diagram_mode"));
}

TEST_P(UpgradeChain, SecondRunChangesNothing) {
    writeFixture(GetParam());
    { launch(); }
    platform::resetProcessState();

    auto dump = [] {
        platform::Database db;
        EXPECT_TRUE(db.open(AppDelegate_Base::applicationDatabase()).ok());
        std::string out;
        platform::Statement st = db.prepare("SELECT sql FROM sqlite_master ORDER BY name");
        while (st.step().isRow()) out += st.columnText(0).value_or("") + "\n";
        platform::Statement rows = db.prepare(
            "SELECT quote(settings_flags)||quote(data_version)||quote(base_guid)||quote(start_diagram_id) FROM kiv_settings");
        while (rows.step().isRow()) out += *rows.columnText(0);
        return out;
    };
    std::string before = dump();
    auto d = launch();
    EXPECT_TRUE(d->reportedErrors().empty());
    EXPECT_FALSE(d->isNeedGuideReload());
    d.reset();
    platform::resetProcessState();
    EXPECT_EQ(dump(), before);
}

INSTANTIATE_TEST_SUITE_P(FromVersion, UpgradeChain, ::testing::Values(0, 9, 13, 17));

TEST(UpgradeChainRepeated, ReportsOneFailurePerExistingColumnAndKeepsTheData) {
    writeFixture(15);
    auto first = launch();
    EXPECT_TRUE(first->reportedErrors().empty());
    first.reset();
    platform::resetProcessState();

    // Force the chain to run again from 15 over a file that has every column already.
    {
        platform::Database db;
        ASSERT_TRUE(db.open(AppDelegate_Base::applicationDatabase()).ok());
        exec(db, "update kiv_settings set data_version=15;");
    }
    platform::resetProcessState();
    auto d = launch();
    // Steps 15 to 17 add 6 + 2 + 9 columns, each now failing to prepare.
    EXPECT_EQ(d->reportedErrors().size(), 17u);
    EXPECT_EQ(scalar(d->database(), "SELECT count(*) FROM kiv_object"), 4);
    EXPECT_EQ(scalar(d->database(), "SELECT data_version FROM kiv_settings"), 18);
}

// A file with objects whose settings row is lost has the schema of the version it reached:
// only the steps past that run (none for a current file), and the row comes back. Running
// them all again reported every existing column as a duplicate and redid the steps' work.
TEST_P(UpgradeChain, LostSettingsRowRunsOnlyTheStepsPastTheSchemaPresent) {
    const int version = GetParam();
    writeFixture(version);
    {
        platform::Database db;
        ASSERT_TRUE(db.open(AppDelegate_Base::applicationDatabase()).ok());
        exec(db, "delete from kiv_settings;");
    }
    auto d = launch();
    ASSERT_FALSE(d->isFirstLaunch());
    auto& db = d->database();
    EXPECT_TRUE(d->reportedErrors().empty()) << d->reportedErrors().front();
    EXPECT_EQ(d->isNeedRootPlanningRun(), version == 0);
    for (const auto& t : history()) {
        std::vector<std::string> expected;
        for (const auto& c : t.columns) expected.push_back(c.name);
        auto got = columnsOf(db, t.name);
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << t.name;
    }
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM kiv_settings"), 1);
    EXPECT_EQ(scalar(db, "SELECT data_version FROM kiv_settings"), 18);
    EXPECT_TRUE(*scalar(db, "SELECT settings_flags FROM kiv_settings") & 0x80);
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM kiv_object"), 4);
}

// A store made before the object table kept the identifiers it gave: its first open rebuilds the table (every row and identifier kept) and from then on
// an identifier deleted is never given again, at a later open neither. A rebuild that fails
// leaves the table as it was, and the next open tries again.
TEST(UpgradeChainRepeated, AnIdentityOnceGivenIsNeverGivenAgain) {
    writeFixture(17);
    {
        platform::Database db;
        ASSERT_TRUE(db.open(AppDelegate_Base::applicationDatabase()).ok());
        // In the way of the rebuild: the chain brings the store to the current version, of the
        // earlier form.
        exec(db, "create table kiv_object_before_identities (x integer);");
    }
    auto plain = [] {
        platform::Database db;
        EXPECT_TRUE(db.open(AppDelegate_Base::applicationDatabase()).ok());
        return text(db, "SELECT sql FROM sqlite_master WHERE name='kiv_object'").value_or("");
    };
    {
        auto d = launch();
        EXPECT_TRUE(d->reportedErrors().empty());
        EXPECT_EQ(scalar(d->database(), "SELECT count(*) FROM kiv_object"), 4);
        EXPECT_EQ(d->highestIdentity(), 4);
    }
    EXPECT_EQ(plain().find("autoincrement"), std::string::npos) << "the table as it was";
    {
        platform::Database db;
        ASSERT_TRUE(db.open(AppDelegate_Base::applicationDatabase()).ok());
        exec(db, "drop table kiv_object_before_identities;");
    }
    platform::resetProcessState();
    {
        auto d = launch();
        auto& db = d->database();
        EXPECT_TRUE(d->reportedErrors().empty());
        EXPECT_EQ(scalar(db, "SELECT count(*) FROM kiv_object WHERE object_id BETWEEN 1 AND 4"), 4);
        EXPECT_EQ(text(db, "SELECT name FROM kiv_object WHERE object_id=4"), "Work");
        exec(db, "delete from kiv_object where object_id=4;");
        exec(db, "insert into kiv_object (kiv_type,diagramm_id,name) values (100,1,'Next');");
        EXPECT_EQ(scalar(db, "SELECT object_id FROM kiv_object WHERE name='Next'"), 5);
        exec(db, "delete from kiv_object where object_id=5;");
        EXPECT_EQ(d->highestIdentity(), 5);
    }
    EXPECT_NE(plain().find("autoincrement"), std::string::npos);
    platform::resetProcessState();
    auto d = launch();
    EXPECT_EQ(d->highestIdentity(), 5);
    // Raised by what the store published elsewhere, never lowered.
    d->keepIdentitiesAbove(9);
    d->keepIdentitiesAbove(7);
    exec(d->database(), "insert into kiv_object (kiv_type,diagramm_id,name) values (100,1,'Later');");
    EXPECT_EQ(scalar(d->database(), "SELECT object_id FROM kiv_object WHERE name='Later'"), 10);
}

// A current store whose object table is still of the earlier form: its first open's rebuild
// is kept off by a table in its way, which then goes.
void writeStoreOwingTheRebuild() {
    writeFixture(17);
    {
        platform::Database db;
        ASSERT_TRUE(db.open(AppDelegate_Base::applicationDatabase()).ok());
        exec(db, "create table kiv_object_before_identities (x integer);");
    }
    { launch(); }
    platform::resetProcessState();
    platform::Database db;
    ASSERT_TRUE(db.open(AppDelegate_Base::applicationDatabase()).ok());
    exec(db, "drop table kiv_object_before_identities;");
}

bool keepsIdentities(platform::Database& db) {
    return text(db, "SELECT sql FROM sqlite_master WHERE name='kiv_object'").value_or("").find("autoincrement") !=
           std::string::npos;
}

// Another program holds the store when the rebuild is due and lets it go just as the open
// stops waiting for it: the rebuild, which runs only in a transaction that began, waits for
// the next open instead of running its steps one by one.
TEST(UpgradeChainRepeated, ARebuildRunsOnlyInATransactionThatBegan) {
    writeStoreOwingTheRebuild();
    if (::testing::Test::HasFatalFailure()) return;
    platform::Database other;
    ASSERT_TRUE(other.open(AppDelegate_Base::applicationDatabase()).ok());
    exec(other, "BEGIN IMMEDIATE;");
    bool released = false;
    auto previous = platform::log::setSink([&](platform::log::Level, std::string_view message) {
        if (released || message.find("stopped waiting for the database file") == std::string_view::npos) return;
        released = true;
        exec(other, "ROLLBACK;");
    });
    {
        auto d = launch();
        platform::log::setSink(previous);
        ASSERT_TRUE(released) << "the open waited for the other program";
        auto& db = d->database();
        EXPECT_FALSE(keepsIdentities(db)) << "not rebuilt outside a transaction";
        EXPECT_FALSE(scalar(db, "SELECT count(*) FROM sqlite_master WHERE name='kiv_object_before_identities'").value_or(1));
        EXPECT_EQ(scalar(db, "SELECT count(*) FROM kiv_object"), 4);
    }
    platform::resetProcessState();
    auto d = launch();
    EXPECT_TRUE(keepsIdentities(d->database())) << "rebuilt at the next open";
    EXPECT_EQ(scalar(d->database(), "SELECT count(*) FROM kiv_object"), 4);
}

// The same store with 10,000 more objects: the rebuild's log holds some 3 MB before it commits,
// and SQLite writes pages of it there before the commit.
void writeLargeStoreOwingTheRebuild() {
    writeStoreOwingTheRebuild();
    if (::testing::Test::HasFatalFailure()) return;
    platform::Database db;
    ASSERT_TRUE(db.open(AppDelegate_Base::applicationDatabase()).ok());
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<10000) "
             "INSERT INTO kiv_object (kiv_type,diagramm_id,name,description) "
             "SELECT 100,4,'Step '||i,printf('%0250d',i) FROM n;");
}

// A start that may save, as the application's.
std::shared_ptr<AppDelegate_Base> launchSaving() {
    auto d = launch();
    d->loadState();
    d->setIsCanSave(true);
    return d;
}

int toldRoomWanted(const AppDelegate_Base& d) {
    return static_cast<int>(std::count_if(d.reportedErrors().begin(), d.reportedErrors().end(), [](const std::string& r) {
        return r.rfind("The database file could not be brought up to date: that needs about ", 0) == 0;
    }));
}

int64_t logSize() {
    std::error_code ec;
    const auto size = std::filesystem::file_size(AppDelegate_Base::applicationDatabase() + "-wal", ec);
    return ec ? 0 : static_cast<int64_t>(size);
}

// The rebuild on a disk without room for it. A start whose disk fills during the rebuild gives
// the log's room back at once, says once how much free space it needs, and goes on with the
// table of the earlier form, read and written; its clean quit leaves the file alone, stamped
// (nothing but this program wrote it). A start whose disk has less room than the rebuild takes
// does not begin it and says the same; the start that finds the room rebuilds.
TEST(UpgradeChainRepeated, ARebuildTheDiskHasNoRoomForGivesTheRoomBackAndWaitsForIt) {
    writeLargeStoreOwingTheRebuild();
    if (HasFatalFailure()) return;
    const std::string store = AppDelegate_Base::applicationDatabase();
    {
        plenvio_test::FaultyDisk disk;
        disk.setRoom(1 << 20);  // less than the rebuild's log
        platform::log::Capture log;
        auto d = launchSaving();
        EXPECT_EQ(toldRoomWanted(*d), 1);
        auto& db = d->database();
        EXPECT_FALSE(keepsIdentities(db));
        EXPECT_LT(logSize(), 64 * 1024) << "the log keeps the room the rebuild took";
        EXPECT_FALSE(d->isReadOnly());
        exec(db, "insert into kiv_object (kiv_type,diagramm_id,name) values (100,1,'Written after');");
        EXPECT_EQ(scalar(db, "SELECT count(*) FROM kiv_object"), 10005);
        d->applicationWillTerminate();
        EXPECT_FALSE(log.contains("written by another program"));
        EXPECT_FALSE(std::filesystem::exists(store + "-wal"));
        EXPECT_TRUE(storestamp::holds(store));
    }
    platform::resetProcessState();
    {
        platform::freespace::pretend(1 << 20);
        platform::log::Capture log;
        auto d = launchSaving();
        EXPECT_EQ(toldRoomWanted(*d), 1);
        EXPECT_FALSE(log.contains("Cannot make the object table keep")) << "the rebuild was begun";
        EXPECT_FALSE(keepsIdentities(d->database()));
        d->applicationWillTerminate();
    }
    platform::resetProcessState();
    // Room for about twice the table: its copy in the log, then in the file. The pages the
    // rebuild frees are not written again (zeroed) on the way.
    int64_t table = 0, zeroing = 0;
    {
        platform::Database db;
        ASSERT_TRUE(db.open(store).ok());
        table = scalar(db, "SELECT sum(pgsize) FROM dbstat WHERE name='kiv_object'").value_or(0);
        zeroing = scalar(db, "PRAGMA secure_delete").value_or(0);
    }
    plenvio_test::FaultyDisk disk;
    disk.setRoom(table * 11 / 4);
    platform::freespace::pretend(table * 11 / 4);
    auto d = launchSaving();
    EXPECT_EQ(toldRoomWanted(*d), 0);
    EXPECT_TRUE(keepsIdentities(d->database()));
    EXPECT_EQ(scalar(d->database(), "SELECT count(*) FROM kiv_object"), 10005);
    EXPECT_EQ(scalar(d->database(), "PRAGMA secure_delete"), zeroing);
    d->applicationWillTerminate();
}

// A store left by a rebuild of the object table that an earlier build ran step by step and
// that stopped part way: the objects in the renamed table come back at the next open, which
// then rebuilds the table as usual (not a first start over them). A row the new table holds
// otherwise under the same identifier keeps the renamed table (nothing is dropped unseen).
TEST(UpgradeChainRepeated, ObjectsAnUnfinishedRebuildLeftAsideComeBack) {
    enum class Left { Renamed, Made, Copied, OtherRow };
    const std::pair<Left, const char*> cases[] = {{Left::Renamed, "renamed only"},
                                                  {Left::Made, "the new table made"},
                                                  {Left::Copied, "the rows copied, the old table not dropped"},
                                                  {Left::OtherRow, "the new table holding another row 4"}};
    for (const auto& [left, what] : cases) {
        SCOPED_TRACE(what);
        writeFixture(17);
        {
            platform::Database db;
            ASSERT_TRUE(db.open(AppDelegate_Base::applicationDatabase()).ok());
            std::string create = *text(db, "SELECT sql FROM sqlite_master WHERE name='kiv_object'");
            const std::string key = "integer primary key";
            create.replace(create.find(key), key.size(), key + " autoincrement");
            exec(db, "alter table kiv_object rename to kiv_object_before_identities;");
            if (left != Left::Renamed) exec(db, create + ";");
            if (left == Left::Copied) exec(db, "insert into kiv_object select * from kiv_object_before_identities;");
            if (left == Left::OtherRow) exec(db, "insert into kiv_object (object_id,kiv_type,diagramm_id,name) values (4,100,1,'Other');");
        }
        {
            auto d = launch();
            auto& db = d->database();
            EXPECT_FALSE(d->isFirstLaunch());
            EXPECT_TRUE(keepsIdentities(db));
            EXPECT_EQ(scalar(db, "SELECT count(*) FROM kiv_object"), 4);
            EXPECT_EQ(text(db, "SELECT name FROM kiv_object WHERE object_id=2"), "Guide");
            EXPECT_EQ(text(db, "SELECT name FROM kiv_object WHERE object_id=4"), left == Left::OtherRow ? "Other" : "Work");
            EXPECT_EQ(scalar(db, "SELECT count(*) FROM sqlite_master WHERE name='kiv_object_before_identities'"),
                      left == Left::OtherRow ? 1 : 0);
        }
        platform::resetProcessState();
        std::filesystem::remove_all(std::filesystem::path(AppDelegate_Base::applicationDatabase()).parent_path());
        std::filesystem::create_directories(std::filesystem::path(AppDelegate_Base::applicationDatabase()).parent_path());
    }
}

// The same store left with its objects renamed aside, held by another program for the whole
// open: nothing is written (no first content over the objects), and the next open puts them back.
TEST(UpgradeChainRepeated, ObjectsLeftAsideWaitWhileAnotherProgramHoldsTheStore) {
    writeFixture(17);
    platform::Database other;
    ASSERT_TRUE(other.open(AppDelegate_Base::applicationDatabase()).ok());
    exec(other, "alter table kiv_object rename to kiv_object_before_identities;");
    exec(other, "BEGIN IMMEDIATE;");
    {
        auto d = launch();
        EXPECT_TRUE(d->isReadOnly());
        EXPECT_EQ(scalar(other, "SELECT count(*) FROM sqlite_master WHERE name='kiv_object'"), 0) << "nothing made";
        EXPECT_EQ(scalar(other, "SELECT count(*) FROM kiv_object_before_identities"), 4);
    }
    exec(other, "ROLLBACK;");
    platform::resetProcessState();
    auto d = launch();
    EXPECT_FALSE(d->isReadOnly());
    EXPECT_EQ(scalar(d->database(), "SELECT count(*) FROM kiv_object"), 4);
    EXPECT_TRUE(keepsIdentities(d->database()));
}

TEST(UpgradeChainRepeated, LostSettingsRowOfACurrentFileIsMadeAnewAlone) {
    { launch(); }
    platform::resetProcessState();
    {
        platform::Database db;
        ASSERT_TRUE(db.open(AppDelegate_Base::applicationDatabase()).ok());
        exec(db, "insert into kiv_object (object_id,kiv_type,diagramm_id,name) values (1,1,0,'Desktop');");
        exec(db, "delete from kiv_settings;");
    }
    auto d = launch();
    ASSERT_FALSE(d->isFirstLaunch());
    EXPECT_TRUE(d->reportedErrors().empty()) << d->reportedErrors().front();
    EXPECT_FALSE(d->isNeedGuideReload()) << "no step ran";
    EXPECT_FALSE(d->isNeedRootPlanningRun());
    EXPECT_EQ(scalar(d->database(), "SELECT count(*) FROM kiv_settings"), 1);
    EXPECT_EQ(scalar(d->database(), "SELECT data_version FROM kiv_settings"), 18);
    // Every flag at 0 (the missing row's reading), then saved by the launch.
    EXPECT_TRUE(*scalar(d->database(), "SELECT settings_flags FROM kiv_settings") & 0x80);
}

}  // namespace

namespace {

TEST(DatabaseFile, FailedOpenIsReportedAndNothingIsCreated) {
    // A folder where the file should be: the file "exists", so this is no first launch, and
    // SQLite cannot open it.
    std::filesystem::create_directories(AppDelegate_Base::applicationDatabase());
    auto d = launch();
    EXPECT_FALSE(d->isFirstLaunch());
    EXPECT_FALSE(d->database().isOpen());
    ASSERT_FALSE(d->reportedErrors().empty());
    EXPECT_EQ(d->reportedErrors()[0].rfind("Failed to execute with message '", 0), 0u);
    EXPECT_FALSE(d->isNeedGuideReload());
    // Saving without a database reports and goes on.
    d->setIsCanSave(true);
    d->save();
    d->saveState();
}

}  // namespace
