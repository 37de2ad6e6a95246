/*
 * Checks the analysis that finds a diagram's critical chain, hints where buffers are needed, sizes
 * the buffers and computes starts. A test builds a small diagram from tasks, buffers and links,
 * adds plans where it needs them, and runs tocAnalyseAsProject, which leaves its results as marks
 * and times on those same objects and links. The tests read the marks back as strings of names.
 * Stored order settles ties, so the order in which a test creates objects and links is part of its
 * input. Table cases share one fixture and rebuild it before each case.
 */
#include <functional>

#include "execution/kivCompleteManager.h"
#include "tests/common/StoreWriter.h"
#include "tests/scheduling/AnalysisTestSupport.h"

namespace {

using coretest::scalar;

using analysistest::AnalysisTest;
using analysistest::kHour;
using analysistest::kPlan;

using ObjectPtr = std::shared_ptr<kivObject>;

// The table cases build their diagrams through these.
class ProjectAnalysisTest : public AnalysisTest {
public:
    using AnalysisTest::buffer;
    using AnalysisTest::document;
    using AnalysisTest::task;
    using RunEngineTest::link;
    using RunEngineTest::object;
};

// ---- the critical chain ----

TEST_F(ProjectAnalysisTest, ChainIsTheLongestAndTiesGoToStoredOrder) {
    // The builder gets the fixture as an argument because the lambdas in the table capture
    // nothing.
    struct Case {
        const char* what;
        std::function<void(ProjectAnalysisTest&)> build;
        const char* chain;
    };
    const Case cases[] = {
        {"equal starts: the first start object", [](ProjectAnalysisTest& t) {
             // Both ways take 2 + 1 = 3 hours; S1 wins because it was created first.
             auto s1 = t.task("S1", 2), s2 = t.task("S2", 2), x = t.task("X", 1);
             t.link(s1, x);
             t.link(s2, x);
         }, "S1 X"},
        {"equal continuations: the first link", [](ProjectAnalysisTest& t) {
             // S A E and S B E both take 4 hours, so the link made first decides.
             auto s = t.task("S", 1), a = t.task("A", 2), b = t.task("B", 2), e = t.task("E", 1);
             t.link(s, a);
             t.link(s, b);
             t.link(a, e);
             t.link(b, e);
         }, "S A E"},
        {"a later link wins only when longer", [](ProjectAnalysisTest& t) {
             // By way of B the chain takes 1 + 5 + 1 = 7 hours against 3 by way of A, which
             // outweighs A's earlier link.
             auto s = t.task("S", 1), a = t.task("A", 1), b = t.task("B", 5), e = t.task("E", 1);
             t.link(s, a);
             t.link(s, b);
             t.link(a, e);
             t.link(b, e);
         }, "S B E"},
        {"emergency links are never walked", [](ProjectAnalysisTest& t) {
             // Through the emergency link the chain would take 10 hours. B does not start a chain
             // of its own either, although its 9 hours would beat the 2 of S A: the emergency link
             // still counts as an input.
             auto s = t.task("S", 1), a = t.task("A", 1), b = t.task("B", 9);
             t.link(s, a);
             t.link(s, b)->setIsEmergencyLink(true);
         }, "S A"},
        {"every object has an input: the first object starts", [](ProjectAnalysisTest& t) {
             // In the ring no object is without an input, so the first stored one is taken as the
             // start, and the walk ends before it comes round to A again.
             auto a = t.task("A", 1), b = t.task("B", 2), c = t.task("C", 3);
             t.link(a, b);
             t.link(b, c);
             t.link(c, a);
         }, "A B C"},
        {"buffers add nothing while the chain is searched", [](ProjectAnalysisTest& t) {
             // The link to the buffer comes first, but S B counts only 1 hour against 3 for S A C.
             ObjectPtr s = t.task("S", 1), b = t.buffer("B"), a = t.task("A", 1), c = t.task("C", 1);
             t.link(s, b);
             t.link(s, a);
             t.link(a, c);
         }, "S A C"},
        {"comments take no part", [](ProjectAnalysisTest& t) {
             // The note is stored first and links into A, yet A still counts as a start without
             // inputs.
             auto c = t.object("Note", runtest::kCommentType), a = t.task("A", 1), b = t.task("B", 1);
             t.link(c, a);
             t.link(a, b);
         }, "A B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Objects left from the case before would compete for the longest chain, so each case gets
        // an empty diagram.
        TearDown();
        SetUp();
        c.build(*this);
        // The search is checked on its own first, then the marks the full analysis leaves. One
        // string serves both, because each chain here also follows the order of creation.
        EXPECT_EQ(names(diagram->tocFindCriticalPath()), c.chain);
        diagram->tocAnalyseAsProject();
        EXPECT_EQ(marked(&kivObject::isTOCCriticalPath), c.chain);
    }
}

TEST_F(ProjectAnalysisTest, NoObjectGivesNoChain) {
    object("Note", runtest::kCommentType);
    // The search returns null and not an empty list, and the analysis must cope with that; the
    // diagram's estimate is then 0.
    EXPECT_FALSE(diagram->tocFindCriticalPath());
    diagram->tocAnalyseAsProject();
    EXPECT_EQ(marked(&kivObject::isTOCCriticalPath), "");
    EXPECT_EQ(diagram->expectedTime(), 0);
}

// ---- buffer hints ----

TEST_F(ProjectAnalysisTest, ProjectAndFeedingHintsFollowTheEndOfTheChain) {
    // An object hint asks for a project buffer behind the chain's last object. A link hint asks
    // for a buffer on that link, either a feeding buffer where a side branch enters the chain or
    // the project buffer in front of a closing document.
    struct Case {
        const char* what;
        std::function<void(ProjectAnalysisTest&)> build;
        const char* objectHints;
        const char* linkHints;
        const char* criticalLinks;
    };
    const Case cases[] = {
        {"a process ends the chain: hint on it", [](ProjectAnalysisTest& t) {
             t.link(t.task("P1", 1), t.task("P2", 1));
         }, "P2", "", "P1>P2"},
        {"a closing document after a process: hint on the link into it", [](ProjectAnalysisTest& t) {
             // The project buffer belongs before the closing document, so the hint moves from the
             // object to the link P2>Doc.
             auto p1 = t.task("P1", 1), p2 = t.task("P2", 1), doc = t.document("Doc");
             t.link(p1, p2);
             t.link(p2, doc);
         }, "", "P2>Doc", "P1>P2 P2>Doc"},
        {"a closing document after a buffer: no hint", [](ProjectAnalysisTest& t) {
             // The buffer already stands where the hint would ask for one.
             ObjectPtr p1 = t.task("P1", 1), b = t.buffer("B"), doc = t.document("Doc");
             t.link(p1, b);
             t.link(b, doc);
         }, "", "", "P1>B B>Doc"},
        {"a buffer ends the chain: no hint", [](ProjectAnalysisTest& t) {
             ObjectPtr p1 = t.task("P1", 1), p2 = t.task("P2", 1), b = t.buffer("B");
             t.link(p1, p2);
             t.link(p2, b);
         }, "", "", "P1>P2 P2>B"},
        {"a document with two inputs is no closing document", [](ProjectAnalysisTest& t) {
             // With X feeding it too, Doc is treated like an ordinary end of the chain: it carries
             // the object hint, and X>Doc gets a feeding hint.
             auto p1 = t.task("P1", 1), p2 = t.task("P2", 1), doc = t.document("Doc"), x = t.task("X", 1);
             t.link(p1, p2);
             t.link(p2, doc);
             t.link(x, doc);
         }, "Doc", "X>Doc", "P1>P2 P2>Doc"},
        {"feeders: an ordinary link is hinted, a forced link and a buffer are not", [](ProjectAnalysisTest& t) {
             // The 5 hours of S keep the chain on S T, so the other three links enter from
             // outside. FB is itself a buffer, so its link needs no other.
             auto s = t.task("S", 5), e = t.task("T", 1), f1 = t.task("F1", 1), f2 = t.task("F2", 1);
             auto fb = t.buffer("FB");
             t.link(s, e);
             t.link(f1, e);
             t.link(f2, e)->setForsedLink(true);
             t.link(fb, e);
         }, "T", "F1>T", "S>T"},
        {"a feeder into the middle of the chain", [](ProjectAnalysisTest& t) {
             // The hint belongs on the link that enters the chain, even when that is not at its
             // end.
             auto a = t.task("A", 3), b = t.task("B", 3), c = t.task("C", 3), f = t.task("F", 1);
             t.link(a, b);
             t.link(b, c);
             t.link(f, b);
         }, "C", "F>B", "A>B B>C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.build(*this);
        diagram->tocAnalyseAsProject();
        EXPECT_EQ(marked(&kivObject::isTOCNeedBuffer), c.objectHints);
        EXPECT_EQ(markedLinks(&kivLink::isTOCNeedBuffer), c.linkHints);
        EXPECT_EQ(markedLinks(&kivLink::isTOCCriticalPath), c.criticalLinks);
    }
}

// ---- buffer sizes ----

TEST_F(ProjectAnalysisTest, BuffersTakeTheSharesOfTheObjectsBeforeThem) {
    // The third argument is the object's share of a buffer in hours. The shares all differ, so a
    // sum shows which objects went into it.
    auto p1 = task("P1", 1, 1), p2 = task("P2", 1, 2), p3 = task("P3", 1, 3);
    auto b1 = buffer("B1");
    auto p4 = task("P4", 1, 4);
    auto b2 = buffer("B2");
    link(p1, p2);
    link(p2, p3);
    link(p3, b1);
    link(b1, p4);
    link(p4, b2);
    // A feeding chain with one buffer, and one with two.
    auto f1 = task("F1", 1, 2), f2 = task("F2", 1, 1);
    auto fb = buffer("FB");
    link(f1, f2);
    link(f2, fb);
    link(fb, p4);
    // The half-hour tasks keep this branch at 1 hour, well below the chain's 4, so it stays a
    // feeder.
    auto g1 = task("G1", 0.5, 1);
    auto gb1 = buffer("GB1");
    auto g2 = task("G2", 0.5, 2);
    auto gb2 = buffer("GB2");
    link(g1, gb1);
    link(gb1, g2);
    link(g2, gb2);
    link(gb2, p4);

    diagram->tocAnalyseAsProject();
    EXPECT_EQ(names(diagram->tocFindCriticalPath()), "P1 P2 P3 B1 P4 B2");
    const struct {
        std::shared_ptr<kivTimeBuffer> buffer;
        // A buffer sums the shares back to the buffer before it: B1 gets 1 + 2 + 3 = 6, while B2
        // gets only P4's 4. On the feeding side FB gets 2 + 1 = 3, and GB1 and GB2 take 1 and 2.
        double hours;
    } sizes[] = {{b1, 6}, {b2, 4}, {fb, 3}, {gb1, 1}, {gb2, 2}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(*s.buffer->name());
        EXPECT_DOUBLE_EQ(s.buffer->expectedTime(), s.hours * kHour);
    }
    // Starts along the chain include the buffers on it.
    EXPECT_DOUBLE_EQ(p4->expectedStartTime(), 9 * kHour);
    // Three hours of tasks and the 6 of B1 put P4 at 9; its own hour puts B2 at 10.
    EXPECT_DOUBLE_EQ(b2->expectedStartTime(), 10 * kHour);
    // The diagram's estimates sum the processes of the chain only.
    EXPECT_DOUBLE_EQ(diagram->expectedTime(), 4 * kHour);
    // A task's pessimistic time is its estimate plus twice its share: P1 gives 1 + 2 * 1 = 3 and
    // P4 gives 1 + 2 * 4 = 9.
    EXPECT_DOUBLE_EQ(diagram->pessimisticTime(), (3 + 5 + 7 + 9) * kHour);
    EXPECT_EQ(diagram->timeUnitType(), TimeUnitDay);
}

// ---- starts ----

TEST_F(ProjectAnalysisTest, ExpectedAndLateStarts) {
    // A, B and C form the chain with 2 + 3 + 1 = 6 hours; the other three objects hang on it at
    // different depths.
    auto a = task("A", 2), b = task("B", 3), c = task("C", 1), d = task("D", 1), e = task("E", 1);
    auto d2 = task("D2", 1);
    link(a, b);
    link(b, c);
    link(d, c);
    link(a, e);
    link(e, c);
    link(d2, d);
    diagram->tocAnalyseAsProject();

    EXPECT_EQ(marked(&kivObject::isTOCCriticalPath), "A B C");
    const struct {
        ObjectPtr object;
        // The start is the latest that does not delay the chain: C begins at 5, so D and E begin
        // at 4 and D2 at 3. The late start is the slack against what comes before: E could begin
        // when A ends at 2, which leaves 4 - 2 = 2.
        double start, late;
    } expected[] = {
        {a, 0, 0}, {b, 2, 0}, {c, 5, 0},
        // D hangs on D2, which is off the chain: its late start is left alone.
        {d, 4, 0},
        // E may start 2 hours after A ends.
        {e, 4, 2},
        // D2 hangs on nothing: all its slack from the project start.
        {d2, 3, 3},
    };
    for (const auto& x : expected) {
        SCOPED_TRACE(*x.object->name());
        EXPECT_DOUBLE_EQ(x.object->expectedStartTime(), x.start * kHour);
        EXPECT_DOUBLE_EQ(x.object->lateStartTime(), x.late * kHour);
    }
    // Only links that enter the chain are hinted. D2>D lies wholly outside it, and A>E leaves it.
    EXPECT_EQ(markedLinks(&kivLink::isTOCNeedBuffer), "D>C E>C");
    // An analysis that went through leaves the plan marked as in sync.
    EXPECT_TRUE(diagram->isSyncPlan());
}

TEST_F(ProjectAnalysisTest, ReverseWaveThroughACycleFollowsTheRecursiveWave) {
    // A cycle off the chain: the wave runs from every object in stored order and never
    // re-enters an object it is running from.
    auto a = task("A", 4), b = task("B", 4);
    // F is stored before G, and the result depends on it, because a later wave overwrites the
    // starts an earlier one set.
    auto f = task("F", 1), g = task("G", 1);
    link(a, b);
    link(f, b);
    link(g, f);
    link(f, g);
    diagram->tocAnalyseAsProject();
    EXPECT_EQ(marked(&kivObject::isTOCCriticalPath), "A B");
    // B pulls F to 3 h and F pulls G to 2 h; then G's own wave pulls F to 1 h.
    EXPECT_DOUBLE_EQ(f->expectedStartTime(), 1 * kHour);
    EXPECT_DOUBLE_EQ(g->expectedStartTime(), 2 * kHour);
}

// ---- nested analysis ----

TEST_F(ProjectAnalysisTest, DrillDownsAreAnalysedFirstAndCarryTheirEstimatesUp) {
    // P is created without an estimate of its own; it has to receive one from its drill-down
    // before the outer chain can be searched.
    auto p = object("P");
    auto q = task("Q", 1);
    link(p, q);
    auto inner = drillDown(p);
    auto x = task("X", 2, 1, runtest::kProcessType, inner);
    auto y = task("Y", 3, 0, runtest::kProcessType, inner);
    link(x, y);
    diagram->tocAnalyseAsProject();

    EXPECT_TRUE(inner->isTOCCriticalPath());
    EXPECT_TRUE(x->isTOCCriticalPath() && y->isTOCCriticalPath());
    // Nested: no project buffer hint on the nested chain's end.
    EXPECT_FALSE(y->isTOCNeedBuffer());
    EXPECT_EQ(inner->timeUnitType(), TimeUnitDay);
    EXPECT_EQ(p->timeUnitType(), TimeUnitDay);
    // X and Y add up to 2 + 3 = 5 hours. The pessimistic time is (2 + 2 * 1) + 3 = 7, since Y has
    // no share.
    EXPECT_DOUBLE_EQ(p->expectedTime(), 5 * kHour);
    EXPECT_DOUBLE_EQ(p->pessimisticTime(), 7 * kHour);
    // The optimistic and the most likely time are one third and two thirds of the pessimistic 7
    // hours.
    EXPECT_DOUBLE_EQ(p->optimisticTime(), 7 * kHour / 3);
    EXPECT_DOUBLE_EQ(p->mostLikelyTime(), 14 * kHour / 3);
    EXPECT_EQ(marked(&kivObject::isTOCCriticalPath), "P Q");
    // P counts with the 5 hours it just received, plus 1 for Q.
    EXPECT_DOUBLE_EQ(diagram->expectedTime(), 6 * kHour);
    EXPECT_TRUE(q->isTOCNeedBuffer());
}

TEST_F(ProjectAnalysisTest, MissingEstimateInADrillDownStopsTheAnalysis) {
    auto p = object("P");
    auto q = task("Q", 1);
    link(p, q);
    auto inner = drillDown(p);
    auto x = task("X", 2, 0, runtest::kProcessType, inner);
    // Y comes from object() and not task(), so it has no estimate; X has one and must not be
    // warned about.
    auto y = object("Y", runtest::kProcessType, inner);
    link(x, y);
    // The flag is set beforehand, so the last check can tell that the analysis left it alone.
    diagram->setIsSyncPlan(true);
    diagram->tocAnalyseAsProject();

    EXPECT_TRUE(inner->isTOCNoETWarn());
    EXPECT_TRUE(y->isTOCNoETWarn());
    EXPECT_FALSE(x->isTOCNoETWarn());
    // The value -1 stands for an unknown estimate. It makes P itself an object without one, so the
    // warning reaches the outer diagram and no chain is marked there.
    for (double v : {p->expectedTime(), p->optimisticTime(), p->pessimisticTime(), p->mostLikelyTime()})
        EXPECT_EQ(v, -1.0);
    EXPECT_TRUE(p->isTOCNoETWarn());
    EXPECT_TRUE(diagram->isTOCNoETWarn());
    EXPECT_EQ(marked(&kivObject::isTOCCriticalPath), "");
    EXPECT_FALSE(diagram->isTOCCriticalPath());
    // A failed check leaves the plan's sync as it was.
    EXPECT_TRUE(diagram->isSyncPlan());
}

TEST_F(ProjectAnalysisTest, AnEstimateComesFromAFinishedRun) {
    auto a = object("A");
    // A has a plan from 9:00 to 12:00 but no estimate; its length of 3 hours is taken instead, so
    // the check for missing estimates passes.
    plan(a, monday(9), monday(12));
    auto b = task("B", 1);
    link(a, b);
    diagram->tocAnalyseAsProject();
    EXPECT_FALSE(diagram->isTOCNoETWarn());
    EXPECT_DOUBLE_EQ(a->expectedTime(), 3 * kHour);
    EXPECT_EQ(marked(&kivObject::isTOCCriticalPath), "A B");
}

// ---- marks ----

TEST_F(ProjectAnalysisTest, RunningTwiceGivesTheSameMarksAndTimes) {
    auto a = task("A", 2, 1), b = task("B", 3, 1), c = task("C", 1), f = task("F", 1);
    link(a, b);
    link(b, c);
    link(f, c);
    diagram->tocAnalyseAsProject();
    const auto hints = markedLinks(&kivLink::isTOCNeedBuffer);
    const auto critical = marked(&kivObject::isTOCCriticalPath);
    // The times are compared exactly afterwards: a second run has to arrive at the same values and
    // not add to those of the first.
    const double fStart = f->expectedStartTime(), fLate = f->lateStartTime();
    diagram->tocAnalyseAsProject();
    EXPECT_EQ(markedLinks(&kivLink::isTOCNeedBuffer), hints);
    EXPECT_EQ(marked(&kivObject::isTOCCriticalPath), critical);
    EXPECT_EQ(f->expectedStartTime(), fStart);
    EXPECT_EQ(f->lateStartTime(), fLate);
}

// Each link's stored flags agree with its marks after every analysis and save, while a link
// whose marks stayed is left out of the save.
TEST_F(ProjectAnalysisTest, OnlyLinksWhoseMarksChangedAreSavedAgain) {
    // A, B and C form the chain with 9 hours. H and F bring only 2 hours to B against A's 3, which
    // changes later when F grows.
    auto a = task("A", 3), b = task("B", 3), c = task("C", 3), f = task("F", 1), g = task("G", 1), h = task("H", 1);
    auto ab = link(a, b), bc = link(b, c), fb = link(f, b), gc = link(g, c), hf = link(h, f);
    // This reads the flags from the database and not from the object, so a mark changed only in
    // memory would show up as a difference.
    auto stored = [this](const std::shared_ptr<kivLink>& l) {
        return scalar(db(), "SELECT link_flags FROM kiv_link WHERE link_id=" + std::to_string(l->kivID()));
    };
    // Each of the five links leaves a different object, so the name of its first object is enough
    // to identify it. The names come in the order of this list.
    auto unsaved = [&] {
        std::string out;
        for (const auto& l : {ab, bc, fb, gc, hf}) {
            if (l->isNeedSave()) out += (out.empty() ? "" : " ") + l->from()->name().value_or("?");
        }
        return out;
    };
    // After a save no link may still be owed, including those that were skipped because their
    // marks had not changed.
    auto saveAndCompare = [&] {
        diagram->save();
        for (const auto& l : {ab, bc, fb, gc, hf}) {
            SCOPED_TRACE(l->from()->name().value_or("?"));
            EXPECT_FALSE(l->isNeedSave());
            EXPECT_EQ(stored(l), static_cast<int64_t>(l->flags()));
        }
    };
    diagram->tocAnalyseAsProject();
    ASSERT_EQ(markedLinks(&kivLink::isTOCCriticalPath), "A>B B>C");
    ASSERT_EQ(markedLinks(&kivLink::isTOCNeedBuffer), "F>B G>C");
    saveAndCompare();

    diagram->tocAnalyseAsProject();
    // The marks come out the same, so no link may be flagged for saving.
    EXPECT_EQ(unsaved(), "");
    saveAndCompare();

    // F outgrows A: the chain runs H, F, B, C and A feeds B; nothing changes after B.
    estimate(f, 5);
    diagram->tocAnalyseAsProject();
    ASSERT_EQ(markedLinks(&kivLink::isTOCCriticalPath), "B>C F>B H>F");
    EXPECT_EQ(unsaved(), "A F H");
    saveAndCompare();

    // An object without an estimate: every mark goes.
    auto n = object("N");
    diagram->tocAnalyseAsProject();
    ASSERT_TRUE(diagram->isTOCNoETWarn());
    EXPECT_EQ(unsaved(), "A B F G H");
    saveAndCompare();

    // Another program holds the store: the links the analysis changed stay owed, a save that
    // cannot write them says so, and the next one writes them.
    estimate(n, 1);
    {
        plenvio_test::StoreWriter other(AppDelegate_Base::applicationDatabase());
        ASSERT_TRUE(other.held());
        // The short wait lets the save give up quickly while the other writer holds the store.
        db().setBusyWait(0.05);
        // Emptied here, so an error found after the save must come from that save.
        delegate->clearReportedErrors();
        diagram->tocAnalyseAsProject();
        ASSERT_EQ(markedLinks(&kivLink::isTOCCriticalPath), "B>C F>B H>F");
        EXPECT_EQ(unsaved(), "A B F G H");
        EXPECT_FALSE(delegate->save());
        EXPECT_FALSE(delegate->reportedErrors().empty());
        // The failed save must not take any link off the list, or its marks would never reach the
        // database.
        EXPECT_EQ(unsaved(), "A B F G H");
    }
    delegate->clearReportedErrors();
    // The other writer went with the end of the block, so this save can write the five links still
    // owed.
    saveAndCompare();
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(delegate->reportedErrors().empty()) << delegate->reportedErrors().front();
}

TEST_F(ProjectAnalysisTest, ClearingMarksKeepsTheMaterialsMark) {
    auto a = task("A", 1), b = task("B", 1), f = task("F", 1);
    link(a, b);
    link(f, b);
    // The materials mark sits on the same diagram as the marks of the analysis, so it shows
    // whether clearing touches more than it should.
    diagram->setIsMaterialsChanghed(true);
    diagram->tocAnalyseAsProject();
    ASSERT_TRUE(diagram->isHaveTOCMark());
    ASSERT_TRUE(diagram->isTOCCriticalPath());
    const double start = f->expectedStartTime();

    diagram->clearTOCMarks();
    EXPECT_FALSE(diagram->isHaveTOCMark());
    EXPECT_FALSE(diagram->isTOCCriticalPath());
    EXPECT_TRUE(diagram->isMaterialsChanghed());
    EXPECT_EQ(marked(&kivObject::isTOCCriticalPath), "");
    EXPECT_EQ(markedLinks(&kivLink::isTOCNeedBuffer), "");
    // Only the marks go: computed times stay.
    EXPECT_EQ(f->expectedStartTime(), start);
}

TEST_F(ProjectAnalysisTest, AnalysisForgetsCompletedDiagrams) {
    task("A", 1);
    kivCompleteManager::sharedManager().addDiagramm(diagram, kivObject::timingMode());
    // The manager is shared by the whole program; this makes sure that there was something for the
    // analysis to forget.
    ASSERT_FALSE(kivCompleteManager::sharedManager().completedDiagramms().empty());
    diagram->tocAnalyseAsProject();
    EXPECT_TRUE(kivCompleteManager::sharedManager().completedDiagramms().empty());
}

// ---- walks that a cycle must not trap ----

TEST_F(ProjectAnalysisTest, CollectingTheCriticalChainStopsAtACycle) {
    auto a = task("A", 1), b = task("B", 1), c = task("C", 1);
    link(a, b);
    link(b, c);
    // The marks are set by hand, so the walk is tested without an analysis deciding the chain.
    for (const auto& o : {a, b, c}) o->setIsTOCCriticalPath(true);
    EXPECT_EQ(names(diagram->tocCollectCriticalPathFrom(c)), "A B C");
    // The walk goes backwards from the given object over marked ones but returns them in forward
    // order, so C, which follows B, is left out.
    EXPECT_EQ(names(diagram->tocCollectCriticalPathFrom(b)), "A B");
    // The new link makes C an input of A. The walk from C meets C again behind A and has to stop
    // there.
    link(c, a);
    EXPECT_EQ(names(diagram->tocCollectCriticalPathFrom(c)), "A B C");
    // An object that is not on the chain gives null, not an empty list.
    auto off = task("Off", 1);
    EXPECT_FALSE(diagram->tocCollectCriticalPathFrom(off));
}

TEST_F(ProjectAnalysisTest, FeedingStartsAreCollectedOnceAndCyclesEnd) {
    // S reaches X through both F1 and F2 but must be listed once; T comes in through F2 only.
    auto x = task("X", 1);
    auto f1 = task("F1", 1), f2 = task("F2", 1), s = task("S", 1), t = task("T", 1);
    link(f1, x);
    link(f2, x);
    link(s, f1);
    link(s, f2);
    link(t, f2);
    // The slack is set by hand, since no analysis has run. It has to be above zero for a start to
    // be accepted.
    s->setLateStartTimeDirect(kHour);
    t->setLateStartTimeDirect(2 * kHour);
    kivDiagramm::ObjectList starts;
    EXPECT_TRUE(diagram->collectStartSupplayObjectsFor(x, starts));
    EXPECT_EQ(names(starts), "S T");
    // A start without slack left makes the collection fail.
    t->setLateStartTimeDirect(0);
    // The list belongs to the caller and is emptied by hand before each further collection.
    starts.clear();
    EXPECT_FALSE(diagram->collectStartSupplayObjectsFor(x, starts));
    // A cycle of feeders ends (each object is visited once).
    auto g1 = task("G1", 1), g2 = task("G2", 1), y = task("Y", 1);
    link(g1, y);
    link(g2, g1);
    link(g1, g2);
    // G1 and G2 feed each other, so neither is a start without inputs. The collection succeeds and
    // finds nothing, which differs from the failure above.
    starts.clear();
    EXPECT_TRUE(diagram->collectStartSupplayObjectsFor(y, starts));
    EXPECT_TRUE(starts.empty());
}

// ---- project start and plan ----

TEST_F(ProjectAnalysisTest, ProjectStartIsThePlanStartOfTheFirstChainObject) {
    auto a = task("A", 1), b = task("B", 1);
    link(a, b);
    EXPECT_FALSE(diagram->projectStartDate());
    // Only B has a plan now. It is not the first object of the chain, so its start must not be
    // taken for the project's.
    plan(b, monday(11), monday(12));
    EXPECT_FALSE(diagram->projectStartDate());
    plan(a, monday(10), monday(11));
    EXPECT_EQ(diagram->projectStartDate(), monday(10));
}

TEST_F(ProjectAnalysisTest, PlanIsLaidAlongTheChain) {
    auto a = task("A", 2), b = task("B", 3), f = task("F", 1);
    link(a, b);
    link(f, b);
    // The plan run creates the plan timings; the analysis afterwards lays them out along the
    // chain.
    diagram->diagrammRun(kPlan);
    ASSERT_TRUE(a->stdPlanTiming());
    diagram->tocAnalyseAsProject();
    auto pa = a->stdPlanTiming(), pb = b->stdPlanTiming(), pf = f->stdPlanTiming();
    ASSERT_TRUE(pa && pb && pf);
    // The dates are optional and are dereferenced below, so their presence is asserted first.
    ASSERT_TRUE(pa->start() && pa->end() && pb->end());
    EXPECT_DOUBLE_EQ(*pa->end() - *pa->start(), 2 * kHour);
    EXPECT_DOUBLE_EQ(*pb->end() - *pb->start(), 3 * kHour);
    // B may begin later than A ends but not earlier, so a gap is allowed.
    EXPECT_GE(*pb->start(), *pa->end());
    // F's slack: it may start one hour after the project start.
    EXPECT_DOUBLE_EQ(f->lateStartTime(), 1 * kHour);
    EXPECT_EQ(diagram->projectStartDate(), pa->start());
}

TEST_F(ProjectAnalysisTest, AMissedMilestoneOnTheChainMovesThePlanEarlier) {
    // S (1 h) leads to the milestone M (1 h), planned to end two days after M's date.
    auto s = task("S", 1), m = task("M", 1, 0, ObjectTypeDocument);
    auto f = task("F", 1);
    // S and F are equally long, so the chain goes through S, whose object and link were created
    // first.
    link(s, m);
    link(f, m);
    plan(s, monday(9), monday(10));
    plan(m, monday(10), monday(11));
    plan(f, monday(9), monday(10));
    // The plan ends M at 11:00 on Monday, while its date is the same hour two days before, so the
    // plan misses it by exactly two days.
    m->setObjectDate(monday(11, -2));
    diagram->tocAnalyseAsProject();
    EXPECT_EQ(marked(&kivObject::isTOCCriticalPath), "S M");
    EXPECT_EQ(s->stdPlanTiming()->start(), monday(9, -2));
    // The feeder moves by the same two days as the chain, although it is not on it.
    EXPECT_EQ(f->stdPlanTiming()->start(), monday(9, -2));
}

TEST_F(ProjectAnalysisTest, NestedAnalysisShiftsNoMilestones) {
    auto s = task("S", 1), m = task("M", 1, 0, ObjectTypeDocument);
    link(s, m);
    plan(s, monday(9), monday(10));
    plan(m, monday(10), monday(11));
    m->setObjectDate(monday(11, -2));
    // The argument true runs the analysis as for a drill-down. The milestone is missed by the same
    // two days as in the test before, but S keeps its start.
    diagram->tocAnalyseAsProjectAs(true);
    EXPECT_EQ(s->stdPlanTiming()->start(), monday(9));
}

}  // namespace
