// Diagram layout: corrected rectangles for moves and resizes, objects taking rectangles
// with their links, grid snapping, canvas size, hit tests, free places, and the index of
// places staying true to the diagram through adds, moves and removals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/geometry/PlacementGrid.h"
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "objects/kivGroup.h"
#include "objects/kivProcess.h"
#include "tests/canvas/RouteCheck.h"

namespace {

using platform::Point;
using platform::Rect;

// Only a test that needs layers calls addLayers, because a diagram with no layer list answers
// placement checks and hit tests by other rules.
class Layout : public routecheck::DiagramFixture {
protected:
    void addLayers(int n) {
        for (int i = 0; i < n; ++i) {
            auto l = kivDiagramLayer::create();
            l->setOrderNo(i);
            d->loadObjectLink(l);
        }
    }
};

// 17 and 58 are the smallest accepted coordinates; each is tested one lower while the other stays
// at its limit, so either margin alone is enough to refuse.
TEST_F(Layout, NewRectPointKeepsTheCanvasMargins) {
    EXPECT_TRUE(d->checkNewRectPoint({17, 58}));
    EXPECT_FALSE(d->checkNewRectPoint({16, 58}));
    EXPECT_FALSE(d->checkNewRectPoint({17, 57}));
}

TEST_F(Layout, WithoutALayerListOnlyObjectsWithoutLayersBlock) {
    auto layered = box({300, 100, 100, 80});
    layered->setLayers(kivObject::layerBit(1));
    EXPECT_TRUE(d->checkNewRect({300, 100, 100, 80}, nullptr, kivObject::layerBit(1)));
    box({600, 100, 100, 80});
    EXPECT_FALSE(d->checkNewRect({600, 100, 100, 80}, nullptr, kivObject::layerBit(1)));
}

TEST_F(Layout, CorrectedRectanglesForMovesAndResizes) {
    // The neighbour spans 300 to 400 across and 100 to 180 down, and a rectangle corrected against
    // it ends up 40 away. A move to 170 would end at 270, so it goes back to 160, ending at 260; a
    // move up to 200 is pushed down to 180 + 40 = 220; a resize stops at width 160. A refusal is
    // the empty rectangle.
    auto neighbour = box({300, 100, 100, 80});
    struct Case {
        const char* what;
        Rect current, request, expected;
    };
    const Case cases[] = {
        {"a move in the clear", {100, 100, 100, 80}, {130, 100, 100, 80}, {130, 100, 100, 80}},
        {"30 onto the neighbour's margin is nudged back out", {140, 100, 100, 80}, {170, 100, 100, 80}, {160, 100, 100, 80}},
        {"a nudge that leaves it more than 50 away is refused", {100, 100, 100, 80}, {400, 100, 100, 80}, {}},
        {"a drop far away in the clear is taken as it is", {100, 100, 100, 80}, {1000, 1000, 100, 80}, {1000, 1000, 100, 80}},
        {"moves keep off the canvas edges", {30, 70, 100, 80}, {0, 40, 100, 80}, {22, 62, 100, 80}},
        {"a resize below the smallest size is clamped", {100, 300, 200, 150}, {100, 300, 50, 40}, {100, 300, 100, 80}},
        {"a resize into the neighbour gives way on the right", {100, 100, 100, 80}, {100, 100, 200, 80}, {100, 100, 160, 80}},
        {"a move up into the neighbour's margin is pushed down", {300, 250, 100, 80}, {300, 200, 100, 80}, {300, 220, 100, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The box starts each case at its current rectangle and is removed afterwards, or it would
        // stand in the way of the next case.
        auto o = box(c.current);
        EXPECT_EQ(d->getNewRectFor(c.request, o, nullptr), c.expected);
        d->removeObject(o);
    }
    EXPECT_EQ(d->kivObjects(), kivDiagramm::ObjectList{neighbour});
}

TEST_F(Layout, ARefusedPlaceChangesNothing) {
    auto a = box({100, 100, 100, 80});
    auto b = box({300, 100, 100, 80});
    auto link = d->linkFrom(a, b);
    // Copied out, as points() gives access to the link's own storage, which would otherwise be
    // compared with itself.
    const auto before = std::vector<kivLinkPoint>(link->points(), link->points() + link->count());
    EXPECT_FALSE(d->sizeObject(a, {400, 100, 100, 80}, false));
    EXPECT_EQ(a->rect(), (Rect{100, 100, 100, 80}));
    EXPECT_EQ(std::vector<kivLinkPoint>(link->points(), link->points() + link->count()), before);
}

TEST_F(Layout, LinksFollowAnObjectThatTakesARectangle) {
    auto a = box({102, 102, 100, 80});
    auto b = box({402, 302, 100, 80});
    auto link = d->linkFrom(a, b);
    // The numbers below hold only for a square-angled route that leaves a on its right edge, 102 +
    // 100 = 202, so any other start ends the test here.
    ASSERT_TRUE(routecheck::orthogonal(*link));
    const Point start = link->points()[0].point;
    const Point end = link->points()[link->count() - 1].point;
    ASSERT_EQ(start.x, 202);  // on a's right edge

    // Moved without fitting: the start slides with the edge, the end stays.
    ASSERT_TRUE(d->sizeObject(a, {102, 122, 100, 80}, false));
    EXPECT_EQ(link->points()[0].point, (Point{202, start.y + 20}));
    EXPECT_EQ(link->points()[link->count() - 1].point, end);
    EXPECT_TRUE(routecheck::orthogonal(*link));

    // Widened: an end on the right edge moves with it.
    ASSERT_TRUE(d->sizeObject(a, {102, 122, 140, 80}, true));
    EXPECT_EQ(link->points()[0].point.x, 242);

    // Snapped with fitting: a route the user has not shaped is laid out afresh.
    link->setIsLinkTouched(false);
    ASSERT_TRUE(d->sizeObject(a, {102, 102, 100, 80}, true));
    EXPECT_TRUE(routecheck::orthogonal(*link));
    EXPECT_EQ(kivLink::directionForPort(link->points()[0].point, a), DirectionRight);
    EXPECT_NE(link->points()[link->count() - 1].type & LinkPointEnd, 0);

    // A shaped route keeps its bends; only its end moves.
    link->setIsLinkTouched(true);
    const int64_t count = link->count();
    const Point bend = link->points()[1].point;
    ASSERT_TRUE(d->sizeObject(b, {402, 322, 100, 80}, true));
    EXPECT_TRUE(link->isLinkTouched());
    EXPECT_EQ(link->points()[1].point, bend);
    EXPECT_GE(link->count(), count - 2);
}

TEST_F(Layout, EndsScaleWithAnObjectThatScalesItsPortsAndKeepOffItsCorners) {
    struct Case {
        const char* what;
        bool scales;
        Point start;
        Rect to;
        Point expected;
    };
    // The source is (102, 102, 200, 80) with corner insets gR 10 and gH 10.
    const Case cases[] = {
        {"on the bottom, scaled along it", true, {152, 182}, {102, 102, 400, 80}, {202, 182}},
        {"on the bottom, not scaled", false, {152, 182}, {102, 102, 400, 80}, {152, 182}},
        {"on the right, scaled down it", true, {302, 122}, {102, 102, 200, 160}, {302, 142}},
        {"on the right, kept off the bottom corner", false, {302, 172}, {102, 102, 200, 60}, {302, 152}},
        {"on the top, kept off the right corner", false, {282, 102}, {102, 102, 100, 80}, {182, 102}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs the fixture's set-up again for each case, because every round puts its boxes at the
        // same starting places.
        SetUp();
        auto a = box({102, 102, 200, 80}, 10, 10);
        if (c.scales) a->addDrillDown(kivDiagramm::diagrammWithName("Inside", Rect{0, 0, 500, 500}), false);
        ASSERT_EQ(a->scaleOutPorts(), c.scales);
        auto b = box({802, 602, 100, 80});
        // createWithFrom leaves the link without points, unlike linkFrom, so the start can be
        // placed exactly where the case wants it. Both routes below end at 852, 602, halfway along
        // b's top edge.
        auto link = kivLink::createWithFrom(a, b);
        d->addLink(link);
        // Across from a side edge, else down (or up) from the top or bottom edge first.
        const bool sideEdge = c.start.x == 302;
        routecheck::setRoute(*link, sideEdge ? std::vector<routecheck::P>{{9, c.start.x, c.start.y}, {2, 852, c.start.y}, {5, 852, 602}}
                                             : std::vector<routecheck::P>{{10, c.start.x, c.start.y}, {1, c.start.x, 400}, {2, 852, 400}, {5, 852, 602}});
        // Marked as shaped by the user, or the fitting resize would lay the route out afresh and
        // lose the start under test.
        link->setIsLinkTouched(true);
        ASSERT_TRUE(d->sizeObject(a, c.to, true));
        EXPECT_EQ(link->points()[0].point, c.expected);
    }
}

TEST_F(Layout, FitToGridSnapsTheObjectAndItsLinks) {
    auto a = box({104, 97, 100, 80});
    auto b = box({402, 302, 100, 80});
    auto link = d->linkFrom(a, b);
    d->fitToGird(a);
    EXPECT_EQ(a->rect(), (Rect{102, 102, 100, 80}));  // 97 lies halfway: away from zero
    // A coordinate is on the grid when toGird gives it back unchanged. The last point, at b, is
    // left out, as only a was fitted.
    for (int64_t i = 0; i + 1 < link->count(); ++i) {
        const Point p = link->points()[i].point;
        EXPECT_EQ(p.x, kivObject::toGird(static_cast<float>(p.x))) << i;
        EXPECT_EQ(p.y, kivObject::toGird(static_cast<float>(p.y))) << i;
    }
    EXPECT_TRUE(routecheck::orthogonal(*link));
    // A diagram goes back to the origin.
    auto inner = kivDiagramm::diagrammWithName("I", Rect{30, 40, 500, 400});
    d->fitToGird(inner);
    EXPECT_EQ(inner->rect(), (Rect{0, 0, 500, 400}));
}

TEST_F(Layout, FittedSizeAndGrowth) {
    EXPECT_EQ(d->getfitSize(), (platform::Size{454, 414}));
    d->setIsFlagA(true);
    auto owner = makeRecord<kivProcess>("Owner", Rect{0, 0, 100, 80});
    d->setParent(owner);
    ASSERT_EQ(d->footerHeight(), 20);
    EXPECT_EQ(d->getfitSize(), (platform::Size{454, 414}));

    // Objects count with a margin of 40, the footer below them.
    box({500, 500, 100, 80});
    // The box ends at 600 and 580. The fitted size lies 54 beyond, the margin of 40 and 14 more:
    // 654 across and 634 down, to which the footer adds 20. With the flag off the footer goes and
    // the height is 634.
    EXPECT_EQ(d->getfitSize(), (platform::Size{654, 654}));
    d->setIsFlagA(false);
    EXPECT_EQ(d->getfitSize(), (platform::Size{654, 634}));

    d->setRect({0, 0, 600, 3000});
    // Cleared so that the flag found set below can only come from extendSize.
    d->setIsNeedSave(false);
    EXPECT_TRUE(d->extendSize());
    // extendSize only grows: the width goes from 600 to the 654 needed, while the height of 3000
    // stays though 634 would do. A second call finds nothing to grow and returns false; fitSize is
    // the one that also shrinks.
    EXPECT_EQ(d->rect(), (Rect{0, 0, 654, 3000}));
    EXPECT_TRUE(d->isNeedSave());
    EXPECT_FALSE(d->extendSize());
    d->fitSize();
    EXPECT_EQ(d->rect(), (Rect{0, 0, 654, 634}));
}

TEST_F(Layout, ContentRectCoversObjectsAndLinks) {
    EXPECT_EQ(d->contentRect(), (Rect{}));
    auto a = box({100, 100, 100, 80});
    auto b = box({300, 50, 100, 80});
    EXPECT_EQ(d->contentRect(), (Rect{100, 50, 300, 130}));
    auto link = kivLink::createWithFrom(a, b);
    d->addLink(link);
    EXPECT_EQ(d->contentRect(), (Rect{100, 50, 300, 130})) << "a link without points covers nothing";
    link->add(LinkPointStart, {200, 140});
    link->add(LinkPointVertical, {250, 140});
    link->add(LinkPointEnd | LinkPointHorizontal, {250, 300});
    // The link's bounds: 9 around the start, 3 around the other points.
    EXPECT_EQ(d->contentRect(), (Rect{100, 50, 300, 253}));
}

TEST_F(Layout, ObjectForPointTakesTheEarliestInItsLayer) {
    auto first = box({100, 100, 200, 100});
    auto second = box({150, 150, 200, 100});
    auto group = makeRecord<kivGroup>("G", Rect{600, 100, 300, 300});
    group->setLabelWidth(100);
    group->setLabelHeight(30);
    d->addObject(group);
    const Rect label = group->selectRect();
    struct Case {
        Point p;
        std::shared_ptr<kivObject> hit;
    };
    // A right edge does not belong to an object, a top edge does: the point 300, 150 is on first's
    // right edge, 100 + 200, and on second's top edge, so second is hit.
    const Case cases[] = {
        {{160, 160}, first},       // both: the earlier one
        {{320, 220}, second},      // only the later one
        {{300, 150}, second},      // first's right edge is outside it
        {{99, 150}, nullptr},
        {{label.x + 1, label.y + 1}, group},
        {{label.x + 1, label.y + label.height + 5}, nullptr},  // the area below the label
    };
    for (const auto& c : cases) EXPECT_EQ(d->objectForPoint(c.p), c.hit) << c.p.x << "," << c.p.y;
}

TEST_F(Layout, ObjectForPointInAnotherLayerIsOffset) {
    addLayers(3);
    auto low = box({100, 100, 100, 80});
    low->setLayers(kivObject::layerBit(0));
    auto high = box({100, 100, 100, 80});
    high->setLayers(kivObject::layerBit(2));
    d->setActiveLayer(2);
    EXPECT_EQ(d->objectForPoint({105, 105}), high);
    // Layer 0 is drawn 40 up and left of where its objects lie.
    EXPECT_EQ(d->objectForPoint({65, 65}, 0), low);
    EXPECT_EQ(d->objectForPoint({105, 105}, 0), low);
    EXPECT_EQ(d->objectForPoint({185, 165}, 0), nullptr);
    // Without a layer list there is no offset.
    auto plain = kivDiagramm::diagrammWithName("E", Rect{0, 0, 3000, 3000});
    auto o = makeRecord<kivProcess>("P", Rect{100, 100, 100, 80});
    plain->addObject(o);
    plain->setActiveLayer(2);
    EXPECT_EQ(plain->objectForPoint({105, 105}, 0), o);
}

TEST_F(Layout, LinkForPointOnlyInTheActiveLayer) {
    auto a = box({102, 102, 100, 80});
    auto b = box({402, 102, 100, 80});
    auto link = d->linkFrom(a, b);
    EXPECT_EQ(d->linkForPoint({300, 150}), link);
    EXPECT_EQ(d->linkForPoint({300, 170}), nullptr);
    link->setLayer(1);
    EXPECT_EQ(d->linkForPoint({300, 150}), nullptr);
}

TEST_F(Layout, SafeRectFindsAFreePlaceElseBesideTheCanvas) {
    d->setRect({0, 0, 1000, 800});
    EXPECT_EQ(d->safeRectForRect({100, 100, 100, 80}), (Rect{102, 102, 100, 80}));
    box({100, 100, 200, 200});
    // The wanted place is taken, so the search must stay in the same grid row, y 102, and pass the
    // box's right edge at 300.
    const Rect r = d->safeRectForRect({100, 100, 100, 80});
    EXPECT_TRUE(d->checkNewRect(r, nullptr));
    EXPECT_EQ(r.y, 102);
    EXPECT_GT(r.x, 300);
    // No room at all: below a wide canvas, right of a tall one.
    d->setRect({0, 0, 100, 60});
    EXPECT_EQ(d->safeRectForRect({100, 100, 100, 80}), (Rect{62, 128, 100, 80}));
    d->setRect({0, 0, 60, 100});
    EXPECT_EQ(d->safeRectForRect({100, 100, 100, 80}), (Rect{98, 92, 100, 80}));
    d->setRect({0, 0, 0, 0});
    EXPECT_EQ(d->safeRectForRect({100, 100, 100, 80}), (Rect{12, 42, 100, 80}));
}

// A damaged rectangle (vast or not a number) neither hangs the index nor hides the object.
TEST_F(Layout, VastAndBrokenRectanglesStayFindable) {
    auto vast = box({-1e12, 500, 2e12, 80});
    // Not a number compares false with everything, itself included, so plain range tests cannot
    // place this object; the others must still be found around it, and it must be removable.
    auto broken = box({std::nan(""), 100, 100, 80});
    auto plain = box({1000, 1000, 100, 80});
    EXPECT_EQ(d->objectForPoint({12345, 520}), vast);
    EXPECT_EQ(d->objectForPoint({1010, 1010}), plain);
    EXPECT_FALSE(d->checkNewRect({5000, 480, 100, 80}, nullptr));
    EXPECT_TRUE(d->checkNewRect({2000, 2000, 100, 80}, nullptr));
    EXPECT_FALSE(d->checkNewRect({20, 60, 1e12, 1e12}, nullptr));
    // A move to a normal place must also clear the vast object out of its old one: the point that
    // hit it before now finds nothing.
    vast->setRect({100, 2500, 100, 80});
    EXPECT_EQ(d->objectForPoint({150, 2550}), vast);
    EXPECT_EQ(d->objectForPoint({12345, 520}), nullptr);
    d->removeObject(broken);
    EXPECT_EQ(d->objectForPoint({1010, 1010}), plain);
}

// The index of places answers as a scan of every object would, through adds, moves,
// resizes, removals and a group, for the hit test and the placement check.
TEST_F(Layout, TheIndexOfPlacesFollowsEveryChange) {
    // A fixed seed makes every run use the same places, so a failure can be repeated. The braced
    // lists matter too: their values are evaluated from left to right, which the arguments of a
    // call are not bound to.
    std::mt19937 rng(7);
    auto coord = [&](int hi) { return static_cast<double>(std::uniform_int_distribution<int>(0, hi)(rng)); };
    std::vector<std::shared_ptr<kivObject>> objects;
    for (int i = 0; i < 150; ++i) objects.push_back(box({coord(2500), coord(2500), 100 + coord(300), 80 + coord(200)}));
    auto group = makeRecord<kivGroup>("G", Rect{500, 500, 400, 400});
    d->addObject(group);

    auto scanHit = [&](const Point& p) -> std::shared_ptr<kivObject> {
        for (const auto& o : d->kivObjects())
            if (o->isInLayer(0) && o->selectRect().contains(p)) return o;
        return nullptr;
    };
    auto scanFree = [&](const Rect& r) {
        // The request grows by 16 a side and a box by 20, and touching counts as a hit, so a gap
        // of 36 or less blocks: a request at 1000 reaches out to 984, and a box ending at 964
        // reaches 984 too, while one ending at 963 leaves it free. A group counts with its label
        // alone, not grown.
        const Rect e{r.x - 16, r.y - 16, r.width + 32, r.height + 32};
        for (const auto& o : d->kivObjects()) {
            const Rect q = o->kivType() == ObjectTypeGroup ? o->selectRect()
                                                            : Rect{o->rect().x - 20, o->rect().y - 20, o->rect().width + 40,
                                                                   o->rect().height + 40};
            if (std::max(e.minX(), q.minX()) <= std::min(e.maxX(), q.maxX()) &&
                std::max(e.minY(), q.minY()) <= std::min(e.maxY(), q.maxY()))
                return false;
        }
        return true;
    };
    auto compare = [&](const char* stage) {
        SCOPED_TRACE(stage);
        EXPECT_EQ(d->verifyIndexes(), "");
        int hits = 0, frees = 0;
        for (int i = 0; i < 400; ++i) {
            const Point p{coord(3000), coord(3000)};
            const auto hit = d->objectForPoint(p);
            ASSERT_EQ(hit, scanHit(p)) << p.x << "," << p.y;
            hits += hit != nullptr;
            // Starting at 20 and 60 keeps requests inside the canvas margins, 17 and 58, which
            // checkNewRect enforces and scanFree knows nothing of.
            const Rect r{20 + coord(2800), 60 + coord(2800), 100, 80};
            const bool free = d->checkNewRect(r, nullptr);
            ASSERT_EQ(free, scanFree(r)) << r.x << "," << r.y;
            frees += free;
        }
        // Without some hits and some free places the two answers could agree by being empty all
        // the time.
        EXPECT_GT(hits, 0);
        EXPECT_GT(frees, 0);
    };
    compare("built");
    for (int i = 0; i < 60; ++i) {
        // The rectangle is set on the object itself, not through the diagram, and the index must
        // still follow. It is verified after each move, so the first bad one is named.
        objects[i]->setRect({coord(2500), coord(2500), 100 + coord(300), 80 + coord(200)});
        ASSERT_EQ(d->verifyIndexes(), "") << "move " << i;
    }
    group->setRect({1500, 200, 300, 300});
    compare("moved");
    for (int i = 60; i < 90; ++i) {
        d->removeObject(objects[i]);
        ASSERT_EQ(d->verifyIndexes(), "") << "removal " << i;
    }
    for (int i = 0; i < 30; ++i) {
        box({coord(2500), coord(2500), 100, 80});
        ASSERT_EQ(d->verifyIndexes(), "") << "addition " << i;
    }
    d->sizeObject(objects[0], {2000, 2000, 400, 300}, true);
    compare("removed and added");
    // Swapping the whole list drops the group, the added boxes and the objects from 40 onward, all
    // of which the index must forget.
    d->setKivObjects(kivDiagramm::ObjectList(objects.begin(), objects.begin() + 40));
    compare("replaced");
}

}  // namespace
