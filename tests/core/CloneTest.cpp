// Clones, copies and type changes of objects.
#include <gtest/gtest.h>

#include "core/kivAllocation.h"
#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivWorkResource.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/ModelTestTree.h"

using coretest::CoreTest;

namespace {

// Fills a source with two groups of fields, clones it and checks that the first group arrives
// while the second stays at its defaults. No delegate is launched: cloning works on the objects in
// memory alone.
TEST(Clone, CopiesTheUserVisibleContentOnly) {
    // Earlier than both timestamps set below, so a clone stamped with the present time would show
    // 1000 instead of the source's 2500.
    platform::Clock::set(1000);
    auto s = kivObject::kivObjectByType(100);
    s->setName(std::string("Source"));
    s->setDescription(std::string("About"));
    s->setRect({12, 22, 150, 120});
    s->setCompleteBonusDirect(30);
    s->setIsCompleteBonusFixed(true);
    s->setAltCount(2);
    s->setStringB(std::string("b"));
    s->setObjectDate(5000.0);
    s->setObjectPeriodType(3);
    s->setObjectPeriodLenght(2.5f);
    s->setExpectedTimeDirect(3600);
    s->setLinkRefDirect(std::string("http://x"));
    s->setNumberParm2(7);
    s->setColorRed(0.5);
    s->setListOrderDirect(4);
    s->setLayers(0x6);
    s->setNameFontSize(17);
    s->setIsFlagA(true);
    s->setCalendarID(9);
    s->setQueuePriority(3);
    s->setDrillDownData(std::vector<uint8_t>{1, 2, 3});
    // Not copied:
    s->setKivID(41);
    s->setKivGUID(std::string("G-41"));
    s->setFlowMode(1);
    s->setIsSystemObject(true);
    s->setIsTOCCriticalPath(true);
    s->setIsFlagB(true);
    s->setIsPreview(true);
    s->setCalendarEventID(std::string("event"));
    // Unlike the fields just above, this time and the next one do reach the clone, as the checks
    // for 2000 and 2500 show.
    s->setParmTimestamp(2000.0);
    s->setObjectTimestamp(2500.0);

    // The type changes from 100 to 101 in the same step. The second argument, false, leaves the
    // drill-down diagram out; the drillDownData bytes are copied all the same.
    auto c = s->clone(101, false);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kivType(), 101);
    EXPECT_EQ(c->name(), "Source");
    EXPECT_EQ(c->description(), "About");
    EXPECT_EQ(c->rect(), s->rect());
    EXPECT_EQ(c->completeBonus(), 30);
    EXPECT_TRUE(c->isCompleteBonusFixed());
    EXPECT_EQ(c->altCount(), 2u);
    EXPECT_EQ(c->stringB(), "b");
    EXPECT_EQ(c->objectDate(), 5000.0);
    EXPECT_EQ(c->objectPeriodType(), 3);
    EXPECT_EQ(c->objectPeriodLenght(), 2.5f);
    EXPECT_EQ(c->expectedTime(), 3600);
    EXPECT_EQ(c->linkRef(), "http://x");
    EXPECT_EQ(c->numberParm2(), 7);
    EXPECT_EQ(c->colorRed(), 0.5);
    EXPECT_EQ(c->listOrder(), 4);
    EXPECT_EQ(c->layers(), 0x6u);
    EXPECT_EQ(c->nameFontSize(), 17);
    EXPECT_TRUE(c->isFlagA());
    EXPECT_EQ(c->calendarID(), 9u);
    EXPECT_EQ(c->queuePriority(), 3);
    EXPECT_EQ(c->drillDownData(), s->drillDownData());
    // The clone remembers what it was made from; transformTo, which replaces its source, clears
    // this again.
    EXPECT_EQ(c->sourceObject(), s);
    EXPECT_EQ(c->parmTimestamp(), 2000.0);

    EXPECT_EQ(c->kivID(), 0u);
    EXPECT_EQ(c->kivGUID(), std::nullopt);
    EXPECT_EQ(c->flowMode(), 0);
    EXPECT_FALSE(c->isSystemObject());
    EXPECT_FALSE(c->isTOCCriticalPath());
    EXPECT_FALSE(c->isFlagB());
    EXPECT_FALSE(c->isPreview());
    EXPECT_EQ(c->calendarEventID(), std::nullopt);

    // Marked for saving, yet carrying the source's change time.
    EXPECT_TRUE(c->isNeedSave());
    EXPECT_EQ(c->objectTimestamp(), 2500.0);
    EXPECT_FALSE(c->isLoadingInProcess());
}

// Of the assignments only those with the own subtype are copied; the ones that came from a group
// or a parent stay behind. The allocation is copied as a new record.
TEST(Clone, PostingTypeAndOwnAssignmentsOnly) {
    auto s = kivObject::kivObjectByType(100);
    s->setExtAppPostType(2);
    auto r = kivWorkResource::create();
    r->setKivID(5);
    auto own = kivAssignment::create();
    own->setResource(r);
    s->addAssignment(own);
    auto fromGroup = kivAssignment::create();
    fromGroup->setResource(r);
    fromGroup->setSubtype(kivAssignment::kFromGroup);
    s->addAssignment(fromGroup);
    auto place = kivAllocation::create();
    place->setLocationID(8);
    s->setAllocation(place);
    // Makes sure the source holds both records, so that the single one in the copy comes from the
    // filter and not from a refused add.
    ASSERT_EQ(s->assignments()->size(), 2u);

    auto c = s->copy();
    EXPECT_EQ(c->extAppPostType(), 2);
    // Not set anywhere in this test: the answer comes with the posting type that was copied.
    EXPECT_TRUE(c->isRemindersPost());
    ASSERT_TRUE(c->assignments());
    ASSERT_EQ(c->assignments()->size(), 1u);
    auto copied = c->assignments()->front();
    // A record of its own, so that a later change to the copy's assignment cannot reach the
    // source's.
    EXPECT_NE(copied, own);
    EXPECT_EQ(copied->resourceID(), 5u);
    EXPECT_EQ(copied->subtype(), kivAssignment::kOwn);
    ASSERT_NE(c->allocation(), nullptr);
    EXPECT_NE(c->allocation(), place);
    EXPECT_EQ(c->allocation()->locationID(), 8u);

    auto onlyInherited = kivObject::kivObjectByType(100);
    auto inherited = kivAssignment::create();
    inherited->setSubtype(kivAssignment::kFromParent);
    onlyInherited->addAssignment(inherited);
    EXPECT_FALSE(onlyInherited->copy()->assignments());  // an empty list is dropped
}

// copy() also copies the diagram nested in the object, with its objects and links, whereas clone
// with false leaves it out. The nested diagram holds two linked objects, so the links can be
// checked as well as the objects.
TEST(Clone, CopyTakesACopyOfTheDrillDown) {
    auto d = modeltest::diagram("D");
    auto s = modeltest::add(d, 100, "S");
    auto inner = modeltest::nest(s);
    auto x = modeltest::add(inner, 100, "X");
    auto y = modeltest::add(inner, 100, "Y");
    modeltest::connect(inner, x, y);

    auto c = s->copy();
    auto cd = c->drillDown();
    ASSERT_NE(cd, nullptr);
    EXPECT_NE(cd, inner);
    EXPECT_EQ(cd->parent(), c);
    EXPECT_EQ(cd->sourceObject(), inner);
    ASSERT_EQ(cd->kivObjects().size(), 2u);
    EXPECT_EQ(cd->kivObjects()[0]->sourceObject(), x);
    ASSERT_EQ(cd->kivLinks().size(), 1u);
    // The copied link must join the copied objects. Were it still tied to x and y, the new diagram
    // would point into the source's.
    EXPECT_EQ(cd->kivLinks()[0]->from(), cd->kivObjects()[0]);
    EXPECT_EQ(cd->kivLinks()[0]->to(), cd->kivObjects()[1]);
    EXPECT_EQ(inner->kivLinks()[0]->from(), x);  // the source is untouched
    // S stands in diagram D, but its copy belongs to no diagram until a caller places it.
    EXPECT_EQ(c->diagramm(), nullptr);
    EXPECT_FALSE(s->clone(100, false)->haveDrillDown());
}

// Runs over CoreTest's launched delegate, because a type change is also followed into the rows
// that hierarchySave writes.
class Transform : public CoreTest {};

// A refused change returns null and leaves the object where it was. Refusal can depend on the
// target type (302), on the object's own type (303) or on what it holds (a drill-down).
TEST_F(Transform, RefusedChanges) {
    auto d = modeltest::diagram("D");
    auto p = modeltest::add(d, 100, "P");
    EXPECT_EQ(p->transformTo(302), nullptr);
    EXPECT_EQ(modeltest::add(d, 303, "G")->transformTo(100), nullptr);
    modeltest::nest(p);
    EXPECT_EQ(p->transformTo(301), nullptr);  // a decision step may not hold a drill-down
    EXPECT_EQ(d->kivObjects()[0], p);
}

// Cloning from 100 to 101 keeps period type, length and date; turning a 400 into a 100 clears all
// three, so the new object does not carry the trigger's schedule.
TEST_F(Transform, TriggerLosesItsPeriodAndDate) {
    auto d = modeltest::diagram("D");
    auto t = modeltest::add(d, 400, "T");
    t->setObjectPeriodType(4);
    t->setObjectPeriodLenght(2);
    t->setObjectDate(5000.0);
    auto p = t->transformTo(100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->objectPeriodType(), 0);
    EXPECT_EQ(p->objectPeriodLenght(), 0);
    EXPECT_EQ(p->objectDate(), std::nullopt);
}

// transformTo puts a new object in the place of the old one. The first half follows the
// identifier, the links and the notification for a decision step, the second half the drill-down
// of another object, down to its row.
TEST_F(Transform, HandsOverIdentityLinksAndDrillDown) {
    auto d = modeltest::diagram("D");
    auto a = modeltest::add(d, 100, "A");
    auto s = modeltest::add(d, 301, "S");
    auto b = modeltest::add(d, 100, "B");
    auto in = modeltest::connect(d, a, s);
    auto out = modeltest::connect(d, s, b);
    out->setOutPort(2);
    // Gives s its identifier, without which there would be nothing to hand over.
    d->hierarchySave();
    const uint64_t id = s->kivID();
    auto s2 = modeltest::add(d, 100, "S2");
    auto inner = modeltest::nest(s2);
    d->hierarchySave();

    std::vector<std::pair<const void*, std::shared_ptr<kivObject>>> seen;
    // The null sender means objects of any identity are heard; the new object, which will be the
    // sender, does not exist yet.
    platform::NotificationCenter::defaultCenter().addObserver(
        ObjectDidTransformedNotification, nullptr, [&](const platform::Notification& n) {
            auto old = n.info<std::shared_ptr<kivObject>>("OldObject");
            seen.emplace_back(n.sender, old ? *old : nullptr);
        });

    auto c = s->transformTo(100);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kivID(), id);
    EXPECT_EQ(c->name(), "S");
    EXPECT_EQ(s->kivID(), 0u);
    // The old object has lost its identifier; if it still asked to be saved, it could be stored
    // again as a second row beside its successor.
    EXPECT_FALSE(s->isNeedSave());
    EXPECT_EQ(c->sourceObject(), nullptr);
    EXPECT_EQ(in->to(), c);
    EXPECT_EQ(out->from(), c);
    EXPECT_EQ(out->outPort(), 0u);  // the option chosen at the decision is gone
    // The old object must be gone from the list and the new one present just once, so neither a
    // leftover nor a double entry passes.
    EXPECT_EQ(std::count(d->kivObjects().begin(), d->kivObjects().end(), s), 0);
    EXPECT_EQ(std::count(d->kivObjects().begin(), d->kivObjects().end(), c), 1);
    EXPECT_TRUE(seen.empty());  // posted when idle
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, c.get());
    // The notification carries the old object as a shared pointer, so an observer can still reach
    // it after the diagram has dropped it.
    EXPECT_EQ(seen[0].second, s);

    auto c2 = s2->transformTo(200);
    ASSERT_NE(c2, nullptr);
    // The very same diagram changes hands, with its parent turned to the new object; copy() would
    // have made a second one.
    EXPECT_EQ(c2->drillDown(), inner);
    EXPECT_EQ(inner->parent(), c2);
    EXPECT_FALSE(s2->haveDrillDown());
    // Writes the change so the two queries can read the row itself: it must hold the new type 200
    // and still name the same nested diagram.
    d->hierarchySave();
    EXPECT_EQ(coretest::scalar(db(), "SELECT kiv_type FROM kiv_object WHERE object_id=" + std::to_string(c2->kivID())),
              200);
    EXPECT_EQ(coretest::scalar(db(), "SELECT drilldown_id FROM kiv_object WHERE object_id=" + std::to_string(c2->kivID())),
              static_cast<int64_t>(inner->kivID()));
}

}  // namespace

#include "execution/kivTiming.h"

namespace {

// The runs move to the new object instead of being copied, both in the list and in the slots for
// the real and the planned run.
TEST_F(Transform, TakesTheRunsThemselves) {
    auto d = modeltest::diagram("D");
    auto s = modeltest::add(d, 100, "S");
    auto real = std::make_shared<kivTiming>();
    auto plan = std::make_shared<kivTiming>();
    plan->setMode(1);
    // Started runs: the new object is examined by the run engine, which drops a run without
    // a start in a diagram without parent.
    real->setStart(1000.0);
    plan->setStart(1000.0);
    s->setKivTimings(TimingList{real, plan});
    s->setRealTiming(real);
    s->setPlanTiming(plan);
    auto c = s->transformTo(200);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->kivTimings());
    // The lists hold shared pointers, so equality here means the same two run objects in the same
    // order, not copies with equal values.
    EXPECT_EQ(*c->kivTimings(), (TimingList{real, plan}));
    EXPECT_EQ(c->realTiming(), real);
    EXPECT_EQ(c->planTiming(), plan);
    // The old object must let go of the list, or two objects would share the same runs.
    EXPECT_FALSE(s->kivTimings());
}

}  // namespace
