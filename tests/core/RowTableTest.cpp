// The row tables of the records against the schema: every column they name exists, together
// with the row id they cover every column of the record's table, and the statements made
// from them prepare.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/AppDelegate_Base.h"
#include "core/RowTable.h"
#include "core/kivLink.h"
#include "core/kivLocation.h"
#include "core/kivMaterialResource.h"
#include "core/kivObject.h"
#include "core/kivObjectLink.h"
#include "core/kivWorkResource.h"
#include "platform/foundation/time/Clock.h"
#include "tests/core/CoreTestSupport.h"

namespace {

struct Shape {
    std::string table, id, columns, insert, update, select, restore, remove, updateSameIndexed;
    std::vector<std::string> indexed;
};

template <class Record>
Shape shapeOf(const char* table, const char* id) {
    const auto& t = Record::rowTable();
    return Shape{table,          id,
                 t.columnList(), t.insertSQL(),
                 t.updateSQL(),  t.selectSQL("WHERE 1=0"),
                 t.restoreSQL(), t.deleteSQL(),
                 t.updateSameIndexedSQL(),
                 t.indexedColumns()};
}

// The columns the store's indexes on `table` hold.
std::set<std::string> indexedInSchema(platform::Database& db, const std::string& table) {
    std::set<std::string> names;
    std::vector<std::string> indexes;
    platform::Statement list = db.prepare("PRAGMA index_list(" + table + ")");
    while (list.step().isRow()) indexes.push_back(list.columnText(1).value_or(""));
    for (const auto& index : indexes) {
        platform::Statement info = db.prepare("PRAGMA index_info(" + index + ")");
        while (info.step().isRow())
            if (auto name = info.columnText(2)) names.insert(*name);
    }
    return names;
}

TEST(RowTable, EveryRecordTableMatchesTheSchema) {
    platform::Clock::set(coretest::kNow);
    auto d = AppDelegate_Base::create();
    d->beginBaseLaunch();
    auto& db = d->database();

    const std::vector<Shape> shapes = {
        shapeOf<kivObject>("kiv_object", "object_id"),
        shapeOf<kivLink>("kiv_link", "link_id"),
        shapeOf<kivObjectLink>("kiv_object_link", "object_link_id"),
        shapeOf<kivWorkResource>("kiv_work_resource", "resource_id"),
        shapeOf<kivMaterialResource>("kiv_material_resource", "resource_id"),
        shapeOf<kivLocation>("kiv_location", "location_id"),
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.table);
        std::set<std::string> named{s.id};
        std::string rest = s.columns;
        for (size_t at; (at = rest.find(',')) != std::string::npos; rest.erase(0, at + 1))
            EXPECT_TRUE(named.insert(rest.substr(0, at)).second) << "listed twice: " << rest.substr(0, at);
        named.insert(rest);
        const auto schema = coretest::columnsOf(db, s.table);
        EXPECT_EQ(named, std::set<std::string>(schema.begin(), schema.end()));
        for (const auto* sql : {&s.insert, &s.update, &s.select, &s.restore, &s.remove})
            EXPECT_TRUE(db.prepare(*sql)) << *sql;
        // The update that leaves indexes alone sets no column an index holds.
        EXPECT_EQ(std::set<std::string>(s.indexed.begin(), s.indexed.end()), indexedInSchema(db, s.table));
        if (!s.indexed.empty()) {
            EXPECT_TRUE(db.prepare(s.updateSameIndexed)) << s.updateSameIndexed;
            for (const auto& name : s.indexed)
                for (const char* before : {" ", ","}) EXPECT_EQ(s.updateSameIndexed.find(before + name + "="), std::string::npos) << name;
        }
    }
}

// The texts are the ones the rows were always written and read with.
TEST(RowTable, StatementTextsAndIndicesComeFromTheTable) {
    const auto& t = kivLink::rowTable();
    EXPECT_EQ(t.insertSQL(),
              "INSERT INTO kiv_link (from_id,to_id,diagramm_id,link_flags,out_port,in_port,points_count,points,layer)"
              "VALUES(?,?,?,?,?,?,?,?,?)");
    EXPECT_EQ(t.updateSQL(),
              "UPDATE kiv_link SET from_id=?,to_id=?,diagramm_id=?,link_flags=?,out_port=?,in_port=?,points_count=?,"
              "points=?,layer=? where link_id=?");
    EXPECT_EQ(t.selectSQL("WHERE link_id=?"),
              "SELECT link_id,from_id,to_id,diagramm_id,link_flags,out_port,in_port,points_count,points,layer FROM "
              "kiv_link WHERE link_id=?");
    // The insert under a given id binds the id where the update does.
    EXPECT_EQ(t.restoreSQL(),
              "INSERT OR IGNORE INTO kiv_link (from_id,to_id,diagramm_id,link_flags,out_port,in_port,points_count,points,"
              "layer,link_id)VALUES(?,?,?,?,?,?,?,?,?,?)");
    EXPECT_EQ(t.deleteSQL(), "DELETE FROM kiv_link WHERE link_id=?");
    // Bound as the update is, each column at its own parameter.
    EXPECT_EQ(t.updateSameIndexedSQL(),
              "UPDATE kiv_link SET from_id=?1,to_id=?2,link_flags=?4,out_port=?5,in_port=?6,points_count=?7,points=?8,"
              "layer=?9 where link_id=?10 AND diagramm_id IS ?3");
    EXPECT_EQ(t.idParameter(), 10);
    EXPECT_EQ(t.column("from_id"), 1);
    EXPECT_EQ(t.parameter("from_id"), 1);
    EXPECT_EQ(t.column("layer"), 9);
    EXPECT_THROW((void)t.column("no_such_column"), std::logic_error);
}

}  // namespace
