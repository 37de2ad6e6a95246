// An object's calendars: the effective calendar against a table of cases, the conversion of
// durations when it changes, and working time measured and added through it.
#include <gtest/gtest.h>

#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "execution/kivTiming.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "scheduling/calendars/kivCalendar.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/scheduling/SchedulingTestSupport.h"

using coretest::CoreTest;
using schedtest::at;
using schedtest::kHour;

namespace {

// Monday to Friday, 9:00-13:00 and 14:00-18:00: 8 hours a day, 40 a week.
std::shared_ptr<kivCalendar> officeWeek() {
    // The tests take the hours of a newly created calendar as they come. Registering it lets an
    // object refer to it by identifier alone, as setCalendarID does in the cases below.
    auto c = kivCalendar::create();
    kivCalendar::addCalendar(c);
    return c;
}

// Every day 8:00-12:00: 4 hours a day, 28 a week.
std::shared_ptr<kivCalendar> morningsOnly() {
    // Hours are given as seconds from midnight, so 28800 to 43200 is 8:00 to 12:00. It differs
    // from the office week in daily hours and in working days, so a mix-up of the two calendars
    // changes the results.
    auto c = schedtest::weekly({{8 * 3600, 12 * 3600, 100}});
    kivCalendar::addCalendar(c);
    return c;
}

// The helpers build the two inputs of the effective calendar besides the object's own: a resource
// with its calendar, and the assignment that ties the resource to an object.
class ObjectCalendar : public CoreTest {
protected:
    // The calendar may be null, which stands for a resource that works in natural time.
    std::shared_ptr<kivWorkResource> resource(const std::shared_ptr<kivCalendar>& c) {
        auto r = kivWorkResource::create();
        r->setName("R");
        r->setCalendar(c);
        kivWorkResource::addWorkResource(r);
        return r;
    }
    // Units are a percentage of the resource's time: 100 takes its calendar as it is, 50 halves
    // the working time. The mode decides where the resource's part stands in a composite calendar.
    static std::shared_ptr<kivAssignment> assign(const std::shared_ptr<kivObject>& o, const std::shared_ptr<kivWorkResource>& r,
                                                 double units = 100, int32_t mode = 0) {
        auto a = kivAssignment::create();
        a->setResource(r);
        a->setUnits(units);
        a->setAddMode(mode);
        o->addAssignment(a);
        return a;
    }
};

// A missing calendar still counts as valid, and the calculations fall back to plain seconds. An
// interval without a start is 0, and a start date keeps its half second instead of being rounded.
TEST_F(ObjectCalendar, NoCalendarIsNaturalTime) {
    auto o = kivObject::create();
    EXPECT_EQ(o->actualCalendar(), nullptr);
    EXPECT_TRUE(o->isActualCalendarValid());
    double t = at(2026, 3, 2, 9);
    EXPECT_DOUBLE_EQ(o->dateByAddingTo(t, 3600), t + 3600);
    EXPECT_DOUBLE_EQ(o->timeIntervalFrom(t, t + 5000), 5000);
    EXPECT_DOUBLE_EQ(o->timeIntervalFrom(std::nullopt, t), 0);
    EXPECT_DOUBLE_EQ(o->nativeTimeFor(100), 100);
    EXPECT_DOUBLE_EQ(o->workTimeFor(100), 100);
    EXPECT_EQ(o->validateAsStart(t + 0.5), t + 0.5);
}

// newActualCalendar works the calendar out and returns it at once, so these cases need neither a
// validation nor a turn of the run loop.
TEST_F(ObjectCalendar, EffectiveCalendarCases) {
    auto office = officeWeek();
    auto mornings = morningsOnly();

    {
        SCOPED_TRACE("own calendar only");
        auto o = kivObject::create();
        o->setCalendarID(office->kivID());
        EXPECT_EQ(o->newActualCalendar(), office);
    }
    {
        SCOPED_TRACE("one full-time resource without a calendar: natural");
        auto o = kivObject::create();
        assign(o, resource(nullptr));
        auto c = o->newActualCalendar();
        ASSERT_NE(c, nullptr);
        // A resource without a calendar yields a native calendar object, not null. Null is the
        // answer for an object that has no usable source, as in the last case of this test.
        EXPECT_TRUE(c->isNative());
    }
    {
        SCOPED_TRACE("one full-time resource: its calendar itself");
        auto o = kivObject::create();
        assign(o, resource(mornings));
        // With 100 units and a single source nothing has to be combined, so the resource's own
        // calendar comes back and no copy is made.
        EXPECT_EQ(o->newActualCalendar(), mornings);
    }
    {
        SCOPED_TRACE("half time: the resource's active calendar scaled, its exceptions included");
        auto r = resource(mornings);
        auto holiday = schedtest::oneDay(at(2026, 3, 4));
        // The exception belongs to the resource and not to its calendar, so the one extra entry
        // counted below shows that both lists are merged.
        r->addException(holiday);
        auto o = kivObject::create();
        assign(o, r, 50);
        auto c = o->newActualCalendar();
        ASSERT_NE(c, nullptr);
        EXPECT_NE(c, mornings);
        EXPECT_DOUBLE_EQ(c->workTimeOfWeek(), mornings->workTimeOfWeek() * 0.5);
        EXPECT_EQ(c->exceptions().size(), mornings->exceptions().size() + 1);
        // Wednesday is off: two hours on Tuesday morning, then Thursday.
        EXPECT_EQ(schedtest::local(c->dateByAddingTo(at(2026, 3, 3, 8), 2 * kHour + 60)),
                  schedtest::local(at(2026, 3, 5, 8, 2)));
    }
    {
        SCOPED_TRACE("one resource and an own calendar: a composite with the own part in mode 2");
        auto o = kivObject::create();
        o->setCalendarID(office->kivID());
        // The add mode 1 given here comes back as the mode of the resource's part, which stands
        // before the object's own.
        assign(o, resource(mornings), 100, 1);
        auto c = o->newActualCalendar();
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->complex().has_value());
        ASSERT_EQ(c->complex()->size(), 2u);
        EXPECT_EQ(c->complex()->at(0)->mode(), 1);
        EXPECT_EQ(c->complex()->at(0)->calendar(), mornings);
        EXPECT_EQ(c->complex()->at(1)->mode(), 2);
        EXPECT_EQ(c->complex()->at(1)->calendar(), office);
    }
    {
        SCOPED_TRACE("two resources: parts ordered by add mode");
        auto o = kivObject::create();
        // The assignments are added in the reverse of the expected order, so the result can only
        // come from sorting by mode: 0 before 2.
        assign(o, resource(office), 100, 2);
        assign(o, resource(mornings), 100, 0);
        auto c = o->newActualCalendar();
        ASSERT_TRUE(c && c->complex());
        EXPECT_EQ(c->complex()->at(0)->calendar(), mornings);
        EXPECT_EQ(c->complex()->at(1)->calendar(), office);
    }
    {
        SCOPED_TRACE("missing resources are skipped; none left gives the own calendar");
        auto o = kivObject::create();
        o->setCalendarID(office->kivID());
        auto a = kivAssignment::create();
        // No resource is registered under 999. The assignment stays on the object but adds no
        // part, so the own calendar is returned itself and not inside a composite.
        a->setResourceID(999);
        o->addAssignment(a);
        EXPECT_EQ(o->newActualCalendar(), office);
        auto lone = kivObject::create();
        auto b = kivAssignment::create();
        b->setResourceID(999);
        lone->addAssignment(b);
        EXPECT_EQ(lone->newActualCalendar(), nullptr);
    }
}

TEST_F(ObjectCalendar, WorkingTimeThroughTheCalendar) {
    auto o = kivObject::create();
    o->setCalendar(officeWeek());
    double monday9 = at(2026, 3, 2, 9);
    // The lunch hour does not count: four hours up to 13:00 and four from 14:00 fill the day to
    // 18:00. Ten hours leave two for Tuesday, which ends at 11:00.
    EXPECT_EQ(schedtest::local(o->dateByAddingTo(monday9, 8 * kHour)), schedtest::local(at(2026, 3, 2, 18)));
    EXPECT_EQ(schedtest::local(o->dateByAddingTo(monday9, 10 * kHour)), schedtest::local(at(2026, 3, 3, 11)));
    EXPECT_DOUBLE_EQ(o->timeIntervalFrom(monday9, at(2026, 3, 3, 9)), 8 * kHour);
    // 13:30 falls into the break. A start moves forward to the next working moment and an end
    // moves back to the last one, so neither adds working time.
    EXPECT_EQ(o->validateAsStart(at(2026, 3, 2, 13, 30)), at(2026, 3, 2, 14));
    EXPECT_EQ(o->validateAsEnd(at(2026, 3, 2, 13, 30)), at(2026, 3, 2, 13));
    // 604800 seconds are one week. Both conversions scale by the working time of a week, here 40
    // of 168 hours, and do not depend on a date.
    EXPECT_DOUBLE_EQ(o->workTimeFor(604800), 40 * kHour);
    EXPECT_DOUBLE_EQ(o->nativeTimeFor(40 * kHour), 604800);
}

TEST_F(ObjectCalendar, OwnCalendarChangeConvertsDurations) {
    auto office = officeWeek();
    auto mornings = morningsOnly();
    auto o = kivObject::create();
    o->setExpectedTimeDirect(8 * kHour);
    o->setOptimisticTimeDirect(-1.0);
    o->setLateStartTimeDirect(3600);
    // Clearing the mark here makes sure that the one checked further down comes from setCalendar.
    o->setIsNeedSave(false);

    // From natural time: the 8 hours become the working time they span.
    o->setCalendar(office);
    EXPECT_EQ(o->calendarID(), office->kivID());
    EXPECT_EQ(o->actualCalendar(), office);
    // 28800 seconds times 40/168 give about 6857, a little under two working hours. The late start
    // is scaled by the same factor, from 3600 to about 857.
    EXPECT_NEAR(o->expectedTime(), 40 * kHour * 8 * kHour / 604800, 1e-6);
    EXPECT_DOUBLE_EQ(o->optimisticTime(), -1.0);  // unset estimates stay unset
    EXPECT_NEAR(o->lateStartTime(), 40 * kHour * 3600 / 604800, 1e-6);
    EXPECT_TRUE(o->isNeedSave());

    // Between two calendars the working length stays.
    o->setExpectedTimeDirect(8 * kHour);
    o->setCalendar(mornings);
    EXPECT_DOUBLE_EQ(o->expectedTime(), 8 * kHour);
    EXPECT_EQ(o->actualCalendar(), mornings);

    // The same calendar again records nothing.
    o->setIsNeedSave(false);
    auto stamp = o->objectTimestamp();
    // The clock moves on so that a newly written timestamp would differ from the one kept.
    platform::Clock::advance(60);
    o->setCalendar(mornings);
    EXPECT_FALSE(o->isNeedSave());
    EXPECT_EQ(o->objectTimestamp(), stamp);

    // No calendar: back to natural time.
    o->setCalendar(nullptr);
    EXPECT_EQ(o->calendarID(), 0u);
    EXPECT_EQ(o->actualCalendar(), nullptr);
    // The way back uses the calendar being left, the mornings with 28 hours a week: 8 hours times
    // 168/28 make 48 hours.
    EXPECT_NEAR(o->expectedTime(), 8 * kHour * 604800 / (28 * kHour), 1e-6);
}

TEST_F(ObjectCalendar, CalendarLoadedLazilyByIdentifier) {
    auto office = officeWeek();
    auto o = kivObject::create();
    o->setCalendarID(office->kivID());
    EXPECT_EQ(o->calendar(), office);
    o->setIsNeedSave(false);
    EXPECT_FALSE(o->isNeedSave());
    auto gone = kivObject::create();
    gone->setCalendarID(12345);
    // An identifier that matches no calendar reads as null.
    EXPECT_EQ(gone->calendar(), nullptr);
}

TEST_F(ObjectCalendar, AssignmentChangesRebuildAfterValidation) {
    auto mornings = morningsOnly();
    auto o = kivObject::create();
    EXPECT_EQ(o->actualCalendar(), nullptr);
    auto a = assign(o, resource(mornings));
    // The rebuild comes with a delayed validation, so the loop is advanced after each change
    // before the calendar is read. At half units the 28 hours become 14.
    platform::RunLoop::main().advance(0.8);
    EXPECT_EQ(o->actualCalendar(), mornings);
    a->setUnits(50);
    platform::RunLoop::main().advance(0.8);
    ASSERT_NE(o->actualCalendar(), nullptr);
    EXPECT_DOUBLE_EQ(o->actualCalendar()->workTimeOfWeek(), 14 * kHour);
}

TEST_F(ObjectCalendar, ResourceCalendarChangeReachesItsUsersOnSave) {
    auto office = officeWeek();
    auto mornings = morningsOnly();
    auto r = resource(office);
    auto d = kivDiagramm::diagrammWithName("D", platform::Rect{0, 0, 500, 500});
    auto o = kivObject::createWithName("O", platform::Rect{10, 10, 50, 50});
    d->addObject(o);
    assign(o, r);
    // Validating directly settles the object on the office calendar without waiting for the run
    // loop.
    o->validateObject();
    EXPECT_EQ(o->actualCalendar(), office);

    // Changing the resource's calendar only marks the resource. Its users keep their old effective
    // calendar until saveResources passes the change on and clears the mark, so code that reads
    // them in between sees the old hours.
    r->setCalendar(mornings);
    EXPECT_TRUE(r->isNeedUpdate());
    EXPECT_EQ(o->actualCalendar(), office);  // not yet told
    kivWorkResource::saveResources();
    EXPECT_FALSE(r->isNeedUpdate());
    EXPECT_EQ(o->actualCalendar(), mornings);
}

TEST_F(ObjectCalendar, HiddenObjects) {
    auto o = kivObject::create();
    EXPECT_FALSE(o->isHidden());
    o->setIsHiddenOrLocked(true);
    EXPECT_TRUE(o->isHidden());
    // The flag set above is not cleared. isHidden also looks at the real timing, and its presence
    // outweighs the flag.
    o->setRealTiming(std::make_shared<kivTiming>());
    EXPECT_FALSE(o->isHidden());  // a locked object with a current timing shows
}

}  // namespace
