// The Gantt screen over the run engine's test bed: pane geometry on tablet and phone in both
// orientations, linked scrolling, the names pane's tap zones, the graph's edit frame,
// navigation and focus, the toolbar's enabling and switches, renumbering, and how it looks.
#include "gantt/GanttRows.h"
#include "tests/gantt/GanttTestSupport.h"

#include "core/kivDiagramm.h"
#include "gantt/kivGanttCache.h"
#include "gantt/kivGanttViewController.h"
#include "navigation/kivListOrderController.h"
#include "navigation/kivListOrderView.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/Toolbar.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using gantttest::GanttTest;
using gantttest::kDay;
using gantttest::kPlan;
using gantttest::kReal;
using platform::Point;
using platform::Rect;
using namespace platform::ui;

namespace {

// Fixture for tests that drive the real controller on a simulated device. A test fills the
// inherited diagram first and then calls open(), which reads it into a chart; ui and screen are
// empty until then.
class GanttScreen : public GanttTest {
protected:
    // Counted in seconds, so adding multiples of kDay gives whole-day steps: kMonday + kDay is
    // Tuesday 09:00 UTC.
    static constexpr double kMonday = 1'772'442'000;  // a Monday, 09:00 UTC

    // The simulated device and the clock are set before the controller is created, so its first
    // layout already sees the right bounds and a fixed present of Thursday 09:00 UTC.
    void open(Idiom idiom = Idiom::Tablet, bool portrait = false) {
        ui = std::make_unique<uitest::Screen>(idiom, portrait);
        setNow(kMonday + 3 * kDay);
        screen = kivRootViewController::initWithDiagramm<kivGanttViewController>(diagram);
        ASSERT_TRUE(screen);
        ui->show(screen);
    }
    void TearDown() override {
        // The controller is released before the screen that shows it, and both go before the base
        // fixture's own teardown.
        screen.reset();
        ui.reset();
        GanttTest::TearDown();
    }
    // `count` objects, each with a plan and a real bar a day long, a day apart.
    void rowsOfWork(int count) {
        for (int i = 0; i < count; ++i) {
            auto o = object("Task " + std::to_string(i + 1));
            timing(o, kPlan, kMonday + i * kDay, kMonday + (i + 1) * kDay);
            // The real bar starts one hour after the plan and ends two hours after it, so it lasts
            // 25 hours and its edges never coincide with those of the plan bar. Progress is one
            // half.
            timing(o, kReal, kMonday + i * kDay + 3600, kMonday + (i + 1) * kDay + 7200, 0.5f);
        }
    }
    Toolbar& bar() { return *screen->toolbar(); }

    std::unique_ptr<uitest::Screen> ui;
    std::shared_ptr<kivGanttViewController> screen;
};

// ---- geometry ----

struct GeometryCase {
    Idiom idiom;
    bool portrait;
    int rows;
};

class GanttPaneGeometry : public GanttScreen, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(GanttPaneGeometry, PanesFollowTheTable) {
    const auto c = GetParam();
    rowsOfWork(c.rows);
    open(c.idiom, c.portrait);
    auto& cache = *screen->ganttCache();
    const Rect root = screen->view()->bounds();
    // The expected frames below are built from the toolbar height and the two column widths alone,
    // so the test holds for different device sizes.
    const double t = screen->toolbarHeight(), nw = cache.namesWidth(), fw = cache.fieldWidth();
    EXPECT_GT(t, 0);
    EXPECT_EQ(cache.pageSize().width, root.width);
    // A page height of 0 is how the chart is laid out on screen: it is not cut into pages.
    EXPECT_EQ(cache.pageSize().height, 0);
    EXPECT_EQ(cache.isPortrait(), c.portrait);
    // The comparison is exact because the two columns must share the full width without a gap or
    // an overlap.
    EXPECT_EQ(nw + fw, root.width);
    // The row panes begin under the 42-point header strip. Their height is the chart plus 12
    // points, cut to the room left: 3 rows give 90 + 12 = 102, while 60 rows ask for 1812 and are
    // limited by the screen.
    const double b = t + 42, v = std::min(cache.ganttHeight() + 12, root.height - b);
    EXPECT_EQ(screen->headerView()->frame(), (Rect{0, t, nw, 42}));
    EXPECT_EQ(screen->scaleScrollView()->frame(), (Rect{nw, t, fw, 42}));
    EXPECT_EQ(screen->namesScrollView()->frame(), (Rect{0, b, nw, v}));
    EXPECT_EQ(screen->graphScrollView()->frame(), (Rect{nw, b, fw, v}));
    // The names content is one point narrower than its pane, so there is nothing to scroll
    // sideways. Its height equals that of the graph content, which lets both reach the same
    // vertical offsets.
    EXPECT_EQ(screen->namesScrollView()->contentSize(), (platform::Size{nw - 1, cache.ganttHeight() + 12}));
    EXPECT_EQ(screen->graphScrollView()->contentSize(), (platform::Size{cache.scaleWidth(), cache.ganttHeight() + 12}));
    // The scale shares its content width with the graph, so a horizontal offset that is valid in
    // one is valid in the other.
    EXPECT_EQ(screen->scaleScrollView()->contentSize(), (platform::Size{cache.scaleWidth(), 42}));
    // The cases have either 3 or 60 rows; 40 merely tells the short charts from those that
    // overflow the screen.
    if (c.rows > 40) {
        EXPECT_EQ(screen->graphScrollView()->frame().maxY(), root.height);  // ends at the bottom
    } else {
        EXPECT_EQ(v, c.rows * 30 + 12);  // no taller than the chart
    }
}

INSTANTIATE_TEST_SUITE_P(TabletAndPhone, GanttPaneGeometry,
                         ::testing::Values(GeometryCase{Idiom::Tablet, false, 3}, GeometryCase{Idiom::Tablet, true, 3},
                                           GeometryCase{Idiom::Phone, false, 3}, GeometryCase{Idiom::Phone, true, 3},
                                           GeometryCase{Idiom::Tablet, false, 60}, GeometryCase{Idiom::Tablet, true, 60},
                                           GeometryCase{Idiom::Phone, false, 60}, GeometryCase{Idiom::Phone, true, 60}));

TEST_F(GanttScreen, AnEmptyDiagramHasPanesOnlyTwelvePointsHigh) {
    open();
    EXPECT_EQ(screen->ganttCache()->ganttHeight(), 0);
    // With no rows the height is 0 + 12, the margin that is added below the chart.
    EXPECT_EQ(screen->namesScrollView()->frame().height, 12);
    EXPECT_EQ(screen->graphScrollView()->frame().height, 12);
}

// Landscape to portrait on the phone: the names column keeps its minimum while the field
// shrinks; the panes take the new frames once the rotation is through.
TEST_F(GanttScreen, RotationLaysThePanesOutForTheNewOrientation) {
    // With 60 rows the chart is taller than the screen in portrait, so the expected graph height
    // can be written as the room under the header instead of the chart height.
    rowsOfWork(60);
    open(Idiom::Tablet, false);
    // This reference is used after both rotations, so the controller has to lay out the same cache
    // again and not replace it.
    auto& cache = *screen->ganttCache();
    ViewController::rotateInterface(Orientation::Portrait);
    driver::settle();
    // The bounds are read anew after the turn. If the screen had not become taller than wide, the
    // frames below would merely confirm the old layout, hence the fatal check.
    const Rect root = screen->view()->bounds();
    ASSERT_LT(root.width, root.height);
    EXPECT_TRUE(cache.isPortrait());
    EXPECT_EQ(cache.pageSize().width, root.width);
    const double t = screen->toolbarHeight(), nw = cache.namesWidth();
    EXPECT_EQ(screen->headerView()->frame(), (Rect{0, t, nw, 42}));
    EXPECT_EQ(screen->namesView()->frame().width, nw);
    EXPECT_EQ(screen->graphScrollView()->frame(), (Rect{nw, t + 42, cache.fieldWidth(), root.height - t - 42}));
    ViewController::rotateInterface(Orientation::LandscapeLeft);
    driver::settle();
    EXPECT_FALSE(cache.isPortrait());
    EXPECT_EQ(screen->namesView()->frame().width, cache.namesWidth());
    // The scale pane must reach the right edge again, which shows that the field width was also
    // worked out anew on the way back.
    EXPECT_EQ(screen->scaleScrollView()->frame().maxX(), screen->view()->bounds().width);
}

// ---- scrolling ----

TEST_F(GanttScreen, PanesScrollTogetherWithoutEcho) {
    // 80 rows make 2412 points of content and the phone in portrait is narrow, so the offsets used
    // below lie within the range on both axes.
    rowsOfWork(80);
    open(Idiom::Phone, true);
    auto& names = *screen->namesScrollView();
    auto& graph = *screen->graphScrollView();
    auto& scale = *screen->scaleScrollView();
    // The names pane drives the vertical axis alone and the scale the horizontal one. After the
    // scale moves, the graph must combine both, (120, 300), without losing the earlier y.
    names.setContentOffset(Point{0, 300});
    EXPECT_EQ(graph.contentOffset(), (Point{0, 300}));
    scale.setContentOffset(Point{120, 0});
    EXPECT_EQ(graph.contentOffset(), (Point{120, 300}));
    EXPECT_EQ(names.contentOffset(), (Point{0, 300}));
    // The graph drives both followers at once, x to the scale and y to the names. The last check
    // on the graph itself catches a follower that writes its own offset, with 0 on the other axis,
    // back into it.
    graph.setContentOffset(Point{60, 450});
    EXPECT_EQ(scale.contentOffset(), (Point{60, 0}));
    EXPECT_EQ(names.contentOffset(), (Point{0, 450}));
    EXPECT_EQ(graph.contentOffset(), (Point{60, 450}));
    // Adding headerOffset() to a chart y gives a y in the controller's view: with 450 points
    // scrolled away, chart y 450 lands on the top edge of the names pane.
    EXPECT_EQ(screen->headerOffset(), names.frame().y - 450);
    // A negative offset is raised to 0 and the others follow 0.
    graph.setContentOffset(Point{-40, -90});
    EXPECT_EQ(graph.contentOffset(), (Point{0, 0}));
    EXPECT_EQ(names.contentOffset(), (Point{0, 0}));
    EXPECT_EQ(scale.contentOffset(), (Point{0, 0}));
    // The wheel and a drag are scrolls like any other.
    ASSERT_TRUE(driver::scrollWheel(names, 200));
    // Agreement and direction are what count here, not an exact distance.
    EXPECT_EQ(graph.contentOffset().y, names.contentOffset().y);
    EXPECT_GT(names.contentOffset().y, 0);
    ASSERT_TRUE(driver::drag(graph, -150));
    driver::settle();
    EXPECT_EQ(names.contentOffset().y, graph.contentOffset().y);
}

// ---- names pane and edit frame ----

TEST_F(GanttScreen, NamesPaneTapZones) {
    auto plain = object("Plain");
    auto folder = object("Folder");
    auto inner = drillDown(folder);
    object("Inside", runtest::kProcessType, inner);
    timing(plain, kPlan, kMonday, kMonday + kDay);
    open();
    auto& cache = *screen->ganttCache();
    // Rows are 30 points high, so y 5 falls in the first row and y 35 in the second. Across, x 12
    // is still margin and x 13 already belongs to the expander.
    auto& names = *screen->namesView();
    // An entry of rows() is the name, a colon and the nesting level, with a plus sign when the row
    // is expanded in place.
    ASSERT_EQ(rows(cache), (std::vector<std::string>{"Plain:0", "Folder:0"}));
    // The margin does nothing; the expander of an object without drill-down does nothing.
    names.tapAt(Point{12, 5});
    names.tapAt(Point{13, 5});
    EXPECT_EQ(rows(cache).size(), 2u);
    EXPECT_FALSE(screen->focusItem());
    // The list-number box focuses the row.
    names.tapAt(Point{12 + 40, 5});
    EXPECT_EQ(screen->focusItem(), cache.itemOfObject(plain));
    // The name of a collapsed drill-down shows the drill-down diagram.
    names.tapAt(Point{200, 35});
    EXPECT_EQ(screen->diagramm(), inner);
    // Inside is listed at level 0 because it now belongs to the shown diagram itself; expanded in
    // place further down, the same object has level 1.
    EXPECT_EQ(rows(cache), (std::vector<std::string>{"Inside:0"}));
    // Going back up must leave Folder collapsed, since the next tap on its expander is expected to
    // open it.
    screen->rollUp();
    EXPECT_EQ(screen->diagramm(), diagram);
    // Its expander opens it in place; the name of the plain row focuses it for the tip.
    names.tapAt(Point{20, 35});
    EXPECT_EQ(rows(cache), (std::vector<std::string>{"Plain:0", "Folder:0+", "Inside:1"}));
    names.tapAt(Point{200, 5});
    EXPECT_EQ(screen->focusItem(), cache.itemOfObject(plain));
    EXPECT_EQ(screen->diagramm(), diagram);
}

TEST_F(GanttScreen, EditFrameHitsTenPointsAroundABar) {
    auto both = object("Both"), onlyReal = object("Real");
    timing(both, kPlan, kMonday + kDay, kMonday + 2 * kDay);
    timing(both, kReal, kMonday + kDay, kMonday + 3 * kDay);
    timing(onlyReal, kReal, kMonday + kDay, kMonday + 2 * kDay);
    open();
    auto& cache = *screen->ganttCache();
    auto& frame = *screen->graphView()->editFrame();
    // Both bars of the first row start at this x, so a single probe tests the left tolerance for
    // the plan and the real bar together.
    const double xs = cache.datePosition(kMonday + kDay);
    frame.setPoint(Point{xs - 10, 15});
    EXPECT_TRUE(frame.isShown());
    // The brackets reach 10 points past their bar on both sides, hence the 20 added to the width.
    // In the 30-point row the plan bracket takes y 0 to 10 and the real one 20 to 30.
    EXPECT_EQ(frame.topRect(), (Rect{xs - 10, 0, cache.datePosition(kMonday + 2 * kDay) - xs + 20, 10}));
    EXPECT_EQ(frame.bottomRect(), (Rect{xs - 10, 20, cache.datePosition(kMonday + 3 * kDay) - xs + 20, 10}));
    // The frame view sticks out 5 points above and below the row: 30 + 2 * 5 = 40, starting at -5.
    EXPECT_EQ(frame.frame().y, -5);
    EXPECT_EQ(frame.frame().height, 40);
    // One point further left is outside the tolerance, and the frame that was showing has to
    // disappear.
    frame.setPoint(Point{xs - 11, 15});
    EXPECT_FALSE(frame.isShown());
    // Only a real bar: the upper bracket repeats its width at the row's top.
    frame.setPoint(Point{xs, 45});
    ASSERT_TRUE(frame.isShown());
    EXPECT_EQ(frame.topRect().x, frame.bottomRect().x);
    EXPECT_EQ(frame.topRect().width, frame.bottomRect().width);
    EXPECT_EQ(frame.topRect().y, 30);
    EXPECT_EQ(frame.bottomRect().y, 50);
    // A shown frame follows a row; a hidden one stays hidden.
    screen->graphView()->updateFrameFor(cache.itemOfObject(both));
    EXPECT_EQ(frame.topRect().y, 0);
    frame.hideFrame();
    screen->graphView()->updateFrameFor(cache.itemOfObject(onlyReal));
    EXPECT_FALSE(frame.isShown());
}

TEST_F(GanttScreen, LiftingOnACollapsedDrillDownsBarExpandsIt) {
    auto folder = object("Folder");
    object("Inside", runtest::kProcessType, drillDown(folder));
    timing(folder, kReal, kMonday, kMonday + kDay);
    open();
    auto& cache = *screen->ganttCache();
    // The true makes this the end of the touch and not a move. The point lies 5 points into the
    // bar and in the lower band of the row, where the real bar is.
    screen->graphView()->editFrame()->setPoint(Point{cache.datePosition(kMonday) + 5, 25}, true, nullptr);
    EXPECT_EQ(rows(cache), (std::vector<std::string>{"Folder:0+", "Inside:1"}));
    // The lift is used up by expanding the row, so no edit frame stays behind over it.
    EXPECT_FALSE(screen->graphView()->editFrame()->isShown());
}

// ---- refresh and navigation ----

TEST_F(GanttScreen, RefreshKeepsTheFocusWhileItsRowExists) {
    rowsOfWork(3);
    open();
    auto& cache = *screen->ganttCache();
    // The test keeps the object and not its row item, because a refresh may build new items; the
    // focus is compared through obj() for the same reason.
    auto second = cache.ganttItems()[1]->obj();
    screen->focusToObject(second);
    ASSERT_TRUE(screen->focusItem());
    screen->updateDiagrammView(true);
    ASSERT_TRUE(screen->focusItem());
    EXPECT_EQ(screen->focusItem()->obj(), second);
    // The object is removed behind the screen's back, and the following update has to notice that
    // the focused row is gone and clear the focus.
    diagram->removeObject(second);
    screen->updateDiagrammView(true);
    EXPECT_FALSE(screen->focusItem());
    EXPECT_EQ(cache.ganttItems().size(), 2u);
}

TEST_F(GanttScreen, ShowingAnotherDiagramAndRollingUp) {
    auto folder = object("Folder");
    auto inner = drillDown(folder);
    object("Inside", runtest::kProcessType, inner);
    open();
    // A null diagram is ignored and the current one stays on show.
    screen->showThisDiagramm(nullptr);
    EXPECT_EQ(screen->diagramm(), diagram);
    // Given an object, the screen goes to the diagram that holds it and focuses its row there.
    screen->showDiagrammFor(inner->kivObjects().front());
    EXPECT_EQ(screen->diagramm(), inner);
    ASSERT_TRUE(screen->focusItem());
    EXPECT_EQ(screen->focusItem()->obj()->name(), std::optional<std::string>("Inside"));
    screen->rollUp();
    EXPECT_EQ(screen->diagramm(), diagram);
    EXPECT_EQ(rows(*screen->ganttCache()), (std::vector<std::string>{"Folder:0"}));
    // At the top nothing is above.
    screen->rollUp();
    EXPECT_EQ(screen->diagramm(), diagram);
}

TEST_F(GanttScreen, LeavingRestoresTheTimingModeFoundAtCreation) {
    // The timing mode is static state of kivObject and is shared beyond this screen. It has to be
    // set before open(), because the controller remembers the value it finds at creation and puts
    // it back on leaving.
    kivObject::setTimingMode(0);
    open();
    kivObject::setTimingMode(1);  // as a plan bar's card sets it
    screen->setRootViewTo(RootViewTypeDiagram);
    EXPECT_EQ(kivObject::timingMode(), 0);
}

// ---- toolbar ----

TEST_F(GanttScreen, ToolbarItemsAndEnabling) {
    struct Case {
        Idiom idiom;
        size_t count;
    };
    // The tablet has two items more than the phone, so items near the end are addressed from the
    // end: count - 4 is index 8 on the tablet and 6 on the phone.
    for (const Case c : {Case{Idiom::Tablet, 12}, Case{Idiom::Phone, 10}}) {
        open(c.idiom);
        const auto& items = bar().items();
        ASSERT_EQ(items.size(), c.count);
        EXPECT_TRUE(items[0]->isEnabled()) << "roll-up away from the root diagram";
        EXPECT_TRUE(items[c.count - 4]->isEnabled());
        diagram->setIsHiddenOrLocked(true);
        // setupToolbar() is called after the lock changes so that the items take on the new state.
        screen->setupToolbar();
        EXPECT_FALSE(items[c.count - 4]->isEnabled());
        if (c.idiom == Idiom::Tablet) {
            EXPECT_FALSE(items[c.count - 6]->isEnabled());
        }
        // Both passes share one diagram, so it is unlocked again before the next device opens it.
        diagram->setIsHiddenOrLocked(false);
        screen->setupToolbar();
        EXPECT_TRUE(items[c.count - 4]->isEnabled());
        if (c.idiom == Idiom::Tablet) {
            EXPECT_TRUE(items[c.count - 6]->isEnabled());
        }
        // The popover anchors are counted from the front and have the same index on both devices.
        EXPECT_EQ(screen->itemForPopover(), items[2]);
        EXPECT_EQ(screen->itemForRollUpPopover(), items[0]);
        screen.reset();
        ui.reset();
    }
}

TEST_F(GanttScreen, TimingSwitchesRebuildTheChart) {
    auto planOnly = object("Plan only"), realOnly = object("Real only");
    timing(planOnly, kPlan, kMonday, kMonday + kDay);
    timing(realOnly, kReal, kMonday, kMonday + kDay);
    open();
    auto& cache = *screen->ganttCache();
    ASSERT_EQ(rows(cache).size(), 2u);
    // Items 10 and 11 are the last two of the tablet's twelve: the plan switch and the real
    // switch.
    ASSERT_TRUE(driver::tapBarItem(*bar().items()[10]));
    EXPECT_FALSE(cache.isPlanTimingOn());
    // Switching plan timing off takes the plan bar from its object, while the object with a real
    // bar keeps it.
    EXPECT_EQ(ganttTimingModesFor(*planOnly, cache).planMode, 0);
    EXPECT_EQ(ganttTimingModesFor(*realOnly, cache).realMode, 1);
    // Both off is allowed; each tap turns its kind back on.
    ASSERT_TRUE(driver::tapBarItem(*bar().items()[11]));
    EXPECT_FALSE(cache.isRealTimingOn());
    screen->planTimingSwitch();
    screen->realTimingSwitch();
    EXPECT_TRUE(cache.isPlanTimingOn());
    EXPECT_TRUE(cache.isRealTimingOn());
    EXPECT_EQ(ganttTimingModesFor(*planOnly, cache).planMode, 1);
}

TEST_F(GanttScreen, RenumberingOnlyThisDiagramOrNested) {
    auto a = object("A"), b = object("B");
    // The link decides the numbering: A comes before B, so they get 1 and 2.
    link(a, b);
    auto inner = drillDown(b);
    auto x = object("X", runtest::kProcessType, inner);
    open();
    // The answers are passed in directly, without the sheet: 0 renumbers this diagram, 1 includes
    // nested ones, 2 cancels. Order number 0 means that no number has been given yet.
    screen->resetListOrdersAnswer(2);  // cancel
    EXPECT_EQ(a->listOrder(), 0);
    screen->resetListOrdersAnswer(0);
    EXPECT_EQ(a->listOrder(), 1);
    EXPECT_EQ(b->listOrder(), 2);
    EXPECT_EQ(x->listOrder(), 0);
    screen->resetListOrdersAnswer(1);
    // The count starts again inside the nested diagram, so X gets 1 and does not continue with 3.
    EXPECT_EQ(x->listOrder(), 1);
    // The button asks first.
    screen->resetListOrders();
    driver::settle();
    auto sheet = driver::frontAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->alertTitle(), "Reset order numbers for...");
}

TEST_F(GanttScreen, TheListNumberPickers) {
    auto a = object("A"), b = object("B"), c = object("C");
    a->setListOrderDirect(1);
    b->setListOrderDirect(2);
    c->setListOrderDirect(3);
    // The sorted list is cleared after the numbers were set directly, so that the order of the
    // rows is taken from them.
    diagram->setSortedObjects(std::nullopt);
    open(Idiom::Tablet);
    auto item = screen->ganttCache()->itemOfObject(c);
    ASSERT_TRUE(item);
    screen->openListOrderForItem(item);
    driver::settle();
    ASSERT_TRUE(screen->presentPopover());
    auto picker = std::dynamic_pointer_cast<kivListOrderController>(screen->presentPopover()->contentViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(screen->object(), c);
    // Three objects give four wheel rows, 0 to 3, and the row index is the order number itself: C
    // has number 3 and row 3 is selected.
    ASSERT_EQ(picker->listOrderPicker()->numberOfRows(0), 4);
    EXPECT_EQ(picker->listOrderPicker()->selectedRow(0), 3);
    ASSERT_TRUE(driver::selectPickerRow(*picker->listOrderPicker(), 1, 0));
    // C takes number 1 and the two others move down by one, A from 1 to 2 and B from 2 to 3, so no
    // number is used twice.
    EXPECT_EQ((std::vector<int64_t>{a->listOrder(), b->listOrder(), c->listOrder()}), (std::vector<int64_t>{2, 3, 1}));
    // The rows follow at once.
    EXPECT_EQ(screen->ganttCache()->positionOfObject(c), 0);
    screen->dismissListOrder();
    EXPECT_FALSE(screen->presentPopover());

    open(Idiom::Phone, true);
    // The second open() made a new controller with a new cache, so the item is looked up again. A
    // has number 2 by now.
    item = screen->ganttCache()->itemOfObject(a);
    screen->openListOrderForItem(item);
    driver::settle();
    auto overlay = screen->listOrderView();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->frame(), screen->view()->bounds());
    ASSERT_TRUE(overlay->arrowTop());
    // The arrow is placed in view coordinates: the row's top in the chart plus headerOffset().
    EXPECT_EQ(*overlay->arrowTop(), screen->ganttCache()->topOfItem(item) + screen->headerOffset());
    uitest::compareWithReference("gantt-list-order-phone.png");
    // A touch beside the wheel closes the overlay.
    ASSERT_TRUE(driver::tapAt({10, screen->view()->bounds().height - 10}));
    driver::settle();
    EXPECT_FALSE(screen->listOrderView());
    // The local pointer keeps the overlay alive, which allows a check that it has left the view
    // tree as well as the controller.
    EXPECT_EQ(overlay->superview(), nullptr);
}

// ---- how it looks ----

TEST_F(GanttScreen, LooksRightOnTablet) {
    // The fixed clock in open() and the fixed bar dates keep the picture the same from run to run.
    rowsOfWork(6);
    open(Idiom::Tablet, false);
    uitest::compareWithReference("gantt-tablet.png");
}

TEST_F(GanttScreen, LooksRightOnPhone) {
    rowsOfWork(6);
    open(Idiom::Phone, true);
    uitest::compareWithReference("gantt-phone.png");
}

}  // namespace
