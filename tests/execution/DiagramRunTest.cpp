// A diagram's run start, its contexts and dates, and a diagram saved and loaded mid-run.
#include <gtest/gtest.h>

#include "execution/CutShort.h"
#include "objects/kivFolder.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/execution/RunEngineFixture.h"

using namespace runtest;
using coretest::scalar;

namespace {

class DiagramRun : public RunEngineTest {};

TEST_F(DiagramRun, RunningStartsTheObjectsWithoutInputs) {
    auto p = chain(3);
    auto note = object("Note", kCommentType);
    auto fed = object("Fed by a note");
    link(note, fed);
    setNow(monday(10));
    diagram->diagrammRun(kReal);
    EXPECT_EQ(p[0]->timingState(kReal, std::nullopt), kRunning);
    EXPECT_EQ(p[0]->realTiming()->start(), monday(10));
    EXPECT_EQ(fed->timingState(kReal, std::nullopt), kRunning);
    EXPECT_EQ(p[1]->realTiming(), nullptr);
    EXPECT_EQ(note->realTiming(), nullptr);
    EXPECT_TRUE(diagram->isHaveTimings());

    // Running again rolls the old runs back first.
    p[1]->runOn(monday(10), kReal, std::nullopt);
    diagram->diagrammRun(kReal);
    EXPECT_EQ(p[1]->realTiming(), nullptr);
}

TEST_F(DiagramRun, ADrillDownRunsInTheChildContextFromItsParentsStart) {
    auto parent = object("Parent");
    auto sub = drillDown(parent);
    auto first = object("First", kProcessType, sub);
    auto second = object("Second", kProcessType, sub);
    link(first, second);
    parent->runOn(monday(9), kReal, std::string("a"));
    auto t = first->timingFor(std::string("a/"), kReal);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->start(), monday(9));
    EXPECT_EQ(second->realTiming(), nullptr);
    EXPECT_EQ(sub->parentContextsFor(kReal), std::vector<std::string>{"a"});
    EXPECT_EQ(sub->contextsListFor(first, kReal), std::vector<std::string>{"a/"});
    EXPECT_EQ(sub->contextsListFor(second, kReal), std::vector<std::string>{"a/"});
    EXPECT_EQ(sub->isNeedRunNewObjectOnContext(kReal, std::string("a/b")), monday(9));
    EXPECT_EQ(sub->isNeedRunNewObjectOnParentContext(kReal, std::string("z")), std::nullopt);
    // A single run in a drill-down context answers for that parent context, not the top one.
    EXPECT_EQ(sub->maxEndDateForMode(kReal, std::string("a")), monday(9));
    EXPECT_EQ(sub->maxEndDateForMode(kReal), std::nullopt);

    // A new object joins the runs of the parent's contexts.
    parent->runOn(monday(12), kReal, std::nullopt);
    auto added = kivObject::kivObjectByType(kProcessType);
    sub->addNewObject(added);
    EXPECT_EQ(added->contextsFor(kReal), (std::vector<std::string>{"", "a/"}));
    EXPECT_EQ(added->timingFor(std::nullopt, kReal)->start(), monday(12));
}

TEST_F(DiagramRun, FolderDiagrams) {
    auto folder = std::dynamic_pointer_cast<kivFolder>(object("Folder", ObjectTypeFolder));
    ASSERT_NE(folder, nullptr);
    auto inside = drillDown(folder);
    auto a = object("A", kProcessType, inside);
    // A folder without timings of its own gives its diagram no contexts and no start date.
    EXPECT_TRUE(inside->parentContextsFor(kReal).empty());
    EXPECT_EQ(inside->isNeedRunNewObjectOnParentContext(kReal, std::nullopt), std::nullopt);
    EXPECT_EQ(inside->minStartDateForObject(a, kReal, std::nullopt), std::nullopt);

    // Run a second time, a folder's diagram leaves started objects alone.
    a->runOn(monday(9), kReal, std::nullopt);
    inside->diagrammRun(kReal, std::nullopt);
    EXPECT_EQ(a->realTiming()->start(), monday(9));
}

// A quit pending (as a signal leaves it) cuts short the runs started inside a scope that may be
// cut, as an import's are, at once; a user's own runs, outside one, always run to their end.
TEST_F(DiagramRun, AQuitCutsShortOnlyTheRunsThatMayBeCut) {
    auto p = chain(30);
    for (const auto& o : p) {
        o->setTimeUnitType(TimeUnitHour);
        o->setExpectedTimeDirect(kHour);
    }
    platform::RunLoop::main().quit();
    {
        cutshort::Scope mayBeCut;
        diagram->diagrammRun(kPlan);
        EXPECT_EQ(p.front()->timing(kPlan), nullptr);
    }
    diagram->diagrammRun(kPlan);
    platform::RunLoop::main().run();  // the pending quit goes
    auto last = p.back()->timing(kPlan);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->progress(), 1.0f);
}

TEST_F(DiagramRun, RunDateOfAPort) {
    auto a = object("A");
    auto b = object("B");
    auto c = object("C");
    link(a, c, 1);
    link(b, c, 1);
    a->runOn(monday(9), kReal, std::nullopt);
    b->runOn(monday(9), kReal, std::nullopt);
    a->setProgress(1.0f, monday(11), kReal, std::nullopt);
    EXPECT_EQ(diagram->runDateFor(c, 1, kReal, std::nullopt), std::nullopt);  // B still runs
    b->setProgress(1.0f, monday(10), kReal, std::nullopt);
    EXPECT_EQ(diagram->runDateFor(c, 1, kReal, std::nullopt), monday(11));
    EXPECT_EQ(diagram->runDateFor(c, 2, kReal, std::nullopt), std::nullopt);  // no link on port B
    // C runs on port A, where its inputs ended at 11:00 at the latest.
    EXPECT_EQ(c->realTiming()->port(), 1);
    EXPECT_EQ(diagram->minStartDateForObject(c, kReal, std::nullopt), monday(11));

    // A run left by another option than the link's is not done for it.
    auto d = object("D");
    link(a, d, 0, 3);
    EXPECT_EQ(diagram->runDateFor(d, 0, kReal, std::nullopt), std::nullopt);
}

TEST_F(DiagramRun, EarliestStartAndLatestEnd) {
    auto a = object("A");
    auto b = object("B");
    auto loop = link(a, b);
    loop->setForsedLink(true);
    a->runOn(monday(9), kReal, std::nullopt);
    a->setProgress(1.0f, monday(10), kReal, std::nullopt);
    a->runOn(monday(11), kReal, std::string("a"));
    // Through an iterator link B in context a waits for A's previous iteration.
    EXPECT_EQ(diagram->minStartDateForObject(b, kReal, std::string("a")), monday(10));
    EXPECT_EQ(diagram->minStartDateForObject(a, kReal, std::nullopt), std::nullopt);  // root-like diagram

    // Latest end: ends, or starts for runs still open.
    EXPECT_EQ(diagram->maxEndDateForMode(kReal), monday(11));  // A's open second pass
    b->runOn(monday(15), kReal, std::nullopt);
    EXPECT_EQ(diagram->maxEndDateForMode(kReal), monday(15));
    EXPECT_EQ(diagram->maxEndDateForMode(kReal, std::string("x")), std::nullopt);
}

TEST_F(DiagramRun, SavedAndLoadedMidRun) {
    auto p = chain(3);
    auto parent = p[2];
    auto sub = drillDown(parent);
    auto inner = object("Inner", kProcessType, sub);
    diagram->diagrammRun(kReal);
    diagram->diagrammRun(kPlan);
    parent->runOn(now(), kReal, std::nullopt);
    advance(kHour);
    p[0]->setProgress(1.0f, kReal, std::nullopt);
    p[1]->runOn(now(), kReal, std::nullopt);
    p[1]->runOn(now() + kHour, kReal, std::string("a"));  // a loop: the second pass is current
    p[1]->stopTiming(p[1]->timingFor(std::string("a"), kReal));
    parent->failedOn(std::nullopt, kReal, std::nullopt);
    delegate->save();
    ASSERT_TRUE(delegate->reportedErrors().empty()) << delegate->reportedErrors()[0];

    // A later change: a new current run gets a row and the object's row names it.
    p[0]->runOn(now() + 2 * kHour, kReal, std::string("b"));
    delegate->save();
    const auto currentID = p[0]->realTiming()->kivID();
    ASSERT_NE(currentID, 0u);
    // The row names the current run, as the start-up queries that join on it expect.
    EXPECT_EQ(scalar(db(), "SELECT timing FROM kiv_object WHERE object_id=" + std::to_string(p[0]->kivID())),
              static_cast<int64_t>(currentID));

    const uint64_t rootID = diagram->kivID();
    std::vector<uint64_t> ids;
    for (const auto& o : p) ids.push_back(o->kivID());
    const uint64_t innerID = inner->kivID();
    const auto innerStart = inner->realTiming()->start();
    p.clear();
    parent.reset();
    sub.reset();
    inner.reset();
    diagram.reset();
    kivDiagramm::releaseDiagramms();

    auto loaded = kivDiagramm::loadByID(rootID);
    ASSERT_NE(loaded, nullptr);
    auto find = [&](uint64_t id) { return loaded->objectByID(id); };
    auto first = find(ids[0]), second = find(ids[1]), third = find(ids[2]);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->realTiming()->kivID(), currentID);
    EXPECT_EQ(first->realTiming()->context(), "b");
    EXPECT_EQ(first->timingState(kReal, std::nullopt), kDone);
    EXPECT_TRUE(first->isHaveRealCycles());
    EXPECT_EQ(second->timingState(kReal, std::string("a")), kStopped);
    EXPECT_EQ(second->realTiming()->context(), "a");
    EXPECT_EQ(second->timingState(kReal, std::nullopt), kRunning);
    EXPECT_EQ(third->timingState(kReal, std::nullopt), kFailed);
    EXPECT_NE(first->planTiming(), nullptr);
    auto innerLoaded = third->drillDown() ? third->drillDown()->objectByID(innerID) : nullptr;
    ASSERT_NE(innerLoaded, nullptr);
    EXPECT_EQ(innerLoaded->realTiming()->start(), innerStart);
    for (const auto& o : {first, second, third}) {
        for (const auto& t : o->timingsForMode(100)) {
            EXPECT_EQ(t->object(), o);
            EXPECT_FALSE(t->isNeedSave());
        }
    }
}

}  // namespace
