// The desktop window under SDL's dummy video driver: the mouse acts as a finger on a table
// and the wheel scrolls it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "platform/host/windowed/WindowedHost.h"
#include "tests/windowed/SdlEvents.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/Animations.h"

using namespace platform;
using namespace platform::ui;
using namespace sdltest;

namespace {

// Queues SDL mouse and wheel events against a table of 500 rows, then reads back its scroll offset
// and the rows it reported as selected. The table's controller is also the recorder: a tap ends in
// didSelectRow, which appends the row number to a list. Pushing an event only queues it, so each
// test runs some frames before it looks at the table.
class Rows : public TableViewController {
public:
    Rows() : TableViewController(TableViewStyle::Plain) {}
    long numberOfRows(TableView&, long) override { return 500; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& ip) override {
        // A reused cell still carries its former row's text, so the label is set on both paths.
        auto cell = table.dequeueReusableCell("row");
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, "row");
        cell->textLabel().setText("Row " + std::to_string(ip.row));
        return cell;
    }
    void didSelectRow(TableView&, const IndexPath& ip) override { selected.push_back(ip.row); }
    std::vector<long> selected;
};

class WindowedTable : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);  // always the dummy driver here
        std::string error;
        // The skip returns from here with the window and rows still null; the test body does not
        // run, but TearDown does.
        if (!openOnDummyDriver(host_, &error)) GTEST_SKIP() << "no SDL window here: " << error;
        window_ = std::make_shared<Window>(Rect{0, 0, 1024, 768});
        rows_ = std::make_shared<Rows>();
        window_->setRootViewController(std::make_shared<NavigationController>(rows_));
        window_->makeKeyAndVisible();
        host_.start();
        frames(2);
    }
    void TearDown() override {
        host_.close();
        Animations::setEnabled(false);
    }
    host::WindowedHost host_;
    std::shared_ptr<Window> window_;
    std::shared_ptr<Rows> rows_;
};

}  // namespace

TEST_F(WindowedTable, AClickSelectsTheRowUnderThePointer) {
    TableView& table = rows_->tableView();
    Point p = table.convertPoint(table.rectForRow({0, 3}).center(), nullptr);
    mouseButton(SDL_MOUSEBUTTONDOWN, p);
    mouseButton(SDL_MOUSEBUTTONUP, p);
    frames(3);
    // Comparing the whole list also catches a click that selects twice.
    EXPECT_EQ(rows_->selected, (std::vector<long>{3}));
}

TEST_F(WindowedTable, TheWheelScrollsAndADragFlungCarriesOn) {
    TableView& table = rows_->tableView();
    double start = table.contentOffset().y;
    Point middle = table.convertPoint(table.bounds().center(), nullptr);
    wheel(middle, -3);  // towards the user: the content moves up
    frames(2);
    EXPECT_DOUBLE_EQ(table.contentOffset().y, start + 3 * host::WindowedHost::kWheelStep);

    // A quick upward drag, released while moving: the list keeps going, slowing to a stop.
    double before = table.contentOffset().y;
    mouseButton(SDL_MOUSEBUTTONDOWN, middle);
    frames(1);
    // Six steps of 30, one per frame, end at 180 with no pause, so the release has speed to carry
    // on.
    for (int i = 1; i <= 6; ++i) {
        mouseMotion({middle.x, middle.y - 30.0 * i});
        frames(1);
    }
    mouseButton(SDL_MOUSEBUTTONUP, {middle.x, middle.y - 180});
    frames(1);
    double released = table.contentOffset().y;
    // The margin is just over one step: an offset one step behind, at 150, still passes.
    EXPECT_NEAR(released - before, 180, 31);
    EXPECT_TRUE(table.isDecelerating());
    frames(240);
    EXPECT_FALSE(table.isDecelerating());
    EXPECT_GT(table.contentOffset().y, released + 100);
    // A press that turns into a drag must not count as a click on the row beneath it.
    EXPECT_TRUE(rows_->selected.empty());
}
