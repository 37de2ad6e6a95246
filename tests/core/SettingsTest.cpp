// The settings row, its flags word (inverted bits included), class-wide switches and defaults.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "core/kivObject.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/time/Locale.h"
#include "scheduling/calendars/kivCalendar.h"
#include "tests/core/CoreTestSupport.h"

using coretest::CoreTest;
using coretest::scalar;
using coretest::text;

namespace {

// One setting kept in the flags word. `set` and `get` speak of the setting as on or off, while
// `inverted` says the stored bit means off: "object pad" switched on leaves 0x8 clear, switched
// off sets it. Both take the delegate even where the setting is a static of kivObject or
// kivCalendar, so one loop can drive them all.
struct FlagCase {
    const char* name;
    uint64_t bit;
    bool inverted;
    std::function<void(AppDelegate_Base&, bool)> set;
    std::function<bool(AppDelegate_Base&)> get;
};

// The bits run from 0x1 to 0x40000 with one gap, 0x80, which belongs to no setting here; the tests
// expect it in the stored word regardless. A new flag needs its entry here and a wider 0x7FFFF in
// the tests below, or they will miss it or fail on it.
std::vector<FlagCase> flagCases() {
    using D = AppDelegate_Base;
    return {
        {"grid", 0x1, false, [](D& d, bool v) { d.setIsGrid(v); }, [](D& d) { return d.isGrid(); }},
        {"shadow", 0x2, false, [](D&, bool v) { kivObject::setShadow(v); }, [](D&) { return kivObject::isShadow(); }},
        {"guide in lists", 0x4, false, [](D& d, bool v) { d.setIsUserGuideInLists(v); },
         [](D& d) { return d.isUserGuideInLists(); }},
        {"object pad", 0x8, true, [](D& d, bool v) { d.setIsUseObjectPad(v); }, [](D& d) { return d.isUseObjectPad(); }},
        {"second page", 0x10, false, [](D& d, bool v) { d.setIsAddSecondPage(v); },
         [](D& d) { return d.isAddSecondPage(); }},
        {"review", 0x20, false, [](D& d, bool v) { d.setIsReviewWritten(v); }, [](D& d) { return d.isReviewWritten(); }},
        {"list orders", 0x40, false, [](D&, bool v) { kivObject::setListOrders(v); },
         [](D&) { return kivObject::isListOrders(); }},
        {"folder name in event", 0x100, false, [](D& d, bool v) { d.setIsAddFolderNameToCalendarEvent(v); },
         [](D& d) { return d.isAddFolderNameToCalendarEvent(); }},
        {"safe calendar", 0x200, false, [](D&, bool v) { kivCalendar::setIsSafeCalendar(v); },
         [](D&) { return kivCalendar::isSafeCalendar(); }},
        {"low memory", 0x400, false, [](D& d, bool v) { d.setIsLowMemoryMode(v); }, [](D& d) { return d.isLowMemoryMode(); }},
        {"version", 0x800, false, [](D& d, bool v) { d.setIsVersionFlag(v); }, [](D& d) { return d.isVersionFlag(); }},
        {"gantt names toning", 0x1000, true, [](D& d, bool v) { d.setIsGanttNamesToning(v); },
         [](D& d) { return d.isGanttNamesToning(); }},
        {"gantt diagram toning", 0x2000, true, [](D& d, bool v) { d.setIsGanttDiagramToning(v); },
         [](D& d) { return d.isGanttDiagramToning(); }},
        {"tactical colouring", 0x4000, true, [](D&, bool v) { kivObject::setTacticalColoring(v); },
         [](D&) { return kivObject::isTacticalColoring(); }},
        {"timing keepers", 0x8000, true, [](D&, bool v) { kivObject::setUseTimingKeepers(v); },
         [](D&) { return kivObject::isUseTimingKeepers(); }},
        {"autoplanner", 0x10000, true, [](D&, bool v) { kivObject::setUseAutoplanner(v); },
         [](D&) { return kivObject::isAutoplanner(); }},
        {"auto order", 0x20000, true, [](D&, bool v) { kivObject::setUseAutoOrder(v); },
         [](D&) { return kivObject::isAutoOrder(); }},
        {"auto thumbnails", 0x40000, true, [](D&, bool v) { kivObject::setUseAutoThumbnails(v); },
         [](D&) { return kivObject::isAutoThumbnails(); }},
    };
}

class SettingsRow : public CoreTest {
protected:
    // Writes the row, scrambles every setting, and reads it back.
    uint64_t saveScrambleLoad() {
        // The save must come before the scramble, so that the row holds the caller's settings.
        // After the scramble only loadState() can bring them back, and a flag it skips shows as
        // the wrong value in the getter. The row must exist, as the scalar is dereferenced
        // unchecked.
        delegate->saveState();
        auto stored = static_cast<uint64_t>(*scalar(db(), "SELECT settings_flags FROM kiv_settings"));
        delegate->applySettingsFlags(~stored);  // every setting the other way, nothing saved
        delegate->loadState();
        return stored;
    }
};

TEST_F(SettingsRow, EachFlagRoundTripsThroughItsBit) {
    for (const auto& c : flagCases()) {
        for (bool on : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (on ? " on" : " off"));
            // Passing `inverted` as the value clears the bit in both kinds: a plain flag goes off,
            // an inverted one goes on. With the rest at zero, a setting that writes a neighbour's
            // bit is caught by the exact comparison below.
            for (const auto& other : flagCases()) other.set(*delegate, other.inverted);  // all bits clear
            c.set(*delegate, on);
            uint64_t stored = saveScrambleLoad();
            // The bit is set when the wanted state differs from `inverted`. Grid on gives 0x1, so
            // 0x81 is stored; object pad on gives 0, so 0x80, and object pad off gives 0x8, so
            // 0x88.
            uint64_t expectedBit = (on != c.inverted) ? c.bit : 0;
            EXPECT_EQ(stored, 0x80 | expectedBit);
            EXPECT_EQ(c.get(*delegate), on);
        }
    }
}

TEST_F(SettingsRow, AllFlagsTogetherAndTheTypedColumns) {
    // The opposite of `inverted` sets the bit of each case: plain flags on, inverted ones off.
    // Together with 0x80 that makes 0x7FFFF, the low 19 bits.
    for (const auto& c : flagCases()) c.set(*delegate, !c.inverted);
    delegate->setStartDiagrammID(42);
    delegate->setRootViewTypeToOpen(2);
    delegate->setPrefferedFormat(3);
    delegate->setCopyrightString("(c) {f}");
    delegate->setKivGUID("BASE-GUID");
    kivObject::setDiagramStyle(4);
    kivCalendar::setDefaultCalendarId(9);
    // Kept after the other setters, because the row read below is the one this call writes, and no
    // saveState() follows.
    delegate->setAutoSaveLevel(2);  // saves the state too

    EXPECT_EQ(scalar(db(), "SELECT settings_flags FROM kiv_settings"), 0x7FFFF);
    EXPECT_EQ(scalar(db(), "SELECT data_version FROM kiv_settings"), 18);
    EXPECT_EQ(scalar(db(), "SELECT post_calendar_name IS NULL FROM kiv_settings"), 1);

    // Values other than the saved ones, so that the checks after loadState() can't pass on what
    // was left in memory. Only setters that don't write the row may stand here; one that saves
    // would overwrite what is about to be loaded.
    delegate->setStartDiagrammID(0);
    delegate->setRootViewTypeToOpen(0);
    delegate->setPrefferedFormat(0);
    delegate->setCopyrightString(std::nullopt);
    delegate->setKivGUID(std::nullopt);
    kivObject::setDiagramStyle(0);
    kivCalendar::setDefaultCalendarId(0);
    delegate->applySettingsFlags(0);  // every setting the other way, nothing saved
    delegate->loadState();

    for (const auto& c : flagCases()) EXPECT_EQ(c.get(*delegate), !c.inverted) << c.name;
    EXPECT_EQ(delegate->startDiagrammID(), 42);
    EXPECT_EQ(delegate->rootViewTypeToOpen(), 2);
    EXPECT_EQ(delegate->prefferedFormat(), 3);
    EXPECT_EQ(delegate->copyrightString(), "(c) {f}");
    EXPECT_EQ(delegate->baseGUID(), "BASE-GUID");
    EXPECT_EQ(delegate->autoSaveLevel(), 2);
    EXPECT_EQ(kivObject::diagramStyle(), 4);
    EXPECT_EQ(kivCalendar::defaultCalendarId(), 9);
}

TEST_F(SettingsRow, UnknownBitsAreIgnoredAndNotWritten) {
    // Bits 20, 40 and 41 lie above the highest known flag, 0x40000; the last two also need the
    // word to be read as 64 bits. The known 0x1 beside them must still be taken.
    coretest::exec(db(), "update kiv_settings set settings_flags=" + std::to_string(0x80 | 0x1 | (1 << 20) | 0x30000000000LL) + ";");
    delegate->loadState();
    EXPECT_TRUE(delegate->isGrid());
    delegate->saveState();
    // The mask drops the 19 known bits, so anything left over is an unknown bit that was carried
    // through the load and written back.
    EXPECT_EQ(*scalar(db(), "SELECT settings_flags FROM kiv_settings") & ~0x7FFFFLL, 0);
}

TEST_F(SettingsRow, MissingRowGivesZeroFlagsAndANewGUIDThatTheNextSaveStores) {
    coretest::exec(db(), "delete from kiv_settings;");
    // Dropping the GUID in memory makes the one found after the load a new one. Grid is switched
    // on next for a like reason: it must be seen to fall back to off.
    delegate->setKivGUID(std::nullopt);
    delegate->setIsGrid(true);  // saves into no row
    delegate->loadState();
    EXPECT_FALSE(delegate->isGrid());
    EXPECT_FALSE(kivObject::isShadow());
    // A flags word of zero does not mean everything off: the inverted settings, such as this one
    // and auto order, read as on.
    EXPECT_TRUE(delegate->isUseObjectPad());
    EXPECT_TRUE(kivObject::isAutoOrder());
    ASSERT_TRUE(delegate->baseGUID().has_value());
    // The usual text form of a GUID: 32 hex digits and 4 hyphens.
    EXPECT_EQ(delegate->baseGUID()->size(), 36u);

    // The save updates a row and does not create one, so the test puts one back, without a GUID,
    // for saveState() to fill.
    coretest::exec(db(), "insert into kiv_settings (settings_flags,data_version,start_diagram_id) values (128,18,0);");
    delegate->saveState();
    EXPECT_EQ(text(db(), "SELECT base_guid FROM kiv_settings"), delegate->baseGUID());
}

TEST_F(SettingsRow, FailedSaveIsReportedAndLeavesTheRow) {
    // The save is an UPDATE, so this trigger aborts it with a known message. setIsGrid() saves at
    // once, which is why no saveState() is needed to see the failure.
    coretest::exec(db(), "create trigger no_settings before update on kiv_settings begin select raise(abort,'read only'); end;");
    delegate->setIsGrid(true);
    // The row's own report, then the one that tells the save's outcome.
    ASSERT_EQ(delegate->reportedErrors().size(), 2u);
    EXPECT_EQ(delegate->reportedErrors()[0], "Failed to update database with message 'read only'.");
    // rfind with position 0 tests only the beginning; the rest of the message is left open.
    EXPECT_EQ(delegate->reportedErrors()[1].rfind("Failed to save changes with message 'read only'", 0), 0u)
        << delegate->reportedErrors()[1];
    // 128 is 0x80 alone: the grid bit of the refused save did not reach the row.
    EXPECT_EQ(scalar(db(), "SELECT settings_flags FROM kiv_settings"), 128);
}

TEST_F(SettingsRow, UserDefaultsKeysFollowTheSettings) {
    auto& defaults = platform::UserDefaults::standard();
    // The stored key has the opposite sense: hiding the section stores true under the "skip" key.
    delegate->setIsGanttWRSection(false);
    delegate->setCalendarEventTitleTemplate("{n}");
    delegate->setCalendarEventNotesTemplate(std::nullopt);
    // An old value is planted so that a template of nullopt has to remove the key; merely not
    // writing it would leave "old" behind.
    defaults.setObject(std::string("old"), "zendrak.Plenvio:calendar_event_notes");
    delegate->saveState();
    EXPECT_TRUE(defaults.boolForKey("zendrak.Plenvio:gantt_skip_wr_section"));
    EXPECT_FALSE(defaults.boolForKey("zendrak.Plenvio:gantt_skip_mr_section"));
    // This test never touches the location section, yet its key must be there after the save.
    EXPECT_TRUE(defaults.objectIsPresent("zendrak.Plenvio:gantt_skip_loc_section"));
    EXPECT_EQ(defaults.stringForKey("zendrak.Plenvio:calendar_event_title"), "{n}");
    EXPECT_FALSE(defaults.objectIsPresent("zendrak.Plenvio:calendar_event_notes"));
}

TEST_F(SettingsRow, CalendarPostSwitchWritesOnlyChanges) {
    auto& defaults = platform::UserDefaults::standard();
    // Setting the value it already has must leave the key absent. The change to true below is
    // written by the setter itself, without saveState().
    delegate->setIsCalendarPostInited(false);
    EXPECT_FALSE(defaults.objectIsPresent("zendrak.Plenvio:calendar_event_post"));
    delegate->setIsCalendarPostInited(true);
    EXPECT_TRUE(defaults.boolForKey("zendrak.Plenvio:calendar_event_post"));
}

TEST_F(SettingsRow, BlobsAreStoredUnchanged) {
    EXPECT_EQ(delegate->loadReportDecriptions(), std::nullopt);
    EXPECT_EQ(delegate->loadCalendarsData(), std::nullopt);
    // The 0 byte would cut the data short if it were handled as a C string, and 255 is never valid
    // in UTF-8. The two blobs differ, so swapped columns would show.
    std::vector<uint8_t> reports = {0, 1, 2, 255}, calendars = {9};
    delegate->saveReportDecriptions(reports);
    delegate->saveCalendarsData(calendars);
    EXPECT_EQ(delegate->loadReportDecriptions(), reports);
    EXPECT_EQ(delegate->loadCalendarsData(), calendars);
}

TEST(SettingsValues, TemplatesFallBackWhenEmpty) {
    // A bare delegate, with no launch and no store: the templates and their defaults must work
    // without either.
    AppDelegate_Base d;
    EXPECT_EQ(d.calendarEventTitleTemplate(), "{f} — {n}");
    d.setCalendarEventTitleTemplate("");
    EXPECT_EQ(d.calendarEventTitleTemplate(), "{f} — {n}");
    d.setCalendarEventTitleTemplate("{n}!");
    EXPECT_EQ(d.calendarEventTitleTemplate(), "{n}!");
    d.setCalendarEventNotesTemplate("");
    EXPECT_EQ(d.calendarEventNotesTemplate(), "{d}");
}

TEST(SettingsValues, PageFormats) {
    struct Case {
        int32_t code;
        double w, h;
        const char* text;
    };
    // Sizes are in points, 72 to the inch: 8.5 x 72 = 612 and 11 x 72 = 792. The codes 7 and -1
    // stand for unknown formats on either side of the range, and both fall back to Letter.
    for (const Case& c : {Case{0, 612, 792, "Letter (8,5″x11″)"}, Case{1, 792, 1224, "Ledger (11″x17″)"},
                          Case{2, 595, 842, "A4 (210x297 mm)"}, Case{3, 842, 1190, "A3 (297x420 mm)"},
                          Case{7, 612, 792, "Letter (8,5″x11″)"}, Case{-1, 612, 792, "Letter (8,5″x11″)"}}) {
        EXPECT_EQ(AppDelegate_Base::pageSizeForFormat(c.code), (platform::Size{c.w, c.h})) << c.code;
        EXPECT_EQ(AppDelegate_Base::pageFormatDesc(c.code), c.text) << c.code;
    }
    // What the screens show: the English text, the Letter width in the locale's number format.
    const std::tuple<const char*, int32_t, const char*> shown[] = {
        {"en_US", 0, "Letter (8.5″x11″)"}, {"en_US", 7, "Letter (8.5″x11″)"}, {"en_US", 1, "Ledger (11″x17″)"},
        {"de_DE", 0, "Letter (8,5″x11″)"}, {"en_US", 2, "A4 (210x297 mm)"}};
    // Unlike pageFormatDesc(), whose text has a fixed comma, pageFormatName() follows the current
    // locale, so the locale is set before each call.
    for (const auto& [locale, code, text] : shown) {
        platform::setCurrentLocaleIdentifier(locale);
        EXPECT_EQ(AppDelegate_Base::pageFormatName(code), text) << locale << " " << code;
    }
    // The locale outlives this test, so en_US is put back for those that follow. The loop uses
    // EXPECT, which does not return on failure, so this line is still reached.
    platform::setCurrentLocaleIdentifier("en_US");
}

}  // namespace
