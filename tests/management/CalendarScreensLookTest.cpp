// The calendar screens as a user sees them, on the tablet and the phone, against committed
// reference pictures.
#include <gtest/gtest.h>

#include "core/AppDelegate_Base.h"
#include "management/kivCalendarController.h"
#include "management/kivCalendarsController.h"
#include "management/kivDayExceptionController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "scheduling/calendars/kivCalendar.h"
#include "tests/scheduling/SchedulingTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using platform::ui::Idiom;

namespace {

// Compares each calendar screen, on tablet and phone, with a stored picture. Every test first
// calls start(), which launches a fresh application delegate, registers two calendars and puts an
// empty root controller on screen. The test then presents the screen under test over that root, in
// a popover or a modal navigation controller where the device calls for it, and compares last.
// Anything that changes the look, such as edit mode, must come before the comparison.
class CalendarScreensLook : public ::testing::Test {
protected:
    void start(Idiom idiom) {
        screen = std::make_unique<uitest::Screen>(idiom, idiom == Idiom::Phone);
        delegate = AppDelegate_Base::create();
        delegate->beginBaseLaunch();
        delegate->loadState();
        // The order of the names matters: the editor tests open calendars().front(), so swapping
        // them would change those pictures as well as the lists.
        for (const char* name : {"Office", "Night shift"}) {
            auto c = kivCalendar::create();
            c->setName(name);
            kivCalendar::addCalendar(c);
        }
        root = std::make_shared<platform::ui::ViewController>();
        screen->show(root);
    }
    std::shared_ptr<kivDayExceptionController> dayEditor() {
        // Two intervals with a gap and unequal performance, so the picture covers both: 9:00 to
        // 12:00 at 100, then 13:00 to 15:30 at 50 (15 * 3600 + 1800 = 55800 seconds after
        // midnight).
        auto ex = schedtest::oneDay(schedtest::at(2026, 12, 24),
                                    schedtest::day({{9 * 3600, 12 * 3600, 100}, {13 * 3600, 15 * 3600 + 1800, 50}}));
        ex->dayTimes()->setIsWorking(true);
        // The fixture holds the exception until the test ends, so it outlives this function
        // whatever the editor itself keeps.
        held = ex;
        return kivDayExceptionController::initWithException(ex, {});
    }
    std::unique_ptr<uitest::Screen> screen;
    std::shared_ptr<AppDelegate_Base> delegate;
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<kivCalendarException> held;
};

}  // namespace

TEST_F(CalendarScreensLook, CalendarsListOnTheTablet) {
    start(Idiom::Tablet);
    root->presentViewController(kivCalendarsController::initCalendarsController(), false);
    uitest::compareWithReference("calendars-list-tablet.png");
}

TEST_F(CalendarScreensLook, CalendarsListOnThePhone) {
    start(Idiom::Phone);
    root->presentViewController(kivCalendarsController::initCalendarsController(), false);
    uitest::compareWithReference("calendars-list-phone.png");
}

TEST_F(CalendarScreensLook, DayExceptionOnTheTablet) {
    start(Idiom::Tablet);
    auto popover = platform::ui::PopoverController::create(dayEditor());
    popover->setPopoverContentSize({400, 500});
    // The rectangle is in the coordinates of root's view, so root must already be on screen, which
    // start() sees to.
    popover->presentFromRect({300, 200, 100, 45}, root->view().get(), platform::ui::ArrowAny, false);
    uitest::compareWithReference("day-exception-tablet.png");
    popover->dismiss(false);
}

TEST_F(CalendarScreensLook, DayExceptionOnThePhone) {
    start(Idiom::Phone);
    auto nav = std::make_shared<platform::ui::NavigationController>(dayEditor());
    nav->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FullScreen);
    root->presentViewController(nav, false);
    uitest::compareWithReference("day-exception-phone.png");
}

TEST_F(CalendarScreensLook, CalendarEditorOnTheTablet) {
    start(Idiom::Tablet);
    auto centre = kivCalendarsController::initCalendarsController();
    root->presentViewController(centre, false);
    auto editor = kivCalendarController::initWithCalendar(kivCalendar::calendars().front());
    centre->pushViewController(editor, false);
    // Edit mode is switched on after the push and without animation, so the picture shows the
    // final state; the phone test below leaves the editor as it opens.
    editor->setEditing(true, false);
    uitest::compareWithReference("calendar-editor-tablet.png");
}

TEST_F(CalendarScreensLook, CalendarEditorOnThePhone) {
    start(Idiom::Phone);
    auto centre = kivCalendarsController::initCalendarsController();
    root->presentViewController(centre, false);
    centre->pushViewController(kivCalendarController::initWithCalendar(kivCalendar::calendars().front()), false);
    uitest::compareWithReference("calendar-editor-phone.png");
}
