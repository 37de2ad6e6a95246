// The timing record: the context algebra, the date and progress rules, its row and its
// archive.
#include <gtest/gtest.h>

#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/archives/KeyedUnarchiver.h"
#include "tests/execution/RunEngineFixture.h"

using namespace runtest;
using coretest::exec;
using coretest::scalar;

namespace {

using Ctx = std::optional<std::string>;
// An empty optional, kept distinct from "" so that the tables can tell an absent context from an
// empty one.
const Ctx none;

// A context is a string of steps. Adding the step that already ends it raises a count instead of
// repeating the letter: "a" on "a" gives "a2", and "a" on "a9" gives "a10", so the whole trailing
// number is read, not just its last digit. A different step is appended, as in "a3b". A count
// needs its letter in front, so "a" on "12" gives "12a". An absent step leaves the context
// unchanged.
TEST(TimingContexts, AddingStepsAndGoingBack) {
    struct Case {
        Ctx step, context, added;
    };
    const Case adds[] = {
        {"a", none, "a"},      {"a", "", "a"},        {"a", "a", "a2"},     {"a", "a2", "a3"},
        {"b", "a3", "a3b"},    {"a", "a9", "a10"},    {"a", "a10", "a11"},  {"a", "ba", "ba2"},
        {"/", "a", "a/"},      {none, "ab", "ab"},    {"b", "a/", "a/b"},   {"a", "12", "12a"},
    };
    for (const auto& c : adds)
        EXPECT_EQ(kivTiming::add(c.step, c.context), c.added) << c.step.value_or("-") << " to " << c.context.value_or("-");

    struct Back {
        Ctx context, previous;
    };
    // Going back undoes one addition: a count drops by one, "a2" becomes plain "a" rather than
    // "a1", and a lone "a" leaves no context. A context ending in "/" is returned as it is, so
    // stepping back never crosses into the parent level.
    const Back backs[] = {
        {"a3b", "a3"}, {"a3", "a2"}, {"a2", "a"}, {"a", none}, {"a10", "a9"}, {"a/b", "a/"},
        {"a/", "a/"},  {"/", "/"},   {none, none}, {"", none},
    };
    for (const auto& c : backs)
        EXPECT_EQ(kivTiming::previousContextFor(c.context), c.previous) << c.context.value_or("-");
}

TEST(TimingContexts, TakingContextsApart) {
    struct Case {
        Ctx context, last, parent, child;
        bool parentFlow;
    };
    // The last port is the final letter with its count, "b12" in "ab12", or the slash itself. The
    // parent is what stands before the last slash, and the child is the context plus "/". The
    // parent flow flag holds for an absent or empty context and for one ending in "/". "12" has no
    // letter, so it has no last port, yet it is not a parent flow.
    const Case cases[] = {
        {none, none, none, none, true},   {"", none, none, none, true},      {"a", "a", none, "a/", false},
        {"ab12", "b12", none, "ab12/", false}, {"a/", "/", "a", "a//", true}, {"a/b/c", "c", "a/b", "a/b/c/", false},
        {"12", none, none, "12/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context.value_or("-"));
        EXPECT_EQ(kivTiming::lastPort(c.context), c.last);
        EXPECT_EQ(kivTiming::parentContextFor(c.context), c.parent);
        EXPECT_EQ(kivTiming::childContextFor(c.context), c.child);
        EXPECT_EQ(kivTiming::isParentFlow(c.context), c.parentFlow);
    }
    // Absent and empty compare as equal. safeContext turns absent into "", and trueContext turns
    // "" back into absent.
    EXPECT_TRUE(kivTiming::isContextEqual(none, ""));
    EXPECT_FALSE(kivTiming::isContextEqual("", "a"));
    EXPECT_TRUE(kivTiming::isContextEqual("a/b", "a/b"));
    EXPECT_EQ(kivTiming::safeContext(none), "");
    EXPECT_EQ(kivTiming::trueContext(""), none);
    // Letter and number must be inverse for ports 0 to 4; a port beyond these, such as 7, still
    // gets a letter.
    for (int64_t port = 0; port <= 4; ++port) EXPECT_EQ(kivTiming::portNoFor(kivTiming::portLetter(port)), port);
    EXPECT_EQ(kivTiming::portLetter(7), "s");
}

class TimingRecord : public RunEngineTest {};

TEST_F(TimingRecord, MovingTheStartKeepsTheWorkingLength) {
    auto o = object("A");
    // With a calendar on the owner, the length kept is working time, not elapsed time. The second
    // argument of monday() counts days from that Monday, so 4 is Friday and 7 the next Monday.
    o->setCalendar(nineToFive());
    auto t = kivTiming::newTimingFor(o);
    t->setStart(monday(9));
    t->setEnd(monday(17));
    t->setStart(monday(9, 1));  // Tuesday 09:00
    EXPECT_EQ(local(*t->end()), local(monday(17, 1)));
    EXPECT_DOUBLE_EQ(t->timingInterval(), 8 * kHour);

    // Friday 13:00 to 17:00 moved to Friday 15:00: the rest runs on Monday.
    t->setStart(monday(13, 4));
    t->setEnd(monday(17, 4));
    // Four working hours are kept: two fit on Friday from 15:00 to 17:00, and the other two run on
    // Monday from 9:00 to 11:00.
    t->setStart(monday(15, 4));
    EXPECT_EQ(local(*t->end()), local(monday(11, 7)));
}

TEST_F(TimingRecord, DateRulesWithoutOwner) {
    // No object is set, so there is no calendar to measure with.
    kivTiming t;
    t.setStart(1000.0);
    t.setEnd(1000.0);
    t.setStart(5000.0);  // nothing to keep: the end is raised to the start
    EXPECT_EQ(t.end(), 5000.0);
    // An end before the start is raised to the start, so the end stays at 5000.
    t.setEnd(4000.0);
    EXPECT_EQ(t.end(), 5000.0);
    t.setEnd(7000.0);
    // The length was 7000 - 5000 = 2000, so the new end is 6000 + 2000 = 8000.
    t.setStart(6000.0);  // plain seconds kept
    EXPECT_EQ(t.end(), 8000.0);
    // A buffer start past the end pushes the end along with it.
    t.setBufferStart(9000.0);
    EXPECT_EQ(t.end(), 9000.0);
    // An end cannot stand without a start, so clearing the start clears both.
    t.setStart(std::nullopt);
    EXPECT_FALSE(t.end());
}

TEST_F(TimingRecord, ProgressStampsDates) {
    auto o = object("A");
    kivTiming t;
    t.setObject(o);
    // Progress is capped at 1.
    t.setProgress(1.5f);
    EXPECT_EQ(t.progress(), 1.0f);

    kivTiming fresh;
    fresh.setObject(o);
    // Finishing a record that has no dates stamps both with the current time.
    fresh.newProgress(1.0f);
    EXPECT_EQ(fresh.start(), now());
    EXPECT_EQ(fresh.end(), now());
    fresh.setIsNeedSave(false);
    fresh.newProgress(1.0f);  // unchanged: nothing happens
    EXPECT_FALSE(fresh.isNeedSave());
    // The clock moves on so that the check below can tell a kept start from one stamped anew.
    advance(600);
    // Falling below 1 reopens the run: the end is dropped, while the original start stays.
    fresh.newProgress(0.5f);
    EXPECT_FALSE(fresh.end());
    EXPECT_EQ(fresh.start(), now() - 600);
    EXPECT_TRUE(fresh.isNeedSave());
}

TEST_F(TimingRecord, CalendarEventIdentifierFollowsTheOwner) {
    auto o = object("A");
    auto t = kivTiming::newTimingFor(o);
    t->setCalendarEventID("E1");
    EXPECT_EQ(o->calendarEventID(), "E1");
    t->setCalendarEventID("E2");  // the owner's was this record's: it follows
    EXPECT_EQ(o->calendarEventID(), "E2");
    // This record never held the owner's identifier, so setting its own must not replace "E2".
    auto other = kivTiming::newTimingFor(o);
    other->setCalendarEventID("X");  // the owner already has another one
    EXPECT_EQ(o->calendarEventID(), "E2");
    t->setCalendarEventID(std::nullopt);
    EXPECT_FALSE(o->calendarEventID());
}

TEST_F(TimingRecord, RowRoundTrip) {
    auto o = object("A");
    // The owner is saved first because the timing row refers to it by its id.
    o->save();
    ASSERT_NE(o->kivID(), 0u);
    auto t = kivTiming::newTimingFor(o);
    t->setStart(monday(9));
    t->setEnd(monday(12));
    t->setProgress(0.25f);
    t->setPort(3);
    t->setOutPort(2);
    t->setRunCount(4);
    t->setMode(kPlan);
    t->setContext("");
    t->setIsFailed(true);
    t->setIsExpandedInGantt(true);
    t->save();
    ASSERT_NE(t->kivID(), 0u);
    EXPECT_FALSE(t->isNeedSave());
    const std::string row = " FROM kiv_timing WHERE timing_id=" + std::to_string(t->kivID());
    EXPECT_EQ(scalar(db(), "SELECT context IS NULL AND event_id IS NULL" + row), 1);
    // The whole flag word is compared, so a stray bit from a flag left unset above would fail here
    // too.
    EXPECT_EQ(scalar(db(), "SELECT timing_flags" + row), 0x802);
    EXPECT_EQ(scalar(db(), "SELECT timing_object_id" + row), static_cast<int64_t>(o->kivID()));

    auto back = kivTiming::loadByID(t->kivID());
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->isNeedSave());
    // Loading restores only the owner's id; the object itself is not attached.
    EXPECT_EQ(back->object(), nullptr);
    EXPECT_EQ(back->kivObjectID(), o->kivID());
    EXPECT_EQ(back->start(), t->start());
    EXPECT_EQ(back->end(), t->end());
    EXPECT_EQ(back->progress(), 0.25f);
    EXPECT_EQ(back->port(), 3);
    EXPECT_EQ(back->outPort(), 2);
    EXPECT_EQ(back->runCount(), 4);
    EXPECT_EQ(back->mode(), kPlan);
    EXPECT_FALSE(back->context());
    EXPECT_TRUE(kivTiming::isContextEqual(back->context(), ""));
    EXPECT_TRUE(back->isFailed());
    EXPECT_FALSE(back->isStopped());
    EXPECT_TRUE(back->isExpandedInGantt());

    // A stored 0 reads as no date; a deleted row is gone.
    exec(db(), "UPDATE kiv_timing SET end_date=0 WHERE timing_id=" + std::to_string(t->kivID()));
    EXPECT_FALSE(kivTiming::loadByID(t->kivID())->end());
    // The id is copied before the delete, which resets it to 0 in the record.
    const uint64_t id = t->kivID();
    t->deleteFromBase();
    EXPECT_EQ(t->kivID(), 0u);
    EXPECT_TRUE(t->isNeedSave());
    EXPECT_EQ(kivTiming::loadByID(id), nullptr);
}

TEST_F(TimingRecord, FailedSaveIsReportedAndKeepsTheRecordMarked) {
    auto o = object("A");
    o->save();
    // The trigger makes SQLite refuse each insert into the table, which fails the save without
    // touching the connection.
    exec(db(), "CREATE TRIGGER no_timing BEFORE INSERT ON kiv_timing BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto t = kivTiming::newTimingFor(o);
    t->save();
    EXPECT_EQ(t->kivID(), 0u);
    EXPECT_TRUE(t->isNeedSave());
    ASSERT_FALSE(delegate->reportedErrors().empty());
    EXPECT_NE(delegate->reportedErrors().back().find("refused"), std::string::npos);
    exec(db(), "DROP TRIGGER no_timing");
    // The record stayed marked and without an id, so the same call now inserts it.
    t->save();
    EXPECT_NE(t->kivID(), 0u);
}

TEST_F(TimingRecord, ArchiveCarriesTheRunButNoRow) {
    auto o = object("A");
    o->save();
    auto t = kivTiming::newTimingFor(o);
    t->setStart(monday(9));
    t->setEnd(monday(10));
    t->setProgress(1.0f);
    t->setOutPort(2);
    t->setContext("a/b");
    t->setMode(kPlan);
    t->setIsStopped(true);
    t->setCalendarEventID("EV");
    t->save();
    auto data = platform::KeyedArchiver::archivedData(platform::ArchiveValue(std::static_pointer_cast<platform::Coding>(t)));
    auto r = platform::KeyedUnarchiver::unarchivedObject<kivTiming>(data, {"kivTiming"});
    ASSERT_TRUE(r);
    auto back = r.value();
    EXPECT_EQ(back->kivID(), 0u);
    EXPECT_TRUE(back->isNeedSave());
    EXPECT_EQ(back->start(), t->start());
    EXPECT_EQ(back->end(), t->end());
    EXPECT_EQ(back->progress(), 1.0f);
    EXPECT_EQ(back->outPort(), 2);
    EXPECT_EQ(back->context(), "a/b");
    EXPECT_EQ(back->mode(), kPlan);
    EXPECT_TRUE(back->isStopped());
    EXPECT_EQ(back->calendarEventID(), "EV");
    // The owner is attached again before saving, so that the row can name it.
    back->setObject(o);
    back->save();  // a decoded record is a new row
    EXPECT_NE(back->kivID(), t->kivID());
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM kiv_timing"), 2);
}

// The copy keeps the owner, dates, context and progress, but takes neither the row id nor the
// calendar event identifier; otherwise two runs would claim the same row and the same event.
TEST_F(TimingRecord, CopyIsANewRunOfTheSameOwner) {
    auto o = object("A");
    o->save();
    auto t = kivTiming::newTimingFor(o);
    t->setStart(monday(9));
    t->setEnd(monday(11));
    t->setProgress(1.0f);
    t->setContext("b");
    t->setCalendarEventID("EV");
    t->save();
    auto c = t->copy();
    EXPECT_EQ(c->object(), o);
    EXPECT_EQ(c->kivID(), 0u);
    EXPECT_FALSE(c->calendarEventID());
    EXPECT_EQ(c->start(), t->start());
    EXPECT_EQ(c->end(), t->end());
    EXPECT_EQ(c->context(), "b");
    EXPECT_EQ(c->progress(), 1.0f);
}

}  // namespace
