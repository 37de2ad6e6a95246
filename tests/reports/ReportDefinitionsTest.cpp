// Report definitions: field names and classes, the report record, the stored report list
// with the standard reports and its save marks, the remembered last report, and row hints.
#include "tests/reports/ReportTestSupport.h"

#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"

using reporttest::ReportTest;

namespace {

// A field type with its fixed key and its class. The class decides which format rows the field
// editor shows.
struct NameCase {
    int32_t type;
    const char* key;
    int32_t fieldClass;
};

}  // namespace

TEST(ReportField, KeysClassesAndHeadings) {
    // Types 1 and 31 are valid, while 0, 32 and -4 lie outside the range and must give the
    // undefined key with class 0. Class 0 is also that of ordinary fields such as the name, so the
    // class alone does not reveal an unknown type.
    const NameCase cases[] = {
        {1, "UID", 0},          {5, "name", 0},          {6, "description", 4},  {10, "parent", 3},
        {13, "start_date", 1},  {18, "expected_time", 2}, {23, "work_resources", 5}, {27, "mr_used", 6},
        {31, "location", 7},    {0, "undefined_field", 0}, {32, "undefined_field", 0}, {-4, "undefined_field", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The second argument picks the kind of name: 0 gives the fixed key, 2 the column heading,
        // and leaving it out the display name.
        EXPECT_EQ(kivReportField::fieldNameForType(c.type, 0), c.key);
        EXPECT_EQ(kivReportField::fieldClass(c.type), c.fieldClass);
    }
    // Display names and headings come from the localisation table.
    EXPECT_EQ(kivReportField::fieldNameForType(ReportFieldUID), "Identifier");
    EXPECT_EQ(kivReportField::fieldNameForType(ReportFieldUID, 2), "ID");
    EXPECT_EQ(kivReportField::fieldNameForType(ReportFieldName, 2), "Name");
}

TEST(ReportDescription, FieldsAreUniqueAndMarkTheReport) {
    kivReportDescription r;
    EXPECT_EQ(r.structType(), ReportStructPlain);
    // A new description starts out marked for saving, so the mark has to be cleared by hand before
    // the calls that must leave it alone.
    EXPECT_TRUE(r.isNeedSave());
    r.addFieldOfType(ReportFieldName);
    r.addFieldOfType(ReportFieldWBS);
    r.setIsNeedSave(false);
    r.addFieldOfType(ReportFieldName);  // already there: nothing changes
    EXPECT_EQ(r.fields().size(), 2u);
    EXPECT_FALSE(r.isNeedSave());
    r.removeFieldOfType(ReportFieldUID);  // absent: nothing
    EXPECT_FALSE(r.isNeedSave());
    r.removeFieldOfType(ReportFieldName);
    EXPECT_TRUE(r.isNeedSave());
    // Removal closes the gap, so the remaining field moves from index 1 to index 0.
    ASSERT_EQ(r.fields().size(), 1u);
    EXPECT_EQ(r.fields()[0]->fieldType(), ReportFieldWBS);
    EXPECT_TRUE(r.haveFieldOfType(ReportFieldWBS));
    EXPECT_EQ(r.getFieldOfType(ReportFieldName), nullptr);
}

TEST(ReportDescription, ArchiveRoundTripIsClean) {
    kivReportCurator::registerCodingClasses();
    // The values after the type are the format, skip when empty and skip when present. The two
    // flags differ here, so a swap during coding would be noticed.
    auto r = reporttest::makeReport("Mine", ReportStructTree, {{ReportFieldName}, {ReportFieldEndDate, 17, false, true}});
    platform::ArchiveValue::Array array{platform::ArchiveValue(std::static_pointer_cast<platform::Coding>(r))};
    const auto data = platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::move(array)));
    // The names list the classes expected in the archive: the report and the fields it holds.
    auto back = platform::KeyedUnarchiver::unarchivedValue(data, {"kivReportDescription", "kivReportField"});
    ASSERT_TRUE(back);
    const auto* list = back.value().get<platform::ArchiveValue::Array>();
    ASSERT_TRUE(list && list->size() == 1);
    auto copy = std::dynamic_pointer_cast<kivReportDescription>(*(*list)[0].get<platform::ArchiveValue::Object>());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "Mine");
    EXPECT_EQ(copy->structType(), ReportStructTree);
    // Although a new description starts marked, a decoded one must not be. Otherwise a list that
    // has just been loaded would be written again at the next save.
    EXPECT_FALSE(copy->isNeedSave());
    ASSERT_EQ(copy->fields().size(), 2u);
    EXPECT_EQ(copy->fields()[1]->fieldType(), ReportFieldEndDate);
    EXPECT_EQ(copy->fields()[1]->format(), 17);
    EXPECT_TRUE(copy->fields()[1]->isSkipRowWhenPresent());
    EXPECT_FALSE(copy->fields()[1]->isSkipRowWhenEmpty());
}

TEST_F(ReportTest, FirstUseGivesTheStandardReportsSavedOnce) {
    // With nothing stored, the first access builds the standard list. These reports are still
    // unsaved until saveReportsArray clears their marks.
    auto& list = kivReportCurator::reportsArray();
    ASSERT_EQ(list.size(), 5u);
    const char* names[] = {"Active task register", "Gantt chart schedule detail", "Diagram register tree",
                           "Resource assignments", "Material resource report"};
    const int32_t structs[] = {ReportStructPlain, ReportStructGanttTree, ReportStructTree, ReportStructPlain,
                               ReportStructTree};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i]->name(), names[i]);
        EXPECT_EQ(list[i]->structType(), structs[i]);
    }
    const auto& first = list[0]->fields();
    ASSERT_EQ(first.size(), 5u);
    EXPECT_TRUE(first[3]->isSkipRowWhenEmpty());
    // Format 17 shows neither date nor time. The column is there for its rule, which drops rows
    // that have an end date and so keeps the active tasks.
    EXPECT_EQ(first[4]->format(), 17);
    EXPECT_TRUE(first[4]->isSkipRowWhenPresent());
    EXPECT_EQ(list[4]->fields()[3]->format(), 135);
    EXPECT_EQ(list[4]->fields().back()->fieldType(), ReportFieldMaterialReal);

    kivReportCurator::saveReportsArray();
    EXPECT_FALSE(list[0]->isNeedSave());
    // Besides the cleared marks, the stored blob itself must be there, because the next step
    // replaces it.
    ASSERT_TRUE(delegate->loadReportDecriptions());
    // A second save has nothing to write: the blob is not touched.
    coretest::exec(db(), "UPDATE kiv_settings SET report_descriptions = x'00'");
    kivReportCurator::saveReportsArray();
    // The one-byte blob is still in place, which shows that the save left the row alone. A write
    // would have put a full archive there.
    EXPECT_EQ(delegate->loadReportDecriptions()->size(), 1u);

    // A damaged blob reads as a fresh standard list.
    kivReportCurator::releaseReportsArray();
    // Releasing the list makes the next access read the settings again, and the single byte cannot
    // be decoded as a report list.
    EXPECT_EQ(kivReportCurator::reportsArray().size(), 5u);
}

TEST_F(ReportTest, StoredListComesBackAndStandardReportsCanBeAddedAgain) {
    auto& list = kivReportCurator::reportsArray();
    // The added report carries the mark of a new description, so the following save has something
    // to write.
    list.push_back(reporttest::makeReport("Mine", ReportStructDiagram, {{ReportFieldUID}}));
    kivReportCurator::saveReportsArray();
    kivReportCurator::releaseReportsArray();
    // The list is fetched anew after the release, so its contents come from the stored blob and
    // not from memory.
    auto& back = kivReportCurator::reportsArray();
    ASSERT_EQ(back.size(), 6u);
    EXPECT_EQ(back[5]->name(), "Mine");
    // The standard reports are appended without a check for those already there: 6 + 5 = 11, and
    // the second set begins at index 6.
    kivReportCurator::addStandartReports();
    EXPECT_EQ(back.size(), 11u);
    EXPECT_EQ(back[6]->name(), "Active task register");
}

TEST_F(ReportTest, MarksStayWhenTheWriteFails) {
    auto& list = kivReportCurator::reportsArray();
    // The trigger refuses updates of this one column, so the save fails inside SQLite while the
    // rest of the database keeps working.
    coretest::exec(db(), "CREATE TRIGGER no_reports BEFORE UPDATE OF report_descriptions ON kiv_settings "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    kivReportCurator::saveReportsArray();
    // The mark may go only after a successful write. If it were cleared here, the second save
    // would find nothing to do and the reports would be lost.
    EXPECT_TRUE(list[0]->isNeedSave());
    coretest::exec(db(), "DROP TRIGGER no_reports");
    kivReportCurator::saveReportsArray();
    EXPECT_FALSE(list[0]->isNeedSave());
    EXPECT_TRUE(delegate->loadReportDecriptions());
}

TEST_F(ReportTest, LastReportFollowsTheReportNotItsPosition) {
    auto& list = kivReportCurator::reportsArray();
    kivReportCurator::setLastReportNumb(kivReportCurator::kNotFound);
    EXPECT_EQ(kivReportCurator::lastReportDecription(), nullptr);
    // Valid indexes run from 0 to 4, so the length itself is out of range and is turned into
    // kNotFound.
    kivReportCurator::setLastReportNumb(5);  // the list's length
    EXPECT_EQ(kivReportCurator::lastReportNumb(), kivReportCurator::kNotFound);

    kivReportCurator::setLastReportNumb(2);
    auto chosen = list[2];
    // The index is worked out from the remembered report, so it moves from 2 to 1 when an earlier
    // entry is erased, even though the list is changed directly.
    list.erase(list.begin());  // a report before it goes
    EXPECT_EQ(kivReportCurator::lastReportDecription(), chosen);
    EXPECT_EQ(kivReportCurator::lastReportNumb(), 1);

    // The curator starts on it, and deleting it forgets it.
    kivReportCurator c;
    EXPECT_EQ(c.report(), chosen);
    c.deleteReport(chosen);
    EXPECT_EQ(c.report(), nullptr);
    EXPECT_EQ(kivReportCurator::lastReportNumb(), kivReportCurator::kNotFound);
    // Five reports, less the one erased above and the one deleted by the curator, leave three.
    EXPECT_EQ(list.size(), 3u);
}

TEST_F(ReportTest, StoredIndexWaitsForTheList) {
    // The settings row is read before the list is loaded.
    kivReportCurator::setLastReportNumb(3);
    // While the list is not loaded, the index can be neither checked nor tied to a report, so it
    // is handed back as it was set. It becomes a report once the list is there.
    EXPECT_EQ(kivReportCurator::lastReportNumb(), 3);
    EXPECT_EQ(kivReportCurator::lastReportDecription(), kivReportCurator::reportsArray()[3]);
}

TEST(ReportObjectHint, LooksOnlyAtTheAskedPage) {
    auto a = kivObject::create(), b = kivObject::create(), c = kivObject::create(), d = kivObject::create();
    const platform::Rect r{12, 10, 100, 20};
    // All hints share one rectangle, so only the page can tell them apart. On page 1 two of them
    // overlap and the first in the list wins.
    kivReportObjectHint::List hints{std::make_shared<kivReportObjectHint>(a, 1, r),
                                    std::make_shared<kivReportObjectHint>(b, 1, r),
                                    std::make_shared<kivReportObjectHint>(c, 2, r),
                                    std::make_shared<kivReportObjectHint>(d, 3, r)};
    EXPECT_EQ(kivReportObjectHint::objectFrom(hints, {50, 15}, 2), c);
    EXPECT_EQ(kivReportObjectHint::objectFrom(hints, {50, 15}, 1), a);
    // The rectangle covers y from 10 to 30, so a point at 40 lies below it and hits nothing.
    EXPECT_EQ(kivReportObjectHint::objectFrom(hints, {50, 40}, 2), nullptr);
    EXPECT_EQ(kivReportObjectHint::objectFrom(hints, {50, 15}, 4), nullptr);
    EXPECT_EQ(kivReportObjectHint::objectFrom({}, {50, 15}, 1), nullptr);
    EXPECT_EQ(kivReportObjectHint::hintFor(c, hints), hints[2]);
    // Lookup goes by the object itself, so a newly created one has no hint.
    EXPECT_EQ(kivReportObjectHint::hintFor(kivObject::create(), hints), nullptr);
}
