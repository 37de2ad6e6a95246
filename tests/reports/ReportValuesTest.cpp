// Cell values: what each field type shows for an object, and when it is absent.
#include "tests/reports/ReportTestSupport.h"

#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivLocation.h"
#include "core/kivWorkResource.h"

using reporttest::ReportTest;

namespace {

// Builds a field on its own, so a test can ask the curator for any type and format without making
// that field a column of the report.
kivReportField fieldOf(int32_t type, int64_t format = 0) {
    kivReportField f;
    f.setFieldType(type);
    f.setFormat(format);
    return f;
}

}  // namespace

TEST_F(ReportTest, PlainValuesAndAbsence) {
    auto a = add(root, "Alpha", 1);
    auto b = add(root, "Beta", 2);
    auto c = add(root, "", 3);
    // Absent is not the same as empty: the object was added with the name "", which is removed
    // here so that the name field has no value.
    c->setName(std::nullopt);
    modeltest::connect(root, a, b);
    modeltest::connect(root, a, b);  // a second link from the same source
    a->setDescription("first step");
    // The column list hardly matters here, because each call below hands its own field to the
    // curator.
    auto& cur = curatorFor(reporttest::makeReport("R", ReportStructTree, {{ReportFieldName}}));
    auto value = [&](const std::shared_ptr<kivObject>& o, int32_t type, int64_t format = 0, int64_t level = 0) {
        return cur.field(fieldOf(type, format), o, level);
    };
    EXPECT_EQ(value(a, ReportFieldOrdinalNumber), "1");
    EXPECT_EQ(value(b, ReportFieldWBS), "2");
    // The indent level is the level passed in, not one worked out from the object: Alpha is at the
    // top and still shows 2.
    EXPECT_EQ(value(a, ReportFieldIndentLevel, 0, 2), "2");
    EXPECT_EQ(value(a, ReportFieldName), "Alpha");
    EXPECT_EQ(value(c, ReportFieldName), std::nullopt);
    EXPECT_EQ(value(a, ReportFieldDescription), "first step");
    EXPECT_EQ(value(b, ReportFieldDescription), std::nullopt);
    // Yes-or-no fields are absent when the answer is no and never say "No", as the critical path
    // shows below. Alpha gets its drill-down only later in this test.
    EXPECT_EQ(value(a, ReportFieldDrillDown), std::nullopt);
    EXPECT_EQ(value(a, ReportFieldParent), std::nullopt);
    EXPECT_EQ(value(a, ReportFieldCriticalPath), std::nullopt);
    a->setIsTOCCriticalPath(true);
    EXPECT_EQ(value(a, ReportFieldCriticalPath), "Yes");
    // References by list number: the same source twice.
    EXPECT_EQ(value(b, ReportFieldPredecessors, ReportFormatRefListOrder), "1, 1");
    // Successors mirror predecessors: both links lead to Beta, so its number 2 is listed once for
    // each link.
    EXPECT_EQ(value(a, ReportFieldSuccessors, ReportFormatRefListOrder), "2, 2");
    EXPECT_EQ(value(a, ReportFieldPredecessors), std::nullopt);
    // A type that has no value to show gives an absent value, not an error.
    EXPECT_EQ(value(a, 0), std::nullopt);
    EXPECT_EQ(value(a, 32), std::nullopt);

    // A drill-down: its objects know their parent, and WBS numbers nest.
    auto inner = modeltest::nest(a);
    // The object is numbered 4 although it is alone in its diagram, so the expected "1.4" proves
    // that WBS joins the parent's number with the stored number and not with a position.
    auto x = add(inner, "Inner", 4);
    EXPECT_EQ(value(a, ReportFieldDrillDown), "Yes");
    EXPECT_EQ(value(x, ReportFieldParent, ReportFormatRefWBS), "1");
    EXPECT_EQ(value(x, ReportFieldWBS), "1.4");
}

TEST_F(ReportTest, DatesProgressAndDurations) {
    auto a = add(root, "Alpha", 1);
    auto& cur = curatorFor(reporttest::makeReport("R", ReportStructPlain, {{ReportFieldName}}));
    // The object is read afresh on each call, so every expectation sees the timing or estimate set
    // just before it.
    auto value = [&](int32_t type, int64_t format = 0) { return cur.field(fieldOf(type, format), a, 0); };

    EXPECT_EQ(value(ReportFieldStartDate), std::nullopt);
    EXPECT_EQ(value(ReportFieldProgress), std::nullopt);
    const double start = 1700000000;  // 2023-11-14 22:13:20 UTC
    reporttest::giveTiming(a, 0, start, std::nullopt, 0);
    // Zero progress is a value once there is a timing; before that the field was absent.
    EXPECT_EQ(value(ReportFieldProgress), "0");
    EXPECT_EQ(value(ReportFieldEndDate), std::nullopt);
    // The date and time styles are combined as bits. The instant is late in the evening in UTC, so
    // in a zone two hours ahead it would already read Nov 15, and the expected text depends on the
    // time zone too.
    EXPECT_EQ(value(ReportFieldStartDate, ReportFormatDateMedium | ReportFormatTimeNone), "Nov 14, 2023");
    // Format 17: no date part, no time part; an empty text that is present.
    EXPECT_EQ(value(ReportFieldStartDate, 17), "");
    // A real duration needs both ends, and this timing has a start only.
    EXPECT_EQ(value(ReportFieldRealTime), std::nullopt);

    // A second timing under index 1 feeds the plan fields, while index 0 fed the plain start, end
    // and real time. The end lies 2 * 3600 = 7200 seconds after the start.
    reporttest::giveTiming(a, 1, start, start + 2 * 3600, 0.5f);
    EXPECT_TRUE(value(ReportFieldPlanEndDate).has_value());
    // The expected text comes from the same period helpers, so the test fixes the amount and the
    // unit but not the wording.
    EXPECT_EQ(value(ReportFieldPlanTime), kivObject::stringForPeriod(2, kivObject::bestFitUnitsForInterval(7200)));

    // Estimates: -1 seconds is not set.
    a->setExpectedTimeDirect(-1);
    EXPECT_EQ(value(ReportFieldExpectedTime), std::nullopt);
    // Estimates are kept in seconds, so this is an hour and a half.
    a->setOptimisticTimeDirect(5400);
    EXPECT_TRUE(value(ReportFieldOptimisticTime).has_value());
}

// Each case describes the same two hours through another mix of unit and format, so all of them
// must give the same text.
TEST_F(ReportTest, DurationUnitsFollowTheFormat) {
    auto& cur = curatorFor(reporttest::makeReport("R", ReportStructPlain, {{ReportFieldName}}));
    const int32_t hours = kivObject::bestFitUnitsForInterval(7200);
    // In the table below a unit of 0 means that the value is in seconds, so the code for hours
    // must differ from it or the cases would collapse into one.
    ASSERT_NE(hours, 0);
    // The ratio is the number of seconds in one unit, so the last case divides 7200 by it to get
    // 2.
    const double ratio = kivObject::periodRatio(hours);
    struct Case {
        double value;
        int32_t units;
        // Zero keeps the value's own unit, or picks the best fit for seconds; -1 asks for the best
        // fit; another number names the unit to convert to.
        int64_t format;
        std::string expected;
    } cases[] = {
        {2, hours, 0, kivObject::stringForPeriod(2, hours)},                 // the object's own unit
        {7200, 0, 0, kivObject::stringForPeriod(2, hours)},                  // seconds: best fit
        {2, hours, -1, kivObject::stringForPeriod(2, hours)},                // best fit of 2 hours
        {2, hours, hours, kivObject::stringForPeriod(2, hours)},             // the same unit
        {7200, 0, hours, kivObject::stringForPeriod(7200 / ratio, hours)},  // seconds into hours
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(cur.timeString(c.value, c.units, c.format), c.expected);
    }
}

TEST_F(ReportTest, AssignmentAndLocationTexts) {
    auto a = add(root, "Alpha", 1);
    auto& cur = curatorFor(reporttest::makeReport("R", ReportStructPlain, {{ReportFieldName}}));

    // An assignment without a resource still prints a placeholder, and the short-name format
    // shortens that as well.
    auto bare = kivAssignment::create();
    EXPECT_EQ(cur.assignmentString(*bare, 0), "[undefined]");
    EXPECT_EQ(cur.assignmentString(*bare, ReportFormatShortNames), "[?]");
    bare->setAddMode(2);
    bare->setUnits(50);
    // Format 7 includes the short-name bit, as the "[?]" shows. Add mode 2 puts a star before the
    // units and mode 0 writes them bare.
    EXPECT_EQ(cur.assignmentString(*bare, 7), "[?] *50%");
    bare->setAddMode(0);
    EXPECT_EQ(cur.assignmentString(*bare, 7), "[?] 50%");

    auto ann = kivWorkResource::create();
    ann->setName("Ann Smith");
    ann->setShortName("AS");
    kivWorkResource::addWorkResource(ann);
    auto bob = kivWorkResource::create();
    // Bob gets no short name, so the short-name format has to fall back to his full one.
    bob->setName("Bob");
    kivWorkResource::addWorkResource(bob);
    for (const auto& r : {ann, bob}) {
        auto as = kivAssignment::create();
        as->setResource(r);
        a->addAssignment(as);
    }
    EXPECT_EQ(cur.field(fieldOf(ReportFieldWorkResources, ReportFormatShortNames), a, 0), "AS, Bob");
    // One per line changes the separator from ", " to a line feed, and without the short-name bit
    // both full names appear.
    EXPECT_EQ(cur.field(fieldOf(ReportFieldWorkResources, ReportFormatOnePerLine), a, 0), "Ann Smith\nBob");

    EXPECT_EQ(cur.field(fieldOf(ReportFieldLocation), a, 0), std::nullopt);
    auto depot = kivLocation::create();
    depot->setName("Depot");
    kivLocation::addLocation(depot);
    auto site = kivLocation::create();
    site->setName("Site");
    kivLocation::addLocation(site);
    auto from = kivAllocation::create();
    from->setLocation(depot);
    a->setAllocation(from);
    EXPECT_EQ(cur.field(fieldOf(ReportFieldLocation), a, 0), "Depot");
    a->setKivType(ObjectTypeLogisticsProcess);  // only these have a destination
    auto to = kivAllocation::create();
    to->setLocation(site);
    a->setDestinationAllocation(to);
    // Once there is a destination, both places are shown, joined by an arrow.
    EXPECT_EQ(cur.field(fieldOf(ReportFieldLocation), a, 0), "Depot → Site");
    from->setLocationRoles(0);
    // The units format adds the role letters in brackets. They come from the same helper, so the
    // test pins their placement and not the letters for roles of 0.
    EXPECT_EQ(cur.allcationString(*from, ReportFormatUnits), "Depot [" + kivLocation::locationRolesLetters(0) + "]");
}
