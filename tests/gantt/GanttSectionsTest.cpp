// The load sections under the Gantt rows: the step and line graph algebra, row heights, the
// placement over pages, the walk, a small plan checked value by value, calendar masking
// across a clock change, the settings' switches and how the sections look.
#include "tests/gantt/GanttTestSupport.h"

#include "core/AppDelegate_Base.h"
#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivLocation.h"
#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "core/kivWorkResource.h"
#include "gantt/kivGanttCacheSection.h"
#include "gantt/kivGanttViewController.h"
#include "platform/foundation/time/Locale.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/ui/app/Device.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using gantttest::GanttTest;
using gantttest::kDay;
using gantttest::kPlan;
using gantttest::kReal;
using runtest::at;
using runtest::kHour;
using runtest::local;

namespace {

using GraphPoints = std::vector<std::pair<double, double>>;

// Turns a graph into plain pairs, which the test framework can compare and print as one value.
GraphPoints graphPoints(const GanttGraph& g) {
    GraphPoints out;
    for (const auto& p : g) out.emplace_back(p.date, p.value);
    return out;
}

// The reverse of graphPoints(). Points are stored in the order given, so callers list them by
// ascending date.
GanttGraph graphFrom(const GraphPoints& ps) {
    GanttGraph g;
    for (const auto& [d, v] : ps) g.push_back({d, v});
    return g;
}

// ---- step graph algebra ----

struct StepCase {
    const char* what;
    GraphPoints before;
    double value, date;
    GraphPoints after;
};

// A step inserts a point at its date, carrying the level before it plus the value, and adds the
// value to later points. In "between points" the level at 15 is 50, so 50 - 50 = 0 goes in there
// and the 0 at date 20 becomes -50.
TEST(GanttStepGraph, AddingAStepRaisesEverythingFromItsDate) {
    const StepCase cases[] = {
        {"empty graph", {}, 50, 10, {{10, 50}}},
        {"after all points", {{10, 50}}, 30, 20, {{10, 50}, {20, 80}}},
        {"same date carries both", {{10, 50}}, 30, 10, {{10, 80}}},
        {"before all points", {{10, 50}, {20, 0}}, 25, 5, {{5, 25}, {10, 75}, {20, 25}}},
        {"between points", {{10, 50}, {20, 0}}, -50, 15, {{10, 50}, {15, 0}, {20, -50}}},
    };
    for (const auto& c : cases) {
        kivGanttCacheAdditionalItem item;
        item.realGraph() = graphFrom(c.before);
        item.addStepValue(c.value, c.date, kReal);
        EXPECT_EQ(graphPoints(item.realGraph()), c.after) << c.what;
        // Adding to the real graph must leave the plan graph untouched; the lines after the loop
        // check the opposite direction.
        EXPECT_TRUE(item.planGraph().empty()) << c.what;
    }
    kivGanttCacheAdditionalItem item;
    item.addStepValue(10, 1, kPlan);
    EXPECT_EQ(graphPoints(item.planGraph()), (GraphPoints{{1, 10}}));
    EXPECT_TRUE(item.realGraph().empty());
}

// k is the factor and the stretch runs from a up to, but not including, b.
struct MultiplyCase {
    const char* what;
    GraphPoints before;
    double k, a, b;
    GraphPoints after;
};

// Scaling splits the steps at both ends. In "over existing points" the values 100 and 50 become 50
// and 25, and a new point at 50 restores the unscaled 50. When a point already lies on b, as in
// "ending on a point", nothing has to be restored. Before the first point the level is 0, so
// starting there inserts a 0.
TEST(GanttStepGraph, MultiplyingChangesOnlyTheStretch) {
    const MultiplyCase cases[] = {
        {"inside one step", {{0, 100}, {100, 0}}, 0, 20, 30, {{0, 100}, {20, 0}, {30, 100}, {100, 0}}},
        {"over existing points", {{0, 100}, {10, 50}, {100, 0}}, 0.5, 0, 50, {{0, 50}, {10, 25}, {50, 50}, {100, 0}}},
        {"ending on a point", {{0, 100}, {100, 0}}, 0, 50, 100, {{0, 100}, {50, 0}, {100, 0}}},
        {"past the last point", {{0, 100}}, 0, 50, 60, {{0, 100}, {50, 0}, {60, 100}}},
        {"starting before the first", {{10, 100}, {20, 0}}, 0, 0, 15, {{0, 0}, {10, 0}, {15, 100}, {20, 0}}},
        {"factor 1 changes nothing", {{0, 100}, {100, 0}}, 1, 20, 30, {{0, 100}, {100, 0}}},
        {"empty stays empty", {}, 0, 20, 30, {}},
    };
    for (const auto& c : cases) {
        // Graph arithmetic needs no resource, so the item is made without one.
        kivGanttCacheWRItem item(nullptr);
        item.planGraph() = graphFrom(c.before);
        item.multiplayValue(c.k, c.a, c.b, kPlan);
        EXPECT_EQ(graphPoints(item.planGraph()), c.after) << c.what;
    }
}

TEST(GanttStepGraph, ValueRangeAndColumnWidth) {
    kivGanttCacheAdditionalItem item;
    item.realGraph() = graphFrom({{0, 120}, {5, -30}});
    item.planGraph() = graphFrom({{0, 80}});
    // The overall maximum spans both modes: max(120, 80) = 120, while the minimum comes from the
    // -30 in the real graph.
    item.detectValuesRange();
    EXPECT_EQ(item.maxRealValue(), 120);
    EXPECT_EQ(item.maxPlanValue(), 80);
    EXPECT_EQ(item.maxValue(), 120);
    EXPECT_EQ(item.minValue(), -30);
    // The maxima only grow: a later, lower range keeps them.
    item.realGraph() = graphFrom({{0, 10}});
    item.detectValuesRange();
    EXPECT_EQ(item.maxRealValue(), 120);
    // Unlike the maxima, the minimum is worked out afresh. It reads 0 although the lowest point is
    // now 10, so zero stays within the range.
    EXPECT_EQ(item.minValue(), 0);

    // The expected widths are half of what remains after 64 points, rounded down and capped at
    // 140: 301 gives 237 / 2 = 118, 344 gives exactly 140, and 65 gives 0.
    const std::pair<double, double> widths[] = {{300, 118}, {301, 118}, {302, 119}, {344, 140}, {345, 140},
                                                {1000, 140}, {65, 0}};
    for (const auto& [w, expected] : widths)
        EXPECT_EQ(kivGanttCacheAdditionalItem::dataItemWidthForWidth(w), expected) << w;
}

// Up to 100 percent a row is 60 points high. Above that the location values follow 30 points plus
// 25 for each full hundred, so 350 gives 30 + 75 = 105. Work-resource rows do the same but do not
// fall below 80, which is why 150 gives 80 there and 55 for a location.
TEST(GanttStepGraph, PercentageRowHeights) {
    // maximum → work-resource row, location row
    const std::tuple<double, double, double> cases[] = {
        {50, 60, 60},   {100, 60, 60},  {150, 80, 55},  {199, 80, 55},  {200, 80, 80},
        {250, 80, 80},  {350, 105, 105}, {450, 130, 130},
    };
    for (const auto& [maximum, wr, location] : cases) {
        kivGanttCacheWRItem w(nullptr);
        // One step at date 0 is enough to set the maximum. The work resource gets it as real load
        // and the location as plan load, so both modes are seen to drive the height.
        w.addStepValue(maximum, 0, kReal);
        w.setupItem();
        EXPECT_EQ(w.height(), wr) << maximum;
        kivGanttCacheLocationItem l(nullptr);
        l.addStepValue(maximum, 0, kPlan);
        l.setupItem();
        EXPECT_EQ(l.height(), location) << maximum;
    }
}

// ---- material line graphs ----

TEST(GanttMaterialGraph, RampsAddAlongTheLine) {
    const double h = 3600;
    kivGanttCacheMRItem item(nullptr);
    // A ramp spreads its amount evenly from start to end, so an amount of 10 over 24 hours gives
    // two points, 0 and 10, with a straight line between them.
    item.addValue(10, 0, 24 * h, kReal);
    EXPECT_EQ(graphPoints(item.realGraph()), (GraphPoints{{0, 0}, {24 * h, 10}}));
    // The second ramp cuts the first line at its own ends: at 6 hours the line stands at 10 * 6 /
    // 24 = 2.5, at 18 hours at 7.5 - 4 = 3.5, and the old end falls to 10 - 4 = 6.
    item.addValue(-4, 6 * h, 18 * h, kReal);
    EXPECT_EQ(graphPoints(item.realGraph()), (GraphPoints{{0, 0}, {6 * h, 2.5}, {18 * h, 3.5}, {24 * h, 6}}));
    EXPECT_EQ(item.realAmount(), 6);
    // Between points the value is interpolated: 12 hours lies midway between 2.5 and 3.5. Before
    // the first point it is 0, and after the last one the final value holds.
    EXPECT_EQ(kivGanttCacheMRItem::lineValueAt(item.realGraph(), 12 * h), 3);
    EXPECT_EQ(kivGanttCacheMRItem::lineValueAt(item.realGraph(), -h), 0);
    EXPECT_EQ(kivGanttCacheMRItem::lineValueAt(item.realGraph(), 48 * h), 6);
    // A ramp of 0 still adds its points and leaves the total.
    item.addValue(0, 30 * h, 40 * h, kReal);
    // Four points were there already, and the empty ramp adds its start and its end.
    EXPECT_EQ(item.realGraph().size(), 6u);
    EXPECT_EQ(item.realAmount(), 6);
    // A run without end brings its amount at its start.
    item.addValue(5, 50 * h, std::nullopt, kPlan);
    EXPECT_EQ(graphPoints(item.planGraph()), (GraphPoints{{50 * h, 5}}));
    EXPECT_EQ(item.planAmount(), 5);
}

// The finer the smallest step is compared with the range, the taller the row, so that the step
// stays visible: a step of 1 in 4 gets 80 points, 1 in 9 gets 100 and 0.5 in 10.5 gets 120. A
// single step below zero needs 100 points where the same step above zero needs 60.
TEST(GanttMaterialGraph, RowScaleFollowsTheSmallestStep) {
    struct Case {
        const char* what;
        GraphPoints graph;
        double height, top, bottom;
    } cases[] = {
        {"production only", {{0, 0}, {10, 10}}, 60, 10, 0},
        {"steps of a twentieth", {{0, 0}, {1, 10}, {2, 10.5}}, 120, 10.5, 0},
        {"steps of an eighth", {{0, 0}, {1, 8}, {2, 9}}, 100, 9, 0},
        {"steps of a quarter", {{0, 0}, {1, 3}, {2, 4}}, 80, 4, 0},
        {"below zero too", {{0, 0}, {1, 10}, {2, 9}, {3, -10}}, 160, 10, -10},
        {"consumption only", {{0, 0}, {1, -4}}, 100, 0, -4},
    };
    for (const auto& c : cases) {
        kivGanttCacheMRItem item(nullptr);
        item.realGraph() = graphFrom(c.graph);
        item.setupItem();
        EXPECT_EQ(item.height(), c.height) << c.what;
        EXPECT_EQ(item.topValue(), c.top) << c.what;
        EXPECT_EQ(item.bottomValue(), c.bottom) << c.what;
        // The top lies 20 points below the row's top; a negative bottom 20 above its base.
        EXPECT_DOUBLE_EQ(item.yForValue(item.topValue()), item.height() - 20) << c.what;
        // yForValue() counts upwards from the row's base. In "below zero too" the value 10 lies at
        // 140 and -10 at 20; without negative values the zero line is the base itself.
        EXPECT_DOUBLE_EQ(item.yForValue(item.bottomValue()), c.bottom != 0 ? 20 : 0) << c.what;
    }
}

// ---- placement over pages ----

// A section of fixed items, placed by a cache of a given page height.
class FixedSection : public kivGanttCacheAdditionalSection {
public:
    using kivGanttCacheAdditionalSection::kivGanttCacheAdditionalSection;
    int32_t sectionType() const override { return 0; }
    // Adds an item through the section's own lookup. A new key is made for each call, so items
    // stay distinct although the keys hold the same number. The factory runs for a key that has no
    // item yet.
    void add(double height) {
        auto key = std::make_shared<int>(0);
        keys_.push_back(key);
        itemForRecord<kivGanttCacheAdditionalItem>(key, [height](const auto&) {
            auto item = std::make_shared<kivGanttCacheAdditionalItem>();
            item->setHeight(height);
            return item;
        })->setHeight(height);
    }

protected:
    // Walking a diagram contributes nothing to this section; its items come from add() alone.
    void collectObject(const std::shared_ptr<kivObject>&) override {}

private:
    // Keeps the records alive for as long as the section uses them as keys.
    std::vector<std::shared_ptr<int>> keys_;
};

class GanttSectionPlacement : public GanttTest {};

// A heading takes 45 points and stays together with the first item. On a 300-point page 246 are
// usable: starting at 150, 45 + 60 would end at 255, so the section moves to page 3 and ends at 45
// + 120 = 165. Without pages it simply runs on, 100 + 45 + 60 + 80 = 285.
TEST_F(GanttSectionPlacement, SectionsFlowOverPages) {
    struct Case {
        const char* what;
        double pageHeight;  // rows area 54 points less
        double start;
        // In the last case 46 points are usable. The heading goes to page 3 and the two items of
        // 60 points to pages 4 and 5, so an oversized item still takes a page of its own and the
        // layout comes to an end.
        std::vector<double> items;
        int64_t startPage, endPage;
        double startPosition, endPosition;
    } cases[] = {
        {"empty section takes no room", 300, 100, {}, 2, 2, 100, 100},
        {"unpaginated", 0, 100, {60, 80}, 2, 2, 100, 285},
        {"fits below the rows", 300, 100, {60}, 2, 2, 100, 205},
        {"heading and first item do not fit", 300, 150, {60, 60}, 3, 3, 0, 165},
        {"an item goes to the next page", 300, 0, {60, 60, 60, 60}, 2, 3, 0, 60},
        {"items taller than a page", 100, 0, {60, 60}, 3, 5, 0, 60},
    };
    for (const auto& c : cases) {
        kivGanttCache cache;
        cache.setPageSize({600, c.pageHeight});
        FixedSection s(&cache);
        for (double h : c.items) s.add(h);
        // These are the wished start. layout() may move it to the next page, so both have to be
        // set before the call and are read again afterwards.
        s.setStartPage(2);
        s.setStartPosition(c.start);
        s.layout();
        EXPECT_EQ(s.startPage(), c.startPage) << c.what;
        EXPECT_EQ(s.startPosition(), c.startPosition) << c.what;
        EXPECT_EQ(s.endPage(), c.endPage) << c.what;
        EXPECT_EQ(s.endPosition(), c.endPosition) << c.what;
        // A section without items is not visible and draws no heading, which is why the first case
        // ends where it starts.
        EXPECT_EQ(s.isVisible(), !c.items.empty()) << c.what;
    }
}

// ---- a small plan ----

class GanttSections : public GanttTest {
protected:
    static std::shared_ptr<kivWorkResource> person(const std::string& name) {
        auto r = kivWorkResource::create();
        r->setName(name);
        return r;
    }
    // Units are percent of a full load: 50 counts half of the run's time.
    static void assign(const std::shared_ptr<kivObject>& o, const std::shared_ptr<kivWorkResource>& r, double units) {
        auto a = kivAssignment::create();
        a->setResource(r);
        a->setUnits(units);
        o->addAssignment(a);
    }
    static void uses(const std::shared_ptr<kivObject>& o, const std::shared_ptr<kivMaterialResource>& m, double amount,
                     bool producing) {
        auto u = kivMaterialUsage::create();
        u->setResource(m);
        // The direction is kept in this flag and the amount is passed as a positive number; the
        // chart turns consumption into a falling line.
        u->setIsProducing(producing);
        u->setAmountRealDirect(amount);
        u->setAmountPlanDirect(amount);
        o->addMaterialUsage(u);
    }
    static void allocate(const std::shared_ptr<kivObject>& o, const std::shared_ptr<kivLocation>& l) {
        auto a = kivAllocation::create();
        a->setLocation(l);
        o->setAllocation(a);
    }
    // The index into the sections is their type: 0 work resources, 1 material, 2 locations. An
    // empty section keeps its place, so the indexes stay valid when one is switched off.
    static const kivGanttCacheAdditionalSection& section(const kivGanttCache& cache, int type) {
        return *cache.ganttSections()[static_cast<size_t>(type)];
    }
    template <class Item>
    static const Item& item(const kivGanttCache& cache, int type, size_t index) {
        return static_cast<const Item&>(*section(cache, type).items().at(index));
    }

    // Design: plan Mon 9-Tue 9, real Mon 9-Wed 9 (Ann 100 %, Bob 50 %, makes 10 of the
    // material, at the site). Build: plan Wed 9-Fri 9, real from Wed 9 at half progress with
    // no end (Bob 50 %, uses 4, at the site).
    void smallPlan() {
        ann = person("Ann");
        bob = person("Bob");
        steel = kivMaterialResource::create();
        steel->setName(std::string("Steel"));
        site = kivLocation::create();
        site->setName(std::string("Site"));
        design = object("Design");
        build = object("Build");
        assign(design, ann, 100);
        assign(design, bob, 50);
        assign(build, bob, 50);
        uses(design, steel, 10, true);
        uses(build, steel, 4, false);
        allocate(design, site);
        allocate(build, site);
        // Timings last: records attached later would not move them.
        timing(design, kPlan, monday(9), monday(9, 1), 1);
        timing(design, kReal, monday(9), monday(9, 2), 1);
        timing(build, kPlan, monday(9, 2), monday(9, 4), 1);
        // Without an end the chart has to work one out from the progress and the plan: half of two
        // days is one day, so this run counts as ending on Thursday at 9.
        timing(build, kReal, monday(9, 2), std::nullopt, 0.5f);
    }

    std::shared_ptr<kivWorkResource> ann, bob;
    std::shared_ptr<kivMaterialResource> steel;
    std::shared_ptr<kivLocation> site;
    std::shared_ptr<kivObject> design, build;
};

// monday(hour, days) counts on from the Monday, so monday(9, 2) is Wednesday at 9. The expected
// graphs follow from the dates in smallPlan().
TEST_F(GanttSections, SmallPlanValueByValue) {
    smallPlan();
    auto cache = chart();
    ASSERT_EQ(cache->ganttSections().size(), 3u);
    EXPECT_EQ(section(*cache, 0).name(), "Work resources");
    EXPECT_EQ(section(*cache, 1).name(), "Material resources");
    EXPECT_EQ(section(*cache, 2).name(), "Locations");

    // Work resources, in the order the walk met them; Build's run ends after half of its
    // best interval (its plan's two days).
    ASSERT_EQ(section(*cache, 0).items().size(), 2u);
    const auto& a = item<kivGanttCacheWRItem>(*cache, 0, 0);
    const auto& b = item<kivGanttCacheWRItem>(*cache, 0, 1);
    EXPECT_EQ(a.resource(), ann);
    EXPECT_EQ(b.resource(), bob);
    EXPECT_EQ(graphPoints(a.realGraph()), (GraphPoints{{monday(9), 100}, {monday(9, 2), 0}}));
    EXPECT_EQ(graphPoints(a.planGraph()), (GraphPoints{{monday(9), 100}, {monday(9, 1), 0}}));
    // The amount is time weighted by load: two days at 100 percent give two days.
    EXPECT_EQ(a.realAmount(), 2 * kDay);
    EXPECT_EQ(a.planAmount(), kDay);
    // On Wednesday at 9 Design's 50 ends and Build's 50 begins. The level does not change, but the
    // point stays in the graph.
    EXPECT_EQ(graphPoints(b.realGraph()), (GraphPoints{{monday(9), 50}, {monday(9, 2), 50}, {monday(9, 3), 0}}));
    EXPECT_EQ(graphPoints(b.planGraph()), (GraphPoints{{monday(9), 50}, {monday(9, 1), 0}, {monday(9, 2), 50}, {monday(9, 4), 0}}));
    // Half of two days plus half of one day makes 1.5 days. The plan arrives at the same sum from
    // one day and two days.
    EXPECT_EQ(b.realAmount(), 1.5 * kDay);
    EXPECT_EQ(b.planAmount(), 1.5 * kDay);
    EXPECT_EQ(a.height(), 60);
    EXPECT_EQ(b.maxValue(), 50);

    // The material: made over Design's run, used over Build's.
    ASSERT_EQ(section(*cache, 1).items().size(), 1u);
    const auto& m = item<kivGanttCacheMRItem>(*cache, 1, 0);
    EXPECT_EQ(m.resource(), steel);
    // The 10 produced build up until Wednesday, then 4 are used up by Thursday, which leaves 6.
    EXPECT_EQ(graphPoints(m.realGraph()), (GraphPoints{{monday(9), 0}, {monday(9, 2), 10}, {monday(9, 3), 6}}));
    // In the plan Design ends on Tuesday and Build starts on Wednesday, so the stock stays flat at
    // 10 for the day between.
    EXPECT_EQ(graphPoints(m.planGraph()), (GraphPoints{{monday(9), 0}, {monday(9, 1), 10}, {monday(9, 2), 10}, {monday(9, 4), 6}}));
    EXPECT_EQ(m.realAmount(), 6);
    EXPECT_EQ(m.planAmount(), 6);
    EXPECT_EQ(m.topValue(), 10);
    EXPECT_EQ(m.bottomValue(), 0);

    // The site is occupied for three days in both modes.
    ASSERT_EQ(section(*cache, 2).items().size(), 1u);
    const auto& l = item<kivGanttCacheLocationItem>(*cache, 2, 0);
    EXPECT_EQ(l.location(), site);
    // An allocation counts as 100 percent for the length of a run, with no units of its own.
    EXPECT_EQ(graphPoints(l.realGraph()), (GraphPoints{{monday(9), 100}, {monday(9, 2), 100}, {monday(9, 3), 0}}));
    EXPECT_EQ(l.realAmount(), 3 * kDay);
    EXPECT_EQ(l.planAmount(), 3 * kDay);

    // Chained after the two rows on the one screen page.
    const auto& wr = section(*cache, 0);
    // Two object rows of 30 points come first. The section adds its 45-point heading and two rows
    // of 60, and the next section starts exactly where it ends.
    EXPECT_EQ(wr.startPosition(), 60);
    EXPECT_EQ(wr.height(), 45 + 60 + 60);
    EXPECT_EQ(section(*cache, 1).startPosition(), wr.endPosition());
    EXPECT_EQ(cache->ganttHeight(), 60 + wr.height() + section(*cache, 1).height() + section(*cache, 2).height());
    EXPECT_EQ(cache->totalPages(), 1);
}

TEST_F(GanttSections, OverlappingRunsAtALocation) {
    site = kivLocation::create();
    // Move and Idle run until 17:00 on purpose: if either counted, the load would not drop to 0 at
    // 14:00. Move is left out as a logistics process.
    auto first = object("First"), second = object("Second"), move = object("Move", ObjectTypeLogisticsProcess),
         idle = object("Idle");
    timing(first, kReal, monday(9), monday(12), 1);
    timing(second, kReal, monday(11), monday(14), 1);
    timing(move, kReal, monday(9), monday(17), 1);
    timing(idle, kReal, monday(9), monday(17), 0);  // progress 0 counts nowhere
    for (const auto& o : {first, second, move, idle}) allocate(o, site);
    auto cache = chart();
    ASSERT_EQ(section(*cache, 2).items().size(), 1u);
    const auto& l = item<kivGanttCacheLocationItem>(*cache, 2, 0);
    EXPECT_EQ(graphPoints(l.realGraph()),
              (GraphPoints{{monday(9), 100}, {monday(11), 200}, {monday(12), 100}, {monday(14), 0}}));
    // Occupied time is counted once, from 9 to 14, although the two runs add up to six hours.
    EXPECT_EQ(l.realAmount(), 5 * kHour);
    EXPECT_EQ(l.maxValue(), 200);
    // Two objects at once make 200 percent, which gives the height 30 + 2 * 25.
    EXPECT_EQ(l.height(), 80);
}

TEST_F(GanttSections, MaterialRunsTakeFirstAndRepeatAmountsAndSkipStoppedOnes) {
    steel = kivMaterialResource::create();
    auto loop = object("Loop");
    auto u = kivMaterialUsage::create();
    u->setResource(steel);
    u->setIsProducing(false);
    u->setAmountRealDirect(9);
    u->setCountRealDirect(2);
    // A ratio of 50 makes a repeated run use half of what the first one uses.
    u->setIterationRatio(50);
    loop->addMaterialUsage(u);
    timing(loop, kReal, monday(9), monday(10), 1);
    timing(loop, kReal, monday(11), monday(12), 1, std::string("second"));
    // The third run is stopped. If it counted, the graph would have further points at 13:00 and
    // 14:00.
    timing(loop, kReal, monday(13), monday(14), 1, std::string("third"))->setIsStopped(true);
    auto cache = chart();
    ASSERT_EQ(section(*cache, 1).items().size(), 1u);
    const auto& m = item<kivGanttCacheMRItem>(*cache, 1, 0);
    // The run engine keeps the run count; the repeat takes half of the first run's amount.
    const double first = u->iterationAmountReal(true), repeat = u->iterationAmountReal(false);
    EXPECT_GT(first, 0);
    EXPECT_DOUBLE_EQ(repeat, first / 2);
    // Consumption falls along each counted run and stays level between them, from 10:00 to 11:00.
    // The expected values come from the usage record itself, so the test checks how the chart
    // places the amounts and not how the engine derives them.
    EXPECT_EQ(graphPoints(m.realGraph()),
              (GraphPoints{{monday(9), 0}, {monday(10), -first}, {monday(11), -first}, {monday(12), -first - repeat}}));
    EXPECT_EQ(m.realAmount(), -first - repeat);
    EXPECT_EQ(m.bottomValue(), -first - repeat);
    EXPECT_EQ(m.topValue(), 0);
}

TEST_F(GanttSections, AnInheritedAllocationCountsAtItsLocation) {
    site = kivLocation::create();
    auto parent = object("Parent");
    allocate(parent, site);
    // Child gets no allocation of its own; it counts at the site because the object above it is
    // allocated there.
    auto child = object("Child", runtest::kProcessType, drillDown(parent));
    auto elsewhere = object("Elsewhere");
    auto destinationOnly = kivAllocation::create();
    destinationOnly->setLocation(kivLocation::create());
    // A destination alone must not create a location row, so the section is expected to hold a
    // single item.
    elsewhere->setDestinationAllocation(destinationOnly);
    timing(parent, kReal, monday(9), monday(17), 1);
    timing(child, kReal, monday(10), monday(11), 1);
    timing(elsewhere, kReal, monday(10), monday(11), 1);
    auto cache = chart();
    // The parent has a drill-down and is not counted itself; only a destination is no place.
    ASSERT_EQ(section(*cache, 2).items().size(), 1u);
    const auto& l = item<kivGanttCacheLocationItem>(*cache, 2, 0);
    EXPECT_EQ(l.location(), site);
    // The load covers Child's hour from 10 to 11 and not the Parent's day from 9 to 17.
    EXPECT_EQ(graphPoints(l.realGraph()), (GraphPoints{{monday(10), 100}, {monday(11), 0}}));
}

// The three assigned objects run at separate hours, 9, 11 and 13, so the graph shows directly
// which of them were counted. The comment object at 13:00 must not appear in either result.
TEST_F(GanttSections, TheWalkCountsHiddenObjectsButNotHiddenFolders) {
    auto r = person("Ann");
    auto parent = object("Parent");
    timing(parent, kReal, monday(9), monday(17), 1);
    auto inner = drillDown(parent);
    auto nested = object("Nested", runtest::kProcessType, inner);
    timing(nested, kReal, monday(9), monday(10), 1);
    assign(nested, r, 100);
    auto folder = object("Folder", ObjectTypeFolder, inner);
    auto inFolder = object("In folder", runtest::kProcessType, drillDown(folder));
    timing(inFolder, kReal, monday(11), monday(12), 1);
    assign(inFolder, r, 100);
    auto comment = object("Note", runtest::kCommentType);
    timing(comment, kReal, monday(13), monday(14), 1);
    assign(comment, r, 100);
    // The folder is marked expanded from the start, to show that this has no effect while the
    // Parent above it is collapsed.
    folder->setIsExpandedInGantt(true);

    // Collapsed parent: its objects count, the folder below it does not.
    auto cache = chart();
    ASSERT_EQ(section(*cache, 0).items().size(), 1u);
    EXPECT_EQ(graphPoints(item<kivGanttCacheWRItem>(*cache, 0, 0).realGraph()), (GraphPoints{{monday(9), 100}, {monday(10), 0}}));

    parent->setIsExpandedInGantt(true);
    // The flag alone changes nothing in a finished chart; the sections are collected again by the
    // reload. The item is then fetched anew and not kept from before.
    cache->reloadObjects();
    EXPECT_EQ(graphPoints(item<kivGanttCacheWRItem>(*cache, 0, 0).realGraph()),
              (GraphPoints{{monday(9), 100}, {monday(10), 0}, {monday(11), 100}, {monday(12), 0}}));
}

TEST_F(GanttSections, SwitchesInTheSettingsLeaveSectionsEmpty) {
    smallPlan();
    auto delegate = AppDelegate_Base::sharedDelegate();
    ASSERT_TRUE(delegate);
    // The setting is changed before chart() builds the sections. Later changes need
    // reloadObjects(), as the second half of the test does.
    delegate->setIsGanttMRSection(false);
    auto cache = chart();
    EXPECT_TRUE(section(*cache, 0).isVisible());
    EXPECT_FALSE(section(*cache, 1).isVisible());
    EXPECT_EQ(section(*cache, 1).height(), 0);
    EXPECT_TRUE(section(*cache, 2).isVisible());
    // The location section starts where the work resources end: the switched-off one takes
    // no room.
    EXPECT_EQ(section(*cache, 2).startPosition(), section(*cache, 0).endPosition());
    delegate->setIsGanttWRSection(false);
    delegate->setIsGanttLocationSection(false);
    cache->reloadObjects();
    // With the three sections empty, the two object rows of 30 points are what is left.
    EXPECT_EQ(cache->ganttHeight(), 60);
}

// On pages of 300 points (246 for rows and sections): the two rows and the work resources
// fill page 0; the material heading and its row do not fit below them and open page 1, where
// the locations follow. Each page draws only what it holds, at its place on that page.
TEST_F(GanttSections, PrintedPagesCarryTheirPartOfTheSections) {
    smallPlan();
    // The cache is built by hand because the page size has to be in place before setDiagramm()
    // lays out the chart.
    auto cache = std::make_unique<kivGanttCache>();
    cache->setPageSize({800, 300});
    cache->setDiagramm(diagram);
    EXPECT_EQ(section(*cache, 0).startPage(), 0);
    // Page 0 is filled up to 225 of its 246 points. The remaining 21 cannot hold a heading and a
    // row, 45 + 60, so the material section opens page 1.
    EXPECT_EQ(section(*cache, 0).endPosition(), 60 + 45 + 120);
    EXPECT_EQ(section(*cache, 1).startPage(), 1);
    EXPECT_EQ(section(*cache, 1).startPosition(), 0);
    EXPECT_EQ(section(*cache, 2).startPage(), 1);
    // The material section takes 45 + 60 = 105 points, and the locations need as many again; 210
    // still fits within 246.
    EXPECT_EQ(section(*cache, 2).startPosition(), 105);
    EXPECT_EQ(cache->totalPages(), 2);

    // Collects the texts drawn on a page with their y position, leaving out the sum signs, which
    // are not tied to a particular name.
    auto texts = [&](int64_t page) {
        platform::gfx::RecordingContext rec;
        cache->drawNames(rec, page);
        std::vector<std::pair<std::string, double>> out;
        for (const auto& op : rec.ops("drawText"))
            if (op.text != "Σ") out.emplace_back(op.text, op.values[1]);
        return out;
    };
    const auto first = texts(0), second = texts(1);
    // The exact comparison of doubles works because the positions are whole numbers.
    auto has = [](const auto& list, const std::string& text, double y) {
        return std::find(list.begin(), list.end(), std::make_pair(text, y)) != list.end();
    };
    // A heading's text lies 20 points above the end of its 45-point band, and a name lies 8 points
    // below the top of its row. Ann's row starts at 60 + 45 = 105 and Bob's at 165.
    EXPECT_TRUE(has(first, "Work resources", 60 + 45 - 20));
    EXPECT_TRUE(has(first, "Ann", 105 + 8));
    EXPECT_TRUE(has(first, "Bob", 165 + 8));
    EXPECT_FALSE(has(first, "Steel", 53));
    EXPECT_TRUE(has(second, "Material resources", 25));
    EXPECT_TRUE(has(second, "Steel", 45 + 8));
    EXPECT_TRUE(has(second, "Locations", 105 + 45 - 20));
    EXPECT_TRUE(has(second, "Site", 150 + 8));
    for (const auto& [text, y] : second) EXPECT_NE(text, "Ann") << y;

    // A pane redrawing a band draws only the section rows that reach into it.
    platform::gfx::RecordingContext band;
    // The band from 200 to 246 meets Bob's row, which spans 165 to 225. Ann's row ends at 165 and
    // must be left out.
    cache->drawNames(band, 0, 200, 246);
    std::vector<std::string> drawn;
    for (const auto& op : band.ops("drawText")) drawn.push_back(op.text);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Bob"), drawn.end());
    EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "Ann"), drawn.end());
}

// ---- calendar masking ----

struct MaskCase {
    const char* what;
    int dayMask;          // working days, bit 0 Sunday
    double scaleDays;     // a second object stretches the scale to about this many days
    std::vector<std::string> loaded;  // stretches with load, local wall-clock times
};

class GanttCalendarMask : public GanttSections, public ::testing::WithParamInterface<MaskCase> {};

// A load from Friday 27 March 2026 8:00 to Monday 30 March 19:00 in Berlin, across the night
// of Sunday 29 March, which is 23 hours long.
TEST_P(GanttCalendarMask, LoadFollowsTheCalendarAcrossAClockChange) {
    const auto& c = GetParam();
    // The zone is set before dates are made or formatted, because the dates below and the expected
    // texts are both local wall-clock times.
    ASSERT_TRUE(platform::setCurrentTimeZoneIdentifier("Europe/Berlin"));
    auto r = person("Ann");
    // Two shifts, 9 to 13 and 14 to 18, given in seconds from midnight, at full performance. The
    // load begins an hour before the first shift and ends an hour after the last one, so the edges
    // get masked as well.
    r->setCalendar(schedtest::weekly({{9 * 3600, 13 * 3600, 100}, {14 * 3600, 18 * 3600, 100}}, c.dayMask));
    auto work = object("Work");
    timing(work, kReal, at(2026, 3, 27, 8), at(2026, 3, 30, 19), 1);
    assign(work, r, 100);
    if (c.scaleDays > 0) {
        auto later = object("Later");
        // The second object has no assignment and stretches the scale without adding load. Days
        // are added as fixed lengths, so its local hour may shift with the clock change, which
        // does not matter here.
        timing(later, kPlan, at(2026, 3, 27, 8) + c.scaleDays * kDay, at(2026, 3, 27, 9) + c.scaleDays * kDay, 1);
    }
    auto cache = chart();
    ASSERT_EQ(section(*cache, 0).items().size(), 1u);
    const auto& g = item<kivGanttCacheWRItem>(*cache, 0, 0).realGraph();
    std::vector<std::string> loaded;
    // A point's value holds until the next point, so a stretch runs from one date to the following
    // one. Steps at 0 are the masked gaps.
    for (size_t i = 0; i + 1 < g.size(); ++i) {
        if (g[i].value == 0) continue;
        EXPECT_EQ(g[i].value, 100) << local(g[i].date);
        // Cuts the local time down to month, day, hour and minute, 11 characters such as "03-27
        // 09:00".
        std::string from = local(g[i].date).substr(5, 11), to = local(g[i + 1].date).substr(5, 11);
        // Neighbouring stretches join.
        if (!loaded.empty() && loaded.back().substr(loaded.back().size() - 11) == from)
            loaded.back() = loaded.back().substr(0, loaded.back().size() - 11) + to;
        else
            loaded.push_back(from + " - " + to);
    }
    EXPECT_EQ(loaded, c.loaded);
    // The loop stops before the last point, so its value is checked separately: the load has to
    // end at 0.
    EXPECT_EQ(g.back().value, 0);
}

// In the mask 0x3e bits 1 to 5 are set, Monday to Friday; 0x7f has seven bits. Up to 30 days the
// single shifts are cut out. At 120 days a working day counts as a whole, so Friday's load runs
// from 08:00 to midnight. At 400 days nothing is masked. The cases are named by index because
// their descriptions contain spaces, which test names do not allow.
INSTANTIATE_TEST_SUITE_P(
    Scales, GanttCalendarMask,
    ::testing::Values(
        MaskCase{"every day within the day",
                 0x7f,
                 0,
                 {"03-27 09:00 - 03-27 13:00", "03-27 14:00 - 03-27 18:00", "03-28 09:00 - 03-28 13:00",
                  "03-28 14:00 - 03-28 18:00", "03-29 09:00 - 03-29 13:00", "03-29 14:00 - 03-29 18:00",
                  "03-30 09:00 - 03-30 13:00", "03-30 14:00 - 03-30 18:00"}},
        MaskCase{"weekdays within the day",
                 0x3e,
                 30,
                 {"03-27 09:00 - 03-27 13:00", "03-27 14:00 - 03-27 18:00", "03-30 09:00 - 03-30 13:00",
                  "03-30 14:00 - 03-30 18:00"}},
        MaskCase{"weekdays as whole days", 0x3e, 120, {"03-27 08:00 - 03-28 00:00", "03-30 00:00 - 03-30 19:00"}},
        MaskCase{"no masking on a long scale", 0x3e, 400, {"03-27 08:00 - 03-30 19:00"}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(GanttSections, LoadWithoutEndIsMaskedToTheEndOfItsFirstDay) {
    auto r = person("Ann");
    // The calendar grants half performance, so an assignment of 100 percent shows as 50 during
    // working hours.
    r->setCalendar(schedtest::weekly({{9 * 3600, 17 * 3600, 50}}));
    auto work = object("Work");
    timing(work, kReal, monday(8), std::nullopt, 0.5f);  // no interval known: no end
    assign(work, r, 100);
    auto cache = chart();
    const auto& i = item<kivGanttCacheWRItem>(*cache, 0, 0);
    // Masked through Monday (half performance 9-17, nothing else), on from Tuesday 0:00.
    EXPECT_EQ(graphPoints(i.realGraph()), (GraphPoints{{monday(0), 0}, {monday(8), 0}, {monday(9), 50}, {monday(17), 0},
                                             {monday(0, 1), 100}}));
    // A run without a known end has no length, so no amount can be summed up although the graph
    // carries load.
    EXPECT_EQ(i.realAmount(), 0);
}

// ---- how it looks ----

class GanttSectionsScreen : public GanttSections {
protected:
    void TearDown() override {
        // The same order as in the other screen fixture: the controller, then its simulated
        // screen, then the base.
        screen.reset();
        ui.reset();
        GanttSections::TearDown();
    }
    void show(platform::ui::Idiom idiom, bool portrait) {
        // The plan is complete before the controller is created, because the chart is built from
        // the diagram at that point.
        smallPlan();
        r150 = person("Cleo");
        auto extra = object("Check");
        timing(extra, kReal, monday(10), monday(16, 1), 1);
        assign(extra, r150, 150);
        // Cleo has 100 from Design and 150 from Check. They overlap from Monday 10:00 to Tuesday
        // 16:00, so her load peaks at 250 and her row is 80 points high instead of 60.
        assign(design, r150, 100);
        ui = std::make_unique<uitest::Screen>(idiom, portrait);
        // The clock stands at Wednesday noon, three hours into Build's run without end, which
        // fixes the present for the reference pictures.
        setNow(monday(12, 2));
        screen = kivRootViewController::initWithDiagramm<kivGanttViewController>(diagram);
        ASSERT_TRUE(screen);
        ui->show(screen);
    }
    std::shared_ptr<kivWorkResource> r150;
    std::unique_ptr<uitest::Screen> ui;
    std::shared_ptr<kivGanttViewController> screen;
};

TEST_F(GanttSectionsScreen, LooksRightOnTablet) {
    // Landscape on the tablet and portrait on the phone cover a wide and a narrow field with the
    // same data.
    show(platform::ui::Idiom::Tablet, false);
    uitest::compareWithReference("gantt-sections-tablet.png");
}

TEST_F(GanttSectionsScreen, LooksRightOnPhone) {
    show(platform::ui::Idiom::Phone, true);
    uitest::compareWithReference("gantt-sections-phone.png");
}

}  // namespace
