// A day's intervals: insertion and normalisation, arithmetic inside the day, combination
// under the add modes, text helpers and the archive form.
#include <gtest/gtest.h>

#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "tests/scheduling/SchedulingTestSupport.h"

using schedtest::day;
using Times = std::vector<kivWorkingInterval>;

namespace {
// Times of day are seconds from midnight, so 9 * H is 9:00 and 86400 is the end of the day.
constexpr int64_t H = 3600;
// The third value is a capacity in percent. The list matches what office() builds and holds 3 + 5
// = 8 hours of work.
const Times kOffice{{9 * H, 12 * H, 100}, {13 * H, 18 * H, 100}};

// Each call builds a new day, so a test can change one without touching another.
std::shared_ptr<kivCalendarDay> office() { return day({{9 * H, 12 * H, 100}, {13 * H, 18 * H, 100}}); }
}  // namespace

TEST(CalendarDay, InsertionKeepsStartOrderAndClipsOverlapsWithoutMerging) {
    auto d = office();
    d->insertTime({7 * H, 8 * H, 100});
    EXPECT_EQ(d->times(), (Times{{7 * H, 8 * H, 100}, {9 * H, 12 * H, 100}, {13 * H, 18 * H, 100}}));

    auto e = office();
    // The interval that starts earlier keeps the overlap. 9:00-12:00 stays whole, the new
    // 10:00-14:00 loses its first two hours, and 13:00-18:00 is cut to start at 14:00. The pieces
    // now touch, yet remain three entries.
    e->insertTime({10 * H, 14 * H, 100});
    EXPECT_EQ(e->times(), (Times{{9 * H, 12 * H, 100}, {12 * H, 14 * H, 100}, {14 * H, 18 * H, 100}}));
    EXPECT_TRUE(e->isWorking());
}

TEST(CalendarDay, ReversedIntervalDisappearsAndLastRemovalEndsWork) {
    auto d = day({{10 * H, 9 * H, 100}});
    EXPECT_EQ(d->timesCount(), 0);
    EXPECT_FALSE(d->isWorking());

    auto e = day({{9 * H, 10 * H, 100}});
    EXPECT_TRUE(e->isWorking());
    e->removeTimeAt(0);
    EXPECT_FALSE(e->isWorking());
    e->removeTimeAt(3);  // out of range: nothing
    EXPECT_EQ(e->timesCount(), 0);
}

TEST(CalendarDay, CapacityGrowsByAtLeastTwoAndNeverShrinks) {
    kivCalendarDay d;
    // A request for 1 on a new day is raised to 2. Going from 2 to 7 is a larger step than two, so
    // it is taken exactly, and 3 is below what is held and changes nothing.
    d.setCapacity(1);
    EXPECT_EQ(d.timesCapacity(), 2);
    d.setCapacity(7);
    EXPECT_EQ(d.timesCapacity(), 7);
    d.setCapacity(3);
    EXPECT_EQ(d.timesCapacity(), 7);
}

TEST(CalendarDay, MeasuresAndPlacesWorkInsideTheDay) {
    // The window 8:30-12:30 meets the interval for 3.5 hours, 12600 seconds, and half capacity
    // makes that 6300.
    EXPECT_DOUBLE_EQ(day({{9 * H, 13 * H, 50}})->workTimeDurationFrom(8.5 * H, 12.5 * H), 6300);
    EXPECT_DOUBLE_EQ(office()->workTimeDuration(), 8 * H);

    // One row asks for work seconds starting at from. It expects done, the part that fits in this
    // day, and at, the time reached. Both directions use it.
    struct Case {
        double work, from, done, at;
    } forwards[] = {
        {4 * H, 10 * H, 4 * H, 15 * H},
        {4 * H, 17 * H, 1 * H, 18 * H},
        {1 * H, 12.5 * H, 1 * H, 14 * H},  // from the break
        {1 * H, 19 * H, 0, 86400},         // after the last interval
        {0, 10 * H, 0, 86400},
    };
    // Four hours from 10:00 take 10:00-12:00, skip the break and end at 15:00. From 17:00 only one
    // hour fits, so done is less than work and at stops at 18:00. When nothing is placed, at is
    // the end of the day, also for zero work.
    for (const auto& c : forwards) {
        auto p = office()->addWorkTime(c.work, c.from);
        EXPECT_DOUBLE_EQ(p.done, c.done) << c.work << " from " << c.from;
        EXPECT_DOUBLE_EQ(p.at, c.at) << c.work << " from " << c.from;
    }
    // Walking back from 14:00 takes one hour down to 13:00 and three more from 12:00 to 9:00. With
    // no work before the given time, at is 0, the start of the day.
    Case backwards[] = {
        {4 * H, 14 * H, 4 * H, 9 * H},
        {4 * H, 9.5 * H, 0.5 * H, 9 * H},
        {1 * H, 8 * H, 0, 0},
    };
    for (const auto& c : backwards) {
        auto p = office()->subWorkTime(c.work, c.from);
        EXPECT_DOUBLE_EQ(p.done, c.done) << c.work << " from " << c.from;
        EXPECT_DOUBLE_EQ(p.at, c.at) << c.work << " from " << c.from;
    }
    // Half capacity takes twice as long; a zero-capacity interval takes nothing.
    EXPECT_DOUBLE_EQ(day({{9 * H, 13 * H, 50}})->addWorkTime(1 * H, 9 * H).at, 11 * H);
    // The hour passes over 9:00-10:00 and fills 11:00-12:00.
    auto idle = day({{9 * H, 10 * H, 0}, {11 * H, 12 * H, 100}});
    EXPECT_DOUBLE_EQ(idle->addWorkTime(1 * H, 9 * H).at, 12 * H);
}

TEST(CalendarDay, SnapsToWorkingTime) {
    auto d = office();
    // A start may lie on the beginning of an interval but not on its end, so 12:00 moves on to
    // 13:00. endFor mirrors this: 13:00 goes back to 12:00, while 18:00 is a valid end.
    EXPECT_EQ(d->startFor(12 * H), 13 * H);
    EXPECT_EQ(d->startFor(10 * H), 10 * H);
    EXPECT_EQ(d->startFor(18 * H), kivCalendarDay::kNoTime);
    EXPECT_EQ(d->endFor(13 * H), 12 * H);
    EXPECT_EQ(d->endFor(18 * H), 18 * H);
    EXPECT_EQ(d->endFor(9 * H), kivCalendarDay::kNoTime);
}

TEST(CalendarDay, CombinesUnderEachAddMode) {
    // Mode 0 keeps all the time of both days and adds capacities where they overlap. The other
    // listed modes keep just the overlap, with 100 + 100 = 200 in modes 1 and 3 and 100% of 100% =
    // 100 in mode 2. Mode 7 leaves an empty day.
    struct Case {
        int64_t mode;
        Times result;
    } cases[] = {
        {0, {{9 * H, 10 * H, 100}, {10 * H, 11 * H, 200}, {11 * H, 12 * H, 100}}},
        {1, {{10 * H, 11 * H, 200}}},
        {2, {{10 * H, 11 * H, 100}}},
        {3, {{10 * H, 11 * H, 200}}},
        {7, {}},
    };
    for (const auto& c : cases) {
        // addDay changes the day it is called on, so each mode needs a new one.
        auto d = day({{9 * H, 12 * H, 100}});
        auto other = day({{10 * H, 11 * H, 100}});
        d->addDay(other.get(), c.mode);
        EXPECT_EQ(d->times(), c.result) << "mode " << c.mode;
        EXPECT_EQ(d->isWorking(), !c.result.empty());
    }
}

TEST(CalendarDay, SecondMultAndAddIntersects) {
    auto d = day({{9 * H, 17 * H, 100}});
    d->addDay(day({{9 * H, 17 * H, 100}}).get(), 1);
    EXPECT_EQ(d->times(), (Times{{9 * H, 17 * H, 200}}));
    // The 200 from the first call gains 100 over 13:00-17:00, and 9:00-13:00 drops out.
    d->addDay(day({{13 * H, 17 * H, 100}}).get(), 1);  // behaves as mode 3
    EXPECT_EQ(d->times(), (Times{{13 * H, 17 * H, 300}}));
}

TEST(CalendarDay, CombiningWithEmptyDays) {
    // A null day counts as one without work: the overlap modes then leave nothing, while mode 0
    // has nothing to add and keeps the day as it was.
    for (int64_t mode : {1, 2}) {
        auto d = office();
        d->addDay(nullptr, mode);
        EXPECT_FALSE(d->isWorking()) << mode;
    }
    auto kept = office();
    kept->addDay(nullptr, 0);
    EXPECT_EQ(kept->times(), kOffice);

    auto empty = day({});
    empty->addDay(office().get(), 0);
    EXPECT_EQ(empty->times(), kOffice);
    auto scaled = day({});
    scaled->addDay(office().get(), 2);
    EXPECT_FALSE(scaled->isWorking());
}

TEST(CalendarDay, EqualityAndScaling) {
    auto a = office(), b = office();
    EXPECT_TRUE(a->isEqualTo(b.get()));
    EXPECT_FALSE(a->isEqualTo(nullptr));
    b->multiplayBy(0.5);
    EXPECT_FALSE(a->isEqualTo(b.get()));
    EXPECT_DOUBLE_EQ(b->workTimeDuration(), 4 * H);
    auto c = a->copy();
    EXPECT_TRUE(c->isEqualTo(a.get()));
    c->times()[0].to = 11 * H;
    EXPECT_EQ(a->times()[0].to, 12 * H);  // copies are independent
}

TEST(CalendarDay, TextHelpers) {
    EXPECT_EQ(kivCalendarDay::workingTimeDesc(28800), "8:00");
    EXPECT_EQ(kivCalendarDay::workingTimeDesc(52200), "14:30");
    EXPECT_EQ(kivCalendarDay::workingTimeDesc(30600), "8:30");
    // One second short of 8:30 still reads 8:30, so seconds are rounded and not cut off.
    EXPECT_EQ(kivCalendarDay::workingTimeDesc(30599), "8:30");
    EXPECT_EQ(kivCalendarDay::workingTimeFromDesc("8:30"), 30600);
    EXPECT_EQ(kivCalendarDay::workingTimeFromDesc("8"), 28800);
    // Seconds in the text are ignored.
    EXPECT_EQ(kivCalendarDay::workingTimeFromDesc("8:30:15"), 30600);
    EXPECT_EQ(kivCalendarDay::workingTimeFromDesc(""), 0);
}

TEST(CalendarDay, ArchiveRoundTripAndShortData) {
    kivCalendar::registerCodingClasses();
    auto d = day({{9 * H, 12 * H, 75}, {13 * H, 86400, 100}});
    // The flag is not carried through the archive, and isEqualTo does not look at it: the decoded
    // day equals this one with the flag off.
    d->setIsMultAndAddPresent(true);
    auto data = platform::KeyedArchiver::archivedData(platform::ArchiveValue(d));
    auto back = platform::KeyedUnarchiver::unarchivedObject<kivCalendarDay>(data, kivCalendar::codingClasses());
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_TRUE(back.value()->isEqualTo(d.get()));
    EXPECT_FALSE(back.value()->isMultAndAddPresent());

    // An archived count above the records present is limited to them.
    struct Liar : kivCalendarDay {
        void encodeWithCoder(platform::KeyedArchiver& coder) const override {
            kivCalendarDay::encodeWithCoder(coder);
            // One record has been written by now, but the count claims five. Decoding must yield
            // that one interval without failing or adding blank ones.
            coder.encodeInt64("kivCalendarDay-timesCount", 5);
        }
    };
    auto liar = std::make_shared<Liar>();
    liar->insertTime({H, 2 * H, 100});
    auto lied = platform::KeyedUnarchiver::unarchivedObject<kivCalendarDay>(
        platform::KeyedArchiver::archivedData(platform::ArchiveValue(liar)), kivCalendar::codingClasses());
    ASSERT_TRUE(lied.ok()) << lied.error();
    EXPECT_EQ(lied.value()->times(), (Times{{H, 2 * H, 100}}));
}
