// The object's database row: every type through its row, NULLs, the lazy GUID, failed
// writes, look-ups and deletion.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "objects/kivProcess.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/RecordSamples.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"

using coretest::CoreTest;
using coretest::exec;
using coretest::scalar;
using coretest::text;

namespace {

// Runs objects through their database row: a test builds an object, gives it a diagram id and
// calls save(), then checks the object's flags, the row through raw SQL, the object loaded afresh,
// or the errors the delegate collected. Faults come from SQL, as a trigger that aborts a statement
// or a table renamed away, and are mostly lifted again so that the same object can be saved once
// more. The id comes out of the first insert, so whatever is built from it, such as the GUID or a
// WHERE clause, has to wait for that save.
class ObjectRow : public CoreTest {};

TEST_F(ObjectRow, EveryTypeSurvivesItsRow) {
    for (int32_t type : coretest::kObjectTypes) {
        SCOPED_TRACE(type);
        auto o = kivObject::kivObjectByType(type);
        coretest::fillRecord(*o, type);
        o->save();
        // The load below needs a real id, so a zero ends the test here instead of failing in every
        // later check.
        ASSERT_NE(o->kivID(), 0u);
        EXPECT_FALSE(o->isNeedSave());
        EXPECT_FALSE(o->isTemporaryID());

        auto back = kivObject::loadByID(o->kivID());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->kivID(), o->kivID());
        // The sample record is expected to carry diagram id 7; a change to the sample has to
        // change this number too.
        EXPECT_EQ(back->diagrammID(), 7u);
        EXPECT_FALSE(back->isNeedSave());
        // A loaded object has nothing to save but still asks to be linked: reading one row does
        // not finish that work.
        EXPECT_TRUE(back->isNeedLink());
        EXPECT_FALSE(back->isLoadingInProcess());
        EXPECT_FALSE(back->objectTimestamp() != o->objectTimestamp());  // nothing recorded while loading
        coretest::expectSameRow(*o, *back);
    }
    // Errors add up in the delegate, so this one check after the loop covers the statements of
    // every type.
    EXPECT_TRUE(delegate->reportedErrors().empty());
}

TEST_F(ObjectRow, NullsAndZeroDates) {
    auto o = kivObject::createWithName(std::nullopt, platform::Rect{});
    // Without a diagram id the save would leave the record marked, as RowWaitsForItsDiagramsID
    // shows.
    o->setDiagrammID(1);
    o->save();
    // The four conditions are joined by AND, so a value in a single one of these columns turns the
    // result into 0.
    EXPECT_EQ(scalar(db(), "SELECT name IS NULL AND string_a IS NULL AND image IS NULL AND object_date IS NULL "
                           "FROM kiv_object WHERE object_id=" + std::to_string(o->kivID())),
              1);
    // The zero is written straight into the row. It has to load as no timestamp, just as the NULL
    // in object_date loads as no date.
    exec(db(), "update kiv_object set object_timestamp=0 where object_id=" + std::to_string(o->kivID()));
    auto back = kivObject::loadByID(o->kivID());
    EXPECT_EQ(back->name(), "");  // NULL texts load as empty names and descriptions
    EXPECT_EQ(back->description(), "");
    EXPECT_EQ(back->stringA(), std::nullopt);
    EXPECT_EQ(back->linkRef(), std::nullopt);
    EXPECT_EQ(back->objectDate(), std::nullopt);
    EXPECT_EQ(back->objectTimestamp(), std::nullopt);
    EXPECT_EQ(back->image(), nullptr);
}

TEST_F(ObjectRow, GUIDIsNullOnInsertAndFormedByTheNextUpdate) {
    auto o = kivObject::createWithName("G", platform::Rect{});
    o->setDiagrammID(1);
    o->save();
    const std::string where = " FROM kiv_object WHERE object_id=" + std::to_string(o->kivID());
    // The insert bound the GUID as it was before the id existed.
    EXPECT_EQ(scalar(db(), "SELECT object_guid IS NULL" + where), 1);
    // Nothing was edited since the insert, so the mark is set by hand to get an update, which now
    // has an id to form the GUID from.
    o->setIsNeedSave(true);
    o->save();
    // The GUID is the delegate's base, a hyphen and the object's id: base "B" and id 5 would give
    // "B-5".
    EXPECT_EQ(text(db(), "SELECT object_guid" + where), *delegate->baseGUID() + "-" + std::to_string(o->kivID()));
    // The look-up goes by the stored column, so it can find the object only after the update has
    // written the GUID.
    EXPECT_EQ(kivObject::kivIDbyObjectGID(o->kivGUID()), o->kivID());
}

TEST_F(ObjectRow, RowWaitsForItsDiagramsID) {
    auto d = makeRecord<kivDiagramm>("D", platform::Rect{});
    auto o = makeRecord<kivProcess>("P", platform::Rect{});
    // The diagram is unsaved and has no id yet, so the object's row has nothing better than 0 to
    // hold.
    o->setDiagramm(d);
    o->save();
    ASSERT_NE(o->kivID(), 0u);
    EXPECT_TRUE(o->isNeedSave());  // written with diagram id 0; written again later
    // The diagram goes first: its save produces the id that the object's second save writes. In
    // the other order the object would stay marked.
    d->save();
    o->save();
    EXPECT_FALSE(o->isNeedSave());
    // No setDiagrammID call was made, so the number in the row must have come through the link to
    // the diagram.
    EXPECT_EQ(scalar(db(), "SELECT diagramm_id FROM kiv_object WHERE object_id=" + std::to_string(o->kivID())),
              static_cast<int64_t>(d->kivID()));
}

TEST_F(ObjectRow, DiagramRowHoldsItsParentsID) {
    auto parent = makeRecord<kivProcess>("P", platform::Rect{});
    parent->setDiagrammID(1);
    parent->save();
    auto d = makeRecord<kivDiagramm>("D", platform::Rect{});
    d->setParent(parent);
    d->save();
    // For a diagram, the column diagramm_id holds the id of the object it is nested under, not the
    // diagram's own id.
    EXPECT_EQ(scalar(db(), "SELECT diagramm_id FROM kiv_object WHERE object_id=" + std::to_string(d->kivID())),
              static_cast<int64_t>(parent->kivID()));
    // A diagram answers with its own id although its column holds the parent's. A plain object
    // answers with its column, here 1, and an id without a row gives 0.
    EXPECT_EQ(kivObject::diagramIDbyObjectID(d->kivID()), d->kivID());
    EXPECT_EQ(kivObject::diagramIDbyObjectID(parent->kivID()), 1u);
    EXPECT_EQ(kivObject::diagramIDbyObjectID(9999), 0u);
}

TEST_F(ObjectRow, TransientObjectIsNotWritten) {
    auto o = kivObject::createWithName("T", platform::Rect{});
    o->setDiagrammID(1);
    // The diagram id is already set, so this flag is the only thing that can hold the insert back.
    o->setIsTransientObject(true);
    o->save();
    EXPECT_EQ(o->kivID(), 0u);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object"), 0);
}

TEST_F(ObjectRow, FailedInsertIsReportedTakesNoIDAndIsRetried) {
    // In SQLite, raise(abort, ...) fails the statement and hands over its text as the error
    // message, which is why 'blocked' turns up in the report below.
    exec(db(), "create trigger no_insert before insert on kiv_object begin select raise(abort,'blocked'); end;");
    auto o = kivObject::createWithName("F", platform::Rect{});
    o->setDiagrammID(1);
    o->save();
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_EQ(delegate->reportedErrors()[0], "Failed to insert into the database with message 'blocked'.");
    // No id may stay behind after a refused insert; with one, the next save would try to update a
    // row that does not exist.
    EXPECT_EQ(o->kivID(), 0u);
    EXPECT_TRUE(o->isNeedSave());

    exec(db(), "drop trigger no_insert;");
    o->save();
    EXPECT_NE(o->kivID(), 0u);
    EXPECT_FALSE(o->isNeedSave());
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object"), 1);
    // The count is still 1, so the successful retry reported nothing of its own.
    EXPECT_EQ(delegate->reportedErrors().size(), 1u);
}

// Timing rows written before their object had a row name no row: a refused insert lets go of
// them, while an insert that never ran (its statement did not prepare) leaves the file alone.
TEST_F(ObjectRow, RefusedInsertLetsGoOfTimingRowsAndOneNeverRunDoesNot) {
    // breakIt runs once the timing row is stored, and mend runs after the object's save.
    // timingRows is how many kiv_timing rows should be left.
    struct Case {
        const char* name;
        const char* breakIt;
        const char* mend;
        int64_t timingRows;
    };
    // The trigger lets the insert run and be refused, so the timing row goes (0). The renamed
    // table stops the statement from being prepared at all, so the row stays (1).
    const Case cases[] = {
        {"refused", "create trigger no_insert before insert on kiv_object begin select raise(abort,'blocked'); end;",
         "drop trigger no_insert;", 0},
        {"not prepared", "alter table kiv_object rename to kiv_object_away;",
         "alter table kiv_object_away rename to kiv_object;", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case depends on preparation failing, and a statement still held from the
        // first would not be prepared again.
        platform::HeldStatement::releaseAll();  // each case prepares afresh
        exec(db(), "DELETE FROM kiv_timing;");
        auto o = kivObject::createWithName("T", platform::Rect{});
        o->setDiagrammID(1);
        auto timing = std::make_shared<kivTiming>();
        o->setKivTimings(TimingList{timing});
        o->setRealTiming(timing);
        timing->setIsNeedSave(true);
        // Saved while the object's id is still 0, so this row belongs to no stored object. That is
        // the state the test is about.
        timing->save();
        ASSERT_EQ(scalar(db(), "SELECT count(*) FROM kiv_timing"), 1);
        exec(db(), c.breakIt);
        o->save();
        // Mended before the checks, so the next case finds the table and its inserts working again
        // whatever they report.
        exec(db(), c.mend);
        // Both cases look the same from the object, without an id and still marked; only the
        // timing rows tell them apart.
        EXPECT_EQ(o->kivID(), 0u);
        EXPECT_TRUE(o->isNeedSave());
        EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_timing"), c.timingRows);
    }
}

TEST_F(ObjectRow, FailedUpdateKeepsTheRecordMarked) {
    auto o = kivObject::createWithName("U", platform::Rect{});
    o->setDiagrammID(1);
    o->save();
    exec(db(), "create trigger no_update before update on kiv_object begin select raise(abort,'frozen'); end;");
    // There is no setIsNeedSave here: the rename alone has to be enough for save() to attempt an
    // update.
    o->setName("Changed");
    o->save();
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_EQ(delegate->reportedErrors()[0], "Failed to update database with message 'frozen'.");
    EXPECT_TRUE(o->isNeedSave());
    exec(db(), "drop trigger no_update;");
    // Nothing is edited between the two saves, so it is the mark kept from the failed one that
    // carries the new name into the row.
    o->save();
    EXPECT_FALSE(o->isNeedSave());
    EXPECT_EQ(text(db(), "SELECT name FROM kiv_object WHERE object_id=" + std::to_string(o->kivID())), "Changed");
}

// The columns an index holds are written only when one of them changes: a rename or a move
// leaves them alone (no trigger on them fires), a diagram or GUID that changed writes the row
// whole (every one fires); a refusal there keeps the record marked, and the next save writes
// the row whole.
TEST_F(ObjectRow, IndexedColumnsAreWrittenOnlyWhenOneChanges) {
    auto o = kivObject::createWithName("I", platform::Rect{10, 10, 150, 100});
    o->setDiagrammID(1);
    o->save();
    // The insert leaves object_guid NULL, so the first update changes an indexed column. Getting
    // that over with before the triggers exist keeps it from being counted against the rename.
    o->setIsNeedSave(true);
    o->save();  // the GUID formed from the id
    const std::string row = " FROM kiv_object WHERE object_id=" + std::to_string(o->kivID());
    exec(db(), "create table touched (what text);");
    const std::vector<const char*> indexed = {"diagramm_id", "object_guid", "ref_object_guid", "calendar_id", "string_a"};
    const auto all = static_cast<int64_t>(indexed.size());
    // A trigger "before update of" a column fires when the statement names the column, even if its
    // value stays the same. The count therefore shows which columns were written, not which ones
    // differ.
    for (const char* column : indexed)
        exec(db(), std::string("create trigger touched_") + column + " before update of " + column +
                       " on kiv_object begin insert into touched values ('" + column + "'); end;");
    // The edits all work on the same object, so their effects pile up from case to case and are
    // checked together after the loop.
    struct Case {
        const char* what;
        std::function<void()> edit;
        int64_t touched;
    };
    // Moving from diagram 1 to 2 changes one indexed value, yet all five triggers must fire,
    // because the row is then written whole.
    const std::vector<Case> cases = {
        {"a rename", [&] { o->setName("Renamed"); }, 0},
        {"a move", [&] { o->setRect({40, 70, 150, 100}); }, 0},
        {"another diagram", [&] { o->setDiagrammID(2); }, all},
        {"a reference GUID", [&] { o->setKivRefGUID(std::string("REF")); }, all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case; otherwise the five entries of the diagram case would be counted
        // again with the reference GUID.
        exec(db(), "delete from touched;");
        c.edit();
        o->setIsNeedSave(true);
        o->save();
        EXPECT_FALSE(o->isNeedSave());
        EXPECT_EQ(scalar(db(), "SELECT count(*) FROM touched"), c.touched);
    }
    EXPECT_EQ(text(db(), "SELECT name" + row), "Renamed");
    EXPECT_EQ(scalar(db(), "SELECT rect_x" + row), 40);
    EXPECT_EQ(scalar(db(), "SELECT diagramm_id" + row), 2);
    EXPECT_EQ(text(db(), "SELECT ref_object_guid" + row), "REF");
    // The whole-row writes also set object_guid, so it must still match the GUID the object holds.
    EXPECT_EQ(text(db(), "SELECT object_guid" + row), o->kivGUID());

    // This trigger guards diagramm_id alone, so the save is refused because the edit below
    // includes a new diagram.
    exec(db(), "create trigger no_move before update of diagramm_id on kiv_object begin select raise(abort,'held'); end;");
    o->setName("Moved on");
    o->setDiagrammID(3);
    o->setIsNeedSave(true);
    o->save();
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_EQ(delegate->reportedErrors()[0], "Failed to update database with message 'held'.");
    EXPECT_TRUE(o->isNeedSave());
    // The object already holds 3 while the row keeps 2. That difference must not be forgotten
    // before the retry.
    EXPECT_EQ(scalar(db(), "SELECT diagramm_id" + row), 2);
    exec(db(), "drop trigger no_move;");
    o->save();
    EXPECT_FALSE(o->isNeedSave());
    // If the refused save had taken the indexed columns as written, the retry would store only the
    // name and leave 2 here.
    EXPECT_EQ(scalar(db(), "SELECT diagramm_id" + row), 3);
    EXPECT_EQ(text(db(), "SELECT name" + row), "Moved on");
}

TEST_F(ObjectRow, PrepareFailureIsReportedAndRetriedOnNextUse) {
    // With the table gone under its name, statements on kiv_object cannot be prepared at all,
    // which is a different failure from one refused by a trigger.
    exec(db(), "alter table kiv_object rename to kiv_object_away;");
    auto o = kivObject::createWithName("X", platform::Rect{});
    o->setDiagrammID(1);
    o->save();
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    // rfind with position 0 matches only at the start, so the wording that follows the prefix is
    // left open.
    EXPECT_EQ(delegate->reportedErrors()[0].rfind("Failed to prepare statement with message '", 0), 0u);
    EXPECT_EQ(kivObject::loadByID(1), nullptr);
    exec(db(), "alter table kiv_object_away rename to kiv_object;");
    // Saving works again with no reset in between, so a failed preparation must not be remembered
    // as final.
    o->save();
    EXPECT_NE(o->kivID(), 0u);
}

TEST_F(ObjectRow, LookupByGUIDPrefersARowInADiagram) {
    exec(db(), "insert into kiv_object (object_id,kiv_type,diagramm_id,object_guid,ref_object_guid) values (10,100,0,'DUP','R');");
    exec(db(), "insert into kiv_object (object_id,kiv_type,diagramm_id,object_guid,ref_object_guid) values (11,100,4,'DUP','R');");
    exec(db(), "insert into kiv_object (object_id,kiv_type,diagramm_id,object_guid) values (12,100,0,'ONE');");
    // Rows 10 and 11 share this GUID. Row 11 wins because its diagram id is 4, while row 10 has 0.
    EXPECT_EQ(kivObject::kivIDbyObjectGID(std::string("DUP")), 11u);
    // A row outside any diagram still counts when it is the only match.
    EXPECT_EQ(kivObject::kivIDbyObjectGID(std::string("ONE")), 12u);
    EXPECT_EQ(kivObject::kivIDbyObjectGID(std::string("NONE")), 0u);
    EXPECT_EQ(kivObject::kivIDbyObjectGID(std::nullopt), 0u);
    // Rows 10 and 11 share this reference too, but here the one without a diagram is returned: the
    // preference above does not apply.
    EXPECT_EQ(kivObject::kivIDbyRefObjectGID(std::string("R")), 10u);
    // Quotes belong to the value searched for. Spliced into the SQL text, this argument would make
    // the condition true for existing rows and return an id.
    EXPECT_EQ(kivObject::kivIDbyRefObjectGID(std::string("x' OR '1'='1")), 0u);
}

TEST_F(ObjectRow, UnknownTypeLoadsAsNothing) {
    // The row does exist, so the null below is due to its type, 300, and not to a missing id.
    exec(db(), "insert into kiv_object (object_id,kiv_type,diagramm_id) values (20,300,1);");
    EXPECT_EQ(kivObject::loadByID(20), nullptr);
    EXPECT_EQ(kivObject::loadFrom(nullptr), nullptr);
}

TEST_F(ObjectRow, DeleteFromBaseRemovesTheRowAndKeepsTheID) {
    auto o = kivObject::createWithName("D", platform::Rect{});
    o->setDiagrammID(1);
    o->save();
    uint64_t id = o->kivID();
    o->deleteFromBase();
    // The id outlives the row, so it no longer proves that the object is stored; isTemporaryID()
    // tells the difference.
    EXPECT_EQ(o->kivID(), id);
    EXPECT_TRUE(o->isTemporaryID());
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object"), 0);

    exec(db(), "create trigger no_delete before delete on kiv_object begin select raise(abort,'kept'); end;");
    auto k = kivObject::createWithName("K", platform::Rect{});
    k->setDiagrammID(1);
    k->save();
    // Deletes by id alone, without going through the object, and must report a refusal in the same
    // way.
    kivObject::deleteObjectByID(k->kivID());
    ASSERT_FALSE(delegate->reportedErrors().empty());
    EXPECT_EQ(delegate->reportedErrors().back(), "Failed to delete from the database with message 'kept'.");
}

}  // namespace

namespace {

TEST_F(ObjectRow, DeletedObjectKeepsItsDrillDownAsArchive) {
    auto o = makeRecord<kivProcess>("Owner", platform::Rect{});
    o->setDiagrammID(1);
    o->save();
    // The inner diagram is never saved, so after the deletion its content can only come from the
    // archive the owner keeps.
    auto inner = makeRecord<kivDiagramm>("Inner", platform::Rect{});
    o->setDrillDown(inner);
    o->deleteFromBase();
    ASSERT_TRUE(o->drillDownData().has_value());
    auto back = platform::KeyedUnarchiver::unarchivedObject<kivDiagramm>(*o->drillDownData(), {"kivObject"});
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value()->name(), "Inner");
}

// The fields few objects set share one record beside the object: each of them, set alone,
// comes back alone through the row and through the archive, and set back to none stays none.
TEST_F(ObjectRow, EachSeldomSetFieldTravelsAlone) {
    // A missing text is shown as "-", which none of the sample values uses, so none and a set
    // value cannot be confused.
    auto text = [](const OptString& s) { return s ? *s : std::string("-"); };
    auto value = [](bool v, const char* s) { return v ? OptString(s) : std::nullopt; };
    // Reading gives text for every field, the date included, so that one loop can compare them
    // all.
    struct Field {
        std::string name;
        std::function<std::string(kivObject&)> read;
        std::function<void(kivObject&, bool)> set;  // a value, or none
    };
    const std::vector<Field> fields = {
        {"ref", [&](kivObject& o) { return text(o.kivRefGUID()); },
         [&](kivObject& o, bool v) { o.setKivRefGUID(value(v, "R")); }},
        {"a", [&](kivObject& o) { return text(o.stringA()); }, [&](kivObject& o, bool v) { o.setStringA(value(v, "A")); }},
        {"b", [&](kivObject& o) { return text(o.stringB()); }, [&](kivObject& o, bool v) { o.setStringB(value(v, "B")); }},
        {"c", [&](kivObject& o) { return text(o.stringC()); }, [&](kivObject& o, bool v) { o.setStringC(value(v, "C")); }},
        {"d", [&](kivObject& o) { return text(o.stringD()); }, [&](kivObject& o, bool v) { o.setStringD(value(v, "D")); }},
        {"linkRef", [&](kivObject& o) { return text(o.linkRef()); },
         [&](kivObject& o, bool v) { o.setLinkRefDirect(value(v, "http://x")); }},
        {"linkTitle", [&](kivObject& o) { return text(o.linkTitle()); },
         [&](kivObject& o, bool v) { o.setLinkTitleDirect(value(v, "T")); }},
        {"event", [&](kivObject& o) { return text(o.calendarEventID()); },
         [&](kivObject& o, bool v) { o.setCalendarEventID(value(v, "E")); }},
        {"nameFont", [&](kivObject& o) { return text(o.nameFontFace()); },
         [&](kivObject& o, bool v) { o.setNameFontFace(value(v, "N")); }},
        {"descFont", [&](kivObject& o) { return text(o.descriptionFontFace()); },
         [&](kivObject& o, bool v) { o.setDescriptionFontFace(value(v, "F")); }},
        {"labelFont", [&](kivObject& o) { return text(o.descriptionLabelFontFace()); },
         [&](kivObject& o, bool v) { o.setDescriptionLabelFontFace(value(v, "L")); }},
        {"date", [](kivObject& o) { return o.objectDate() ? std::to_string(*o.objectDate()) : std::string("-"); },
         [](kivObject& o, bool v) { o.setObjectDate(v ? OptDate(1000.0) : std::nullopt); }},
    };
    // Puts every field into one line, such as "ref=- a=A b=- ", so a single comparison also
    // catches a value that landed in the wrong field.
    auto all = [&](kivObject& o) {
        std::string out;
        for (const auto& f : fields) out += f.name + "=" + f.read(o) + " ";
        return out;
    };
    const std::string none = all(*makeRecord<kivProcess>("None", platform::Rect{}));
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        auto o = makeRecord<kivProcess>("Alone", platform::Rect{});
        o->setDiagrammID(1);
        f.set(*o, true);
        // Exactly the field just set may read as something other than "-"; a setter that touches
        // its neighbour fails here, before any storage is involved.
        for (const auto& g : fields) EXPECT_EQ(g.read(*o) != "-", g.name == f.name) << g.name;
        // Taken before the save, so the row and the archive are both measured against the object
        // as it was set.
        const std::string expected = all(*o);
        o->save();
        auto loaded = kivObject::loadByID(o->kivID());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(all(*loaded), expected);
        auto archived = platform::KeyedUnarchiver::unarchivedObject<kivObject>(
            platform::KeyedArchiver::archivedData(platform::ArchiveValue(o)), {"kivObject"});
        ASSERT_TRUE(archived.ok()) << archived.error();
        EXPECT_EQ(all(*archived.value()), expected);

        f.set(*o, false);
        EXPECT_EQ(all(*o), none);
        // Marked by hand so that the update surely runs; it has to replace the stored value with
        // none, not merely skip the empty field.
        o->setIsNeedSave(true);
        o->save();
        EXPECT_EQ(all(*kivObject::loadByID(o->kivID())), none);
    }
}

TEST_F(ObjectRow, ImageTravelsAsPNG) {
    auto o = makeRecord<kivProcess>("Pic", platform::Rect{});
    o->setDiagrammID(1);
    o->setImage(coretest::sampleImage());
    o->save();
    // Only the row is damaged; the object in memory keeps its picture, which the presses below
    // rely on.
    exec(db(), "update kiv_object set image=x'00010203' where object_id=" + std::to_string(o->kivID()));
    EXPECT_EQ(kivObject::loadByID(o->kivID())->image(), nullptr);  // damaged bytes give no image

    o->setImageRectValue(platform::Rect{0, 0, 20, 20});
    // The point stays in the middle of the 20 by 20 rectangle and only the scale changes, so the
    // image stops taking presses somewhere between 0.7 and 0.8.
    o->setImageScale(0.7);
    EXPECT_TRUE(o->isImagePress(platform::Point{10, 10}));
    o->setImageScale(0.8);
    EXPECT_FALSE(o->isImagePress(platform::Point{10, 10}));
}

}  // namespace
