// Composite calendars, copies, added exceptions, equality and the common holidays.
#include <gtest/gtest.h>

#include "tests/scheduling/SchedulingTestSupport.h"

using schedtest::annual;
using schedtest::at;
using schedtest::day;
using schedtest::oneDay;
using schedtest::weekly;
using Times = std::vector<kivWorkingInterval>;

namespace {
// Interval bounds are seconds from midnight, so 9 * kHourC is 32400, nine in the morning.
constexpr int64_t kHourC = 3600;
}

// The modes go in as 2, 0, 1, 0 and must come out sorted, with parts of equal mode staying in the
// order they were added: cals[1] before cals[3]. The order matters because each part is combined
// with the result of those before it.
TEST(CompositeCalendar, PartsAreOrderedByMode) {
    kivCalendar c;
    std::vector<std::shared_ptr<kivCalendar>> cals;
    for (int i = 0; i < 4; ++i) cals.push_back(kivCalendar::create());
    c.addComplexPart(2, cals[0]);
    c.addComplexPart(0, cals[1]);
    c.addComplexPart(1, cals[2]);
    c.addComplexPart(0, cals[3]);
    c.addComplexPart(0, nullptr);  // ignored
    ASSERT_TRUE(c.complex());
    std::vector<int32_t> modes;
    std::vector<std::shared_ptr<kivCalendar>> order;
    for (const auto& p : *c.complex()) {
        modes.push_back(p->mode());
        order.push_back(p->calendar());
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{0, 0, 1, 2}));
    EXPECT_EQ(order, (std::vector<std::shared_ptr<kivCalendar>>{cals[1], cals[3], cals[2], cals[0]}));
    EXPECT_EQ(kivCalendar::calendarAddModeString(0), "+");
    EXPECT_EQ(kivCalendar::calendarAddModeString(1), "\u2295");
    EXPECT_EQ(kivCalendar::calendarAddModeString(2), "\u2299");
    // A mode outside 0 to 2 falls back to the sign of mode 0.
    EXPECT_EQ(kivCalendar::calendarAddModeString(5), "+");
}

TEST(CompositeCalendar, BuildsTheWeekFromItsParts) {
    auto nineToFive = weekly({{9 * kHourC, 17 * kHourC, 100}}, 0b0111110);
    kivCalendar c;
    c.addComplexPart(0, nineToFive);
    // Mode 2 keeps only the time both sides work. 9 to 17 cut with 12 to 20 leaves 12 to 17 at
    // performance 100, not 200. The mask covers days 1 to 3, so days 4 and 5 end up without work
    // although the first part has them.
    c.addComplexPart(2, weekly({{12 * kHourC, 20 * kHourC, 100}}, 0b0001110));
    c.buildComplexCalendar();
    EXPECT_EQ(c.weekDays()[1]->times(), (Times{{12 * kHourC, 17 * kHourC, 100}}));
    EXPECT_EQ(c.weekDays()[3]->times(), (Times{{12 * kHourC, 17 * kHourC, 100}}));
    EXPECT_FALSE(c.weekDays()[4]->isWorking());
    EXPECT_FALSE(c.weekDays()[5]->isWorking());

    // Modes 0 and 1 both add performances, so two equal parts give 200 over the same hours. The
    // third row tells mode 1 from a plain sum: adding 13 to 17 drops the morning and leaves 13 to
    // 17 at 300.
    struct Case {
        int32_t secondMode;
        bool third;
        Times monday;
    } cases[] = {
        {0, false, {{9 * kHourC, 17 * kHourC, 200}}},
        {1, false, {{9 * kHourC, 17 * kHourC, 200}}},
        {1, true, {{13 * kHourC, 17 * kHourC, 300}}},
    };
    for (const auto& k : cases) {
        kivCalendar two;
        two.addComplexPart(0, nineToFive);
        // The same calendar object serves as both parts, so a build that wrote into its parts
        // would spoil the later rows as well as the check after the loop.
        two.addComplexPart(k.secondMode, nineToFive);
        if (k.third) two.addComplexPart(1, weekly({{13 * kHourC, 17 * kHourC, 100}}, 0b0111110));
        two.buildComplexCalendar();
        EXPECT_EQ(two.weekDays()[1]->times(), k.monday) << k.secondMode << k.third;
    }
    // The parts are shared, not changed.
    EXPECT_EQ(nineToFive->weekDays()[1]->times(), (Times{{9 * kHourC, 17 * kHourC, 100}}));
}

// Scaling changes the performance and leaves the hours alone: 100 becomes 50, and the default week
// of 40 hours, 144000 seconds, counts as 72000. The exceptions' day times have to be copied too,
// otherwise the source's exception would drop to 50 with them.
TEST(CompositeCalendar, ScalingHalvesWeekAndExceptions) {
    auto c = kivCalendar::create();
    c->exceptions().push_back(annual(5, 1, day({{9 * kHourC, 13 * kHourC, 100}})));
    auto half = kivCalendar::multiplayCalendar(c, 0.5);
    EXPECT_EQ(half->workTimeOfWeek(), 72000);
    EXPECT_EQ(half->weekDays()[1]->times()[0].performance, 50);
    EXPECT_EQ(half->exceptions()[0]->dayTimes()->times()[0].performance, 50);
    EXPECT_EQ(c->workTimeOfWeek(), 144000);  // the source is untouched
    EXPECT_EQ(c->exceptions()[0]->dayTimes()->times()[0].performance, 100);
}

// A composite refers to calendars that others may use, so scaling may touch only the built week of
// the result. Halving must not reach through to the parts.
TEST(CompositeCalendar, ScalingACompositeLeavesSharedPartsAlone) {
    auto resource = weekly({{9 * kHourC, 17 * kHourC, 100}}, 0b0111110);
    auto own = weekly({{12 * kHourC, 20 * kHourC, 100}}, 0b0111110);
    auto c = kivCalendar::create();
    c->addComplexPart(0, resource);
    c->addComplexPart(2, own);
    c->buildComplexCalendar();
    auto half = kivCalendar::multiplayCalendar(c, 0.5);
    EXPECT_EQ(half->weekDays()[1]->times(), (Times{{12 * kHourC, 17 * kHourC, 50}}));
    // 2 March 2026 is a Monday: five hours from 12 to 17 at half performance count as 2.5 hours of
    // work.
    EXPECT_EQ(half->workTimeIntervalFrom(at(2026, 3, 2), at(2026, 3, 3)), 2.5 * kHourC);
    EXPECT_EQ(resource->weekDays()[1]->times()[0].performance, 100);
    EXPECT_EQ(own->weekDays()[1]->times()[0].performance, 100);
}

TEST(CompositeCalendar, CopyIsEqualAndIndependent) {
    auto source = kivCalendar::create();
    source->setName("Office");
    source->exceptions().push_back(oneDay(at(2026, 3, 8)));
    auto copy = source->copy();
    EXPECT_TRUE(copy->isEqualTo(source.get()));
    EXPECT_EQ(copy->name(), "Office");
    EXPECT_EQ(copy->description(), "Copy of the calendar Office");
    // A copy starts with ID 0 and marked for saving, while the source's own flag stays clear.
    EXPECT_EQ(copy->kivID(), 0u);
    EXPECT_TRUE(copy->isNeedSave());
    EXPECT_FALSE(source->isNeedSave());
    EXPECT_EQ(copy->workTimeOfWeek(), source->workTimeOfWeek());
    // Editing an interval and an exception inside the copy shows that the copying goes down to
    // these objects. With shared days or exceptions the source would move to 8:00 and to 9 March.
    copy->weekDays()[1]->times()[0].from = 8 * kHourC;
    copy->exceptions()[0]->setFrom(at(2026, 3, 9));
    EXPECT_EQ(source->weekDays()[1]->times()[0].from, 9 * kHourC);
    EXPECT_EQ(source->exceptions()[0]->from(), at(2026, 3, 8));
}

TEST(CompositeCalendar, EqualityComparesWeekAndExceptions) {
    auto a = kivCalendar::create(), b = kivCalendar::create();
    a->setName("A");
    b->setName("B");
    EXPECT_TRUE(a->isEqualTo(b.get()));  // names do not count
    a->exceptions().push_back(oneDay(at(2026, 3, 8)));
    b->exceptions().push_back(oneDay(at(2026, 3, 9)));
    EXPECT_FALSE(a->isEqualTo(b.get()));
    // The two exceptions are still different objects, so equality here rests on their content and
    // not on the pointers.
    b->exceptions()[0]->setFrom(at(2026, 3, 8));
    EXPECT_TRUE(a->isEqualTo(b.get()));
    // The exceptions match again at this point, so one extra hour on day 6 is the only thing that
    // can make the calendars differ.
    b->weekDays()[6]->insertTime({9 * kHourC, 10 * kHourC, 100});
    EXPECT_FALSE(a->isEqualTo(b.get()));

    // A null argument stands for the native calendar: that one equals null, a newly created one
    // does not.
    EXPECT_TRUE(kivCalendar::nativeCalendar()->isEqualTo(nullptr));
    EXPECT_FALSE(kivCalendar::create()->isEqualTo(nullptr));
}

// Each item of the list is compared with the exceptions the base already has. 1 January is there
// and is skipped, both entries for 25 December are added, which gives 1 + 2 = 3. The result is a
// new calendar, so the base keeps its single exception.
TEST(CompositeCalendar, AddingExceptionsSkipsEqualOnes) {
    auto base = kivCalendar::create();
    base->exceptions().push_back(annual(1, 1));
    kivCalendar::ExceptionList list{annual(1, 1), annual(12, 25), annual(12, 25)};
    auto added = kivCalendar::calendarByAddingTo(base, &list);
    ASSERT_NE(added, base);
    // The list's own items are not compared with each other.
    ASSERT_EQ(added->exceptions().size(), 3u);
    // This compares pointers: the added exceptions are the list's own objects, so a later change
    // to one shows in both places.
    EXPECT_EQ(added->exceptions()[1], list[1]);
    EXPECT_EQ(base->exceptions().size(), 1u);

    kivCalendar::ExceptionList empty;
    // With nothing to add, the base itself comes back instead of a copy, so callers can't count on
    // getting a calendar of their own.
    EXPECT_EQ(kivCalendar::calendarByAddingTo(base, &empty), base);
    EXPECT_EQ(kivCalendar::calendarByAddingTo(base, nullptr), base);
    // Without a base the exceptions go onto a calendar that works around the clock: 7 * 86400 =
    // 604800 seconds a week. There is nothing to compare with, so all three items are taken.
    auto natural = kivCalendar::calendarByAddingTo(nullptr, &list);
    EXPECT_EQ(natural->exceptions().size(), 3u);
    EXPECT_EQ(natural->workTimeOfWeek(), 604800);
}

TEST(CompositeCalendar, CommonHolidaysAsGiven) {
    auto c = kivCalendar::create();
    c->addCommonExceptions();
    std::vector<std::pair<int64_t, int64_t>> dates;
    for (const auto& e : c->exceptions()) {
        EXPECT_EQ(e->type(), kivCalendarException::kAnnual);
        // An exception without day times makes the whole day free, as the check on 25 December
        // below relies on.
        EXPECT_FALSE(e->dayTimes());
        dates.emplace_back(e->month(), e->day());
    }
    EXPECT_EQ(dates, (std::vector<std::pair<int64_t, int64_t>>{
                         {1, 2}, {1, 16}, {2, 20}, {4, 6}, {5, 28}, {6, 4}, {9, 3}, {11, 22}, {12, 25}}));
    EXPECT_TRUE(c->isNeedSave());
    c->addCommonExceptions();  // appended again, not compared
    EXPECT_EQ(c->exceptions().size(), 18u);
    // 25 December 2026 is a Friday: no work.
    EXPECT_EQ(c->workTimeIntervalFrom(at(2026, 12, 25), at(2026, 12, 26)), 0);
}
