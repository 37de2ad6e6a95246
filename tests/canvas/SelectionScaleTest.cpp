// Selections built and deleted through the diagram's link index give what the walks over every
// link gave: the links a selection takes and their order, and what deleting it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_set>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "tests/core/ModelTestTree.h"

namespace {

struct RandomLinkedDiagram {
    std::shared_ptr<kivDiagramm> d;
    std::vector<std::shared_ptr<kivObject>> objects;
};

// 60 processes and 150 random links (loops and parallel links included).
RandomLinkedDiagram randomLinkedDiagram(uint32_t seed) {
    RandomLinkedDiagram r;
    r.d = modeltest::diagram("Random");
    for (int i = 0; i < 60; ++i) r.objects.push_back(modeltest::add(r.d, ObjectTypeCommonProcess, "P" + std::to_string(i)));
    std::mt19937 rng(seed);
    for (int i = 0; i < 150; ++i)
        modeltest::connect(r.d, r.objects[rng() % r.objects.size()], r.objects[rng() % r.objects.size()]);
    return r;
}

// A random third of the objects, in random order.
std::vector<std::shared_ptr<kivObject>> randomPick(const RandomLinkedDiagram& r, uint32_t seed) {
    auto picked = r.objects;
    std::shuffle(picked.begin(), picked.end(), std::mt19937(seed));
    picked.resize(picked.size() / 3);
    return picked;
}

TEST(SelectionScale, ASelectionTakesTheLinksBetweenItsMembersInJoiningOrder) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        auto r = randomLinkedDiagram(seed);
        auto set = kivObjectSet::setFor(r.d);
        kivObjectSet::LinkList expected;
        std::unordered_set<const kivObject*> members;
        for (const auto& o : randomPick(r, seed)) {
            set->addObject(o);
            members.insert(o.get());
            // The walk over every link of the diagram, as a selection used to take them.
            for (const auto& l : r.d->kivLinks()) {
                const bool joins = (l->from() == o && members.count(l->to().get())) ||
                                   (l->to() == o && members.count(l->from().get()));
                if (joins && std::find(expected.begin(), expected.end(), l) == expected.end()) expected.push_back(l);
            }
        }
        EXPECT_EQ(set->kivLinks(), expected);
    }
}

TEST(SelectionScale, DeletingASelectionLeavesWhatDeletingItsObjectsOneByOneLeaves) {
    // A third of the objects: the lists are filtered whole. Two objects, with the index of
    // places: the leaving members and links are found by their places.
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        auto bySet = randomLinkedDiagram(seed), byOne = randomLinkedDiagram(seed);
        const bool few = seed % 2 == 0;
        if (few) bySet.d->placementGrid();
        auto pick = [&](const RandomLinkedDiagram& r) {
            auto picked = randomPick(r, seed);
            if (few) picked.resize(2);
            return picked;
        };
        kivObjectSet set(pick(bySet), {});
        set.setDiagramm(bySet.d);
        bySet.d->removeObjectSet(set);
        for (const auto& o : pick(byOne)) byOne.d->deleteObject(o);
        auto names = [](const auto& list) {
            std::vector<std::string> out;
            for (const auto& o : list) out.push_back(o->name().value_or(""));
            return out;
        };
        auto ends = [&](const kivDiagramm& d) {
            std::vector<std::string> out;
            for (const auto& l : d.kivLinks()) out.push_back(*l->from()->name() + ">" + *l->to()->name());
            return out;
        };
        EXPECT_EQ(names(bySet.d->kivObjects()), names(byOne.d->kivObjects()));
        EXPECT_EQ(ends(*bySet.d), ends(*byOne.d));
    }
}

}  // namespace

// The bounds a selection keeps while objects join it (one by one, or many at once through a
// selection frame) are those a walk over the whole set gives, also after a member moved
// between two additions.
TEST(SelectionScale, BoundsKeptWhileAddingAreThoseOfAWalkOverTheSet) {
    auto walked = [](const kivObjectSet& set) { return kivObjectSet(set.kivObjects(), set.kivLinks()).bounds(); };
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        auto r = randomLinkedDiagram(seed);
        std::mt19937 rng(seed);
        // Odd coordinates, so that the single-precision edges round.
        for (const auto& o : r.objects)
            o->setRect({20 + (rng() % 3000) * 0.37, 60 + (rng() % 2000) * 0.53, 100 + rng() % 60 * 1.1, 80 + rng() % 40 * 0.9});
        for (const auto& l : r.d->kivLinks()) l->resetLink();

        auto set = kivObjectSet::setFor(r.d);
        auto picked = randomPick(r, seed);
        for (size_t i = 0; i < picked.size(); ++i) {
            set->addObject(picked[i]);
            ASSERT_EQ(set->bounds(), walked(*set)) << "after adding " << i;
            if (i == picked.size() / 2) picked[0]->setRect(picked[0]->rect().offset(4000.3, 3000.7));
        }

        auto framed = kivObjectSet::setFor(r.d);
        framed->setSelectFrame({300, 200, 700.5, 600.25});
        ASSERT_FALSE(framed->isEmpty());
        EXPECT_EQ(framed->bounds(), walked(*framed));
    }
}
