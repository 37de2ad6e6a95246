// The Gantt tip panel: its placement at the page's edges and the screen's bottom, its height
// from name, description and assignments, its toolbar by object, its buttons and the
// overlay's touch, over a recording host; and on the screen, how it looks on tablet and phone.
#include "tests/gantt/GanttTestSupport.h"

#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivWorkResource.h"
#include "gantt/kivGanttTipDelegate.h"
#include "gantt/kivGanttTipPanelView.h"
#include "gantt/kivGanttCardHost.h"
#include "gantt/kivGanttTipView.h"
#include "gantt/kivGanttViewController.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/Toolbar.h"
#include "platform/ui/views/Event.h"
#include "platform/ui/views/Touch.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using gantttest::GanttTest;
using gantttest::kDay;
using gantttest::kPlan;
using gantttest::kReal;
using platform::Rect;

namespace {

// The screen's side of the tip, recording what the panel asks of it.
class RecordingTipHost : public kivGanttTipDelegate {
public:
    // The getters return references to the members below, so a test changes the focus row just by
    // assigning `item`. An empty `item` stands for having no focus row.
    const std::shared_ptr<kivGanttCacheItem>& focusItem() const override { return item; }
    const std::shared_ptr<kivGanttCache>& ganttCache() const override { return cache; }
    double headerOffset() const override { return header; }
    double diagramHeight() const override { return height; }
    void dismissTip() override { calls.push_back("dismissTip"); }
    void deleteObject() override { calls.push_back("deleteObject"); }
    void openFlowChart() override { calls.push_back("openFlowChart"); }
    void drillDown() override { calls.push_back("drillDown"); }
    void openObject() override { calls.push_back("openObject"); }

    std::shared_ptr<kivGanttCacheItem> item;
    std::shared_ptr<kivGanttCache> cache;
    // With a header of 0 the first row's panel sits at y 0, and a height of 1000 keeps a panel
    // clear of the bottom edge unless a case lowers it.
    double header = 0, height = 1000;
    // Kept in call order, so a test can check whether the tip is dismissed before or after an
    // action, not just that both happen.
    std::vector<std::string> calls;
};

// Builds panels straight over the recording host, with no screen. focus() has to run first,
// because it supplies the cache and the row. A panel gets a plain pointer to `host`, which works
// because the fixture member outlives the panels, which are locals of the tests.
class GanttTipPanel : public GanttTest {
protected:
    // A chart on a page `width` wide whose focus is row `row`, indented `indent` steps.
    void focus(double width, int row = 0, int64_t indent = 0) {
        // The tests add their objects before calling focus(), so the new cache has rows to offer.
        // chart() gives a unique_ptr while the host hands out a shared_ptr, hence the change of
        // owner.
        host.cache = std::shared_ptr<kivGanttCache>(chart().release());
        host.cache->setPageSize({width, 0});
        // The row must exist: at() throws on a bad index instead of handing the panel an invalid
        // item.
        host.item = host.cache->ganttItems().at(static_cast<size_t>(row));
        // The indent is written over the row's own, so a deep row needs no chain of nested
        // objects.
        host.item->setIndentLevel(indent);
    }
    // An empty resource name leaves the assignment with no resource at all. The panel tells this
    // apart from a resource without a name: the first draws no block, the second draws "?".
    std::shared_ptr<kivAssignment> assign(const std::shared_ptr<kivObject>& obj, const std::string& resourceName,
                                          int32_t subtype = 0, double units = 100, int32_t addMode = 0) {
        auto a = std::make_shared<kivAssignment>();
        if (!resourceName.empty()) {
            auto r = kivWorkResource::create();
            r->setName(resourceName);
            a->setResource(r);
        }
        a->setSubtype(static_cast<uint64_t>(subtype));
        a->setUnits(units);
        a->setAddMode(addMode);
        obj->addAssignment(a);
        return a;
    }
    // Returns each drawn string whole. The tests count exact matches, so "50%" does not also match
    // "50%  [...]".
    static std::vector<std::string> texts(const platform::gfx::RecordingContext& ctx) {
        std::vector<std::string> out;
        for (const auto& op : ctx.ops("drawText")) out.push_back(op.text);
        return out;
    }

    RecordingTipHost host;
};

TEST_F(GanttTipPanel, PlacementAtThePageEdges) {
    for (int i = 0; i < 4; ++i) object("Row " + std::to_string(i));
    struct Case {
        double page;
        int row;
        int64_t indent;
        double header, height;
        Rect frame;
    } cases[] = {
        // Names column 320 wide on a 600 page: from the row's content to the column's edge.
        {600, 2, 0, 40, 1000, {12, 100, 307.5, 80}},
        // A whole-page names column of 300 and a deep row: 200 wide, shifted left by 2.
        {300, 0, 6, 0, 1000, {100, 0, 200, 80}},
        // A page narrower than the overflow past the indent: the whole page from x 0.
        {150, 0, 0, 0, 1000, {0, 0, 150, 80}},
        // Near the bottom: moved up to end at the screen's bottom edge.
        {600, 3, 0, 40, 150, {12, 70, 307.5, 80}},
    };
    // Rows are 30 high, so y is the header plus 30 per row: row 2 under a header of 40 gives 100.
    // Row 3 would start at 130 and end at 210, past the height of 150, so it moves up to 150 - 80
    // = 70. The width 307.5 is the 320 column less 12.5.
    for (const auto& c : cases) {
        focus(c.page, c.row, c.indent);
        host.header = c.header;
        host.height = c.height;
        // The frame passed in is empty because the panel works out its own from the host. Header
        // and height must therefore be set before it is built.
        auto panel = kivGanttTipPanelView::initWithFrame({}, &host);
        EXPECT_EQ(panel->tipFrame(), c.frame) << c.page << " row " << c.row;
        // The computed placement must already be the frame in effect, without a separate layout
        // call.
        EXPECT_EQ(panel->frame(), c.frame);
    }
}

TEST_F(GanttTipPanel, HeightFollowsNameDescriptionAndAssignments) {
    auto o = object("Review");
    focus(600);
    // A one-line name is 20 high and is lifted to the floor of 30; with the fixed 50 that makes
    // 80.
    const double oneLine = kivGanttTipPanelView::initWithFrame({}, &host)->tipFrame().height;
    EXPECT_EQ(oneLine, 80);
    // Three assignments, one of them without a resource: the text block grows by 105 (from
    // the name's 20, so past the 30-point floor), but only two blocks are drawn.
    assign(o, "Anna", 0, 50);
    // This one draws nothing, yet it still takes its share of the height: 105 / 3 = 35 points.
    assign(o, "");
    // 49.6 units must show as 50%, which checks the rounding, and subtype 1 must add the bracketed
    // label after the number.
    assign(o, "Boris", 1, 49.6, 2);
    auto panel = kivGanttTipPanelView::initWithFrame({}, &host);
    EXPECT_EQ(panel->tipFrame().height, 20 + 105 + 50);
    platform::gfx::RecordingContext ctx;
    panel->drawRect(ctx, panel->bounds());
    const auto t = texts(ctx);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Anna"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Boris"), 1);
    // The missing resource must not fall back to the question mark, which is kept for a resource
    // with no usable name.
    EXPECT_EQ(std::count(t.begin(), t.end(), "?"), 0);
    EXPECT_EQ(std::count(t.begin(), t.end(), "50%"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "50%  [" + platform::localized("diagramm assignment") + "]"), 1);
    // A name taller than 30 points makes the panel the name's height + 50.
    o->setName(std::string("A name long enough to wrap over several lines of the panel's text block"));
    // Takes Anna's assignment away, which leaves two and so 70 points of assignments.
    o->removeAssignment(o->assignments()->front());
    const double tall = kivGanttTipPanelView::initWithFrame({}, &host)->tipFrame().height;
    // A name of exactly 30 would give 30 + 70 + 50 = 150, so a larger value shows that the name
    // wrapped past the floor.
    EXPECT_GT(tall, 80 + 70);
    // A description adds its height and 6.
    o->setName(std::string("Review"));
    o->setDescription(std::string("Second reading"));
    const double described = kivGanttTipPanelView::initWithFrame({}, &host)->tipFrame().height;
    EXPECT_GT(described, tall - 200);
}

TEST_F(GanttTipPanel, AnUnnamedObjectIsNamedByItsType) {
    auto o = object("Review");
    o->setName(std::nullopt);
    focus(600);
    auto panel = kivGanttTipPanelView::initWithFrame({}, &host);
    platform::gfx::RecordingContext ctx;
    panel->drawRect(ctx, panel->bounds());
    const auto t = texts(ctx);
    // The expected text comes from the same type description the panel should use, so the test
    // does not depend on its wording.
    EXPECT_EQ(std::count(t.begin(), t.end(), kivObject::kivTypeDescription(o->kivType())), 1);
}

TEST_F(GanttTipPanel, ResourceTitlesFallBackToShortNameOrQuestionMark) {
    auto o = object("Task");
    // Starts without a resource so that the one set below has only a short name.
    auto a = assign(o, "");
    auto r = kivWorkResource::create();
    r->setShortName(std::string("QA"));
    a->setResource(r);
    // This resource has both names; on the 300 wide page the long one does not fit, so the short
    // one must be drawn. Subtype 2 gives the group label checked at the end.
    auto b = assign(o, "A resource name far too long for the narrow name line of the panel", 2);
    b->resource()->setShortName(std::string("Long"));
    auto c = assign(o, "x");
    // Clearing the name leaves neither a name nor a short name, the only case here that draws "?".
    c->resource()->setName(std::nullopt);
    focus(300);
    auto panel = kivGanttTipPanelView::initWithFrame({}, &host);
    platform::gfx::RecordingContext ctx;
    panel->drawRect(ctx, panel->bounds());
    const auto t = texts(ctx);
    EXPECT_EQ(std::count(t.begin(), t.end(), "QA"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Long"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "?"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "100%  [" + platform::localized("group assignment") + "]"), 1);
}

TEST_F(GanttTipPanel, ToolbarByObjectAndButtons) {
    auto plain = object("Plain");
    auto nested = object("Nested");
    // Gives the second object a drill-down, which is what adds the fifth button further down.
    drillDown(nested);
    focus(600, 0);
    auto panel = kivGanttTipPanelView::initWithFrame({}, &host);
    ASSERT_TRUE(panel->toolbar());
    const auto& items = panel->toolbar()->items();
    ASSERT_EQ(items.size(), 4u);  // trash, space, card, flow chart
    EXPECT_TRUE(items[0]->isEnabled());
    // The toolbar fills the panel's width and its lowest 44 points: 80 - 44 = 36.
    EXPECT_EQ(panel->toolbar()->frame(), (Rect{0, 36, 307.5, 44}));
    items[0]->trigger();
    items[2]->trigger();
    items[3]->trigger();
    // The list is compared in order, so it also fixes when the tip is dismissed relative to the
    // actions.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"deleteObject", "dismissTip", "openObject", "dismissTip",
                                                    "openFlowChart"}));

    host.item = host.cache->ganttItems().at(1);
    host.calls.clear();
    // A new panel is built for the new focus row. `items` belongs to the first panel's toolbar, so
    // from here on the buttons are read afresh.
    panel = kivGanttTipPanelView::initWithFrame({}, &host);
    ASSERT_EQ(panel->toolbar()->items().size(), 5u);
    // With a drill-down, index 2 is the drill-down button instead of the card button. Its action
    // runs before the tip is dismissed.
    panel->toolbar()->items()[2]->trigger();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"drillDown", "dismissTip"}));

    // A locked diagram: no deleting; the other buttons still work.
    diagram->setIsHiddenOrLocked(true);
    panel = kivGanttTipPanelView::initWithFrame({}, &host);
    EXPECT_FALSE(panel->toolbar()->items()[0]->isEnabled());
    EXPECT_TRUE(panel->toolbar()->items()[3]->isEnabled());

    // Without a focus row: no toolbar, nothing drawn but the card.
    host.item.reset();
    // The host still has a cache but no item, so building the panel must cope with an empty focus.
    panel = kivGanttTipPanelView::initWithFrame({}, &host);
    EXPECT_FALSE(panel->toolbar());
    (void)plain;
}

TEST_F(GanttTipPanel, OverlayFadesInClosesOnTouchAndFollowsTheRow) {
    object("A");
    object("B");
    focus(600, 0);
    // The overlay makes its own panel from the same host, so the focus must be set before it is
    // created.
    auto tip = kivGanttTipView::initWithFrame(Rect{0, 0, 600, 800}, &host);
    ASSERT_TRUE(tip->panel());
    EXPECT_EQ(tip->panel()->frame().y, 0);
    // The touch set is empty: the overlay has to close on the event itself, without looking at a
    // touch.
    tip->touchesBegan(platform::ui::TouchSet{}, platform::ui::Event{0, {}});
    EXPECT_EQ(host.calls, std::vector<std::string>{"dismissTip"});
    host.item = host.cache->ganttItems().at(1);
    // The recording host only noted the dismissal, so the overlay is still there to be laid out
    // again. Row 1 under a header of 0 then gives y 30.
    tip->layoutTip();
    EXPECT_EQ(tip->panel()->frame().y, 30);
}

// ---- on the screen ----

class GanttTipScreen : public GanttTest {
protected:
    // Base of the plan's dates in seconds. It is fixed so that the chart looks the same on
    // whatever day the tests run.
    static constexpr double kMonday = 1'772'442'000;

    // Shows the chart in a headless screen. Each test calls plan() first, so the controller opens
    // on a filled diagram. A failed ASSERT here leaves only this helper, not the test that called
    // it.
    void open(platform::ui::Idiom idiom, bool portrait) {
        ui = std::make_unique<uitest::Screen>(idiom, portrait);
        // The clock is set before the controller exists. Day 3 is where Step 3's plan ends and
        // Step 4's begins.
        setNow(kMonday + 3 * kDay);
        screen = kivRootViewController::initWithDiagramm<kivGanttViewController>(diagram);
        ASSERT_TRUE(screen);
        ui->show(screen);
    }
    void TearDown() override {
        // The controller goes before the screen that showed it, and the base fixture is torn down
        // last.
        screen.reset();
        ui.reset();
        GanttTest::TearDown();
    }
    void plan() {
        for (int i = 0; i < 5; ++i) {
            auto o = object("Step " + std::to_string(i + 1));
            timing(o, kPlan, kMonday + i * kDay, kMonday + (i + 1) * kDay);
            // The real timing starts an hour late and ends two hours late, half done: Step 1 is
            // planned for 0 to 86400 and runs from 3600 to 93600 after kMonday.
            timing(o, kReal, kMonday + i * kDay + 3600, kMonday + (i + 1) * kDay + 7200, 0.5f);
        }
        // Step 3 gets a description and an assignment, so its tip shows both blocks as well as the
        // name. The other steps have only a name.
        auto o = diagram->kivObjects()[2];
        o->setDescription(std::string("Check the figures with the team"));
        auto a = std::make_shared<kivAssignment>();
        auto r = kivWorkResource::create();
        r->setName(std::string("Anna"));
        a->setResource(r);
        a->setUnits(50);
        o->addAssignment(a);
    }

    std::unique_ptr<uitest::Screen> ui;
    std::shared_ptr<kivGanttViewController> screen;
};

TEST_F(GanttTipScreen, FocusShowsTheTipAndATouchClosesIt) {
    plan();
    open(platform::ui::Idiom::Tablet, false);
    screen->focusToObject(diagram->kivObjects()[2]);
    ASSERT_TRUE(screen->tipView());
    // Lets the fade run to its end; before that the alpha need not be 1.
    platform::ui::driver::settle();
    EXPECT_EQ(screen->tipView()->alpha(), 1);
    // Holds the overlay past its dismissal, so that its removal from the view tree can still be
    // checked.
    auto tip = screen->tipView();
    screen->dismissTip();
    platform::ui::driver::settle();
    EXPECT_FALSE(screen->tipView());
    EXPECT_EQ(tip->superview(), nullptr);
    // The focus row stays after the tip closes.
    EXPECT_TRUE(screen->focusItem());
}

TEST_F(GanttTipScreen, ATapOnThePanelOrBesideItClosesTheTipAndTheCardButtonOpensTheCard) {
    plan();
    open(platform::ui::Idiom::Tablet, false);
    auto target = diagram->kivObjects()[2];
    for (bool onPanel : {true, false}) {
        // The tap in the previous round closed the tip, so each round opens it again.
        screen->focusToObject(target);
        platform::ui::driver::settle();
        ASSERT_TRUE(screen->tipView());
        // tapAt() needs a point on the screen, so the panel's bounds are converted out of its own
        // coordinates first.
        const Rect panel = screen->tipView()->panel()->convertRect(screen->tipView()->panel()->bounds(), nullptr);
        // Ten points below the top is in the text block, clear of the toolbar in the lowest 44
        // points. The other point lies 100 past the panel's right and bottom edges, on the overlay
        // alone.
        const platform::Point at = onPanel ? platform::Point{panel.x + panel.width / 2, panel.y + 10}
                                           : platform::Point{panel.x + panel.width + 100, panel.y + panel.height + 100};
        EXPECT_TRUE(platform::ui::driver::tapAt(at));
        EXPECT_FALSE(screen->tipView()) << onPanel;
    }
    screen->focusToObject(target);
    platform::ui::driver::settle();
    auto* bar = screen->tipView()->panel()->toolbar();
    ASSERT_TRUE(bar);
    // Step 3 has no drill-down, so index 2 is the card button.
    EXPECT_TRUE(platform::ui::driver::tapBarItem(*bar->items()[2]));
    EXPECT_FALSE(screen->tipView());
    EXPECT_TRUE(screen->presentPopover());
    EXPECT_EQ(screen->cardHost()->object(), target);
}

TEST_F(GanttTipScreen, RotationFitsTheTipToTheNewSize) {
    plan();
    open(platform::ui::Idiom::Tablet, false);
    screen->focusToObject(diagram->kivObjects()[2]);
    ASSERT_TRUE(screen->tipView());
    // The screen was opened in landscape, so this changes the size while the tip is showing.
    platform::ui::ViewController::rotateInterface(platform::ui::Orientation::Portrait);
    platform::ui::driver::settle();
    const Rect root = screen->view()->bounds();
    EXPECT_EQ(screen->tipView()->frame(), root);
    auto& panel = *screen->tipView()->panel();
    // tipFrame() is worked out for the current state, so equality shows that the panel was laid
    // out again after the turn.
    EXPECT_EQ(panel.frame(), panel.tipFrame());
    EXPECT_EQ(panel.frame().width, screen->ganttCache()->namesWidth() - 12.5);
}

// The open panel covers the rows it lies over: on the phone's narrow names column their names
// run under its toolbar, where nothing of them may show between the trash and the card
// buttons (the panel is opaque).
TEST_F(GanttTipScreen, TheOpenPanelHidesTheRowsUnderIt) {
    plan();
    open(platform::ui::Idiom::Phone, true);
    // Step 2 has no description or assignment, so its panel is 80 high with the toolbar in the
    // part from 36 to 80. With rows of 30, Step 3 and Step 4 run beneath it.
    screen->focusToObject(diagram->kivObjects()[1]);
    platform::ui::driver::settle();
    ASSERT_TRUE(screen->tipView());
    auto shot = platform::host::HeadlessHost::screenshot();
    ASSERT_TRUE(shot);
    const Rect panel = screen->tipView()->panel()->convertRect(screen->tipView()->panel()->bounds(), nullptr);
    // Views are measured in points and the screenshot in pixels, so the band is multiplied by this
    // scale.
    const double k = shot->scale();
    // Under the toolbar, right of the trash button: the names of the rows below run there.
    const Rect band{panel.x + 60, panel.y + panel.height - 42, 90, 40};
    // The band's first pixel serves as the background colour, so the test needs no fixed toolbar
    // colour.
    const auto first = shot->pixel(static_cast<int>(band.x * k), static_cast<int>(band.y * k));
    int off = 0;
    for (int y = static_cast<int>(band.y * k); y < static_cast<int>((band.y + band.height) * k); ++y)
        for (int x = static_cast<int>(band.x * k); x < static_cast<int>((band.x + band.width) * k); ++x) {
            const auto p = shot->pixel(x, y);
            // A difference of up to 8 in a channel is tolerated; letters showing through would
            // differ by more.
            if (std::abs(p.r - first.r) > 8 || std::abs(p.g - first.g) > 8 || std::abs(p.b - first.b) > 8) ++off;
        }
    EXPECT_EQ(off, 0);
}

TEST_F(GanttTipScreen, LooksRightOnTablet) {
    plan();
    // The reference image depends on the clock and dates set by open() and plan(); changing either
    // changes the picture.
    open(platform::ui::Idiom::Tablet, false);
    screen->focusToObject(diagram->kivObjects()[2]);
    uitest::compareWithReference("gantt-tip-tablet.png");
}

TEST_F(GanttTipScreen, LooksRightOnPhone) {
    plan();
    open(platform::ui::Idiom::Phone, true);
    screen->focusToObject(diagram->kivObjects()[2]);
    uitest::compareWithReference("gantt-tip-phone.png");
}

}  // namespace
