// The keyed archive of a diagram: the whole tree below it, transient on decoding, cached unless
// a cloud store decodes it, and stored as fresh rows once placed; moving objects between
// diagrams.
#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_map>

#include "core/kivAssignment.h"
#include "core/kivDiagramLayer.h"
#include "core/kivDiagramm.h"
#include "core/kivDiagrammStore.h"
#include "core/kivLink.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"

using coretest::CoreTest;
using coretest::scalar;

namespace {

// The match is by shared pointer, not by id or name, so a decoded copy and its source count as two
// different entries.
bool cached(const std::shared_ptr<kivDiagramm>& d) {
    const auto& cache = kivDiagramm::diagrammCache();
    return std::find(cache.begin(), cache.end(), d) != cache.end();
}

// The upcast to Coding is what lets an ArchiveValue hold the diagram. The archiver then walks the
// tree from there, and a null delegate is passed on as it is.
std::vector<uint8_t> archive(const std::shared_ptr<kivDiagramm>& d, platform::CoderDelegate* delegate = nullptr) {
    return platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::static_pointer_cast<platform::Coding>(d)),
                                                 delegate);
}

// Each test calls build() first, except the large-diagram one, which makes its own tree and
// borrows only the sub member. The members stay null until then.
class DiagramArchive : public CoreTest {
protected:
    // Root: A (drilling down into Sub with C) linked to B, one layer; saved twice so every row
    // carries its GUID.
    void build(bool withLayer = true) {
        root = modeltest::diagram("Root");
        a = modeltest::add(root, 100, "A");
        b = modeltest::add(root, 200, "B", {242, 72, 130, 90});
        link = modeltest::connect(root, a, b);
        link->add(LinkPointStart, {172, 112});
        // The end point lies on B's left edge: x is 242, and 112 falls between B's top at 72 and
        // its bottom at 162.
        link->add(LinkPointEnd, {242, 112});
        // Sub becomes A's drill-down, so an archive of Root has to follow A to reach Sub and C.
        sub = modeltest::nest(a);
        c = modeltest::add(sub, 100, "C");
        auto assignment = kivAssignment::create();
        assignment->setResourceID(7);
        assignment->setUnits(50);
        b->addAssignment(assignment);
        // Tests that pass false get an archive with no layers, which the cloud store test relies
        // on at its end. The layer is attached before the saves below so that its rows are written
        // with the rest.
        if (withLayer) {
            auto layer = kivDiagramLayer::create();
            layer->setName(std::string("Top"));
            root->loadObjectLink(layer);
        }
        root->hierarchySave();
        root->hierarchySetFlag(0);
        root->hierarchySave();
    }
    std::shared_ptr<kivDiagramm> root, sub;
    std::shared_ptr<kivObject> a, b, c;
    std::shared_ptr<kivLink> link;
};

// Compares a decoded tree with the one it came from while the original is still alive and cached.
// It shows that decoding builds separate instances instead of handing back the cached ones.
TEST_F(DiagramArchive, DecodedTreeIsTransientWithTemporaryIDs) {
    build();
    auto back = kivDiagramm::unarchiveDiagramm(archive(root));
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, root);
    EXPECT_TRUE(back->isTransientObject());
    // The temporary mark matters because the copy shares the cache with the original: a look-up by
    // id skips diagrams that carry it, so the copy can't be returned in place of a stored diagram.
    EXPECT_TRUE(back->isTemporaryID());
    EXPECT_TRUE(back->isNeedSave());
    EXPECT_TRUE(back->isTOCNeedBuffer());
    EXPECT_TRUE(cached(back));
    ASSERT_EQ(back->kivObjects().size(), 2u);
    // List order survives the archive, so the first place is A and the second is B; the checks
    // below depend on that.
    auto ba = back->kivObjects()[0], bb = back->kivObjects()[1];
    EXPECT_EQ(ba->name(), "A");
    EXPECT_EQ(ba->diagramm(), back);
    EXPECT_TRUE(ba->isTemporaryID());
    EXPECT_TRUE(ba->isTransientObject());
    ASSERT_EQ(back->kivLinks().size(), 1u);
    // The ends must be the decoded A and B. A link that still pointed at the original objects
    // would fail here.
    EXPECT_EQ(back->kivLinks()[0]->from(), ba);
    EXPECT_EQ(back->kivLinks()[0]->to(), bb);
    EXPECT_EQ(back->kivLinks()[0]->count(), 2);
    ASSERT_TRUE(bb->assignments());
    EXPECT_EQ(bb->assignments()->front()->resourceID(), 7u);
    EXPECT_EQ(bb->assignments()->front()->units(), 50);
    ASSERT_TRUE(back->kivLayers());
    EXPECT_EQ(back->kivLayers()->front()->name(), "Top");
    EXPECT_EQ(back->kivLayers()->front()->object(), back);
    auto bsub = ba->drillDown();
    ASSERT_NE(bsub, nullptr);
    EXPECT_NE(bsub, sub);
    // The way back up is rebuilt too: the decoded drill-down names the decoded A as its parent.
    EXPECT_EQ(bsub->parent(), ba);
    ASSERT_EQ(bsub->kivObjects().size(), 1u);
    EXPECT_EQ(bsub->kivObjects()[0]->name(), "C");

    // Nothing of it is written while it is transient.
    const auto rows = scalar(db(), "SELECT count(*) FROM kiv_object");
    // Saving is tried on the diagram and on a member, since each has its own save and both must
    // respect the transient flag.
    back->save();
    ba->save();
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object"), rows);
}

TEST_F(DiagramArchive, SavingADecodedTreeWritesItsLinks) {
    build(false);
    auto back = kivDiagramm::unarchiveDiagramm(archive(root));
    ASSERT_NE(back, nullptr);
    // A plain save of a decoded tree writes nothing, as the first test shows. Here the tree is
    // linked and its temporary id cleared first, and only then does hierarchySave store it under
    // an id of its own.
    back->hierarchyLinkObject(back);
    back->clearID();
    back->hierarchySave();
    EXPECT_NE(back->kivID(), 0u);
    // Filtering by the new diagram's id keeps the row of Root's own link out of the count.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_link WHERE diagramm_id=" + std::to_string(back->kivID())), 1);
    // A cleared flag shows that the save reached the link itself and not just the diagram and its
    // objects.
    EXPECT_FALSE(back->kivLinks()[0]->isNeedSave());
}

TEST_F(DiagramArchive, CloudStoresKeepDecodedDiagramsOutOfTheCache) {
    build(false);
    // Each mode gets its own store and its own decoded copy, so a result can't carry over from the
    // pass before.
    for (int32_t mode : {1, 2}) {
        kivDiagrammStore store;
        store.setSyncMode(mode);
        auto back = kivDiagramm::unarchiveDiagramm(archive(root), &store);
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(cached(back)) << mode;
    }
    // No sync mode is set on this store, and its default leaves the decoded diagram in the cache.
    kivDiagrammStore file;
    auto back = kivDiagramm::unarchiveDiagramm(archive(root), &file);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(cached(back));
    EXPECT_FALSE(back->kivLayers());  // archived without the layers key
}

// Follows an archive from raw bytes on an object to stored rows and back. The original stays in
// the database throughout, so the copy must get new ids and its rows must add to the existing
// ones.
TEST_F(DiagramArchive, PlacedTreeIsSavedAsFreshRowsWithTheSameContent) {
    build();
    // The count is 5 here: Root, A, B, Sub and C. Objects and diagrams share this table, so the
    // total expected below is 5 + 2 + 5 = 12.
    const auto rows = *scalar(db(), "SELECT count(*) FROM kiv_object");
    auto holder = modeltest::diagram("Holder");
    holder->save();
    auto place = kivObject::kivObjectByType(100);
    place->setName(std::string("Place"));
    // The object carries only the archive bytes at this point. They are set before it joins the
    // saved holder, and the tree is decoded and stored by the time drillDown() has returned.
    place->setDrillDownData(archive(root));
    holder->addObject(place);

    auto placed = place->drillDown();
    ASSERT_NE(placed, nullptr);
    EXPECT_FALSE(placed->isTransientObject());
    EXPECT_FALSE(placed->isTemporaryID());
    EXPECT_NE(placed->kivID(), 0u);
    // The archive carries Root's identity, but reusing its id would make the copy overwrite Root's
    // row.
    EXPECT_NE(placed->kivID(), root->kivID());
    EXPECT_EQ(placed->parent(), place);
    // Holder, Place, then the copy of Root, A, B, Sub and C.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object"), rows + 2 + rows);
    auto pa = placed->kivObjects()[0], pb = placed->kivObjects()[1];
    EXPECT_NE(pa->kivID(), a->kivID());
    EXPECT_EQ(pa->kivRefGUID(), a->kivGUID());  // the copy remembers where it came from
    // Both ends are matched against the copy's ids, so a link row that still named the original A
    // or B would not be counted.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_link WHERE from_id=" + std::to_string(pa->kivID()) +
                               " AND to_id=" + std::to_string(pb->kivID())),
              1);
    auto psub = pa->drillDown();
    ASSERT_NE(psub, nullptr);
    // Sub's copy is found by its own new id and holds one member, C, which shows that the storing
    // goes below the first level.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object WHERE diagramm_id=" + std::to_string(psub->kivID())), 1);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE ol_object_id=" + std::to_string(placed->kivID())),
              1);  // its layer
    // The link type narrows the count to assignments, as this table holds the layer's row as well.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=1 AND ol_object_id=" +
                               std::to_string(pb->kivID())),
              1);  // B's assignment

    // The stored copy loads back with the same content.
    const uint64_t placedID = placed->kivID();
    // With the cache emptied, loadByID has to read the rows. Otherwise it would answer with the
    // instance already in memory and prove nothing about what was stored.
    kivDiagramm::releaseDiagramms();
    auto loaded = kivDiagramm::loadByID(placedID);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->kivObjects().size(), 2u);
    EXPECT_EQ(loaded->kivObjects()[0]->name(), "A");
    EXPECT_EQ(loaded->kivLinks().size(), 1u);
    ASSERT_TRUE(loaded->kivLayers());
    EXPECT_EQ(loaded->kivLayers()->front()->name(), "Top");
    ASSERT_NE(loaded->kivObjects()[0]->drillDown(), nullptr);
    EXPECT_EQ(loaded->kivObjects()[0]->drillDown()->kivObjects()[0]->name(), "C");
}

// Bad input must end in a null result, not in a partly built diagram. The cases are empty data,
// data cut in half, scattered changed bytes and a valid archive of the wrong kind.
TEST_F(DiagramArchive, DamagedOrForeignArchivesGiveNothing) {
    build(false);
    auto data = archive(root);
    EXPECT_EQ(kivDiagramm::unarchiveDiagramm({}), nullptr);
    auto cut = data;
    cut.resize(cut.size() / 2);
    EXPECT_EQ(kivDiagramm::unarchiveDiagramm(cut), nullptr);
    auto flipped = data;
    // The first eight bytes stay intact and then every seventh is changed: 8, 15, 22 and so on.
    // What the decoder makes of this isn't fixed, so no result is checked.
    for (size_t i = 8; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
    (void)kivDiagramm::unarchiveDiagramm(flipped);  // no crash, whatever it reads
    // This archive is well formed, but its top entry is an object and not a diagram, so decoding
    // has to check the type as well as the format.
    auto object = platform::KeyedArchiver::archivedData(
        platform::ArchiveValue(std::static_pointer_cast<platform::Coding>(kivObject::kivObjectByType(100))));
    EXPECT_EQ(kivDiagramm::unarchiveDiagramm(object), nullptr);
}

// A diagram of thousands of members decodes whole, its links filed at their ends in list
// order (a link to its own object, one whose end is not a member), and records held past it
// outlive it, the drill-down's records too.
TEST_F(DiagramArchive, LargeDiagramDecodesWholeAndHeldRecordsOutliveIt) {
    const int members = 2500;
    auto big = kivDiagramm::diagrammWithName("Large", platform::Rect{0, 0, 20000, 20000});
    std::vector<std::shared_ptr<kivObject>> made;
    for (int i = 0; i < members; ++i) {
        // A grid of 60 columns: member 61 falls in column 1 of row 1, at x 200 and y 150. Steps of
        // 200 by 150 around boxes of 150 by 100 keep the members from overlapping.
        const platform::Rect r{static_cast<double>(i % 60) * 200, static_cast<double>(i / 60) * 150, 150, 100};
        auto o = modeltest::add(big, i % 7 == 0 ? 200 : 100, "P" + std::to_string(i), r);
        // Ids are set by hand and run from 1000 to 3499, clear of the drill-down's, which start at
        // 900000.
        o->setKivID(static_cast<uint64_t>(1000 + i));
        if (i % 13 == 0) o->setDescription(std::string(200, 'd') + std::to_string(i));
        made.push_back(o);
    }
    for (int i = 0; i + 1 < members; ++i) {
        // Member 0 links to 3, and member 400 to 2803 % 2500 = 303. No member meets itself here,
        // because 6i + 3 is odd and can't be a multiple of 2500; the link to itself is therefore
        // added after the loop.
        auto link = modeltest::connect(big, made[i], made[(i * 7 + 3) % members]);
        // Routes vary in length: 19 points for every fiftieth link, otherwise 0, 1 or 2. Link 1
        // gets a single point, which the count at the end of the test builds on.
        for (int k = 0; k < (i % 50 == 0 ? 19 : i % 3); ++k)
            link->add(k == 0 ? LinkPointStart : LinkPointHorizontal, platform::Point{i * 1.5 + k, k * 0.25});
    }
    modeltest::connect(big, made[5], made[5]);
    // Creates the drill-down under member 1 and its first object in one go. "Elsewhere" therefore
    // takes place 0 in sub, and S0 follows at place 1.
    auto dangling = kivLink::createWithFrom(made[9], modeltest::add(sub = modeltest::nest(made[1]), 100, "Elsewhere"));
    // Added last, so that back() on the decoded list finds it again.
    big->addLink(dangling);
    for (int i = 0; i < members; ++i) modeltest::add(sub, 100, "S" + std::to_string(i))->setKivID(900000 + i);

    auto back = kivDiagramm::unarchiveDiagramm(archive(big));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->kivObjects().size(), made.size());
    ASSERT_EQ(back->kivLinks().size(), big->kivLinks().size());
    EXPECT_EQ(back->verifyIndexes(), "");
    // Each member's links in and out, by the places of their other ends, in list order.
    auto endsOf = [](const kivDiagramm& d) {
        std::unordered_map<const kivObject*, long> place;
        for (size_t i = 0; i < d.kivObjects().size(); ++i) place[d.kivObjects()[i].get()] = static_cast<long>(i);
        // A null end and an end outside the diagram both give -1. That lets the dangling link
        // compare equal, although its far end is an object in the source and null in the decoded
        // copy.
        auto at = [&](const std::shared_ptr<kivObject>& o) { return o && place.count(o.get()) ? place[o.get()] : -1L; };
        std::vector<std::vector<long>> out;
        for (const auto& o : d.kivObjects()) {
            std::vector<long> ends;
            for (const auto& l : d.linksFrom(o.get())) ends.push_back(at(l->to()));
            // Marks where outgoing links stop and incoming ones begin. Places start at 0 and a
            // missing end is -1, so -2 can't be mistaken for either.
            ends.push_back(-2);
            for (const auto& l : d.linksTo(o.get())) ends.push_back(at(l->from()));
            out.push_back(std::move(ends));
        }
        return out;
    };
    EXPECT_EQ(endsOf(*back), endsOf(*big));
    // A stride of 97 shares no factor with 7 or 13, so the sample mixes both types and members
    // with and without a description.
    for (int i = 0; i < members; i += 97) {
        const auto& o = back->kivObjects()[i];
        EXPECT_EQ(o->name(), made[i]->name());
        EXPECT_EQ(o->kivType(), made[i]->kivType());
        EXPECT_EQ(o->description(), made[i]->description());
        EXPECT_EQ(o->rect(), made[i]->rect());
    }
    // Steps of 50 pick out the links that were given 19 points, the longest routes in the diagram.
    for (size_t i = 0; i < big->kivLinks().size(); i += 50) {
        const auto& was = *big->kivLinks()[i];
        const auto& now = *back->kivLinks()[i];
        // This must stop the test on a mismatch, because the comparison below reads as many points
        // from the decoded link as the source has.
        ASSERT_EQ(now.count(), was.count()) << i;
        EXPECT_TRUE(std::equal(was.points(), was.points() + was.count(), now.points())) << i;
    }
    EXPECT_EQ(back->kivLinks().back()->to(), nullptr);  // its end is not a member
    auto backSub = back->kivObjects()[1]->drillDown();
    ASSERT_NE(backSub, nullptr);
    EXPECT_EQ(backSub->kivObjects().size(), sub->kivObjects().size());

    // Records held past the diagram: a member, a drill-down member, and a link whose route
    // keeps growing.
    std::shared_ptr<kivObject> held = back->kivObjects()[members / 2], heldSub = backSub->kivObjects()[members / 3];
    std::shared_ptr<kivLink> heldLink = back->kivLinks()[1];
    const std::shared_ptr<kivObject> gone = back->kivObjects()[3];
    back->removeObject(gone);  // an edit first: a member leaves at once
    // The local references and the cache entries all go, leaving the held records as the only
    // users of what was decoded. Their data must not depend on the diagram still being there.
    backSub.reset();
    kivDiagramm::removeDiagramm(back);
    back.reset();
    kivDiagramm::releaseDiagramms();
    EXPECT_EQ(held->name(), made[members / 2]->name());
    // Place 2500 / 3 = 833 holds S832, one less than the index, because "Elsewhere" comes first in
    // the drill-down.
    EXPECT_EQ(heldSub->name(), "S" + std::to_string(members / 3 - 1));
    for (int k = 0; k < 40; ++k) heldLink->add(LinkPointHorizontal, platform::Point{static_cast<double>(k), 1});
    // The one decoded point plus 40 new ones. The last, with k = 39, is therefore at index 40.
    EXPECT_EQ(heldLink->count(), 41);
    EXPECT_EQ(heldLink->points()[40].point, (platform::Point{39, 1}));
}

TEST_F(DiagramArchive, MovingAnObjectDropsItsLinks) {
    build(false);
    auto target = modeltest::diagram("Target");
    target->save();
    // The id is noted before the move, since the row is looked up after the link has gone.
    const uint64_t linkID = link->kivID();
    ASSERT_NE(linkID, 0u);
    // C belongs to Sub, so Root refuses by doing nothing: membership is checked directly and not
    // through drill-downs.
    root->move(c, target);  // not one of root's objects
    EXPECT_EQ(c->diagramm(), sub);

    root->move(a, target);
    EXPECT_EQ(a->diagramm(), target);
    EXPECT_EQ(std::count(root->kivObjects().begin(), root->kivObjects().end(), a), 0);
    // The link goes although its other end, B, stays in Root, because a diagram's links are
    // dropped as soon as one end leaves.
    EXPECT_TRUE(root->kivLinks().empty());
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_link WHERE link_id=" + std::to_string(linkID)), 0);
    // The move writes A's row at once; no save is called in between.
    EXPECT_EQ(scalar(db(), "SELECT diagramm_id FROM kiv_object WHERE object_id=" + std::to_string(a->kivID())),
              static_cast<int64_t>(target->kivID()));
    EXPECT_EQ(a->rect().x, 62);
    EXPECT_EQ(a->rect().y, 92);

    // Without a target the object goes to the application's root diagram.
    delegate->setRootDiagramm(root);
    target->move(a, nullptr);
    EXPECT_EQ(a->diagramm(), root);
    EXPECT_TRUE(root->kivLinks().empty());  // moving back restores no link
}

}  // namespace
