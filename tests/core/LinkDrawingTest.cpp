// Link geometry and drawing: class from the ends, route measures, line jumps over crossing
// links, arrowheads, markers and the state colour of the line, through the recording context.
#include <gtest/gtest.h>

#include <cmath>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "execution/kivTiming.h"
#include "objects/ColorIdentifiers.h"
#include "objects/kivComment.h"
#include "objects/kivFolder.h"
#include "objects/kivProcess.h"
#include "objects/kivResource.h"
#include "platform/graphics/RecordingContext.h"

using platform::Point;
using platform::gfx::RecordingContext;

namespace {

// Builds links from plain point lists, asks them for class, length, bounds and jump positions,
// then draws them into a recording context and compares the recorded calls number by number. One
// helper gives an end object of a chosen type, the other joins two ends by a route. The crossing
// tests put their links into one diagram first, because a link is never handed the links that
// cross it. Filled shapes are collected from the recorded calls, so heads and dots can be checked
// as lists of coordinates.
std::shared_ptr<kivObject> process(int32_t type = ObjectTypeCommonProcess) {
    auto p = makeRecord<kivProcess>("P", platform::Rect{0, 0, 100, 60});
    p->setKivType(type);
    return p;
}

std::shared_ptr<kivLink> route(const std::shared_ptr<kivObject>& from, const std::shared_ptr<kivObject>& to,
                               std::initializer_list<Point> pts, bool ended = true) {
    auto l = kivLink::create();
    l->setFrom(from);
    l->setTo(to);
    size_t i = 0;
    for (const auto& p : pts) {
        // The counter is raised before the comparison, so it equals the size just on the last
        // point: three points get the types 0, 0 and LinkPointEnd. With ended false the last point
        // stays 0 as well, which is how an unfinished route is made.
        const int64_t type = ++i == pts.size() && ended ? int64_t{LinkPointEnd} : int64_t{0};
        l->add(type, p);
    }
    return l;
}

TEST(LinkGeometry, ClassComesFromTheStrongerEnd) {
    auto resource = makeRecord<kivResource>("R", platform::Rect{});
    resource->setKivType(ObjectTypeDataResource);
    auto folder = makeRecord<kivFolder>("F", platform::Rect{});
    auto comment = makeRecord<kivComment>("C", platform::Rect{});
    struct Case {
        std::shared_ptr<kivObject> from, to;
        int32_t expected;
    };
    // Description outranks data and data outranks material, whichever end brings it: a data
    // resource joined to a comment is still a description. A missing end adds nothing, so a link
    // without ends falls back to material.
    const Case cases[] = {
        {process(), process(), LinkClassMaterial},
        {process(), resource, LinkClassData},
        {process(), folder, LinkClassDescription},
        {resource, comment, LinkClassDescription},
        {process(ObjectTypeDataProcess), process(), LinkClassData},
        {process(), nullptr, LinkClassMaterial},
        {nullptr, nullptr, LinkClassMaterial},
    };
    for (const auto& c : cases) {
        auto l = route(c.from, c.to, {{0, 0}});
        EXPECT_EQ(l->linkClass(), c.expected);
    }
}

// The route is 40 down and 30 across, 70 in all, so its middle lies 35 along, still on the first
// segment. Walking back from the end uses the last segment alone: 10 back from x 30 gives x 20,
// and a distance beyond its 30 stops at the corner.
TEST(LinkGeometry, LengthMiddleAndWalkFromTheEnd) {
    auto l = route(process(), process(), {{0, 0}, {0, 40}, {30, 40}});
    EXPECT_FLOAT_EQ(l->length(), 70);
    EXPECT_EQ(l->middlePoint(), (Point{0, 35}));
    EXPECT_EQ(l->moveFromEnd(0), (Point{30, 40}));
    EXPECT_EQ(l->moveFromEnd(10), (Point{20, 40}));
    EXPECT_EQ(l->moveFromEnd(30), (Point{0, 40}));
    EXPECT_EQ(l->moveFromEnd(500), (Point{0, 40}));  // the point before the last

    // A single point has no segment to walk along, so any distance gives the point itself.
    auto single = route(nullptr, nullptr, {{5, 7}});
    EXPECT_EQ(single->moveFromEnd(12), (Point{5, 7}));
    EXPECT_FLOAT_EQ(single->length(), 0);
}

TEST(LinkGeometry, BoundsGrowAroundEveryPoint) {
    // One point gives a box reaching 9 to each side, 18 by 18. A second point 100 to the right
    // widens it by 94 to 112, so the margin is not a plain 9 around both points.
    EXPECT_EQ(route(nullptr, nullptr, {{100, 100}})->bounds(), (platform::Rect{91, 91, 18, 18}));
    EXPECT_EQ(route(nullptr, nullptr, {{100, 100}, {200, 100}})->bounds(), (platform::Rect{91, 91, 112, 18}));
    EXPECT_EQ(kivLink::create()->bounds(), platform::Rect{});
}

TEST(LinkGeometry, SetupTakesOverRouteAndEndsButNotTheEmergencyFlag) {
    auto a = process(), b = process();
    auto original = route(a, b, {{0, 0}, {50, 0}});
    original->setIsEmergencyLink(true);
    // The edited link starts with swapped ends and one point more than the original, so the checks
    // below cannot pass unless ends, count and points were all replaced.
    auto edited = route(b, a, {{1, 1}, {2, 2}, {3, 3}});
    edited->setupLinkFrom(original);
    EXPECT_EQ(edited->from(), a);
    EXPECT_EQ(edited->count(), 2);
    EXPECT_EQ(edited->points()[1].point, (Point{50, 0}));
    EXPECT_FALSE(edited->isEmergencyLink());
    edited->setupLinkFrom(edited);  // itself: nothing lost
    EXPECT_EQ(edited->count(), 2);
    edited->setupLinkFrom(nullptr);
    EXPECT_EQ(edited->count(), 2);
}

// Holds a diagram with two objects that serve as the ends of each link. Links made by add() join
// the diagram at once, so the links of one test can cross each other, and the order of the add()
// calls is the order in which the diagram gets them.
class LinkJumps : public ::testing::Test {
protected:
    void SetUp() override {
        d = kivDiagramm::diagrammWithName("D", platform::Rect{0, 0, 1000, 800});
        a = process();
        b = process();
        d->addObject(a);
        d->addObject(b);
    }
    std::shared_ptr<kivLink> add(std::initializer_list<Point> pts) {
        auto l = route(a, b, pts);
        d->addLink(l);
        return l;
    }
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> a, b;
};

// Seven links meet or miss the line at y 200. Those at 300, 150 and again 300 must come out as 150
// and 300, whatever the order they were added in or the direction they run. The others fail on
// clearance or do not reach the line.
TEST_F(LinkJumps, CrossingsAreSortedUniqueAndKeepTheirClearance) {
    auto horizontal = add({{100, 200}, {400, 200}});
    add({{300, 100}, {300, 300}});  // crosses at 300
    add({{150, 300}, {150, 100}});  // crosses at 150, drawn upwards
    add({{300, 150}, {300, 250}});  // same x again
    add({{391, 100}, {391, 300}});  // 9 from the segment's end: no jump
    add({{250, 195}, {250, 300}});  // upper end 5 above the line: no jump
    add({{200, 210}, {200, 300}});  // does not cross
    EXPECT_EQ(horizontal->jumpsOn({100, 200}, {400, 200}), (std::vector<double>{150, 300}));

    RecordingContext ctx;
    horizontal->draw(ctx);
    auto arcs = ctx.ops("addArc");
    ASSERT_EQ(arcs.size(), 2u);
    // The values are the centre, the radius 5, the start and end angles and the turning direction.
    // For a line drawn to the right the arc runs from pi to 0.
    EXPECT_EQ(arcs[0].values, (std::vector<double>{150, 200, 5, M_PI, 0, 0}));
    EXPECT_EQ(arcs[1].values, (std::vector<double>{300, 200, 5, M_PI, 0, 0}));

    // Drawn leftwards, the jumps come in descending order and turn the other way; 20 below,
    // the short crossing links at 200 and 250 keep their clearance and count too.
    auto back = add({{400, 220}, {100, 220}});
    RecordingContext ctx2;
    back->draw(ctx2);
    std::vector<double> centres;
    for (const auto& op : ctx2.ops("addArc")) {
        EXPECT_EQ(op.values[3], 0);
        EXPECT_EQ(op.values[4], M_PI);
        EXPECT_EQ(op.values[5], 1);
        centres.push_back(op.values[0]);
    }
    EXPECT_EQ(centres, (std::vector<double>{300, 250, 200, 150}));
}

// The crossing links stand at 50, 110 and so on up to 830, fourteen in all. The tenth is at 50 + 9
// * 60 = 590, which must be the last one kept.
TEST_F(LinkJumps, AtMostTenAndOnlyInTheSameLayer) {
    auto horizontal = add({{0, 200}, {1000, 200}});
    for (int i = 0; i < 14; ++i) add({{50.0 + 60 * i, 100}, {50.0 + 60 * i, 300}});
    // At 25 this link would come first in the sorted list, and it lies far enough from the
    // segment's start to count. Only its layer keeps it out, which the check for 50 at the front
    // proves.
    auto other = add({{25, 100}, {25, 300}});
    other->setLayer(3);
    auto xs = horizontal->jumpsOn({0, 200}, {1000, 200});
    ASSERT_EQ(xs.size(), 10u);
    EXPECT_EQ(xs.front(), 50);
    EXPECT_EQ(xs.back(), 590);
}

// The filled triangles and circles of a drawn link, as lists of their points.
std::vector<std::vector<double>> filledShapes(const RecordingContext& ctx) {
    std::vector<std::vector<double>> shapes, current;
    std::vector<double> pts;
    for (const auto& op : ctx.ops()) {
        // Points of an earlier path, such as the stroked route, must not leak into the next filled
        // shape.
        if (op.name == "beginPath") pts.clear();
        if (op.name == "moveTo" || op.name == "lineTo") pts.insert(pts.end(), op.values.begin(), op.values.end());
        // An ellipse replaces the collected points instead of adding to them. A circle is
        // therefore four numbers, its box as x, y, width and height, while a triangle is six.
        if (op.name == "addEllipse") pts = op.values;
        if (op.name == "fill") shapes.push_back(pts);
    }
    return shapes;
}

TEST(LinkDrawing, NormalIteratorAndUnfinishedHeads) {
    auto a = process(), b = process();
    {
        RecordingContext ctx;
        route(a, b, {{0, 0}, {100, 0}})->draw(ctx);
        auto shapes = filledShapes(ctx);
        ASSERT_EQ(shapes.size(), 2u);  // arrowhead, start dot
        // The tip sits on the end point, the base 18 behind it and 7 to each side. The line
        // reaches x 85, 3 past the base at 82, so no gap shows between line and head.
        EXPECT_EQ(shapes[0], (std::vector<double>{100, 0, 82, -7, 82, 7}));
        EXPECT_EQ(shapes[1], (std::vector<double>{-6, -6, 12, 12}));
        // The line stops 15 short of the end for the head.
        EXPECT_EQ(ctx.ops("lineTo")[0].values, (std::vector<double>{85, 0}));
        EXPECT_EQ(ctx.ops("setLineWidth")[0].values[0], 3);
    }
    {
        RecordingContext ctx;
        auto l = route(a, b, {{0, 0}, {100, 0}});
        // The flag swaps the plain triangle for an iterator head: its tip is at 91, 9 short of the
        // end, and its base at 78.
        l->setForsedLink(true);
        l->draw(ctx);
        auto shapes = filledShapes(ctx);
        ASSERT_EQ(shapes.size(), 2u);
        EXPECT_EQ(shapes[0], (std::vector<double>{78, -7, 91, 0, 78, 7}));
        // The chevron is stroked with a 2-point line.
        bool chevron = false;
        // All recorded widths are searched, since the route's own width is set in the same
        // drawing.
        for (const auto& op : ctx.ops("setLineWidth")) chevron = chevron || op.values[0] == 2;
        EXPECT_TRUE(chevron);
    }
    {
        // Without the end mark on its last point the route gets no arrowhead.
        RecordingContext ctx;
        route(a, b, {{0, 0}, {100, 0}}, false)->draw(ctx);
        EXPECT_EQ(filledShapes(ctx).size(), 1u);  // only the start dot
    }
}

// Width goes down with the class: 3 for material as in the test before, 2 for data, 1 for
// description.
TEST(LinkDrawing, ClassesSetWidthDashAndHeadScale) {
    auto resource = makeRecord<kivResource>("R", platform::Rect{});
    resource->setKivType(ObjectTypeDataResource);
    auto comment = makeRecord<kivComment>("C", platform::Rect{});
    {
        RecordingContext ctx;
        route(process(), resource, {{0, 0}, {100, 0}})->draw(ctx);
        EXPECT_EQ(ctx.ops("setLineWidth")[0].values[0], 2);
        // The data head is the normal one scaled by 0.8. The vectors are compared exactly, so the
        // expected numbers are written as products rather than as rounded decimals.
        EXPECT_EQ(filledShapes(ctx)[0], (std::vector<double>{100, 0, 100 - 18 * 0.8, -7 * 0.8, 100 - 18 * 0.8, 7 * 0.8}));
    }
    {
        RecordingContext ctx;
        route(process(), comment, {{0, 0}, {100, 0}})->draw(ctx);
        EXPECT_EQ(ctx.ops("setLineWidth")[0].values[0], 1);
        // The first value is the phase, followed by the lengths of dash and gap. The last call
        // must set an empty pattern again, or what is drawn afterwards would be dashed too.
        EXPECT_EQ(ctx.ops("setLineDash")[0].values, (std::vector<double>{0, 5, 5}));
        EXPECT_EQ(ctx.ops("setLineDash").back().values, (std::vector<double>{0}));
    }
}

TEST(LinkDrawing, LineColourFollowsTheSourceState) {
    const auto base = kivObject::getColor(ctBase).color;
    const auto done = kivObject::getColor(ctDone).color;
    const auto failed = kivObject::getColor(ctFailed).color;
    // The first stroke is the route itself here, so its recorded colour is the line colour. Each
    // call draws into a fresh context, so colours of an earlier state cannot mix in.
    auto lineColour = [](const std::shared_ptr<kivLink>& l) {
        RecordingContext ctx;
        l->draw(ctx);
        return ctx.ops("stroke")[0].strokeColor;
    };
    auto src = process(), dst = process();
    auto l = route(src, dst, {{0, 0}, {100, 0}});
    EXPECT_EQ(lineColour(l), base);  // no timing: idle

    auto t = std::make_shared<kivTiming>();
    t->setProgress(1);
    src->setRealTiming(t);
    EXPECT_EQ(lineColour(l), done);
    l->setIsEmergencyLink(true);
    EXPECT_EQ(lineColour(l), base);  // an emergency link shows only a failure

    auto failing = std::make_shared<kivTiming>();
    failing->setStart(1000);
    failing->setEnd(2000);
    failing->setIsStopped(true);
    src->setRealTiming(failing);
    // Checked first, so that a wrong colour below points to the drawing and not to the timing
    // state.
    ASSERT_EQ(src->timingState(), TimingStateFailed);
    EXPECT_EQ(lineColour(l), failed);
    // The emergency start marker: a larger dot with a cross in the object fill colour.
    RecordingContext ctx;
    l->draw(ctx);
    auto shapes = filledShapes(ctx);
    // The start marker is the last shape filled. Its radius is 7.2, where an ordinary start dot
    // has 6.
    EXPECT_EQ(shapes.back(), (std::vector<double>{-7.2, -7.2, 14.4, 14.4}));
}

TEST(LinkDrawing, PortMarkerSitsThirtyBackFromTheEnd) {
    auto l = route(process(), process(), {{0, 0}, {100, 0}});
    l->setPort(2);
    RecordingContext ctx;
    l->draw(ctx);
    auto rects = ctx.ops("addRect");
    ASSERT_EQ(rects.size(), 1u);
    // The box is 12 wide and starts at 64, so its centre is x 70, 30 back from the end at 100.
    EXPECT_EQ(rects[0].values, (std::vector<double>{64, -6, 12, 12}));
}

TEST(LinkDrawing, CriticalHighlightAndPreview) {
    auto l = route(process(), process(), {{0, 0}, {100, 0}, {100, 100}});
    l->setIsTOCCriticalPath(true);
    RecordingContext ctx;
    l->draw(ctx);
    // The highlight comes first: 8 in from the start, 8 short of the end.
    EXPECT_EQ(ctx.ops("setLineWidth")[0].values[0], 14);
    EXPECT_EQ(ctx.ops("moveTo")[0].values, (std::vector<double>{8, 0}));
    EXPECT_EQ(ctx.ops("lineTo")[1].values, (std::vector<double>{100, 92}));

    RecordingContext preview;
    l->drawPreview(preview, {10, 10}, 0.25, {0, 0});
    auto lines = preview.ops("lineTo");
    ASSERT_EQ(lines.size(), 4u);  // highlight and route, two segments each
    // The highlight's two segments are recorded first, so index 3 is the end of the route: 100 *
    // 0.25 + 10 = 35 on both axes. It reaches the end point itself, and its width is 0.5 rather
    // than a quarter of the usual 3.
    EXPECT_EQ(lines[3].values, (std::vector<double>{35, 35}));
    EXPECT_EQ(preview.ops("setLineWidth").back().values[0], 0.5);
}

}  // namespace
