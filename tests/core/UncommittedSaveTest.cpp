// Saves whose transaction does not commit (a failing COMMIT, a transaction the engine ends
// itself, a full disk): every record written in it gets back its earlier id and its need to
// be saved, so the next save writes each of them exactly once and overwrites nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/RowDeleteBatch.h"
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivWorkResource.h"
#include "objects/kivProcess.h"
#include "scheduling/calendars/kivCalendar.h"
#include "tests/common/StoreWriter.h"
#include "tests/core/CoreTestSupport.h"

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
    // Root holds P (saved before the fault) and new N with a link P -> N and a layer; N drills
    // down into a new diagram holding C.
    void buildTree() {
        root = kivDiagramm::diagrammWithName("Root", platform::Rect{0, 0, 2000, 1500});
        p = makeRecord<kivProcess>("P", platform::Rect{100, 100, 150, 100});
        root->addObject(p);
        delegate->save();
        ASSERT_TRUE(delegate->reportedErrors().empty());
        rootID = root->kivID();
        pID = p->kivID();

        p->setName("P edited");
        p->setIsNeedSave(true);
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
        EXPECT_EQ(count(db(), "kiv_object_link"), 1);
        EXPECT_EQ(scalar(db(), "SELECT ol_object_id FROM kiv_object_link"), static_cast<int64_t>(root->kivID()));
    }

    std::shared_ptr<kivDiagramm> root, sub;
    std::shared_ptr<kivObject> p, n, c;
    std::shared_ptr<kivLink> link;
    std::shared_ptr<kivDiagramLayer> layer;
    uint64_t rootID = 0, pID = 0;
};

struct Fault {
    const char* name;
    std::function<void(platform::Database&)> inject;
    bool partlyWritten;  // a statement may fail alone and the rest commit
};

const Fault kFaults[] = {
    {"CommitFails", [](platform::Database& d) { failCommitsOn(d, {"INSERT ON kiv_link"}); }, false},
    {"EngineEndsTheTransaction",
     [](platform::Database& d) {
         exec(d, "CREATE TRIGGER lost AFTER INSERT ON kiv_link BEGIN SELECT raise(rollback,'disk I/O error'); END");
     },
     false},
    {"DiskFull",
     [](platform::Database& d) {
         auto pages = scalar(d, "PRAGMA page_count");
         exec(d, "PRAGMA max_page_count=" + std::to_string(*pages));
     },
     true},
};

class UncommittedAutosave : public UncommittedSave, public ::testing::WithParamInterface<int> {};

TEST_P(UncommittedAutosave, RecordsGetTheirIdsAndNeedToSaveBackAndTheNextSaveWritesThemOnce) {
    const Fault& k = kFaults[GetParam()];
    buildTree();
    const int64_t objectsBefore = count(db(), "kiv_object");
    k.inject(db());

    delegate->save();
    ASSERT_FALSE(delegate->reportedErrors().empty());
    if (!k.partlyWritten) {
        EXPECT_EQ(delegate->reportedErrors().back().rfind(kNotCommitted, 0), 0u) << delegate->reportedErrors().back();
        // Nothing of the save is in the file, and no record claims a row it does not have.
        EXPECT_EQ(count(db(), "kiv_object"), objectsBefore);
        EXPECT_EQ(count(db(), "kiv_link"), 0);
        EXPECT_EQ(count(db(), "kiv_object_link"), 0);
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
    }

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
    EXPECT_EQ(d->saveSettingsRow(18), SettingsWriter::RowWrite::Failed);
    EXPECT_EQ(d->reportedErrors().back(), "Failed to update database with message 'disk full'.");
    exec(d->database(), "ALTER TABLE kiv_settings RENAME TO old_settings");
    EXPECT_EQ(d->saveSettingsRow(18), SettingsWriter::RowWrite::NotPrepared);
}

}  // namespace
