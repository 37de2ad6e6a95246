// The period collection: classing a task over a period (its ends included as the rule says),
// and collecting the tasks of the root diagram and of every folder's diagram.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/kivAssignment.h"
#include "core/kivWorkResource.h"
#include "execution/kivPeriodCollection.h"
#include "tests/execution/TaskQueueFixture.h"

namespace runtest {
namespace {

// The run tests use the unqualified kRunning and kDone for an object's timing state, so the
// collection's own states go by kRun and kFinished here.
constexpr int32_t kOut = kivPeriodCollection::kOutside;
constexpr int32_t kRun = kivPeriodCollection::kRunning;
constexpr int32_t kPlanned = kivPeriodCollection::kPlanned;
constexpr int32_t kFinished = kivPeriodCollection::kDone;

class PeriodCollectionTest : public TaskQueueTest {
protected:
    // The resource is created by its member initialiser before SetUp runs; it is registered after
    // the base class has finished its own set-up.
    void SetUp() override {
        TaskQueueTest::SetUp();
        kivWorkResource::addWorkResource(resource);
    }

    // Gives the object a current timing of the mode, set directly.
    static void timing(const std::shared_ptr<kivObject>& o, int32_t mode, OptDate from, OptDate to = std::nullopt) {
        // addTiming selects the last run of a mode by start order, which need not be this one, so
        // the new timing is then made current explicitly. The dates are set directly, without
        // going through runOn.
        auto t = kivTiming::newTimingFor(o);
        t->setMode(mode);
        t->setStartDirect(from);
        t->setEndDirect(to);
        o->addTiming(t);
        if (mode == kReal) {
            o->setRealTiming(t);
        } else {
            o->setPlanTiming(t);
        }
    }

    // Validation follows the new assignment. For a drill-down the collection test relies on this
    // step to leave the tasks inside with assignments too.
    void assign(const std::shared_ptr<kivObject>& o) {
        auto a = kivAssignment::create();
        a->setSubtype(kivAssignment::kOwn);
        a->setResource(resource);
        o->addAssignment(a);
        o->validateObject();
    }

    // Used where the order across diagrams does not matter; the lists are compared as sets of
    // names.
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    std::shared_ptr<kivWorkResource> resource = kivWorkResource::create();
};

TEST_F(PeriodCollectionTest, TasksAreClassedOverAPeriod) {
    // The period is 9:00 to 17:00. A task ending exactly at 9:00 belongs to it, one starting
    // exactly at 17:00 does not.
    const double from = monday(9), to = monday(17);
    // An open end is filled with the expected time, or one hour if there is none: a run from 8:00
    // reaches 9:00 and counts, one from 7.99 ends at 8.99 and does not. With two known hours the
    // limit moves back to 7:00. A drill-down skips this sum and needs only a start before the
    // period's end.
    struct Case {
        const char* what;
        OptDate realStart, realEnd, planStart, planEnd;
        double expected = -1;  // hours of a known duration, or none
        bool drill = false;
        int32_t state;
    } cases[] = {
        {"done, ending where the period starts", monday(7), monday(9), {}, {}, -1, false, kFinished},
        {"done just before the period", monday(7), monday(8.99), {}, {}, -1, false, kOut},
        {"done, starting where the period ends", monday(17), monday(18), {}, {}, -1, false, kOut},
        {"done inside", monday(10), monday(11), {}, {}, -1, false, kFinished},
        {"running, one hour assumed, reaching the start", monday(8), {}, {}, {}, -1, false, kRun},
        {"running, one hour assumed, ending before", monday(7.99), {}, {}, {}, -1, false, kOut},
        {"running for two known hours, reaching the start", monday(7), {}, {}, {}, 2, false, kRun},
        {"running for two known hours, ending before", monday(6.99), {}, {}, {}, 2, false, kOut},
        {"running from just before the end", monday(16.99), {}, {}, {}, -1, false, kRun},
        {"running drill-down, whatever its length", monday(1, -3), {}, {}, {}, -1, true, kRun},
        {"running drill-down starting at the end", monday(17), {}, {}, {}, -1, true, kOut},
        {"planned inside", {}, {}, monday(10), monday(11), -1, false, kPlanned},
        {"planned, ending where the period starts", {}, {}, monday(8), monday(9), -1, false, kPlanned},
        {"planned, starting where the period ends", {}, {}, monday(17), monday(18), -1, false, kOut},
        {"planned without an end, one hour assumed", {}, {}, monday(8), {}, -1, false, kPlanned},
        {"planned drill-down", {}, {}, monday(1, -3), {}, -1, true, kPlanned},
        {"no runs", {}, {}, {}, {}, -1, false, kOut},
    };
    for (const auto& c : cases) {
        auto o = object(c.what);
        if (c.drill) drillDown(o);
        // The negative default leaves the expected time unset, which is what brings the assumed
        // hour into play.
        if (c.expected >= 0) {
            o->setTimeUnitType(3);
            o->setExpectedTimeDirect(c.expected * kHour);
        }
        if (c.realStart) timing(o, kReal, c.realStart, c.realEnd);
        if (c.planStart) timing(o, kPlan, c.planStart, c.planEnd);
        EXPECT_EQ(kivPeriodCollection::stateForObject(o, from, to), c.state) << c.what;
    }
    // The current real run decides, even without a start.
    auto startless = object("Startless");
    // The plan run from 10:00 to 11:00 would class the object as planned; the real run without a
    // start takes precedence and leaves it outside.
    timing(startless, kReal, std::nullopt);
    timing(startless, kPlan, monday(10), monday(11));
    EXPECT_EQ(kivPeriodCollection::stateForObject(startless, from, to), kOut);

    auto any = object("Any");
    timing(any, kReal, monday(10), monday(11));
    // The run lies well inside the day, so the missing period date alone gives the outside state.
    EXPECT_EQ(kivPeriodCollection::stateForObject(any, std::nullopt, to), kOut);
    EXPECT_EQ(kivPeriodCollection::stateForObject(any, from, std::nullopt), kOut);
}

// The open end of a running task is counted in the task's working time.
TEST_F(PeriodCollectionTest, OpenEndFollowsTheWorkingCalendar) {
    auto task = object("Task");
    task->setCalendar(nineToFive());
    task->setTimeUnitType(3);
    task->setExpectedTimeDirect(2 * kHour);
    timing(task, kReal, monday(16, -3));  // Friday 16:00: one hour on Friday, one on Monday
    // Two working hours from Friday 16:00 last until Monday 10:00, so the task reaches a period
    // starting at 9:00 but not one starting at 10.01. Counted by the clock it would end on Friday
    // at 18:00 and miss both.
    EXPECT_EQ(kivPeriodCollection::stateForObject(task, monday(9), monday(17)), kRun);
    EXPECT_EQ(kivPeriodCollection::stateForObject(task, monday(10.01), monday(17)), kOut);
}

// Tasks are gathered from the root and every folder's diagram, through drill-downs that are in
// the period themselves; comments, groups and folders are never tasks.
TEST_F(PeriodCollectionTest, CollectsAcrossTheStore) {
    diagram->hierarchySave();
    // The collection is given a period but no diagram, so what it walks depends on the store; the
    // expected lists below hold only if this diagram is the root.
    ASSERT_EQ(diagram->kivID(), 1u) << "the test's diagram is the store's root";

    auto top = object("Top");
    timing(top, kReal, monday(10));
    // The comment and the group have the same run as Top, so their type alone keeps them out.
    auto note = object("Note", kCommentType);
    timing(note, kReal, monday(10));
    auto group = object("Group", ObjectTypeGroup);
    timing(group, kReal, monday(10));

    // Process runs in the period and is a drill-down: the walk goes through it to Child, and
    // Process itself is not listed. Early is left out because it ended at 2:00.
    auto process = object("Process");
    timing(process, kReal, monday(8));
    auto inside = drillDown(process);
    auto child = object("Child", kProcessType, inside);
    timing(child, kPlan, monday(11), monday(12));
    auto early = object("Early", kProcessType, inside);
    timing(early, kReal, monday(1), monday(2));

    // The drill-down ended a week earlier, so the walk does not enter it, and Hidden stays out
    // although its own run is in the period.
    auto past = object("Past");
    timing(past, kReal, monday(1, -7), monday(2, -7));
    auto hidden = object("Hidden", kProcessType, drillDown(past));
    timing(hidden, kReal, monday(10));

    auto folder = folderIn(diagram, "Folder");
    auto filed = object("Filed", kProcessType, folder);
    timing(filed, kReal, monday(9), monday(10));
    // A folder inside a folder, to show that the walk is not limited to folders directly under the
    // root.
    auto nested = folderIn(folder, "Nested");
    auto deep = object("Deep", kProcessType, nested);
    timing(deep, kPlan, monday(15), monday(16));

    // A diagram outside the root and the folders is not walked.
    auto loose = kivDiagramm::diagrammWithName(std::string("Loose"), platform::Rect{0, 0, 500, 500});
    auto stray = object("Stray", kProcessType, loose);
    timing(stray, kReal, monday(10));

    kivPeriodCollection period;
    // Setting both dates at once builds the collection straight away, so nothing is left marked
    // and the list can be read.
    period.setPeriodFrom(monday(9), monday(17));
    EXPECT_FALSE(period.isNeedBuild());
    EXPECT_EQ(sorted(names(period.kivObjects())), sorted({"Top", "Child", "Filed", "Deep"}));
    EXPECT_EQ(names(period.kivObjects()).front(), "Top") << "the root is walked first";

    // Sub-periods, with counts of done, running and planned tasks.
    std::array<int64_t, 3> counts{9, 9, 9};
    // The counts are in the order done, running, planned: Filed ended at 10:00, Top runs from
    // 10:00 with an assumed hour, Child is planned from 11:00. Deep starts at 15:00 and falls out.
    auto morning = period.objectsFrom(monday(9), monday(12), &counts);
    ASSERT_TRUE(morning);
    EXPECT_EQ(sorted(names(*morning)), sorted({"Top", "Child", "Filed"}));
    EXPECT_EQ(counts, (std::array<int64_t, 3>{1, 1, 1}));
    EXPECT_FALSE(period.objectsFrom(monday(20), monday(21), &counts));
    EXPECT_EQ(counts, (std::array<int64_t, 3>{0, 0, 0}));
    // The counts are optional; Deep, planned from 15:00 to 16:00, gives this period a result.
    EXPECT_TRUE(period.objectsFrom(monday(15), monday(16), nullptr));

    // Only the tasks of the resource, through drill-downs assigned to it as well.
    auto other = object("Other");
    auto unassigned = drillDown(other);
    timing(other, kReal, monday(8));
    // Own is assigned to the resource, but the drill-down holding it is not, so the filtered walk
    // must stop at Other.
    auto own = object("Own", kProcessType, unassigned);
    timing(own, kReal, monday(10));
    assign(own);
    assign(process);
    assign(filed);
    // Nothing was assigned to Child directly; its assignments come with those of Process, and
    // without them it would fail the filter.
    ASSERT_TRUE(child->assignments());
    // Setting the filter rebuilds the list at once. Top and Deep have no assignment and drop out.
    period.setFilterResource(resource);
    EXPECT_EQ(sorted(names(period.kivObjects())), sorted({"Child", "Filed"}));
}

TEST_F(PeriodCollectionTest, DatesAloneMarkARebuild) {
    diagram->hierarchySave();
    ASSERT_EQ(diagram->kivID(), 1u);
    auto monday10 = object("Monday");
    timing(monday10, kReal, monday(10), monday(11));
    auto tuesday = object("Tuesday");
    timing(tuesday, kReal, monday(10, 1), monday(11, 1));

    // Counts the notifications, so the test can tell a real rebuild from a call that changed
    // nothing.
    struct Listener : kivPeriodCollectionDelegate {
        int told = 0;
        void periodCollectionChanged(kivPeriodCollection&) override { ++told; }
    };
    auto listener = std::make_shared<Listener>();
    kivPeriodCollection period;
    period.setPeriodDelegate(listener);
    // This builds at once and tells the delegate once, unlike the single date setters below.
    period.setPeriodFrom(monday(0), monday(24));
    EXPECT_EQ(names(period.kivObjects()), (std::vector<std::string>{"Monday"}));
    EXPECT_EQ(listener->told, 1);

    period.setStartDate(monday(0));
    EXPECT_FALSE(period.isNeedBuild()) << "the same date";
    // Each single setter only marks the collection, so both ends can be moved before one rebuild.
    // Until buildCollection runs, the list still holds Monday and the delegate hears nothing.
    period.setStartDate(monday(0, 1));
    period.setEndDate(monday(24, 1));
    EXPECT_TRUE(period.isNeedBuild());
    EXPECT_EQ(names(period.kivObjects()), (std::vector<std::string>{"Monday"}));
    period.buildCollection();
    EXPECT_EQ(names(period.kivObjects()), (std::vector<std::string>{"Tuesday"}));
    EXPECT_EQ(listener->told, 2);
    period.buildCollection();
    EXPECT_EQ(listener->told, 2) << "nothing marked";

    // Without both dates the list stays as it was.
    period.setPeriodFrom(std::nullopt, monday(24));
    EXPECT_EQ(names(period.kivObjects()), (std::vector<std::string>{"Tuesday"}));
    EXPECT_EQ(listener->told, 2);
    // The state is worked out from the period as it now stands, not from the list: Tuesday is
    // still listed, yet without a start date it is outside.
    EXPECT_EQ(period.stateForObject(tuesday), kOut);

    // The filtered rule needs an assignment to the same resource.
    period.setPeriodFrom(monday(0, 1), monday(24, 1));
    period.setFilterResource(resource);
    EXPECT_EQ(period.stateForObject(tuesday), kOut);
    // The same object, period and filter give a different state as soon as the assignment exists,
    // with no rebuild in between.
    assign(tuesday);
    EXPECT_EQ(period.stateForObject(tuesday), kFinished);
    // The filter was set while Tuesday had no assignment; reloading gathers the tasks again under
    // the present assignments.
    period.reloadData();
    EXPECT_EQ(names(period.kivObjects()), (std::vector<std::string>{"Tuesday"}));
}

}  // namespace
}  // namespace runtest
