// Posting runs to the calendar store and reading back the reminders ticked off there: with
// the store's fake, and through the iCalendar file that other programs edit.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "core/kivAllocation.h"
#include "core/kivLocation.h"
#include "execution/kivCalendarWatch.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/services/calendar/FakeCalendarStore.h"
#include "platform/services/calendar/IcsCalendarStore.h"
#include "tests/core/LaunchedStore.h"
#include "tests/core/StrangeNames.h"
#include "tests/execution/RunEngineFixture.h"
#include "tests/foundation/FileTestSupport.h"
#include "tests/services/ServicesTestSupport.h"

using namespace runtest;
using platform::services::Calendar;
using platform::services::CalendarItem;
using platform::services::CalendarStore;
using platform::services::EntityType;
using platform::services::Event;
using platform::services::FakeCalendarStore;
using platform::services::Reminder;

namespace {

// The values go to setExtAppPostType and extAppPostType as plain integers. kNoPost withdraws what
// was posted, and switching between the other two replaces the item by one of the other kind.
enum PostType { kNoPost = 0, kEvents = 1, kReminders = 2 };

// Breaks an instant into Gregorian fields down to the second. The tests compare the result with a
// reminder's start and due components, so an instant such as 9:45 has to keep its minutes to tell
// it from 9:00.
platform::DateComponents fieldsAt(double instant) {
    using U = platform::CalendarUnit;
    return platform::Calendar::gregorian().components(U::Year | U::Month | U::Day | U::Hour | U::Minute | U::Second,
                                                      instant);
}

// The object-changed notifications that the read-back queued, by object.
struct ReadBackLog {
    // The callback captures this, so the log has to stay where it was built until the destructor
    // removes the observer. The tests keep it as a local variable for that reason.
    ReadBackLog() {
        token = platform::NotificationCenter::defaultCenter().addObserver(
            ObjectDidChangedNotification, nullptr, [this](const platform::Notification& n) {
                // The info lookup gives a pointer to the stored pointer, null when the key is
                // absent. Changes that the test makes itself, without the watch as sender, are
                // therefore left out of the list.
                auto* sender = n.info<const kivCalendarWatch*>(kCalendarWatchSenderKey);
                if (sender && *sender == kivCalendarWatch::calendarWatch()) senders.push_back(n.sender);
            });
    }
    ~ReadBackLog() { platform::NotificationCenter::defaultCenter().removeObserver(token); }
    // Raw addresses, compared by identity with an object's get(). They own nothing, and an object
    // that changes twice appears twice, which is how the tests count read-backs.
    std::vector<const void*> senders;
    platform::NotificationCenter::Token token;
};

// The fixture holds the same store instance that the factory hands out. A test can thus act as the
// user on one side (ticking, editing or deleting an item) and look at the runs on the other.
class CalendarWatchTest : public RunEngineTest {
protected:
    void SetUp() override {
        RunEngineTest::SetUp();
        store = FakeCalendarStore::make();
        // Set here so that it is in place before a test body first asks for the watch. The lambda
        // holds its own shared pointer, so the factory keeps the store alive independently of the
        // fixture.
        CalendarStore::setFactory([s = store] { return s; });
    }

    // Uses EXPECT_NE because the ASSERT macros return without a value and so can't be used in a
    // method that returns a reference.
    kivCalendarWatch& watch() {
        auto* w = kivCalendarWatch::calendarWatch();
        EXPECT_NE(w, nullptr);
        return *w;
    }

    // Picks the items by their dynamic type and keeps the order of allItems. Counting events and
    // reminders apart shows that an item of the old kind is gone, not just that a new one has
    // come.
    template <class T>
    std::vector<std::shared_ptr<T>> itemsOf() {
        std::vector<std::shared_ptr<T>> out;
        for (auto& item : store->allItems())
            if (auto typed = std::dynamic_pointer_cast<T>(item)) out.push_back(typed);
        return out;
    }
    // Gives null both for an unset identifier and for one the store doesn't know. If several items
    // share the external identifier, the first one is taken.
    std::shared_ptr<CalendarItem> item(const OptString& identifier) {
        if (!identifier) return nullptr;
        auto found = store->calendarItemsWithExternalIdentifier(*identifier);
        return found.empty() ? nullptr : found.front();
    }
    // Also null when the item exists but is of another kind, so a non-null result checks the kind
    // as well as the presence.
    template <class T>
    std::shared_ptr<T> itemAs(const OptString& identifier) {
        return std::dynamic_pointer_cast<T>(item(identifier));
    }

    // A process with a real run from 9:00 to 11:00 and a plan run from 8:00, top level.
    std::shared_ptr<kivObject> finishedRun(const std::string& name) {
        auto o = object(name);
        o->runOn(monday(8), kPlan, std::nullopt);
        o->runOn(monday(9), kReal, std::nullopt);
        // The clock has to stand at 11:00 before the progress reaches 1, because a run ends at the
        // time it is completed. That end is what lets these runs be posted as events without an
        // expected time.
        setNow(monday(11));
        o->setProgress(1.0f, kReal, std::nullopt);
        return o;
    }

    std::shared_ptr<FakeCalendarStore> store;
};

// Follows one event from "not possible yet" through posting to changes of the same item. With the
// template "{n} / {d}", the name "Draft" and the description "Write it" give the title "Draft /
// Write it".
TEST_F(CalendarWatchTest, EventShowsTheRunWithTheTemplatesLinkAndLocation) {
    delegate->setCalendarEventTitleTemplate(std::string("{n} / {d}"));
    auto o = object("Draft");
    o->setKivGUID(std::string("5E1F0C2A-0000-4000-8000-000000000001"));
    o->setDescription(std::string("Write it"));
    auto place = kivLocation::create();
    place->setName(std::string("HQ"));
    place->setAddress(std::string("1 Main St"));
    auto allocation = kivAllocation::create();
    allocation->setLocation(place);
    allocation->setObject(o);
    o->setAllocation(allocation);
    o->runOn(monday(8), kPlan, std::nullopt);
    o->runOn(monday(9), kReal, std::nullopt);

    // Started, with no end and no known duration: no event yet, but the object is watched.
    o->setExtAppPostType(kEvents);
    EXPECT_TRUE(store->allItems().empty());
    ASSERT_EQ(watch().objects().size(), 1u);

    // The run is still open, so its end is worked out from the start and the expected time: 9:00
    // plus two hours gives 11:00. This is the piece that was missing when the posting type was
    // set.
    o->setExpectedTime(2 * kHour);
    auto posted = std::dynamic_pointer_cast<Event>(watch().checkObject(o));
    ASSERT_NE(posted, nullptr);
    // The event is looked up through the identifier stored on the timing and then matched with the
    // one checkObject returned. This proves that the identifier was written back to the run, not
    // only that an item was made.
    auto event = itemAs<Event>(o->realTiming()->calendarEventID());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->calendarItemExternalIdentifier, posted->calendarItemExternalIdentifier);
    EXPECT_EQ(event->title, "Draft / Write it");
    EXPECT_EQ(event->notes, "Write it");
    // The address is preferred to the location's name. Once the address is cleared further down,
    // the same field falls back to "HQ".
    EXPECT_EQ(event->location, "1 Main St");
    ASSERT_TRUE(o->urlToObject());
    EXPECT_EQ(event->url, o->urlToObject());
    EXPECT_EQ(event->calendar, store->defaultCalendarForNewEvents());
    EXPECT_EQ(event->startDate, monday(9)) << "the real run's dates win over the plan's";
    EXPECT_EQ(event->endDate, monday(11));
    EXPECT_EQ(o->planTiming()->calendarEventID(), o->realTiming()->calendarEventID());
    EXPECT_EQ(o->calendarEventID(), o->realTiming()->calendarEventID());

    // Completing the run moves the event's end; a rename and a location without address
    // change the texts of the same event.
    setNow(monday(10, 0) + 1800);
    o->setProgress(1.0f, kReal, std::nullopt);
    o->setName(std::string("Final"));
    place->setAddress(std::nullopt);
    // The address was changed on the location, not on the object, so the check is asked for here
    // before the texts are compared.
    watch().checkObject(o);
    ASSERT_EQ(store->allItems().size(), 1u);
    event = itemAs<Event>(o->realTiming()->calendarEventID());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->endDate, monday(10) + 1800);
    EXPECT_EQ(event->title, "Final / Write it");
    EXPECT_EQ(event->location, "HQ");
}

// Setting the type is enough to post, replace or withdraw; the test doesn't call checkObject. The
// steps go back and forth twice, so an item left over from an earlier kind would show up in the
// counts.
TEST_F(CalendarWatchTest, SwitchingPostingTypeReplacesTheItem) {
    auto o = finishedRun("Ship");
    struct Step {
        int type;
        size_t events, reminders;
    };
    const Step steps[] = {{kEvents, 1, 0}, {kReminders, 0, 1}, {kEvents, 1, 0}, {kReminders, 0, 1}, {kNoPost, 0, 0}};
    // Starts unset, so the first comparison holds for whatever identifier is given. From the
    // second step on it demands a fresh identifier, since an event can't turn into a reminder
    // under the old one.
    OptString previous;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.type);
        o->setExtAppPostType(step.type);
        EXPECT_EQ(itemsOf<Event>().size(), step.events);
        EXPECT_EQ(itemsOf<Reminder>().size(), step.reminders);
        const auto& id = o->realTiming()->calendarEventID();
        EXPECT_EQ(o->planTiming()->calendarEventID(), id);
        // Withdrawing clears the identifier on both timings and on the object, and the object
        // leaves the watch's list. There is no item to look up then, so the remaining checks are
        // skipped.
        if (step.type == kNoPost) {
            EXPECT_FALSE(id);
            EXPECT_FALSE(o->calendarEventID());
            EXPECT_TRUE(watch().objects().empty());
            continue;
        }
        ASSERT_TRUE(id);
        EXPECT_NE(id, previous) << "a new item for the new type";
        auto posted = item(id);
        ASSERT_NE(posted, nullptr);
        EXPECT_EQ(posted->entityType(), step.type == kEvents ? EntityType::Event : EntityType::Reminder);
        previous = id;
    }
}

TEST_F(CalendarWatchTest, DeletedObjectTakesItsItemsAlong) {
    for (int type : {kEvents, kReminders}) {
        SCOPED_TRACE(type);
        auto o = finishedRun("Doomed" + std::to_string(type));
        // The run in context "a" gets an item of its own, which makes two with the finished
        // top-level run. Deleting the object has to remove both.
        o->runOn(monday(12), kReal, std::string("a"));
        // The run from 12:00 is still open and would give no event without a duration; one hour
        // gives it an end at 13:00.
        o->setExpectedTime(kHour);
        o->setExtAppPostType(type);
        ASSERT_EQ(store->allItems().size(), 2u);
        // The test still holds a shared pointer to the object here, so the items have to go
        // because of the deletion itself and not because the object is destroyed.
        diagram->deleteObject(o);
        EXPECT_TRUE(store->allItems().empty());
        EXPECT_TRUE(watch().objects().empty());
    }
}

// Three runs in two contexts make two items: the plan and real runs at top level share one, and
// the pass "a" has the other. Where both modes exist, the real run gives the dates, hence 9:00 and
// not 8:00.
TEST_F(CalendarWatchTest, OneItemPerContextSharedByBothModes) {
    delegate->setCalendarEventTitleTemplate(std::string("{n}"));
    auto o = object("Loop");
    o->runOn(monday(8), kPlan, std::nullopt);
    o->runOn(monday(9), kReal, std::nullopt);
    o->runOn(monday(10), kReal, std::string("a"));  // the second pass of a loop
    o->setExtAppPostType(kReminders);

    ASSERT_EQ(itemsOf<Reminder>().size(), 2u);
    auto top = o->timingFor(std::nullopt, kReal);
    auto pass = o->timingFor(std::string("a"), kReal);
    ASSERT_TRUE(top && pass);
    EXPECT_EQ(o->timingFor(std::nullopt, kPlan)->calendarEventID(), top->calendarEventID());
    EXPECT_NE(pass->calendarEventID(), top->calendarEventID());
    auto first = itemAs<Reminder>(top->calendarEventID());
    auto second = itemAs<Reminder>(pass->calendarEventID());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->title, "Loop") << "top level: no context in the title";
    EXPECT_EQ(second->title, "Loop (a)");
    EXPECT_EQ(first->startDateComponents, fieldsAt(monday(9)));
    EXPECT_EQ(second->startDateComponents, fieldsAt(monday(10)));

    // Posting again changes nothing: same items, no further writes.
    const int commits = store->commitCount();
    watch().checkObject(o);
    EXPECT_EQ(store->commitCount(), commits);
    EXPECT_EQ(itemsOf<Reminder>().size(), 2u);
}

// An identifier whose item the user deleted must not block posting. The check drops it, makes a
// new item and stores the new identifier on both timings. Each pass ends with posting switched
// off, so the store is empty after the loop.
TEST_F(CalendarWatchTest, VanishedItemIsForgottenAndPostedAgain) {
    for (int type : {kEvents, kReminders}) {
        SCOPED_TRACE(type);
        auto o = finishedRun("Gone" + std::to_string(type));
        o->setExtAppPostType(type);
        const auto old = o->realTiming()->calendarEventID();
        ASSERT_TRUE(old);
        ASSERT_TRUE(store->userDeletesItem(*old));

        watch().checkObject(o);
        const auto now = o->realTiming()->calendarEventID();
        ASSERT_TRUE(now);
        EXPECT_NE(now, old);
        EXPECT_EQ(o->planTiming()->calendarEventID(), now);
        EXPECT_NE(item(now), nullptr);

        // Gone again, and posting switched off: the identifiers go, nothing fails.
        ASSERT_TRUE(store->userDeletesItem(*now));
        // The capture starts after the item has been deleted, so it covers just the switching off.
        // Withdrawing an item that is already gone counts as done and is not logged.
        platform::log::Capture log;
        o->setExtAppPostType(kNoPost);
        EXPECT_FALSE(o->realTiming()->calendarEventID());
        EXPECT_FALSE(o->planTiming()->calendarEventID());
        EXPECT_TRUE(log.entries().empty());
    }
    EXPECT_TRUE(store->allItems().empty());
}

// A store still reading its file answers as an empty one: nothing is posted then (an item not
// found yet is not an item gone), and what was asked is posted once the store is ready.
TEST_F(CalendarWatchTest, PostingWaitsUntilTheStoreIsReady) {
    auto o = finishedRun("Early");
    // Posted while the store is ready, so that there is an identifier that could be lost. If the
    // unready store's empty answer were believed, the link would be dropped and a second event
    // made later.
    o->setExtAppPostType(kEvents);
    const auto id = o->realTiming()->calendarEventID();
    ASSERT_TRUE(id);
    const int commits = store->commitCount();

    store->setReady(false);
    setNow(monday(12));
    // Moves the end from 11:00 to 12:00 while the store can't take it. The change has to survive
    // until the store is ready, and the last check looks for it in the original event.
    o->setEndDate(monday(12), kReal, std::nullopt);
    EXPECT_EQ(watch().checkObject(o), nullptr);
    EXPECT_EQ(o->realTiming()->calendarEventID(), id) << "the link to the item is kept";
    EXPECT_EQ(store->commitCount(), commits);

    store->setReady(true);
    // The postponed posting is carried out from the run loop, so the loop has to run before the
    // result can be seen.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(o->realTiming()->calendarEventID(), id);
    ASSERT_EQ(itemsOf<Event>().size(), 1u) << "no second item";
    EXPECT_EQ(itemAs<Event>(id)->endDate, monday(12));
}

// Unlike an event, a reminder can do without an end. Its due date is there while the run is open
// and its end can be worked out, and gives way to a completion date once the run is done.
TEST_F(CalendarWatchTest, ReminderDueDateAndCompletionFollowTheRun) {
    auto o = object("Call");
    o->runOn(monday(9), kReal, std::nullopt);

    // No end and no known duration: no event, but a reminder with a start and no due date.
    o->setExtAppPostType(kEvents);
    EXPECT_TRUE(store->allItems().empty());
    o->setExtAppPostType(kReminders);
    auto reminder = itemAs<Reminder>(o->realTiming()->calendarEventID());
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(reminder->startDateComponents, fieldsAt(monday(9)));
    EXPECT_FALSE(reminder->dueDateComponents);
    EXPECT_FALSE(reminder->completed);
    EXPECT_EQ(reminder->calendar, store->defaultCalendarForNewReminders());

    // With one hour expected, the due date becomes 9:00 plus 3600 seconds, that is 10:00.
    o->setExpectedTime(kHour);
    watch().checkObject(o);
    reminder = itemAs<Reminder>(o->realTiming()->calendarEventID());
    EXPECT_EQ(reminder->dueDateComponents, fieldsAt(monday(10)));

    // Done: completed at the run's end, no due date; taken back: open and due again.
    setNow(monday(9) + 2700);
    o->setProgress(1.0f, kReal, std::nullopt);
    reminder = itemAs<Reminder>(o->realTiming()->calendarEventID());
    EXPECT_TRUE(reminder->completed);
    EXPECT_EQ(reminder->completionDate, monday(9) + 2700);
    EXPECT_FALSE(reminder->dueDateComponents);

    // The progress change reaches the reminder by itself, without a call to checkObject. The
    // expected time is still set, so the due date can come back, and the item count shows that the
    // same reminder was reopened.
    o->setProgress(0.5f, kReal, std::nullopt);
    reminder = itemAs<Reminder>(o->realTiming()->calendarEventID());
    EXPECT_FALSE(reminder->completed);
    EXPECT_FALSE(reminder->completionDate);
    EXPECT_TRUE(reminder->dueDateComponents);
    EXPECT_EQ(itemsOf<Reminder>().size(), 1u);
}

TEST_F(CalendarWatchTest, TickedOffReminderCompletesItsOwnContextOnce) {
    auto o = object("Review");
    o->runOn(monday(9), kReal, std::nullopt);
    // Makes the pass "a" the current run while the top-level run is the one ticked off. A
    // read-back that went to the object's current run instead of the reminder's own context would
    // complete the wrong one.
    o->runOn(monday(9), kReal, std::string("a"));  // the current run is the loop pass
    o->setExtAppPostType(kReminders);
    auto top = o->timingFor(std::nullopt, kReal);
    auto pass = o->timingFor(std::string("a"), kReal);
    ASSERT_EQ(o->realTiming(), pass);
    ASSERT_TRUE(top->calendarEventID() && pass->calendarEventID());
    ReadBackLog log;

    // The user ticks off the top-level run an hour later, with the time it was done.
    setNow(monday(10));
    // The clock says 10:00 but the completion date is 9:30, and the run has to end at 9:30: the
    // time the user entered counts, not the time it was read.
    ASSERT_TRUE(store->userCompletesReminder(*top->calendarEventID(), true, monday(9) + 1800));
    EXPECT_EQ(top->progress(), 1.0f);
    EXPECT_EQ(top->end(), monday(9) + 1800);
    EXPECT_EQ(pass->progress(), 0.0f) << "only the ticked context completes";
    // The progress is already changed when the store call returns, but the notification is queued
    // and arrives with the run loop. One entry means the observer heard of the object once.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(log.senders, std::vector<const void*>{o.get()});
    // The reminder shows the completed run, as the user left it.
    auto reminder = itemAs<Reminder>(top->calendarEventID());
    EXPECT_TRUE(reminder->completed);
    EXPECT_EQ(reminder->completionDate, monday(9) + 1800);

    // Read once: a later unrelated edit of the store completes nothing again.
    setNow(monday(11));
    // Editing the other reminder makes the store report a change while the first one is still
    // ticked. The clock now says 11:00, so completing the top-level run again could show as a
    // moved end or a second notification.
    ASSERT_TRUE(store->userEditsItem(*pass->calendarEventID(), [](CalendarItem& i) { i.notes = "seen"; }));
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(top->end(), monday(9) + 1800);
    EXPECT_EQ(pass->progress(), 0.0f);
    EXPECT_EQ(log.senders.size(), 1u);

    // A tick made before the object's last change is older news: ignored.
    o->setName(std::string("Review 2"));  // stamps the object at 11:00
    // Sets the clock back to 10:40, before the object's change at 11:00, so the following tick is
    // the older of the two. The pass has to stay open, or an old edit in the calendar would
    // override newer work.
    setNow(monday(10) + 2400);
    ASSERT_TRUE(store->userCompletesReminder(*pass->calendarEventID(), true, monday(10)));
    EXPECT_EQ(pass->progress(), 0.0f);

    // Taking the tick back reopens the run.
    setNow(monday(12));
    ASSERT_TRUE(store->userCompletesReminder(*top->calendarEventID(), false, 0));
    EXPECT_EQ(top->progress(), 0.0f);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(log.senders.size(), 2u);
}

TEST_F(CalendarWatchTest, CalendarForNewItems) {
    store->setCalendars({{"work", "Work", EntityType::Event},
                         {"home", "Home", EntityType::Event},
                         {"todo", "To do", EntityType::Reminder},
                         {"later", "Later", EntityType::Reminder}});
    store->setDefaultCalendar(EntityType::Event, std::nullopt);
    store->setDefaultCalendar(EntityType::Reminder, std::string("later"));

    // No default for events: the first event calendar, held from then on.
    EXPECT_EQ(watch().postEventCalendar()->identifier, "work");
    // Setting a default later doesn't move the events: the calendar picked for want of a default
    // stays, so new items don't scatter over two calendars.
    store->setDefaultCalendar(EntityType::Event, std::string("home"));
    EXPECT_EQ(watch().postEventCalendar()->identifier, "work");
    // A default is used as it is at the time, not held.
    EXPECT_EQ(watch().postRemindersCalendar()->identifier, "later");
    store->setDefaultCalendar(EntityType::Reminder, std::string("todo"));
    EXPECT_EQ(watch().postRemindersCalendar()->identifier, "todo");

    // No calendar at all: nothing, and posting fails without storing an identifier.
    store->setCalendars({});
    store->setDefaultCalendar(EntityType::Reminder, std::nullopt);
    EXPECT_FALSE(watch().postRemindersCalendar());
    auto o = finishedRun("Nowhere");
    platform::log::Capture log;
    // With no calendar to put the reminder in, the failure is logged and the timing stays without
    // an identifier, so it doesn't point to an item that was not made.
    o->setExtAppPostType(kReminders);
    EXPECT_FALSE(o->realTiming()->calendarEventID());
    EXPECT_FALSE(log.entries().empty());
}

// The identifier may be stored only after the save has succeeded; otherwise the run would refer to
// an event that isn't in the store. The failure applies to one save, so the next check posts the
// event normally.
TEST_F(CalendarWatchTest, FailedSaveIsLoggedAndTriedAgain) {
    auto o = finishedRun("Retry");
    store->failNextSave("The disk is full.");
    platform::log::Capture log;
    o->setExtAppPostType(kEvents);
    EXPECT_TRUE(log.contains("The disk is full."));
    EXPECT_FALSE(o->realTiming()->calendarEventID());
    EXPECT_TRUE(store->allItems().empty());

    EXPECT_NE(watch().checkObject(o), nullptr);
    EXPECT_TRUE(o->realTiming()->calendarEventID());
    EXPECT_EQ(store->allItems().size(), 1u);
}

TEST_F(CalendarWatchTest, TransientAndRunlessObjectsPostNothing) {
    auto transient = finishedRun("Scratch");
    // The flag is set before the posting type, since setting the type would post the finished run
    // at once. The object isn't even added to the watch's list.
    transient->setIsTransientObject(true);
    transient->setExtAppPostType(kEvents);
    EXPECT_TRUE(watch().objects().empty());

    auto idle = object("Idle");
    idle->setExtAppPostType(kReminders);
    EXPECT_EQ(watch().checkObject(idle), nullptr);
    // A context with no run at all is not posted either (nothing would name the item).
    EXPECT_EQ(watch().checkObject(idle, std::string("b")), nullptr);
    EXPECT_TRUE(itemsOf<Reminder>().empty());
    // Covers the whole test: neither the transient object nor the two checks of the object without
    // a run have written to the store.
    EXPECT_EQ(store->commitCount(), 0);
}

// The first two fields are the access granted for each kind, the last is whether the grant is
// expected to be remembered.
struct AccessCase {
    bool events, reminders, remembered;
};

class CalendarWatchAccessTest : public RunEngineTest, public testing::WithParamInterface<AccessCase> {};

TEST_P(CalendarWatchAccessTest, GrantIsRemembered) {
    const auto c = GetParam();
    auto store = FakeCalendarStore::make();
    store->setAccessGranted(EntityType::Event, c.events);
    store->setAccessGranted(EntityType::Reminder, c.reminders);
    CalendarStore::setFactory([store] { return store; });
    ASSERT_FALSE(delegate->isCalendarPostInited());
    // Asking for the watch is what starts the access request. The answers come through the run
    // loop, so the flag can be checked only after the loop has run.
    ASSERT_NE(kivCalendarWatch::calendarWatch(), nullptr);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->isCalendarPostInited(), c.remembered);
    // The grant is expected in the stored defaults as well as on the delegate, so the two have to
    // agree in each case.
    EXPECT_EQ(platform::UserDefaults::standard().boolForKey("zendrak.Plenvio:calendar_event_post"), c.remembered);
}

// Either kind of access alone is enough for the grant to be remembered; with both refused the flag
// stays unset.
INSTANTIATE_TEST_SUITE_P(Grants, CalendarWatchAccessTest,
                         testing::Values(AccessCase{true, false, true}, AccessCase{false, true, true},
                                         AccessCase{false, false, false}));

// Without a calendar store there is no watch object either: calendarWatch returns null, and code
// that uses it has to allow for that.
TEST(CalendarWatchNoStore, NoWatchAndNothingPosted) {
    CalendarStore::setAvailable(false);
    EXPECT_FALSE(kivCalendarWatch::isCalendarPostAvaible());
    EXPECT_EQ(kivCalendarWatch::calendarWatch(), nullptr);
}

class CalendarWatchNoStoreRun : public RunEngineTest {};

TEST_F(CalendarWatchNoStoreRun, PostingChoiceAndRunsTouchNoStore) {
    CalendarStore::setAvailable(false);
    auto o = object("Offline");
    // The type is set before the run, and again after the run is completed, so that setting the
    // type, starting and completing are each tried without a store. The file check shows that no
    // calendar file was created on the way.
    o->setExtAppPostType(kReminders);
    o->runOn(monday(9), kReal, std::nullopt);
    o->setProgress(1.0f, kReal, std::nullopt);
    o->setExtAppPostType(kEvents);
    EXPECT_EQ(o->extAppPostType(), kEvents) << "the choice itself is kept";
    EXPECT_FALSE(o->realTiming()->calendarEventID());
    EXPECT_FALSE(o->calendarEventID());
    EXPECT_EQ(kivCalendarWatch::calendarWatch(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(platform::services::IcsCalendarStore::defaultPath()));
}

// Through the iCalendar file: another program ticks off reminders in the file.
class CalendarWatchFileTest : public RunEngineTest {
protected:
    // The watch's store: the file store of the data folder.
    static platform::services::IcsCalendarStore& store() {
        // No factory is set in this fixture, so the watch works with the real file store. The cast
        // to a reference throws std::bad_cast if the store is of another kind.
        return dynamic_cast<platform::services::IcsCalendarStore&>(kivCalendarWatch::calendarWatch()->eventStore());
    }
    static icaltimetype utc(double t) {
        // The zero asks libical for a date with a time rather than a bare date. The cast drops
        // fractions of a second, so the tests use whole seconds.
        return icaltime_from_timet_with_zone(static_cast<time_t>(t), 0, icaltimezone_get_utc_timezone());
    }
    // Rewrites the file as another program would, after `edit` of each reminder.
    static void editFile(const std::string& path, const std::function<void(icalcomponent*)>& edit) {
        icalcomponent* root = icalparser_parse_string(plenvio_test::readText(path).c_str());
        ASSERT_NE(root, nullptr);
        // libical keeps the position of this walk inside root, so the edit may change properties
        // of the reminder it is given but must not walk or alter the list of root's components.
        for (icalcomponent* todo = icalcomponent_get_first_component(root, ICAL_VTODO_COMPONENT); todo;
             todo = icalcomponent_get_next_component(root, ICAL_VTODO_COMPONENT))
            edit(todo);
        // The variant ending in _r returns a string that belongs to the caller. It doesn't depend
        // on root, so root can be freed before the text is written, and the text is released with
        // free afterwards.
        char* text = icalcomponent_as_ical_string_r(root);
        icalcomponent_free(root);
        ASSERT_TRUE(platform::AtomicFile::write(path, std::string(text)));
        std::free(text);
    }
};

TEST_F(CalendarWatchFileTest, RemindersTickedOffInTheFileCompleteTheirRuns) {
    const std::string path = platform::services::IcsCalendarStore::defaultPath();
    auto o = object("Deliver");
    o->runOn(monday(9), kReal, std::nullopt);
    o->runOn(monday(9), kReal, std::string("a"));
    o->setExtAppPostType(kReminders);
    auto top = o->timingFor(std::nullopt, kReal);
    auto pass = o->timingFor(std::string("a"), kReal);
    // Posted once the store has read its file (on its writer thread).
    ASSERT_TRUE(services_test::runUntil([&] { return top->calendarEventID() && pass->calendarEventID(); }));
    // Identifiers are given before the file is necessarily written. Flushing makes sure that the
    // edit below starts from a file that holds both reminders.
    ASSERT_TRUE(store().flush());
    ASSERT_TRUE(std::filesystem::exists(path));

    // The other program marks both done (at 9:40 and 9:50) in one write, stamped at 10:00.
    setNow(monday(10) + 60);
    // Keyed by the reminder's UID in the file, which is the identifier stored on the timing. 2400
    // and 3000 seconds after 9:00 are 9:40 and 9:50; the different times show that each run gets
    // its own end.
    std::map<std::string, double> doneAt = {{*top->calendarEventID(), monday(9) + 2400},
                                            {*pass->calendarEventID(), monday(9) + 3000}};
    editFile(path, [&](icalcomponent* todo) {
        icalcomponent_set_status(todo, ICAL_STATUS_COMPLETED);
        icalcomponent_add_property(todo, icalproperty_new_completed(utc(doneAt.at(icalcomponent_get_uid(todo)))));
        // A program that changes an entry also moves its modification time, so the test does the
        // same. The property is changed, not added, so the store must have written it already.
        icalproperty* modified = icalcomponent_get_first_property(todo, ICAL_LASTMODIFIED_PROPERTY);
        ASSERT_NE(modified, nullptr);
        icalproperty_set_lastmodified(modified, utc(monday(10)));
    });

    ASSERT_TRUE(services_test::runUntil([&] { return top->progress() == 1.0f && pass->progress() == 1.0f; }));
    EXPECT_EQ(top->end(), monday(9) + 2400);
    EXPECT_EQ(pass->end(), monday(9) + 3000);
    EXPECT_EQ(o->realTiming()->calendarEventID(), pass->calendarEventID()) << "the same reminders stay posted";
    EXPECT_EQ(store().allItems().size(), 2u);

    // Read once: a later edit of another field changes nothing of the runs.
    setNow(monday(11));
    // The store may have written again after reading the ticks. Flushing first lets the second
    // edit start from the latest text and keeps a late write from replacing it.
    ASSERT_TRUE(store().flush());
    editFile(path, [&](icalcomponent* todo) {
        icalcomponent_set_summary(todo, "Renamed elsewhere");
        icalproperty_set_lastmodified(icalcomponent_get_first_property(todo, ICAL_LASTMODIFIED_PROPERTY),
                                      utc(monday(10) + 1800));
    });
    // Waits for the new title because the progress is already 1 and would tell nothing about
    // whether the file was read again. The checks that follow therefore see the state after the
    // reload.
    ASSERT_TRUE(services_test::runUntil([&] { return store().allItems().front()->title == "Renamed elsewhere"; }));
    EXPECT_EQ(top->end(), monday(9) + 2400);
    EXPECT_EQ(top->progress(), 1.0f);
    EXPECT_EQ(pass->progress(), 1.0f);
}

// RFC 5545 text carries no control characters but tab and the line feed it escapes: what
// Debian's iCalendar reader gets back from the strange names is each name and description
// without them, and the link in the scheme's one spelling.
TEST_F(CalendarWatchFileTest, StrangeNamesReachTheFileAsRFC5545Text) {
    const std::string path = platform::services::IcsCalendarStore::defaultPath();
    // One placeholder for each template, so that the summary holds just the name and the notes
    // just the description, and each can be compared by itself.
    delegate->setCalendarEventTitleTemplate(std::string("{n}"));
    delegate->setCalendarEventNotesTemplate(std::string("{d}"));
    const auto tree = strangenames::build(diagram);
    const auto objects = tree.walk();
    for (const auto& o : objects) {
        o->runOn(monday(9), kReal, std::nullopt);
        // The runs are open, and an open run needs an expected time to have an end and be posted
        // as an event.
        o->setExpectedTime(kHour);
        o->setExtAppPostType(kEvents);
    }
    ASSERT_TRUE(services_test::runUntil([&] {
        return std::all_of(objects.begin(), objects.end(), [](const auto& o) { return o->calendarEventID().has_value(); });
    }));
    ASSERT_TRUE(store().flush());

    // Outside the line ends (CR LF), no byte of the file is a control character but tab.
    const std::string text = plenvio_test::readText(path);
    for (size_t i = 0; i < text.size(); ++i) {
        // Read as unsigned, so the bytes of UTF-8 characters from 0x80 up count as large values
        // and not as negative ones, which would fail the test against 0x20.
        const auto c = static_cast<unsigned char>(text[i]);
        // A carriage return counts only with a line feed right after it, and a line feed only with
        // a carriage return right before it. Either one alone inside a text is reported with its
        // position.
        const bool lineEnd = (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') || (c == '\n' && i > 0 && text[i - 1] == '\r');
        EXPECT_TRUE((c >= 0x20 && c != 0x7F) || c == '\t' || lineEnd) << "byte " << int(c) << " at " << i;
    }

    // Holds copies: the strings that libical returns belong to the component tree, which is freed
    // before the comparison.
    struct Read {
        std::string summary, description, url;
    };
    std::map<std::string, Read> events;
    icalcomponent* root = icalparser_parse_string(text.c_str());
    ASSERT_NE(root, nullptr);
    for (icalcomponent* e = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        icalproperty* url = icalcomponent_get_first_property(e, ICAL_URL_PROPERTY);
        events[icalcomponent_get_uid(e)] = {icalcomponent_get_summary(e), icalcomponent_get_description(e),
                                            url ? icalproperty_get_url(url) : ""};
    }
    icalcomponent_free(root);
    // The map is keyed by UID, so two events with the same UID would fall into one entry and make
    // the count too small.
    ASSERT_EQ(events.size(), objects.size());
    for (const auto& o : objects) {
        SCOPED_TRACE(*o->name());
        const Read& read = events[*o->calendarEventID()];
        EXPECT_EQ(read.summary, strangenames::withoutControls(*o->name(), false));
        EXPECT_EQ(read.description, strangenames::withoutControls(*o->description(), false));
        // A missing link is read as an empty string and an object without a URL gives "?", so the
        // two can't match by both being absent.
        EXPECT_EQ(read.url, o->urlToObject().value_or("?"));
        // Searching backwards from position 0 finds a match at the very start or not at all, so
        // this checks the prefix.
        EXPECT_EQ(read.url.rfind("plenvio://local/GID:", 0), 0u) << read.url;
    }
}

// Objects posted before a restart are watched again from the database.
class CalendarWatchLaunchTest : public coretest::LaunchedStore {};

TEST_F(CalendarWatchLaunchTest, PostedObjectsAreWatchedAgainAfterARestart) {
    // The test owns the store, so its items outlive the restart, as the user's calendar would.
    auto store = FakeCalendarStore::make();
    CalendarStore::setFactory([store] { return store; });
    auto root = delegate->rootDiagramm();
    auto posted = add(root, "Posted");
    // Has a run but no posting type. After the restart the watch must list one object, which shows
    // that it picks the posted ones and not each object with a run.
    add(root, "Quiet")->runOn(coretest::kNow, kReal, std::nullopt);
    posted->runOn(coretest::kNow, kReal, std::nullopt);
    posted->setExtAppPostType(kReminders);
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(delegate->isCalendarPostInited()) << "the access grant is remembered";
    const auto id = posted->realTiming()->calendarEventID();
    ASSERT_TRUE(id);
    delegate->save();
    ASSERT_TRUE(delegate->reportedErrors().empty()) << delegate->reportedErrors()[0];
    // The object, the root diagram and the delegate are let go before the process state is reset,
    // so that what comes afterwards is read from the saved database and not from objects still in
    // memory.
    posted.reset();
    root.reset();
    delegate.reset();

    // Closed; meanwhile the user ticks the reminder off.
    platform::resetProcessState();
    // The reset clears the state of the process, so the factory is set again, with the same store,
    // before anything asks for the watch.
    CalendarStore::setFactory([store] { return store; });
    platform::Clock::set(coretest::kNow + 3600);
    // Ticked 600 seconds after the run's start while the clock is 3600 seconds after it. The run
    // has to end at the first of these, not at the time of the launch.
    ASSERT_TRUE(store->userCompletesReminder(*id, true, coretest::kNow + 600));

    delegate = AppDelegate_Base::create();
    delegate->applicationDidFinishLaunchingBase();
    auto* watch = kivCalendarWatch::calendarWatch();
    ASSERT_NE(watch, nullptr);
    auto watched = watch->objects();
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0]->name(), "Posted");
    auto timing = watched[0]->realTiming();
    ASSERT_NE(timing, nullptr);
    EXPECT_EQ(timing->calendarEventID(), id);
    EXPECT_EQ(timing->progress(), 1.0f) << "the tick made while closed is read at launch";
    EXPECT_EQ(timing->end(), coretest::kNow + 600);
}

TEST_F(CalendarWatchLaunchTest, UnreadableObjectTableIsReported) {
    CalendarStore::setFactory([] { return FakeCalendarStore::make(); });
    // With the table renamed, the query for the posted objects can't be prepared. The watch is
    // still created, and the failure reaches the user through the delegate's reported errors
    // instead of being lost.
    coretest::exec(delegate->database(), "ALTER TABLE kiv_object RENAME TO kiv_object_moved");
    ASSERT_NE(kivCalendarWatch::calendarWatch(), nullptr);
    ASSERT_FALSE(delegate->reportedErrors().empty());
    EXPECT_NE(delegate->reportedErrors().back().find("Failed to prepare statement with message 'no such table"),
              std::string::npos)
        << delegate->reportedErrors().back();
}

}  // namespace
