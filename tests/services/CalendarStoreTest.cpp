/*
 * Exercises the file-backed calendar store on both of its sides: the items it offers in memory and
 * the text it leaves in the iCalendar file. A commit changes memory at once and the file later, on
 * a writer thread, so the tests call flush() before they read the file and turn the main loop
 * before they expect an outside change. The later tests use the in-memory fake for error texts,
 * failed commits and user actions, and then check which store the factory hands out. The clock,
 * the size bound, the write fault hook and the factory are set through static calls rather than on
 * one store.
 */
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "platform/services/calendar/FakeCalendarStore.h"
#include "platform/services/calendar/IcsCalendarStore.h"
#include "tests/common/OddFiles.h"
#include "tests/common/TestHome.h"
#include "tests/common/Watchdog.h"
#include "tests/foundation/FileTestSupport.h"
#include "tests/services/ServicesTestSupport.h"

using namespace platform;
using namespace platform::services;

namespace {

using namespace std::chrono_literals;

// Fills only the six date and time fields and names no zone, which is why the start written from
// them is expected as a floating time.
DateComponents fields(int y, int mo, int d, int h, int mi, int s) {
    DateComponents c;
    c.year = y, c.month = mo, c.day = d, c.hour = h, c.minute = mi, c.second = s;
    return c;
}

// Counts the store's change notifications.
struct ChangeCounter {
    // The callback captures this, so a counter has to stay where it was built; a copy would leave
    // the observer counting into the first object.
    explicit ChangeCounter(const void* store) {
        token = NotificationCenter::defaultCenter().addObserver(kCalendarStoreChangedNotification, store,
                                                               [this](const Notification&) { ++count; });
    }
    // Only the token is needed here, not the store, so a counter may outlive the store it watched,
    // as in OpeningDoesNotWaitForTheFile.
    ~ChangeCounter() { NotificationCenter::defaultCenter().removeObserver(token); }
    int count = 0;
    NotificationCenter::Token token;
};

// Gives the null time when the component lacks the property, so a missing property shows up as a
// failed comparison and not as a null pointer passed to libical. Only the first property of the
// kind is looked at.
icaltimetype property(icalcomponent* c, icalproperty_kind kind) {
    icalproperty* p = icalcomponent_get_first_property(c, kind);
    return p ? icalvalue_get_datetime(icalproperty_get_value(p)) : icaltime_null_time();
}

class IcsStoreTest : public ::testing::Test {
protected:
    // The tests compare modification times with exactly this value, so the clock has to be set
    // before a store saves anything.
    void SetUp() override { Clock::set(1700000000); }
    std::string path = IcsCalendarStore::defaultPath();

    // Tests look at the loaded items or the load error straight after this call.
    // IcsCalendarStore::open alone returns before the file has been read.
    static std::shared_ptr<IcsCalendarStore> openRead(const std::string& file) { return services_test::openCalendar(file); }
};

// The written file is parsed with libical directly and not with the store's own reader, so a
// mistake made the same way in writing and reading can't hide. The store's reader is then tried on
// the same file at the end.
TEST_F(IcsStoreTest, FileReadBackThroughLibicalFieldByField) {
    auto store = openRead(path);
    Event event;
    // Commas, semicolons and line breaks are escaped in iCalendar text, and the dash is more than
    // one byte; the title and notes have to come back unchanged through all of that.
    event.title = "Review — Plan, \"A\"; B";
    event.notes = "line one\nline two";
    event.location = "Room 4, Main St.";
    event.url = "plenvio://object/12";
    event.startDate = 1700003600;
    event.endDate = 1700007200;
    event.calendar = store->defaultCalendarForNewEvents();
    StoreError error;
    ASSERT_TRUE(store->saveEvent(event, Span::ThisEvent, true, &error)) << error.localizedDescription;

    Reminder reminder;
    reminder.title = "Ship";
    reminder.calendar = store->defaultCalendarForNewReminders();
    // This reminder has a start and no due date, the one below a due date and no start, so each
    // shows that an unset field stays out of the file.
    reminder.startDateComponents = fields(2024, 3, 1, 9, 30, 0);
    reminder.completed = true;
    reminder.completionDate = 1700100000;
    ASSERT_TRUE(store->saveReminder(reminder, true, &error)) << error.localizedDescription;

    Reminder open;
    open.title = "Open";
    open.calendar = store->defaultCalendarForNewReminders();
    // The 5 seconds matter: a writer that kept only hours and minutes would give 20240302T170000
    // and fail the check below.
    open.dueDateComponents = fields(2024, 3, 2, 17, 0, 5);
    ASSERT_TRUE(store->saveReminder(open, true, &error));
    ASSERT_TRUE(store->flush());

    // The test owns root and frees it at the end. The components and properties taken from it are
    // borrowed, so none of them may be used after that.
    icalcomponent* root = icalparser_parse_string(plenvio_test::readText(path).c_str());
    ASSERT_NE(root, nullptr);
    // libical can return a component even when it could not read some of its lines, and records
    // those as errors inside it, so a root that is not null proves too little.
    EXPECT_EQ(icalcomponent_count_errors(root), 0);
    icalcomponent* ev = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(std::string(icalcomponent_get_uid(ev)), event.calendarItemExternalIdentifier);
    EXPECT_EQ(std::string(icalcomponent_get_summary(ev)), event.title);
    EXPECT_EQ(std::string(icalcomponent_get_description(ev)), event.notes);
    EXPECT_EQ(std::string(icalcomponent_get_location(ev)), *event.location);
    EXPECT_EQ(std::string(icalproperty_get_url(icalcomponent_get_first_property(ev, ICAL_URL_PROPERTY))), *event.url);
    EXPECT_EQ(icaltime_as_timet(icalcomponent_get_dtstart(ev)), 1700003600);
    EXPECT_EQ(icaltime_as_timet(icalcomponent_get_dtend(ev)), 1700007200);
    // The modification time comes from the fixed Clock, not from the system time.
    EXPECT_EQ(icaltime_as_timet(property(ev, ICAL_LASTMODIFIED_PROPERTY)), 1700000000);

    int todos = 0;
    // The order of the two reminders in the file is not assumed; the UID picks the branch. libical
    // keeps the position of this walk inside root, so the body must not start another component
    // search on root.
    for (icalcomponent* td = icalcomponent_get_first_component(root, ICAL_VTODO_COMPONENT); td;
         td = icalcomponent_get_next_component(root, ICAL_VTODO_COMPONENT), ++todos) {
        std::string uid = icalcomponent_get_uid(td);
        if (uid == reminder.calendarItemExternalIdentifier) {
            icaltimetype start = icalcomponent_get_dtstart(td);
            EXPECT_EQ(start.zone, nullptr) << "start components are a floating local time";
            EXPECT_EQ(std::string(icaltime_as_ical_string(start)), "20240301T093000");
            EXPECT_EQ(icalcomponent_get_status(td), ICAL_STATUS_COMPLETED);
            EXPECT_EQ(icaltime_as_timet(property(td, ICAL_COMPLETED_PROPERTY)), 1700100000);
            // Completed without a due date: no DUE line may be made up from the start or the
            // completion date.
            EXPECT_EQ(icalcomponent_get_first_property(td, ICAL_DUE_PROPERTY), nullptr);
        } else {
            EXPECT_EQ(uid, open.calendarItemExternalIdentifier);
            EXPECT_EQ(std::string(icaltime_as_ical_string(icalcomponent_get_due(td))), "20240302T170005");
            EXPECT_EQ(icalcomponent_get_status(td), ICAL_STATUS_NEEDSACTION);
            EXPECT_EQ(icalcomponent_get_first_property(td, ICAL_COMPLETED_PROPERTY), nullptr);
        }
    }
    // Without this count a file with no reminders would pass, as the loop would never run its
    // checks.
    EXPECT_EQ(todos, 2);
    icalcomponent_free(root);

    // A second store reads back what the first wrote.
    store.reset();
    // The first store is gone by now, so what this one offers can only have come from the file.
    auto again = openRead(path);
    auto items = again->calendarItemsWithExternalIdentifier(reminder.calendarItemExternalIdentifier);
    ASSERT_EQ(items.size(), 1u);
    // The pointer belongs to items, which has to stay alive while back is used.
    auto* back = dynamic_cast<Reminder*>(items[0].get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->startDateComponents, reminder.startDateComponents);
    EXPECT_EQ(back->dueDateComponents, std::nullopt);
    EXPECT_TRUE(back->completed);
    EXPECT_EQ(back->completionDate, 1700100000);
    EXPECT_EQ(back->calendar, again->defaultCalendarForNewReminders());
    auto events = again->calendarItemsWithExternalIdentifier(event.eventIdentifier());
    ASSERT_EQ(events.size(), 1u);
    auto* ev2 = dynamic_cast<Event*>(events[0].get());
    ASSERT_NE(ev2, nullptr);
    EXPECT_EQ(ev2->title, event.title);
    EXPECT_EQ(ev2->notes, event.notes);
    EXPECT_EQ(ev2->startDate, event.startDate);
    EXPECT_EQ(ev2->endDate, event.endDate);
    EXPECT_EQ(ev2->lastModifiedDate, 1700000000);
}

// Follows one event through both directions: the other program's edit reaches the store and is
// announced, and the store's next save is merged into the edited file without dropping what it
// doesn't manage itself.
TEST_F(IcsStoreTest, OutsideEditReloadsAndNotifiesAndOwnSavesKeepForeignData) {
    auto store = openRead(path);
    Event event;
    event.title = "Ours";
    event.startDate = 1700003600;
    event.endDate = 1700007200;
    event.calendar = store->defaultCalendarForNewEvents();
    ASSERT_TRUE(store->saveEvent(event, Span::ThisEvent, true));
    ASSERT_TRUE(store->flush());
    // Runs what the save has left on the main loop before the counter starts, so that the wait
    // below can only end on the outside change.
    RunLoop::main().runUntilIdle();
    ChangeCounter changes(store.get());

    // Another program renames the event and adds an alarm and an event of its own.
    std::string text = plenvio_test::readText(path);
    auto at = text.find("SUMMARY:Ours");
    ASSERT_NE(at, std::string::npos);
    // 12 is the length of "SUMMARY:Ours". The alarm directly follows the new summary, which puts
    // it inside our event, before its END:VEVENT.
    text.replace(at, 12, "SUMMARY:Theirs\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:-PT15M\r\nEND:VALARM");
    at = text.find("END:VCALENDAR");
    text.insert(at, "BEGIN:VEVENT\r\nUID:other-1\r\nDTSTAMP:20231114T000000Z\r\nSUMMARY:Other\r\n"
                    "DTSTART:20231115T100000Z\r\nDTEND:20231115T110000Z\r\nEND:VEVENT\r\n");
    // Nothing tells the store to reload: it has to notice the replaced file itself while runUntil
    // turns the main loop.
    ASSERT_TRUE(AtomicFile::write(path, text));

    ASSERT_TRUE(services_test::runUntil([&] { return changes.count > 0; }));
    auto items = store->calendarItemsWithExternalIdentifier(event.eventIdentifier());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->title, "Theirs");
    // The event carries no X-PLENVIO-CALENDAR line, unlike the events in these tests that the
    // store does offer.
    EXPECT_TRUE(store->calendarItemsWithExternalIdentifier("other-1").empty()) << "the other program's, not the store's";

    // Our next save changes only our fields: their alarm and their event stay.
    auto* ours = static_cast<Event*>(items[0].get());
    // The item was just read back, so it already has the title "Theirs"; only its end moves, one
    // hour on from 1700007200. Saving the older event object would put "Ours" back.
    ours->endDate = 1700010800;
    ASSERT_TRUE(store->saveEvent(*ours, Span::ThisEvent, true));
    ASSERT_TRUE(store->flush());
    std::string after = plenvio_test::readText(path);
    EXPECT_NE(after.find("BEGIN:VALARM"), std::string::npos);
    EXPECT_NE(after.find("UID:other-1"), std::string::npos);
    EXPECT_NE(after.find("SUMMARY:Theirs"), std::string::npos);
}

// Two saves without commit stay out of both memory and file; one commit then brings in both with a
// single notification.
TEST_F(IcsStoreTest, OwnCommitNotifiesOnceAndUncommittedSavesWait) {
    auto store = openRead(path);
    ChangeCounter changes(store.get());
    Event a, b;
    for (Event* e : {&a, &b}) {
        e->title = "x";
        e->startDate = 1700000000;
        e->endDate = 1700003600;
        e->calendar = store->defaultCalendarForNewEvents();
        ASSERT_TRUE(store->saveEvent(*e, Span::ThisEvent, false));
    }
    EXPECT_TRUE(store->calendarItemsWithExternalIdentifier(a.eventIdentifier()).empty());
    // Opening a store and saving without commit must not create the file.
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(store->commit());
    // The main loop has not run since the commit, so the notification has to be sent within
    // commit() itself.
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(store->calendarItemsWithExternalIdentifier(b.eventIdentifier()).size(), 1u);
    ASSERT_TRUE(store->flush());

    ASSERT_TRUE(store->removeEvent(a, Span::ThisEvent, true));
    EXPECT_TRUE(store->calendarItemsWithExternalIdentifier(a.eventIdentifier()).empty());
    EXPECT_EQ(changes.count, 2);
    // The write must be finished before settle(), otherwise its effect on the watched file could
    // come after the last check.
    ASSERT_TRUE(store->flush());
    // Our own writes are not taken for another program's edits.
    services_test::settle();
    EXPECT_EQ(changes.count, 2);
}

// Each damaged text must survive byte for byte in the copy, both after opening and after the store
// has written a new file at the old path.
TEST_F(IcsStoreTest, DamagedFileIsKeptAsideAndNeverOverwritten) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The binary text needs its length spelled out: 17 bytes for the BEGIN line with its line end
    // and 3 more make 20. Without it the string would stop at the zero byte.
    const Case cases[] = {
        {"not iCalendar", "hello, world\n"},
        {"unterminated event", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:2024XX01\r\n"},
        {"binary", std::string("BEGIN:VCALENDAR\r\n\0\x01\x02", 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file and the damaged copy of the case before, so each case starts with one
        // file in an otherwise empty folder.
        std::filesystem::remove_all(std::filesystem::path(path).parent_path());
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        plenvio_test::writeText(path, c.text);
        // Has to exist before the store opens, as the message naming the copy is logged during the
        // opening.
        log::Capture capture;
        auto store = openRead(path);
        EXPECT_FALSE(store->loadError().empty());
        ASSERT_FALSE(store->damagedCopyPath().empty());
        EXPECT_EQ(plenvio_test::readText(store->damagedCopyPath()), c.text);
        EXPECT_TRUE(capture.contains(store->damagedCopyPath()));

        Event e;
        e.title = "new";
        e.calendar = store->defaultCalendarForNewEvents();
        ASSERT_TRUE(store->saveEvent(e, Span::ThisEvent, true));
        ASSERT_TRUE(store->flush());
        // Read again after a save and its flush: the new file goes to path and must leave the copy
        // alone.
        EXPECT_EQ(plenvio_test::readText(store->damagedCopyPath()), c.text);
        EXPECT_NE(plenvio_test::readText(path).find("SUMMARY:new"), std::string::npos);
    }
}

// A file past the size bound is not read: it is kept aside whole and reported, and the
// store goes on working without it.
TEST_F(IcsStoreTest, FileLargerThanTheBoundIsKeptAsideUnread) {
    // A small bound keeps the test file small; it is a static setting and so also holds for stores
    // opened later, until it is set again below.
    IcsCalendarStore::setMaxFileBytes(4096);
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n";
    // Whole events are added until the text passes 4096 bytes, so the file is valid and only its
    // size can be the reason for refusing it. The events carry the store's calendar line because
    // the second half expects them to be offered.
    for (int i = 0; text.size() <= 4096; ++i)
        text += "BEGIN:VEVENT\r\nUID:big-" + std::to_string(i) +
                "\r\nDTSTAMP:20231114T000000Z\r\nSUMMARY:Posted\r\nDTSTART:20231115T100000Z\r\n"
                "X-PLENVIO-CALENDAR:events\r\nEND:VEVENT\r\n";
    text += "END:VCALENDAR\r\n";
    plenvio_test::writeText(path, text);
    log::Capture capture;
    auto store = openRead(path);
    EXPECT_NE(store->loadError().find("larger than"), std::string::npos) << store->loadError();
    ASSERT_FALSE(store->damagedCopyPath().empty());
    // The name of the copy tells this case from a file that was read and found damaged.
    EXPECT_NE(store->damagedCopyPath().find("too-large"), std::string::npos);
    EXPECT_EQ(plenvio_test::readText(store->damagedCopyPath()), text);
    EXPECT_TRUE(capture.contains(store->damagedCopyPath()));
    EXPECT_TRUE(store->allItems().empty());

    Event e;
    e.title = "posted";
    e.calendar = store->defaultCalendarForNewEvents();
    ASSERT_TRUE(store->saveEvent(e, Span::ThisEvent, true));
    // Checked before flush(): the store takes new items even though it has read nothing.
    EXPECT_EQ(store->calendarItemsWithExternalIdentifier(e.eventIdentifier()).size(), 1u);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(plenvio_test::readText(store->damagedCopyPath()), text);

    // Just within the bound, the same file is read.
    IcsCalendarStore::setMaxFileBytes(text.size());
    // Replaces the file that the first store has just written with the same text it refused
    // before.
    plenvio_test::writeText(path, text);
    auto within = openRead(path);
    EXPECT_TRUE(within->loadError().empty()) << within->loadError();
    EXPECT_EQ(within->calendarItemsWithExternalIdentifier("big-0").size(), 1u);
}

// Calendar.ics as a FIFO or a link to /dev/zero once blocked the reading in open() or read
// without end (stat gives both the size 0): the store never became ready and closing hung.
TEST_F(IcsStoreTest, AFileThatIsNoRegularFileIsKeptAsideUnread) {
    // The shift is done in 64 bits because 2 << 30 is 2147483648, one more than a 32-bit int
    // holds.
    const auto kinds = plenvio_test::oddFiles(std::uint64_t{2} << 30);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].what);
        // Each kind gets a path of its own, so no odd file or copy from the round before is in the
        // way.
        const std::string file = (plenvio_test::home() / ("calendar-" + std::to_string(i) + ".ics")).string();
        ASSERT_TRUE(kinds[i].make(file));
        // Declared before the store so that it outlives it: opening, saving and closing all fall
        // within the 10 seconds, and each kind gets its own 10.
        plenvio_test::Watchdog watchdog(std::string("the calendar store on ") + kinds[i].what, 10s);
        auto store = openRead(file);
        EXPECT_NE(store->loadError().find(kinds[i].reason), std::string::npos) << store->loadError();
        // Kept aside (the link itself, not what it points at), and a new file takes its place.
        ASSERT_FALSE(store->damagedCopyPath().empty());
        Event e;
        e.title = "posted";
        e.calendar = store->defaultCalendarForNewEvents();
        ASSERT_TRUE(store->saveEvent(e, Span::ThisEvent, true));
        ASSERT_TRUE(store->flush());
        // symlink_status does not follow links, so a link still sitting at this path would fail
        // even if it pointed at a regular file.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
        store.reset();  // closing does not wait for a reading that never ends
    }
}

// libical drops a bare carriage return when it writes a UID, so such an event (of the store's
// own, its UID changed by another program) could not be found again after the next write: the
// store leaves it alone instead of offering it.
TEST_F(IcsStoreTest, UidsThatAWriteWouldChangeAreLeftAlone) {
    // The carriage return sits inside the UID line with no line feed after it. The second event
    // below has an escaped line break and a tab instead, which do survive a write, so it must be
    // offered.
    const std::string bare = "other\r2";
    plenvio_test::writeText(path, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
                                  "BEGIN:VEVENT\r\nUID:" + bare + "\r\nDTSTAMP:20231114T000000Z\r\nSUMMARY:Bare\r\n"
                                  "DTSTART:20231115T100000Z\r\nX-PLENVIO-CALENDAR:events\r\nEND:VEVENT\r\n"
                                  "BEGIN:VEVENT\r\nUID:line\\nbreak and tab\t!\r\nDTSTAMP:20231114T000000Z\r\n"
                                  "SUMMARY:Escaped\r\nDTSTART:20231115T100000Z\r\nX-PLENVIO-CALENDAR:events\r\n"
                                  "END:VEVENT\r\nEND:VCALENDAR\r\n");
    auto store = openRead(path);
    EXPECT_TRUE(store->calendarItemsWithExternalIdentifier(bare).empty());
    // The file holds a backslash and an n; reading turns them into one line feed, and the
    // identifier is looked up in that decoded form.
    const std::string escaped = "line\nbreak and tab\t!";
    ASSERT_EQ(store->calendarItemsWithExternalIdentifier(escaped).size(), 1u);

    Event e;
    e.title = "ours";
    e.calendar = store->defaultCalendarForNewEvents();
    ASSERT_TRUE(store->saveEvent(e, Span::ThisEvent, true));
    ASSERT_TRUE(store->flush());
    EXPECT_TRUE(store->calendarItemsWithExternalIdentifier(bare).empty()) << "not offered after a write either";
    // Every identifier the store offers is found again in the file it wrote.
    auto again = openRead(path);
    // Looks up each offered identifier in a second store that knows only the file, so an
    // identifier altered by the write would be found 0 times.
    for (const auto& item : store->allItems())
        EXPECT_EQ(again->calendarItemsWithExternalIdentifier(item->calendarItemExternalIdentifier).size(), 1u)
            << item->calendarItemExternalIdentifier;
    // Leaving an event alone means that it is not offered, not that it is removed: the write has
    // to carry it along.
    EXPECT_NE(plenvio_test::readText(path).find("SUMMARY:Bare"), std::string::npos) << "the foreign event stays";
}

// A commit changes what the store holds at once and leaves the file to the writer thread:
// posting goes on while a write is under way, and a failed write is reported and goes out
// with the next commit, nothing lost.
TEST_F(IcsStoreTest, CommitsDoNotWaitForTheFileAndFailedWritesGoWithTheNext) {
    // The gate holds the writer thread inside its first write, which makes "while a write is under
    // way" a fixed state and not a matter of timing. The second half turns every write into a
    // failure and then lets them through again.
    auto store = openRead(path);
    std::mutex gate;
    // Locked before the hook is installed, so the first write can't slip past the gate.
    std::unique_lock<std::mutex> held(gate);
    std::atomic<bool> failWrites{false};
    // Runs during the store's writes and returns true to make one fail. It refers to locals of
    // this test, so it has to be removed before they go out of scope.
    AtomicFile::setFaultHook([&](AtomicFile::Stage stage) {
        if (stage == AtomicFile::Stage::Created) {
            std::lock_guard<std::mutex> wait(gate);  // held by the test at first
        }
        return failWrites.load();
    });
    auto post = [&](const std::string& title) {
        Event e;
        e.title = title;
        e.calendar = store->defaultCalendarForNewEvents();
        EXPECT_TRUE(store->saveEvent(e, Span::ThisEvent, true));
        return e.eventIdentifier();
    };
    // Both posts have to return while the gate is closed; a commit that waited for the file would
    // hang here.
    const std::string first = post("first"), second = post("second");
    EXPECT_EQ(store->calendarItemsWithExternalIdentifier(second).size(), 1u) << "seen before the file is written";
    EXPECT_FALSE(std::filesystem::exists(path));
    // The gate must open before flush(), which waits for the writer and would otherwise never
    // return.
    held.unlock();
    ASSERT_TRUE(store->flush());
    std::string text = plenvio_test::readText(path);
    EXPECT_NE(text.find("SUMMARY:first"), std::string::npos);
    EXPECT_NE(text.find("SUMMARY:second"), std::string::npos);

    // From here each write fails as soon as its stage is reported. The flag is atomic because the
    // test sets it while the hook reads it on the writer's side.
    failWrites = true;
    log::Capture log;
    const std::string third = post("third");
    EXPECT_FALSE(store->flush());
    EXPECT_TRUE(log.contains("tried again"));
    // The failed write leaves the earlier file as it was, while the store goes on offering the
    // third event from memory.
    EXPECT_EQ(plenvio_test::readText(path).find("SUMMARY:third"), std::string::npos);
    EXPECT_EQ(store->calendarItemsWithExternalIdentifier(third).size(), 1u);
    failWrites = false;
    // The third event is not saved again; the commit of the fourth has to take it along into the
    // file.
    post("fourth");
    ASSERT_TRUE(store->flush());
    text = plenvio_test::readText(path);
    EXPECT_NE(text.find("SUMMARY:third"), std::string::npos);
    EXPECT_NE(text.find("SUMMARY:fourth"), std::string::npos);
    // The store's own writes are not taken for another program's.
    ChangeCounter changes(store.get());
    // Gives a mistaken reload time to show itself; the counter was made after the last flush, so
    // it should see nothing.
    services_test::settle();
    EXPECT_EQ(changes.count, 0);
    auto again = openRead(path);
    EXPECT_EQ(again->allItems().size(), 4u);
    AtomicFile::setFaultHook(nullptr);
}

// Another program's change is read on the writer thread; what the store commits meanwhile
// is neither lost from the store nor from the file.
TEST_F(IcsStoreTest, CommitsMadeWhileAnOutsideChangeIsReadAreKept) {
    auto store = openRead(path);
    Event ours;
    ours.title = "ours";
    ours.calendar = store->defaultCalendarForNewEvents();
    ASSERT_TRUE(store->saveEvent(ours, Span::ThisEvent, true));
    ASSERT_TRUE(store->flush());
    RunLoop::main().runUntilIdle();
    ChangeCounter changes(store.get());

    // The other program adds an event of its own and renames ours.
    std::string text = plenvio_test::readText(path);
    // The insertion shifts no position used later, because the place of the summary is searched
    // for afresh. 12 is the length of "SUMMARY:ours".
    text.insert(text.find("END:VCALENDAR"), "BEGIN:VEVENT\r\nUID:theirs-1\r\nDTSTAMP:20231114T000000Z\r\n"
                                             "SUMMARY:Theirs\r\nDTSTART:20231115T100000Z\r\nEND:VEVENT\r\n");
    text.replace(text.find("SUMMARY:ours"), 12, "SUMMARY:ours there");
    ASSERT_TRUE(AtomicFile::write(path, text));
    // Called directly so that the reading is asked for before the next save, without waiting for
    // the watch to notice the change.
    store->reloadIfChangedOnDisk();  // as the folder watch would; the reading is under way
    Event meanwhile;
    meanwhile.title = "meanwhile";
    meanwhile.calendar = store->defaultCalendarForNewEvents();
    ASSERT_TRUE(store->saveEvent(meanwhile, Span::ThisEvent, true));

    // Gives an empty string for an unknown identifier, so it can be polled while the reading is
    // still on its way.
    auto title = [&](const std::string& id) {
        auto items = store->calendarItemsWithExternalIdentifier(id);
        return items.empty() ? std::string() : items[0]->title;
    };
    // Waits for the title and not for a notification, since the store's own commit above sends one
    // too.
    ASSERT_TRUE(services_test::runUntil([&] { return title(ours.eventIdentifier()) == "ours there"; }));
    EXPECT_EQ(title(meanwhile.eventIdentifier()), "meanwhile");
    ASSERT_TRUE(store->flush());
    const std::string after = plenvio_test::readText(path);
    for (const char* title : {"SUMMARY:ours there", "SUMMARY:Theirs", "SUMMARY:meanwhile"})
        EXPECT_NE(after.find(title), std::string::npos) << title;
    // Only a lower bound: the commit and the reload can each add a notification.
    EXPECT_GE(changes.count, 1);
}

// Opening reads the file on the writer thread: the store answers as an empty one until the
// reading arrives on the main loop with the change notification, and keeps what was committed
// meanwhile.
TEST_F(IcsStoreTest, OpeningDoesNotWaitForTheFile) {
    std::string before;
    {
        // The block closes the first store before the second opens the same file.
        auto first = openRead(path);
        Event e;
        e.title = "In the file";
        e.calendar = first->defaultCalendarForNewEvents();
        ASSERT_TRUE(first->saveEvent(e, Span::ThisEvent, true));
        // saveEvent fills in the identifier on the event passed to it, so it can be read only
        // after the save.
        before = e.calendarItemExternalIdentifier;
        ASSERT_TRUE(first->flush());
    }
    // Opened directly and not through openRead, which would hide the state before the reading has
    // arrived.
    auto store = IcsCalendarStore::open(path);
    ChangeCounter changes(store.get());
    // The main loop has not run since open(), so this holds however quickly the writer thread
    // reads the file.
    EXPECT_FALSE(store->isReady());
    EXPECT_TRUE(store->calendarItemsWithExternalIdentifier(before).empty());
    EXPECT_TRUE(store->allItems().empty());
    Event meanwhile;
    meanwhile.title = "Posted while reading";
    meanwhile.calendar = store->defaultCalendarForNewEvents();
    ASSERT_TRUE(store->saveEvent(meanwhile, Span::ThisEvent, true));
    EXPECT_FALSE(store->isReady()) << "the reading is installed on the main loop only";
    // Taken after the commit above, so that its notification is not counted as the one for the
    // reading.
    const int beforeReady = changes.count;

    // flush() waits for the writer's side; the turn of the main loop after it is what makes the
    // store ready.
    ASSERT_TRUE(store->flush());
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(store->isReady());
    EXPECT_EQ(changes.count, beforeReady + 1) << "told once the reading is in";
    EXPECT_EQ(store->calendarItemsWithExternalIdentifier(before).size(), 1u);
    EXPECT_EQ(store->calendarItemsWithExternalIdentifier(meanwhile.calendarItemExternalIdentifier).size(), 1u);
    store.reset();

    auto again = openRead(path);
    EXPECT_EQ(again->allItems().size(), 2u) << "both in the file";
}

// Each case spoils one thing on a fresh event and looks for a telling piece of the message, such
// as the name of the calendar that is gone.
TEST(CalendarStoreErrors, SaveFailuresDescribeTheCause) {
    auto store = FakeCalendarStore::make();
    store->setCalendars({{"cal", "Work", EntityType::Event}, {"rem", "Tasks", EntityType::Reminder}});
    // Without this the first case could not fail for want of a calendar chosen by default.
    store->setDefaultCalendar(EntityType::Event, std::nullopt);

    // With no default, the store still lists its event calendars.
    EXPECT_EQ(store->defaultCalendarForNewEvents(), std::nullopt);
    ASSERT_EQ(store->calendarsForEntityType(EntityType::Event).size(), 1u);

    struct Case {
        const char* name;
        std::function<void(Event&)> setUp;
        const char* text;
    };
    // The failure of the last case is armed inside its own setUp, just before the save, so that an
    // earlier case can't use it up.
    const Case cases[] = {
        {"no calendar", [](Event&) {}, "No calendar has been set."},
        {"reminder calendar", [&](Event& e) { e.calendar = store->calendarsForEntityType(EntityType::Reminder)[0]; },
         "does not take events"},
        {"unknown calendar", [](Event& e) { e.calendar = services::Calendar{"gone", "Gone", EntityType::Event}; }, "\"Gone\""},
        {"write fails",
         [&](Event& e) {
             e.calendar = store->calendarsForEntityType(EntityType::Event)[0];
             store->failNextSave("Disk full.");
         },
         "Disk full."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Event e;
        c.setUp(e);
        StoreError error;
        EXPECT_FALSE(store->saveEvent(e, Span::ThisEvent, true, &error));
        EXPECT_NE(error.localizedDescription.find(c.text), std::string::npos) << error.localizedDescription;
    }
    // The calendar given to the reminder below is one of the store's own, so the refusal can only
    // come from the missing access.
    store->setAccessGranted(EntityType::Reminder, false);
    Reminder r;
    r.calendar = services::Calendar{"rem", "Tasks", EntityType::Reminder};
    StoreError error;
    EXPECT_FALSE(store->saveReminder(r, true, &error));
    EXPECT_EQ(error.code, MemoryCalendarStore::NoAccess);
    // Starts without a value, so the last check also fails when the callback was never called.
    std::optional<bool> granted;
    store->requestAccess(EntityType::Reminder, [&](bool ok, std::optional<StoreError>) { granted = ok; });
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(granted, false);
}

// Sets two kinds of failure side by side: a save or removal with its own commit is withdrawn when
// that commit fails, while changes saved earlier without commit stay pending until a commit
// succeeds.
TEST(CalendarStoreErrors, FailedCommitOfOneChangeLeavesNothingForTheNext) {
    auto store = FakeCalendarStore::make();
    Event kept;
    kept.title = "kept";
    kept.calendar = store->defaultCalendarForNewEvents();
    ASSERT_TRUE(store->saveEvent(kept, Span::ThisEvent, true));

    // A failed new item and a failed removal ...
    Event lost;
    lost.title = "lost";
    lost.calendar = store->defaultCalendarForNewEvents();
    store->failNextSave("Disk full.");
    EXPECT_FALSE(store->saveEvent(lost, Span::ThisEvent, true));
    // Armed again because failNextSave is used up by one failure.
    store->failNextSave("Disk full.");
    EXPECT_FALSE(store->removeEvent(kept, Span::ThisEvent, true));

    // ... are not carried in by the next commit, which the caller of those knows nothing of.
    Event next;
    next.title = "next";
    next.calendar = store->defaultCalendarForNewEvents();
    ASSERT_TRUE(store->saveEvent(next, Span::ThisEvent, true));
    std::vector<std::string> titles;
    for (const auto& item : store->allItems()) titles.push_back(item->title);
    // Sorted first, as the order in which the store lists its items is not part of what is tested.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"kept", "next"}));

    // Changes saved without commit still wait for the commit that follows a failure.
    Event waiting;
    waiting.title = "waiting";
    waiting.calendar = store->defaultCalendarForNewEvents();
    ASSERT_TRUE(store->saveEvent(waiting, Span::ThisEvent, false));
    store->failNextSave("Disk full.");
    EXPECT_FALSE(store->commit());
    // Nothing is saved again in between, so the third item can only be the one kept back by the
    // failed commit.
    ASSERT_TRUE(store->commit());
    EXPECT_EQ(store->allItems().size(), 3u);
}

// Two times must stay apart: the completion date is the one the user action gives, 1700000030,
// while the modification date is the clock's, 1700000000 + 60 = 1700000060.
TEST(CalendarStoreFake, UserTickingOffAReminderIsSeenWithItsDate) {
    Clock::set(1700000000);
    auto store = FakeCalendarStore::make();
    Reminder r;
    r.title = "Task";
    r.calendar = store->defaultCalendarForNewReminders();
    ASSERT_TRUE(store->saveReminder(r, true));
    ChangeCounter changes(store.get());
    Clock::advance(60);
    ASSERT_TRUE(store->userCompletesReminder(r.calendarItemExternalIdentifier, true, 1700000030));
    EXPECT_EQ(changes.count, 1);
    auto items = store->calendarItemsWithExternalIdentifier(r.calendarItemExternalIdentifier);
    auto* back = dynamic_cast<Reminder*>(items.at(0).get());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->completed);
    EXPECT_EQ(back->completionDate, 1700000030);
    EXPECT_EQ(back->lastModifiedDate, 1700000060);
    EXPECT_TRUE(store->userDeletesItem(r.calendarItemExternalIdentifier));
    EXPECT_TRUE(store->calendarItemsWithExternalIdentifier(r.calendarItemExternalIdentifier).empty());
    EXPECT_FALSE(store->userCompletesReminder("missing", true, 0));
}

// Goes through the choices in order of rank: the file store by default, then an installed factory,
// and finally the unavailable state, which wins even over the factory.
TEST(CalendarStoreChoice, NoStoreModeAndInstalledFactory) {
    EXPECT_TRUE(CalendarStore::isAvailable());
    EXPECT_NE(std::dynamic_pointer_cast<IcsCalendarStore>(CalendarStore::make()), nullptr);
    auto fake = FakeCalendarStore::make();
    // The lambda holds its own shared pointer, so the fake lives as long as the factory does, and
    // each make() returns that same store.
    CalendarStore::setFactory([fake] { return fake; });
    EXPECT_EQ(CalendarStore::make(), fake);
    CalendarStore::setAvailable(false);
    EXPECT_FALSE(CalendarStore::isAvailable());
    EXPECT_EQ(CalendarStore::make(), nullptr);
}

}  // namespace
