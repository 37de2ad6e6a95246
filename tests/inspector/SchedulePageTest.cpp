// The Schedule page: its sections and rows as tables by object, the timing snapshot, the
// fix-start switch, the calendar rows in viewing and editing, posting to the calendar file
// and the event view, a device without a calendar store, and what a locked diagram refuses.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivWorkResource.h"
#include "execution/kivCalendarWatch.h"
#include "execution/kivTiming.h"
#include "inspector/kivCardCalendarConditionsController.h"
#include "inspector/kivCardFlowModeController.h"
#include "inspector/kivCardTimingController.h"
#include "inspector/kivInspectorController.h"
#include "inspector/kivTimingCell.h"
#include "inspector/kivTimingPageDelegate.h"
#include "management/kivCalendarController.h"
#include "management/kivCalendarsListController.h"
#include "platform/services/calendar/CalendarStore.h"
#include "platform/services/calendar/EventViewController.h"
#include "platform/services/calendar/IcsCalendarStore.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/testing/UiDriver.h"
#include "scheduling/calendars/kivCalendar.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/foundation/FileTestSupport.h"
#include "tests/inspector/InspectorTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using inspectortest::CardScreen;
using inspectortest::RecordingHost;
using platform::services::EventViewAction;
using platform::services::EventViewController;
using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;
using platform::ui::Idiom;
using platform::ui::IndexPath;
namespace driver = platform::ui::driver;

namespace {

// 1700438400 is 19681 whole days of 86400 seconds since the start of 1970, so it falls on midnight
// UTC; adding 9 * 3600 = 32400 gives 1700470800.
constexpr double kMonday9 = 1700438400.0 + 9 * 3600;  // Monday 20 November 2023, 9:00 UTC

// Fixture around one diagram and one recording host. A test puts objects on the diagram with
// add(), gives them timings by hand with timing() or through the engine with start(), then calls
// open(), which builds a screen and a card and hands back the delegate of the Schedule page. The
// table is then read through driver models, and edits are judged by the object's state and by the
// calls the host counted.
class SchedulePage : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The page tag is class-wide and has to be set before a card is made: open() expects the
        // inspector to come up on this page without choosing it.
        kivInspectorController::setDefaultPageTag(InspectorPageSchedule);
        d = kivDiagramm::diagrammWithName("Plan", platform::Rect{0, 0, 2000, 2000});
        host = std::make_shared<RecordingHost>();
        host->shown = d;
    }
    void TearDown() override {
        // The screen is closed while the card still exists, then both are released. The check
        // covers a test that ends before it has opened a card.
        if (screen) screen->close();
        card.reset();
        screen.reset();
        // The timing mode is class-wide and the event view test leaves it on plan, so it goes back
        // to real here; otherwise the next test in the process would start in the wrong mode.
        kivObject::setTimingMode(kivTiming::kReal);
        CoreTest::TearDown();
    }
    std::shared_ptr<kivObject> add(int32_t type, const std::string& name) {
        auto o = kivObject::kivObjectByType(type);
        o->initWithName(name, platform::Rect{400, 300, 150, 100});
        o->setKivType(type);
        d->addObject(o);
        return o;
    }
    // Puts a record straight on the object without running it, so a test can choose mode, context
    // and start freely and have several records side by side. A context of nullopt means the main
    // flow. The record is returned so that rows can be compared with it by identity.
    std::shared_ptr<kivTiming> timing(const std::shared_ptr<kivObject>& o, int32_t mode,
                                      std::optional<std::string> context, double start) {
        auto t = kivTiming::newTimingFor(o);
        t->setMode(mode);
        t->setContext(context);
        t->setStartDirect(start);
        o->addTiming(t);
        return t;
    }
    // A two-hour object started on Monday at 9: its run has dates a calendar event can show.
    static void start(const std::shared_ptr<kivObject>& o, int32_t mode) {
        o->setTimeUnitType(TimeUnitHour);
        o->setExpectedTimeInUnits(2);
        o->runOn(kMonday9, mode, std::nullopt);
    }
    // Opens the card on the object and returns its Schedule page. It may be called again within a
    // test: the old screen and card are replaced, so pointers to cells, controls and the inspector
    // taken before must be fetched again.
    kivTimingPageDelegate& open(const std::shared_ptr<kivObject>& obj, Idiom idiom = Idiom::Tablet) {
        host->item = obj;
        host->modal = idiom == Idiom::Phone;
        screen = std::make_unique<CardScreen>(idiom);
        card = std::make_shared<kivCardController>(host);
        screen->open(card);
        inspector = dynamic_cast<kivInspectorController*>(card->viewControllers().front().get());
        EXPECT_EQ(inspector->currentPageTag(), InspectorPageSchedule);
        return page();
    }
    kivTimingPageDelegate& page() { return *std::dynamic_pointer_cast<kivTimingPageDelegate>(inspector->pageDelegate()); }
    platform::ui::TableView& table() { return *inspector->tableView(); }
    std::vector<std::optional<std::string>> headers() {
        std::vector<std::optional<std::string>> out;
        for (const auto& s : driver::tableModel(table())) out.push_back(s.header);
        return out;
    }
    // Builds the model afresh on each call, so the texts follow the latest reload. The section
    // must exist. A row that holds a control instead of a title gives an empty text, as row 0 of
    // the posting section does.
    std::vector<std::string> texts(long section) {
        std::vector<std::string> out;
        const auto model = driver::tableModel(table());
        for (const auto& r : model[static_cast<std::size_t>(section)].rows) out.push_back(r.text);
        return out;
    }
    driver::RowModel row(long section, long r) { return *driver::rowModel(table(), {section, r}); }
    // The posting control, its row scrolled into sight.
    platform::ui::SegmentedControl* postingChoice() {
        // A table keeps cells for the rows in sight, so the control can't be found until its row
        // has been scrolled in and the layout has settled. The search gives the first segmented
        // control under the table, or null when there is none, which the test without a calendar
        // store relies on.
        table().scrollToRow({kivTimingPageDelegate::kPostSection, 0}, platform::ui::TableScrollPosition::Bottom, false);
        driver::settle();
        return driver::find<platform::ui::SegmentedControl>(&table());
    }
    // The controller the user sees. When nothing was pushed it is the inspector itself, so
    // comparing the two shows that a tap opened nothing.
    platform::ui::ViewController* top() { return card->topViewController().get(); }

    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<RecordingHost> host;
    std::unique_ptr<CardScreen> screen;
    std::shared_ptr<kivCardController> card;
    kivInspectorController* inspector = nullptr;
};

using Headers = std::vector<std::optional<std::string>>;
const std::optional<std::string> kNoHeader;

TEST_F(SchedulePage, SectionsAndRowsByObject) {
    struct Case {
        int32_t type;
        std::vector<std::string> options;  // texts of section 2
    };
    // The three types share the first two options; the document adds Milestone, and its list of
    // three is what selects the Milestone check further down.
    const std::vector<Case> cases{
        {ObjectTypeCommonProcess, {"Fix start date", "Flow mode"}},
        {ObjectTypeDocument, {"Fix start date", "Flow mode", "Milestone"}},
        {ObjectTypeTrigger, {"Fix start date", "Flow mode"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        open(add(c.type, "Item"));
        EXPECT_EQ(headers(), (Headers{"Real timing", "Planned timing", kNoHeader, "Calendar", "Calendar event or reminder"}));
        EXPECT_EQ(texts(2), c.options);
        // No timing: one row each, without disclosure; a tap opens nothing.
        for (long s : {0L, 1L}) {
            ASSERT_EQ(driver::tableModel(table())[static_cast<std::size_t>(s)].rows.size(), 1u);
            EXPECT_EQ(row(s, 0).accessory, AccessoryType::None);
            EXPECT_EQ(page().timingForRowAtIndexPath({s, 0}), nullptr);
            driver::tapRow(table(), {s, 0});
            EXPECT_EQ(top(), inspector);
        }
        EXPECT_EQ(texts(3), std::vector<std::string>{"Natural calendar"});
        EXPECT_EQ(texts(4), (std::vector<std::string>{"", "Calendar event conditions"}));
        if (c.options.size() == 3) {
            EXPECT_EQ(row(2, 2).detail, "Not defined");
        }
        EXPECT_EQ(row(2, 1).detail, "Normal");
        // The fix-start title is large; the flow-mode row keeps its style's own small title.
        EXPECT_DOUBLE_EQ(row(2, 0).fontSize, 17);
        EXPECT_DOUBLE_EQ(row(2, 1).fontSize, 12);
        EXPECT_DOUBLE_EQ(row(3, 0).fontSize, 16);
        screen->close();
    }
}

TEST_F(SchedulePage, TimingRowsComeFromTheSnapshotOfTheRowCount) {
    auto obj = add(ObjectTypeCommonProcess, "Ship");
    auto real = timing(obj, kivTiming::kReal, std::nullopt, kMonday9);
    // Cycles in plan mode only: both sections show the context line.
    timing(obj, kivTiming::kPlan, std::nullopt, kMonday9);
    timing(obj, kivTiming::kPlan, std::string("a"), kMonday9 + 3600);
    obj->setIsHavePlanCycles(true);
    open(obj);
    EXPECT_EQ(headers()[0], "Real timing");
    EXPECT_EQ(headers()[1], "Planned timings");
    EXPECT_EQ(page().cellMode(), kivTimingPageDelegate::kContextLineMode);
    ASSERT_EQ(driver::tableModel(table())[1].rows.size(), 2u);
    for (long s : {0L, 1L}) {
        auto cell = std::dynamic_pointer_cast<kivTimingCell>(table().cellForRow({s, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->mode(), kivTimingPageDelegate::kContextLineMode);
        EXPECT_EQ(cell->timing(), page().timingForRowAtIndexPath({s, 0}));
        EXPECT_EQ(row(s, 0).accessory, AccessoryType::DisclosureIndicator);
    }
    EXPECT_EQ(page().timingForRowAtIndexPath({0, 0}), real);
    EXPECT_EQ(page().timingForRowAtIndexPath({0, 1}), nullptr) << "past the snapshot";
    EXPECT_EQ(page().timingForRowAtIndexPath({2, 0}), nullptr);

    // A record added behind the table's back is not shown until the rows are counted again.
    auto later = timing(obj, kivTiming::kReal, std::string("b"), kMonday9 + 7200);
    // The object now has two real records, but the page answers from the list it took at the last
    // row count, so {0, 1} stays null. Reading the object live would let the lookup disagree with
    // the number of rows the table knows.
    EXPECT_EQ(page().realTimings().size(), 1u);
    EXPECT_EQ(page().timingForRowAtIndexPath({0, 1}), nullptr);
    table().reloadData();
    EXPECT_EQ(page().realTimings().size(), 2u);

    // A tap opens the timing card of the row's own record, also on a read-only card.
    d->setIsHiddenOrLocked(true);
    table().reloadData();
    driver::tapRow(table(), {1, 1});
    auto* timingCard = dynamic_cast<kivCardTimingController*>(top());
    ASSERT_TRUE(timingCard);
    EXPECT_EQ(timingCard->timing(), page().timingForRowAtIndexPath({1, 1}));
    EXPECT_EQ(timingCard->title(), "Planned timing");
}

TEST_F(SchedulePage, FixStartSwitchWritesOnceAndALockedDiagramRefuses) {
    auto obj = add(ObjectTypeCommonProcess, "Ship");
    // Cleared so that the flag found set below comes from the switch and not from creating the
    // object.
    obj->setIsNeedSave(false);
    open(obj);
    auto* sw = driver::find<platform::ui::Switch>(&table());
    ASSERT_TRUE(sw);
    EXPECT_FALSE(sw->isOn());
    ASSERT_TRUE(driver::toggle(*sw));
    EXPECT_TRUE(obj->isStartDateFixed());
    EXPECT_TRUE(obj->isNeedSave());
    EXPECT_EQ(host->count("objectChanged"), 1);

    // The flow-mode row opens its picker.
    driver::tapRow(table(), {2, 1});
    EXPECT_TRUE(dynamic_cast<kivCardFlowModeController*>(top()));
    card->popViewController(false);
    driver::settle();

    // Locked: the switch is disabled, the flow-mode and calendar rows lose their disclosure and
    // open nothing, the posting choice is refused.
    d->setIsHiddenOrLocked(true);
    table().reloadData();
    sw = driver::find<platform::ui::Switch>(&table());
    EXPECT_FALSE(sw->isEnabled());
    // A disabled switch sends nothing, so the handler is called directly to show that the page
    // itself refuses the write: the start stays fixed although false was passed.
    page().startFixerChanged(false);
    EXPECT_TRUE(obj->isStartDateFixed());
    EXPECT_EQ(row(2, 1).accessory, AccessoryType::None);
    EXPECT_EQ(row(3, 0).accessory, AccessoryType::None);
    driver::tapRow(table(), {2, 1});
    driver::tapRow(table(), {3, 0});
    EXPECT_EQ(top(), inspector);
    page().calendarPostTypeChanged(1);
    EXPECT_EQ(obj->extAppPostType(), 0);
    EXPECT_EQ(host->count("objectChanged"), 1);
}

TEST_F(SchedulePage, CalendarRowsViewingAndEditing) {
    auto office = kivCalendar::create();
    office->setName(std::string("Office"));
    kivCalendar::addCalendar(office);
    auto obj = add(ObjectTypeCommonProcess, "Ship");
    open(obj);
    EXPECT_EQ(texts(3), std::vector<std::string>{"Natural calendar"});
    EXPECT_EQ(row(3, 0).textColor, platform::gfx::Color::white(0.5));

    // Editing: the empty calendar row invites a calendar and inserts one through the list.
    inspector->startEdit();
    EXPECT_EQ(texts(3), std::vector<std::string>{"Set working calendar"});
    EXPECT_EQ(row(3, 0).editingStyle, CellEditingStyle::Insert);
    ASSERT_TRUE(driver::tapEditingControl(table(), {3, 0}));
    auto* list = dynamic_cast<kivCalendarsListController*>(top());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->mode(), kivCalendarsListController::kNaturalRow | kivCalendarsListController::kPickerTitle);
    // Called directly in place of a tap in the list. The page writes the calendar and pops the
    // list, and settling lets the pop finish before the top controller is checked.
    page().selectedCalendar(office);
    driver::settle();
    EXPECT_EQ(obj->calendar(), office);
    EXPECT_EQ(top(), inspector);
    EXPECT_EQ(host->count("objectChanged"), 1);

    // The own calendar is the actual one: one row, with the delete control while editing.
    table().reloadData();
    EXPECT_EQ(texts(3), std::vector<std::string>{"Office"});
    EXPECT_TRUE(row(3, 0).hasImage);
    EXPECT_EQ(row(3, 0).editingStyle, CellEditingStyle::Delete);
    // Deleting takes two steps: the editing control uncovers the Delete button, and tapping that
    // button clears the calendar.
    ASSERT_TRUE(driver::tapEditingControl(table(), {3, 0}));
    ASSERT_TRUE(driver::tapDeleteButton(table(), {3, 0}));
    EXPECT_EQ(obj->calendar(), nullptr);
    EXPECT_EQ(host->count("objectChanged"), 2);
    inspector->saveEdited();
    EXPECT_EQ(texts(3), std::vector<std::string>{"Natural calendar"});

    // Picking the natural-calendar entry clears the own calendar and pops the list.
    obj->setCalendar(office);
    // The calendar was set on the object without a reload, yet the list opens with Office checked,
    // so the tap reads the object and not the row's text.
    driver::tapRow(table(), {3, 0});
    ASSERT_TRUE(dynamic_cast<kivCalendarsListController*>(top()));
    EXPECT_EQ(dynamic_cast<kivCalendarsListController*>(top())->checked(), office);
    page().selectedCalendar(nullptr);
    driver::settle();
    EXPECT_EQ(obj->calendar(), nullptr);
    EXPECT_EQ(top(), inspector);
}

// The object has no calendar of its own and works by that of the worker assigned to it. The page
// then shows two rows, one for the missing own calendar and one that opens the calendar in force.
TEST_F(SchedulePage, AnInheritedCalendarIsInspectedReadOnly) {
    auto office = kivCalendar::create();
    kivCalendar::addCalendar(office);
    auto worker = kivWorkResource::create();
    worker->setName(std::string("Ann"));
    worker->setCalendar(office);
    kivWorkResource::addWorkResource(worker);
    auto obj = add(ObjectTypeCommonProcess, "Ship");
    auto a = kivAssignment::create();
    a->setResource(worker);
    obj->addAssignment(a);
    ASSERT_TRUE(obj->actualCalendar());
    open(obj);
    EXPECT_EQ(texts(3), (std::vector<std::string>{"Natural calendar", "Inspect actual calendar"}));
    EXPECT_EQ(row(3, 1).accessory, AccessoryType::DisclosureIndicator);
    driver::tapRow(table(), {3, 1});
    auto* editor = dynamic_cast<kivCalendarController*>(top());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->calendar(), obj->actualCalendar());
    // The diagram isn't locked, so the refusal comes from how the page opens the editor for a
    // calendar the object merely inherits.
    EXPECT_FALSE(editor->isCanEdit());
}

// Posting through the iCalendar file of the data folder.
TEST_F(SchedulePage, TurningPostingOnWritesOneEventToTheCalendarFile) {
    auto obj = add(ObjectTypeCommonProcess, "Deliver the parcel");
    start(obj, kivTiming::kReal);
    open(obj);
    auto* segments = postingChoice();
    ASSERT_TRUE(segments);
    // The segment index is the posting type of the object: 0 for none, 1 for a calendar event, 2
    // for a reminder.
    EXPECT_EQ(segments->selectedSegmentIndex(), 0);
    ASSERT_TRUE(driver::selectSegment(*segments, 1));
    EXPECT_EQ(obj->extAppPostType(), 1);
    ASSERT_TRUE(obj->calendarEventID());
    EXPECT_EQ(row(4, 1).text, "Calendar event");
    EXPECT_EQ(row(4, 1).accessory, AccessoryType::DisclosureIndicator);

    // The cast to a reference throws if another kind of store is in use, so the test stops here
    // and not at a missing file.
    auto& store = dynamic_cast<platform::services::IcsCalendarStore&>(kivCalendarWatch::calendarWatch()->eventStore());
    // Changes may still wait in memory, so the store is flushed before the file is read back as
    // text.
    ASSERT_TRUE(store.flush());
    const auto ics = plenvio_test::readText(platform::services::IcsCalendarStore::defaultPath());
    std::size_t events = 0;
    // Each search starts one character past the last hit, so the loop moves on and counts the
    // events in the file; a second one would mean that the posting was repeated.
    for (auto at = ics.find("BEGIN:VEVENT"); at != std::string::npos; at = ics.find("BEGIN:VEVENT", at + 1)) ++events;
    EXPECT_EQ(events, 1u);
    EXPECT_NE(ics.find("UID:" + *obj->calendarEventID()), std::string::npos);
    EXPECT_NE(ics.find("Deliver the parcel"), std::string::npos);

    // Reminders: the event row names the reminder and opens nothing.
    ASSERT_TRUE(driver::selectSegment(*segments, 2));
    EXPECT_TRUE(obj->isRemindersPost());
    EXPECT_EQ(row(4, 1).accessory, AccessoryType::None);
    driver::tapRow(table(), {4, 1});
    EXPECT_EQ(top(), inspector);
}

// The object was never started and so has no dates for a reminder. The choice itself is accepted,
// and the row says that nothing was created.
TEST_F(SchedulePage, ChoosingRemindersForAnObjectThatNeverPosted) {
    auto obj = add(ObjectTypeCommonProcess, "Call back");
    open(obj);
    auto* segments = postingChoice();
    ASSERT_TRUE(driver::selectSegment(*segments, 2));
    EXPECT_EQ(row(4, 1).text, "\"Reminders\" event not created");
    EXPECT_EQ(row(4, 1).accessory, AccessoryType::None);
}

// The event view's end in both timing modes: Done stores the item's identifier, Delete
// turns calendar posting off.
TEST_F(SchedulePage, TheEventViewEndsAlikeInBothTimingModes) {
    for (int32_t mode : {kivTiming::kReal, kivTiming::kPlan}) {
        SCOPED_TRACE(mode);
        kivObject::setTimingMode(mode);
        auto obj = add(ObjectTypeCommonProcess, "Meet the carrier");
        start(obj, mode);
        // Posting is turned on at the object here, not through the page. The identifier is read
        // after the wait, because the store may finish the posting later.
        obj->setExtAppPostType(1);
        inspectortest::waitForCalendarStore();
        const auto posted = obj->calendarEventID();
        ASSERT_TRUE(posted);
        open(obj);
        driver::tapRow(table(), {4, 1});
        auto* view = dynamic_cast<EventViewController*>(top());
        ASSERT_TRUE(view);
        EXPECT_TRUE(view->allowsEditing());
        EXPECT_FALSE(view->isModalInPopover());
        EXPECT_EQ(view->event()->calendarItemExternalIdentifier, *posted);

        // Done with an identifier the object does not hold: the item's is stored.
        obj->setCalendarEventID(std::string("stale"));
        obj->setIsNeedSave(false);
        // The view's item still carries the posted identifier, so on Done the page replaces
        // "stale" by it and marks the object for saving.
        view->done();
        driver::settle();
        EXPECT_EQ(obj->calendarEventID(), posted);
        EXPECT_TRUE(obj->isNeedSave());
        EXPECT_EQ(top(), inspector);

        // Delete removes the item and switches posting off.
        driver::tapRow(table(), {4, 1});
        view = dynamic_cast<EventViewController*>(top());
        ASSERT_TRUE(view);
        const long deleteSection = EventViewController::kDeleteSection;
        driver::tapRow(view->tableView(), {deleteSection, 0});
        driver::settle();
        EXPECT_FALSE(obj->isCalendarPost());
        EXPECT_EQ(top(), inspector);
        // Looked up by the identifier saved at the start, which shows that the item is gone from
        // the store and not just unlinked from the object.
        EXPECT_TRUE(kivCalendarWatch::calendarWatch()->eventStore().calendarItemsWithExternalIdentifier(*posted).empty());
        screen->close();
    }
}

TEST_F(SchedulePage, ALockedDiagramShowsTheEventWithoutEditing) {
    auto obj = add(ObjectTypeCommonProcess, "Meet the carrier");
    start(obj, kivTiming::kReal);
    obj->setExtAppPostType(1);
    inspectortest::waitForCalendarStore();
    const auto posted = obj->calendarEventID();
    ASSERT_TRUE(posted);
    d->setIsHiddenOrLocked(true);
    open(obj);
    driver::tapRow(table(), {4, 1});
    auto* view = dynamic_cast<EventViewController*>(top());
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->allowsEditing());
    // The delete row would be in a section of its own, so a count of three means that it is
    // absent.
    EXPECT_EQ(view->tableView().numberOfSections(), 3) << "no delete row";
    // The view offers no delete here, so its end is reported by hand. The page must not take it as
    // an order to stop posting: the type and the identifier stay.
    page().eventViewControllerDidComplete(*view, EventViewAction::Deleted);
    EXPECT_TRUE(obj->isCalendarPost());
    EXPECT_EQ(obj->calendarEventID(), posted);
}

TEST_F(SchedulePage, WithoutACalendarStoreThereIsNoPostingChoice) {
    platform::services::CalendarStore::setAvailable(false);
    auto obj = add(ObjectTypeCommonProcess, "Offline");
    open(obj);
    // The row of the posting control is left out, so the conditions row moves from index 1 to
    // index 0, which the tap below uses.
    EXPECT_EQ(texts(4), std::vector<std::string>{"Calendar event conditions"});
    EXPECT_EQ(postingChoice(), nullptr);
    driver::tapRow(table(), {4, 0});
    EXPECT_TRUE(dynamic_cast<kivCardCalendarConditionsController*>(top()));
}

TEST_F(SchedulePage, ACardWithoutObjectShowsNoRows) {
    open(add(ObjectTypeCommonProcess, "Gone"));
    host->item.reset();
    table().reloadData();
    for (const auto& section : driver::tableModel(table())) EXPECT_TRUE(section.rows.empty());
    // The handlers are called directly, because there are no rows left to tap. Without an object
    // they must return before touching it and push nothing.
    page().calendarPostTypeChanged(1);
    page().startFixerChanged(true);
    page().openEvent();
    EXPECT_EQ(top(), inspector);
}

// ---- screenshots ----

TEST_F(SchedulePage, LooksOnTheTabletAndPhone) {
    auto obj = add(ObjectTypeDocument, "Signed contract");
    start(obj, kivTiming::kReal);
    obj->setIsStartDateFixed(true);
    open(obj, Idiom::Tablet);
    uitest::compareWithReference("inspector-schedule-document-tablet.png");
    screen->close();
    // The phone picture adds what the tablet one lacks: a calendar of the object's own and a
    // posted event.
    auto office = kivCalendar::create();
    office->setName(std::string("Office"));
    kivCalendar::addCalendar(office);
    obj->setCalendar(office);
    obj->setExtAppPostType(1);
    open(obj, Idiom::Phone);
    // The posting section is the last one and may lie below the edge of a phone screen, so its
    // event row is scrolled in before the comparison and the tap.
    table().scrollToRow({kivTimingPageDelegate::kPostSection, 1}, platform::ui::TableScrollPosition::Bottom, false);
    uitest::compareWithReference("inspector-schedule-document-phone.png");

    // The posted event, opened from its row.
    driver::tapRow(table(), {kivTimingPageDelegate::kPostSection, 1});
    ASSERT_TRUE(dynamic_cast<EventViewController*>(top()));
    uitest::compareWithReference("inspector-schedule-event-phone.png");
}

}  // namespace
