// The allocation record: defaults, dirty marking, the location look-up, and an object's
// allocation and destination through its row.
#include <gtest/gtest.h>

#include "core/kivAllocation.h"
#include "core/kivLocation.h"
#include "core/kivObject.h"
#include "tests/core/CoreTestSupport.h"

using coretest::CoreTest;
using coretest::scalar;

namespace {

class Allocation : public CoreTest {};

TEST_F(Allocation, NewAllocation) {
    auto a = kivAllocation::create();
    EXPECT_EQ(a->linkType(), 4);
    EXPECT_EQ(a->subtype(), 0u);
    EXPECT_EQ(a->location(), nullptr);
    EXPECT_EQ(a->locationRoles(), 0u);
    EXPECT_TRUE(a->isNeedSave());
    // The cast yields null for any other class, so this ties link type 4 to kivAllocation in the
    // factory.
    EXPECT_NE(std::dynamic_pointer_cast<kivAllocation>(kivObjectLink::objectLinkByType(4)), nullptr);
}

TEST_F(Allocation, DirtyMarking) {
    auto l = kivLocation::create();
    l->setName("Depot");
    kivLocation::addLocation(l);
    auto a = kivAllocation::create();
    a->setLocation(l);
    EXPECT_EQ(a->locationID(), l->kivID());
    // A new allocation already needs saving, so the flag is cleared first; otherwise the two
    // setters below could not be shown to leave it alone.
    a->setIsNeedSave(false);
    a->setLocation(l);
    a->setLocationID(l->kivID());
    EXPECT_FALSE(a->isNeedSave());  // same location: clean
    a->setLocationRoles(0);
    EXPECT_TRUE(a->isNeedSave());  // the same mask still marks it
}

TEST_F(Allocation, LocationLookedUpAfreshAndKeptWhenGone) {
    auto l1 = kivLocation::create();
    auto l2 = kivLocation::create();
    kivLocation::addLocation(l1);
    kivLocation::addLocation(l2);
    auto a = kivAllocation::create();
    a->setLocationID(l1->kivID());
    EXPECT_EQ(a->location(), l1);
    // Only the ID changes here. An allocation that kept the object found by the previous look-up
    // would still answer l1.
    a->setLocationID(l2->kivID());
    EXPECT_EQ(a->location(), l2);

    auto b = kivAllocation::create();
    b->setLocationID(l1->kivID());
    // b has not looked its location up before the deletion. Afterwards the look-up gives null, but
    // the stored ID stays, so the reference is not silently cleared.
    kivLocation::deleteLocation(l1);
    EXPECT_EQ(b->location(), nullptr);
    EXPECT_EQ(b->locationID(), l1->kivID());
}

TEST_F(Allocation, OwnAndDestinationThroughTheRow) {
    auto o = kivObject::kivObjectByType(102);
    o->setDiagrammID(1);
    o->save();
    auto own = kivAllocation::create();
    own->setObject(o);
    own->setLocationID(6);
    own->setLocationRoles(kivLocation::kWarehouse | kivLocation::kSource);
    o->setAllocation(own);
    auto dest = kivAllocation::create();
    dest->setObject(o);
    dest->setLocationID(7);
    o->setDestinationAllocation(dest);
    // The test never sets a subtype: dest starts with 0 like every new allocation, and
    // setDestinationAllocation turns it into 1.
    EXPECT_EQ(dest->subtype(), 1u);
    // Neither allocation is saved by itself; saving the object writes both rows, which share link
    // type 4.
    o->save();
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=4"), 2);

    auto back = kivObject::loadByID(o->kivID());
    ASSERT_NE(back->allocation(), nullptr);
    EXPECT_EQ(back->allocation()->locationID(), 6u);
    EXPECT_EQ(back->allocation()->locationRoles(), kivLocation::kWarehouse | kivLocation::kSource);
    // The link must point to the freshly loaded object, not to o, which is still alive here.
    EXPECT_EQ(back->allocation()->object(), back);
    ASSERT_NE(back->destinationAllocation(), nullptr);
    EXPECT_EQ(back->destinationAllocation()->locationID(), 7u);
}

TEST_F(Allocation, DestinationRowOnAnotherTypeIsRefused) {
    auto o = kivObject::kivObjectByType(100);
    o->setDiagrammID(1);
    o->save();
    auto dest = kivAllocation::create();
    // Setting the subtype and object ID by hand bypasses setDestinationAllocation, so a
    // destination row exists for an object of type 100, where the test above used 102.
    dest->setSubtype(1);
    dest->setKivObjectID(o->kivID());
    dest->save();
    auto back = kivObject::loadByID(o->kivID());
    EXPECT_EQ(back->destinationAllocation(), nullptr);
    // Offering the link directly is refused as well, and the false result tells the caller so.
    EXPECT_FALSE(back->loadObjectLink(dest));
}

}  // namespace
