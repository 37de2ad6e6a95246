// Route points of a link: the buffer, extending and closing a route, jogs, bands, dragging
// bends and ports, duplicate bends and port-stub repairs.
#include <gtest/gtest.h>

#include <vector>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivProcess.h"
#include "tests/canvas/RouteCheck.h"

namespace {

using platform::Point;
using platform::Rect;

using routecheck::P;
using routecheck::route;
using routecheck::setRoute;

class RoutePoints : public routecheck::DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        a = box({22, 62, 100, 80});
        b = box({222, 262, 100, 80});
        link = kivLink::createWithFrom(a, b);
        d->addLink(link);
    }
    std::shared_ptr<kivObject> a, b;
    std::shared_ptr<kivLink> link;
};

TEST_F(RoutePoints, BufferGrowsInStepsOfSeven) {
    for (int i = 0; i < 7; ++i) link->add(LinkPointHorizontal, {double(i), 0});
    EXPECT_EQ(link->capacity(), 7);
    link->add(LinkPointVertical, {7, 0});
    EXPECT_EQ(link->capacity(), 14);
    kivLink other;
    other.confirmCapacity(7);
    other.confirmCapacity(20);
    EXPECT_EQ(other.capacity(), 21);
    EXPECT_EQ(other.count(), 0);
}

TEST_F(RoutePoints, AStartTakesItsOrientationFromTheEdge) {
    struct Case {
        Point p;
        int64_t given, type;
    };
    for (const Case& c : {Case{{122, 102}, LinkPointStart | LinkPointVertical, 9}, Case{{22, 102}, LinkPointStart, 9},
                          Case{{72, 142}, LinkPointStart | LinkPointHorizontal, 10}}) {
        auto l = kivLink::createWithFrom(a, b);
        l->add(c.given, c.p);
        EXPECT_EQ(l->points()[0].type, c.type) << c.p.x << "," << c.p.y;
    }
}

// A detached route (a pasted link not yet attached, a link being drawn) has no source edge to
// measure, so the start keeps the axis it was given, and the bends that follow take it up.
TEST_F(RoutePoints, ADetachedStartKeepsTheAxisItWasGiven) {
    for (int64_t given : {LinkPointStart | LinkPointHorizontal, LinkPointStart | LinkPointVertical}) {
        kivLink detached;
        detached.add(given, {122, 102});
        ASSERT_EQ(detached.count(), 1);
        EXPECT_EQ(detached.points()[0].type, given);
        detached.addPoint({202, 182});
        detached.addPoint({302, 302});
        const int64_t first = (given & LinkPointHorizontal) ? LinkPointVertical : LinkPointHorizontal;
        const int64_t second = first == LinkPointHorizontal ? LinkPointVertical : LinkPointHorizontal;
        ASSERT_EQ(detached.count(), 3) << given;
        EXPECT_EQ(detached.points()[1].type, first) << given;
        EXPECT_EQ(detached.points()[2].type, second) << given;
    }
}

TEST_F(RoutePoints, RemovingCutsTheUpperBound) {
    setRoute(*link, {{9, 122, 102}, {2, 172, 102}, {1, 172, 202}, {2, 272, 202}, {1, 272, 232}, {6, 272, 262}});
    link->removePointsFrom(4, 2);
    EXPECT_EQ(link->count(), 6);
    link->removePointsFrom(3, 99);
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 102}, {2, 172, 102}, {1, 172, 202}}));
}

TEST_F(RoutePoints, AddPointSnapsAndSlides) {
    link->add(LinkPointStart, {122, 102});
    // Halves go away from zero: 16.9 to 12, 17.0 to 22.
    link->addPoint({16.9, 102});
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 102}, {2, 12, 102}}));
    // Along the segment that arrived at the last point: the point slides instead of bending.
    link->addPoint({17.0, 102});
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 102}, {2, 22, 102}}));
    link->addPoint({22, 302});
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 102}, {2, 22, 102}, {1, 22, 302}}));
    link->addPoint({22, 402});
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 102}, {2, 22, 102}, {1, 22, 402}}));
    link->addPoint({102, 402});
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 102}, {2, 22, 102}, {1, 22, 402}, {2, 102, 402}}));
    // The start itself never slides.
    auto l = kivLink::createWithFrom(a, b);
    l->add(LinkPointStart, {122, 102});
    l->addPoint({122, 152});
    EXPECT_EQ(route(*l), (std::vector<P>{{9, 122, 102}, {2, 122, 152}}));
    // Without a buffer nothing happens.
    kivLink empty;
    empty.addPoint({50, 50});
    EXPECT_EQ(empty.count(), 0);
}

TEST_F(RoutePoints, CloseToEndsOnTheEdgeFacingTheLastPoint) {
    struct Case {
        const char* what;
        std::vector<P> before;
        Point port;
        std::vector<P> after;
    };
    const Case cases[] = {
        {"from above onto the top", {{10, 272, 142}}, {272, 300}, {{10, 272, 142}, {5, 272, 262}}},
        {"from the left onto the left side",
         {{9, 122, 302}},
         {260, 302},
         {{9, 122, 302}, {6, 222, 302}}},
        {"from below onto the bottom",
         {{9, 122, 102}, {2, 372, 102}, {1, 372, 402}, {2, 272, 402}},
         {272, 300},
         {{9, 122, 102}, {2, 372, 102}, {1, 372, 402}, {2, 272, 402}, {5, 272, 342}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto l = kivLink::createWithFrom(a, nullptr);
        setRoute(*l, c.before);
        l->closeTo(b, c.port);
        EXPECT_EQ(l->to(), b);
        EXPECT_EQ(route(*l), c.after);
    }
}

TEST_F(RoutePoints, PairsKeepTheRouteOrthogonal) {
    setRoute(*link, {{9, 122, 102}, {2, 272, 102}, {5, 272, 262}});
    link->addPairAfter(0);
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 102}, {2, 202, 102}, {1, 202, 102}, {2, 272, 102}, {5, 272, 262}}));
    link->addPairAfter(4);  // never after the last point
    EXPECT_EQ(link->count(), 5);
    setRoute(*link, {{9, 122, 102}, {2, 272, 102}, {5, 272, 262}});
    link->addSplitPairAfter(1);
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 102}, {2, 272, 102}, {1, 272, 182}, {2, 272, 182}, {5, 272, 262}}));
    link->addSplitPairAfter(0);
    EXPECT_EQ(link->points()[1].type, 2);
    EXPECT_EQ(link->points()[2].type, 1);
    EXPECT_EQ(link->points()[1].point, (Point{197, 102}));
}

TEST_F(RoutePoints, NormalizeRemovesDuplicateBendsUnlessTheStubWouldTurnBack) {
    struct Case {
        const char* what;
        std::vector<P> before, after;
    };
    const Case cases[] = {
        {"a pair in the middle goes",
         {{9, 122, 102}, {2, 172, 102}, {1, 172, 202}, {2, 172, 202}, {1, 172, 232}, {2, 272, 232}, {5, 272, 262}},
         {{9, 122, 102}, {2, 172, 102}, {1, 172, 232}, {2, 272, 232}, {5, 272, 262}}},
        {"a pair after the start between it and the next point goes",
         {{9, 122, 102}, {2, 172, 102}, {1, 172, 102}, {2, 272, 102}, {1, 272, 200}, {5, 272, 262}},
         {{9, 122, 102}, {2, 272, 102}, {1, 272, 200}, {5, 272, 262}}},
        {"a pair after the start with the start between it and the next point stays",
         {{9, 122, 102}, {2, 102, 102}, {1, 102, 102}, {2, 202, 102}, {1, 202, 200}, {5, 202, 262}},
         {{9, 122, 102}, {2, 102, 102}, {1, 102, 102}, {2, 202, 102}, {1, 202, 200}, {5, 202, 262}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setRoute(*link, c.before);
        link->normalize();
        EXPECT_EQ(route(*link), c.after);
    }
}

TEST_F(RoutePoints, PortBandsKeepOffTheCornerInsets) {
    struct Case {
        float gR, gH;
        Point start;
        Rect band;
    };
    // A start on the left edge of an object at (22, 62, 100, 80).
    const Case cases[] = {
        {0, 0, {22, 102}, {22, 72, 0, 60}},
        {0, 15, {22, 102}, {22, 72, 0, 55}},
        {10, 10, {22, 102}, {22, 72, 0, 50}},
        {10, 10, {122, 102}, {122, 82, 0, 50}},
        {0, 0, {72, 62}, {32, 62, 80, 0}},
    };
    for (const auto& c : cases) {
        a->setGR(c.gR);
        a->setGH(c.gH);
        setRoute(*link, {{(c.start.x == 22 || c.start.x == 122) ? 9 : 10, c.start.x, c.start.y}, {2, 300, 102}, {5, 300, 262}});
        EXPECT_EQ(link->restrictionOf(0), c.band) << c.gR << "/" << c.gH << " at " << c.start.x << "," << c.start.y;
    }
}

TEST_F(RoutePoints, ABendMovesWithinItsBandAndDragsItsNeighbours) {
    setRoute(*link, {{9, 122, 102}, {2, 172, 102}, {1, 172, 302}, {6, 222, 302}});
    // Point 1 leaves vertically: its x stays 20 off the start and 20 off the end; its y is
    // the start's, which slides along the source's band and stops at its end.
    link->movePoint(1, {130, 150});
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 132}, {2, 142, 132}, {1, 142, 302}, {6, 222, 302}}));
    link->movePoint(1, {215, 110});
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 110}, {2, 202, 110}, {1, 202, 302}, {6, 222, 302}}));
    // The start slides along its edge only, within its band.
    link->movePoint(0, {500, 20});
    EXPECT_EQ(link->points()[0].point, (Point{122, 72}));
    EXPECT_EQ(link->points()[1].point, (Point{202, 72}));
}

TEST_F(RoutePoints, MovingAPortDragsTheRouteBehindIt) {
    // Two points: a jog takes up the offset instead of moving the end.
    setRoute(*link, {{9, 122, 102}, {6, 222, 102}});
    link->moveOutPortTo({122, 122});
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 122}, {2, 172, 122}, {1, 172, 102}, {6, 222, 102}}));
    // Longer routes: the neighbour follows and the rest stays.
    setRoute(*link, {{9, 122, 102}, {2, 172, 102}, {1, 172, 302}, {6, 222, 302}});
    link->moveOutPortTo({122, 92});
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 92}, {2, 172, 92}, {1, 172, 302}, {6, 222, 302}}));
    link->moveInPortTo({222, 312});
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 92}, {2, 172, 92}, {1, 172, 312}, {6, 222, 312}}));
    // A bend on the wrong side of the target's left edge is pushed out to 20 before it; the
    // jog the walk leaves at the start is taken out again.
    setRoute(*link, {{9, 122, 102}, {2, 232, 102}, {1, 232, 302}, {6, 222, 302}});
    link->moveInPortTo({222, 292});
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 102}, {2, 202, 102}, {1, 202, 292}, {6, 222, 292}}));
}

TEST_F(RoutePoints, NormalizePortsRepairsATurnedBackStub) {
    // The first segment runs from the right edge back into the source.
    setRoute(*link, {{9, 122, 102}, {2, 72, 102}, {1, 72, 302}, {6, 222, 302}});
    link->normalizePorts();
    const auto r = route(*link);
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[0], (P{9, 122, 102}));
    EXPECT_EQ(r[1], (P{2, 142, 102}));
    // Every segment orthogonal, and the route still ends where it did.
    for (size_t i = 0; i + 1 < r.size(); ++i) EXPECT_TRUE(r[i].x == r[i + 1].x || r[i].y == r[i + 1].y) << i;
    EXPECT_EQ(r.back(), (P{6, 222, 302}));
    // A sound route is left alone.
    setRoute(*link, {{9, 122, 102}, {2, 172, 102}, {1, 172, 302}, {6, 222, 302}});
    link->normalizePorts();
    EXPECT_EQ(link->count(), 4);
}

TEST_F(RoutePoints, TouchedWithinTwelvePoints) {
    setRoute(*link, {{9, 122, 102}, {2, 172, 102}, {1, 172, 302}, {6, 222, 302}});
    struct Case {
        Point p;
        bool hit;
    };
    for (const Case& c : {Case{{150, 113}, true}, Case{{150, 115}, false}, Case{{183, 200}, true}, Case{{185, 200}, false},
                          Case{{110, 102}, true}, Case{{109, 102}, false}})
        EXPECT_EQ(link->touched(c.p), c.hit) << c.p.x << "," << c.p.y;
    kivLink empty;
    EXPECT_FALSE(empty.touched({0, 0}));
}

TEST_F(RoutePoints, GridSnapsEveryPointButTheLast) {
    setRoute(*link, {{9, 122, 104}, {2, 174.9, 104}, {1, 174.9, 301}, {6, 222, 301}});
    link->fitToGird();
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 102}, {2, 172, 102}, {1, 172, 302}, {6, 222, 301}}));
    // One bend to the grid, through its band.
    setRoute(*link, {{9, 122, 102}, {2, 175, 104}, {1, 175, 302}, {6, 222, 302}});
    link->fitToGird(1);
    EXPECT_EQ(route(*link), (std::vector<P>{{9, 122, 102}, {2, 172, 102}, {1, 172, 302}, {6, 222, 302}}));
    link->moveBy(10, -10);
    EXPECT_EQ(link->points()[3].point, (Point{232, 292}));
}

}  // namespace
