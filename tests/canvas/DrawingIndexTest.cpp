// The indexes drawing and routing ask instead of scanning the diagram: the members and links
// near a rectangle, kept through moves, new routes, additions and deletions; and routes and
// line jumps found through them equal those a scan of the whole diagram finds.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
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

}  // namespace
