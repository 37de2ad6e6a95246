// Popovers, form sheets, alerts, action sheets and the edit menu, as a user meets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "platform/graphics/Text.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/MenuController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/views/Look.h"
#include "tests/ui/ControllerTestSupport.h"

using namespace platform;
using namespace platform::ui;
using uitest::Log;
using uitest::LogController;

// Shows popovers, form sheets, action sheets, alerts, the edit menu and a tab bar on a simulated
// screen, then checks where they stand, what they offer and which callbacks ran. A test typically
// shows a LogController as the root, presents something over it, lets the driver settle, and acts
// by a tap or a direct call. Callbacks write to locals captured by reference, so those locals must
// outlive whatever may still call back. Several tests loop over a table of cases and put the
// screen back before the next one.
TEST(Popover, TapOutsideReportsDismissalButCodeDoesNot) {
    uitest::Screen screen;
    Log log;
    auto a = std::make_shared<LogController>("A", &log);
    screen.show(a);
    auto content = std::make_shared<LogController>("P", &log);
    content->setPreferredContentSize({400, 460});
    auto popover = PopoverController::create(content);
    int dismissed = 0;
    popover->didDismiss = [&](PopoverController&) { ++dismissed; };

    popover->presentFromRect({500, 300, 20, 20}, a->view().get(), ArrowLeft, false);
    driver::settle();
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->arrowDirection(), ArrowLeft);
    // Arrow left: the panel stands to the right of the anchor, the content at its preferred size.
    Rect area = popover->contentFrameInWindow();
    EXPECT_EQ(area.size(), (Size{400, 460}));
    // The anchor ends at x = 500 + 20 = 520, and the arrow needs its own length between that edge
    // and the panel.
    EXPECT_GE(area.minX(), 520 + look::kPopoverArrowLength);
    EXPECT_EQ(driver::frontController()->title(), "P");

    // Taps inside the panel do not close it.
    ASSERT_TRUE(driver::tapAt(area.center()));
    EXPECT_TRUE(popover->isPopoverVisible());
    ASSERT_TRUE(driver::tapOutsidePopover());
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(dismissed, 1);

    // A popover that was dismissed can be presented again. This time code closes it, so the count
    // must stay at 1.
    popover->presentFromRect({100, 100, 10, 10}, a->view().get(), ArrowAny, false);
    popover->dismiss(false);
    driver::settle();
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(driver::popovers().empty());
    // The page underneath must end up as fully shown, with no transition left half done.
    EXPECT_EQ(a->appearanceState(), AppearanceState::Appeared);
}

// Wherever its anchor is (at an edge, partly or wholly off the window, larger than the
// window), the panel stays inside the window and its arrow points at the anchor's part in it.
TEST(Popover, StaysInsideTheWindowAndPointsAtTheAnchor) {
    uitest::Screen screen;  // 1024 x 768
    Log log;
    auto a = std::make_shared<LogController>("A", &log);
    screen.show(a);
    struct Case {
        const char* what;
        Rect anchor;
        Size content;
        ArrowDirection arrow;
    };
    // The arrow names the panel's side that carries it, so ArrowUp hangs the panel below its
    // anchor and ArrowDown stands it above. The second anchor reaches down to y = 750, which
    // leaves no room for 130 points below it, hence ArrowDown.
    const Case cases[] = {
        {"near the right edge", {900, 300, 120, 80}, {304, 130}, ArrowUp},
        {"partly past the right edge", {960, 600, 150, 150}, {304, 130}, ArrowDown},
        {"wholly past the right edge", {1100, 300, 50, 50}, {304, 130}, ArrowRight},
        {"partly above the top", {300, -200, 200, 210}, {304, 300}, ArrowUp},
        {"past the bottom right corner", {1000, 700, 200, 200}, {320, 480}, ArrowRight},
        {"larger than the window", {-100, -100, 1300, 1000}, {304, 130}, ArrowUp},
        {"taller than the room", {500, 380, 10, 10}, {320, 900}, ArrowLeft},
    };
    const double m = PopoverController::kScreenMargin;
    // The area a panel may use: the window less the status bar at the top and a margin on all four
    // sides.
    const Rect room{m, look::kStatusBarHeight + m, 1024 - 2 * m, 768 - look::kStatusBarHeight - 2 * m};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto content = std::make_shared<LogController>("P", &log);
        content->setPreferredContentSize(c.content);
        auto popover = PopoverController::create(content);
        popover->presentFromRect(c.anchor, a->view().get(), ArrowAny, false);
        driver::settle();
        // Stops here if nothing is shown, since the frames read below would mean nothing.
        ASSERT_TRUE(popover->isPopoverVisible());
        EXPECT_EQ(popover->arrowDirection(), c.arrow);
        const Rect panel = popover->frameInWindow();
        EXPECT_GE(panel.minX(), room.minX());
        EXPECT_GE(panel.minY(), room.minY());
        EXPECT_LE(panel.maxX(), room.maxX());
        EXPECT_LE(panel.maxY(), room.maxY());
        // In the case asking for 900 points of height in a 768-point window the content has to
        // shrink, but it may not vanish.
        EXPECT_GT(popover->contentFrameInWindow().width, 0);
        EXPECT_GT(popover->contentFrameInWindow().height, 0);
        // The tip touches the anchor's part inside the room (within a point of rounding).
        const Point tip = popover->arrowTipInWindow();
        // The near corner of the anchor's visible part, held in a rect of no size; far is the
        // opposite corner. For the anchor at x 1100 to 1150 both clamp to room.maxX(), so the tip
        // must lie on the right margin, give or take a point.
        const Rect seen{std::clamp(c.anchor.minX(), room.minX(), room.maxX()),
                        std::clamp(c.anchor.minY(), room.minY(), room.maxY()), 0, 0};
        const Point far{std::clamp(c.anchor.maxX(), room.minX(), room.maxX()),
                        std::clamp(c.anchor.maxY(), room.minY(), room.maxY())};
        EXPECT_GE(tip.x, seen.minX() - 1);
        EXPECT_LE(tip.x, far.x + 1);
        EXPECT_GE(tip.y, seen.minY() - 1);
        EXPECT_LE(tip.y, far.y + 1);
        // Clears the screen, so that the next case measures its own panel alone.
        popover->dismiss(false);
        driver::settle();
    }
}

TEST(Popover, MovesWhenPresentedAgainAndOneOpenerShowsOne) {
    uitest::Screen screen;
    Log log;
    auto a = std::make_shared<LogController>("A", &log);
    screen.show(a);
    auto first = PopoverController::create(std::make_shared<LogController>("P", &log));
    first->presentFromRect({100, 100, 10, 10}, a->view().get(), ArrowUp, false);
    // A copy taken before the second call, which moves the same panel instead of opening another.
    Rect was = first->frameInWindow();
    first->presentFromRect({600, 100, 10, 10}, a->view().get(), ArrowUp, false);
    EXPECT_GT(first->frameInWindow().x, was.x);
    EXPECT_EQ(first->arrowDirection(), ArrowUp);
    EXPECT_EQ(driver::popovers().size(), 1u);

    auto second = PopoverController::create(std::make_shared<LogController>("Q", &log));
    // Presented from the same view as the first, without closing that one by hand: the newcomer
    // has to replace it.
    second->presentFromRect({300, 300, 10, 10}, a->view().get(), ArrowAny, false);
    driver::settle();
    EXPECT_FALSE(first->isPopoverVisible());
    EXPECT_TRUE(second->isPopoverVisible());
    EXPECT_EQ(driver::popovers().size(), 1u);
}

TEST(Popover, ClosedWhileItsPageIsStillBeingBuilt) {
    uitest::Screen screen;
    Log log;
    auto a = std::make_shared<LogController>("A", &log);
    screen.show(a);
    auto page = std::make_shared<LogController>("P", &log);
    // Observes the controller without keeping it alive, so expiry later proves that nothing still
    // owns it.
    std::weak_ptr<PopoverController> weak;
    {
        auto popover = PopoverController::create(page);
        weak = popover;
        // The page, while loading, has its opener close the popover and let go of it.
        page->onLoad = [&popover] {
            // Runs inside presentFromRect, and reset() then drops the caller's only reference. The
            // controller must therefore keep itself alive until that call returns, and must not go
            // on to show a panel that was closed meanwhile.
            popover->dismiss(false);
            popover.reset();
        };
        // Animated on purpose: no animation begun here may bring the closed popover back while the
        // driver settles.
        popover->presentFromRect({100, 100, 10, 10}, a->view().get(), ArrowAny, true);
    }
    driver::settle();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(driver::popovers().empty());
    // The test still holds the page, so it can check that its appearance calls were completed and
    // its view taken off the screen.
    EXPECT_EQ(page->appearanceState(), AppearanceState::Disappeared);
    EXPECT_EQ(page->loadedView()->superview(), nullptr);
}

TEST(FormSheet, IsCentredAtThePreferredSizeOverADimmedScreen) {
    uitest::Screen screen;
    Log log;
    auto a = std::make_shared<LogController>("A", &log);
    screen.show(a);
    auto b = std::make_shared<LogController>("B", &log);
    auto nav = std::make_shared<NavigationController>(b);
    nav->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    // Set on the inner page, not on nav: the navigation controller passes its content's wish on
    // and adds its bar.
    b->setPreferredContentSize({550, 650});
    a->presentViewController(nav, false);
    EXPECT_EQ(a->presentedViewController(), nav);
    EXPECT_EQ(nav->presentingViewController(), a.get());
    // The sheet belongs to a, which presented nav; the page inside nav presents nothing.
    EXPECT_EQ(b->presentedViewController(), nullptr);
    // The panel holds the content and the bar; no status area in a panel.
    Rect frame = nav->view()->convertRect(nav->view()->bounds(), nullptr);
    // 650 of content plus 44 of bar make 694, so the panel starts at x = 237 and y = 37.
    EXPECT_EQ(frame, (Rect{(1024 - 550) / 2.0, (768 - 694) / 2.0, 550, 694}));
    EXPECT_EQ(b->topLayoutGuideLength(), look::kNavigationBarHeight);
    nav->dismissViewController(false);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(nav->loadedView()->superview(), nullptr);
}

TEST(ActionSheet, DiffersByIdiomAndDismissalReportsCancel) {
    struct Case {
        Idiom idiom;
        std::vector<std::string> shown;
    };
    for (const Case& c : {Case{Idiom::Phone, {"Remove", "Copy", "Cancel"}}, Case{Idiom::Tablet, {"Remove", "Copy"}}}) {
        SCOPED_TRACE(c.idiom == Idiom::Phone ? "phone" : "tablet");
        uitest::Screen screen(c.idiom);
        Log log;
        auto a = std::make_shared<LogController>("A", &log);
        screen.show(a);
        std::vector<int> clicked;
        // Indices run destructive, others, cancel: Remove is 0, Copy 1, Cancel 2.
        ActionSheet sheet("Diagram", "Cancel", "Remove", {"Copy"});
        sheet.clickedButtonAtIndex = [&](int i) { clicked.push_back(i); };
        EXPECT_EQ(sheet.destructiveButtonIndex(), 0);
        EXPECT_EQ(sheet.cancelButtonIndex(), 2);
        sheet.showFromRect({40, 40, 30, 30}, a->view().get());
        driver::settle();
        auto alert = driver::frontAlert();
        ASSERT_TRUE(alert);
        std::vector<std::string> shown;
        // shownActions() gives indices into actions(). The tablet leaves Cancel out of the shown
        // list, yet it keeps index 2, which is what a tap outside reports.
        for (std::size_t i : alert->shownActions()) shown.push_back(alert->actions()[i].title);
        EXPECT_EQ(shown, c.shown);
        ASSERT_TRUE(driver::tapAlertButton("Copy"));
        // Dismissed without a choice: a tap outside on the tablet, the dimmed area on the phone.
        sheet.showFromRect({40, 40, 30, 30}, a->view().get());
        driver::settle();
        if (c.idiom == Idiom::Tablet) ASSERT_TRUE(driver::tapOutsidePopover());
        else ASSERT_TRUE(driver::tapAt({10, 30}));
        // Copy first, then the dismissal reported as cancel; both idioms give the same numbers
        // although they show different buttons.
        EXPECT_EQ(clicked, (std::vector<int>{1, 2}));
        EXPECT_EQ(driver::frontAlert(), nullptr);
        EXPECT_EQ(a->appearanceState(), AppearanceState::Appeared);
    }
}

TEST(AlertView, NumbersCancelFirstAndAHandlerMayShowTheNext) {
    uitest::Screen screen(Idiom::Phone);
    Log log;
    auto a = std::make_shared<LogController>("A", &log);
    screen.show(a);
    // Declared outside the block because the handler writes to it after the AlertView that carried
    // the handler is gone.
    std::vector<int> clicked;
    {
        AlertView alert("Delete?", "It cannot be undone", "Cancel", {"Delete"});
        alert.clickedButtonAtIndex = [&](int i) {
            clicked.push_back(i);
            // Local to the handler and gone as soon as it returns, so the second alert too must
            // live on without its AlertView.
            AlertView next("Deleted", "", "Ok");
            next.show();
        };
        alert.show();
    }  // the alert outlives the object that showed it
    driver::settle();
    ASSERT_TRUE(driver::tapAlertButton("Delete"));
    // In an alert cancel is 0 and the others follow, unlike an action sheet, where cancel comes
    // last.
    EXPECT_EQ(clicked, (std::vector<int>{1}));
    auto next = driver::frontAlert();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->alertTitle(), "Deleted");
    ASSERT_TRUE(driver::tapAlertButton("Ok"));
    EXPECT_EQ(driver::frontAlert(), nullptr);
}

// Two buttons stand side by side, cancel on the left, while both titles fit their half; a title
// that does not fit puts them one above the other, cancel last, each title whole.
TEST(AlertView, TwoButtonsStackWhenATitleDoesNotFitItsHalf) {
    struct Case {
        const char* other;
        bool sideBySide;
    };
    for (const Case& c : {Case{"Delete", true}, Case{"Quit Without Saving", false}}) {
        SCOPED_TRACE(c.other);
        uitest::Screen screen(Idiom::Phone);
        Log log;
        auto a = std::make_shared<LogController>("A", &log);
        screen.show(a);
        AlertView alert("Changes not saved", "Quitting now loses them.", "Cancel", {c.other});
        alert.show();
        driver::settle();
        auto shown = driver::frontAlert();
        ASSERT_TRUE(shown);
        std::map<std::string, Rect> frames;
        // A std::function, because the walk calls itself for each subview. Frames are taken in
        // window coordinates, so buttons with different parents can be compared.
        std::function<void(const View&)> walk = [&](const View& v) {
            if (!v.accessibilityIdentifier().empty()) frames[v.accessibilityIdentifier()] = v.convertRect(v.bounds(), nullptr);
            for (const auto& sub : v.subviews()) walk(*sub);
        };
        walk(*shown->view());
        // Buttons are found by identifier, which equals their title. Exactly two entries means
        // that no other view in the alert carries one.
        ASSERT_EQ(frames.size(), 2u);
        const Rect cancel = frames["Cancel"], other = frames[c.other];
        if (c.sideBySide) {
            EXPECT_EQ(cancel.y, other.y);
            EXPECT_LT(cancel.x, other.x);
        } else {
            EXPECT_EQ(cancel.x, other.x);
            // A larger y is lower on the screen, so cancel comes last in the stack.
            EXPECT_GT(cancel.y, other.y);
            // The button must hold the measured title with 16 points to spare, so the title is not
            // cut short.
            EXPECT_GE(other.width - 16, gfx::measureText(c.other, look::bodyFont()).width);
        }
        ASSERT_TRUE(driver::tapAlertButton("Cancel"));
    }
}

namespace {

// A view that can copy and (when told) delete, and takes custom "card:".
class Editable : public View {
public:
    using View::View;
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(const std::string& action) const override {
        // "drill:" is refused here, which is how a test sees that the menu leaves out custom items
        // its responder cannot handle.
        return action == kCopyAction || (action == kDeleteAction && deletable) || action == "card:";
    }
    // Only records the action, so a test can tell exactly what the menu ran.
    void performAction(const std::string& action) override { done.push_back(action); }
    bool deletable = false;
    std::vector<std::string> done;
};

}  // namespace

TEST(EditMenu, OffersWhatTheFirstResponderCanDo) {
    uitest::Screen screen;
    Log log;
    auto a = std::make_shared<LogController>("A", &log);
    screen.show(a);
    auto editable = std::make_shared<Editable>(Rect{100, 300, 200, 100});
    a->view()->addSubview(editable);
    ASSERT_TRUE(editable->becomeFirstResponder());
    MenuController& menu = MenuController::shared();
    // The menu is one shared object, so what a test sets on it stays for later users until they
    // replace it.
    menu.setMenuItems({{"Card", "card:"}, {"Drill", "drill:"}});
    menu.setTargetRect({50, 20, 10, 10}, editable.get());
    menu.setMenuVisible(true);
    std::vector<std::string> titles;
    for (auto& item : menu.shownItems()) titles.push_back(item.title);
    // Copy precedes the custom Card. Delete is missing while deletable is false, and Drill because
    // the responder refuses its action.
    EXPECT_EQ(titles, (std::vector<std::string>{"Copy", "Card"}));
    EXPECT_TRUE(menu.isMenuVisible());
    // The target's y of 20 is in the view's own coordinates, and the view starts at 300: 300 + 20
    // = 320.
    EXPECT_LT(menu.menuFrame().maxY(), 320);  // above the target
    editable->deletable = true;
    // Showing the menu while it is already up asks the responder again; the new flag has no effect
    // on the list until then.
    menu.setMenuVisible(true);
    ASSERT_EQ(menu.shownItems().size(), 3u);
    EXPECT_TRUE(menu.choose("Delete"));
    EXPECT_EQ(editable->done, (std::vector<std::string>{kDeleteAction}));
    // A choice runs its action and closes the menu, so the next choose() has nothing to act on and
    // returns false.
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(menu.choose("Drill"));
}

// The menu goes with its view and under another screen; a menu that went runs nothing.
TEST(EditMenu, GoesWithItsViewAndUnderAnotherScreen) {
    uitest::Screen screen;
    Log log;
    auto a = std::make_shared<LogController>("A", &log);
    auto nav = std::make_shared<NavigationController>(a);
    screen.show(nav);
    struct Case {
        const char* what;
        std::function<void(View& editable)> away;
    };
    // The lambdas use nav, screen and log by reference, so the table must not outlive this test's
    // locals.
    const Case cases[] = {
        {"the view leaves the window", [](View& v) { v.removeFromSuperview(); }},
        {"its screen leaves the window", [&](View&) { screen.window->setRootViewController(nullptr); }},
        {"a screen is pushed", [&](View&) { nav->pushViewController(std::make_shared<LogController>("B", &log), false); }},
        {"a screen is presented", [&](View&) { nav->presentViewController(std::make_shared<LogController>("C", &log), false); }},
        {"a popover comes",
         [&](View& v) { PopoverController::create(std::make_shared<LogController>("P", &log))->presentFromRect({10, 10, 5, 5}, &v, ArrowAny, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Repeated in every round, because the second case takes the root controller off the
        // window.
        screen.show(nav);
        auto editable = std::make_shared<Editable>(Rect{100, 300, 200, 100});
        // Makes Delete a choice the menu would really offer; otherwise its refusal further down
        // would prove nothing.
        editable->deletable = true;
        a->view()->addSubview(editable);
        ASSERT_TRUE(editable->becomeFirstResponder());
        MenuController& menu = MenuController::shared();
        menu.setTargetRect({50, 20, 10, 10}, editable.get());
        menu.setMenuVisible(true);
        // Asks about this very view, so a menu left over from an earlier round could not pass.
        ASSERT_TRUE(menu.isMenuVisibleFor(editable.get()));
        c.away(*editable);
        driver::settle();
        EXPECT_FALSE(menu.isMenuVisible());
        EXPECT_FALSE(menu.choose("Delete"));
        // choose() returning false is not enough: the view must not have received the action
        // either.
        EXPECT_TRUE(editable->done.empty());
        // Back to the first screen alone for the next case.
        for (auto& p : driver::popovers()) p->dismiss(false);
        // Together these steps undo whichever case has just run; in a given round most of them
        // find nothing to undo.
        nav->dismissViewController(false);
        nav->popToRootViewController(false);
        // Each round adds a view of its own, so the old one has to leave a's view first.
        editable->removeFromSuperview();
        driver::settle();
    }
}

TEST(TabBar, ATapSelectsTheTaggedItem) {
    uitest::Screen screen;
    Log log;
    auto a = std::make_shared<LogController>("A", &log);
    screen.show(a);
    auto bar = std::make_shared<TabBar>(Rect{0, 768 - 49, 1024, 49});
    bar->setItems({{"Diagrams", {}, 7}, {"Plans", {}, 9}});
    bar->setSelectedItemTag(7);
    std::vector<int> tags;
    // Assigned after tag 7 was selected by code, so tags can hold only what the tap causes.
    bar->didSelectItem = [&](TabBar&, const TabBarItem& item) { tags.push_back(item.tag); };
    a->view()->addSubview(bar);
    // itemRect() is in the bar's coordinates, while tapAt() takes a point in the window.
    ASSERT_TRUE(driver::tapAt(bar->convertRect(bar->itemRect(1), nullptr).center()));
    // The callback hands over the item with its tag, 9, and not its position in the bar, 1.
    EXPECT_EQ(tags, (std::vector<int>{9}));
    EXPECT_EQ(bar->selectedItem()->tag, 9);
}
