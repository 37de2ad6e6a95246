// A selection edited as one object: common values, mixed answers and which members each
// setter writes.
#include <gtest/gtest.h>

#include "core/kivAllocation.h"
#include "core/kivDiagramm.h"
#include "core/kivLocation.h"
#include "core/kivObjectSet.h"
#include "objects/kivGroup.h"
#include "platform/foundation/files/Opener.h"
#include "platform/graphics/Font.h"
#include "tests/core/CoreTestSupport.h"

namespace {

using AttrRect = platform::Rect;
constexpr double kHour = 3600;

// Objects made through add() join both the diagram and the set, so a test reads the set's answer
// and then checks the members one by one through the pointers it kept.
class SelectionAttributes : public coretest::CoreTest {
protected:
    void SetUp() override {
        coretest::CoreTest::SetUp();
        d = kivDiagramm::diagrammWithName("D", AttrRect{0, 0, 3000, 3000});
        set = kivObjectSet::setFor(d);
    }
    // The type, name and rectangle are in place before the object enters the diagram. The
    // allocation test relies on the rectangle: a process added inside a group's bounds is expected
    // to find that group's allocation.
    std::shared_ptr<kivObject> add(int32_t type, const std::string& name, const AttrRect& r) {
        auto o = kivObject::kivObjectByType(type);
        o->setName(name);
        o->setRect(r);
        d->addObject(o);
        set->addObject(o);
        return o;
    }
    // Processes are 150 wide and the tests step x by 200, so neighbours stay apart: one at 112
    // ends at 262 and the next starts at 312.
    std::shared_ptr<kivObject> process(const std::string& name, double x = 112) {
        return add(ObjectTypeCommonProcess, name, {x, 412, 150, 100});
    }
    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObjectSet> set;
};

// With no members, "nothing in common" takes several forms: nullopt or nullptr for names and
// objects, -1 for tri-states and estimates, 0 for bonus, unit, colour and font size. The two type
// questions answer true, as there is no member to object.
TEST_F(SelectionAttributes, EmptySetGivesTheMixedAnswers) {
    EXPECT_EQ(set->kivType(), ObjectTypeVarious);
    EXPECT_EQ(set->name(), std::nullopt);
    EXPECT_EQ(set->isCompleteBonusFixed(), -1);
    EXPECT_EQ(set->isHidden(), -1);
    EXPECT_EQ(set->completeBonus(), 0);
    EXPECT_EQ(set->timeUnitType(), 0);
    EXPECT_EQ(set->expectedTime(), -1);
    EXPECT_EQ(set->expectedTimeInUnits(), -1);
    EXPECT_EQ(set->lateStartTime(), 0);
    EXPECT_EQ(set->colorAlpha(), 0);
    EXPECT_EQ(set->colorRed(), 0);
    EXPECT_EQ(set->nameFontSize(), 0);
    EXPECT_EQ(set->image(), nullptr);
    EXPECT_EQ(set->allocation(), nullptr);
    EXPECT_FALSE(set->isCanHaveAllocation());
    EXPECT_TRUE(set->typeCanChange(ObjectTypeDocument));
    EXPECT_TRUE(set->typeCanTransform(ObjectTypeDocument));
}

TEST_F(SelectionAttributes, NamesAndTypesAreSharedOrMixed) {
    auto a = process("Alpha", 112), b = process("Alpha", 312), c = process("Beta", 512);
    // Two of the three names agree, and that is not enough: one differing member makes the name
    // mixed.
    EXPECT_EQ(set->name(), std::nullopt);
    EXPECT_EQ(set->kivType(), ObjectTypeCommonProcess);
    set->setName(std::string("Gamma"));
    for (const auto& o : {a, b, c}) EXPECT_EQ(o->name(), "Gamma");
    EXPECT_EQ(set->name(), "Gamma");
    c->setName(std::nullopt);
    EXPECT_EQ(set->name(), std::nullopt);  // a member without a name

    // Within the section the type changes in place; a resource's type is reached by
    // transforming, and the new object takes the member's place in the set and the diagram.
    EXPECT_TRUE(set->typeCanChange(ObjectTypeDataProcess));
    set->setKivType(ObjectTypeDataProcess);
    EXPECT_EQ(set->kivType(), ObjectTypeDataProcess);
    // Still the same object in the first place, which tells a change in place from the replacement
    // further down.
    EXPECT_EQ(set->kivObjects()[0], a);
    EXPECT_FALSE(set->typeCanChange(ObjectTypeDocument));
    ASSERT_TRUE(set->typeCanTransform(ObjectTypeDocument));
    set->setKivType(ObjectTypeDocument);
    EXPECT_EQ(set->kivType(), ObjectTypeDocument);
    ASSERT_EQ(set->kivObjects().size(), 3u);
    auto made = set->kivObjects()[0];
    // The test still holds `a`, so its address cannot be reused and unequal pointers prove that a
    // new object was made.
    EXPECT_NE(made, a);
    EXPECT_TRUE(set->isMember(made.get()));
    EXPECT_FALSE(set->isMember(a.get()));
    EXPECT_NE(std::find(d->kivObjects().begin(), d->kivObjects().end(), made), d->kivObjects().end());
}

TEST_F(SelectionAttributes, ColourChannelsLeaveGroupsOut) {
    auto p = process("P");
    auto g = add(ObjectTypeGroup, "G", {900, 900, 300, 300});
    p->setColorRed(0.8);
    p->setColorAlpha(0.5);
    g->setColorRed(0.2);
    g->setColorAlpha(0.3);
    // Counting the group would give 0.5 for red, the mean of 0.8 and 0.2, and 0.4 for alpha.
    EXPECT_DOUBLE_EQ(set->colorRed(), 0.8);
    EXPECT_DOUBLE_EQ(set->colorAlpha(), 0.5);  // the mean leaves groups out
    // Clearing the mark first makes the later check show that the set's setter, not the setup
    // above, marked the member for saving.
    p->setIsNeedSave(false);
    set->setColorRed(0.4);
    EXPECT_DOUBLE_EQ(p->colorRed(), 0.4);
    EXPECT_DOUBLE_EQ(g->colorRed(), 0.2);
    EXPECT_TRUE(p->isNeedSave());
    set->setColorAlpha(0.6);
    EXPECT_DOUBLE_EQ(p->colorAlpha(), 0.6);
    // Alpha is written to the group too, although the group is left out when alpha is read; the
    // red setter above passed it by.
    EXPECT_DOUBLE_EQ(g->colorAlpha(), 0.6);

    // A member without colour makes the alpha 0 and drops out of the channel means.
    auto q = process("Q", 412);
    q->setColorRed(1.0);
    q->setColorAlpha(0);
    // Alpha is not a plain mean here: 0.6 and 0 would give 0.3. Red stays at P's 0.4, where
    // counting Q's 1.0 would give 0.7.
    EXPECT_EQ(set->colorAlpha(), 0);
    EXPECT_DOUBLE_EQ(set->colorRed(), 0.4);
}

TEST_F(SelectionAttributes, EstimatesAndUnitsOverTheMembersThatRun) {
    auto a = process("A", 112), b = process("B", 312);
    auto comment = add(ObjectTypeComment, "C", {712, 412, 150, 100});
    // An odd value that no other line uses, so the check after the set's setter can tell that the
    // comment kept its own.
    comment->setExpectedTimeDirect(99);
    a->setExpectedTimeDirect(kHour);
    b->setExpectedTimeDirect(2 * kHour);
    // One hour and two hours differ, so the set answers -1, the same value that stands for an
    // unset estimate.
    EXPECT_EQ(set->expectedTime(), -1);
    set->setExpectedTime(1.5 * kHour);
    EXPECT_EQ(a->expectedTime(), 1.5 * kHour);
    EXPECT_EQ(b->expectedTime(), 1.5 * kHour);
    EXPECT_EQ(comment->expectedTime(), 99);  // comments take no part
    EXPECT_EQ(set->expectedTime(), 1.5 * kHour);

    // Each member takes the number in its own unit.
    a->setTimeUnitType(3);  // hours
    b->setTimeUnitType(4);  // days
    EXPECT_EQ(set->timeUnitType(), 0);
    set->setExpectedTimeInUnits(2);
    EXPECT_DOUBLE_EQ(a->expectedTimeInUnits(), 2);
    EXPECT_DOUBLE_EQ(b->expectedTimeInUnits(), 2);
    EXPECT_DOUBLE_EQ(set->expectedTimeInUnits(), 2);
    EXPECT_NE(a->expectedTime(), b->expectedTime());
    // The same number 2 is a different length in hours and in days, so the estimate in seconds is
    // mixed while the one in units is shared.
    EXPECT_EQ(set->expectedTime(), -1);
    set->setTimeUnitType(3);
    EXPECT_EQ(set->timeUnitType(), 3);
    EXPECT_EQ(comment->timeUnitType(), 0);

    // An unset member makes every estimate unset.
    b->setOptimisticTimeDirect(-1);
    a->setOptimisticTimeDirect(kHour);
    EXPECT_EQ(set->optimisticTime(), -1);
    EXPECT_EQ(set->optimisticTimeInUnits(), -1);
}

// The tri-states answer 1 when the members that count all have the flag, 0 when none has it and -1
// when they differ.
TEST_F(SelectionAttributes, CompletionAndHiddenStateAreTriStates) {
    auto a = process("A", 112), b = process("B", 312);
    auto folder = add(ObjectTypeFolder, "F", {712, 412, 150, 100});
    EXPECT_EQ(set->isCompleteBonusFixed(), 0);
    EXPECT_EQ(set->isHidden(), 0);
    a->setIsHiddenOrLocked(true);
    EXPECT_EQ(set->isHidden(), -1);
    folder->setIsHiddenOrLocked(true);  // folders take no part
    b->setIsHiddenOrLocked(true);
    EXPECT_EQ(set->isHidden(), 1);
    set->setIsCompleteBonusFixed(true);
    set->setCompleteBonus(40);
    EXPECT_EQ(set->isCompleteBonusFixed(), 1);
    EXPECT_EQ(set->completeBonus(), 40);
    // The setters skip the folder as well, so its flag and bonus keep their initial values.
    EXPECT_FALSE(folder->isCompleteBonusFixed());
    EXPECT_EQ(folder->completeBonus(), 0);
    b->setCompleteBonusDirect(10);
    // 40 and 10 have nothing in common, so the answer is 0 and not the mean 25. A caller cannot
    // tell this 0 from a bonus of 0 shared by the members.
    EXPECT_EQ(set->completeBonus(), 0);
}

TEST_F(SelectionAttributes, FontsShareFaceAndSize) {
    auto a = process("A", 112), b = process("B", 312);
    set->setNameFontFace(std::string("DejaVu Serif"));
    set->setNameFontSize(21);
    EXPECT_EQ(set->nameFontFace(), "DejaVu Serif");
    EXPECT_EQ(set->nameFontSize(), 21);
    EXPECT_EQ(set->nameFont(), a->nameFont());
    EXPECT_EQ(set->nameFont().size(), 21);
    b->setNameFontSize(0);
    // Sizes 21 and 0 differ, which also gives 0. The set's font is then built from the shared face
    // and size 0, just as b's own is, so the two compare equal below.
    EXPECT_EQ(set->nameFontSize(), 0);
    // The common face at the default size.
    EXPECT_EQ(set->nameFont(), b->nameFont());
    b->setNameFontFace(std::string("DejaVu Sans"));
    // No common face: the default font, at no common size.
    EXPECT_EQ(set->nameFont(), kivObject::defaultNameFont());
}

TEST_F(SelectionAttributes, AllocationsOwnedByEveryMember) {
    auto depot = kivLocation::create();
    depot->setName("Depot");
    kivLocation::addLocation(depot);
    auto yard = kivLocation::create();
    yard->setName("Yard");
    kivLocation::addLocation(yard);
    // Links both sides: the object gets the allocation and the allocation names its object. That
    // back reference is how the checks below tell an allocation of one's own from an inherited
    // one.
    auto own = [](const std::shared_ptr<kivObject>& o, const std::shared_ptr<kivLocation>& l, uint64_t roles) {
        auto a = kivAllocation::create();
        a->setLocation(l);
        a->setLocationRoles(roles);
        a->setObject(o);
        o->setAllocation(a);
        return a;
    };
    auto a = process("A", 112), b = process("B", 312);
    add(ObjectTypeComment, "C", {712, 412, 150, 100});  // cannot have one
    EXPECT_TRUE(set->isCanHaveAllocation());
    EXPECT_EQ(set->allocation(), nullptr);
    own(a, depot, 6);
    auto bAllocation = own(b, depot, 3);
    auto common = set->allocation();
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->location(), depot);
    // The common roles are the bits both members have: 6 is 110 and 3 is 011, which leaves 010, or
    // 2.
    EXPECT_EQ(common->locationRoles(), 2u);
    // The common allocation belongs to no member, so its object is null.
    EXPECT_EQ(common->object(), nullptr);
    bAllocation->setLocation(yard);
    EXPECT_EQ(set->allocation(), nullptr);

    // A member that only inherits its allocation from a group makes it mixed; setting one
    // gives that member one of its own and rewrites the other's in place.
    auto g = add(ObjectTypeGroup, "G", {1000, 1000, 600, 400});
    // The group leaves the set but stays in the diagram, where it can still pass its allocation on
    // to a process inside it.
    set->removeObject(g);
    own(g, yard, 1);
    set->removeObject(b);
    auto c = add(ObjectTypeCommonProcess, "In group", {1100, 1100, 150, 100});
    ASSERT_NE(c->allocation(), nullptr);
    EXPECT_EQ(c->allocation()->object(), g);
    EXPECT_EQ(set->allocation(), nullptr);
    auto wanted = kivAllocation::create();
    wanted->setLocation(yard);
    wanted->setLocationRoles(5);
    auto aAllocation = a->allocation();
    set->setAllocation(wanted);
    // The same pointer as before the call, now with the new location: a member that owns an
    // allocation keeps that record.
    EXPECT_EQ(a->allocation(), aAllocation);
    EXPECT_EQ(a->allocation()->location(), yard);
    ASSERT_NE(c->allocation(), nullptr);
    // Before the call this named the group; now it names the process itself.
    EXPECT_EQ(c->allocation()->object(), c);
    EXPECT_EQ(c->allocation()->locationRoles(), 5u);
    EXPECT_EQ(set->allocation()->location(), yard);
    set->setAllocation(nullptr);
    EXPECT_EQ(a->allocation(), nullptr);
}

TEST_F(SelectionAttributes, OnlyTheFirstLinkOpensAndItsCompletedAddressSpreads) {
    auto plain = process("Plain", 112), linked = process("Linked", 312), other = process("Other", 512);
    linked->setLinkRef(std::string("example.com"));
    other->setLinkRef(std::string("other.org"));
    EXPECT_EQ(set->linkRef(), std::nullopt);
    // The recorded openings may already hold entries, so the test counts from here and expects
    // exactly one more.
    const size_t before = platform::Opener::recorded().size();
    set->activateLink();
    const auto opened = platform::Opener::recorded();
    ASSERT_EQ(opened.size(), before + 1);
    EXPECT_EQ(opened.back(), "http://example.com");
    // Opening completed the address, so every member takes it.
    for (const auto& o : {plain, linked, other}) EXPECT_EQ(o->linkRef(), "http://example.com");
    EXPECT_EQ(set->linkRef(), "http://example.com");
}

}  // namespace
