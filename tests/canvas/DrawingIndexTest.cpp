// The indexes drawing and routing ask instead of scanning the diagram: the members and links
// near a rectangle, kept through moves, new routes, additions and deletions; and routes and
// line jumps found through them equal those a scan of the whole diagram finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "objects/kivGroup.h"
#include "objects/kivProcess.h"
#include "tests/canvas/RouteCheck.h"

namespace {

using platform::Rect;

bool indexTouches(const Rect& a, const Rect& b) {
    const Rect s = a.standardized(), t = b.standardized();
    return s.minX() <= t.maxX() && s.maxX() >= t.minX() && s.minY() <= t.maxY() && s.maxY() >= t.minY();
}

// A dense random diagram: processes that may overlap, a group, links between random pairs.
struct DrawingIndexScene {
    std::shared_ptr<kivDiagramm> diagram;
    std::vector<std::shared_ptr<kivObject>> objects;
    std::vector<std::shared_ptr<kivLink>> links;

    DrawingIndexScene(uint32_t seed, bool scanned) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> x(20, 2300), y(60, 1700), w(40, 260), h(30, 180);
        diagram = kivDiagramm::diagrammWithName(std::string("I"), Rect{0, 0, 2600, 2000});
        for (int i = 0; i < 90; ++i) {
            auto o = makeRecord<kivProcess>("P" + std::to_string(i),
                                            Rect{std::round(x(rng)), std::round(y(rng)), std::round(w(rng)), std::round(h(rng))});
            diagram->addObject(o, true);
            objects.push_back(o);
        }
        auto group = kivObject::kivObjectByType(ObjectTypeGroup);
        group->initWithName(std::string("G"), Rect{600, 400, 700, 500});
        diagram->addObject(group, true);
        // Far off the canvas: nothing routes near it. Listed twice, it leaves the index
        // unable to answer, so the diagram is scanned as before.
        auto far = makeRecord<kivProcess>("Far", Rect{-90000, -90000, 10, 10});
        diagram->addObject(far, true);
        if (scanned) diagram->addObject(far, true);
        std::uniform_int_distribution<size_t> pick(0, objects.size() - 1);
        for (int i = 0; i < 120; ++i) {
            const size_t a = pick(rng), b = pick(rng);
            if (a == b) continue;
            auto l = kivLink::createWithFrom(objects[a], objects[b]);
            diagram->addLink(l);
            l->resetLink();
            links.push_back(l);
        }
        auto farLink = kivLink::createWithFrom(far, far);
        diagram->addLink(farLink);
        if (scanned) diagram->addLink(farLink);
    }
};

TEST(DrawingIndex, NearAnswersWhatAScanFinds) {
    DrawingIndexScene s(11, false);
    auto& d = *s.diagram;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> x(-100, 2600), y(-100, 2000), w(0, 900);
    auto check = [&](const char* when) {
        for (int i = 0; i < 60; ++i) {
            const Rect r{x(rng), y(rng), w(rng), i % 7 == 0 ? 0 : w(rng)};
            std::vector<kivObject*> objects;
            ASSERT_TRUE(d.objectsNear(r, objects)) << when;
            // Every member that meets the rectangle, in the diagram's order (more may come).
            std::vector<kivObject*> meeting, answered;
            for (const auto& o : d.kivObjects())
                if (o->kivType() == ObjectTypeGroup || indexTouches(o->rect(), r)) meeting.push_back(o.get());
            for (kivObject* o : objects)
                if (o->kivType() == ObjectTypeGroup || indexTouches(o->rect(), r)) answered.push_back(o);
            EXPECT_EQ(answered, meeting) << when;
            size_t at = 0;
            for (kivObject* o : objects) {
                while (at < d.kivObjects().size() && d.kivObjects()[at].get() != o) ++at;
                EXPECT_LT(at, d.kivObjects().size()) << when << ": out of order or not a member";
            }
            std::vector<kivLink*> links, scanned;
            ASSERT_TRUE(d.linksNear(r, links)) << when;
            for (const auto& l : d.kivLinks())
                if (indexTouches(l->bounds(), r)) scanned.push_back(l.get());
            EXPECT_EQ(links, scanned) << when;
        }
    };
    check("built");
    for (size_t i = 0; i < s.objects.size(); i += 3) s.objects[i]->setRect(s.objects[i]->rect().offset(130, -70));
    check("moved");
    for (size_t i = 0; i < s.links.size(); i += 2) s.links[i]->resetLink();
    for (size_t i = 1; i < s.links.size(); i += 5) s.links[i]->moveBy(40, 55);
    check("routed again");
    for (size_t i = 0; i < s.links.size(); i += 4) d.deleteLink(s.links[i]);
    d.removeObject(s.objects[7]);
    d.addObject(makeRecord<kivProcess>("New", Rect{500, 500, 300, 200}), true);
    check("edited");
}

// Routes and jumps through the indexes equal those of a scan of every member and link.
TEST(DrawingIndex, RoutesAndJumpsEqualTheScannedOnes) {
    DrawingIndexScene indexed(23, false), scanned(23, true);
    std::vector<kivObject*> probe;
    std::vector<kivLink*> probeLinks;
    ASSERT_TRUE(indexed.diagram->objectsNear(Rect{0, 0, 10, 10}, probe));
    ASSERT_FALSE(scanned.diagram->objectsNear(Rect{0, 0, 10, 10}, probe));
    ASSERT_FALSE(scanned.diagram->linksNear(Rect{0, 0, 10, 10}, probeLinks));
    ASSERT_EQ(indexed.links.size(), scanned.links.size());
    size_t detours = 0, jumps = 0;
    for (size_t i = 0; i < indexed.links.size(); ++i) {
        const auto& a = *indexed.links[i];
        const auto& b = *scanned.links[i];
        ASSERT_EQ(routecheck::route(a), routecheck::route(b)) << "link " << i;
        detours += a.count() > 4;
        for (int64_t k = 1; k < a.count(); ++k) {
            const auto p = a.points()[k - 1].point, q = a.points()[k].point;
            const auto xs = a.jumpsOn(p, q);
            EXPECT_EQ(xs, b.jumpsOn(p, q)) << "link " << i << " segment " << k;
            jumps += xs.size();
        }
    }
    EXPECT_GT(detours, 5u);  // the routes did go around objects
    EXPECT_GT(jumps, 5u);    // and crossed each other
}

// Members and links moved in steps smaller than a cell (a dragged selection) and across cell
// borders keep every index as one built afresh would be: places, list numbers, links near.
TEST(DrawingIndex, SmallStepsAcrossCellsKeepTheIndexes) {
    DrawingIndexScene s(31, false);
    auto& d = *s.diagram;
    for (size_t i = 0; i < s.objects.size(); ++i) s.objects[i]->setListOrder(static_cast<int64_t>(i % 40 + 1));
    d.prepareEditIndexes();
    std::vector<kivLink*> links;
    ASSERT_TRUE(d.linksNear(Rect{0, 0, 1, 1}, links));  // the link index lives from here on
    for (int step = 0; step < 90; ++step) {
        // To and fro, so some centres and edges cross a border and come back.
        const double dx = step < 60 ? 7 : -7, dy = step % 2 == 0 ? 5 : -3;
        for (size_t i = 0; i < s.objects.size(); i += 2) s.objects[i]->setRect(s.objects[i]->rect().offset(dx, dy));
        for (size_t i = 0; i < s.links.size(); i += 2) s.links[i]->translate(dx, dy);
        ASSERT_EQ(d.verifyIndexes(), "") << "step " << step;
    }
    const Rect r{400, 300, 900, 700};
    std::vector<kivObject*> objects, meeting, answered;
    ASSERT_TRUE(d.objectsNear(r, objects));
    for (const auto& o : d.kivObjects())
        if (indexTouches(o->rect(), r)) meeting.push_back(o.get());
    std::copy_if(objects.begin(), objects.end(), std::back_inserter(answered),
                 [&](kivObject* o) { return indexTouches(o->rect(), r); });
    EXPECT_EQ(answered, meeting);
    std::vector<kivLink*> scanned;
    ASSERT_TRUE(d.linksNear(r, links));
    for (const auto& l : d.kivLinks())
        if (indexTouches(l->bounds(), r)) scanned.push_back(l.get());
    EXPECT_EQ(links, scanned);
}

// A selection answers what may meet an area as a walk of it does, in its own order (not the
// diagram's), through changes of its members, its diagram and its place; it leaves the walk
// to its caller where a member is not the diagram's.
TEST(DrawingIndex, SelectionNearAnswersAsAWalkInItsOrder) {
    DrawingIndexScene s(47, false);
    auto& d = *s.diagram;
    auto set = kivObjectSet::setFor(s.diagram);
    // Members added back to front: the set's order is not the diagram's.
    for (size_t i = s.objects.size(); i-- > 0;)
        if (i % 3 != 0) set->addObject(s.objects[i]);
    ASSERT_GT(set->kivLinks().size(), 10u);
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> x(-100, 2600), y(-100, 2000), w(0, 900);
    auto check = [&](const char* when) {
        for (int i = 0; i < 30; ++i) {
            const Rect r{x(rng), y(rng), w(rng), w(rng)};
            std::vector<kivObject*> objects, walked, answered;
            std::vector<kivLink*> links, walkedLinks;
            ASSERT_TRUE(set->near(r, objects, links)) << when;
            for (const auto& o : set->kivObjects())
                if (indexTouches(o->frameRect(), r)) walked.push_back(o.get());
            std::copy_if(objects.begin(), objects.end(), std::back_inserter(answered),
                         [&](kivObject* o) { return indexTouches(o->frameRect(), r); });
            EXPECT_EQ(answered, walked) << when;
            for (kivObject* o : objects) EXPECT_TRUE(set->isMember(o)) << when;
            for (const auto& l : set->kivLinks())
                if (indexTouches(l->bounds(), r)) walkedLinks.push_back(l.get());
            EXPECT_EQ(links, walkedLinks) << when;
        }
    };
    check("selected");
    for (int step = 0; step < 12; ++step) set->moveBy(step < 8 ? 45 : -30, 20);
    check("dragged");
    const auto leaving = set->kivObjects()[3];
    set->removeObject(leaving);
    set->addObject(s.objects[0]);
    const auto outside = std::find_if(s.links.begin(), s.links.end(), [&](const auto& l) { return !set->hasLink(l.get()); });
    ASSERT_NE(outside, s.links.end());
    d.deleteLink(*outside);
    d.addObject(makeRecord<kivProcess>("New", Rect{900, 900, 200, 150}), true);
    check("edited");
    // A member the diagram does not hold: the set cannot answer through its indexes.
    set->addObject(makeRecord<kivProcess>("Stray", Rect{100, 100, 120, 80}));
    std::vector<kivObject*> objects;
    std::vector<kivLink*> links;
    EXPECT_FALSE(set->near(Rect{0, 0, 3000, 3000}, objects, links));
    EXPECT_FALSE(kivObjectSet::setFor(nullptr)->near(Rect{0, 0, 10, 10}, objects, links));
}

}  // namespace
