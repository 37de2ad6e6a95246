// A paste into a saved diagram writes the pasted objects' rows in one transaction: all of
// them or, when the transaction does not commit, none, every pasted object and its runs
// keeping their need to be saved (and no row id), so the next save writes them all; the
// failure is told once, with its reason and what waits.
#include <gtest/gtest.h>

#include <string>

#include "core/kivDiagramm.h"
#include "core/kivObjectSet.h"
#include "execution/kivTiming.h"
#include "objects/kivProcess.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/HangingRows.h"

namespace {

class PasteRows : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        d = kivDiagramm::diagrammWithName(std::string("Paste"), platform::Rect{0, 0, 3000, 2000});
        d->addObject(makeRecord<kivProcess>(std::string("Kept"), platform::Rect{100, 100, 150, 100}));
        delegate->save();
        ASSERT_NE(d->kivID(), 0u);
    }
    // Each pasted object comes with a finished run, as a copied object that ran does.
    std::shared_ptr<kivObjectSet> pasted(const std::vector<std::string>& names) {
        auto set = kivObjectSet::setFor(d);
        double x = 400;
        for (const auto& n : names) {
            auto o = makeRecord<kivProcess>(n, platform::Rect{x, 400, 150, 100});
            auto run = kivTiming::newTimingFor(o);
            run->setStart(platform::Clock::now() - 7200);
            run->setEnd(platform::Clock::now() - 3600);
            run->setProgress(0.25);
            o->addTiming(run);
            set->addObject(o);
            x += 250;
        }
        set->resetFrame();
        d->addObjectSet(*set, platform::Point{1200, 900});
        return set;
    }
    int64_t rows() {
        return coretest::scalar(db(), "SELECT count(*) FROM kiv_object WHERE diagramm_id=" + std::to_string(d->kivID()))
            .value_or(-1);
    }
    std::shared_ptr<kivDiagramm> d;
};

}  // namespace

TEST_F(PasteRows, ThePastedRowsAreWrittenTogether) {
    auto set = pasted({"A", "B", "C"});
    EXPECT_EQ(rows(), 4);
    for (const auto& o : set->kivObjects()) {
        EXPECT_NE(o->kivID(), 0u);
        coretest::expectHangingRowsOf(db(), *o);
    }
}

TEST_F(PasteRows, ATransactionThatDoesNotCommitLeavesEveryPastedObjectOwed) {
    // The last row ends the whole transaction: written one by one, the first two would stay.
    coretest::exec(db(), "CREATE TRIGGER refuse BEFORE INSERT ON kiv_object WHEN new.name='C' "
                         "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END");
    delegate->clearReportedErrors();
    auto set = pasted({"A", "B", "C"});
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(coretest::scalar(db(), "SELECT count(*) FROM kiv_timing"), 0);
    for (const auto& o : set->kivObjects()) {
        EXPECT_EQ(o->kivID(), 0u) << *o->name();
        EXPECT_TRUE(o->isNeedSave()) << *o->name();
        // Nor does its run claim a row the file does not have.
        EXPECT_EQ(o->realTiming()->kivID(), 0u) << *o->name();
        EXPECT_TRUE(o->realTiming()->isNeedSave()) << *o->name();
    }
    // Told once, after the refused row, with the store's message, the reason and the diagram
    // whose changes wait.
    ASSERT_EQ(delegate->reportedErrors().size(), 2u);
    EXPECT_EQ(delegate->reportedErrors()[0], "Failed to insert into the database with message 'refused'.");
    EXPECT_EQ(delegate->reportedErrors()[1],
              "Failed to save changes with message 'refused': refused. Your changes to 1 diagram (" + d->safeName() +
                  ") are not in the database file yet; they stay open here and the next save tries them again.");

    coretest::exec(db(), "DROP TRIGGER refuse");
    delegate->save();
    EXPECT_EQ(rows(), 4);
    for (const auto& o : set->kivObjects()) {
        EXPECT_NE(o->kivID(), 0u);
        coretest::expectHangingRowsOf(db(), *o);
    }
}
