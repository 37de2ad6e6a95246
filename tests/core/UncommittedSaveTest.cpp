// Saves whose transaction does not commit (a failing COMMIT, a transaction the engine ends
// itself, a full disk): every record written in it gets back its earlier id and its need to
// be saved, so the next save writes each of them exactly once and overwrites nothing.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "core/RowDeleteBatch.h"
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivWorkResource.h"
#include "execution/kivTiming.h"
#include "objects/kivProcess.h"
#include "scheduling/calendars/kivCalendar.h"
#include "tests/common/StoreWriter.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/HangingRows.h"

using coretest::CoreTest;
using coretest::exec;
using coretest::scalar;
using coretest::text;

namespace {

constexpr const char* kNotCommitted = "Failed to save changes with message '";

// COMMIT refuses while a row of commit_guard points at no parent (a deferred foreign key);
// the triggers add such a row whenever the save writes the table named.
void failCommitsOn(platform::Database& db, const std::vector<std::string>& writes) {
    exec(db, "PRAGMA foreign_keys=ON");
    exec(db, "CREATE TABLE IF NOT EXISTS guard_parent(id INTEGER PRIMARY KEY)");
    exec(db, "CREATE TABLE IF NOT EXISTS commit_guard(ref INTEGER REFERENCES guard_parent(id) "
             "DEFERRABLE INITIALLY DEFERRED)");
    int n = 0;
    for (const auto& w : writes) {
        exec(db, "CREATE TRIGGER guard_" + std::to_string(++n) + " AFTER " + w +
                     " BEGIN INSERT INTO commit_guard VALUES (1); END");
    }
}

void dropTriggers(platform::Database& db) {
    std::vector<std::string> names;
    {
        platform::Statement st = db.prepare("SELECT name FROM sqlite_master WHERE type='trigger'");
        while (st.step().isRow()) names.push_back(st.columnText(0).value_or(""));
    }
    for (const auto& n : names) exec(db, "DROP TRIGGER " + n);
}

int64_t count(platform::Database& db, const std::string& table) {
    return scalar(db, "SELECT count(*) FROM " + table).value_or(-1);
}

class UncommittedSave : public CoreTest {
protected:
    // Root holds P (saved before the fault, with a run, an assignment and a material usage)
    // and new N with a link P -> N and a layer; N drills down into a new diagram holding C.
    // Before the failing save: P's progress, its assignment's units and its usage's amount
    // change, P gets a second usage and N a run and an assignment.
    void buildTree() {
        root = kivDiagramm::diagrammWithName("Root", platform::Rect{0, 0, 2000, 1500});
        p = makeRecord<kivProcess>("P", platform::Rect{100, 100, 150, 100});
        root->addObject(p);
        p->runOn(platform::Clock::now(), kivTiming::kReal);
        pAssignment = coretest::assignNew(*p, "Ann", 10);
        flour = coretest::newMaterial("Flour");
        pUsage = coretest::use(*p, flour, 2);
        delegate->save();
        ASSERT_TRUE(delegate->reportedErrors().empty());
        rootID = root->kivID();
        pID = p->kivID();
        ASSERT_TRUE(p->realTiming());
        pRunID = p->realTiming()->kivID();
        ASSERT_NE(pRunID, 0u);

        p->setName("P edited");
        p->setIsNeedSave(true);
        p->realTiming()->setProgress(0.5);
        pAssignment->setUnits(77);
        pUsage->setAmount(3);
        coretest::use(*p, flour, 5);
        n = makeRecord<kivProcess>("N", platform::Rect{400, 100, 150, 100});
        n->setDescription(std::string(20000, 'd'));  // pages enough to outgrow a small file
        root->addObject(n);
        link = kivLink::createWithFrom(p, n);
        root->addLink(link);
        layer = kivDiagramLayer::create();
        layer->setName("Notes");
        root->setKivLayers(kivDiagramm::LayerList{layer});
        layer->setObject(root);
        sub = kivDiagramm::diagrammWithName("Sub", platform::Rect{0, 0, 800, 600});
        sub->setParent(n);
        n->setDrillDown(sub);
        c = makeRecord<kivProcess>("C", platform::Rect{100, 100, 150, 100});
        sub->addObject(c);
        n->runOn(platform::Clock::now(), kivTiming::kReal);
        ASSERT_TRUE(n->realTiming());
        coretest::assignNew(*n, "Bob", 40);
    }

    // Root holds new P and N, with a link P -> N.
    void buildLinkedPair() {
        root = kivDiagramm::diagrammWithName("Root", platform::Rect{0, 0, 2000, 1500});
        p = makeRecord<kivProcess>("P", platform::Rect{100, 100, 150, 100});
        n = makeRecord<kivProcess>("N", platform::Rect{400, 100, 150, 100});
        root->addObject(p);
        root->addObject(n);
        link = root->linkFrom(p, n);
    }

    // Every record has a row that says what the record says, and no row is there twice.
    void expectFileMatchesRecords() {
        for (const auto& o : {std::static_pointer_cast<kivObject>(root), p, n, std::static_pointer_cast<kivObject>(sub), c}) {
            ASSERT_NE(o->kivID(), 0u) << *o->name();
            EXPECT_EQ(text(db(), "SELECT name FROM kiv_object WHERE object_id=" + std::to_string(o->kivID())), o->name());
            // A GUID made from an id follows the id the object holds now, not one taken back.
            auto guid = o->kivGUID();
            ASSERT_TRUE(guid);
            const std::string suffix = "-" + std::to_string(o->kivID());
            EXPECT_EQ(guid->substr(guid->size() - suffix.size()), suffix) << *guid;
        }
        for (const auto& o : {p, n, c}) EXPECT_FALSE(o->isNeedSave()) << *o->name();
        EXPECT_EQ(count(db(), "kiv_object WHERE name IN ('Root','P edited','N','Sub','C')"), 5);
        const std::string nRow = " FROM kiv_object WHERE object_id=" + std::to_string(n->kivID());
        EXPECT_EQ(scalar(db(), "SELECT drilldown_id" + nRow), static_cast<int64_t>(sub->kivID()));
        EXPECT_EQ(scalar(db(), "SELECT diagramm_id FROM kiv_object WHERE object_id=" + std::to_string(c->kivID())),
                  static_cast<int64_t>(sub->kivID()));

        ASSERT_NE(link->kivID(), 0u);
        EXPECT_EQ(count(db(), "kiv_link"), 1);
        EXPECT_EQ(scalar(db(), "SELECT from_id FROM kiv_link"), static_cast<int64_t>(p->kivID()));
        EXPECT_EQ(scalar(db(), "SELECT to_id FROM kiv_link"), static_cast<int64_t>(n->kivID()));

        ASSERT_NE(layer->kivID(), 0u);
        EXPECT_EQ(count(db(), "kiv_object_link WHERE ol_object_id=" + std::to_string(root->kivID())), 1);
        std::set<uint64_t> runs;
        for (const auto& o : {std::static_pointer_cast<kivObject>(root), p, n, std::static_pointer_cast<kivObject>(sub), c}) {
            coretest::expectHangingRowsOf(db(), *o);
            if (o->kivTimings())
                for (const auto& t : *o->kivTimings()) runs.insert(t->kivID());
            for (const auto& t : {o->realTiming(), o->planTiming()})
                if (t) runs.insert(t->kivID());
        }
        // Every run row, object link row and object's current run has its record, once.
        EXPECT_FALSE(runs.contains(0));
        EXPECT_EQ(count(db(), "kiv_timing"), static_cast<int64_t>(runs.size()));
        EXPECT_EQ(count(db(), "kiv_object_link"), 5);
        EXPECT_EQ(count(db(), "kiv_object WHERE timing<>0 AND timing NOT IN (SELECT timing_id FROM kiv_timing)"), 0);
    }

    std::shared_ptr<kivDiagramm> root, sub;
    std::shared_ptr<kivObject> p, n, c;
    std::shared_ptr<kivLink> link;
    std::shared_ptr<kivDiagramLayer> layer;
    std::shared_ptr<kivAssignment> pAssignment;
    std::shared_ptr<kivMaterialUsage> pUsage;
    std::shared_ptr<kivMaterialResource> flour;
    uint64_t rootID = 0, pID = 0, pRunID = 0;
};

// Each keeps the whole save out of the file: on a full disk a statement fails alone, but the
// save then commits none of the rest either.
struct Fault {
    const char* name;
    std::function<void(platform::Database&)> inject;
};

const Fault kFaults[] = {
    {"CommitFails", [](platform::Database& d) { failCommitsOn(d, {"INSERT ON kiv_link"}); }},
    {"EngineEndsTheTransaction",
     [](platform::Database& d) {
         exec(d, "CREATE TRIGGER lost AFTER INSERT ON kiv_link BEGIN SELECT raise(rollback,'disk I/O error'); END");
     }},
    {"DiskFull",
     [](platform::Database& d) {
         auto pages = scalar(d, "PRAGMA page_count");
         exec(d, "PRAGMA max_page_count=" + std::to_string(*pages));
     }},
};

class UncommittedAutosave : public UncommittedSave, public ::testing::WithParamInterface<int> {};

TEST_P(UncommittedAutosave, RecordsGetTheirIdsAndNeedToSaveBackAndTheNextSaveWritesThemOnce) {
    const Fault& k = kFaults[GetParam()];
    buildTree();
    const int64_t objectsBefore = count(db(), "kiv_object");
    k.inject(db());

    delegate->save();
    ASSERT_FALSE(delegate->reportedErrors().empty());
    EXPECT_EQ(delegate->reportedErrors().back().rfind(kNotCommitted, 0), 0u) << delegate->reportedErrors().back();
    // Nothing of the save is in the file, and no record claims a row it does not have.
    EXPECT_EQ(count(db(), "kiv_object"), objectsBefore);
    EXPECT_EQ(count(db(), "kiv_link"), 0);
    EXPECT_EQ(count(db(), "kiv_object_link"), 2);  // P's assignment and usage, as saved
    EXPECT_EQ(count(db(), "kiv_timing"), 1);
    EXPECT_EQ(text(db(), "SELECT progress FROM kiv_timing"), "0.0");
    // The runs, assignments and usages owe their rows again, and no run claims one.
    EXPECT_EQ(p->realTiming()->kivID(), pRunID);
    EXPECT_TRUE(p->realTiming()->isNeedSave());
    EXPECT_EQ(n->realTiming()->kivID(), 0u);
    EXPECT_TRUE(n->realTiming()->isNeedSave());
    EXPECT_TRUE(pAssignment->isNeedSave());
    EXPECT_TRUE(pUsage->isNeedSave());
    EXPECT_EQ(text(db(), "SELECT name FROM kiv_object WHERE object_id=" + std::to_string(pID)), "P");
    for (const auto& o : {n, std::static_pointer_cast<kivObject>(sub), c}) {
        EXPECT_EQ(o->kivID(), 0u) << *o->name();
        EXPECT_TRUE(o->isNeedSave()) << *o->name();
    }
    EXPECT_EQ(n->kivGUID(), std::nullopt);
    EXPECT_EQ(p->kivID(), pID);
    EXPECT_TRUE(p->isNeedSave());
    EXPECT_EQ(link->kivID(), 0u);
    EXPECT_TRUE(link->isNeedSave());
    EXPECT_EQ(layer->kivID(), 0u);
    EXPECT_TRUE(layer->isNeedSave());

    // Meanwhile an object saved on its own takes the next free row id; the records of the
    // failed save must not overwrite it later.
    auto other = kivDiagramm::diagrammWithName("Other", platform::Rect{0, 0, 100, 100});
    dropTriggers(db());
    exec(db(), "PRAGMA max_page_count=1073741823");
    other->save();
    const uint64_t otherID = other->kivID();
    ASSERT_NE(otherID, 0u);

    delegate->clearReportedErrors();
    delegate->save();
    EXPECT_TRUE(delegate->reportedErrors().empty()) << delegate->reportedErrors().front();
    expectFileMatchesRecords();
    EXPECT_EQ(root->kivID(), rootID);
    EXPECT_EQ(p->kivID(), pID);
    EXPECT_EQ(text(db(), "SELECT name FROM kiv_object WHERE object_id=" + std::to_string(otherID)), "Other");
}

INSTANTIATE_TEST_SUITE_P(Faults, UncommittedAutosave, ::testing::Range(0, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return kFaults[info.param].name; });

TEST_F(UncommittedSave, SettingsSaveRestoresRegistriesAndTheCalendarsBlob) {
    auto r = kivWorkResource::create();
    r->setName("Ann");
    kivWorkResource::addWorkResource(r);
    ASSERT_NE(r->kivID(), 0u);
    r->setName("Ann B.");
    r->setIsNeedSave(true);
    kivCalendar::calendars();
    kivCalendar::setCalendarsNeedSave();
    delegate->setPrefferedFormat(2);  // a setting only the settings row holds
    delegate->clearReportedErrors();

    failCommitsOn(db(), {"UPDATE ON kiv_settings"});
    delegate->saveState();
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_EQ(delegate->reportedErrors()[0].rfind(kNotCommitted, 0), 0u) << delegate->reportedErrors()[0];
    EXPECT_TRUE(r->isNeedSave());
    EXPECT_EQ(text(db(), "SELECT wr_name FROM kiv_work_resource"), "Ann");
    EXPECT_EQ(scalar(db(), "SELECT calendars_data IS NOT NULL FROM kiv_settings"), 0);
    EXPECT_EQ(scalar(db(), "SELECT ifnull(page_format_id,0) FROM kiv_settings"), 0);

    dropTriggers(db());
    delegate->clearReportedErrors();
    delegate->saveState();
    EXPECT_TRUE(delegate->reportedErrors().empty()) << delegate->reportedErrors().front();
    EXPECT_FALSE(r->isNeedSave());
    EXPECT_EQ(text(db(), "SELECT wr_name FROM kiv_work_resource"), "Ann B.");
    EXPECT_EQ(scalar(db(), "SELECT calendars_data IS NOT NULL FROM kiv_settings"), 1);
    EXPECT_EQ(scalar(db(), "SELECT page_format_id FROM kiv_settings"), 2);
}

TEST_F(UncommittedSave, DeletesTheSaveWroteAreOwedAgainWhenItDoesNotCommit) {
    root = kivDiagramm::diagrammWithName("Root", platform::Rect{0, 0, 2000, 1500});
    p = makeRecord<kivProcess>("P", platform::Rect{100, 100, 150, 100});
    root->addObject(p);
    delegate->save();
    // By name: once the row is gone, a new row may take its id.
    const std::string pRow = "SELECT count(*) FROM kiv_object WHERE name='P'";
    db().setBusyWait(0.2, 1.0);
    {
        // Another program holds the store: the delete is owed.
        plenvio_test::StoreWriter writer(db().path());
        ASSERT_TRUE(writer.held());
        root->deleteObject(p);
    }
    const std::size_t owed = RowDeleteBatch::owedCount();  // the object's row and what hangs on it
    ASSERT_GT(owed, 0u);
    ASSERT_EQ(scalar(db(), pRow), 1);

    // The next save writes the delete, but its transaction does not commit: the row is back in
    // the file, so the delete is owed again.
    failCommitsOn(db(), {"INSERT ON kiv_object"});
    root->addObject(makeRecord<kivProcess>("N", platform::Rect{400, 100, 150, 100}));
    EXPECT_FALSE(delegate->save());
    EXPECT_EQ(scalar(db(), pRow), 1);
    EXPECT_EQ(RowDeleteBatch::owedCount(), owed);

    dropTriggers(db());
    EXPECT_TRUE(delegate->save());
    EXPECT_EQ(scalar(db(), pRow), 0);
    EXPECT_EQ(RowDeleteBatch::owedCount(), 0u);
    EXPECT_EQ(count(db(), "kiv_object WHERE name='N'"), 1);
}

// Rows rewritten under their own ids (a move) keep their ids when the save does not commit,
// and owe their writes again: the file keeps the old places until the next save.
TEST_F(UncommittedSave, RowsRewrittenInPlaceAreOwedAgainWhenItDoesNotCommit) {
    buildLinkedPair();
    ASSERT_TRUE(delegate->save());
    const uint64_t pID = p->kivID(), linkID = link->kivID();
    const std::string pRow = " FROM kiv_object WHERE object_id=" + std::to_string(pID);
    const std::string linkRow = " FROM kiv_link WHERE link_id=" + std::to_string(linkID);
    const auto points = coretest::text(db(), "SELECT hex(points)" + linkRow);

    root->sizeObject(p, platform::Rect{100, 300, 150, 100}, true);
    ASSERT_TRUE(p->isNeedSave() && link->isNeedSave());
    failCommitsOn(db(), {"UPDATE ON kiv_link"});
    EXPECT_FALSE(delegate->save());
    EXPECT_EQ(p->kivID(), pID);
    EXPECT_EQ(link->kivID(), linkID);
    EXPECT_TRUE(p->isNeedSave());
    EXPECT_TRUE(link->isNeedSave());
    EXPECT_EQ(scalar(db(), "SELECT rect_y" + pRow), 100);
    EXPECT_EQ(text(db(), "SELECT hex(points)" + linkRow), points);

    dropTriggers(db());
    EXPECT_TRUE(delegate->save());
    EXPECT_FALSE(p->isNeedSave());
    EXPECT_FALSE(link->isNeedSave());
    EXPECT_EQ(scalar(db(), "SELECT rect_y" + pRow), 300);
    EXPECT_NE(text(db(), "SELECT hex(points)" + linkRow), points);
}

// Rows deleted while their records lived on (a delete written behind them): the save that
// finds no row to update writes each again under its id, never counting the empty update as
// written; one that does not commit leaves them missing and owed, and the next writes them.
TEST_F(UncommittedSave, RowsFoundMissingAreWrittenAgainUnderTheirIds) {
    buildLinkedPair();
    pUsage = coretest::use(*p, coretest::newMaterial("Flour"), 2);
    ASSERT_TRUE(delegate->save());
    const uint64_t pID = p->kivID(), linkID = link->kivID(), usageID = pUsage->kivID();
    const std::string pRow = " FROM kiv_object WHERE object_id=" + std::to_string(pID);
    const std::string linkRow = " FROM kiv_link WHERE link_id=" + std::to_string(linkID);
    const std::string usageRow = " FROM kiv_object_link WHERE object_link_id=" + std::to_string(usageID);
    for (const auto& row : {pRow, linkRow, usageRow}) exec(db(), "DELETE" + row);
    p->setName("P edited");
    p->setIsNeedSave(true);
    link->setLayer(3);
    pUsage->setAmount(5);

    failCommitsOn(db(), {"INSERT ON kiv_object"});
    EXPECT_FALSE(delegate->save());
    EXPECT_EQ(p->kivID(), pID);
    EXPECT_TRUE(p->isTemporaryID()) << "not in the file";
    EXPECT_TRUE(p->isNeedSave());
    EXPECT_TRUE(link->isNeedSave());
    EXPECT_TRUE(pUsage->isNeedSave());
    for (const auto& row : {pRow, linkRow, usageRow}) EXPECT_EQ(scalar(db(), "SELECT count(*)" + row), 0) << row;

    dropTriggers(db());
    EXPECT_TRUE(delegate->save());
    EXPECT_EQ(p->kivID(), pID);
    EXPECT_EQ(link->kivID(), linkID);
    EXPECT_EQ(pUsage->kivID(), usageID);
    EXPECT_FALSE(p->isTemporaryID());
    EXPECT_EQ(text(db(), "SELECT name" + pRow), "P edited");
    EXPECT_EQ(scalar(db(), "SELECT layer" + linkRow), 3);
    EXPECT_EQ(scalar(db(), "SELECT ol_float_parm" + usageRow), 5);
}

// The settings row's writer says whether the row was written.
class SettingsWriter : public AppDelegate_Base {
public:
    using AppDelegate_Base::RowWrite;
    using AppDelegate_Base::saveSettingsRow;
};

TEST(SettingsRowWrite, OnlyDoneCountsAsWritten) {
    platform::Clock::set(coretest::kNow);
    auto d = std::make_shared<SettingsWriter>();
    d->init();
    d->beginBaseLaunch();
    EXPECT_EQ(d->saveSettingsRow(18), SettingsWriter::RowWrite::Written);
    exec(d->database(), "CREATE TRIGGER refuse BEFORE UPDATE ON kiv_settings BEGIN SELECT raise(abort,'disk full'); END");
    // A row that holds all of it already is not written again.
    EXPECT_EQ(d->saveSettingsRow(18), SettingsWriter::RowWrite::Written);
    EXPECT_TRUE(d->reportedErrors().empty());
    d->setStartDiagrammID(7);
    EXPECT_EQ(d->saveSettingsRow(18), SettingsWriter::RowWrite::Failed);
    EXPECT_EQ(d->reportedErrors().back(), "Failed to update database with message 'disk full'.");
    exec(d->database(), "ALTER TABLE kiv_settings RENAME TO old_settings");
    EXPECT_EQ(d->saveSettingsRow(18), SettingsWriter::RowWrite::NotPrepared);
}

}  // namespace
