// The row walk of the Gantt chart: contexts and cycles, the timing that decides expansion,
// nested drill-downs, a cycling parent, the timing range, look-ups, positions and hit zones.
#include "gantt/GanttRows.h"
#include "tests/gantt/GanttTestSupport.h"

#include "core/kivDiagramm.h"
#include "gantt/kivGanttCacheItem.h"

using gantttest::GanttTest;
using gantttest::kDay;
using gantttest::kPlan;
using gantttest::kReal;
using Rows = std::vector<std::string>;

namespace {

// Checks how a cache turns a diagram's objects, links and runs into an ordered list of rows, and
// how it answers questions about them. Tests build the plan first and the cache after it; a later
// change to the plan reaches the row list through a reload, while expanding and collapsing update
// it directly. Expected rows are written as name, @context, indent level, then * for a cycle and +
// for an expanded row.
class GanttRows : public GanttTest {};

TEST_F(GanttRows, DiagramWithoutTimingsGivesOneRowPerObjectInListOrder) {
    auto a = object("A"), b = object("B"), c = object("C");
    link(b, a);  // B is a start object, A follows it; C has no links
    auto cache = chart();
    // C has no link leading to it and so counts as a start like B; both starts come before the
    // follower A, although A is stored first.
    EXPECT_EQ(rows(*cache), (Rows{"B:0", "C:0", "A:0"}));
    EXPECT_EQ(cache->startOfTiming(), GanttUnsetTime);
    EXPECT_EQ(cache->endOfTiming(), GanttUnsetTime);
    // No timings at all: the scale still spans the present.
    EXPECT_LE(cache->startOfScale(), now());
    EXPECT_GE(cache->endOfScale(), now() + 30);
}

TEST_F(GanttRows, NumberedObjectsComeFirst) {
    auto a = object("A"), b = object("B"), c = object("C");
    // The numbers outrank the stored order: B with 1 precedes A with 2, and C, which has none,
    // comes last.
    a->setListOrderDirect(2);
    b->setListOrderDirect(1);
    link(a, c);
    EXPECT_EQ(rows(*chart()), (Rows{"B:0", "A:0", "C:0"}));
}

TEST_F(GanttRows, ACycleWithoutEntryStartsAtTheFirstStoredObject) {
    auto a = object("A"), b = object("B"), c = object("C");
    link(b, c);
    link(c, a);
    link(a, b);
    // Each of the three has a predecessor, so there is no natural start. The walk takes A, goes on
    // to B and C, and must end when the link from C leads back to A.
    EXPECT_EQ(rows(*chart()), (Rows{"A:0", "B:0", "C:0"}));
    // Successors come in stored order, not in link order.
    diagram = kivDiagramm::diagrammWithName(std::string("Fan"), platform::Rect{0, 0, 500, 500});
    auto s = object("S"), x = object("X"), y = object("Y");
    link(s, y);
    link(s, x);
    EXPECT_EQ(rows(*chart()), (Rows{"S:0", "X:0", "Y:0"}));
}

TEST_F(GanttRows, EveryRunUnderTheParentContextIsARowAndLaterOnesAreCycles) {
    auto p = object("P");
    timing(p, kReal, monday(9), monday(10), 1);
    timing(p, kReal, monday(11), monday(12), 1, std::string("a"));
    timing(p, kPlan, monday(13), monday(14), 0, std::string("a2"));
    auto cache = chart();
    // The contexts a and a2 contain no slash, so these runs share one parent context. The run in
    // a2 has a plan timing alone and still gets its row.
    EXPECT_EQ(rows(*cache), (Rows{"P:0", "P@a:0*", "P@a2:0*"}));
    // The range takes plan and real timings alike.
    EXPECT_EQ(cache->startOfTiming(), monday(9));
    EXPECT_EQ(cache->endOfTiming(), monday(14));
}

TEST_F(GanttRows, ExpandedDrillDownsNestTheirRowsAtAnyDepth) {
    auto a = object("A"), after = object("After");
    link(a, after);
    auto d1 = drillDown(a);
    auto x = object("X", runtest::kProcessType, d1);
    auto d2 = drillDown(x);
    object("Y", runtest::kProcessType, d2);
    // A decides by its real timing's flag; X has no timing and follows its own flag.
    auto t = timing(a, kReal, monday(9));
    t->setIsExpandedInGantt(true);
    x->setIsExpandedInGantt(true);
    auto cache = chart();
    EXPECT_EQ(rows(*cache), (Rows{"A:0+", "X:1+", "Y:2", "After:0"}));

    // Collapsing keeps the choice in the object and its timing, so a new cache agrees.
    cache->collapse(cache->itemOfObject(a));
    EXPECT_EQ(rows(*cache), (Rows{"A:0", "After:0"}));
    EXPECT_FALSE(t->isExpandedInGantt());
    EXPECT_FALSE(a->isExpandedInGantt());
    EXPECT_EQ(rows(*chart()), (Rows{"A:0", "After:0"}));
    // Collapsing A left the flag of X untouched, so opening A again brings back Y as well.
    cache->switchDrillDown(cache->itemOfObject(a));
    EXPECT_EQ(rows(*cache), (Rows{"A:0+", "X:1+", "Y:2", "After:0"}));
    // Rows without a drill-down are never expanded.
    cache->expand(cache->itemOfObject(after));
    EXPECT_FALSE(cache->itemOfObject(after)->isExpanded());
}

TEST_F(GanttRows, TheDecidingTimingFollowsTheShownModes) {
    auto a = object("A");
    object("X", runtest::kProcessType, drillDown(a));
    timing(a, kReal, monday(9))->setIsExpandedInGantt(false);
    timing(a, kPlan, monday(9))->setIsExpandedInGantt(true);
    a->setIsExpandedInGantt(false);
    // With both modes shown the real timing decides, and its false outweighs the plan's true.
    EXPECT_EQ(rows(*chart()), (Rows{"A:0"}));
    auto planOnly = std::make_unique<kivGanttCache>();
    // The mode is set before the diagram because no reload follows. With real timings hidden, the
    // plan timing's flag is the one that can open the row, as the object's own is false.
    planOnly->setIsRealTimingOn(false);
    planOnly->setDiagramm(diagram);
    EXPECT_EQ(rows(*planOnly), (Rows{"A:0+", "X:1"}));
}

TEST_F(GanttRows, TwoRunsOfOneDrillDownObjectExpandEachByItsOwnTiming) {
    auto a = object("A");
    auto d = drillDown(a);
    auto x = object("X", runtest::kProcessType, d);
    timing(a, kReal, monday(9), monday(10), 1, std::string("a"))->setIsExpandedInGantt(true);
    timing(a, kReal, monday(11), std::nullopt, 0, std::string("a2"));
    timing(x, kReal, monday(9), monday(10), 1, std::string("a/"));
    timing(x, kReal, monday(11), std::nullopt, 0, std::string("a2/"));
    // The second run has no flag set and stays closed, so the run of X in a2/ gives no row
    // although it exists.
    EXPECT_EQ(rows(*chart()), (Rows{"A@a:0+", "X@a/:1", "A@a2:0*"}));
}

TEST_F(GanttRows, ADiagramOfACyclingParentShowsTheParentsRuns) {
    auto p = object("P");
    auto d = drillDown(p);
    auto x = object("X", runtest::kProcessType, d);
    auto y = object("Y", runtest::kProcessType, d);
    timing(p, kReal, monday(9), monday(10), 1, std::string("a"))->setIsExpandedInGantt(true);
    timing(p, kReal, monday(11), monday(12), 1, std::string("a2"))->setIsExpandedInGantt(true);
    timing(x, kReal, monday(9), monday(10), 1, std::string("a/"));
    timing(x, kReal, monday(11), monday(12), 1, std::string("a2/"));
    // Two real runs must have marked P as cycling; the rows expected next rest on that.
    ASSERT_TRUE(p->isHaveCycles());
    // The parent's runs become level 0 and the diagram's own objects move to level 1 below each. Y
    // has no timing at all, yet appears once under a/ and once under a2/.
    EXPECT_EQ(rows(*chart(d)), (Rows{"P@a:0*+", "X@a/:1", "Y@a/:1", "P@a2:0*+", "X@a2/:1", "Y@a2/:1"}));

    // Without any parent context the diagram shows its own objects.
    auto q = object("Q");
    auto e = drillDown(q);
    object("Z", runtest::kProcessType, e);
    // The flag is set by hand and Q has no runs: being marked as cycling is not enough to show the
    // parent.
    q->setIsHaveRealCycles(true);
    EXPECT_EQ(rows(*chart(e)), (Rows{"Z:0"}));
}

TEST_F(GanttRows, LookUpsAndPositions) {
    auto a = object("A"), b = object("B"), c = object("C");
    timing(b, kReal, monday(9), monday(10), 1);
    timing(b, kReal, monday(11), monday(12), 1, std::string("a"));
    auto cache = chart();
    ASSERT_EQ(rows(*cache), (Rows{"A:0", "B:0", "B@a:0*", "C:0"}));
    EXPECT_EQ(cache->positionOfObject(b), 1);
    EXPECT_EQ(cache->positionOfObject(b, std::string("a")), 2);
    EXPECT_EQ(cache->positionOfObject(b, std::string("")), 1);  // empty and none are one context
    EXPECT_EQ(cache->itemsOfObject(b)->size(), 2u);
    // This object is created after the cache was filled, so the cache has no rows for it and
    // answers with no list rather than an empty one.
    EXPECT_FALSE(cache->itemsOfObject(object("Elsewhere")).has_value());
    EXPECT_EQ(cache->itemOfObject(b, std::string("a")), cache->ganttItems()[2]);
    EXPECT_EQ(cache->topOfItem(cache->ganttItems()[3]), 90);

    // y → row: truncation toward zero, so a little above the first row is still the first.
    EXPECT_EQ(cache->itemForY(-10), cache->ganttItems()[0]);
    EXPECT_EQ(cache->itemForY(59.9), cache->ganttItems()[1]);
    // Four rows end at 120, and 120 ÷ 30 gives row 4, one past the last. Below, −31 ÷ 30 truncates
    // to −1, which is no row either.
    EXPECT_EQ(cache->itemForY(4 * 30), nullptr);
    EXPECT_EQ(cache->itemForY(-31), nullptr);

    // The screen is one page; pages past the row pages answer −3.
    EXPECT_EQ(cache->positionOfObject(c, 0), 3);
    EXPECT_EQ(cache->positionOfObject(c, 1), -3);
    EXPECT_EQ(cache->positionOfObject(object("Nowhere"), 0), -1);

    // Pages of two rows: (114 − 54) ÷ 30.
    cache->setPageSize({600, 114});
    ASSERT_EQ(cache->onPage(), 2);
    ASSERT_EQ(cache->totalObjectPages(), 2);
    // Negative answers tell why there is no position: −2 for a row before the page, as A in row 0
    // when page 1 starts at row 2; −3 for a row after it or a page past the row pages; −1 for an
    // object without a row.
    EXPECT_EQ(cache->positionOfObject(a, 1), -2);
    EXPECT_EQ(cache->positionOfObject(c, 0), -3);
    EXPECT_EQ(cache->positionOfObject(c, 1), 1);
    EXPECT_EQ(cache->topOfObject(c, 1), 30);
    // The negative codes come through as they are, not multiplied by the row height, so callers
    // must check for them before using the result as a y.
    EXPECT_EQ(cache->topOfObject(a, 1), -2);
    EXPECT_EQ(cache->positionOfObject(a, 2), -3);

    auto d = object("D");
    cache->reloadObjects(false);
    cache->transformObject(b, d);
    // Just the row without a context passes to D; the run of B in context a keeps its object.
    EXPECT_EQ(cache->ganttItems()[1]->obj(), d);
    EXPECT_EQ(cache->ganttItems()[2]->obj(), b);
}

TEST_F(GanttRows, RowRecordsAreReusedAcrossReloads) {
    object("A");
    object("B");
    auto cache = chart();
    auto first = cache->ganttItems()[0].get();
    auto second = cache->ganttItems()[1].get();
    cache->reloadObjects();
    // The reuse list hands rows out from its end.
    EXPECT_EQ(cache->ganttItems()[0].get(), second);
    // A row pointer kept over a reload can stand for another object: the record that held A now
    // serves row 1.
    EXPECT_EQ(cache->ganttItems()[1].get(), first);
    EXPECT_TRUE(cache->ganttItemsCache().empty());
}

TEST_F(GanttRows, GeometryOfRows) {
    object("A");
    auto cache = chart();
    auto item = cache->ganttItems()[0];
    item->setIndentLevel(2);
    EXPECT_EQ(cache->ganttHeight(), 30);
    EXPECT_EQ(cache->ganttDiagHeight(), 84);
    EXPECT_EQ(cache->itemGraphRect(item), (platform::Rect{0, 0, 602, 30}));
    // Each indent level adds 15 points: 44 + 2 × 15 = 74. The graph rectangle above ignores the
    // indent.
    EXPECT_EQ(cache->itemListOrderRect(item), (platform::Rect{74, 0, 30, 30}));
    // 480 wide, default fraction: 192 is below 284.
    EXPECT_EQ(cache->itemNamesRect(item), (platform::Rect{12, 0, 272, 30}));
    cache->setPageSize({600, 70});
    // A page height that has been set replaces the computed 30 + 54 = 84.
    EXPECT_EQ(cache->ganttDiagHeight(), 70);
}

TEST_F(GanttRows, NamesWidth) {
    object("A");
    auto cache = chart();
    struct Case {
        double width, fraction, names;
    } cases[] = {{918, 0, 367}, {600, 0.4, 320}, {500, 0.4, 284}, {300, 0.4, 300}, {1000, 0.5, 500}};
    // A fraction of 0 means the default: 918 × 0.4 is rounded to 367. Small results are raised,
    // 240 to 320 on the page of 600 and 200 to 284 on that of 500, but the names get no wider than
    // the page, as the 300 case shows.
    for (const auto& c : cases) {
        diagram->setGanttPortraitNamesWidth(c.fraction);
        cache->setPageSize({c.width, 0});
        EXPECT_EQ(cache->namesWidth(), c.names) << c.width;
    }
    cache->setIsPortrait(false);
    diagram->setGanttLandscapeNamesWidth(0.7);
    // Landscape has its own fraction; the width is still 1000 from the last case.
    EXPECT_EQ(cache->namesWidth(), 700);
}

TEST_F(GanttRows, HitZones) {
    // Bare items suffice, since a zone depends on x and the indent alone. One level moves the
    // start of the expander from 13 to 28, and the gap this opens belongs to the name.
    kivGanttCacheItem top, nested;
    nested.setIndentLevel(1);
    struct Case {
        const kivGanttCacheItem* item;
        double x;
        GanttRowZone zone;
    } cases[] = {{&top, 12, GanttRowZone::None},       {&top, 13, GanttRowZone::Expander},
                 {&nested, 13, GanttRowZone::Name},    {&nested, 27, GanttRowZone::Name},
                 {&nested, 28, GanttRowZone::Expander}, {&top, 44, GanttRowZone::Expander},
                 {&top, 45, GanttRowZone::ListNumber}, {&top, 79, GanttRowZone::ListNumber},
                 {&top, 80, GanttRowZone::Name}};
    for (const auto& c : cases) EXPECT_EQ(c.item->zoneForX(c.x), c.zone) << c.x;
}

TEST_F(GanttRows, ModesSetForEditing) {
    auto a = object("A");
    timing(a, kPlan, monday(9));
    auto cache = chart();
    auto item = cache->ganttItems()[0];
    // The editing mode is static, shared by all objects, so each step below starts from the mode
    // the previous one left.
    kivObject::setTimingMode(kReal);
    cache->setItemTimingMode(item);
    EXPECT_EQ(kivObject::timingMode(), kPlan);  // no real timing to edit
    timing(a, kReal, monday(9));
    // The mode stands at plan here, so the call itself switches to real. The new timing is found
    // without a reload.
    cache->setItemTimingMode(item);
    EXPECT_EQ(kivObject::timingMode(), kReal);
    cache->setIsRealTimingOn(false);
    cache->setItemTimingMode(item);
    EXPECT_EQ(kivObject::timingMode(), kPlan);
    cache->setIsRealTimingOn(true);
    cache->setIsPlanTimingOn(false);
    // Without a row the shown modes alone decide.
    cache->setItemTimingMode(nullptr);
    EXPECT_EQ(kivObject::timingMode(), kReal);
}

// ---- bar ends and drawn modes ----

class GanttEnds : public GanttTest {};

TEST_F(GanttEnds, TheFirstRuleThatGivesADateWins) {
    auto stopped = object("Stopped");
    timing(stopped, kReal, monday(9))->setIsStopped(true);
    // With neither an end nor a plan, a stopped run ends where it starts.
    EXPECT_EQ(ganttEndDate(*stopped, kReal, std::nullopt), monday(9));

    auto planned = object("Planned");
    planned->setTimeUnitType(TimeUnitHour);
    // Two hours in seconds: with no end given, the plan bar runs from 9:00 to 11:00.
    planned->setExpectedTime(2 * 3600);
    timing(planned, kPlan, monday(9));
    EXPECT_EQ(ganttEndDate(*planned, kPlan, std::nullopt), monday(11));
    EXPECT_EQ(ganttEndDate(*planned, kPlan), monday(11));

    auto none = object("None");
    timing(none, kReal, monday(9));
    EXPECT_FALSE(ganttEndDate(*none, kReal, std::nullopt));
    EXPECT_FALSE(ganttEndDate(*none, kPlan, std::nullopt));
}

TEST_F(GanttEnds, AnOpenRealRunTakesThePlansWorkingLength) {
    auto o = object("O");
    o->setCalendar(nineToFive());
    o->setTimeUnitType(TimeUnitHour);
    o->setExpectedTime(3600);  // the estimate does not count for a real run
    timing(o, kPlan, monday(9), monday(17, 2));  // three working days
    timing(o, kReal, monday(13));
    // Three days from nine to five are 24 working hours. From Monday 13:00 that is 4 hours on
    // Monday, 8 each on Tuesday and Wednesday, and the last 4 on Thursday, ending at 13:00. The
    // estimate would have given Monday 14:00.
    EXPECT_EQ(ganttEndDate(*o, kReal, std::nullopt), monday(13, 3));
}

TEST_F(GanttEnds, ADrillDownEndsWithItsLatestRunInTheRowsContext) {
    auto a = object("A");
    auto d = drillDown(a);
    auto x = object("X", runtest::kProcessType, d);
    timing(a, kReal, monday(9), std::nullopt, 0, std::string("a"));
    timing(x, kReal, monday(9), monday(15), 1, std::string("a/"));
    timing(x, kReal, monday(9), monday(18), 1, std::string("b/"));
    // The run in b/ ends later, at 18:00, but belongs to another context than the children of a.
    EXPECT_EQ(ganttEndDate(*a, kReal, std::string("a")), monday(15));
}

TEST_F(GanttEnds, ModesOfARow) {
    auto o = object("O");
    auto cache = chart();
    EXPECT_EQ(ganttTimingModesFor(*o, *cache, std::nullopt).realMode, 0);
    timing(o, kPlan, monday(9), monday(10));
    auto real = timing(o, kReal, monday(9) + 1.5, monday(10) - 1.5);
    auto m = ganttTimingModesFor(*o, *cache, std::nullopt);
    // Ends that differ by 1.5 seconds still count as equal, so both modes stay 1.
    EXPECT_EQ(m.realMode, 1);
    EXPECT_EQ(m.planMode, 1);
    real->setEndDirect(monday(11));
    m = ganttTimingModesFor(*o, *cache);
    // An end one hour apart makes the bars differ, and both modes go to 2.
    EXPECT_EQ(m.realMode, 2);
    EXPECT_EQ(m.planMode, 2);
    cache->setIsPlanTimingOn(false);
    m = ganttTimingModesFor(*o, *cache, std::nullopt);
    // With the plan hidden there is nothing to differ from, so the real bar returns to 1.
    EXPECT_EQ(m.realMode, 1);
    EXPECT_EQ(m.planMode, 0);
}

}  // namespace
