// A work resource's calendar and exceptions: the active calendar, dirty marking without a
// new timestamp, the exception list through the row and the archive.
#include <gtest/gtest.h>

#include "core/kivWorkResource.h"
#include "scheduling/calendars/kivCalendar.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/RegistryTestSupport.h"
#include "tests/scheduling/SchedulingTestSupport.h"

using coretest::CoreTest;
using coretest::exec;
using coretest::scalar;
using schedtest::at;

namespace {

class WorkResourceCalendar : public CoreTest {};

TEST_F(WorkResourceCalendar, CalendarByIdentifierAndDirtyMarking) {
    auto c = kivCalendar::create();
    kivCalendar::addCalendar(c);
    auto r = kivWorkResource::create();
    kivWorkResource::addWorkResource(r);
    ASSERT_FALSE(r->isNeedSave());
    auto stamp = r->timestamp();
    platform::Clock::advance(100);

    r->setCalendar(c);
    EXPECT_EQ(r->calendarID(), c->kivID());
    EXPECT_TRUE(r->isNeedSave());
    EXPECT_TRUE(r->isNeedUpdate());
    EXPECT_EQ(r->timestamp(), stamp);  // no new timestamp
    EXPECT_EQ(r->calendar(), c);
    EXPECT_EQ(r->activeCalendar(), c);

    // Loaded by identifier on first use.
    auto other = kivWorkResource::create();
    other->setCalendarID(c->kivID());
    EXPECT_EQ(other->calendar(), c);
    other->setCalendarID(0);
    EXPECT_EQ(other->calendar(), nullptr);
}

TEST_F(WorkResourceCalendar, ExceptionsMakeTheActiveCalendar) {
    auto c = kivCalendar::create();
    kivCalendar::addCalendar(c);
    auto r = kivWorkResource::create();
    r->setCalendar(c);
    auto holiday = schedtest::oneDay(at(2026, 3, 3));
    r->addException(holiday);
    ASSERT_TRUE(r->exceptions().has_value());
    auto active = r->activeCalendar();
    ASSERT_NE(active, nullptr);
    EXPECT_NE(active, c);
    EXPECT_EQ(active->exceptions().size(), c->exceptions().size() + 1);
    // Tuesday is off for this resource: Monday's last hour, then Wednesday.
    EXPECT_EQ(schedtest::local(active->dateByAddingTo(at(2026, 3, 2, 17), 2 * 3600)),
              schedtest::local(at(2026, 3, 4, 10)));

    // A held active calendar is returned as it is until a change drops it.
    r->setActiveCalendar(c);
    EXPECT_EQ(r->activeCalendar(), c);
    r->removeException(holiday);
    EXPECT_FALSE(r->exceptions().has_value());  // the last one drops the list
    EXPECT_EQ(r->activeCalendar(), c);
    EXPECT_TRUE(r->isNeedUpdate());

    // Without a calendar the exceptions go onto the natural calendar.
    auto bare = kivWorkResource::create();
    bare->addException(holiday);
    ASSERT_NE(bare->activeCalendar(), nullptr);
    EXPECT_TRUE(bare->activeCalendar()->workTimeOfWeek() > 0);
}

TEST_F(WorkResourceCalendar, ExceptionsThroughTheRow) {
    auto r = kivWorkResource::create();
    r->addException(schedtest::oneDay(at(2026, 3, 3)));
    r->addException(schedtest::annual(12, 25));
    kivWorkResource::addWorkResource(r);
    EXPECT_EQ(scalar(db(), "SELECT wr_calendar_exceptions IS NOT NULL FROM kiv_work_resource"), 1);

    kivWorkResource::loadWorkResources();
    auto back = kivWorkResource::workResources().at(0);
    ASSERT_TRUE(back->exceptions().has_value());
    ASSERT_EQ(back->exceptions()->size(), 2u);
    EXPECT_EQ(back->exceptions()->at(0)->type(), kivCalendarException::kOneDay);
    EXPECT_EQ(back->exceptions()->at(0)->from(), at(2026, 3, 3));
    EXPECT_EQ(back->exceptions()->at(1)->type(), kivCalendarException::kAnnual);
    EXPECT_EQ(back->exceptions()->at(1)->month(), 12);

    // Removing the last exception writes NULL at the next save.
    auto first = back->exceptions()->at(0);
    auto second = back->exceptions()->at(1);
    back->removeException(first);
    back->removeException(second);
    kivWorkResource::saveResources();
    EXPECT_EQ(scalar(db(), "SELECT wr_calendar_exceptions IS NULL FROM kiv_work_resource"), 1);
}

TEST_F(WorkResourceCalendar, DamagedExceptionBlobLoadsWithoutExceptions) {
    exec(db(), "INSERT INTO kiv_work_resource (wr_name,wr_calendar_exceptions) VALUES ('x',x'62706c6973743030ff')");
    auto r = kivWorkResource::workResources().at(0);
    EXPECT_EQ(r->name(), "x");
    EXPECT_FALSE(r->exceptions().has_value());
}

TEST_F(WorkResourceCalendar, ExceptionsThroughTheArchive) {
    auto r = kivWorkResource::create();
    r->setName("Ann");
    r->addException(schedtest::annual(1, 1));
    auto data = platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::static_pointer_cast<platform::Coding>(r)));
    auto classes = kivCalendar::codingClasses();
    classes.push_back("kivWorkResource");
    auto back = platform::KeyedUnarchiver::unarchivedObject<kivWorkResource>(data, classes);
    ASSERT_TRUE(back.ok()) << back.error();
    ASSERT_TRUE(back.value()->exceptions().has_value());
    EXPECT_EQ(back.value()->exceptions()->size(), 1u);
    EXPECT_EQ(back.value()->exceptions()->at(0)->type(), kivCalendarException::kAnnual);

    // An archive that does not allow the exception class is refused as a whole.
    auto refused = platform::KeyedUnarchiver::unarchivedObject<kivWorkResource>(data, {"kivWorkResource"});
    EXPECT_FALSE(refused.ok());
}

}  // namespace
