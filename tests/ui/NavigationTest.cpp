/*
 * Checks that a navigation controller's stack, its bar and its toolbar stay in step: titles, the
 * way back, bar items, layout guides and the order of appearance callbacks. Tests put the
 * controller on a uitest::Screen, change the stack or tap items through the driver, and call
 * settle() where the bars must catch up before they are read or tapped. The back title test
 * instead builds a bare bar, so that it can choose the width. LogController writes its callbacks
 * into the test's log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Look.h"
#include "tests/ui/ControllerTestSupport.h"

using namespace platform;
using namespace platform::ui;
using uitest::Log;
using uitest::LogController;

TEST(NavigationBar, ShowsTheTopScreenAndItsWayBack) {
    uitest::Screen screen(Idiom::Phone);
    Log log;
    auto a = std::make_shared<LogController>("Diagrams", &log);
    auto b = std::make_shared<LogController>("Inspector", &log);
    auto nav = std::make_shared<NavigationController>(a);
    screen.show(nav);
    int saved = 0;
    b->navigationItem().setRightBarButtonItem(BarButtonItem::system(SystemItem::Done, [&](BarButtonItem&) { ++saved; }));
    // An empty list of left items does not take Back's place: the back item checked below must
    // still appear.
    b->navigationItem().setLeftBarButtonItems({});
    nav->pushViewController(b, false);
    driver::settle();
    NavigationBar& bar = nav->navigationBar();
    EXPECT_EQ(bar.title(), "Inspector");
    ASSERT_TRUE(bar.backItem());
    EXPECT_EQ(bar.backItem()->title(), "Diagrams");
    ASSERT_TRUE(driver::tapBarItem("Done"));
    EXPECT_EQ(saved, 1);
    // A disabled item takes no taps; a title change shows at once.
    bar.rightItems()[0]->setEnabled(false);
    // The tap still reports that it found the item; only the handler is not run.
    ASSERT_TRUE(driver::tapBarItem("Done"));
    EXPECT_EQ(saved, 1);
    b->setTitle("Card");
    EXPECT_EQ(bar.title(), "Card");
    // Layout guides: status area and bar over the screen.
    EXPECT_EQ(b->topLayoutGuideLength(), look::kStatusBarHeight + look::kNavigationBarHeight);
    nav->setNavigationBarHidden(true);
    EXPECT_EQ(b->topLayoutGuideLength(), look::kStatusBarHeight);
    nav->setNavigationBarHidden(false);
    ASSERT_TRUE(driver::tapBackButton());
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(bar.backItem(), nullptr);
}

// The screen below's title and the screen's own never overlap ("Send & Load diagram" once
// covered "Files" in a popover's bar): the own title moves off the centre where that makes
// room, and a back title that still does not fit reads "Back".
TEST(NavigationBar, ALongBackTitleGivesWayToTheTitle) {
    const std::tuple<double, const char*, const char*, const char*> cases[] = {
        {416, "Files", "Send & Load diagram", "Send & Load diagram"},
        {375, "Geographical place", "Locations", "Locations"},
        {375, "Geographical place", "Send & Load diagram", "Back"},
    };
    for (const auto& [width, own, below, shown] : cases) {
        NavigationBar bar({0, 0, width, look::kNavigationBarHeight});
        NavigationItem item;
        bar.show(own, item, std::string(below));
        // The bar is in no window, so the test lays it out itself before reading titles and
        // frames.
        bar.layoutSubviews();
        ASSERT_TRUE(bar.backItem());
        EXPECT_EQ(bar.backItem()->title(), shown) << width << " " << below;
        // What shows of the back button ends before the title begins.
        auto labels = driver::findAll<Label>(&bar);
        // A copy, because a lambda cannot capture a structured binding before C++20.
        const std::string ownTitle = own;
        auto title = std::find_if(labels.begin(), labels.end(), [&](Label* l) { return l->text() == ownTitle; });
        ASSERT_NE(title, labels.end());
        auto back = bar.backItem()->shownView();
        ASSERT_TRUE(back);
        // Both edges are taken in the bar's coordinates; touching counts as no overlap.
        EXPECT_LE(back->convertRect(back->bounds(), &bar).maxX(), (*title)->frame().minX()) << width << " " << below;
    }
}

TEST(NavigationBar, TheEditItemTogglesEditing) {
    uitest::Screen screen;
    Log log;
    auto a = std::make_shared<LogController>("List", &log);
    screen.show(std::make_shared<NavigationController>(a));
    // One item serves both ways: it reads "Edit" at first and "Done" while editing.
    a->navigationItem().setRightBarButtonItem(a->editButtonItem());
    ASSERT_TRUE(driver::tapBarItem("Edit"));
    EXPECT_TRUE(a->isEditing());
    ASSERT_TRUE(driver::tapBarItem("Done"));
    EXPECT_FALSE(a->isEditing());
}

TEST(NavigationStack, ReplacingAndPoppingKeepChildrenInStep) {
    uitest::Screen screen;
    Log log;
    auto a = std::make_shared<LogController>("A", &log);
    auto b = std::make_shared<LogController>("B", &log);
    auto c = std::make_shared<LogController>("C", &log);
    auto nav = std::make_shared<NavigationController>(a);
    screen.show(nav);
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    auto popped = nav->popToRootViewController(false);
    // The popped screens come back in stack order, lowest first, not in the order they would leave
    // one by one.
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{b, c}));
    EXPECT_EQ(nav->childViewControllers().size(), 1u);
    EXPECT_EQ(nav->popViewController(false), nullptr);  // never the root

    // Type card -> inspector: the stack is replaced and the new top appears as in a push.
    log.clear();
    // B was popped above and has no parent, so it can go in again. Both will calls come before
    // either did call, and in each pair the outgoing screen hears first.
    nav->setViewControllers({b}, false);
    EXPECT_EQ(log, (Log{"A willDisappear", "B willAppear", "A didDisappear", "B didAppear"}));
    EXPECT_EQ(a->parentViewController(), nullptr);
    EXPECT_EQ(nav->navigationBar().backItem(), nullptr);
    EXPECT_EQ(b->navigationController(), nav.get());
}

TEST(Toolbar, FlexibleSpacesShareTheRoomLeft) {
    uitest::Screen screen;
    Log log;
    auto a = std::make_shared<LogController>("A", &log);
    auto nav = std::make_shared<NavigationController>(a);
    screen.show(nav);
    auto trash = BarButtonItem::system(SystemItem::Trash);
    auto wide = BarButtonItem::withTitle("Filter");
    wide->setWidth(150);
    auto stop = BarButtonItem::system(SystemItem::Stop);
    a->setToolbarItems({trash, BarButtonItem::flexibleSpace(), wide, BarButtonItem::flexibleSpace(), stop});
    nav->setToolbarHidden(false);
    driver::settle();
    // Gives an item's frame in window coordinates. It needs the view that shows the item, so call
    // it only once the toolbar is shown and settled.
    auto frame = [](const BarButtonItem& item) { return item.shownView()->convertRect(item.shownView()->bounds(), nullptr); };
    EXPECT_EQ(frame(*trash).x, look::kBarEdgeMargin);
    EXPECT_EQ(frame(*stop).maxX(), 1024 - look::kBarEdgeMargin);
    // The two spaces get equal shares, so with buttons of about the same width at the ends the
    // middle item lands at 1024 / 2 = 512; the tolerance of 1 covers small differences.
    EXPECT_NEAR(frame(*wide).midX(), 512, 1);
    EXPECT_EQ(frame(*wide).width, 150);
    EXPECT_EQ(frame(*trash).y, 768 - look::kToolbarHeight);
    EXPECT_EQ(a->bottomLayoutGuideLength(), look::kToolbarHeight);
}
