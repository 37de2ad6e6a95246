// Pasting without walking the whole diagram gives what the walks gave: the fitted canvas size
// from the kept reach of the members is the one a scan of every object and link gives,
// through every kind of change, and the list numbers a paste gives (and the objects it marks
// changed) are those of numbering the pasted objects one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <unordered_set>
#include <vector>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "objects/kivComment.h"
#include "objects/kivGroup.h"
#include "objects/kivProcess.h"
#include "tests/canvas/RouteCheck.h"

namespace {

using platform::Rect;

class PasteScale : public routecheck::DiagramFixture {
protected:
    // Odd coordinates, so that the single-precision edges round.
    Rect randomRect(std::mt19937& rng, double span) {
        auto u = [&](double hi) { return std::uniform_real_distribution<double>(0, hi)(rng); };
        return {20 + u(span) * 1.013, 60 + u(span) * 0.987, 80 + u(200) * 1.1, 60 + u(150) * 0.9};
    }
    std::shared_ptr<kivLink> link(const std::shared_ptr<kivObject>& a, const std::shared_ptr<kivObject>& b) {
        auto l = kivLink::createWithFrom(a, b);
        l->resetLink();
        d->addLink(l);
        return l;
    }
    // The object (not a group) that reaches farthest right.
    std::shared_ptr<kivObject> farthestRight() {
        std::shared_ptr<kivObject> best;
        for (const auto& o : d->kivObjects())
            if (o->kivType() != ObjectTypeGroup && (!best || o->rect().maxX() > best->rect().maxX())) best = o;
        return best;
    }
};

TEST_F(PasteScale, KeptFitSizeFollowsEveryChangeAsTheScanDoes) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        SetUp();
        std::mt19937 rng(seed);
        std::vector<std::shared_ptr<kivObject>> objects;
        for (int i = 0; i < 80; ++i) objects.push_back(box(randomRect(rng, 2500)));
        std::vector<std::shared_ptr<kivLink>> links;
        for (int i = 0; i < 120; ++i) links.push_back(link(objects[rng() % objects.size()], objects[rng() % objects.size()]));
        auto group = makeRecord<kivGroup>("Group", Rect{300, 300, 500, 400});
        d->addObject(group);
        auto lane = makeRecord<kivGroup>("Lane", Rect{40, 2900, 900, 300});
        lane->setAltCount(kivGroup::ModeHorizontalLane);
        d->addObject(lane);
        auto same = [&](const char* stage) {
            SCOPED_TRACE(stage);
            ASSERT_EQ(d->getfitSize(), d->getfitSizeScan());
        };
        same("built");

        // Moves both ways: the farthest object moving in gives up the reach it had.
        for (int i = 0; i < 20; ++i) objects[rng() % objects.size()]->setRect(randomRect(rng, 4000));
        same("moved out");
        farthestRight()->setRect({100, 100, 90, 70});
        same("farthest moved in");
        group->setRect({3900, 3900, 600, 500});
        same("group moved");

        // Routes set, cleared and made again.
        routecheck::setRoute(*links[0], {{5, 10, 10}, {2, 7000.3, 10}, {9, 7000.3, 6000.7}});
        same("routed far");
        links[0]->setCount(0);
        same("route cleared");
        for (int i = 0; i < 10; ++i) links[rng() % links.size()]->resetLink();
        same("routed again");

        // Leaving members no longer count, even when they move afterwards.
        auto gone = farthestRight();
        d->deleteObject(gone);
        same("farthest deleted");
        gone->setRect({9000, 9000, 100, 80});
        same("deleted object moved");
        auto removed = farthestRight();
        d->removeObject(removed);
        removed->setRect({9500, 9500, 100, 80});
        same("removed object moved");
        d->deleteLink(d->kivLinks().back());
        same("link deleted");

        // A pasted set below everything, then deleted again.
        auto a = makeRecord<kivProcess>("A", Rect{0, 0, 120, 90});
        auto b = makeRecord<kivProcess>("B", Rect{300, 0, 120, 90});
        auto ab = kivLink::createWithFrom(a, b);
        ab->resetLink();
        kivObjectSet set({a, b}, {ab});
        d->addObjectSet(set, platform::Point{1500, 8000});
        same("pasted");
        d->removeObjectSet(set);
        same("paste deleted");

        // Odd rectangles: above and left of the origin, not a number.
        objects[1]->setRect({-500, -400, 100, 80});
        objects[2]->setRect({std::numeric_limits<double>::quiet_NaN(), 10, 100, 80});
        same("odd rectangles");

        // The lists replaced whole.
        d->setKivObjects(kivDiagramm::ObjectList(d->kivObjects().begin(), std::next(d->kivObjects().begin(), 30)));
        same("objects replaced");
        d->setKivLinks(kivDiagramm::LinkList(d->kivLinks().begin(), std::next(d->kivLinks().begin(), 10)));
        same("links replaced");
        objects[3]->setRect({6000, 6000, 100, 80});
        same("moved after replacing");
    }
}

// A diagram of numbered comments and a set of numbered copies to paste, made twice from one
// seed: numbers shared, past the object count, missing and free, as a worked diagram has.
// Comments take no share of the completion, whose check stamps every member it weighs.
struct NumberedPaste {
    std::shared_ptr<kivDiagramm> d;
    std::vector<std::shared_ptr<kivObject>> members, pasted;
    Rect setRect;
};

NumberedPaste numberedPaste(uint32_t seed) {
    NumberedPaste p;
    std::mt19937 rng(seed);
    auto number = [&](int hi) { return rng() % 3 == 0 ? 0 : static_cast<int64_t>(1 + rng() % static_cast<uint32_t>(hi)); };
    p.d = kivDiagramm::diagrammWithName("Numbered", Rect{0, 0, 4000, 4000});
    const int n = 10 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
        auto o = makeRecord<kivComment>("M" + std::to_string(i), Rect{20.0 + (i % 10) * 200, 60.0 + (i / 10) * 200, 120, 90});
        o->setListOrderDirect(number(n + 10));
        p.d->addObject(o, true);
        p.members.push_back(o);
    }
    const int k = 1 + static_cast<int>(rng() % 12);
    // Somewhere over the grid: the number that suits the place varies, or none does.
    const double x = static_cast<double>(rng() % 2400), y = static_cast<double>(rng() % 1400);
    for (int i = 0; i < k; ++i) {
        auto o = makeRecord<kivComment>("P" + std::to_string(i), Rect{x + i * 150, y, 120, 90});
        o->setListOrderDirect(number(n + 10));
        p.pasted.push_back(o);
    }
    p.setRect = kivObjectSet(p.pasted, {}).rect();
    // A number change stamps the object's parameters: the stamp tells which ones changed.
    for (const auto& o : p.members) o->setParmTimestamp(std::nullopt);
    return p;
}

// The numbering of a paste as it was done before: each pasted object numbered by the
// diagram's setListOrder, the taken numbers gathered again after each.
void numberOneByOne(NumberedPaste& p) {
    auto& d = *p.d;
    int64_t order = kivObject::isAutoOrder() ? d.bestListOrderForRect(p.setRect) : 0;
    std::unordered_set<int64_t> taken;
    auto gatherTaken = [&] {
        taken.clear();
        for (const auto& m : d.kivObjects())
            if (m->listOrder() != 0) taken.insert(m->listOrder());
    };
    gatherTaken();
    for (const auto& o : p.pasted) {
        if (o->listOrder() != 0 && taken.count(o->listOrder())) o->setListOrder(0);
        d.addObject(o);
        if (o->listOrder() != 0) taken.insert(o->listOrder());
        if (order != 0) {
            d.setListOrder(order++, o);
            gatherTaken();
        }
        o->setIsNeedSave(true);
    }
}

TEST(PasteNumbers, APasteNumbersAsNumberingOneByOneDid) {
    for (bool autoOrder : {true, false}) {
        kivObject::setUseAutoOrder(autoOrder);
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << (autoOrder ? " auto" : " kept"));
            NumberedPaste kept = numberedPaste(seed), reference = numberedPaste(seed);
            kivObjectSet set(kept.pasted, {});
            set.setDiagramm(kept.d);
            kept.d->addObjectSet(set);
            numberOneByOne(reference);
            auto numbers = [](const kivDiagramm& d) {
                std::vector<int64_t> out;
                for (const auto& o : d.kivObjects()) out.push_back(o->listOrder());
                return out;
            };
            auto changed = [](const NumberedPaste& p) {
                std::vector<bool> out;
                for (const auto& o : p.members) out.push_back(o->parmTimestamp().has_value());
                return out;
            };
            ASSERT_EQ(numbers(*kept.d), numbers(*reference.d));
            ASSERT_EQ(changed(kept), changed(reference));
        }
    }
    kivObject::setUseAutoOrder(true);
}

// The number questions answered from the kept numbered members give what a walk over every
// member gives, through renumbering, reading, leaving and coming back; objects on one spot
// with different numbers make the tie go to the first in the list.
TEST(PasteNumbers, KeptNumberedMembersAnswerAsTheWalk) {
    std::mt19937 rng(11);
    auto d = kivDiagramm::diagrammWithName("D", Rect{0, 0, 4000, 4000});
    std::vector<std::shared_ptr<kivObject>> objects;
    for (int i = 0; i < 120; ++i) {
        // Every third one on the spot of the one before it.
        const int spot = i % 3 == 2 ? i - 1 : i;
        auto o = makeRecord<kivComment>("O", Rect{20.0 + (spot % 12) * 160, 60.0 + (spot / 12) * 150, 120, 90});
        o->setListOrderDirect(rng() % 4 == 0 ? 0 : 1 + rng() % 150);
        d->addObject(o, true);
        objects.push_back(o);
    }
    auto walkedBest = [&](const Rect& rect) {
        const double cx = rect.x + rect.width, cy = rect.y + rect.height;
        const kivObject* best = nullptr;
        double bestDistance = 0;
        for (const auto& o : d->kivObjects()) {
            if (o->listOrder() == 0) continue;
            const double dx = o->rect().x + o->rect().width * 0.5 - cx, dy = o->rect().y + o->rect().height * 0.5 - cy;
            if (dx > 0 || dy > 0) continue;
            if (!best || dx * dx + dy * dy < bestDistance) {
                best = o.get();
                bestDistance = dx * dx + dy * dy;
            }
        }
        return best ? best->listOrder() + 1 : int64_t{-1};
    };
    auto walkedFree = [&] {
        std::vector<int64_t> numbers;
        for (const auto& o : d->kivObjects())
            if (o->listOrder() != 0) numbers.push_back(o->listOrder());
        std::sort(numbers.begin(), numbers.end());
        int64_t k = 1;
        for (int64_t n : numbers) {
            if (n != k) return k;
            ++k;
        }
        return k;
    };
    auto same = [&](const char* stage) {
        SCOPED_TRACE(stage);
        d->setSortedObjects(std::nullopt);
        const int64_t free = walkedFree();
        ASSERT_EQ(d->firstFreeListOrder(), free);
        for (int i = 0; i < 200; ++i) {
            const Rect r{static_cast<double>(rng() % 2200), static_cast<double>(rng() % 1700), 100, 80};
            const int64_t walked = walkedBest(r);
            ASSERT_EQ(d->bestListOrderForRect(r), walked < 0 ? free : walked) << r.x << "," << r.y;
        }
    };
    same("built");
    for (int i = 0; i < 40; ++i) objects[rng() % objects.size()]->setListOrder(rng() % 3 == 0 ? 0 : 1 + rng() % 150);
    for (int i = 0; i < 20; ++i) objects[rng() % objects.size()]->setListOrderDirect(rng() % 3 == 0 ? 0 : 1 + rng() % 150);
    same("renumbered");
    d->setListOrder(5, objects[7]);
    d->fixSortedInListOrder(false);
    same("shifted and fixed");
    std::vector<std::shared_ptr<kivObject>> gone(objects.begin() + 30, objects.begin() + 50);
    kivObjectSet leaving(gone, {});
    leaving.setDiagramm(d);
    d->removeObjectSet(leaving);
    d->deleteObject(objects[60]);
    // Numbered after leaving: not members, not counted.
    for (const auto& o : gone) o->setListOrder(1);
    objects[60]->setListOrder(2);
    same("left and renumbered");
    for (int i = 30; i < 40; ++i) d->addObject(objects[i]);
    same("came back");
    d->setKivObjects(kivDiagramm::ObjectList(objects.begin(), objects.begin() + 20));
    same("replaced");
}

// A member that a paste shifts up and then down again ends on its own number, yet records the
// change, as it did when each step renumbered the objects themselves.
TEST(PasteNumbers, ANumberThatComesBackIsStillStamped) {
    auto d = kivDiagramm::diagrammWithName("D", Rect{0, 0, 3000, 3000});
    auto member = [&](const std::string& name, int64_t number, const Rect& r) {
        auto o = makeRecord<kivComment>(name, r);
        o->setListOrderDirect(number);
        d->addObject(o, true);
        o->setParmTimestamp(std::nullopt);
        return o;
    };
    auto a = member("A", 1, {1200, 60, 120, 90});
    auto y = member("Y", 3, {20, 60, 120, 90});
    auto x = member("X", 4, {1000, 60, 120, 90});
    for (int i = 0; i < 3; ++i) member("Filler", 0, {400.0 + i * 150, 600, 120, 90});
    // Below Y, so the numbers start at 4: the first pasted object pushes X to 5; the second
    // keeps its free 2 until it takes 5, which closes 2 (Y and the first go down, X back
    // to 4).
    auto p1 = makeRecord<kivComment>("P1", Rect{20, 400, 120, 90});
    auto p2 = makeRecord<kivComment>("P2", Rect{170, 400, 120, 90});
    p2->setListOrderDirect(2);
    kivObjectSet set({p1, p2}, {});
    set.setDiagramm(d);
    d->addObjectSet(set);
    auto numbers = [](const std::vector<std::shared_ptr<kivObject>>& list) {
        std::vector<int64_t> out;
        for (const auto& o : list) out.push_back(o->listOrder());
        return out;
    };
    EXPECT_EQ(numbers({a, y, x, p1, p2}), (std::vector<int64_t>{1, 2, 4, 3, 5}));
    EXPECT_FALSE(a->parmTimestamp());
    EXPECT_TRUE(y->parmTimestamp());
    EXPECT_TRUE(x->parmTimestamp());
}

}  // namespace
