// The event view over a calendar store: what it shows, typed text saved at Done, the event
// removed at Delete, going back reported as Done, each end reported once, and a view without
// editing that writes nothing.
#include <gtest/gtest.h>

#include "platform/services/calendar/EventViewController.h"
#include "platform/services/calendar/FakeCalendarStore.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/ui/ControllerTestSupport.h"

using platform::services::Event;
using platform::services::EventViewAction;
using platform::services::EventViewController;
using platform::services::FakeCalendarStore;
using platform::ui::Key;
namespace driver = platform::ui::driver;

namespace {

// Keeps every reported action in order, so a test that compares the whole vector checks the kind
// of end and the number of reports together. An end reported twice would fail as surely as the
// wrong one.
struct Ends : platform::services::EventViewDelegate {
    void eventViewControllerDidComplete(EventViewController&, EventViewAction action) override { actions.push_back(action); }
    std::vector<EventViewAction> actions;
};

class EventView : public ::testing::Test {
protected:
    // The event goes into the store before any view opens, because stored() looks it up there by
    // its external identifier. Start and end lie 7,200 apart. A failed ASSERT here is fatal in
    // SetUp, so the test body is then skipped.
    void SetUp() override {
        store = FakeCalendarStore::make();
        event = std::make_shared<Event>();
        event->title = "Ship — Orders";
        event->notes = "Dock 4";
        event->startDate = 1'700'000'000;
        event->endDate = 1'700'007'200;
        event->calendar = store->defaultCalendarForNewEvents();
        ASSERT_TRUE(store->saveEvent(*event, platform::services::Span::ThisEvent, true));
        ends = std::make_shared<Ends>();
        root = std::make_shared<platform::ui::ViewController>();
        nav = std::make_shared<platform::ui::NavigationController>(root);
        screen.show(nav);
    }
    // The root controller stays beneath the pushed view. That gives the view a back button and
    // lets a test tell that the view has closed by finding root on top again. Event, editing flag
    // and delegate are set before the push, and settle() lets the screen come to rest before
    // anything is tapped.
    EventViewController& open(bool editing) {
        view = std::make_shared<EventViewController>(*store);
        view->setEvent(event);
        view->setAllowsEditing(editing);
        view->setDelegate(ends);
        nav->pushViewController(view, false);
        driver::settle();
        return *view;
    }
    // Replaces the text in the first row of a section. The empty typeInto puts the field in use
    // without adding text, then the shortcut comes before the typing so the new text takes the old
    // one's place: "Ship early", not an addition to "Ship — Orders". Return ends the input. A
    // failed ASSERT leaves just this helper, and the calling test goes on.
    void retype(long section, const std::string& text) {
        auto cell = view->tableView().cellForRow({section, 0});
        auto* field = driver::find<platform::ui::TextField>(&cell->contentView());
        ASSERT_TRUE(field);
        ASSERT_TRUE(driver::typeInto(*field, ""));
        driver::pressShortcut('a');
        driver::typeText(text);
        driver::pressKey(Key::Return);
    }
    // Asks the store afresh instead of reading the fixture's event, so it shows what was really
    // saved. The result is null when the item is gone, or when the first match is not an Event.
    std::shared_ptr<Event> stored() {
        auto items = store->calendarItemsWithExternalIdentifier(event->calendarItemExternalIdentifier);
        return items.empty() ? nullptr : std::dynamic_pointer_cast<Event>(items.front());
    }

    // Declared first and so destroyed last, after the controllers shown on it.
    uitest::Screen screen{platform::ui::Idiom::Phone, true};
    std::shared_ptr<FakeCalendarStore> store;
    std::shared_ptr<Event> event;
    std::shared_ptr<Ends> ends;
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<platform::ui::NavigationController> nav;
    // This reference keeps the view alive after it is popped, so it can still be compared with the
    // top controller.
    std::shared_ptr<EventViewController> view;
};

// With editing allowed the table has four sections, the last being the delete row. Two different
// fields are changed before a single Done, so both must reach the store in one save.
TEST_F(EventView, ShowsTheEventAndSavesTypedTextAtDone) {
    open(true);
    const auto model = driver::tableModel(view->tableView());
    ASSERT_EQ(model.size(), 4u);
    EXPECT_EQ(model[1].rows[0].text, "Starts");
    EXPECT_FALSE(model[1].rows[0].detail.empty());
    EXPECT_EQ(model[3].rows[0].text, "Delete Event");
    retype(EventViewController::kTitleSection, "Ship early");
    retype(EventViewController::kNotesSection, "Dock 5");
    ASSERT_TRUE(driver::tapBarItem("Done"));
    driver::settle();
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->title, "Ship early");
    EXPECT_EQ(stored()->notes, "Dock 5");
    EXPECT_EQ(ends->actions, std::vector<EventViewAction>{EventViewAction::Done});
    EXPECT_EQ(nav->topViewController(), root);
}

// The tap on the row is enough: no question is answered between it and the event's removal.
TEST_F(EventView, DeleteRemovesTheEventOnce) {
    open(true);
    driver::tapRow(view->tableView(), {EventViewController::kDeleteSection, 0});
    driver::settle();
    EXPECT_EQ(stored(), nullptr);
    EXPECT_EQ(ends->actions, std::vector<EventViewAction>{EventViewAction::Deleted});
    EXPECT_EQ(nav->topViewController(), root);
}

// Leaving by the back button saves the typed title too, so Done here means the same as the Done
// button.
TEST_F(EventView, GoingBackEndsAsDone) {
    open(true);
    retype(EventViewController::kTitleSection, "Renamed");
    ASSERT_TRUE(driver::tapBackButton());
    driver::settle();
    EXPECT_EQ(ends->actions, std::vector<EventViewAction>{EventViewAction::Done});
    EXPECT_EQ(stored()->title, "Renamed");
}

TEST_F(EventView, AFailedSaveKeepsTheViewAndSaysWhy) {
    open(true);
    retype(EventViewController::kTitleSection, "Renamed");
    // Fails the next save alone. The second Done further down then succeeds without retyping,
    // which shows that the view kept "Renamed" through the failure.
    store->failNextSave("The disk is full.");
    ASSERT_TRUE(driver::tapBarItem("Done"));
    driver::settle();
    auto alert = driver::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "The disk is full.");
    // A failed save is not an end: the delegate hears nothing until the later Done succeeds.
    EXPECT_TRUE(ends->actions.empty());
    ASSERT_TRUE(driver::tapAlertButton("Ok"));
    EXPECT_EQ(nav->topViewController(), view);
    ASSERT_TRUE(driver::tapBarItem("Done"));
    driver::settle();
    EXPECT_EQ(stored()->title, "Renamed");
    EXPECT_EQ(ends->actions, std::vector<EventViewAction>{EventViewAction::Done});
}

TEST_F(EventView, WithoutEditingNothingIsWritten) {
    open(false);
    // One section fewer than with editing, and no button on the right of the bar.
    EXPECT_EQ(view->tableView().numberOfSections(), 3);
    EXPECT_FALSE(view->navigationItem().rightBarButtonItem());
    // Called directly, since there is no row to tap: the refusal has to be in the method itself,
    // not just in the missing row.
    view->deleteEvent();
    ASSERT_TRUE(driver::tapBackButton());
    driver::settle();
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->title, "Ship — Orders");
    EXPECT_EQ(ends->actions, std::vector<EventViewAction>{EventViewAction::Done});
}

}  // namespace
