// Deleting from a saved diagram: the rows of one edit (an object with its links, a
// selection) wait for the end of the edit and go in one commit that does not wait for the
// disk, the save then syncs the log; a statement in between finds them gone, another
// connection sees nothing until the edit ends, and a failed delete leaves the rows that
// deleting one by one leaves. Deletes the store refuses (another program writing it, a full
// disk) stay owed across failed saves and are written once it takes writes again, with the
// runs, progress, assignments and material usages changed meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/RowDeleteBatch.h"
#include "core/SaveJournal.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "execution/kivTiming.h"
#include "objects/kivProcess.h"
#include "tests/common/FaultyDisk.h"
#include "tests/common/StoreWriter.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/HangingRows.h"

namespace {

class RowDeletes : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // As the launch leaves it: a file another program holds costs one short wait.
        db().setBusyWait(1.0, 3.0);
        d = kivDiagramm::diagrammWithName(std::string("Rows"), platform::Rect{0, 0, 2000, 1500});
        for (int i = 0; i < 5; ++i) {
            objects.push_back(makeRecord<kivProcess>("P" + std::to_string(i), platform::Rect{100.0 + 250 * i, 100, 150, 100}));
            d->addObject(objects.back());
        }
        // The middle one has four links.
        for (auto [from, to] : {std::pair{0, 2}, {2, 1}, {2, 3}, {4, 2}, {0, 1}}) {
            auto l = kivLink::createWithFrom(objects[from], objects[to]);
            d->addLink(l);
            links.push_back(l);
        }
        delegate->save();
        ASSERT_FALSE(db().isSyncOwed());
    }
    int64_t rows(const std::string& table) {
        return coretest::scalar(db(), "SELECT count(*) FROM " + table + " WHERE diagramm_id=" + std::to_string(d->kivID()))
            .value_or(-1);
    }
    std::shared_ptr<kivDiagramm> d;
    std::vector<std::shared_ptr<kivObject>> objects;
    std::vector<std::shared_ptr<kivLink>> links;
};

}  // namespace

TEST_F(RowDeletes, AnEditsRowsGoTogetherAndTheSaveSyncsThem) {
    ASSERT_EQ(rows("kiv_object"), 5);
    ASSERT_EQ(rows("kiv_link"), 5);
    d->deleteObject(objects[2]);
    EXPECT_EQ(rows("kiv_object"), 4);
    EXPECT_EQ(rows("kiv_link"), 1);
    EXPECT_TRUE(db().isSyncOwed());
    delegate->save();
    EXPECT_FALSE(db().isSyncOwed());

    auto set = kivObjectSet::setFor(d);
    set->addObject(objects[0]);
    set->addObject(objects[1]);
    d->removeObjectSet(*set);
    EXPECT_EQ(rows("kiv_object"), 2);
    EXPECT_EQ(rows("kiv_link"), 0);
    EXPECT_TRUE(db().isSyncOwed());
    EXPECT_TRUE(delegate->reportedErrors().empty());

    // Nothing stored, nothing owed.
    delegate->save();
    auto fresh = makeRecord<kivProcess>("New", platform::Rect{900, 600, 150, 100});
    d->addNewObject(fresh);
    d->deleteObject(fresh);
    EXPECT_FALSE(db().isSyncOwed());
}

TEST_F(RowDeletes, WaitingDeletesAreDoneForTheNextStatementAndHiddenFromOthersUntilTheEnd) {
    platform::Database other;
    ASSERT_TRUE(other.open(db().path()));
    auto seen = [&](const std::string& table) {
        return coretest::scalar(other, "SELECT count(*) FROM " + table + " WHERE diagramm_id=" + std::to_string(d->kivID()))
            .value_or(-1);
    };
    {
        RowDeleteBatch batch;
        links[0]->deleteFromBase();
        links[1]->deleteFromBase();
        objects[0]->deleteFromBase();
        EXPECT_EQ(seen("kiv_link"), 5);  // still waiting
        EXPECT_EQ(seen("kiv_object"), 5);
        {
            RowDeleteBatch inner;  // joins the open one
            links[2]->deleteFromBase();
        }
        EXPECT_EQ(seen("kiv_link"), 5);
        // This connection's next statement finds them done.
        EXPECT_EQ(rows("kiv_link"), 2);
        EXPECT_EQ(seen("kiv_link"), 2);
        links[3]->deleteFromBase();
        EXPECT_EQ(seen("kiv_link"), 2);
    }
    EXPECT_EQ(seen("kiv_link"), 1);
    EXPECT_EQ(seen("kiv_object"), 4);
    EXPECT_TRUE(delegate->reportedErrors().empty());
}

TEST_F(RowDeletes, AFailedDeleteLeavesWhatDeletingOneByOneLeaves) {
    const std::string refused = std::to_string(links[2]->kivID());
    coretest::exec(db(), "CREATE TRIGGER refuse BEFORE DELETE ON kiv_link WHEN old.link_id=" + refused +
                             " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    d->deleteObject(objects[2]);
    // Every other row of the edit is gone; the refused one stays, reported once.
    EXPECT_EQ(rows("kiv_object"), 4);
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_link WHERE diagramm_id=" + std::to_string(d->kivID()) +
                                         " AND link_id<>" + refused),
              1);
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_link WHERE link_id=" + refused), 1);
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_NE(delegate->reportedErrors()[0].find("refused"), std::string::npos) << delegate->reportedErrors()[0];
}

// Owed deletes that a save writes join its transaction; trying a transaction of their own
// inside it failed, and that failure ("cannot start a transaction within a transaction") then
// stood as the reason of the save's next report. A refused row of the save is what it tells.
TEST_F(RowDeletes, OwedDeletesJoinAnOpenTransactionAndASaveTellsItsOwnFailure) {
    {
        plenvio_test::StoreWriter writer(db().path());
        ASSERT_TRUE(writer.held());
        d->deleteObject(objects[2]);
    }
    ASSERT_GT(RowDeleteBatch::owedCount(), 1u);
    {
        SaveJournal journal(db());
        RowDeleteBatch::writeOwed();
        EXPECT_EQ(db().lastErrorMessage().find("within a transaction"), std::string::npos) << db().lastErrorMessage();
        ASSERT_TRUE(journal.commit());
    }
    coretest::exec(db(), "CREATE TRIGGER refuse BEFORE INSERT ON kiv_object WHEN new.name='N' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    d->addObject(makeRecord<kivProcess>("N", platform::Rect{900, 600, 150, 100}));
    delegate->clearReportedErrors();
    EXPECT_FALSE(delegate->save());
    EXPECT_EQ(RowDeleteBatch::owedCount(), 0u);
    ASSERT_FALSE(delegate->reportedErrors().empty());
    EXPECT_EQ(delegate->reportedErrors().back().rfind(
                  "Failed to save changes with message 'refused': refused. Your changes to 1 diagram (", 0),
              0u)
        << delegate->reportedErrors().back();
}

TEST_F(RowDeletes, ClosingTheStoreWritesTheWaitingDeletes) {
    const std::string path = db().path();
    {
        RowDeleteBatch batch;
        links[0]->deleteFromBase();
        objects[4]->deleteFromBase();
        ASSERT_TRUE(db().close());
    }
    platform::Database reopened;
    ASSERT_TRUE(reopened.open(path));
    const std::string diagram = std::to_string(d->kivID());
    EXPECT_EQ(coretest::scalar(reopened, "SELECT count(*) FROM kiv_link WHERE diagramm_id=" + diagram), 4);
    EXPECT_EQ(coretest::scalar(reopened, "SELECT count(*) FROM kiv_object WHERE diagramm_id=" + diagram), 4);
    EXPECT_TRUE(delegate->reportedErrors().empty());
}

namespace {

// The store refuses writes for now: another program holds its write lock, or the disk is full.
struct Refusal {
    const char* name;
    bool busy;
};
const Refusal kRefusals[] = {{"AnotherProgramWritesTheStore", true}, {"TheDiskIsFull", false}};

class RefusedDeletes : public RowDeletes, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        disk.emplace();  // before the store opens: its connection goes through it
        RowDeletes::SetUp();
    }
    void TearDown() override {
        db().close();
        disk.reset();
    }
    void refuse() {
        if (kRefusals[GetParam()].busy) {
            writer.emplace(db().path());
            ASSERT_TRUE(writer->held());
        } else {
            disk->setFull(true);
        }
    }
    void allow() {
        writer.reset();
        disk->setFull(false);
    }
    int64_t inFile(const std::string& sql) {
        platform::Database reader;
        EXPECT_TRUE(reader.open(db().path(), platform::Database::OpenMode::ReadOnly));
        return coretest::scalar(reader, sql).value_or(-1);
    }
    int64_t told(const std::string& text) {
        return std::count_if(delegate->reportedErrors().begin(), delegate->reportedErrors().end(),
                             [&](const std::string& r) { return r.find(text) != std::string::npos; });
    }
    std::optional<plenvio_test::FaultyDisk> disk;
    std::optional<plenvio_test::StoreWriter> writer;
};

}  // namespace

TEST_P(RefusedDeletes, StayOwedAcrossFailedSavesAndNeverComeBack) {
    const std::string diagram = std::to_string(d->kivID());
    const std::string objectsInFile = "SELECT count(*) FROM kiv_object WHERE diagramm_id=" + diagram;
    const std::string linksInFile = "SELECT count(*) FROM kiv_link WHERE diagramm_id=" + diagram;
    // The object that stays runs and has an assignment and a material usage, all saved.
    const auto& kept = objects[4];
    kept->runOn(platform::Clock::now(), kivTiming::kReal);
    auto assignment = coretest::assignNew(*kept, "Ann", 10);
    auto flour = coretest::newMaterial("Flour");
    auto usage = coretest::use(*kept, flour, 2);
    ASSERT_TRUE(delegate->save());
    const std::string runRow = "SELECT count(*) FROM kiv_timing WHERE timing_id=" + std::to_string(kept->realTiming()->kivID());
    ASSERT_EQ(inFile(runRow + " AND progress=0"), 1);
    const int64_t objectLinks = inFile("SELECT count(*) FROM kiv_object_link");
    refuse();

    // Progress, units and amounts change, and a second usage is added.
    kept->realTiming()->setProgress(0.5);
    assignment->setUnits(77);
    usage->setAmount(3);
    coretest::use(*kept, flour, 5);

    // Each action holds the main thread about a second at most, whatever it deletes.
    auto action = [](const std::function<void()>& edit) {
        const auto start = std::chrono::steady_clock::now();
        edit();
        return std::chrono::steady_clock::now() - start;
    };
    for (int i : {2, 3}) EXPECT_LT(action([&] { d->deleteObject(objects[i]); }), std::chrono::seconds(3)) << i;
    // Cut two objects, and paste them back as copies.
    auto set = kivObjectSet::setFor(d);
    set->addObject(objects[0]);
    set->addObject(objects[1]);
    const std::vector<uint8_t> cut = kivObjectSet::archivedData(set);
    EXPECT_LT(action([&] { d->removeObjectSet(*set); }), std::chrono::seconds(3));
    auto pasted = kivObjectSet::unarchiveObjectSet(cut);
    ASSERT_TRUE(pasted);
    d->addObjectSet(*pasted, platform::Point{900, 700});

    // Nothing reached the file; each refused action was told, with the reason and what is kept.
    EXPECT_EQ(inFile(objectsInFile), 5);
    EXPECT_EQ(inFile(linksInFile), 5);
    EXPECT_GE(told("What was deleted stays deleted here, and the next save removes it"), 3);
    const char* reason = kRefusals[GetParam()].busy ? "another program is using the database file" : "the disk is full";
    EXPECT_EQ(told(std::string("': ") + reason + ". What was deleted stays deleted here"), told("stays deleted here"));
    EXPECT_EQ(told("Nothing was lost"), 0);
    // The paste, which could not be written, says so once, with the reason and what waits.
    EXPECT_EQ(told("Failed to save changes with message '"), 1);
    EXPECT_EQ(told(std::string("': ") + reason + ". "), told("': "));
    EXPECT_EQ(told(" and deletions are not in the database file yet;"), 1);

    // A save while the store still refuses writes nothing, and drops nothing.
    EXPECT_FALSE(delegate->save());
    EXPECT_EQ(inFile(objectsInFile), 5);
    EXPECT_EQ(inFile("SELECT count(*) FROM kiv_object_link"), objectLinks);
    EXPECT_EQ(inFile(runRow + " AND progress=0"), 1);

    allow();
    delegate->clearReportedErrors();
    EXPECT_TRUE(delegate->save());
    EXPECT_TRUE(delegate->reportedErrors().empty()) << delegate->reportedErrors().front();
    // The untouched object and the two pasted copies with the link between them; nothing
    // deleted or cut came back.
    EXPECT_EQ(inFile(objectsInFile), 3);
    EXPECT_EQ(inFile(linksInFile), 1);
    // (No id is reused: the untouched object holds the highest.)
    for (int i : {0, 1, 2, 3}) {
        EXPECT_EQ(inFile("SELECT count(*) FROM kiv_object WHERE object_id=" + std::to_string(objects[i]->kivID())), 0) << i;
    }
    EXPECT_EQ(inFile(objectsInFile + " AND name IN ('P2','P3')"), 0);
    // What hangs on the objects is in the file as the records hold it.
    for (const auto& o : d->kivObjects()) coretest::expectHangingRowsOf(db(), *o);
    EXPECT_EQ(inFile("SELECT count(*) FROM kiv_object_link"), objectLinks + 1);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedDeletes, ::testing::Range(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return kRefusals[info.param].name; });
