// The assignment record: defaults, setters that flag the owner, the group reference, the
// resource look-up and the row through its owner.
#include <gtest/gtest.h>

#include "core/kivAssignment.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "tests/core/CoreTestSupport.h"

using coretest::CoreTest;
using coretest::scalar;

namespace {

// Checks the assignment record in memory first, then through its owner's rows in the fresh
// database that CoreTest opens for each test. A record from create() stands alone until
// addAssignment ties it to an object; from then on a changed value flags the object as well as the
// record. The group is held both as a reference and as an identifier, and the tests follow how the
// two are kept in step up to the row written.
class Assignment : public CoreTest {
protected:
    // Saves the object once, so that a test starts from an owner with its own row. The diagram
    // identifier 1 is just a number here; the helper makes no diagram for it.
    std::shared_ptr<kivObject> storedObject(int32_t type = 100) {
        auto o = kivObject::kivObjectByType(type);
        o->setDiagrammID(1);
        o->save();
        return o;
    }
};

TEST_F(Assignment, NewAssignment) {
    auto a = kivAssignment::create();
    EXPECT_EQ(a->linkType(), 1);
    EXPECT_DOUBLE_EQ(a->units(), 100.0);
    EXPECT_EQ(a->addMode(), 0);
    EXPECT_EQ(a->addModeString(), "+");
    EXPECT_EQ(a->subtype(), 0u);
    EXPECT_EQ(a->groupId(), 0u);
    EXPECT_EQ(a->group(), nullptr);
    EXPECT_TRUE(a->isNeedSave());
    EXPECT_EQ(kivObjectLink::objectLinkByType(1)->linkType(), 1);
    // The type number alone could also come from a plain link set to 1; the cast proves that the
    // factory builds the assignment class itself.
    EXPECT_NE(std::dynamic_pointer_cast<kivAssignment>(kivObjectLink::objectLinkByType(1)), nullptr);
}

TEST_F(Assignment, AddModeSymbols) {
    // Modes outside 0 to 2, here 7 and -1, read as mode 0 and give the plain plus.
    const std::pair<int32_t, const char*> cases[] = {{0, "+"}, {1, "\u2295"}, {2, "\u2299"}, {7, "+"}, {-1, "+"}};
    auto a = kivAssignment::create();
    for (const auto& [mode, symbol] : cases) {
        a->setAddMode(mode);
        EXPECT_EQ(a->addModeString(), symbol) << mode;
    }
}

TEST_F(Assignment, SettersFlagTheOwnerOnlyOnChange) {
    auto o = storedObject();
    auto a = kivAssignment::create();
    o->addAssignment(a);
    // Both flags must be down before the setters are tried: validateObject takes down the owner's,
    // save the record's. The asserts below stop the test if one is still up, because the no-change
    // checks would then prove nothing.
    o->validateObject();
    o->save();
    ASSERT_NE(a->kivID(), 0u);
    ASSERT_FALSE(a->isNeedSave());
    ASSERT_FALSE(o->isAssignmentsChanghed());

    // These are the values a new record already holds (100.0, 0 and 0), so a setter has to compare
    // before it flags.
    a->setUnits(100.0);
    a->setAddMode(0);
    a->setResourceID(0);
    EXPECT_FALSE(a->isNeedSave());
    EXPECT_FALSE(o->isAssignmentsChanghed());

    a->setUnits(50.0);
    EXPECT_TRUE(a->isNeedSave());
    EXPECT_TRUE(o->isAssignmentsChanghed());

    // The group setters mark only the record.
    o->validateObject();
    a->setIsNeedSave(false);
    a->setGroupId(9);
    EXPECT_TRUE(a->isNeedSave());
    // The subtype was not set here: a group identifier alone moves it from 0 to 2.
    EXPECT_EQ(a->subtype(), 2u);
    EXPECT_FALSE(o->isAssignmentsChanghed());
}

TEST_F(Assignment, GroupReference) {
    auto group = kivObject::kivObjectByType(303);
    group->setKivID(77);
    auto a = kivAssignment::create();
    a->setGroup(group);
    EXPECT_EQ(a->subtype(), 2u);
    EXPECT_EQ(a->groupId(), 77u);
    EXPECT_TRUE(a->isFromGroup(group));
    a->setGroup(nullptr);
    EXPECT_EQ(a->subtype(), 2u);  // no group leaves the subtype
    EXPECT_EQ(a->groupId(), 0u);
    EXPECT_FALSE(a->isFromGroup(group));

    // By identifier when the reference is gone; never for a parent copy.
    a->setGroupId(77);
    EXPECT_TRUE(a->isFromGroup(group));
    a->setSubtype(1);
    EXPECT_FALSE(a->isFromGroup(group));
    EXPECT_FALSE(a->isFromGroup(nullptr));
}

TEST_F(Assignment, GroupIdentifierRecordedWhenTheGroupGetsItsRow) {
    auto group = kivObject::kivObjectByType(303);  // no row yet
    auto o = storedObject();
    auto a = kivAssignment::create();
    a->setGroup(group);
    o->addAssignment(a);
    o->save();
    // The group has no identifier yet when the owner is saved, so 0 goes into the row while the
    // record keeps the reference.
    EXPECT_EQ(scalar(db(), "SELECT ol_int_parm1 FROM kiv_object_link"), 0);
    group->setDiagrammID(1);
    group->save();
    ASSERT_NE(group->kivID(), 0u);
    // No setter of the assignment ran since its row was written. Its save has to take the new
    // identifier from the group it refers to, and write it over the 0.
    a->save();
    EXPECT_EQ(a->groupId(), group->kivID());
    EXPECT_EQ(scalar(db(), "SELECT ol_int_parm1 FROM kiv_object_link"), static_cast<int64_t>(group->kivID()));
}

TEST_F(Assignment, ResourceThroughTheRegistry) {
    auto r1 = kivWorkResource::create();
    r1->setName("Ann");
    auto r2 = kivWorkResource::create();
    r2->setName("Bob");
    // Both resources are registered before their identifiers are used, because resource() finds
    // only what the registry holds.
    kivWorkResource::addWorkResource(r1);
    kivWorkResource::addWorkResource(r2);
    auto a = kivAssignment::create();
    EXPECT_EQ(a->resource(), nullptr);
    a->setResourceID(r1->kivID());
    EXPECT_EQ(a->resource(), r1);
    a->setResourceID(r2->kivID());
    EXPECT_EQ(a->resource(), r2);  // looked up afresh
    a->setResource(r1);
    EXPECT_EQ(a->resourceID(), r1->kivID());
    // An identifier unknown to the registry gives no resource, yet the number itself is kept and
    // not reset to 0.
    a->setResourceID(999);
    EXPECT_EQ(a->resource(), nullptr);
    EXPECT_EQ(a->resourceID(), 999u);
}

TEST_F(Assignment, CopyKeepsSlotsAndGroup) {
    auto group = kivObject::kivObjectByType(303);
    auto a = kivAssignment::create();
    a->setResourceID(4);
    a->setUnits(25);
    a->setAddMode(2);
    a->setGroup(group);
    // The copy must come out with 0, the identifier of a record without a row; with 12 it would
    // claim the source's row.
    a->setKivID(12);
    auto c = a->copy();
    EXPECT_EQ(c->kivID(), 0u);
    EXPECT_EQ(c->resourceID(), 4u);
    EXPECT_DOUBLE_EQ(c->units(), 25);
    EXPECT_EQ(c->addMode(), 2);
    EXPECT_EQ(c->subtype(), 2u);
    EXPECT_EQ(c->group(), group);
    EXPECT_TRUE(c->isNeedSave());
}

TEST_F(Assignment, RowsLoadWithTheirOwner) {
    auto o = storedObject(102);
    auto own = kivAssignment::create();
    own->setResourceID(3);
    own->setUnits(40);
    own->setAddMode(1);
    auto inherited = kivAssignment::create();
    inherited->setSubtype(1);
    inherited->setResourceID(5);
    // The inherited record is added first on purpose: after loading, the own one (subtype 0)
    // stands at index 0, so the order of adding does not decide the order of the list.
    o->addAssignment(inherited);
    o->addAssignment(own);
    o->save();
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=1"), 2);

    auto back = kivObject::loadByID(o->kivID());
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->assignments().has_value());
    ASSERT_EQ(back->assignments()->size(), 2u);
    auto first = back->assignments()->at(0);
    EXPECT_EQ(first->subtype(), 0u);
    EXPECT_EQ(first->resourceID(), 3u);
    EXPECT_DOUBLE_EQ(first->units(), 40);
    EXPECT_EQ(first->addMode(), 1);
    EXPECT_EQ(first->object(), back);
    // Filling a record from its row must not count as a change, for the record or for the owner
    // checked below.
    EXPECT_FALSE(first->isNeedSave());
    EXPECT_EQ(back->assignments()->at(1)->subtype(), 1u);
    EXPECT_FALSE(back->isAssignmentsChanghed());
}

}  // namespace
