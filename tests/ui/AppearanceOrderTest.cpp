// Which transitions make the covered screen disappear, and in which order the callbacks come.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "tests/ui/ControllerTestSupport.h"

using namespace platform;
using namespace platform::ui;
using uitest::Log;
using uitest::LogController;

namespace {

// The log comes first because both controllers keep its address. B is not on the stack yet, so its
// view loads only when a case first shows it.
struct Stack {
    Log log;
    std::shared_ptr<LogController> a = std::make_shared<LogController>("A", &log);
    std::shared_ptr<LogController> b = std::make_shared<LogController>("B", &log);
    std::shared_ptr<NavigationController> nav = std::make_shared<NavigationController>(a);
};

// One transition to check. `before` may be empty; it brings the screens into the starting state,
// and its callbacks are cleared from the log before `act` runs. A pop therefore expects no "B
// didLoad", as B was loaded during the setup.
struct Case {
    const char* name;
    Idiom idiom;
    bool animated;
    std::function<void(Stack&)> before;  // not logged
    std::function<void(Stack&)> act;
    Log expected;
};

}  // namespace

TEST(AppearanceOrder, FollowsThePlatformForEveryTransition) {
    // Push and full-screen presentation differ only at their end: a push reports A's didDisappear
    // before B's didAppear, a presentation the other way round. Pop and dismiss differ in the same
    // way, with the dismissed screen's didDisappear coming last.
    const Log push = {"B didLoad", "A willDisappear", "B willAppear", "A didDisappear", "B didAppear"};
    const Log pop = {"B willDisappear", "A willAppear", "B didDisappear", "A didAppear"};
    const Log present = {"B didLoad", "A willDisappear", "B willAppear", "B didAppear", "A didDisappear"};
    const Log dismiss = {"B willDisappear", "A willAppear", "A didAppear", "B didDisappear"};
    // For covers that leave A visible, A gets no callbacks at all. A form sheet does this on the
    // tablet, while on the phone it fills the screen and follows the full-screen order.
    const Log onlyB = {"B didLoad", "B willAppear", "B didAppear"};
    auto sheet = [](Stack& s) { s.b->setModalPresentationStyle(ModalPresentationStyle::FormSheet); };
    // A shared slot holding the popover. The lambdas copy the outer pointer, so they all reach the
    // same slot, and the popover stays alive after the lambda that created it has returned.
    auto popover = std::make_shared<std::shared_ptr<PopoverController>>();
    const Case cases[] = {
        {"push", Idiom::Tablet, false, {}, [](Stack& s) { s.nav->pushViewController(s.b, false); }, push},
        {"push animated", Idiom::Tablet, true, {}, [](Stack& s) { s.nav->pushViewController(s.b, true); }, push},
        {"pop", Idiom::Tablet, true, [](Stack& s) { s.nav->pushViewController(s.b, false); },
         [](Stack& s) { s.nav->popViewController(true); }, pop},
        {"back button", Idiom::Phone, false, [](Stack& s) { s.nav->pushViewController(s.b, false); },
         [](Stack&) { ASSERT_TRUE(driver::tapBackButton()); }, pop},
        {"full-screen modal", Idiom::Tablet, true, {}, [](Stack& s) { s.a->presentViewController(s.b, true); }, present},
        {"dismiss modal", Idiom::Tablet, true, [](Stack& s) { s.a->presentViewController(s.b, false); },
         [](Stack& s) { s.b->dismissViewController(true); }, dismiss},
        {"form sheet on the tablet", Idiom::Tablet, true, sheet,
         [](Stack& s) { s.a->presentViewController(s.b, true); }, onlyB},
        {"form sheet on the phone is full screen", Idiom::Phone, true, sheet,
         [](Stack& s) { s.a->presentViewController(s.b, true); }, present},
        {"popover", Idiom::Tablet, true, {},
         [popover](Stack& s) {
             *popover = PopoverController::create(s.b);
             (*popover)->presentFromRect({100, 100, 10, 10}, s.a->view().get(), ArrowAny, true);
         },
         onlyB},
        {"popover closed by a tap outside", Idiom::Tablet, false,
         [popover](Stack& s) {
             *popover = PopoverController::create(s.b);
             (*popover)->presentFromRect({100, 100, 10, 10}, s.a->view().get(), ArrowAny, false);
         },
         [](Stack&) { ASSERT_TRUE(driver::tapOutsidePopover()); }, Log{"B willDisappear", "B didDisappear"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Screen and stack are new for each case, so no controller or appearance state carries
        // over. The screen is declared first and therefore outlives the stack.
        uitest::Screen screen(c.idiom);
        Stack s;
        screen.show(s.nav);
        if (c.before) c.before(s);
        // Lets the setup's transitions finish before the log is cleared; callbacks still to come
        // would otherwise be counted as part of the tested step.
        driver::settle();
        s.log.clear();
        c.act(s);
        driver::settle();
        EXPECT_EQ(s.log, c.expected);
        // Closes a popover the case left open while its controllers still exist, then empties the
        // slot for the next case.
        for (auto& p : PopoverController::visiblePopovers()) p->dismiss(false);
        popover->reset();
    }
}

// An alert lies over the screen without covering it in the sense of appearance: A must get no
// callback when the alert is shown or when it closes, and must still count as appeared at the end.
TEST(AppearanceOrder, AnAlertLeavesTheScreenUnderItOnScreen) {
    uitest::Screen screen;
    Log log;
    auto a = std::make_shared<LogController>("A", &log);
    screen.show(std::make_shared<NavigationController>(a));
    log.clear();
    bool okTapped = false;
    auto alert = AlertController::create("Error", "Something went wrong");
    alert->addAction({"Ok", AlertActionStyle::Cancel, [&] { okTapped = true; }});
    alert->show();
    driver::settle();
    EXPECT_EQ(driver::frontAlert(), alert);
    ASSERT_TRUE(driver::tapAlertButton("Ok"));
    EXPECT_TRUE(okTapped);
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty log.
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(driver::frontAlert(), nullptr);
    EXPECT_EQ(a->appearanceState(), AppearanceState::Appeared);
}

// The second push must bring the first to its end before it starts its own work: "A didDisappear"
// and "B didAppear" come before C even loads. Each screen thus gets matched will and did calls,
// and B has fully appeared before it is told to disappear.
TEST(AppearanceOrder, APushDuringARunningPushEndsTheFirstOneFirst) {
    uitest::Screen screen;
    Log log;
    auto a = std::make_shared<LogController>("A", &log);
    auto b = std::make_shared<LogController>("B", &log);
    auto c = std::make_shared<LogController>("C", &log);
    auto nav = std::make_shared<NavigationController>(a);
    screen.show(nav);
    log.clear();
    nav->pushViewController(b, true);
    nav->pushViewController(c, true);  // before the first animation ended
    driver::settle();
    EXPECT_EQ(log, (Log{"B didLoad", "A willDisappear", "B willAppear", "A didDisappear", "B didAppear", "C didLoad",
                        "B willDisappear", "C willAppear", "B didDisappear", "C didAppear"}));
    // All three controllers stay on the stack, and the covered ones keep their loaded views; those
    // views are merely taken out of the hierarchy.
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    // Only the top screen's view stays in the navigation controller.
    EXPECT_EQ(a->loadedView()->superview(), nullptr);
    EXPECT_EQ(b->loadedView()->superview(), nullptr);
    EXPECT_EQ(c->loadedView()->superview(), nav->loadedView());
}
