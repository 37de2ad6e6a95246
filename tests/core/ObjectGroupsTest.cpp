// An object's assignments and allocations: list order, inheritance from the parent object and
// from groups, the debounced validation, allocation ownership, deletion and archives.
#include <gtest/gtest.h>

#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivObject.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/core/CoreTestSupport.h"

using coretest::CoreTest;
using coretest::scalar;

namespace {

// Stands in for a plain object where a test needs to know how often and when validation ran. The
// override is reached through the virtual call, and it forwards to kivObject so the real
// validation work still happens in the tests that use it.
class CountingObject : public kivObject {
public:
    void validateObject() override {
        ++validations;
        // Read from the same clock as the test's own time stamp, before the base call, so the two
        // values can be subtracted directly.
        validatedAt = platform::Clock::now();
        kivObject::validateObject();
    }
    int validations = 0;
    double validatedAt = 0;
};

class ObjectGroups : public CoreTest {
protected:
    // The subtype says where an assignment came from, and the tests below rely on it: 0 is the
    // object's own, 1 a copy from the parent object, 2 a copy from a group. The resource
    // identifier then serves as a label to recognise the entry by.
    static std::shared_ptr<kivAssignment> assignment(uint64_t subtype, uint64_t resource) {
        auto a = kivAssignment::create();
        a->setSubtype(subtype);
        a->setResourceID(resource);
        return a;
    }
    // Returns the resource identifiers in list order. An absent list and an empty one both give an
    // empty vector, so tests that care about the difference check has_value() themselves.
    static std::vector<uint64_t> resources(const std::shared_ptr<kivObject>& o) {
        std::vector<uint64_t> out;
        if (o->assignments())
            for (const auto& a : *o->assignments()) out.push_back(a->resourceID());
        return out;
    }
    // An allocation is the object's own when its object() is that object, and borrowed when it
    // names another one. The owner is therefore set first, so that setAllocation already receives
    // a record that names o.
    static std::shared_ptr<kivAllocation> ownAllocation(const std::shared_ptr<kivObject>& o, uint64_t location) {
        auto a = kivAllocation::create();
        a->setObject(o);
        a->setLocationID(location);
        o->setAllocation(a);
        return a;
    }
};

// The entries go in as 20, 10, 1, 21, 2 with subtypes 2, 1, 0, 2, 0. The list sorts them by
// subtype into {1, 2}, {10}, {20, 21}, and within a subtype the one added earlier stays ahead.
TEST_F(ObjectGroups, ListIsOrderedOwnParentGroup) {
    auto o = kivObject::create();
    o->addAssignment(assignment(2, 20));
    o->addAssignment(assignment(1, 10));
    o->addAssignment(assignment(0, 1));
    o->addAssignment(assignment(2, 21));
    o->addAssignment(assignment(0, 2));
    EXPECT_EQ(resources(o), (std::vector<uint64_t>{1, 2, 10, 20, 21}));
    // Adding also sets the back reference, which is how a later edit of an assignment can reach
    // its object.
    for (const auto& a : *o->assignments()) EXPECT_EQ(a->object(), o);
}

TEST_F(ObjectGroups, RemovingTheLastDropsTheListAndItsRow) {
    auto o = kivObject::create();
    o->setDiagrammID(1);
    auto a = assignment(0, 3);
    o->addAssignment(a);
    o->save();
    // Without a stored row here, the zero identifier and the zero row count below would hold even
    // if nothing had been deleted.
    ASSERT_NE(a->kivID(), 0u);
    o->removeAssignment(a);
    // An emptied list becomes nullopt rather than an empty vector, so callers must test the
    // optional before they iterate.
    EXPECT_FALSE(o->assignments().has_value());
    EXPECT_EQ(a->kivID(), 0u);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link"), 0);
    // No run loop time has passed, so the change is still waiting for its validation.
    EXPECT_TRUE(o->isAssignmentsChanghed());
}

// A burst of edits leads to one validation 0.7 s after the last of them.
TEST_F(ObjectGroups, ValidationIsDebounced) {
    // Counted from the first edit, the edits fall at 0, 0.3 and 0.6 s. At 1.29 s nothing has run,
    // although 0.7 s after the first edit is long past, so each edit must have restarted the wait.
    // The step to 1.31 s crosses the due time of 1.3 s.
    auto o = makeRecord<CountingObject>(std::nullopt, platform::Rect{});
    auto a = assignment(0, 1);
    o->addAssignment(a);
    auto& loop = platform::RunLoop::main();
    loop.advance(0.3);
    // The edit is made on the assignment, not on the object; it restarts the object's timer all
    // the same.
    a->setUnits(50);
    loop.advance(0.3);
    a->setAddMode(1);
    double last = platform::Clock::now();
    loop.advance(0.69);
    EXPECT_EQ(o->validations, 0);
    EXPECT_TRUE(o->isAssignmentsChanghed());
    loop.advance(0.02);
    EXPECT_EQ(o->validations, 1);
    // The step ends at 1.31 s, but the validation has to see 1.3 s: the clock must read the
    // timer's due time while its callback runs, not the end of the step.
    EXPECT_NEAR(o->validatedAt, last + 0.7, 1e-6);
    EXPECT_FALSE(o->isAssignmentsChanghed());
    EXPECT_EQ(o->objectValidatorTimer(), nullptr);
    // The timer is not a repeating one: five more seconds without an edit bring no second
    // validation.
    loop.advance(5);
    EXPECT_EQ(o->validations, 1);
}

// While loading is in process, setting the change flag calls validateObject inside the setter and
// leaves no timer behind. The loading flag has to be set first, because the setter looks at it at
// that moment.
TEST_F(ObjectGroups, LoadingValidatesAtOnce) {
    auto o = makeRecord<CountingObject>(std::nullopt, platform::Rect{});
    o->setIsLoadingInProcess(true);
    o->setIsAssignmentsChanghed(true);
    EXPECT_EQ(o->validations, 1);
    EXPECT_EQ(o->objectValidatorTimer(), nullptr);
}

TEST_F(ObjectGroups, TimerDoesNotKeepTheObject) {
    std::weak_ptr<kivObject> weak;
    {
        auto o = kivObject::create();
        o->addAssignment(assignment(0, 1));
        // The timer started by addAssignment is still pending when the scope ends. If it held a
        // strong reference, the object would outlive the block and the weak pointer would not
        // expire.
        weak = o;
    }
    EXPECT_TRUE(weak.expired());
    // One second is past the 0.7 s delay, so the timer's due time is reached after its object is
    // gone.
    platform::RunLoop::main().advance(1);  // the orphaned timer fires harmlessly
}

// Reassigning the parent rebuilds the subtype 1 part of the list: old parent copies go, fresh
// copies of the parent's entries come in, and the child's own entries stay in front. Here 8 is
// dropped, 9 stays, and 1 and 2 arrive.
TEST_F(ObjectGroups, ParentInheritance) {
    auto parent = kivObject::create();
    parent->addAssignment(assignment(0, 1));
    parent->addAssignment(assignment(2, 2));
    auto child = kivObject::create();
    child->addAssignment(assignment(0, 9));
    child->addAssignment(assignment(1, 8));  // a stale parent copy

    child->reassignParent(parent);
    EXPECT_EQ(resources(child), (std::vector<uint64_t>{9, 1, 2}));
    // Index 0 is the child's own entry. The other two were subtypes 0 and 2 on the parent, yet
    // both turn into subtype 1 on the child, and their back references name the child instead of
    // the parent.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(child->assignments()->at(i)->subtype(), 1u);
        EXPECT_EQ(child->assignments()->at(i)->object(), child);
    }
    // A null parent is valid input: it removes the inherited copies and adds none.
    child->reassignParent(nullptr);
    EXPECT_EQ(resources(child), (std::vector<uint64_t>{9}));
}

// What happens to the allocation depends on who owns it. One owned by a group (type 303) survives,
// since group membership is not the parent's business; one owned by an ordinary other object is
// dropped; the child's own is kept.
TEST_F(ObjectGroups, ParentInheritanceDropsABorrowedAllocation) {
    auto group = kivObject::kivObjectByType(303);
    auto other = kivObject::create();
    auto child = kivObject::create();
    auto fromGroup = ownAllocation(group, 1);
    child->setAllocation(fromGroup);
    child->reassignParent(nullptr);
    EXPECT_EQ(child->allocation(), fromGroup);  // a group's stays
    auto fromOther = ownAllocation(other, 2);
    child->setAllocation(fromOther);
    child->reassignParent(nullptr);
    EXPECT_EQ(child->allocation(), nullptr);
    auto own = ownAllocation(child, 3);
    child->reassignParent(nullptr);
    EXPECT_EQ(child->allocation(), own);
}

// Joining copies the group's own assignment as subtype 2 behind the member's entries, so {7}
// becomes {7, 1}. The allocation is not copied: the member points at the group's record itself,
// which is why leaving must let go of it without altering it.
TEST_F(ObjectGroups, JoiningAndLeavingAGroup) {
    auto group = kivObject::kivObjectByType(303);
    group->addAssignment(assignment(0, 1));
    group->addAssignment(assignment(1, 2));  // the group's own parent copy is not passed on
    auto groupAllocation = ownAllocation(group, 5);
    auto member = kivObject::create();
    member->addAssignment(assignment(0, 7));

    member->addedToGroup(group);
    EXPECT_EQ(resources(member), (std::vector<uint64_t>{7, 1}));
    auto copy = member->assignments()->at(1);
    EXPECT_EQ(copy->subtype(), 2u);
    // The copy remembers which group it came from, so leaving one group can pick out the entries
    // that belong to it.
    EXPECT_TRUE(copy->isFromGroup(group));
    EXPECT_EQ(member->allocation(), groupAllocation);

    // Refreshing replaces the group's copies instead of appending to them; otherwise the list
    // would read 7, 1, 1.
    member->reassignGroup(group);
    EXPECT_EQ(resources(member), (std::vector<uint64_t>{7, 1}));

    member->removedFromGroup(group);
    EXPECT_EQ(resources(member), (std::vector<uint64_t>{7}));
    EXPECT_EQ(member->allocation(), nullptr);
    EXPECT_EQ(groupAllocation->object(), group);  // the group's record is untouched

    // A null group is accepted by both calls and leaves the list as it was.
    member->addedToGroup(nullptr);
    member->removedFromGroup(nullptr);
    EXPECT_EQ(resources(member), (std::vector<uint64_t>{7}));
}

TEST_F(ObjectGroups, OwnAllocationIsKeptWhenJoining) {
    auto group = kivObject::kivObjectByType(303);
    ownAllocation(group, 5);
    auto member = kivObject::create();
    auto own = ownAllocation(member, 6);
    // Borrowing fills a gap and does not override: the member already has location 6, so the
    // group's location 5 is not taken.
    member->addedToGroup(group);
    EXPECT_EQ(member->allocation(), own);

    // Groups, folders and kinds without allocations take nothing.
    for (int32_t type : {303, 501, 302, 401, 502}) {
        // Type 303 is in this list although a group may own an allocation, as the one above does;
        // it does not borrow one from another group.
        auto o = kivObject::kivObjectByType(type);
        o->addedToGroup(group);
        EXPECT_EQ(o->allocation(), nullptr) << type;
    }
}

TEST_F(ObjectGroups, ReplacingAnOwnAllocationDeletesItsRow) {
    auto o = kivObject::create();
    o->setDiagrammID(1);
    o->save();
    auto first = ownAllocation(o, 1);
    o->save();
    ASSERT_NE(first->kivID(), 0u);
    // The old row is deleted by the replacement itself, not by the next save, so the first
    // record's identifier is already 0 on the next line.
    auto second = ownAllocation(o, 2);
    EXPECT_EQ(first->kivID(), 0u);
    EXPECT_EQ(o->allocation(), second);
    o->save();
    // Link type 4 is the allocation's row, and linked_id holds its location. The value 2 is that
    // of the second allocation.
    EXPECT_EQ(scalar(db(), "SELECT linked_id FROM kiv_object_link WHERE link_type=4"), 2);

    // A borrowed allocation is never deleted by the borrower.
    auto group = kivObject::kivObjectByType(303);
    group->setDiagrammID(1);
    group->save();
    auto borrowed = ownAllocation(group, 3);
    group->save();
    // The borrowed record takes the place of the object's own, and is then dropped with null. The
    // row belongs to the group, so its identifier must survive both steps.
    o->setAllocation(borrowed);
    o->setAllocation(nullptr);
    EXPECT_NE(borrowed->kivID(), 0u);
}

// Type 102 accepts a destination and type 100 does not. The allowed case runs first and is saved,
// so there is a stored row to clean up once the type has changed.
TEST_F(ObjectGroups, DestinationOnlyForLogistics) {
    auto o = kivObject::kivObjectByType(102);
    o->setDiagrammID(1);
    o->save();
    auto d = kivAllocation::create();
    d->setObject(o);
    o->setDestinationAllocation(d);
    EXPECT_EQ(o->destinationAllocation(), d);
    o->save();
    ASSERT_NE(d->kivID(), 0u);

    // Once the object is a plain process it keeps no destination, and the old row goes.
    o->setKivType(100);
    // The setter drops the allocation it is handed and also deletes the stored one. A non-null
    // argument shows that the new type turns the value away, not that null cleared it.
    o->setDestinationAllocation(kivAllocation::create());
    EXPECT_EQ(o->destinationAllocation(), nullptr);
    EXPECT_EQ(d->kivID(), 0u);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link"), 0);
}

TEST_F(ObjectGroups, KindsWithoutAllocation) {
    for (int32_t type : {302, 401, 502}) {
        auto o = kivObject::kivObjectByType(type);
        EXPECT_FALSE(o->isCanHaveAllocation()) << type;
        EXPECT_EQ(o->allocation(), nullptr) << type;
    }
    // The counterpart to the loop: an ordinary process may have an allocation, so the answer
    // depends on the type.
    EXPECT_TRUE(kivObject::kivObjectByType(100)->isCanHaveAllocation());
}

// Deleting removes both link rows, but in memory only the copy from the group goes. The object's
// own assignment stays in its list, so it is still there after the row is gone.
TEST_F(ObjectGroups, DeletingKeepsDirectAssignments) {
    auto o = kivObject::create();
    o->setDiagrammID(1);
    o->addAssignment(assignment(0, 1));
    o->addAssignment(assignment(2, 2));
    o->save();
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link"), 2);
    o->deleteFromBase();
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link"), 0);
    EXPECT_EQ(resources(o), (std::vector<uint64_t>{1}));
    // The edits above had started a validation timer; deletion leaves none pending.
    EXPECT_EQ(o->objectValidatorTimer(), nullptr);
}

// Inherited entries are derived from a parent or group, so the archive carries just the subtype 0
// assignment, the own allocation and the destination. Type 102 is used because it is a kind that
// accepts a destination.
TEST_F(ObjectGroups, ArchiveKeepsOwnRecordsOnly) {
    auto o = kivObject::kivObjectByType(102);
    o->addAssignment(assignment(0, 1));
    o->addAssignment(assignment(1, 2));
    o->addAssignment(assignment(2, 3));
    ownAllocation(o, 4);
    auto d = kivAllocation::create();
    d->setLocationID(5);
    o->setDestinationAllocation(d);
    auto data = platform::KeyedArchiver::archivedData(platform::ArchiveValue(o));
    auto back = platform::KeyedUnarchiver::unarchivedObject<kivObject>(
        data, {"kivObject", "kivProcess", "kivAssignment", "kivAllocation"});
    ASSERT_TRUE(back.ok()) << back.error();
    auto b = back.value();
    EXPECT_EQ(resources(b), (std::vector<uint64_t>{1}));
    // Back references are set again on decoding and name the decoded object, not the source.
    EXPECT_EQ(b->assignments()->at(0)->object(), b);
    ASSERT_NE(b->allocation(), nullptr);
    EXPECT_EQ(b->allocation()->locationID(), 4u);
    EXPECT_EQ(b->allocation()->object(), b);
    ASSERT_NE(b->destinationAllocation(), nullptr);
    // Both allocations are the same class; subtype 1 marks the destination.
    EXPECT_EQ(b->destinationAllocation()->subtype(), 1u);
    // Filling the list while decoding does not count as an edit.
    EXPECT_FALSE(b->isAssignmentsChanghed());

    // Only inherited assignments and a borrowed allocation: none of them travels.
    auto group = kivObject::kivObjectByType(303);
    auto member = kivObject::create();
    member->addAssignment(assignment(1, 2));
    // The allocation names the group as its owner, so for the member it is borrowed.
    member->setAllocation(ownAllocation(group, 9));
    auto memberBack = platform::KeyedUnarchiver::unarchivedObject<kivObject>(
        platform::KeyedArchiver::archivedData(platform::ArchiveValue(member)), {"kivObject", "kivAssignment", "kivAllocation"});
    ASSERT_TRUE(memberBack.ok());
    EXPECT_FALSE(memberBack.value()->assignments().has_value());
    EXPECT_EQ(memberBack.value()->allocation(), nullptr);
}

}  // namespace

#include "core/kivDiagramm.h"

namespace {

class ObjectGroupsInDiagram : public ObjectGroups {
protected:
    // Builds a group with an allocation of its own. The location works as a label that tells which
    // group supplied the allocation, and a layer mask of 0 places the group on the base layer.
    static std::shared_ptr<kivObject> groupAt(const platform::Rect& r, uint64_t location, uint64_t layers = 0) {
        auto g = kivObject::kivObjectByType(303);
        g->setRect(r);
        g->setLayers(layers);
        ownAllocation(g, location);
        return g;
    }
};

TEST_F(ObjectGroupsInDiagram, EffectiveAllocationFromParentAndGroups) {
    auto parentObject = kivObject::create();
    ownAllocation(parentObject, 1);
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{0, 0, 1000, 1000});
    // The two sides are linked by separate calls: the diagram learns its parent object, and the
    // object learns its drill-down.
    d->setParent(parentObject);
    parentObject->setDrillDown(d);

    auto o = kivObject::createWithName("O", platform::Rect{100, 100, 100, 100});
    d->addObject(o);
    EXPECT_EQ(o->allocation()->locationID(), 1u);  // from the parent object

    // Two overlapping groups on the shared layer: the later one in object order wins; a group
    // that only touches counts; one on another layer or apart does not.
    auto o2 = kivObject::createWithName("O2", platform::Rect{100, 100, 100, 100});
    // o2 covers 100 to 200 on both axes. The first group overlaps it from 100 to 150, the second
    // meets it just at the corner (200, 200), the third covers it but sits on layer 1, and the
    // fourth starts at 600. Candidates are locations 2 and 3, and the later one, 3, wins, also
    // over the parent object's 1.
    auto early = groupAt(platform::Rect{50, 50, 100, 100}, 2);
    auto touching = groupAt(platform::Rect{200, 200, 50, 50}, 3);
    auto otherLayer = groupAt(platform::Rect{0, 0, 500, 500}, 4, 1u << 1);
    auto apart = groupAt(platform::Rect{600, 600, 50, 50}, 5);
    for (const auto& g : {early, touching, otherLayer, apart}) d->addObject(g);
    d->addObject(o2);
    EXPECT_EQ(o2->allocation()->locationID(), 3u);
    // The owner is still the group, so the allocation is shared and not a copy.
    EXPECT_EQ(o2->allocation()->object(), touching);

    // The found allocation is kept until replaced or cleared.
    touching->setAllocation(nullptr);
    EXPECT_EQ(o2->allocation()->locationID(), 3u);

    auto comment = kivObject::kivObjectByType(502);
    // The rectangle lies inside the first group, so position is not the reason why this object
    // gets nothing; its type is.
    comment->setRect(platform::Rect{100, 100, 10, 10});
    d->addObject(comment);
    EXPECT_EQ(comment->allocation(), nullptr);
    EXPECT_EQ(kivObject::create()->allocation(), nullptr);  // no diagram
}

TEST_F(ObjectGroupsInDiagram, ChildrenInheritFromTheDrillDownOwner) {
    auto owner = kivObject::create();
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{0, 0, 1000, 1000});
    d->setParent(owner);
    owner->setDrillDown(d);
    auto child = kivObject::createWithName("C", platform::Rect{10, 10, 50, 50});
    auto group = kivObject::kivObjectByType(303);
    d->addObject(child);
    d->addObject(group);
    EXPECT_FALSE(child->assignments().has_value());

    owner->addAssignment(assignment(0, 7));
    // Called directly, so the owner's change reaches the diagram's objects without waiting for the
    // timer.
    owner->validateObject();
    EXPECT_EQ(resources(child), (std::vector<uint64_t>{7}));
    EXPECT_EQ(child->assignments()->at(0)->subtype(), 1u);
    EXPECT_FALSE(group->assignments().has_value());  // skip-class objects inherit nothing

    // A new object placed in the diagram inherits at once.
    auto later = kivObject::createWithName("L", platform::Rect{300, 300, 50, 50});
    d->addObject(later);
    EXPECT_EQ(resources(later), (std::vector<uint64_t>{7}));

    // The validation timer passes a removal on as well.
    owner->removeAssignment(owner->assignments()->at(0));
    // 0.8 s is past the 0.7 s delay. The child's sole entry was the inherited copy, so its list
    // becomes nullopt again.
    platform::RunLoop::main().advance(0.8);
    EXPECT_FALSE(child->assignments().has_value());
}

}  // namespace

namespace {

TEST_F(ObjectGroups, CloneTakesOwnAssignmentsAndCopiesOfAllocations) {
    auto group = kivObject::kivObjectByType(303);
    auto source = kivObject::kivObjectByType(102);
    source->addAssignment(assignment(0, 1));
    source->addAssignment(assignment(2, 2));
    auto own = ownAllocation(source, 4);
    auto d = kivAllocation::create();
    d->setObject(source);
    d->setLocationID(5);
    source->setDestinationAllocation(d);

    // The clone gets new records for the own assignment and both allocations, each with the
    // source's values, while the group's copy (subtype 2) is left behind. Sharing a record instead
    // would let an edit or deletion on one object affect the other.
    auto c = source->clone(102, false);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(resources(c), (std::vector<uint64_t>{1}));
    EXPECT_NE(c->assignments()->at(0), source->assignments()->at(0));
    EXPECT_EQ(c->assignments()->at(0)->object(), c);
    ASSERT_NE(c->allocation(), nullptr);
    EXPECT_NE(c->allocation(), own);
    EXPECT_EQ(c->allocation()->locationID(), 4u);
    EXPECT_EQ(c->allocation()->object(), c);
    ASSERT_NE(c->destinationAllocation(), nullptr);
    EXPECT_EQ(c->destinationAllocation()->locationID(), 5u);

    // Placed and saved, the clone writes rows of its own.
    c->setDiagrammID(1);
    c->save();
    // Three rows: one assignment, the allocation and the destination.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE ol_object_id=" + std::to_string(c->kivID())), 3);
}

}  // namespace
