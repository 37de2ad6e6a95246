#pragma once
// The tables of the database file, in the order and form of their creation statements, and
// the texts of the statements that touch the schema.
#include <string>
#include <vector>

namespace schema {

struct Column {
    const char* name;
    const char* type;
};

struct Table {
    const char* name;
    std::vector<Column> columns;
};

// The eight tables of a current file, in creation order.
const std::vector<Table>& currentTables();
const Table& table(const std::string& name);

// "create table if not exists <name> (<col> <type>,...);"
std::string createStatement(const std::string& name, const std::vector<Column>& columns);
// "alter table <table> add column <col> <type>;"
std::string addColumnStatement(const std::string& table, const Column& column);

constexpr int kCurrentDataVersion = 18;

inline constexpr const char* kInsertSettingsRow =
    "insert into kiv_settings (settings_flags,data_version,start_diagram_id) values(%i,%i,0);";

// The indexes the loads need (created at every open).
const std::vector<std::string>& indexStatements();

}  // namespace schema
