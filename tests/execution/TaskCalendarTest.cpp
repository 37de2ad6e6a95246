// The task calendar screen: the day's tasks by folder, the filter and queues rows, the
// remembered filter, the layout, and its look on the tablet and the phone.
#include <gtest/gtest.h>

#include "core/kivAssignment.h"
#include "core/kivWorkResource.h"
#include "execution/kivTiming.h"
#include "execution/screens/kivTaskCalendarController.h"
#include "management/kivWorkResourceIconView.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Label.h"
#include "tests/execution/TaskQueueFixture.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

namespace runtest {
namespace {

using platform::ui::Idiom;

// The calendar controller is shown on a test screen over tasks whose timings are set by hand, and
// its table, cells and stored filter are read back. RecordingOptions stands as the controller's
// delegate and keeps each call as text in order, so a tapped row can be checked by what it asked
// for. The look cases give three tasks to one person, filter by that person and compare the screen
// with a reference image.
class RecordingOptions : public kivTaskCalendarControllerDelegate {
public:
    void dismissOptions() override { calls.push_back("dismissOptions"); }
    void showDiagrammFor(const std::shared_ptr<kivObject>& obj) override {
        calls.push_back("showDiagrammFor " + obj->name().value_or(""));
    }
    void openQueues() override { calls.push_back("openQueues"); }
    std::vector<std::string> calls;
};

class TaskCalendarTest : public TaskQueueTest {
protected:
    // Sets the dates directly without starting a run, so a task can lie in the past or the future.
    // Leaving out the end gives an open run. The timing is both added to the object's list and
    // made the current one of its mode.
    static void timed(const std::shared_ptr<kivObject>& o, int32_t mode, double from,
                      std::optional<double> to = std::nullopt) {
        auto t = kivTiming::newTimingFor(o);
        t->setMode(mode);
        t->setStartDirect(from);
        t->setEndDirect(to);
        o->addTiming(t);
        if (mode == kivTiming::kReal) o->setRealTiming(t);
        else o->setPlanTiming(t);
    }
    void open(Idiom idiom, bool portrait) {
        // Tests date their tasks from now() before and after opening, so the time has to be the
        // same on both sides of the screen's creation.
        const double keep = now();
        screen = std::make_unique<uitest::Screen>(idiom, portrait);
        setNow(keep);  // the screen pins its own clock
        options = std::make_shared<RecordingOptions>();
        calendar = std::make_shared<kivTaskCalendarController>(options);
        nav = std::make_shared<platform::ui::NavigationController>(calendar);
        screen->show(nav);
        platform::ui::driver::settle();
    }
    // Flattens the table into one list, each section's header marked with "# " before its rows. A
    // section without a header still adds a bare "# ", so the list's size is sections plus rows.
    std::vector<std::string> rowTexts() {
        std::vector<std::string> out;
        for (const auto& s : platform::ui::driver::tableModel(*calendar->tasksView())) {
            out.push_back("# " + s.header.value_or(""));
            for (const auto& r : s.rows) out.push_back(r.text);
        }
        return out;
    }

    std::unique_ptr<uitest::Screen> screen;
    std::shared_ptr<RecordingOptions> options;
    std::shared_ptr<kivTaskCalendarController> calendar;
    std::shared_ptr<platform::ui::NavigationController> nav;
};

TEST_F(TaskCalendarTest, DayWithoutTasksShowsSpacerAndFilter) {
    open(Idiom::Tablet, false);
    EXPECT_TRUE(calendar->folders().empty());
    EXPECT_FALSE(calendar->isQueues());
    auto& table = *calendar->tasksView();
    ASSERT_EQ(table.numberOfSections(), 1);
    // The spacer is row 0 and the filter row 1, which is where the filter test below looks for it.
    EXPECT_EQ(table.numberOfRows(0), 2);
    EXPECT_TRUE(platform::ui::driver::findByText("Select working resource", calendar->view().get()));
}

TEST_F(TaskCalendarTest, TasksGroupByFolderAndRunningOnesOfferTheQueues) {
    auto first = folderIn(diagram, "Office");
    auto second = folderIn(diagram, "Garden");
    auto plan = object("Plant trees", kProcessType, second);
    timed(plan, kivTiming::kPlan, now() - 3600, now() + 3600);
    auto bare = object("", kProcessType, first);
    timed(bare, kivTiming::kPlan, now() - 600, now() + 600);
    open(Idiom::Tablet, false);
    ASSERT_EQ(calendar->folders().size(), 2u);
    EXPECT_FALSE(calendar->isQueues());  // only planned tasks

    auto run = object("Answer mail", kProcessType, first);
    timed(run, kivTiming::kReal, now() - 600);
    // The run was added after the screen opened. Setting the date it already shows makes the
    // calendar gather the day's tasks again.
    calendar->monthView()->setDate(calendar->monthView()->date());
    EXPECT_TRUE(calendar->isQueues());
    const auto texts = rowTexts();
    // Ten texts are four headers and six rows: Office with two tasks at 1 and 2, Garden with one
    // at 4, and three rows shared by the last two sections. Office comes first although Garden's
    // task was made earlier.
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0], "# Office");
    EXPECT_EQ(texts[3], "# Garden");
    EXPECT_TRUE(platform::ui::driver::findByText("Task queues", calendar->view().get()));
    auto& table = *calendar->tasksView();
    EXPECT_EQ(table.numberOfSections(), 4);
    // The nameless task shows its WBS number and type at half opacity.
    std::shared_ptr<kivCalTaskCell> bareCell;
    // The cell is found by its object, since the task has no name to search for and its place
    // within the folder is not assumed. The cast passes over rows that are not task cells.
    for (long r = 0; r < table.numberOfRows(0); ++r) {
        auto c = std::dynamic_pointer_cast<kivCalTaskCell>(table.cellForRow({0, r}));
        if (c && c->object() == bare) bareCell = c;
    }
    ASSERT_TRUE(bareCell);
    EXPECT_NE(bareCell->nameLabel().text().find(": "), std::string::npos);
    EXPECT_DOUBLE_EQ(bareCell->nameLabel().textColor().a, 0.5);
    EXPECT_EQ(bareCell->state(), 2);

    // With two folders, section 3 holds the queues row and section 1 is Garden, whose only row is
    // the planned task. The recorded calls must come in the order of the taps.
    ASSERT_TRUE(platform::ui::driver::tapRow(table, {3, 0}));
    ASSERT_TRUE(platform::ui::driver::tapRow(table, {1, 0}));
    EXPECT_EQ(options->calls, (std::vector<std::string>{"openQueues", "showDiagrammFor Plant trees"}));
}

TEST_F(TaskCalendarTest, FilterIsRememberedAndCleared) {
    auto resource = std::make_shared<kivWorkResource>();
    resource->setName(std::string("Ann"));
    kivWorkResource::addWorkResource(resource);
    // The id must not be 0, because 0 is the stored value for no filter, as the end of this test
    // shows.
    ASSERT_NE(resource->kivID(), 0u);
    open(Idiom::Tablet, false);
    calendar->selectedWorkResource(resource);
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(TaskCalendarWorkResourceKey),
              static_cast<int64_t>(resource->kivID()));
    auto& table = *calendar->tasksView();
    // With a filter set, its row can be deleted, which is how the user clears it; the spacer above
    // it cannot.
    EXPECT_EQ(table.editingStyleForRow({0, 1}), platform::ui::CellEditingStyle::Delete);
    EXPECT_EQ(table.editingStyleForRow({0, 0}), platform::ui::CellEditingStyle::None);
    EXPECT_TRUE(platform::ui::driver::findByText("Ann", calendar->view().get()));
    // The filter row's sign shows the chosen resource, in light ink on the dark row.
    auto filterSign = [&] {
        auto cell = table.cellForRow({0, 1});
        return cell ? dynamic_cast<kivWorkResourceIconView*>(cell->contentView().viewWithTag(67)) : nullptr;
    };
    ASSERT_TRUE(filterSign());
    EXPECT_EQ(filterSign()->workResource(), resource);
    EXPECT_TRUE(filterSign()->isLightContent());
    EXPECT_TRUE(filterSign()->isGhostSign());
    EXPECT_EQ(filterSign()->frame(), (platform::Rect{7, 7, 30, 30}));
    // The editing control comes first, as it brings out the delete button that the next line taps.
    ASSERT_TRUE(platform::ui::driver::tapEditingControl(table, {0, 1}));
    ASSERT_TRUE(platform::ui::driver::tapDeleteButton(table, {0, 1}));
    // Clearing has to reach both places that hold the filter: the month view's periods and the
    // user defaults. A value left in the defaults would come back as the remembered filter.
    EXPECT_FALSE(calendar->monthView()->periodCollection().filterResource());
    ASSERT_TRUE(filterSign());
    EXPECT_FALSE(filterSign()->workResource()) << "no resource: the ghost sign";
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(TaskCalendarWorkResourceKey), 0);
    EXPECT_EQ(kivTaskCalendarController::rememberedFilter(), 0);
}

TEST_F(TaskCalendarTest, LandscapeGivesTheMonthFortyPercent) {
    open(Idiom::Tablet, false);
    calendar->view()->setFrame({0, 0, 1024, 704});
    calendar->layoutViews();
    const double t = calendar->topLayoutGuideLength();
    // Forty percent of 1024 is 409.6, rounded to the whole point 410; the task list starts exactly
    // there, with no gap.
    EXPECT_DOUBLE_EQ(calendar->monthView()->frame().width, 410);
    EXPECT_DOUBLE_EQ(calendar->tasksView()->frame().x, 410);
    EXPECT_DOUBLE_EQ(calendar->monthView()->frame().y, t);
}

// The tasks of a person, filtered by that person: the filter row shows the person's sign.
class TaskCalendarLook : public TaskCalendarTest {
protected:
    // One task of each kind, counted from Monday 09:00: running since 08:50, done from 07:00 to
    // 08:00, and planned for Tuesday 09:00 to 10:00.
    void fill() {
        ann = std::make_shared<kivWorkResource>();
        ann->setName(std::string("Ann Smith"));
        kivWorkResource::addWorkResource(ann);
        auto office = folderIn(diagram, "Office");
        auto run = object("Answer mail", kProcessType, office);
        timed(run, kivTiming::kReal, now() - 600);
        auto done = object("Send invoice", kProcessType, office);
        timed(done, kivTiming::kReal, now() - 7200, now() - 3600);
        auto plan = object("Plan the week", kProcessType, office);
        timed(plan, kivTiming::kPlan, now() + 86400, now() + 90000);
        // Every task is assigned to Ann, so the filter by her has something to match in each of
        // the three states.
        for (const auto& o : {run, done, plan}) {
            auto a = kivAssignment::create();
            a->setSubtype(kivAssignment::kOwn);
            a->setResource(ann);
            o->addAssignment(a);
            o->validateObject();
        }
    }
    // Needs the person made by fill() and the controller made by open(), so the tests call the
    // three in that order.
    void filter() {
        calendar->selectedWorkResource(ann);
        platform::ui::driver::settle();
    }
    std::shared_ptr<kivWorkResource> ann;
};

TEST_F(TaskCalendarLook, OnTheTablet) {
    fill();
    open(Idiom::Tablet, false);
    filter();
    // The picture depends on the time of day and the task dates, so it is repeatable only because
    // open() puts the fixture's pinned clock back.
    uitest::compareWithReference("task-calendar-tablet.png");
}

TEST_F(TaskCalendarLook, OnThePhone) {
    fill();
    // The phone is shown upright and the tablet lying, so the two images also cover both
    // orientations of the layout.
    open(Idiom::Phone, true);
    filter();
    uitest::compareWithReference("task-calendar-phone.png");
}

}  // namespace
}  // namespace runtest
