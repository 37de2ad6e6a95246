// The answers that a diagram now gives from its indexes (links by their ends, members by id
// and GUID, the cache by id) must stay those of a walk over its lists through every way the
// lists and the keys change.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObjectSet.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "tests/core/ModelTestTree.h"

namespace {

using LinkList = kivDiagramm::LinkList;

// What a walk over kivLinks gives: the links whose end is the object, in list order.
LinkList scan(const kivDiagramm& d, const kivObject* o, bool outgoing) {
    LinkList out;
    for (const auto& l : d.kivLinks())
        if ((outgoing ? l->from() : l->to()).get() == o) out.push_back(l);
    return out;
}

// Every member's index lists agree with the walk.
::testing::AssertionResult indexMatchesLinks(const kivDiagramm& d) {
    std::vector<const kivObject*> ends;
    for (const auto& o : d.kivObjects()) ends.push_back(o.get());
    for (const auto& l : d.kivLinks())
        for (const auto* e : {l->from().get(), l->to().get()}) ends.push_back(e);
    for (const kivObject* o : ends) {
        if (!o) continue;
        if (d.linksFrom(o) != scan(d, o, true)) return ::testing::AssertionFailure() << "links from " << o->name().value_or("?");
        if (d.linksTo(o) != scan(d, o, false)) return ::testing::AssertionFailure() << "links to " << o->name().value_or("?");
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(DiagramIndex, LinkEndsFollowEveryChangeInListOrder) {
    auto d = modeltest::diagram("D");
    auto a = modeltest::add(d, 100, "A");
    auto b = modeltest::add(d, 100, "B");
    auto c = modeltest::add(d, 100, "C");
    auto ab = modeltest::connect(d, a, b);
    auto bc = modeltest::connect(d, b, c);
    auto ac = modeltest::connect(d, a, c);
    auto aa = modeltest::connect(d, a, a);  // a loop is listed at both ends
    EXPECT_TRUE(indexMatchesLinks(*d));
    EXPECT_EQ(a->outputsFull(), (LinkList{ab, ac, aa}));

    // An end moved to another object: the link takes its place by list order there.
    ab->setTo(c);
    EXPECT_EQ(d->linksTo(c.get()), (LinkList{ab, bc, ac}));
    EXPECT_TRUE(indexMatchesLinks(*d));
    bc->setFrom(a);
    EXPECT_EQ(a->outputsFull(), (LinkList{ab, bc, ac, aa}));
    EXPECT_TRUE(indexMatchesLinks(*d));

    // Replacing an object moves both ends of its links to the new one.
    auto n = kivObject::kivObjectByType(100);
    n->setName("N");
    d->replaceObject(a, n);
    EXPECT_TRUE(a->outputsFull().empty());
    EXPECT_EQ(n->outputsFull(), (LinkList{ab, bc, ac, aa}));
    EXPECT_EQ(n->inputsFull(), (LinkList{aa}));
    EXPECT_TRUE(indexMatchesLinks(*d));

    // Deleting an object deletes the links at it, and none stays indexed.
    d->deleteObject(n);
    EXPECT_TRUE(d->kivLinks().empty());
    EXPECT_TRUE(d->linksFrom(n.get()).empty());
    EXPECT_TRUE(d->linksTo(c.get()).empty());

    // A link that left the diagram no longer moves its index when its ends change.
    auto cb = modeltest::connect(d, c, b);
    d->deleteLink(cb);
    cb->setFrom(b);
    EXPECT_TRUE(d->linksFrom(b.get()).empty());
    EXPECT_TRUE(indexMatchesLinks(*d));
}

// Deleting a selection rewrites the lists once: what stays keeps its order, no link at a
// deleted member stays listed or indexed, and the look-ups forget the deleted members.
TEST(DiagramIndex, DeletingASelectionKeepsTheRestInOrder) {
    auto d = modeltest::diagram("D");
    std::vector<std::shared_ptr<kivObject>> o;
    for (const char* name : {"A", "B", "C", "D", "E"}) o.push_back(modeltest::add(d, 100, name));
    modeltest::connect(d, o[0], o[1]);
    modeltest::connect(d, o[1], o[2]);
    modeltest::connect(d, o[2], o[3]);
    modeltest::connect(d, o[3], o[4]);
    auto ea = modeltest::connect(d, o[4], o[0]);
    modeltest::connect(d, o[1], o[1]);
    for (size_t i = 0; i < o.size(); ++i) o[i]->setKivID(i + 1);
    ASSERT_EQ(d->objectByID(2), o[1]);

    kivObjectSet selection({o[1], o[3]}, {});
    selection.setDiagramm(d);
    d->removeObjectSet(selection);
    EXPECT_EQ(d->kivObjects(), (kivDiagramm::ObjectList{o[0], o[2], o[4]}));
    EXPECT_EQ(d->kivLinks(), (LinkList{ea}));
    EXPECT_TRUE(indexMatchesLinks(*d));
    EXPECT_TRUE(d->linksFrom(o[1].get()).empty());
    EXPECT_TRUE(d->linksTo(o[3].get()).empty());
    EXPECT_EQ(d->objectByID(2), nullptr);
    EXPECT_EQ(d->objectByID(3), o[2]);
}

// Removing one member or link takes it from its one place (searched from the end); a member
// or link listed twice leaves with every copy, with the placement grid built or not.
TEST(DiagramIndex, RemovingOneKeepsTheOrderAndTakesEveryCopy) {
    for (bool withGrid : {false, true}) {
        SCOPED_TRACE(withGrid ? "with the placement grid" : "without it");
        auto d = modeltest::diagram("D");
        std::vector<std::shared_ptr<kivObject>> o;
        for (const char* name : {"A", "B", "C", "D"}) o.push_back(modeltest::add(d, 100, name));
        auto ab = modeltest::connect(d, o[0], o[1]);
        auto bc = modeltest::connect(d, o[1], o[2]);
        auto cd = modeltest::connect(d, o[2], o[3]);
        if (withGrid) d->placementGrid();

        d->removeObject(o[1]);
        EXPECT_EQ(d->kivObjects(), (kivDiagramm::ObjectList{o[0], o[2], o[3]}));
        EXPECT_EQ(d->kivLinks(), (LinkList{cd}));
        EXPECT_TRUE(indexMatchesLinks(*d));
        d->removeObject(o[1]);  // no longer a member: nothing changes
        EXPECT_EQ(d->kivObjects().size(), 3u);

        // Listed twice: both copies go, the others keep their order.
        d->addObject(o[0], true);
        d->addLink(cd);
        d->removeObject(o[0]);
        EXPECT_EQ(d->kivObjects(), (kivDiagramm::ObjectList{o[2], o[3]}));
        d->deleteLink(cd);
        EXPECT_TRUE(d->kivLinks().empty());
        EXPECT_TRUE(indexMatchesLinks(*d));
        (void)ab;
        (void)bc;
    }
}

TEST(DiagramIndex, CopiesAndDecodedDiagramsIndexTheirOwnLinks) {
    auto d = modeltest::diagram("D");
    auto a = modeltest::add(d, 100, "A");
    auto b = modeltest::add(d, 100, "B");
    a->setKivID(11);
    b->setKivID(12);
    auto l1 = modeltest::connect(d, a, b);
    auto l2 = modeltest::connect(d, b, a);
    for (const auto& l : {l1, l2}) {
        l->setKivFromID(l->from()->kivID());
        l->setKivToID(l->to()->kivID());
    }

    auto copy = d->copyDiagramm();
    ASSERT_EQ(copy->kivObjects().size(), 2u);
    const auto& ca = copy->kivObjects()[0];
    EXPECT_EQ(ca->outputsFull().size(), 1u);
    EXPECT_NE(ca->outputsFull()[0], l1);
    EXPECT_EQ(ca->outputsFull()[0]->to(), copy->kivObjects()[1]);
    EXPECT_TRUE(indexMatchesLinks(*copy));
    EXPECT_EQ(a->outputsFull(), (LinkList{l1}));  // the original is untouched
    EXPECT_TRUE(indexMatchesLinks(*d));

    auto data = platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::static_pointer_cast<platform::Coding>(d)));
    auto back = kivDiagramm::unarchiveDiagramm(data);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->kivObjects().size(), 2u);
    EXPECT_EQ(back->kivObjects()[0]->outputsFull().size(), 1u);
    EXPECT_EQ(back->kivObjects()[0]->inputsFull().size(), 1u);
    EXPECT_TRUE(indexMatchesLinks(*back));
}

TEST(DiagramIndex, LookupsFollowIdsAndGuidsAsTheyChange) {
    auto d = modeltest::diagram("D");
    auto a = modeltest::add(d, 100, "A");
    auto b = modeltest::add(d, 100, "B");
    // Both unsaved: 0 finds the first.
    EXPECT_EQ(d->objectByID(0), a);
    a->setKivID(5);
    EXPECT_EQ(d->objectByID(5), a);
    EXPECT_EQ(d->objectByID(0), b);
    b->setKivGUID(std::string("G-b"));
    EXPECT_EQ(d->objectByGUID("G-b"), b);
    b->setKivGUID(std::string("G-b2"));
    EXPECT_EQ(d->objectByGUID("G-b"), nullptr);
    EXPECT_EQ(d->objectByGUID("G-b2"), b);

    // Added while the look-ups are built; removed ones are no longer found.
    auto c = modeltest::add(d, 100, "C");
    c->setKivID(7);
    EXPECT_EQ(d->objectByID(7), c);
    EXPECT_EQ(d->objectByID(0), b);
    d->removeObject(b);
    EXPECT_EQ(d->objectByGUID("G-b2"), nullptr);
    EXPECT_EQ(d->objectByID(0), nullptr);
    // The first member with an id wins, as a walk would find it.
    auto twin = modeltest::add(d, 100, "twin");
    twin->setKivID(5);
    EXPECT_EQ(d->objectByID(5), a);
    d->removeObject(a);
    EXPECT_EQ(d->objectByID(5), twin);

    // Relinking by GUID goes through the same look-up.
    auto l = kivLink::create();
    l->setFromGUID(std::string("G-c"));
    l->setToGUID(std::string("nowhere"));
    l->setIsNeedLink(true);
    c->setKivGUID(std::string("G-c"));
    d->addLink(l);
    d->relinkLinkByGUID(l);
    EXPECT_EQ(l->from(), c);
    EXPECT_EQ(l->to(), nullptr);
    EXPECT_EQ(c->outputsFull(), (LinkList{l}));
}

TEST(DiagramIndex, CacheFindsDiagramsByTheirCurrentId) {
    auto d = modeltest::diagram("D");
    EXPECT_EQ(kivDiagramm::diagrammFromCacheByID(40), nullptr);  // builds the look-up
    d->setKivID(40);
    EXPECT_EQ(kivDiagramm::diagrammFromCacheByID(40), d);
    auto e = modeltest::diagram("E");
    e->setKivID(41);
    EXPECT_EQ(kivDiagramm::diagrammFromCacheByID(41), e);
    // A temporary id belongs to another database: the next cached diagram with the id answers.
    auto f = modeltest::diagram("F");
    f->setKivID(40);
    d->setIsTemporaryID(true);
    EXPECT_EQ(kivDiagramm::diagrammFromCacheByID(40), f);
    kivDiagramm::removeDiagramm(f);
    EXPECT_EQ(kivDiagramm::diagrammFromCacheByID(40), nullptr);
    kivDiagramm::addDiagrammToCache(f);
    kivDiagramm::addDiagrammToCache(f);
    auto& cache = kivDiagramm::diagrammCache();
    EXPECT_EQ(std::count(cache.begin(), cache.end(), f), 1);
    EXPECT_EQ(kivDiagramm::diagrammFromCacheByID(40), f);
}

// A list a caller holds stays in place while the lists of other objects come, go and take
// freed places again; links that join at once are filed as one by one, a link listed twice
// at its first place only.
TEST(DiagramIndex, HeldEndListsStayPutAndLinksJoinAtOnce) {
    auto d = modeltest::diagram("D");
    auto a = modeltest::add(d, 100, "A");
    auto b = modeltest::add(d, 100, "B");
    auto c = modeltest::add(d, 100, "C");
    auto ab = modeltest::connect(d, a, b);
    const LinkList& fromA = d->linksFrom(a.get());
    // More objects with links than one block of places holds; some leave, others come after.
    std::vector<std::shared_ptr<kivObject>> more;
    for (int i = 0; i < 1200; ++i) more.push_back(modeltest::add(d, 100, "M" + std::to_string(i)));
    for (size_t i = 0; i + 1 < more.size(); i += 2) modeltest::connect(d, more[i], more[i + 1]);
    for (size_t i = 0; i < more.size(); i += 8) d->deleteObject(more[i]);
    for (size_t i = 3; i < more.size(); i += 8) modeltest::connect(d, more[i], c);
    EXPECT_EQ(&fromA, &d->linksFrom(a.get()));
    EXPECT_EQ(fromA, (LinkList{ab}));
    EXPECT_TRUE(indexMatchesLinks(*d));
    EXPECT_EQ(d->verifyIndexes(), "");

    auto ca = kivLink::createWithFrom(c, a);
    auto aa = kivLink::createWithFrom(a, a);
    d->setKivLinks({ab, ca, nullptr, ca, aa});
    EXPECT_EQ(d->kivLinks(), (LinkList{ab, ca, ca, aa}));
    EXPECT_EQ(d->linksFrom(a.get()), (LinkList{ab, aa}));
    EXPECT_EQ(d->linksTo(a.get()), (LinkList{ca, aa}));
    EXPECT_TRUE(d->linksTo(c.get()).empty());
    EXPECT_EQ(d->verifyIndexes(), "");
}
