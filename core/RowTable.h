#pragma once
// One record's row as a single table of columns: each column's name, how the record binds it
// and how a loaded row gives it back. Every SQL text of the record's row statements and every
// column index comes from the table, so texts, binds and reads cannot drift apart.
//
// Invariant: a select made by select() has the row id at column 0 (when the table has one) and
// the table's columns after it in table order; insert and update bind the columns from
// parameter 1 in table order, and the update and the insert under a given id bind the row id
// after them (idParameter()).
//
// Columns an index of the table holds can be named (`indexed`). SQLite rewrites an index's
// entry for a row whenever an update sets one of its columns, changed or not; so a row of such
// a table is first updated by updateSameIndexedSQL(), which binds as updateSQL() does but sets
// only the other columns, and only in a row whose indexed columns already hold what is bound
// (it changes no row otherwise, and updateSQL() then writes the row whole). A move that
// changes an object's rectangle then touches none of its table's indexes.
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/database/Database.h"

namespace rowtable {

// The result column of the row id in a select made by Table::selectSQL().
constexpr int kRowIDColumn = 0;

template <class Record>
struct Column {
    const char* name;
    // Binds the record's value to parameter `index`; nullptr binds NULL.
    void (*bind)(Record& r, platform::Statement& st, int index);
    // Gives result column `column` back to the record; nullptr for a column the record reads
    // itself through column().
    void (*read)(Record& r, const platform::Statement& st, int column);
};

template <class Record>
class Table {
public:
    // `idColumn` nullptr: a single-row table, selected and updated whole. `indexed`: the
    // columns an index holds (only with an id column).
    Table(const char* table, const char* idColumn, std::initializer_list<Column<Record>> columns,
          std::initializer_list<const char*> indexed = {})
        : table_(table), idColumn_(idColumn), columns_(columns) {
        std::string sets;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const char* sep = i == 0 ? "" : ",";
            list_ += sep;
            list_ += columns_[i].name;
            marks_ += sep;
            marks_ += '?';
            sets += sep;
            sets += columns_[i].name;
            sets += "=?";
        }
        // Appended piece by piece (GCC 12 misreads chains of + on strings at -O3).
        insert_.append("INSERT INTO ").append(table_).append(" (").append(list_).append(")VALUES(").append(marks_);
        insert_ += ')';
        update_.append("UPDATE ").append(table_).append(" SET ").append(sets);
        if (idColumn_) update_.append(" where ").append(idColumn_).append("=?");
        isIndexed_.assign(columns_.size(), false);
        for (const char* name : indexed) isIndexed_[static_cast<std::size_t>(position(name))] = true;
        if (indexed.size() != 0) makeSplitUpdates();
    }

    // "a,b,c": the table's columns in order.
    const std::string& columnList() const { return list_; }
    const std::string& insertSQL() const { return insert_; }
    const std::string& updateSQL() const { return update_; }
    // The update of a row whose indexed columns hold what is bound (an empty text without
    // indexed columns).
    bool hasIndexedColumns() const { return !updateSameIndexed_.empty(); }
    const std::string& updateSameIndexedSQL() const { return updateSameIndexed_; }
    std::vector<std::string> indexedColumns() const {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (isIndexed_[i]) names.emplace_back(columns_[i].name);
        return names;
    }
    // The insert of a row under a given id, bound after the columns (idParameter()), that
    // writes nothing when the id is taken. This and deleteSQL() only for a table with a row id.
    std::string restoreSQL() const {
        std::string sql = "INSERT OR IGNORE INTO ";
        sql.append(table_).append(" (").append(list_).append(",").append(idColumn_).append(")VALUES(").append(marks_);
        sql.append(",?)");
        return sql;
    }
    // "SELECT count(*) FROM t WHERE a IS ?1 AND b IS ?2 ...": 1 when the row (of a single-row
    // table) already holds what bind() binds, so an update would change nothing.
    std::string matchSQL() const {
        std::string sql = "SELECT count(*) FROM ";
        sql.append(table_).append(" WHERE ");
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (i > 0) sql.append(" AND ");
            sql.append(columns_[i].name).append(" IS ?").append(std::to_string(i + 1));
        }
        return sql;
    }
    // The delete of the row of one id.
    std::string deleteSQL() const {
        std::string sql = "DELETE FROM ";
        sql.append(table_).append(" WHERE ").append(idColumn_).append("=?");
        return sql;
    }
    // "SELECT id,a,b,c FROM t" followed by `tail` (a WHERE or ORDER clause, or nothing).
    std::string selectSQL(std::string_view tail = {}) const {
        std::string sql = "SELECT ";
        if (idColumn_) sql.append(idColumn_).append(",");
        sql.append(list_).append(" FROM ").append(table_);
        if (!tail.empty()) sql.append(" ").append(tail);
        return sql;
    }

    int size() const { return static_cast<int>(columns_.size()); }
    const char* columnName(int i) const { return columns_[static_cast<std::size_t>(i)].name; }
    // The update's parameter for the row id.
    int idParameter() const { return size() + 1; }
    // The parameter of the named column in insert and update.
    int parameter(std::string_view name) const { return position(name) + 1; }
    // The result column of the named column in a select made by selectSQL().
    int column(std::string_view name) const { return position(name) + firstColumn(); }

    void bind(Record& r, platform::Statement& st) const {
        for (int i = 0; i < size(); ++i) {
            if (columns_[static_cast<std::size_t>(i)].bind) {
                columns_[static_cast<std::size_t>(i)].bind(r, st, i + 1);
            } else {
                st.bindNull(i + 1);
            }
        }
    }
    void read(Record& r, const platform::Statement& st) const {
        for (int i = 0; i < size(); ++i) {
            const auto& c = columns_[static_cast<std::size_t>(i)];
            if (c.read) c.read(r, st, i + firstColumn());
        }
    }

private:
    int firstColumn() const { return idColumn_ ? kRowIDColumn + 1 : 0; }
    void makeSplitUpdates() {
        if (!idColumn_) throw std::logic_error(std::string("indexed columns in a table without ids: ") + table_);
        std::string sets, same;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const std::string parameter = "?" + std::to_string(i + 1);
            if (isIndexed_[i]) {
                same.append(" AND ").append(columns_[i].name).append(" IS ").append(parameter);
            } else {
                sets.append(sets.empty() ? "" : ",").append(columns_[i].name).append("=").append(parameter);
            }
        }
        if (sets.empty()) throw std::logic_error(std::string("every column indexed in ") + table_);
        updateSameIndexed_.append("UPDATE ").append(table_).append(" SET ").append(sets).append(" where ").append(idColumn_);
        updateSameIndexed_.append("=?").append(std::to_string(idParameter())).append(same);
    }
    int position(std::string_view name) const {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (name == columns_[i].name) return static_cast<int>(i);
        }
        throw std::logic_error("no column " + std::string(name) + " in " + table_);
    }

    std::string table_;
    const char* idColumn_;
    std::vector<Column<Record>> columns_;
    std::string list_, marks_, insert_, update_, updateSameIndexed_;
    std::vector<bool> isIndexed_;
};

}  // namespace rowtable
