// What the calendar store takes of a file: only its own items, whatever else the file holds,
// and nothing of a file past the bounds of what it reads (nesting, own items), which is kept
// aside so that the next start reads on. What libical reads is never kept aside: an own item
// it cannot read, or one past the bounds of one item, stays in the file as text.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/foundation/files/SharedFile.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/CharacterRules.h"
#include "platform/foundation/time/Clock.h"
#include "platform/services/calendar/IcsCalendarStore.h"
#include "platform/services/calendar/IcsLayout.h"
#include "platform/foundation/log/Log.h"
#include "tests/common/Watchdog.h"
#include "tests/foundation/FileTestSupport.h"
#include "tests/services/ServicesTestSupport.h"

using namespace platform;
using namespace platform::services;

namespace calendarbounds {

const std::string kHead = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other program//EN\r\n";
const std::string kEnd = "END:VCALENDAR\r\n";

// `levels` components, each inside the one before, inside the calendar.
std::string nested(std::size_t levels, const std::string& kind = "VEVENT") {
    std::string text = kHead;
    text.reserve(levels * (kind.size() * 2 + 14));
    for (std::size_t i = 0; i < levels; ++i) text += "BEGIN:" + kind + "\r\n";
    for (std::size_t i = 0; i < levels; ++i) text += "END:" + kind + "\r\n";
    return text + kEnd;
}

// Another program's event, with a byte that is no UTF-8.
const std::string kTheirs = "BEGIN:VEVENT\r\nUID:theirs-1\r\nSUMMARY:Theirs\r\nX-THEIRS:\xff kept\r\nEND:VEVENT\r\n";

std::string ownEvent(const std::string& uid, const std::string& extra = "") {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20231114T000000Z\r\nSUMMARY:Ours\r\n" + extra +
           "X-PLENVIO-CALENDAR:events\r\nEND:VEVENT\r\n";
}

std::string crOnly(std::string text) {
    std::erase(text, '\n');
    return text;
}

// The UIDs of the events libical finds in a text, at any depth.
std::set<std::string> libicalUids(const std::string& text) {
    std::set<std::string> uids;
    icalcomponent* root = icalparser_parse_string(text.c_str());
    auto walk = [&uids](auto& self, icalcomponent* c) -> void {
        if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT)
            if (const char* uid = icalcomponent_get_uid(c)) uids.insert(uid);
        for (icalcomponent* k = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); k;
             k = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
            self(self, k);
    };
    if (root) {
        walk(walk, root);
        icalcomponent_free(root);
    }
    return uids;
}

std::set<std::string> idsOf(IcsCalendarStore& store) {
    std::set<std::string> ids;
    for (const auto& item : store.allItems()) ids.insert(item->calendarItemExternalIdentifier);
    return ids;
}

class CalendarFileBounds : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::set(1700000000);
        SharedFile::setSettleInterval(0.05);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    }

    static std::shared_ptr<IcsCalendarStore> openRead(const std::string& file) { return services_test::openCalendar(file); }

    static std::string post(IcsCalendarStore& store, const std::string& title) {
        Event e;
        e.title = title;
        e.startDate = 1700003600;
        e.endDate = 1700007200;
        e.calendar = store.defaultCalendarForNewEvents();
        EXPECT_TRUE(store.saveEvent(e, Span::ThisEvent, true));
        EXPECT_TRUE(store.flush());
        return e.eventIdentifier();
    }

    std::string path = IcsCalendarStore::defaultPath();
};

// 300,000 events each inside the one before (7.8 MB) took libical 261,000 frames deep and
// crashed every start. Now the file is refused before libical sees it, kept aside as a damaged
// one, and the store goes on: the next start reads the file it wrote.
TEST_F(CalendarFileBounds, ADeeplyNestedFileIsKeptAsideAndTheNextStartReadsOn) {
    const std::string text = nested(300'000);
    plenvio_test::writeText(path, text);
    std::string id;
    {
        auto store = openRead(path);
        EXPECT_NE(store->loadError().find("nests components more than"), std::string::npos) << store->loadError();
        EXPECT_EQ(store->damagedCopyPath(), path + ".damaged-1.ics");
        EXPECT_TRUE(plenvio_test::readText(store->damagedCopyPath()) == text) << "kept whole";
        id = post(*store, "posted");
    }
    auto next = openRead(path);
    EXPECT_TRUE(next->loadError().empty()) << next->loadError();
    EXPECT_EQ(next->calendarItemsWithExternalIdentifier(id).size(), 1u);
}

// Nesting is bounded by levels, whatever the components are called: an own event with what
// other programs put in events reads up to the bound and not one level past it.
TEST_F(CalendarFileBounds, NestingIsReadUpToItsBoundAndNoFurther) {
    auto ownEvent = [](std::size_t inside) {
        std::string text = kHead + "BEGIN:VEVENT\r\nUID:own-1\r\nDTSTAMP:20231114T000000Z\r\nX-PLENVIO-CALENDAR:events\r\n";
        for (std::size_t i = 0; i < inside; ++i) text += "BEGIN:X-PART\r\nX-N:" + std::to_string(i) + "\r\n";
        for (std::size_t i = 0; i < inside; ++i) text += "END:X-PART\r\n";
        return text + "END:VEVENT\r\n" + kEnd;
    };
    const std::size_t within = ics::kMaxNesting - 2;  // the calendar and the event are levels too
    struct Case {
        std::string what, text;
        bool read;
    };
    const Case cases[] = {
        {"at the bound", ownEvent(within), true},
        {"one past it", ownEvent(within + 1), false},
        {"other programs' components, at the bound", nested(ics::kMaxNesting - 1, "X-OTHER"), true},
        {"other programs' components, one past it", nested(ics::kMaxNesting, "X-OTHER"), false},
    };
    for (const auto& c : cases) {
        std::string error;
        auto items = IcsCalendarStore::readItems(c.text, &error);
        EXPECT_EQ(error.empty(), c.read) << c.what << ": " << error;
        EXPECT_EQ(items.size(), c.read && c.text.find("own-1") != std::string::npos ? 1u : 0u) << c.what;
    }
}

// The store keeps its own items only: another program's items, in whatever form it wrote them,
// are neither held nor parsed, and a write of the store leaves every byte of them as it stood
// (libical used to write them back its own way: escaped, upper case, with a UID added).
TEST_F(CalendarFileBounds, OtherProgramsItemsAreNeitherHeldNorRewritten) {
    const std::string before = kHead +
                               "begin:vevent\nuid:theirs-1\nsummary:a, b; c\ndtstart;value=date:20231115\n"
                               "X-THEIRS;X-P=\"x:y\":kept as it is\nend:vevent\n"
                               "BEGIN:VTODO\r\nSUMMARY:no identifier\r\nEND:VTODO\r\n"
                               "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
                               "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    const std::string own = "BEGIN:VEVENT\r\nUID:own-1\r\nDTSTAMP:20231114T000000Z\r\nSUMMARY:Ours\r\n"
                            "DTSTART;TZID=Europe/Berlin:20231115T100000\r\nDTEND:20231115T110000Z\r\n"
                            "X-PLENVIO-CALENDAR:events\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\n"
                            "TRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n";
    const std::string after = "BEGIN:VEVENT\r\nUID:theirs-2\r\nSUMMARY:Later\r\nEND:VEVENT\r\n" + kEnd;
    plenvio_test::writeText(path, before + own + after);

    auto store = openRead(path);
    EXPECT_TRUE(store->loadError().empty()) << store->loadError();
    const auto items = store->allItems();
    ASSERT_EQ(items.size(), 1u);
    auto* ours = dynamic_cast<Event*>(items[0].get());
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(ours->startDate, 1700038800) << "its time zone is the file's";
    ours->title = "Renamed";
    ASSERT_TRUE(store->saveEvent(*ours, Span::ThisEvent, true));
    const std::string added = post(*store, "New");

    const std::string written = plenvio_test::readText(path);
    EXPECT_EQ(written.substr(0, before.size()), before);
    EXPECT_EQ(written.substr(written.size() - kEnd.size()), kEnd);
    EXPECT_NE(written.find(after.substr(0, after.size() - kEnd.size())), std::string::npos);
    EXPECT_NE(written.find("SUMMARY:Renamed"), std::string::npos);
    EXPECT_NE(written.find("BEGIN:VALARM"), std::string::npos) << "our item keeps what others added to it";
    EXPECT_NE(written.find("UID:" + added), std::string::npos);

    auto again = openRead(path);
    EXPECT_EQ(again->allItems().size(), 2u);
}

// A file with more items of the store's own than it keeps is kept aside as one too large,
// unread: what the store holds stays bounded by what it keeps.
TEST_F(CalendarFileBounds, MoreOwnItemsThanTheStoreKeepsIsKeptAsideAsTooLarge) {
    std::string text = kHead;
    for (std::size_t i = 0; i <= ics::kMaxOwnItems; ++i)
        text += "BEGIN:VEVENT\r\nUID:" + std::to_string(i) + "\r\nX-PLENVIO-CALENDAR:events\r\nEND:VEVENT\r\n";
    text += kEnd;
    plenvio_test::writeText(path, text);
    auto store = openRead(path);
    EXPECT_NE(store->loadError().find("items of Plenvio's own"), std::string::npos) << store->loadError();
    EXPECT_EQ(store->damagedCopyPath(), path + ".too-large-1.ics");
    EXPECT_TRUE(store->allItems().empty());
}

// A file libical reads is never kept aside for its form (it was, and every other program's
// event left the live file with it): several calendars in one stream, carriage returns alone,
// a DOS end-of-file byte, a component name longer than the head of a line the scan compares,
// and an own item libical cannot read, which stays in the file as text, as another program's
// does. The rest is read, and a write keeps every other byte.
TEST_F(CalendarFileBounds, WhatLibicalReadsIsReadAndEveryOtherItemStaysInTheFile) {
    const std::string longName = "X-" + std::string(600, 'N');
    struct Case {
        std::string what, text, leftAlone;  // leftAlone: an own item that stays text
    };
    const std::string own = ownEvent("own-1");
    auto beside = [&](const std::string& bad) { return kHead + kTheirs + bad + own + kEnd; };
    const Case cases[] = {
        {"two calendars", kHead + kTheirs + kEnd + kHead + own + kEnd, ""},
        {"carriage returns alone", crOnly(kHead + kTheirs + own + kEnd), ""},
        {"an end-of-file byte", kHead + kTheirs + own + kEnd + "\x1a", ""},
        {"a name of 600 bytes", beside("BEGIN:" + longName + "\r\nX-A:1\r\nEND:" + longName + "\r\n"), ""},
        {"a date libical cannot read", beside(ownEvent("bad", "DTSTART:garbage\r\n")), ownEvent("bad", "DTSTART:garbage\r\n")},
        {"a rule libical cannot read", beside(ownEvent("bad", "RRULE:FREQ=FOO\r\n")), ownEvent("bad", "RRULE:FREQ=FOO\r\n")},
        {"a line without a colon", beside(ownEvent("bad", "no colon\r\n")), ownEvent("bad", "no colon\r\n")},
        {"a parameter without a name", beside(ownEvent("bad", "SUMMARY;=x:y\r\n")), ownEvent("bad", "SUMMARY;=x:y\r\n")},
        {"a begin with a parameter",
         beside("BEGIN;X=1:VEVENT\r\nUID:bad\r\nX-PLENVIO-CALENDAR:events\r\nEND:VEVENT\r\n"),
         "BEGIN;X=1:VEVENT\r\nUID:bad\r\nX-PLENVIO-CALENDAR:events\r\nEND:VEVENT\r\n"},
        {"our mark in lower case", beside("BEGIN:VEVENT\r\nUID:bad\r\nx-plenvio-calendar:events\r\nEND:VEVENT\r\n"),
         "BEGIN:VEVENT\r\nUID:bad\r\nx-plenvio-calendar:events\r\nEND:VEVENT\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(std::filesystem::path(path).parent_path());
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        plenvio_test::writeText(path, c.text);
        const bool cr = c.text.find('\n') == std::string::npos;
        const std::string theirs = cr ? crOnly(kTheirs) : kTheirs;

        log::Capture log;
        auto store = openRead(path);
        EXPECT_TRUE(store->loadError().empty()) << store->loadError();
        EXPECT_TRUE(store->damagedCopyPath().empty());
        EXPECT_EQ(idsOf(*store), std::set<std::string>{"own-1"});
        auto ours = store->calendarItemsWithExternalIdentifier("own-1");
        ASSERT_EQ(ours.size(), 1u);
        ours[0]->title = "Renamed";
        ASSERT_TRUE(store->saveEvent(*std::static_pointer_cast<Event>(ours[0]), Span::ThisEvent, true));
        const std::string added = post(*store, "New");

        const std::string written = plenvio_test::readText(path);
        EXPECT_NE(written.find(theirs), std::string::npos) << "their event, byte for byte";
        EXPECT_NE(written.find("SUMMARY:Renamed"), std::string::npos);
        EXPECT_EQ(written.find("UID:own-1"), written.rfind("UID:own-1")) << "changed in place, once";
        EXPECT_EQ(written.find('\n') == std::string::npos, cr) << "line ends as the file had them";
        if (!c.leftAlone.empty()) {
            EXPECT_NE(written.find(c.leftAlone), std::string::npos) << "our unreadable item, as it stood";
            const auto said = log.entries();
            EXPECT_EQ(std::count_if(said.begin(), said.end(),
                                    [](const auto& e) { return e.message.find("cannot be read") != std::string::npos; }),
                      1);
        }
        const std::set<std::string> found = libicalUids(written);
        EXPECT_TRUE(found.count("theirs-1") && found.count("own-1") && found.count(added)) << written;
        auto again = openRead(path);
        EXPECT_EQ(idsOf(*again), (std::set<std::string>{"own-1", added}));
    }
}

// One own item is bounded before libical sees it: one with 3,000,000 parameters (12 MB) kept
// libical busy for minutes at every start. Past the bounds of one item it stays in the file
// as text, said once in the log, and the rest of the file is read at once.
TEST_F(CalendarFileBounds, AnOwnItemPastTheBoundsOfOneItemIsLeftAsText) {
    std::string parameters = "X-A";
    for (int i = 0; i < 3'000'000; ++i) parameters += ";P=1";
    std::string properties;
    for (std::size_t i = 0; i <= ics::kMaxItemProperties; ++i) properties += "X-A:1\r\n";
    std::string bytes;
    const std::string line = "X-B:" + std::string(ics::kMaxItemLineBytes - 8, 'b') + "\r\n";
    while (bytes.size() <= ics::kMaxItemBytes) bytes += line;
    struct Case {
        std::string what, extra;
    };
    const Case cases[] = {
        {"parameters", parameters + ":v\r\n"},
        {"a long line", "DESCRIPTION:" + std::string(ics::kMaxItemLineBytes, 'd') + "\r\n"},
        {"properties", properties},
        {"bytes", bytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(std::filesystem::path(path).parent_path());
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const std::string big = ownEvent("big", c.extra);
        plenvio_test::writeText(path, kHead + kTheirs + big + ownEvent("own-1") + kEnd);

        log::Capture log;
        std::shared_ptr<IcsCalendarStore> store;
        {
            plenvio_test::Watchdog watchdog("reading a large own item", std::chrono::seconds(60));
            store = openRead(path);
        }
        EXPECT_TRUE(store->loadError().empty()) << store->loadError();
        EXPECT_EQ(idsOf(*store), std::set<std::string>{"own-1"});
        post(*store, "New");
        const auto said = log.entries();
        EXPECT_EQ(std::count_if(said.begin(), said.end(),
                                [](const auto& e) { return e.message.find("larger than it reads") != std::string::npos; }),
                  1);
        const std::string written = plenvio_test::readText(path);
        const std::size_t at = written.find("BEGIN:VEVENT\r\nUID:big");
        ASSERT_NE(at, std::string::npos);
        EXPECT_TRUE(written.compare(at, big.size(), big) == 0) << "kept as it stood";
    }
}

// Whatever texts the store is given, what it writes of an own item stays within the bounds it
// reads: a note of a megabyte is cut, and the item reads back.
TEST_F(CalendarFileBounds, AnItemWithLongTextsIsWrittenWithinWhatTheStoreReads) {
    auto store = openRead(path);
    Event e;
    e.title = std::string(std::size_t{1} << 20, 't');
    e.notes = std::string(std::size_t{1} << 20, ',');  // escaped, each takes two bytes
    e.calendar = store->defaultCalendarForNewEvents();
    ASSERT_TRUE(store->saveEvent(e, Span::ThisEvent, true));
    ASSERT_TRUE(store->flush());
    auto again = openRead(path);
    const auto items = again->calendarItemsWithExternalIdentifier(e.eventIdentifier());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->notes.size(), kMaxIcalendarTextBytes);
    EXPECT_EQ(items[0]->title.size(), kMaxIcalendarTextBytes);
}

}  // namespace calendarbounds
