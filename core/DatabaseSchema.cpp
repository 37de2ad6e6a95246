/*
 * Keeps the shape of the database as data and turns it into SQL text; nothing here runs a
 * statement. A table is a name with an ordered list of columns, each a name and a type clause.
 * That list can be joined into one creation statement, while a single column can be turned into an
 * alter statement for a table that exists. The list of tables and the list of indexes are built on
 * first use and handed out by reference. The index statements name tables and columns, so they
 * must run after those are in place.
 */
#include "core/DatabaseSchema.h"

#include <stdexcept>

namespace schema {

const std::vector<Table>& currentTables() {
    // Built once, on the first call (C++ guards that between threads), and constant afterwards, so
    // references into it stay good until the program exits. Names and types point to string
    // literals and own nothing. The type text goes into the SQL as it stands, so a constraint such
    // as primary key belongs in it. In SQLite an integer primary key column is the row identifier
    // itself; kiv_settings declares no such column.
    static const std::vector<Table> tables = {
        {"kiv_settings",
         {{"data_version", "integer"}, {"settings_flags", "integer"}, {"start_diagram_id", "integer"},
          {"post_calendar_name", "text"}, {"color_scheme", "integer"}, {"diagram_type", "integer"},
          {"report_descriptions", "blob"}, {"last_report_type", "integer"},
          {"page_format_id", "integer"}, {"autosave_level", "integer"},
          {"default_calendar_id", "integer"}, {"calendars_data", "blob"}, {"copyright_text", "text"},
          {"base_guid", "text"}}},
        // A record's GUID is made from its row identifier: the table never gives one twice.
        {"kiv_object",
         {{"object_id", "integer primary key autoincrement"}, {"object_guid", "text"}, {"ref_object_guid", "text"},
          {"kiv_type", "integer"}, {"diagramm_id", "integer"}, {"drilldown_id", "integer"},
          {"object_flags", "integer"}, {"complete_bonus", "integer"}, {"name", "text"},
          {"description", "text"}, {"timing", "integer"}, {"plan_timing", "integer"},
          {"alt_count", "integer"}, {"string_a", "text"}, {"string_b", "text"}, {"string_c", "text"},
          {"string_d", "text"}, {"object_date", "real"}, {"object_period_type", "integer"},
          {"object_period_length", "real"}, {"rect_x", "real"}, {"rect_y", "real"},
          {"rect_width", "real"}, {"rect_height", "real"}, {"calendar_event_id", "text"},
          {"time_units", "integer"}, {"expected_time", "real"}, {"optimistic_time", "real"},
          {"pessimistic_time", "real"}, {"most_likely_time", "real"}, {"late_start_time", "real"},
          {"link_title", "text"}, {"link_ref", "text"}, {"number_parm1", "real"},
          {"number_parm2", "real"}, {"color_red", "real"}, {"color_green", "real"},
          {"color_blue", "real"}, {"color_alpha", "real"}, {"list_order", "integer"},
          {"name_font_name", "text"}, {"name_font_size", "integer"}, {"desc_font_name", "text"},
          {"desc_font_size", "integer"}, {"desc_label_font_name", "text"},
          {"desc_label_font_size", "integer"}, {"image", "blob"}, {"calendar_id", "integer"},
          {"queue_priority", "integer"}, {"object_timestamp", "real"}, {"layers", "integer"},
          {"flow_mode", "integer"}}},
        {"kiv_link",
         {{"link_id", "integer primary key"}, {"diagramm_id", "integer"}, {"from_id", "integer"},
          {"to_id", "integer"}, {"link_flags", "integer"}, {"out_port", "integer"},
          {"in_port", "integer"}, {"points_count", "integer"}, {"points", "blob"},
          {"layer", "integer"}}},
        {"kiv_timing",
         {{"timing_id", "integer primary key"}, {"port", "integer"}, {"out_port", "integer"},
          {"timing_flags", "integer"}, {"start_date", "real"}, {"end_date", "real"},
          {"progress", "real"}, {"run_count", "integer"}, {"timing_object_id", "integer"},
          {"mode", "integer"}, {"context", "text"}, {"event_id", "text"}}},
        {"kiv_work_resource",
         {{"resource_id", "integer primary key"}, {"resource_type", "integer"},
          {"resource_flags", "integer"}, {"wr_name", "text"}, {"wr_short_name", "text"},
          {"wr_key", "text"}, {"wr_mail", "text"}, {"contacts_id", "integer"}, {"wr_icon", "blob"},
          {"wr_calendar_id", "integer"}, {"wr_calendar_exceptions", "blob"},
          {"wr_color_red", "real"}, {"wr_color_green", "real"}, {"wr_color_blue", "real"},
          {"wr_color_alpha", "real"}, {"wr_timestamp", "real"}}},
        {"kiv_object_link",
         {{"object_link_id", "integer primary key"}, {"ol_object_id", "integer"},
          {"link_type", "integer"}, {"link_subtype", "integer"}, {"linked_id", "integer"},
          {"linked_guid", "text"}, {"flags", "integer"}, {"ol_int_parm", "integer"},
          {"ol_int_parm1", "integer"}, {"ol_int_parm2", "integer"}, {"ol_int_parm3", "integer"},
          {"ol_int_parm4", "integer"}, {"ol_int_parm5", "integer"}, {"ol_float_parm", "real"},
          {"ol_float_parm1", "real"}, {"ol_float_parm2", "real"}, {"ol_float_parm3", "real"},
          {"ol_float_parm4", "real"}, {"ol_float_parm5", "real"}, {"ol_string", "text"},
          {"ol_string1", "text"}, {"ol_string2", "text"}, {"ol_string3", "text"}}},
        {"kiv_material_resource",
         {{"resource_id", "integer primary key"}, {"resource_type", "integer"},
          {"resource_flags", "integer"}, {"mr_name", "text"}, {"mr_short_name", "text"},
          {"mr_key", "text"}, {"mr_units", "text"}, {"mr_units_name", "text"}, {"mr_icon", "blob"},
          {"mr_fraction_digits", "integer"}, {"mr_base_resource_id", "integer"},
          {"mr_base_rate", "real"}, {"mr_timestamp", "real"}}},
        {"kiv_location",
         {{"location_id", "integer primary key"}, {"parent_location_id", "integer"},
          {"location_type", "integer"}, {"location_roles", "integer"}, {"location_flags", "integer"},
          {"l_name", "text"}, {"l_short_name", "text"}, {"l_key", "text"}, {"l_address", "text"},
          {"l_latitude", "real"}, {"l_longitude", "real"}, {"l_accuracy", "real"},
          {"l_icon", "blob"}, {"l_timestamp", "real"}}},
    };
    return tables;
}

const Table& table(const std::string& name) {
    // A walk over a handful of entries. The std::string on the left makes this a comparison of
    // text, not of pointers, and case counts: KIV_LINK is not found here, though SQLite itself
    // would take it for kiv_link.
    for (const auto& t : currentTables()) {
        if (name == t.name) return t;
    }
    // An unknown name, the empty one included, throws instead of giving an empty table, so a
    // caller that gets an answer holds a reference into the static list.
    throw std::out_of_range("no table " + name);
}

// Takes the name and the columns apart, not a Table, so a list of columns can also be created
// under another name. For t with a integer and b text the result is "create table if not exists t
// (a integer,b text);". Nothing is quoted, so names must be plain identifiers. SQLite leaves a
// table that already exists as it is: a column new to the list does not reach it this way, which
// is what addColumnStatement is for.
std::string createStatement(const std::string& name, const std::vector<Column>& columns) {
    std::string sql = "create table if not exists " + name + " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        // The comma goes before each column but the first, so none is left before the closing
        // bracket, where SQLite would refuse it. An empty list would give "()", a syntax error
        // too: pass at least one column.
        if (i) sql += ",";
        sql += columns[i].name;
        sql += " ";
        sql += columns[i].type;
    }
    sql += ");";
    return sql;
}

std::string addColumnStatement(const std::string& tableName, const Column& column) {
    // SQLite puts the new column after the existing ones, and with no default in the type the rows
    // already there read null in it. There is no "if not exists" here: adding a column twice is an
    // error, so the caller must know that it is absent. SQLite also refuses to add a primary key
    // column this way.
    return "alter table " + tableName + " add column " + column.name + " " + column.type + ";";
}

const std::vector<std::string>& indexStatements() {
    // Repeating these is harmless, but "if not exists" looks at the index name alone: a changed
    // definition under an old name does not replace the index a file already has. In the index on
    // linked_id and link_type the order matters, as it serves a search by linked_id alone as well
    // as by both.
    static const std::vector<std::string> statements = {
        "CREATE INDEX IF NOT EXISTS kiv_timing_object ON kiv_timing(timing_object_id);",
        "CREATE INDEX IF NOT EXISTS kiv_object_link_object ON kiv_object_link(ol_object_id);",
        "CREATE INDEX IF NOT EXISTS kiv_object_diagramm ON kiv_object(diagramm_id);",
        "CREATE INDEX IF NOT EXISTS kiv_object_guid ON kiv_object(object_guid);",
        "CREATE INDEX IF NOT EXISTS kiv_object_ref_guid ON kiv_object(ref_object_guid);",
        "CREATE INDEX IF NOT EXISTS kiv_link_diagramm ON kiv_link(diagramm_id);",
        // The usage look-ups: objects by calendar, object links by linked row and by GUID.
        "CREATE INDEX IF NOT EXISTS kiv_object_calendar ON kiv_object(calendar_id);",
        "CREATE INDEX IF NOT EXISTS kiv_object_link_linked ON kiv_object_link(linked_id,link_type);",
        "CREATE INDEX IF NOT EXISTS kiv_object_link_guid ON kiv_object_link(linked_guid);",
        // The folders that show a diagram, by its GUID (a folder keeps it in string_a): the
        // cloud merge asks for every incoming document.
        "CREATE INDEX IF NOT EXISTS kiv_object_string_a ON kiv_object(string_a);",
        // The rare kinds that the launch looks for among all the objects (date and delay
        // triggers, proxies, folders). Partial, so that they hold only those rows, and only a
        // query naming the kind as a literal uses them: one that binds the kind keeps to its
        // other index (a diagram's or a GUID's), which the planner would otherwise give up.
        "CREATE INDEX IF NOT EXISTS kiv_object_triggers ON kiv_object(kiv_type) WHERE kiv_type=400;",
        "CREATE INDEX IF NOT EXISTS kiv_object_proxies ON kiv_object(kiv_type) WHERE kiv_type=401;",
        "CREATE INDEX IF NOT EXISTS kiv_object_folders ON kiv_object(kiv_type) WHERE kiv_type=501;",
    };
    return statements;
}

}  // namespace schema
