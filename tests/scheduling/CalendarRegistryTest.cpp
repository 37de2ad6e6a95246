// The calendar registry over a real settings row: identifiers, the default calendar, names
// of duplicates, the stored blob, a damaged blob, the users of a calendar and the icon.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/AppDelegate_Base.h"
#include "platform/foundation/files/AtomicFile.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/archives/KeyedArchiver.h"
#include "platform/foundation/time/Locale.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/graphics/ImageContext.h"
#include "tests/common/TestHome.h"
#include "tests/scheduling/SchedulingTestSupport.h"

using schedtest::annual;
using schedtest::at;
using schedtest::day;
using schedtest::oneDay;

namespace {

// The registry is reached through static functions of kivCalendar, so its state belongs to the
// process and not to a test object. The fixture therefore runs a whole application launch over a
// database, and restart() shows what survives in storage.
class CalendarRegistry : public ::testing::Test {
protected:
    void SetUp() override { launch(); }

    // A launch over the database of the test's home (kept across relaunches).
    void launch() {
        // The clock is fixed before the delegate exists, and again on each relaunch, so all
        // launches begin at the same time.
        platform::Clock::set(1700000000.0);
        delegate = AppDelegate_Base::create();
        delegate->beginBaseLaunch();
        // A failed assertion leaves launch() here, so loadState() does not run on a closed
        // database.
        ASSERT_TRUE(delegate->database().isOpen());
        delegate->loadState();
    }
    // Saves the settings row and the registry, then starts the process afresh.
    void restart() {
        // The order matters: saving needs the delegate and its open database, and the delegate is
        // let go before the process state is reset. launch() then has to read everything back from
        // the database.
        delegate->saveState();
        delegate.reset();
        platform::resetProcessState();
        launch();
    }
    std::shared_ptr<kivCalendar> add(const std::string& name) {
        auto c = kivCalendar::create();
        c->setName(name);
        kivCalendar::addCalendar(c);
        return c;
    }
    std::vector<uint64_t> ids() {
        std::vector<uint64_t> out;
        for (const auto& c : kivCalendar::calendars()) out.push_back(c->kivID());
        return out;
    }
    // Runs SQL behind the registry's back. Calendars already in memory do not notice such changes
    // until a reload or restart.
    void exec(const std::string& sql) {
        auto r = delegate->database().exec(sql);
        ASSERT_TRUE(r.ok()) << sql << ": " << r.message();
    }
    bool blobIsNull() {
        // Looks at the column itself, so a test can tell whether a save wrote something without
        // decoding it. The result is also false if the table has no row.
        auto st = delegate->database().prepare("SELECT calendars_data IS NULL FROM kiv_settings");
        return st.step().isRow() && st.columnInt64(0) == 1;
    }

    std::shared_ptr<AppDelegate_Base> delegate;
};

}  // namespace

TEST_F(CalendarRegistry, IdentifiersAreNeverReused) {
    add("A");
    add("B");
    auto c = add("C");
    EXPECT_EQ(ids(), (std::vector<uint64_t>{1, 2, 3}));
    // C holds the highest identifier, which is the telling case: taking the highest one left plus
    // one would give 3 again, but D gets 4.
    kivCalendar::deleteCalendar(c);
    EXPECT_EQ(add("D")->kivID(), 4u);
    restart();
    EXPECT_EQ(ids(), (std::vector<uint64_t>{1, 2, 4}));
    EXPECT_EQ(kivCalendar::nextCalendarId(), 5u);
    EXPECT_EQ(kivCalendar::calendarById(4)->name(), "D");
    EXPECT_EQ(kivCalendar::calendarById(3), nullptr);
    // Identifier 0 stands for no calendar.
    EXPECT_EQ(kivCalendar::calendarById(0), nullptr);
}

TEST_F(CalendarRegistry, NextIdentifierIsAboveStoredCalendarsAndStoredUses) {
    for (int i = 0; i < 7; ++i) add("C" + std::to_string(i));
    // Identifiers 3 and 7 remain. After the restart the next one is 7 + 1 = 8, although only two
    // calendars are stored.
    for (uint64_t id : {1, 2, 4, 5, 6}) kivCalendar::deleteCalendar(kivCalendar::calendarById(id));
    restart();
    EXPECT_EQ(ids(), (std::vector<uint64_t>{3, 7}));
    EXPECT_EQ(kivCalendar::nextCalendarId(), 8u);

    // Objects and work resources may still name calendars the list no longer has.
    exec("INSERT INTO kiv_object (diagramm_id, calendar_id) VALUES (1, 11)");
    exec("INSERT INTO kiv_work_resource (wr_name, wr_calendar_id) VALUES ('Ann', 15)");
    // The restart makes the registry look at the rows again. The highest identifier among the
    // calendars (7), objects (11) and work resources (15) is 15, so the next is 16. A new calendar
    // numbered 11 would silently be taken up by the old object.
    restart();
    EXPECT_EQ(kivCalendar::nextCalendarId(), 16u);
    EXPECT_EQ(add("New")->kivID(), 16u);
}

TEST_F(CalendarRegistry, DefaultCalendarFollowsTheSettingsRow) {
    EXPECT_EQ(kivCalendar::defaultCalendarName(), "Natural calendar");
    // Another calendar comes first, so a default that merely fell back to the start of the list
    // would be noticed.
    add("Other");
    auto office = add("Office");
    kivCalendar::setDefaultCalendar(office);
    EXPECT_EQ(kivCalendar::defaultCalendarId(), office->kivID());
    EXPECT_EQ(kivCalendar::defaultCalendarName(), "Office");
    restart();
    ASSERT_TRUE(kivCalendar::defaultCalendar());
    EXPECT_EQ(kivCalendar::defaultCalendar()->name(), "Office");

    // Deleting the default calendar also clears the stored choice, and the name falls back to the
    // built-in one.
    kivCalendar::deleteCalendar(kivCalendar::defaultCalendar());
    EXPECT_EQ(kivCalendar::defaultCalendar(), nullptr);
    EXPECT_EQ(kivCalendar::defaultCalendarId(), 0u);
    EXPECT_EQ(kivCalendar::defaultCalendarName(), "Natural calendar");

    // An identifier that no calendar has gives no default calendar, not an error.
    kivCalendar::setDefaultCalendarId(99);
    EXPECT_EQ(kivCalendar::defaultCalendar(), nullptr);
}

TEST_F(CalendarRegistry, DuplicatesGetFreeNames) {
    auto office = add("Office");
    auto office1 = add("Office 1");
    // "Office 1" is taken, so this copy becomes "Office 2". The next call adds a number to the
    // whole name and gives "Office 1 1", and the null call adds nothing.
    kivCalendar::duplicate(office);
    kivCalendar::duplicate(office1);
    kivCalendar::duplicate(nullptr);
    std::vector<std::string> names;
    for (const auto& c : kivCalendar::calendars()) names.push_back(c->name().value_or("?"));
    EXPECT_EQ(names, (std::vector<std::string>{"Office", "Office 1", "Office 2", "Office 1 1"}));
    // Copies go to the end of the list, so index 2 is the copy of Office. It is equal despite its
    // other name, as names are not part of equality.
    EXPECT_TRUE(kivCalendar::calendars()[2]->isEqualTo(office.get()));
    // A name that is still free is returned unchanged.
    EXPECT_EQ(kivCalendar::copyNameFor("Home"), "Home");
}

TEST_F(CalendarRegistry, EqualCalendarPrefersTheSameName) {
    add("First");
    auto second = add("Wanted");
    auto probe = kivCalendar::create();
    probe->setName("Wanted");
    // Both registered calendars have the same content as the probe. The first match would be
    // "First", so the result shows that a matching name wins over list order.
    EXPECT_EQ(kivCalendar::equalCalendar(probe), second);
    probe->setName("Unknown");
    EXPECT_EQ(kivCalendar::equalCalendar(probe), kivCalendar::calendars()[0]);
    // The name matches neither calendar by now, and with this exception the content does not
    // either, so there is no result.
    probe->exceptions().push_back(annual(1, 1));
    EXPECT_EQ(kivCalendar::equalCalendar(probe), nullptr);
    EXPECT_EQ(kivCalendar::equalCalendar(nullptr), nullptr);
}

TEST_F(CalendarRegistry, BlobRoundTripsThroughTheSettingsRow) {
    auto a = add("Shifts");
    a->setDescription("two shifts");
    a->weekDays()[6]->insertTime({6 * 3600, 14 * 3600, 50});
    // The weekday was edited directly, so the totals are worked out again before workTimeOfWeek()
    // is compared with the loaded calendar.
    a->calculateSummaryTimes();
    a->exceptions().push_back(oneDay(at(2026, 3, 8), day({{10 * 3600, 12 * 3600, 100}})));
    a->exceptions().push_back(annual(12, 25));
    auto b = add("Plain");
    kivCalendar::saveCalendars();
    EXPECT_FALSE(a->isNeedSave());
    ASSERT_FALSE(blobIsNull());

    // Dropping the list in memory forces the next load to decode the stored blob. The local
    // pointers keep the old calendars alive for comparison.
    kivCalendar::releaseCalendars();
    const auto& list = kivCalendar::loadCalendars();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(list[0], a);
    EXPECT_TRUE(list[0]->isEqualTo(a.get()));
    // Name and description are checked one by one because isEqualTo would not reveal a lost name.
    EXPECT_EQ(list[0]->name(), "Shifts");
    EXPECT_EQ(list[0]->description(), "two shifts");
    EXPECT_EQ(list[0]->kivID(), a->kivID());
    EXPECT_EQ(list[0]->workTimeOfWeek(), a->workTimeOfWeek());
    EXPECT_EQ(list[0]->exceptions()[0]->from(), at(2026, 3, 8));
    EXPECT_FALSE(list[0]->isNeedSave());
    EXPECT_FALSE(list[0]->isNeedUpdate());
    EXPECT_TRUE(list[1]->isEqualTo(b.get()));
    EXPECT_TRUE(delegate->reportedErrors().empty());
}

TEST_F(CalendarRegistry, SavingWithoutChangesWritesNothing) {
    // Reading the list does not count as a change, so the save that follows leaves the column
    // empty.
    kivCalendar::calendars();
    kivCalendar::saveCalendars();
    EXPECT_TRUE(blobIsNull());
    auto c = add("One");
    kivCalendar::saveCalendars();
    EXPECT_FALSE(blobIsNull());
    // Clearing the column by hand makes a write visible: if the next save wrote the unchanged
    // calendars again, the column would be filled.
    exec("UPDATE kiv_settings SET calendars_data=NULL");
    kivCalendar::saveCalendars();
    EXPECT_TRUE(blobIsNull());
    c->setIsNeedSave(true);  // an edit
    kivCalendar::saveCalendars();
    EXPECT_FALSE(blobIsNull());
}

TEST_F(CalendarRegistry, DamagedBlobIsKeptAsideAndLoadsEmpty) {
    const std::vector<uint8_t> notAnArchive{'b', 'p', 'l', 'i', 's', 't', '0', '0', 1, 2, 3};
    // This one is a well-formed archive with a string as its root instead of a list, so decoding
    // succeeds and the type check has to reject it.
    auto wrongRoot = platform::KeyedArchiver::archivedData(platform::ArchiveValue("not a list"));
    for (const auto& damaged : {notAnArchive, wrongRoot}) {
        delegate->saveCalendarsData(damaged);
        // Errors are cleared and the list released so that the single error counted below comes
        // from this load.
        delegate->clearReportedErrors();
        kivCalendar::releaseCalendars();
        EXPECT_TRUE(kivCalendar::loadCalendars().empty());
        ASSERT_EQ(delegate->reportedErrors().size(), 1u);

        // The side file in the Documents folder holds the bytes as they were.
        std::filesystem::path kept;
        for (const auto& entry : std::filesystem::directory_iterator(AppDelegate_Base::applicationDocumentsDirectory()))
            if (entry.path().filename().string().starts_with("calendars-unreadable")) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                // The second round may find the side file of the first as well, so the file is
                // picked by its content and not by its name alone.
                if (bytes == damaged) kept = entry.path();
            }
        ASSERT_FALSE(kept.empty());
        // The message has to name the side file, or the user could not find the kept data.
        EXPECT_NE(delegate->reportedErrors()[0].find(kept.string()), std::string::npos);
    }
    // Work goes on: the next save writes a readable registry.
    add("Fresh");
    kivCalendar::saveCalendars();
    kivCalendar::releaseCalendars();
    ASSERT_EQ(kivCalendar::loadCalendars().size(), 1u);
    EXPECT_EQ(kivCalendar::calendars()[0]->name(), "Fresh");
}

TEST_F(CalendarRegistry, DamagedBlobThatCannotBeKeptAsideIsNotOverwritten) {
    const std::vector<uint8_t> damaged{'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'};
    delegate->saveCalendarsData(damaged);
    // The hook reports a fault at every stage, so the side file cannot be written.
    platform::AtomicFile::setFaultHook([](platform::AtomicFile::Stage) { return true; });
    delegate->clearReportedErrors();
    kivCalendar::releaseCalendars();
    EXPECT_TRUE(kivCalendar::loadCalendars().empty());
    EXPECT_EQ(delegate->reportedErrors().size(), 1u);
    // The hook is removed before the save, so that an unchanged blob is due to the registry
    // holding back and not to the simulated fault.
    platform::AtomicFile::setFaultHook(nullptr);

    add("Fresh");
    kivCalendar::saveCalendars();
    // The stored bytes are the only copy left, so the new calendar is not written over them.
    EXPECT_EQ(delegate->loadCalendarsData(), damaged);
}

TEST_F(CalendarRegistry, ObjectsUsingACalendarComeFromTheirRows) {
    // No calendar 5 or 6 is registered; the lookup relies on the rows alone. The pairs are diagram
    // then object, so object 20 gives {2, 20}, and object 31 is left out because it uses calendar
    // 6.
    exec("INSERT INTO kiv_object (object_id, diagramm_id, calendar_id) VALUES (20, 2, 5), (21, 2, 5), (30, 3, 5), "
         "(31, 3, 6)");
    auto paths = kivCalendar::objectPathListForCalendar(5);
    EXPECT_EQ(paths, (std::set<std::pair<uint64_t, uint64_t>>{{2, 20}, {2, 21}, {3, 30}}));
    EXPECT_TRUE(kivCalendar::objectPathListForCalendar(9).empty());

    // With the table gone the query cannot be prepared. The result is an empty set, just as for an
    // unused calendar, and only the reported error tells the two apart.
    exec("ALTER TABLE kiv_object RENAME TO kiv_object_gone");
    delegate->clearReportedErrors();
    EXPECT_TRUE(kivCalendar::objectPathListForCalendar(5).empty());
    ASSERT_EQ(delegate->reportedErrors().size(), 1u);
    EXPECT_NE(delegate->reportedErrors()[0].find("Failed to prepare statement with message '"), std::string::npos);
}

TEST_F(CalendarRegistry, EditedCalendarIsRefreshedOnSave) {
    auto c = add("Office");
    kivCalendar::saveCalendars();
    EXPECT_FALSE(c->isNeedUpdate());
    // Marking a calendar for saving also marks it for an update, and the save clears both flags.
    c->setIsNeedSave(true);
    EXPECT_TRUE(c->isNeedUpdate());
    kivCalendar::saveCalendars();
    EXPECT_FALSE(c->isNeedUpdate());
    EXPECT_FALSE(c->isNeedSave());
}

TEST_F(CalendarRegistry, GUIDs) {
    auto c = add("Office");
    ASSERT_TRUE(AppDelegate_Base::kivGUID());
    // The identifier is derived from the application's GUID and the calendar's number, here 1. One
    // that was set explicitly takes precedence, and a calendar that was never added has none.
    EXPECT_EQ(c->kivGUID(), *AppDelegate_Base::kivGUID() + "-CAL-1");
    c->setKivGUID("imported");
    EXPECT_EQ(c->kivGUID(), "imported");
    EXPECT_EQ(kivCalendar::create()->kivGUID(), std::nullopt);
}

TEST_F(CalendarRegistry, SafeCalendarSwitchesTheDateSystem) {
    platform::setCurrentLocaleIdentifier("th_TH");
    EXPECT_EQ(kivCalendar::baseCalendar().identifier(), "buddhist");
    // The switch is static and applies to the whole process. It overrides the Buddhist calendar
    // that the Thai locale selects.
    kivCalendar::setIsSafeCalendar(true);
    EXPECT_EQ(kivCalendar::baseCalendar().identifier(), "gregorian");
    // Working time is the same in both date systems.
    kivCalendar c;
    // Monday to Monday holds five working days of 8 hours: 40 * 3600 = 144000 seconds.
    EXPECT_EQ(c.workTimeIntervalFrom(at(2026, 3, 2), at(2026, 3, 9)), 144000);
}

namespace {
// Whether the icon's day column i shows work at 10:00 (a blue tint over the grey column).
bool columnWorks(const platform::Image& drawn, int i) {
    // Pixels are read from the encoded image, as a screen would show it.
    platform::Image icon = platform::Image::fromPNG(drawn.pngData(), drawn.scale()).value();
    double scale = icon.scale();
    // Columns are 4 points apart with the first sampled at 3.5, so column 6 is read at 27.5. The
    // 24 hours span 27 points, which puts 10:00 at 11.25, and one pixel more steps past the edge.
    auto p = icon.pixel(static_cast<int>((3.5 + 4 * i) * scale), static_cast<int>(10.0 * 27 / 24 * scale + 1));
    // Grey has about equal red and blue, so a clear surplus of blue means the tint is there.
    return p.b > p.r + 20;
}
}  // namespace

TEST_F(CalendarRegistry, IconShowsTheWeekFromTheLocalesFirstDay) {
    // The locale is set before the icon is first drawn, since the drawn image is cached.
    platform::setCurrentLocaleIdentifier("de_DE");  // weeks start on Monday
    auto c = kivCalendar::create();
    const platform::Image& icon = c->icon();
    EXPECT_EQ(icon.size().width, 31);
    EXPECT_EQ(icon.size().height, 31);
    std::vector<bool> columns;
    for (int i = 0; i < 7; ++i) columns.push_back(columnWorks(icon, i));
    EXPECT_EQ(columns, (std::vector<bool>{true, true, true, true, true, false, false}));
    EXPECT_EQ(platform::Image::fromPNG(icon.pngData())->pixel(0, 0).a, 0);  // the rounded corner is clipped

    platform::setCurrentLocaleIdentifier("en_US");  // Sunday first
    // A change of locale does not redraw the icon by itself. The loop below asks for icon() again
    // instead of using the earlier reference, which belongs to the dropped image.
    c->setIsNeedSave(true);                          // drops the cached icon
    columns.clear();
    for (int i = 0; i < 7; ++i) columns.push_back(columnWorks(c->icon(), i));
    EXPECT_EQ(columns, (std::vector<bool>{false, true, true, true, true, true, false}));
}
