// The task-queue panel: column arithmetic and paging, the first selected queue, reloads driven
// by the queue notifications, the item cell's buttons and drawing metrics, the queue options,
// and the panel's look on the tablet and the phone.
#include <gtest/gtest.h>

#include "core/kivWorkResource.h"
#include "execution/screens/kivQueueItemCell.h"
#include "execution/screens/kivQueueItemObjectLayer.h"
#include "execution/screens/kivQueueView.h"
#include "execution/screens/kivQueuesController.h"
#include "execution/screens/kivQueuesSetupController.h"
#include "management/kivWorkResourceIconView.h"
#include "platform/foundation/runtime/NotificationCenter.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Label.h"
#include "tests/execution/TaskQueueFixture.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

namespace runtest {
namespace {

using platform::ui::Idiom;
using platform::ui::IndexPath;
using PanelNames = std::vector<std::string>;

// Stands in for the object that opened the panel and keeps each request as a line of text, in the
// order received, so a test can compare the whole history or just its last entry.
class RecordingPresenter : public kivQueueControllerDelegate {
public:
    void dismissQueues() override { calls.push_back("dismissQueues"); }
    // The object's name goes into the entry, with "?" for an object without one, so two requests
    // for different tasks can be told apart.
    void showDiagrammFor(const std::shared_ptr<kivObject>& obj) override {
        calls.push_back("showDiagrammFor " + obj->name().value_or("?"));
    }
    std::vector<std::string> calls;
};

// Shares the panel set-up among the tests below. Queues are numbered by column from 0 to 3: To Do,
// Active, Waiting, Deferred. A task's priority picks its queue by thousands, so 1, 1001, 2001 and
// 3001 are the first places in queues 0, 1, 2 and 3.
class QueuePanelTest : public TaskQueueTest {
protected:
    // Tests that need a particular queue in view must select it or fill the queues before calling
    // this, because a panel made with no selection yet picks one itself. The loop is drained and
    // the screen settled before returning, so frames and row counts can be read at once.
    void open(Idiom idiom, bool portrait = false) {
        screen = std::make_unique<uitest::Screen>(idiom, portrait);
        presenter = std::make_shared<RecordingPresenter>();
        panel = kivQueuesController::initWithDelegate(presenter);
        screen->show(panel);
        platform::RunLoop::main().runUntilIdle();
        platform::ui::driver::settle();
    }
    // Usable only after open(), since it goes through the panel without checking for null.
    kivQueueView& column(int q) { return *panel->queueView(q); }
    // Left edges of the four columns in queue order. The column at 0 is the leftmost one in view,
    // and negative values lie off to the left.
    std::vector<double> xs() {
        std::vector<double> out;
        for (int q = 0; q < 4; ++q) out.push_back(column(q).frame().x);
        return out;
    }

    // Members are destroyed in reverse order, so the fixture lets go of the panel first, then the
    // presenter, and the screen last.
    std::unique_ptr<uitest::Screen> screen;
    std::shared_ptr<RecordingPresenter> presenter;
    std::shared_ptr<kivQueuesController> panel;
};

// The widths sit on both sides of each change in column count: 479 gives one column and 480 two,
// 959 gives three and 960 four. That fits columns of at least 240 points, with four as the limit.
TEST(QueuePanelLayout, ColumnsOffsetsAndItems) {
    struct Case {
        double width;
        int selected;
        int columns;
        double offset;
        // An item is disabled exactly when its column is already in view. At 600 with queue 3
        // selected, two columns of 300 are shifted by -600, which brings queues 2 and 3 into view
        // and leaves items 0 and 1 enabled.
        std::array<bool, 4> enabled;
    } cases[] = {
        {375, 0, 1, 0, {false, true, true, true}},
        {375, 2, 1, -750, {true, true, false, true}},
        {375, 3, 1, -1125, {true, true, true, false}},
        {479, 1, 1, -479, {true, false, true, true}},
        {480, 1, 2, 0, {false, false, true, true}},
        {600, 3, 2, -600, {true, true, false, false}},
        {720, 2, 3, 0, {false, false, false, true}},
        {768, 3, 3, -256, {true, false, false, false}},
        {959, 0, 3, 0, {false, false, false, true}},
        {960, 3, 4, 0, {false, false, false, false}},
        {1024, 2, 4, 0, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        const auto l = kivQueuesController::columnLayout(c.width, c.selected);
        EXPECT_EQ(l.columns, c.columns) << c.width;
        EXPECT_DOUBLE_EQ(l.width, c.width / c.columns) << c.width;
        // The shift is no larger than needed to bring the selected column in at the right edge. At
        // 768 the columns are 256 wide, so queue 3 needs one step of -256, while queue 2 at 720
        // already fits and needs none.
        EXPECT_DOUBLE_EQ(l.offset, c.offset) << c.width << " " << c.selected;
        EXPECT_EQ(l.itemEnabled, c.enabled) << c.width << " " << c.selected;
    }
}

// The neighbour is worked out from column positions alone, with no panel and no stored selection.
// With x values of -375, 0, 375 and 750, queue 1 is in view, so next is 2 and previous is 0.
TEST(QueuePanelLayout, SwipesStepOneQueueAndStopAtTheEnds) {
    // One column of 375: the x positions of the four columns with each queue in view.
    const std::array<double, 4> shown[4] = {
        {0, 375, 750, 1125}, {-375, 0, 375, 750}, {-750, -375, 0, 375}, {-1125, -750, -375, 0}};
    // -1 means there is no queue on that side: the row of columns does not wrap round.
    const int next[4] = {1, 2, 3, -1};
    const int prev[4] = {-1, 0, 1, 2};
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(kivQueuesController::nextQueueFor(shown[q]), next[q]) << q;
        EXPECT_EQ(kivQueuesController::prevQueueFor(shown[q]), prev[q]) << q;
    }
}

// The selection belongs to the class, not to one panel, and -1 means that nothing has been chosen
// yet. Each step below depends on the value the step before it left behind.
TEST_F(QueuePanelTest, FirstPanelSelectsTheFirstQueueWithTasks) {
    EXPECT_EQ(kivQueuesController::selectedQueue(), -1);
    // A panel prepared while idle leaves the choice to the user's first one.
    kivQueuesController::prepareFirstOpening({1024, 768});
    EXPECT_EQ(kivQueuesController::selectedQueue(), -1);
    { kivQueuesController empty(nullptr); }
    EXPECT_EQ(kivQueuesController::selectedQueue(), 1);  // all empty: Active

    // Back to "not chosen", so that the next panel decides again, now with tasks in queues 2 and 3
    // and none in 0 and 1.
    kivQueuesController::setSelectedQueue(-1);
    queued("Later", 2001);
    queued("Someday", 3001);
    open(Idiom::Phone, true);
    EXPECT_EQ(kivQueuesController::selectedQueue(), 2);
    // On one column, the Waiting column is the one in view.
    EXPECT_EQ(xs(), (std::vector<double>{-750, -375, 0, 375}));
    // Only a selection changes it afterwards, and it outlives the panel.
    queued("Now", 1);
    // Queue 0 now has a task and would win a fresh choice, so a result of 2 shows that a new panel
    // respects an existing selection.
    kivQueuesController again(nullptr);
    EXPECT_EQ(kivQueuesController::selectedQueue(), 2);
}

// Walks the selection 0, 0, 3, 3, 2: a step beyond either end changes nothing, while an item can
// jump across several queues at once.
TEST_F(QueuePanelTest, PhonePagesWithItemsAndSwipes) {
    kivQueuesController::setSelectedQueue(0);
    open(Idiom::Phone, true);
    EXPECT_FALSE(panel->queueItem(0)->isEnabled());
    EXPECT_TRUE(panel->queueItem(3)->isEnabled());
    panel->prevQueue();  // right swipe on To Do
    EXPECT_EQ(kivQueuesController::selectedQueue(), 0);
    panel->queueItem(3)->trigger();
    // The column frames are read only after the screen has settled, so the check sees where the
    // columns end up and not a point on the way.
    platform::ui::driver::settle();
    EXPECT_EQ(kivQueuesController::selectedQueue(), 3);
    EXPECT_DOUBLE_EQ(column(3).frame().x, 0);
    panel->nextQueue();  // left swipe on Deferred
    EXPECT_EQ(kivQueuesController::selectedQueue(), 3);
    panel->prevQueue();
    platform::ui::driver::settle();
    EXPECT_EQ(kivQueuesController::selectedQueue(), 2);
    EXPECT_DOUBLE_EQ(column(2).frame().x, 0);
}

// With all four columns in view there is nothing to page to, so every item is disabled and
// selecting the last queue must leave the frames as they were.
TEST_F(QueuePanelTest, TabletShowsAllFourAndSelectingMovesNothing) {
    open(Idiom::Tablet);
    const auto before = xs();
    EXPECT_EQ(before[0], 0);
    for (int q = 0; q < 4; ++q) EXPECT_FALSE(panel->queueItem(q)->isEnabled()) << q;
    panel->selectDeffered();
    platform::ui::driver::settle();
    EXPECT_EQ(xs(), before);
}

TEST_F(QueuePanelTest, NotificationsReloadTheirColumns) {
    open(Idiom::Tablet);
    int counts[4];
    // Reload counts only grow, so each check compares with a snapshot taken just before its
    // notification. Without a new snapshot, the second check would also count the first reload of
    // column 2.
    auto snapshot = [&] {
        for (int q = 0; q < 4; ++q) counts[q] = column(q).reloadCount();
    };
    auto reloaded = [&] {
        std::vector<int> out;
        for (int q = 0; q < 4; ++q) out.push_back(column(q).reloadCount() - counts[q]);
        return out;
    };
    auto& center = platform::NotificationCenter::defaultCenter();
    snapshot();
    // A notification that carries a queue reloads that queue's column alone; one with a null
    // object, as below, reloads all four. The counts are read without running the loop, so these
    // reloads must happen during the post.
    center.post(TaskQueueNotification, manager().queueWaiting().get());
    EXPECT_EQ(reloaded(), (std::vector<int>{0, 0, 1, 0}));
    snapshot();
    center.post(TaskQueueNotification, nullptr);
    EXPECT_EQ(reloaded(), (std::vector<int>{1, 1, 1, 1}));
    snapshot();
    center.post(DiagramDeletedNotification, nullptr);
    EXPECT_EQ(reloaded(), (std::vector<int>{1, 1, 1, 1}));

    // A move between queues reaches both columns through the idle queue.
    auto task = queued("Mover", 1001);
    // The loop has to run before the rows are read, here and after the move, because the column
    // catches up only when the idle work is done.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(column(1).queueTable()->numberOfRows(0), 1);
    EXPECT_EQ(column(1).statusLabel().text(), "One task in queue");
    manager().moveToNextQueue(task);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(column(1).queueTable()->numberOfRows(0), 0);
    EXPECT_EQ(column(2).queueTable()->numberOfRows(0), 1);
}

// Which of the seven buttons a selected row shows, by queue and place in the list.
TEST_F(QueuePanelTest, CellButtonsFollowPlaceAndQueue) {
    using B = kivQueueItemCell::ButtonIndex;
    struct Case {
        int64_t queue;
        int tasks;
        int row;
        const char* shown;  // prev, down, bottom, diagram, top, up, next
    } cases[] = {
        {0, 1, 0, "---D--N"}, {1, 1, 0, "P--D--N"}, {3, 1, 0, "P--D---"}, {1, 2, 0, "PV-D--N"},
        {1, 2, 1, "P--D-UN"}, {1, 3, 0, "PVBD--N"}, {1, 3, 1, "PVBDTUN"}, {1, 3, 2, "P--DTUN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.queue) + " " + std::to_string(c.tasks) + " " + std::to_string(c.row));
        manager().queueForPriority(c.queue * 1000 + 1);
        std::vector<std::shared_ptr<kivObject>> made;
        // Priorities rise with i, so made[row] is the task at that place in the list.
        for (int i = 0; i < c.tasks; ++i)
            made.push_back(queued("T" + std::to_string(c.queue) + std::to_string(i), c.queue * 1000 + 1 + i));
        auto queue = manager().queueForPriority(c.queue * 1000 + 1);
        auto col = std::make_shared<kivQueueView>(queue, platform::Rect{0, 0, 320, 600});
        col->updateQueue();
        auto cell = std::make_shared<kivQueueItemCell>();
        cell->setQueueView(col);
        cell->setObject(made[c.row]);
        // The buttons belong to the selected state, so a cell that has just received its object
        // must show none of them.
        for (int b = 0; b < 7; ++b) EXPECT_TRUE(cell->button(B(b)).isHidden()) << "unselected " << b;
        cell->setSelected(true, false);
        std::string shown;
        // The letters follow the order of ButtonIndex, and a hidden button becomes a dash. The
        // middle of three tasks in queue 1 therefore reads "PVBDTUN", and a lone task in queue 0
        // reads "---D--N".
        const char letters[] = "PVBDTUN";
        for (int b = 0; b < 7; ++b) shown += cell->button(B(b)).isHidden() ? '-' : letters[b];
        EXPECT_EQ(shown, c.shown);
        // Deferred tasks are drawn at half strength; tasks in the other queues tried here are
        // drawn in full.
        EXPECT_DOUBLE_EQ(cell->objectLayer().alpha(), c.queue == 3 ? 0.5 : 1);
        // Several cases use queue 1, so each must leave it empty. Otherwise the case with two
        // tasks would find the one before it still listed and show the buttons of a list of three.
        for (auto& o : made) manager().removeObject(o);
    }
}

TEST_F(QueuePanelTest, CellButtonsReorderAndMove) {
    auto a = queued("A", 1001);
    auto b = queued("B", 1002);
    auto c = queued("C", 1003);
    open(Idiom::Tablet);
    auto& active = column(1);
    auto& table = *active.queueTable();
    ASSERT_EQ(table.numberOfRows(0), 3);
    // Asks the table again each time, because after a reorder or a reload the same row can stand
    // for another task. The result is null when the row has no cell of this class.
    auto cellAt = [&](long row) { return std::dynamic_pointer_cast<kivQueueItemCell>(table.cellForRow({0, row})); };
    // The row is tapped first because its buttons are hidden until it is selected.
    ASSERT_TRUE(platform::ui::driver::tapRow(table, {0, 2}));
    auto cell = cellAt(2);
    ASSERT_TRUE(cell && cell->isSelected());
    ASSERT_TRUE(platform::ui::driver::tapView(cell->button(kivQueueItemCell::TopPriority)));
    EXPECT_EQ(names(manager().queueActive()), (PanelNames{"C", "A", "B"}));
    // Up on the first and bottom on the last do nothing.
    active.upPriorityObject(c);
    active.bottomPriorityObject(b);
    EXPECT_EQ(names(manager().queueActive()), (PanelNames{"C", "A", "B"}));
    // One step down swaps C with its neighbour A, turning C, A, B into A, C, B. That puts A in row
    // 0 for the move that follows.
    active.downPriorityObject(c);
    EXPECT_EQ(names(manager().queueActive()), (PanelNames{"A", "C", "B"}));

    // The next-queue button sends the task to the front of Waiting; both columns reload.
    ASSERT_TRUE(platform::ui::driver::tapRow(table, {0, 0}));
    ASSERT_TRUE(platform::ui::driver::tapView(cellAt(0)->button(kivQueueItemCell::ToNextQueue)));
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(names(manager().queueWaiting()), (PanelNames{"A"}));
    EXPECT_EQ(column(2).queueTable()->numberOfRows(0), 1);
    EXPECT_EQ(table.numberOfRows(0), 2);

    // Selecting a row in one column clears the others'; the diagram button asks the presenter.
    ASSERT_TRUE(platform::ui::driver::tapRow(table, {0, 0}));
    ASSERT_TRUE(platform::ui::driver::tapRow(*column(2).queueTable(), {0, 0}));
    // The selection is shared across columns, so at most one task in the panel offers its buttons
    // at a time.
    EXPECT_FALSE(table.indexPathForSelectedRow());
    auto waitingCell = std::dynamic_pointer_cast<kivQueueItemCell>(column(2).queueTable()->cellForRow({0, 0}));
    ASSERT_TRUE(platform::ui::driver::tapView(waitingCell->button(kivQueueItemCell::ToDiagramm)));
    EXPECT_EQ(presenter->calls, (std::vector<std::string>{"showDiagrammFor A"}));
    panel->close();
    EXPECT_EQ(presenter->calls.back(), "dismissQueues");
}

// A tap on the drawn task's timing strip sets its progress as on the canvas, unless the task
// has a drill-down (its progress comes from its diagram).
TEST_F(QueuePanelTest, TimingTapSetsProgressUnlessDrilledDown) {
    for (bool drilled : {false, true}) {
        SCOPED_TRACE(drilled ? "drill-down" : "plain");
        auto task = object(drilled ? "Drilled" : "Plain");
        if (drilled) drillDown(task);
        start(task);
        ASSERT_TRUE(task->timing());
        auto cell = std::make_shared<kivQueueItemCell>();
        cell->setFrame({0, 0, 320, 300});
        cell->layoutIfNeeded();
        cell->setObject(task);
        platform::gfx::RecordingContext ctx;
        // The cell is drawn before its object rectangle is read, and the width check makes sure
        // there is a real drawing to aim at. The strip is then taken from that drawn rectangle,
        // not from the task's own size on the canvas.
        cell->objectLayer().drawRect(ctx, cell->objectLayer().bounds());
        const platform::Rect drawn = cell->objectLayer().objectRect();
        ASSERT_GT(drawn.width, 0);
        const platform::Rect strip = task->timingRectFor(drawn);
        // The strip's end button completes the task.
        const platform::Point p = cell->objectLayer().convertPoint({strip.x + strip.width - 7, strip.y + 20}, cell.get());
        const float before = task->timing()->progress();
        // openTiming takes a point in the cell's coordinates, which is why the strip position was
        // converted from the layer first.
        cell->openTiming(p);
        if (drilled) EXPECT_FLOAT_EQ(task->timing()->progress(), before);
        else EXPECT_GT(task->timing()->progress(), 0.5f);
    }
}

// A line stands for each object above the task, up to and including the folder. Deep lies under
// Sub, InFolder and Folder, which makes three; a null object has none.
TEST_F(QueuePanelTest, NameLinesAndRowHeight) {
    // Desktop diagram (no parent object): no line.
    auto top = object("Top");
    EXPECT_EQ(kivQueueItemCell::objectLines(top), 0);
    // Directly in a folder's diagram: one line; two levels below it: three.
    auto folderDiagram = folderIn(diagram, "Folder");
    auto inFolder = object("InFolder", kProcessType, folderDiagram);
    EXPECT_EQ(kivQueueItemCell::objectLines(inFolder), 1);
    auto level1 = drillDown(inFolder);
    auto sub = object("Sub", kProcessType, level1);
    auto level2 = drillDown(sub);
    auto deep = object("Deep", kProcessType, level2);
    EXPECT_EQ(kivQueueItemCell::objectLines(deep), 3);
    EXPECT_EQ(kivQueueItemCell::objectLines(nullptr), 0);

    // The expected heights fit this rule for a row 320 wide: the object's area divided by 280,
    // held between 100 and 350, plus 55, plus 20 for each name line. 400x300 gives about 429 and
    // is cut to 350, 100x60 gives about 21 and is raised to 100, and 200x300 stays at about 214.
    struct Case {
        double w, h;
        std::shared_ptr<kivObject> obj;
        double height;
    } cases[] = {
        {400, 300, top, 350 + 55},
        {100, 60, top, 100 + 55},
        {400, 300, deep, 350 + 55 + 60},
        {200, 300, inFolder, 60000.0 / 280 + 55 + 20},
    };
    for (auto& c : cases) {
        c.obj->setRect({0, 0, c.w, c.h});
        EXPECT_DOUBLE_EQ(kivQueueItemCell::objectHeightFor(c.obj, 320), c.height) << c.w << "x" << c.h;
    }
}

// Follows the filter through a full round: none, chosen, shown again on reopening, cleared. The
// manager holds the filter, while the options and the tint of the panel's setup item only reflect
// it.
TEST_F(QueuePanelTest, OptionsSetAndClearTheFilter) {
    open(Idiom::Tablet);
    panel->openSetup();
    platform::ui::driver::settle();
    ASSERT_TRUE(panel->presentPopover());
    auto* root = platform::ui::driver::findController<kivQueuesSetupRootController>();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->nameLabel()->text(), ". . .");
    EXPECT_FALSE(root->deleteButton()->isEnabled());
    // The sign: a ghost person while no resource is chosen, in the regular layout of the popover.
    ASSERT_TRUE(root->iconView());
    EXPECT_FALSE(root->iconView()->workResource());
    EXPECT_TRUE(root->iconView()->isGhostSign());
    const double w = root->view()->bounds().width, t = root->topLayoutGuideLength();
    // The sign is a square of 120 points, centred across the view and 40 points below the top
    // guide.
    EXPECT_EQ(root->iconView()->frame(), (platform::Rect{w / 2 - 60, t + 40, 120, 120}));

    auto resource = std::make_shared<kivWorkResource>();
    resource->setName(std::string("Ann"));
    root->selectedWorkResource(resource);
    platform::ui::driver::settle();
    EXPECT_EQ(manager().filterResource(), resource);
    EXPECT_FALSE(panel->presentPopover());  // closed at once
    ASSERT_TRUE(panel->setupItem()->tintColor());

    panel->openSetup();
    platform::ui::driver::settle();
    // Choosing a resource closed the first popover, so the controller has to be looked up again;
    // the earlier pointer must not be used after that.
    root = platform::ui::driver::findController<kivQueuesSetupRootController>();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->nameLabel()->text(), "Ann");
    EXPECT_TRUE(root->deleteButton()->isEnabled());
    EXPECT_EQ(root->iconView()->workResource(), resource);
    root->clearResource();
    platform::ui::driver::settle();
    EXPECT_FALSE(manager().filterResource());
    EXPECT_FALSE(panel->setupItem()->tintColor());

    // In the 460-point popover under a 44-point bar the regular layout applies; in a 375-point
    // view under a 32-point guide the compact one.
    EXPECT_FALSE(kivQueuesSetupRootController::isCompactLayout(460, 44, 0));
    EXPECT_TRUE(kivQueuesSetupRootController::isCompactLayout(375, 32, 0));
}

// Compares whole screens with stored pictures, so the names, their order and the selected queue
// are part of the expected result.
class QueuePanelLook : public QueuePanelTest {
protected:
    void fill() {
        // Selected before the panel opens. Left to itself, the first panel would choose queue 0,
        // which has tasks, and the phone would show To Do instead of Active.
        kivQueuesController::setSelectedQueue(1);
        queued("Write the offer", 1);
        queued("Call the client", 2);
        queued("Review drawings", 1001);
        auto folderDiagram = folderIn(diagram, "Projects");
        // Placed inside a folder so that the picture also contains a row with a name line above
        // the task. Its priority is set before it is added, and 2001 belongs to Waiting.
        auto t = object("Order parts", kProcessType, folderDiagram);
        t->setQueuePriority(2001);
        manager().addObject(t);
    }
};

TEST_F(QueuePanelLook, OnTheTablet) {
    fill();
    open(Idiom::Tablet);
    // Selecting a row brings its buttons into the picture.
    ASSERT_TRUE(platform::ui::driver::tapRow(*column(0).queueTable(), {0, 0}));
    uitest::compareWithReference("queue-panel-tablet.png");
}

TEST_F(QueuePanelLook, OnThePhone) {
    fill();
    open(Idiom::Phone, true);
    uitest::compareWithReference("queue-panel-phone.png");
}

// The options with a chosen resource: its sign above its name.
class QueueOptionsLook : public QueuePanelTest {
protected:
    // The resource is registered and set as the filter before the panel opens, so the panel starts
    // out filtered and the options show the resource straight away. Only the phone is opened in
    // portrait.
    void openOptions(Idiom idiom) {
        auto ann = std::make_shared<kivWorkResource>();
        ann->setName(std::string("Ann Smith"));
        ann->setColorRed(0.2);
        ann->setColorGreen(0.5);
        ann->setColorBlue(0.9);
        kivWorkResource::addWorkResource(ann);
        manager().setFilterResource(ann);
        open(idiom, idiom == Idiom::Phone);
        panel->openSetup();
        platform::ui::driver::settle();
        auto* root = platform::ui::driver::findController<kivQueuesSetupRootController>();
        ASSERT_TRUE(root);
        // Confirms that the sign shows the chosen resource before any picture is compared, so a
        // wrong resource is reported as such and not just as differing pixels.
        EXPECT_EQ(root->iconView()->workResource(), ann);
    }
};

TEST_F(QueueOptionsLook, OnTheTablet) {
    openOptions(Idiom::Tablet);
    uitest::compareWithReference("queue-options-tablet.png");
}

TEST_F(QueueOptionsLook, OnThePhone) {
    openOptions(Idiom::Phone);
    uitest::compareWithReference("queue-options-phone.png");
}

}  // namespace
}  // namespace runtest
