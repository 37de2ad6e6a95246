// The orthogonal router: port choice, the worked routes, obstacles, layers, groups, decision
// steps and the alternative ports of an end.
#include <gtest/gtest.h>

#include <vector>

#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivDecisionStep.h"
#include "objects/kivGroup.h"
#include "objects/kivProcess.h"
#include "tests/canvas/RouteCheck.h"

namespace {

using platform::Point;
using platform::Rect;

using routecheck::P;
using routecheck::route;
using routecheck::setRoute;

using Router = routecheck::DiagramFixture;

TEST_F(Router, WorkedRoutes) {
    struct Case {
        const char* what;
        Rect from, to;
        std::vector<Rect> obstacles;
        // Each entry is a type, x and y. The start carries 9 when the route leaves it horizontally
        // and 10 when it leaves vertically; bends are 1 or 2 in the same sense, and an end is 5
        // when entered vertically, 6 when entered horizontally.
        std::vector<P> expected;
    };
    // Bends keep 20 clear of what they pass. In the two detours the first turn is at 202, 20
    // before the obstacle's left edge at 222, and the last at 402, 20 before the target's left
    // edge at 422, not just behind the obstacle.
    const Case cases[] = {
        {"facing sides, same row", {22, 62, 100, 80}, {222, 62, 100, 80}, {}, {{9, 122, 102}, {6, 222, 102}}},
        {"right and down onto the top",
         {22, 62, 100, 80},
         {222, 202, 100, 80},
         {},
         {{9, 122, 102}, {2, 272, 102}, {5, 272, 202}}},
        {"straight down", {22, 62, 100, 80}, {22, 262, 100, 80}, {}, {{10, 72, 142}, {5, 72, 262}}},
        // The detour takes the obstacle's bottom edge grown by 20: the distance to its top
        // equals half its height.
        {"around an object in between",
         {22, 62, 100, 80},
         {422, 62, 100, 80},
         {{222, 52, 100, 100}},
         {{9, 122, 102}, {2, 202, 102}, {1, 202, 172}, {2, 402, 172}, {1, 402, 102}, {6, 422, 102}}},
        // With its top nearer, the detour goes over it.
        {"around an object lying low",
         {22, 62, 100, 80},
         {422, 62, 100, 80},
         {{222, 82, 100, 100}},
         {{9, 122, 102}, {2, 202, 102}, {1, 202, 62}, {2, 402, 62}, {1, 402, 102}, {6, 422, 102}}},
        // Down to the middle row between the ports, across, down onto the top.
        {"down and to the left",
         {222, 62, 100, 80},
         {22, 262, 100, 80},
         {},
         {{10, 272, 142}, {1, 272, 202}, {2, 72, 202}, {5, 72, 262}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // gtest has run this once before the body. It runs again for each case so that boxes and
        // links of an earlier case neither block a path nor occupy a port.
        SetUp();
        auto a = box(c.from);
        auto b = box(c.to);
        // Obstacles must be in the diagram before linkFrom, which routes the link at once.
        for (const auto& r : c.obstacles) box(r);
        auto link = d->linkFrom(a, b);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(route(*link), c.expected);
        EXPECT_EQ(link->to(), b);
    }
}

TEST_F(Router, ASecondLinkTakesTheNextFreePorts) {
    auto a = box({22, 62, 100, 80});
    auto b = box({222, 62, 100, 80});
    auto first = d->linkFrom(a, b);
    auto second = d->linkFrom(a, b);
    EXPECT_EQ(route(*first), (std::vector<P>{{9, 122, 102}, {6, 222, 102}}));
    // Row 102 is taken at both ends, so both move one port step of 10 down, which keeps the second
    // link straight as well.
    EXPECT_EQ(route(*second), (std::vector<P>{{9, 122, 112}, {6, 222, 112}}));
    // Toward a target above, the next free port is looked for upward first.
    EXPECT_EQ(d->findPort(DirectionRight, a, DirectionRight | DirectionTop), (Point{122, 92}));
    // Rows 102 and 112 are both in use by now, so the downward search ends at 122, while the
    // upward one finds 92 free at its first step.
    EXPECT_EQ(d->findPort(DirectionRight, a, DirectionRight | DirectionBottom), (Point{122, 122}));
}

TEST_F(Router, AnOutPortFacingAwayLeavesByAStubFirst) {
    auto a = box({22, 62, 100, 80});
    auto b = box({22, 262, 100, 80});
    auto link = kivLink::createWithFrom(a, b);
    d->addNewLink(link);
    // The start is set by hand because linkFrom would choose the bottom edge for these two boxes,
    // as in the "straight down" case, and no stub would be needed.
    link->add(LinkPointStart, {122, 102});
    link->buildTo({72, 262}, b, 0);
    // The stub runs 20 out of the right edge, from 122 to 142. The route then goes down to 242, 20
    // above the target's top at 262, and across to the port's column at 72.
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 102}, {2, 142, 102}, {1, 142, 242}, {2, 72, 242}, {5, 72, 262}}));
}

TEST_F(Router, LinkFromRefusesMissingOrSameEnds) {
    auto a = box({22, 62, 100, 80});
    EXPECT_EQ(d->linkFrom(a, nullptr), nullptr);
    EXPECT_EQ(d->linkFrom(nullptr, a), nullptr);
    EXPECT_EQ(d->linkFrom(a, a), nullptr);
    // A refused link must not stay behind in the diagram, so the null results alone are not
    // enough.
    EXPECT_TRUE(d->kivLinks().empty());
}

TEST_F(Router, OnlyObjectsOfTheLinksLayerBlock) {
    d->loadObjectLink(kivDiagramLayer::create());
    auto top = kivDiagramLayer::create();
    top->setOrderNo(1);
    d->loadObjectLink(top);
    auto a = box({22, 62, 100, 80});
    auto b = box({422, 62, 100, 80});
    auto between = box({222, 52, 100, 100});
    // The box spans y 52 to 152 across the path at 102, the same place that forces a detour in
    // WorkedRoutes. Only its layer keeps it out of the way, and it has to be set before the link
    // is routed.
    between->setLayers(kivObject::layerBit(1));
    auto link = d->linkFrom(a, b);
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 102}, {6, 422, 102}}));
}

TEST_F(Router, AGroupBlocksWithItsLabelOnly) {
    auto a = box({22, 62, 100, 80});
    auto b = box({622, 62, 100, 80});
    // The group's area covers the straight path; its label lies above it.
    auto g = makeRecord<kivGroup>("G", Rect{200, 12, 300, 300});
    g->setLabelWidth(100);
    g->setLabelHeight(30);
    d->addObject(g);
    const Rect label = g->selectRect();
    // Guards the set-up: the label's bottom edge plus the 20 clearance has to stay above the path
    // at 102, or the straight route expected below would not follow.
    ASSERT_LT(label.y + label.height + 20, 102);
    auto link = d->linkFrom(a, b);
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 102}, {6, 622, 102}}));
    // Lowered into the path, the label is stepped around.
    g->setRect({200, 72, 300, 300});
    // The link keeps its points when the group's rect is set directly, so it is routed again here
    // to meet the label in its new place.
    link->resetLink();
    EXPECT_GT(link->count(), 2);
    EXPECT_TRUE(routecheck::orthogonal(*link));
}

TEST_F(Router, ADecisionStepLeavesDownwardAndOffersNoOutPorts) {
    auto step = makeRecord<kivDecisionStep>("S", Rect{22, 62, 100, 80});
    d->addObject(step);
    auto b = box({322, 62, 100, 80});
    auto link = d->linkFrom(step, b);
    ASSERT_GE(link->count(), 2);
    // The target lies directly to the right, where a plain process would use its right edge; the
    // step leaves through its bottom all the same.
    EXPECT_EQ(kivLink::directionForPort(link->points()[0].point, step), DirectionBottom);
    EXPECT_EQ(link->numberOfAlternativesFor(LinkPointStart), 0);
    EXPECT_EQ(link->numberOfAlternativesFor(LinkPointEnd), 3);
    auto back = d->linkFrom(b, step);
    // As a target the step offers one side fewer than the plain process above, which has three
    // besides the current one.
    EXPECT_EQ(back->numberOfAlternativesFor(LinkPointEnd), 2);
}

TEST_F(Router, AlternativesSkipTheCurrentSideInTheirOrder) {
    auto a = box({22, 62, 100, 80});
    auto b = box({22, 262, 100, 80});
    auto link = d->linkFrom(a, b);
    ASSERT_EQ(kivLink::directionForPort(link->points()[link->count() - 1].point, b), DirectionTop);
    // Left, right, bottom of the target; past them the current end.
    EXPECT_EQ(link->alternativeAtIndex(0, LinkPointEnd).x, 22);
    EXPECT_EQ(link->alternativeAtIndex(1, LinkPointEnd).x, 122);
    EXPECT_EQ(link->alternativeAtIndex(2, LinkPointEnd).y, 342);
    EXPECT_EQ(link->alternativeAtIndex(3, LinkPointEnd), (Point{72, 262}));
    EXPECT_EQ(link->numberOfAlternativesFor(LinkPointEnd), 3);
    // A link with no objects at its ends has no sides to offer, and asking it must still give 0.
    kivLink loose;
    EXPECT_EQ(loose.numberOfAlternativesFor(LinkPointStart), 0);
}

TEST_F(Router, ResetForgetsTheHandMadeRoute) {
    auto a = box({22, 62, 100, 80});
    auto b = box({222, 62, 100, 80});
    auto link = d->linkFrom(a, b);
    // The straight route has two points and no bend to drag; the pair adds two at its middle,
    // (172, 102), which makes the four points asserted below.
    link->addSplitPairAfter(0);
    // Dragging this bend down also slides the start along its edge, as far as its band allows, so
    // the reset has to bring the start back to 102 and not merely drop the bends.
    link->movePoint(1, {172, 202});
    link->setIsLinkTouched(true);
    ASSERT_EQ(link->count(), 4);
    link->resetLink();
    EXPECT_FALSE(link->isLinkTouched());
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 102}, {6, 222, 102}}));
}

TEST_F(Router, APortMovedToAnotherSideIsRoutedAfresh) {
    auto a = box({22, 62, 100, 80});
    auto b = box({222, 62, 100, 80});
    auto link = d->linkFrom(a, b);
    // The end onto the target's bottom: the route comes round from below.
    link->setInPortTo({272, 142});
    const auto r = route(*link);
    EXPECT_EQ(r.front(), (P{9, 122, 102}));
    EXPECT_EQ(r.back().x, 272);
    EXPECT_EQ(r.back().y, 142);
    EXPECT_NE(r.back().type & LinkPointEnd, 0);
    EXPECT_TRUE(routecheck::orthogonal(*link));
    // The start onto the source's bottom.
    link->setOutPortTo({72, 142});
    EXPECT_EQ(route(*link).front(), (P{10, 72, 142}));
    EXPECT_EQ(route(*link).back().y, 142);
    EXPECT_TRUE(routecheck::orthogonal(*link));
    // A position on no edge changes nothing.
    const auto before = route(*link);
    link->setOutPortTo({50, 100});
    link->setInPortTo({250, 100});
    EXPECT_EQ(route(*link), before);
}

TEST_F(Router, ARouteDroppedOnTheTargetEndsAtThePortNearestTheDrop) {
    auto a = box({22, 62, 100, 80});
    auto b = box({222, 262, 100, 80});
    auto link = kivLink::createWithFrom(a, b);
    d->addNewLink(link);
    // The link has no points yet, so this call has to place the start as well as the end.
    link->buildLinkForInPort({300, 330});
    ASSERT_GE(link->count(), 2);
    const kivLinkPoint end = link->points()[link->count() - 1];
    // The drop is 12 above the target's bottom edge at 342 and 22 from its right edge at 322, so
    // the bottom wins; x 300 goes to the port position 302.
    EXPECT_EQ(end.point, (Point{302, 342}));
    EXPECT_NE(end.type & LinkPointEnd, 0);
    EXPECT_TRUE(routecheck::orthogonal(*link));
}

TEST(RouteDirections, Helpers) {
    // The right edge is at x 110 and the bottom at y 70. The corner (110, 70) lies on both and
    // counts as bottom, while (50, 40) is inside and belongs to no side.
    auto o = makeRecord<kivProcess>("P", Rect{10, 20, 100, 50});
    struct Case {
        Point p;
        int64_t side;
    };
    // Corners count as top, else as left.
    for (const Case& c : {Case{{10, 20}, DirectionTop}, Case{{10, 70}, DirectionLeft}, Case{{110, 70}, DirectionBottom},
                          Case{{110, 40}, DirectionRight}, Case{{50, 40}, DirectionNone}})
        EXPECT_EQ(kivLink::directionForPort(c.p, o), c.side) << c.p.x << "," << c.p.y;
    // y grows downward, so a negative y difference means top.
    EXPECT_EQ(kivLink::directionsFrom({0, 0}, {5, -5}), DirectionRight | DirectionTop);
    EXPECT_EQ(kivLink::directionsFrom({1, 1}, {1, 1}), DirectionNone);
    // Equal distances go to the vertical direction; in the next check 6 across beats 5 down, which
    // gives left.
    EXPECT_EQ(kivLink::prefferedDirectionFrom({0, 0}, {5, 5}), DirectionBottom);
    EXPECT_EQ(kivLink::prefferedDirectionFrom({6, 0}, {0, 5}), DirectionLeft);
    // For coinciding points this returns DirectionAny, whereas directionsFrom returns
    // DirectionNone; callers cannot test both for the same value.
    EXPECT_EQ(kivLink::prefferedDirectionFrom({1, 1}, {1, 1}), DirectionAny);
    EXPECT_EQ(kivLink::reverseDirections(DirectionLeft | DirectionBottom), DirectionRight | DirectionTop);
    const Rect b{100, 100, 100, 100};
    // The result points from the first rect toward b, which spans 100 to 200 on both axes. A rect
    // diagonal to b, such as the one at (300, 300), gets the vertical direction; left or right
    // comes out only when the two share rows.
    EXPECT_EQ(kivLink::prefferedRectDirectionFrom({150, 300, 10, 10}, b), DirectionTop);
    EXPECT_EQ(kivLink::prefferedRectDirectionFrom({150, 0, 10, 10}, b), DirectionBottom);
    EXPECT_EQ(kivLink::prefferedRectDirectionFrom({300, 150, 10, 10}, b), DirectionLeft);
    EXPECT_EQ(kivLink::prefferedRectDirectionFrom({300, 300, 10, 10}, b), DirectionTop);
    EXPECT_EQ(kivLink::prefferedRectDirectionFrom({0, 150, 10, 10}, b), DirectionRight);
    EXPECT_EQ(kivLink::prefferedRectDirectionFrom({0, 0, 10, 10}, b), DirectionBottom);
}

}  // namespace
