// Walks over the object and drill-down tree: flags, finds, identity reset, registry id
// replacement, inheritance and the records a tree uses.
#include <gtest/gtest.h>

#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivLocation.h"
#include "core/kivWorkResource.h"
#include "objects/kivFolder.h"
#include "scheduling/calendars/kivCalendar.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"

using coretest::CoreTest;
using coretest::scalar;

namespace {

// Root holds P and R; P drills down into Inner holding Q and S, linked Q -> S.
struct WalkTree {
    // Members are initialised in the order they are declared, and later ones use earlier ones:
    // inner needs p, and qs needs inner, q and s. Moving a line up would hand an empty pointer to
    // its helper. Each WalkTree builds a tree of its own, so tests share no objects.
    std::shared_ptr<kivDiagramm> root = modeltest::diagram("Root");
    std::shared_ptr<kivObject> p = modeltest::add(root, 100, "P");
    std::shared_ptr<kivObject> r = modeltest::add(root, 200, "R");
    std::shared_ptr<kivDiagramm> inner = modeltest::nest(p);
    std::shared_ptr<kivObject> q = modeltest::add(inner, 100, "Q");
    std::shared_ptr<kivObject> s = modeltest::add(inner, 100, "S");
    std::shared_ptr<kivLink> qs = modeltest::connect(inner, q, s);
    // Both diagrams are listed beside the four plain objects, since a diagram is a kivObject too;
    // the link qs is not in the list.
    std::vector<std::shared_ptr<kivObject>> all() const { return {root, p, r, inner, q, s}; }
};

TEST(Walks, SetFlagSetsOnlyWhatItNamesButRecordsEverywhere) {
    WalkTree t;
    // Cleared first, so that a true isNeedSave after the walk can only come from the walk.
    for (const auto& o : t.all()) o->setIsNeedSave(false);
    t.root->hierarchySetFlag(0x2);
    for (const auto& o : t.all()) {
        EXPECT_FALSE(o->isCompleteBonusFixed()) << *o->name();
        EXPECT_FALSE(o->isSystemObject()) << *o->name();
        EXPECT_TRUE(o->isNeedSave()) << *o->name();
    }
    // 0x81 is two bits, 0x80 and 0x01, and together they turn on both properties that 0x2 left
    // off.
    t.root->hierarchySetFlag(0x81);
    for (const auto& o : t.all()) {
        EXPECT_TRUE(o->isCompleteBonusFixed()) << *o->name();
        EXPECT_TRUE(o->isSystemObject()) << *o->name();
    }
    t.root->hierarchySetFlag(0);  // clears nothing
    EXPECT_TRUE(t.q->isSystemObject());
}

TEST(Walks, FindsReachIntoDrillDowns) {
    WalkTree t;
    t.q->setKivID(17);
    t.inner->setKivID(9);
    EXPECT_EQ(t.root->hierarchyFindObject(17), t.q);
    EXPECT_EQ(t.root->hierarchyFindObject(9), t.inner);
    // 0 is the identifier clearIDFull leaves behind, so it stands for "no row" and must not match
    // an object that has none.
    EXPECT_EQ(t.root->hierarchyFindObject(0), nullptr);
    EXPECT_EQ(t.root->hierarchyFindObject(99), nullptr);
    // The search starts at the object it is called on and goes down only: R has no drill-down, so
    // Q, which hangs under its sibling P, is out of reach.
    EXPECT_EQ(t.r->hierarchyFindObject(17), nullptr);

    auto copy = t.root->copyDiagramm();
    // Takes the original and returns its counterpart in the copied tree. The same question put to
    // the original tree gives null below, because Q is not a copy of itself.
    auto qCopy = copy->hierarchyFindCopy(t.q);
    ASSERT_NE(qCopy, nullptr);
    EXPECT_NE(qCopy, t.q);
    EXPECT_EQ(qCopy->name(), "Q");
    EXPECT_EQ(copy->hierarchyFindCopy(t.root), copy);
    EXPECT_EQ(copy->hierarchyFindCopy(nullptr), nullptr);
    EXPECT_EQ(t.root->hierarchyFindCopy(t.q), nullptr);
}

TEST(Walks, ReplaceRegistryIDs) {
    WalkTree t;
    t.p->setCalendarID(5);
    t.q->setCalendarID(3);
    // The arguments are the kind of reference, the old identifier and the new one. Kind 3 is an
    // object's calendar, 4 an assignment's resource and 6 an allocation's location.
    t.p->hierarchyReplaceID(3, 3, 30);  // P differs but its drill-down is walked
    EXPECT_EQ(t.p->calendarID(), 5u);
    EXPECT_EQ(t.q->calendarID(), 30u);
    // Root now holds the very identifier being replaced, so its unchanged 30 shows that diagrams
    // are skipped and not merely that nothing matched.
    t.root->setCalendarID(30);
    t.root->hierarchyReplaceID(3, 30, 31);
    EXPECT_EQ(t.root->calendarID(), 30u);  // a diagram's own calendar is left alone
    EXPECT_EQ(t.q->calendarID(), 31u);

    auto a = kivAssignment::create();
    a->setResourceID(7);
    t.s->addAssignment(a);
    auto place = kivAllocation::create();
    place->setLocationID(4);
    t.s->setAllocation(place);
    t.root->hierarchyReplaceID(4, 7, 70);
    t.root->hierarchyReplaceID(6, 4, 40);
    EXPECT_EQ(a->resourceID(), 70u);
    EXPECT_EQ(place->locationID(), 40u);
    // 70 and 31 are both in use at this point, so the values stay because kinds 7 and 2 are not
    // handled, not because the identifiers are missing.
    t.root->hierarchyReplaceID(7, 70, 700);  // no such kind
    t.root->hierarchyReplaceID(2, 31, 32);
    EXPECT_EQ(a->resourceID(), 70u);
    EXPECT_EQ(t.q->calendarID(), 31u);
}

TEST(Walks, AWholeMapRewritesEachReferenceOnce) {
    // 3 -> 30 and 30 -> 31 at once: Q (on 3) ends on 30, S (on 30) on 31; nothing moves twice.
    WalkTree t;
    t.q->setCalendarID(3);
    t.s->setCalendarID(30);
    RegistryIDMap calendars;
    calendars.ids = {{3, 30}, {30, 31}};
    // Each reference is looked up once by the value it had before the walk. Two hierarchyReplaceID
    // calls in the map's order would instead carry Q from 3 to 30 and on to 31.
    t.root->hierarchyReplaceIDs(3, calendars);
    EXPECT_EQ(t.q->calendarID(), 30u);
    EXPECT_EQ(t.s->calendarID(), 31u);

    // Unlisted identifiers are dropped when the map says so; 0 stays 0.
    auto listed = kivAssignment::create(), unlisted = kivAssignment::create(), none = kivAssignment::create();
    listed->setResourceID(1);
    unlisted->setResourceID(9);
    for (const auto& a : {listed, unlisted, none}) t.s->addAssignment(a);
    RegistryIDMap people;
    people.ids = {{1, 2}};
    people.dropsUnlisted = true;
    t.root->hierarchyReplaceIDs(4, people);
    EXPECT_EQ(listed->resourceID(), 2u);
    EXPECT_EQ(unlisted->resourceID(), 0u);
    EXPECT_EQ(none->resourceID(), 0u);
}

TEST(Walks, UsedRecordsAreCollectedThroughTheTree) {
    WalkTree t;
    // A tree that uses no such record passes on what it was given: nullopt comes back as nullopt,
    // not as an empty set.
    EXPECT_EQ(t.root->usedCalendars(std::nullopt), std::nullopt);
    EXPECT_EQ(t.root->usedWorkResources(std::nullopt), std::nullopt);
    EXPECT_EQ(t.root->usedLocations(std::nullopt), std::nullopt);
    EXPECT_EQ(t.root->usedMaterialResources(std::nullopt), std::nullopt);
    EXPECT_EQ(t.root->usedMaterialResources(), std::nullopt);

    auto c1 = kivCalendar::create(), c2 = kivCalendar::create();
    t.r->setCalendar(c1);
    t.q->setCalendar(c2);
    t.s->setCalendar(c1);
    auto calendars = t.root->usedCalendars(std::nullopt);
    ASSERT_TRUE(calendars);
    // c1 is used by both S and R but listed once, at its first use: the walk meets Q (c2), then S
    // (c1), then R (c1 again).
    EXPECT_EQ(*calendars, (std::vector<std::shared_ptr<kivCalendar>>{c2, c1}));  // P's drill-down first

    auto w1 = kivWorkResource::create(), w2 = kivWorkResource::create();
    w1->setKivID(1);
    w2->setKivID(2);
    auto own = kivAssignment::create();
    own->setResource(w1);
    t.q->addAssignment(own);
    auto inherited = kivAssignment::create();
    inherited->setResource(w2);
    // An assignment that came from a group is not counted as a use, so w2 is absent from the
    // result although S carries it.
    inherited->setSubtype(kivAssignment::kFromGroup);
    t.s->addAssignment(inherited);
    auto resources = t.root->usedWorkResources(std::nullopt);
    ASSERT_TRUE(resources);
    EXPECT_EQ(*resources, (std::vector<std::shared_ptr<kivWorkResource>>{w1}));

    auto l1 = kivLocation::create(), l2 = kivLocation::create();
    auto from = kivAllocation::create();
    from->setLocation(l1);
    t.r->setAllocation(from);
    auto locations = t.root->usedLocations(std::nullopt);
    ASSERT_TRUE(locations);
    EXPECT_EQ(*locations, (std::vector<std::shared_ptr<kivLocation>>{l1}));
    // A given set is chained through and returned.
    RecordSet<kivLocation> given = std::vector<std::shared_ptr<kivLocation>>{l2};
    EXPECT_EQ(*t.root->usedLocations(given), (std::vector<std::shared_ptr<kivLocation>>{l2, l1}));
}

TEST(Walks, ReassignPassesTheParentsAssignmentsDown) {
    WalkTree t;
    auto w = kivWorkResource::create();
    w->setKivID(3);
    auto a = kivAssignment::create();
    a->setResource(w);
    t.p->addAssignment(a);
    EXPECT_FALSE(t.q->assignments());
    // Q lies in P's drill-down and receives an assignment of its own for resource 3, marked
    // kFromParent. R is P's sibling, not below it, and gets none.
    t.root->hierarchyReassign();
    ASSERT_TRUE(t.q->assignments());
    ASSERT_EQ(t.q->assignments()->size(), 1u);
    EXPECT_EQ(t.q->assignments()->front()->subtype(), kivAssignment::kFromParent);
    EXPECT_EQ(t.q->assignments()->front()->resourceID(), 3u);
    EXPECT_FALSE(t.r->assignments());
}

class IdentityReset : public CoreTest {};

TEST_F(IdentityReset, KeepsOrDropsTheGUID) {
    auto o = kivObject::kivObjectByType(100);
    o->setKivID(12);
    o->setKivGUID(std::string("G-12"));
    o->setCalendarEventID(std::string("event"));
    o->setIsTemporaryID(true);
    o->setIsNeedSave(false);
    // With false the GUID survives and is also copied to the reference GUID, while the old
    // identifier 12 moves to sourceObjectID.
    o->clearIDFull(false);
    EXPECT_EQ(o->kivID(), 0u);
    EXPECT_EQ(o->sourceObjectID(), 12);
    EXPECT_EQ(o->kivGUID(), "G-12");
    EXPECT_EQ(o->kivRefGUID(), "G-12");
    EXPECT_EQ(o->calendarEventID(), std::nullopt);
    EXPECT_FALSE(o->isTemporaryID());
    EXPECT_TRUE(o->isNeedSave());

    auto full = kivObject::kivObjectByType(100);
    full->setKivID(13);
    full->setKivGUID(std::string("G-13"));
    full->setKivRefGUID(std::string("REF"));
    // Here the GUID goes, and the reference already set is not overwritten with "G-13".
    full->clearID();
    EXPECT_EQ(full->kivGUID(), std::nullopt);  // a new one is made from the next id
    EXPECT_EQ(full->kivRefGUID(), "REF");       // a stored reference stays
}

TEST_F(IdentityReset, TreeWithDrillDownsIsStoredAgainAsNewRows) {
    WalkTree t;
    t.root->hierarchySave();
    t.root->setIsNeedSave(true);
    t.root->hierarchySetFlag(0);  // every record saves again and so stores its GUID
    t.root->hierarchySave();
    // Read before t is overwritten: afterwards t.q is a different object, with nothing to compare
    // the reloaded tree against.
    const uint64_t rootID = t.root->kivID(), qID = t.q->kivID();
    const auto qGUID = t.q->kivGUID();
    const auto rows = *scalar(db(), "SELECT count(*) FROM kiv_object");
    t = WalkTree{};  // drop the in-memory tree (a new, unsaved one takes its place)
    kivDiagramm::releaseDiagramms();

    auto loaded = kivDiagramm::loadByID(rootID);
    ASSERT_NE(loaded, nullptr);
    auto p = loaded->kivObjects()[0];
    ASSERT_TRUE(p->haveDrillDown());
    loaded->clearIDFull(false);
    // The drill-down was loaded before its id was dropped.
    auto inner = p->drillDown();
    ASSERT_NE(inner, nullptr);
    // With the identifier at 0 the drill-down could no longer be found in the store, so it has to
    // be in memory by now.
    EXPECT_EQ(p->drillDownID(), 0u);
    EXPECT_EQ(inner->kivID(), 0u);
    auto q = inner->kivObjects()[0];
    EXPECT_EQ(q->kivID(), 0u);
    EXPECT_EQ(q->sourceObjectID(), static_cast<int64_t>(qID));
    EXPECT_EQ(q->kivGUID(), qGUID);
    EXPECT_EQ(q->kivRefGUID(), qGUID);
    EXPECT_EQ(inner->kivLinks()[0]->kivFromID(), 0u);

    loaded->hierarchySave();
    EXPECT_NE(loaded->kivID(), rootID);
    // The old rows stay and each record is inserted once more. The exact doubling also relies on
    // the table holding nothing but this tree.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object"), rows * 2);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_link"), 2);
    // The new row of P must point to the new row of its drill-down; keeping the old identifier
    // would make both trees share one inner diagram.
    EXPECT_EQ(scalar(db(), "SELECT drilldown_id FROM kiv_object WHERE object_id=" + std::to_string(p->kivID())),
              static_cast<int64_t>(inner->kivID()));
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object WHERE diagramm_id=" + std::to_string(inner->kivID())), 2);
}

}  // namespace
