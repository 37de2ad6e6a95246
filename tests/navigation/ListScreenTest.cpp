// The outline list as a user meets it: its table (sections, heights, first rows), the search
// typed into the bar and run after the delay, the expander touch, the bar controls, the
// list opened from the diagram screen, and its look on the tablet and the phone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/screens/kivDiagViewController.h"
#include "core/kivDiagramm.h"
#include "core/kivWorkResource.h"
#include "core/screens/AppDelegate_Shared.h"
#include "navigation/kivListController.h"
#include "navigation/kivListItemLayer.h"
#include "navigation/kivListNavController.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/text/TextField.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using platform::ui::Idiom;
namespace driver = platform::ui::driver;

namespace {

// Stands in for the list's owner. It answers the two questions the list asks, which diagram to
// open and which resource to show, from fields a test can set. It records picks and close requests
// without acting on them, so a list under test stays on screen after either one.
class ScreenListDelegate : public kivListDelegate {
public:
    void dismissList() override { ++dismissed; }
    std::shared_ptr<kivDiagramm> openDiagramm() override { return open; }
    void selectedItem(const kivListItem& item) override { picked.push_back(item); }
    uint64_t listKivID() override { return resource; }

    int dismissed = 0;
    std::shared_ptr<kivDiagramm> open;
    std::vector<kivListItem> picked;
    uint64_t resource = 0;
};

// A small store: "Project" (opens 2) holds "Design" (opens 3, holding "Sketch", "Review"),
// "Build" and "Test"; "Notes" sits at the top. Timings and assignments give every kind of mark.
class ListScreen : public ::testing::Test {
protected:
    // Builds the whole scene in a fixed order: screen, clock, app launch, store rows, delegate,
    // root controller. Rows go straight into the store by SQL, and the fixture relies on the root
    // diagram having ID 1, since put() files the top-level rows under that number. Tests that need
    // more rows add them after this call and before present().
    void start(Idiom idiom = Idiom::Tablet) {
        ui = std::make_unique<uitest::Screen>(idiom, idiom == Idiom::Phone);
        // The clock is pinned before the launch because the timings below are offsets from the
        // same instant; the running, finished and planned states and the reference images depend
        // on it.
        platform::Clock::set(coretest::kNow);
        // A first launch makes the root diagram; its objects give way to the fixture's.
        app = AppDelegate_Shared::create();
        app->applicationDidFinishLaunchingBase();
        ASSERT_TRUE(app->rootDiagramm());
        ASSERT_EQ(app->rootDiagramm()->kivID(), 1u);
        auto& db = app->database();
        // Rows of type 1 stay; what the first launch put beside them goes, together with its
        // timings and links, so that the expected row lists hold the fixture's names alone.
        coretest::exec(db, "DELETE FROM kiv_object WHERE kiv_type!=1");
        coretest::exec(db, "DELETE FROM kiv_timing");
        coretest::exec(db, "DELETE FROM kiv_object_link");
        put(10, 1, 2, "Project", "The whole job", 0);
        put(11, 2, 3, "Design", "", 0);
        put(12, 3, 0, "Sketch", "first ideas", 0);
        put(13, 3, 0, "Review", "", 200);
        put(14, 2, 0, "Build", "", 300);
        put(15, 2, 0, "Test", "", 400);
        put(16, 1, 0, "Notes", "", 600);
        const double h = 3600, day = 24 * h;
        // An end of 0 means not ended. Project and Build have started and not ended, so they count
        // as running; Design and Sketch have an end in the past and progress 1; Review and Test
        // have only a plan; Notes has no timing at all.
        timing(10, false, coretest::kNow - 6 * day, 0, 0.4);
        timing(11, false, coretest::kNow - 6 * day, coretest::kNow - 3 * day, 1);
        timing(12, false, coretest::kNow - 6 * day, coretest::kNow - 4 * day, 1);
        timing(13, true, coretest::kNow - 3 * day, coretest::kNow + 2 * day, 0);
        timing(14, false, coretest::kNow - 2 * day, 0, 0.5);
        timing(15, true, coretest::kNow + day, coretest::kNow + 5 * day, 0);
        auto ann = kivWorkResource::create();
        ann->setName(std::string("Ann"));
        kivWorkResource::addWorkResource(ann);
        // Build is the one object assigned to Ann. This gives it the tallest row in the table and
        // makes it the match in assignments mode.
        assign(14, static_cast<int64_t>(ann->kivID()), 50);
        resource = ann->kivID();
        delegate = std::make_shared<ScreenListDelegate>();
        delegate->open = app->rootDiagramm();  // the whole tree, folded below level 1
        root = std::make_shared<platform::ui::ViewController>();
        ui->show(root);
    }

    // Also called by hand at the end of each pass in tests that loop over start(). There the old
    // screen has to go first: assigning a new one to ui would construct it while the old one still
    // existed. The framework's own call after the last pass finds both pointers empty and does
    // nothing.
    void TearDown() override {
        root.reset();
        ui.reset();
    }

    // Inserts one object into diagram d; dd is the diagram it opens, 0 for none. The name and
    // description are pasted between single quotes, so neither may contain one. Both timing
    // columns start at 0 and are filled in by timing(), which therefore has to come after this
    // call for the same object.
    void put(int64_t id, int64_t d, int64_t dd, const std::string& name, const std::string& desc, double x,
             int32_t type = ObjectTypeDataProcess) {
        coretest::exec(app->database(),
                       "INSERT INTO kiv_object(object_id,kiv_type,diagramm_id,name,description,drilldown_id,rect_x,"
                       "rect_y,timing,plan_timing,object_flags) VALUES(" +
                           std::to_string(id) + "," + std::to_string(type) + "," + std::to_string(d) + ",'" + name + "','" + desc + "'," +
                           std::to_string(dd) + "," + std::to_string(x) + ",0,0,0,0)");
    }
    // Both types differ from put()'s default, so each row has its own type name to fall back on.
    // Their x values lie beyond that of Notes at 600.
    void putUnnamed() {
        put(17, 1, 0, "", "", 700, ObjectTypeTrigger);
        put(18, 1, 0, "", "", 800, ObjectTypeFolder);
    }
    // Writes the timing row and then points the object at it, through plan_timing or timing. The
    // ID is derived so that an object's two timings never collide: object 13 gets 126 for the
    // actual one and 127 for the plan, and object 14 begins at 128.
    void timing(int64_t objectID, bool plan, double start, double end, double progress) {
        const int64_t id = 100 + objectID * 2 + (plan ? 1 : 0);
        coretest::exec(app->database(), "INSERT INTO kiv_timing(timing_id,start_date,end_date,progress,timing_flags,"
                                        "timing_object_id) VALUES(" +
                                            std::to_string(id) + "," + std::to_string(start) + "," +
                                            std::to_string(end) + "," + std::to_string(progress) + ",0," +
                                            std::to_string(objectID) + ")");
        coretest::exec(app->database(), std::string("UPDATE kiv_object SET ") + (plan ? "plan_timing" : "timing") +
                                            "=" + std::to_string(id) + " WHERE object_id=" + std::to_string(objectID));
    }
    void assign(int64_t objectID, int64_t resourceID, double units) {
        coretest::exec(app->database(), "INSERT INTO kiv_object_link(ol_object_id,linked_id,ol_int_parm,"
                                        "ol_float_parm,link_subtype,link_type) VALUES(" +
                                            std::to_string(objectID) + "," + std::to_string(resourceID) + ",0," +
                                            std::to_string(units) + ",0,1)");
    }

    // The list in its navigation container over the plain root screen.
    kivListController& present(int32_t mode) {
        std::shared_ptr<platform::ui::ViewController> shown;
        if (mode == kivListController::kModeDiagramm) {
            shown = kivListNavController::initListWithDelegate(delegate);
        } else {
            // Modes other than the diagram one get a plain navigation container, as only
            // kModeDiagramm goes through kivListNavController here.
            shown = std::make_shared<platform::ui::NavigationController>(
                std::make_shared<kivListController>(delegate, mode));
        }
        shown->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FullScreen);
        root->presentViewController(shown, false);
        driver::settle();
        auto* list = driver::findController<kivListController>();
        // A fatal assertion cannot be used here because it needs a function returning void. The
        // reference handed back does not own the list, so it must not be used after TearDown().
        EXPECT_NE(list, nullptr);
        return *list;
    }

    // Reads the list's own visible items, not the table's cells, so rows scrolled out of sight are
    // included and folded or filtered ones are not. Tests compare the table's row count separately
    // to see that it followed.
    static std::vector<std::string> rowNames(kivListController& list) {
        std::vector<std::string> out;
        for (const auto& r : list.visibleItems()) out.push_back(r->name);
        return out;
    }

    std::unique_ptr<uitest::Screen> ui;
    std::shared_ptr<AppDelegate_Shared> app;
    std::shared_ptr<ScreenListDelegate> delegate;
    std::shared_ptr<platform::ui::ViewController> root;
    uint64_t resource = 0;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(ListScreen, TheTableHasItsFourSectionsWithTheRowHeights) {
    start();
    auto& list = present(kivListController::kModeDiagramm);
    auto model = driver::tableModel(list.tableView());
    ASSERT_EQ(model.size(), 4u);
    // Five of the seven objects: Sketch and Review are hidden inside Design.
    ASSERT_EQ(model[2].rows.size(), 5u);  // Design starts collapsed
    EXPECT_EQ(model[0].rows.at(0).height, 40);
    EXPECT_EQ(model[1].rows.at(0).height, 15);
    EXPECT_EQ(model[3].rows.at(0).height, 10);
    // Project (a description), Design (none), Build (an assignment), Test, Notes.
    std::vector<double> heights;
    for (const auto& r : model[2].rows) heights.push_back(r.height);
    EXPECT_EQ(heights, (std::vector<double>{60, 45, 65, 45, 45}));
    EXPECT_FALSE(model[2].header);
    ASSERT_TRUE(list.searchBar());
    EXPECT_EQ(list.searchBar()->placeholder(), "Enter search string");
    // Each cell holds one view under the shared tag; the rows' views know the row and the range.
    auto cell = list.tableView().cellForRow({2, 2});
    ASSERT_TRUE(cell);
    // The view is found by the shared tag and then cast, so a cell whose content is of another
    // kind gives null and fails the next check.
    auto* layer = dynamic_cast<kivListItemLayer*>(cell->contentView().viewWithTag(kivListController::kContentTag));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->item()->name, "Build");
    EXPECT_DOUBLE_EQ(layer->startOfRange(), list.startOfRange());
    EXPECT_FALSE(layer->isFade());
    // Shading alternates by row: Build at row 2 is plain, Design at row 1 is faded.
    auto odd = list.tableView().cellForRow({2, 1});
    ASSERT_TRUE(odd);
    EXPECT_TRUE(dynamic_cast<kivListItemLayer*>(odd->contentView().viewWithTag(kivListController::kContentTag))->isFade());
    // The mode switch starts on "Diagram"; on the tablet the plus and minus buttons sit beside it.
    ASSERT_TRUE(list.modeControl());
    EXPECT_EQ(list.modeControl()->selectedSegmentIndex(), 1);
    EXPECT_EQ(list.modeControl()->titleForSegment(1), "Diagram");
    EXPECT_EQ(driver::findAll<platform::ui::Button>(list.navigationItem().rightBarButtonItem()->customView().get()).size(), 2u);
}

// Browsing opens with the search row scrolled out above the scale row (pulled down, it is
// there); a list shorter than the screen cannot scroll and shows it; pickers start at the top.
TEST_F(ListScreen, BrowsingStartsWithTheSearchRowScrolledOut) {
    struct Case {
        const char* what;
        int32_t mode;
        int extraRows;
        long firstSectionInSight;
    };
    const Case cases[] = {
        {"a long list browsed", kivListController::kModeDiagramm, 30, 1},
        {"a long list, all of it", kivListController::kModeAll, 30, 1},
        {"a short list browsed", kivListController::kModeDiagramm, 0, 0},
        {"a long list picking a diagram", kivListController::kModeDrillDown, 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(Idiom::Phone);
        // Openers of empty diagrams: rows in every mode, the pickers' too.
        for (int i = 0; i < c.extraRows; ++i) put(100 + i, 1, 200 + i, "Row " + std::to_string(i), "", 800 + 10.0 * i);
        auto& table = present(c.mode).tableView();
        // A table at rest sits at minus its top inset, so adding the inset gives the content
        // position just below the bar. It comes to 0 when nothing is scrolled out, and to the top
        // of section 1 when the search row is.
        const double topInSight = table.contentOffset().y + table.contentInset().top;
        EXPECT_DOUBLE_EQ(topInSight, table.rectForRow({c.firstSectionInSight, 0}).minY());
        if (c.firstSectionInSight == 1) {
            table.setContentOffset(table.minimumContentOffset());
            driver::settle();
            EXPECT_TRUE(table.cellForRow({0, 0}));
        }
        TearDown();
    }
}

TEST_F(ListScreen, PickersOfDiagramsOfferTheFirstRowAndAHeader) {
    start();
    auto& list = present(kivListController::kModeDrillDown);
    auto model = driver::tableModel(list.tableView());
    EXPECT_EQ(model[0].rows.at(0).text, "Add new diagram");
    EXPECT_EQ(model[0].rows.at(0).height, 45);
    EXPECT_EQ(model[0].rows.at(0).accessory, platform::ui::AccessoryType::DisclosureIndicator);
    EXPECT_EQ(model[2].header, std::optional<std::string>("Select diagram to copy"));
    // Only objects that open a diagram are offered, so Sketch, Review, Build, Test and Notes are
    // missing.
    EXPECT_EQ(rowNames(list), (Names{"Project", "Design"}));
    EXPECT_FALSE(list.modeControl());
    EXPECT_FALSE(list.searchBar());
    ASSERT_TRUE(driver::tapRow(list.tableView(), {0, 0}));
    ASSERT_EQ(delegate->picked.size(), 1u);
    // The row for a new diagram reports ID 0, which is how the delegate tells it from an existing
    // object such as Design, 11.
    EXPECT_EQ(delegate->picked[0].kivID, 0u);
    ASSERT_TRUE(driver::tapRow(list.tableView(), {2, 1}));
    EXPECT_EQ(delegate->picked.back().kivID, 11u);
    EXPECT_EQ(delegate->dismissed, 0);  // the screen never closes itself
}

TEST_F(ListScreen, TypingSearchesOnceAfterTheLastKeyAndTheSearchKeyAtOnce) {
    start();
    auto& list = present(kivListController::kModeDiagramm);
    // Folding everything first shows that the search looks into branches that are not on screen.
    list.collapseAll();
    EXPECT_EQ(rowNames(list), (Names{"Project", "Notes"}));
    auto& loop = platform::RunLoop::main();
    ASSERT_TRUE(driver::typeInto(list.searchBar()->searchField(), "I"));
    // Keys fall at 0, 1 and 2 seconds. At 3.0 nothing has been searched, at 3.6 it has, so the
    // delay lies between 1.0 and 1.6 seconds after the last key. A delay counted from the first
    // key would have run out before the check at 3.0.
    loop.advance(1.0);
    ASSERT_TRUE(driver::typeText("D"));
    loop.advance(1.0);
    ASSERT_TRUE(driver::typeText("E"));
    loop.advance(1.0);
    EXPECT_EQ(rowNames(list), (Names{"Project", "Notes"}));  // 1 s after the last key: not yet
    loop.advance(0.6);
    // "IDE" in capitals: "first ideas" inside the collapsed branch, nothing else.
    EXPECT_EQ(rowNames(list), (Names{"Sketch"}));
    EXPECT_EQ(driver::tableModel(list.tableView())[2].rows.size(), 1u);
    EXPECT_FALSE(list.searchDeadline());
    // Focus has to survive the search, since typeText() names no field and the next key is meant
    // for the same one.
    EXPECT_TRUE(list.searchBar()->searchField().isFirstResponder());

    ASSERT_TRUE(driver::typeText("X"));
    ASSERT_TRUE(list.searchDeadline());
    // The loop is not advanced here, so the result can only come from the key itself; the pending
    // search is cancelled with it. No row contains "IDEX".
    ASSERT_TRUE(driver::pressKey(platform::ui::Key::Return));
    EXPECT_FALSE(list.searchDeadline());
    EXPECT_TRUE(list.visibleItems().empty());
    // A mode change keeps the text in the bar and applies it to the new rows.
    list.listModeChange(2);
    EXPECT_EQ(list.searchBar()->text(), "IDEX");
    EXPECT_TRUE(list.visibleItems().empty());
}

TEST_F(ListScreen, TheExpanderCollapsesARowThatOpensADiagramAndOtherwiseTheRowIsPicked) {
    start();
    auto& list = present(kivListController::kModeDiagramm);
    auto& table = list.tableView();
    // Gives null when the table has no cell for the row. The views belong to cells, so look one up
    // again after the rows change.
    auto layerAt = [&](long row) {
        auto cell = table.cellForRow({2, row});
        return cell ? dynamic_cast<kivListItemLayer*>(cell->contentView().viewWithTag(kivListController::kContentTag))
                    : nullptr;
    };
    auto* design = layerAt(1);
    ASSERT_TRUE(design && design->item()->name == "Design");
    const double indent = kivListItemLayer::indentUnit();
    // Design lies one level deep, so a point 10 past one indent unit falls on its expander. Build,
    // at the same level, is touched at the same point below and is picked instead, because it
    // opens nothing.
    ASSERT_TRUE(driver::tapIn(*design, {indent + 10, 10}));
    EXPECT_EQ(rowNames(list), (Names{"Project", "Design", "Sketch", "Review", "Build", "Test", "Notes"}));
    EXPECT_TRUE(delegate->picked.empty());
    // Sketch and Review now stand between them, so Build has moved from row 2 to row 4.
    auto* build = layerAt(4);
    ASSERT_TRUE(build && build->item()->name == "Build");
    ASSERT_TRUE(driver::tapIn(*build, {indent + 10, 10}));
    ASSERT_EQ(delegate->picked.size(), 1u);
    EXPECT_EQ(delegate->picked[0].kivID, 14u);
}

TEST_F(ListScreen, BarControlsSwitchModesExpandCollapseAndClose) {
    start();
    auto& list = present(kivListController::kModeDiagramm);
    auto* box = list.navigationItem().rightBarButtonItem()->customView().get();
    auto buttons = driver::findAll<platform::ui::Button>(box);
    ASSERT_EQ(buttons.size(), 2u);
    ASSERT_TRUE(driver::tapView(*buttons[1]));  // minus
    EXPECT_EQ(rowNames(list), (Names{"Project", "Notes"}));
    ASSERT_TRUE(driver::tapView(*buttons[0]));  // plus
    // Plus unfolds every level, Design included, which gives all seven objects.
    EXPECT_EQ(list.itemsCount(), 7);
    ASSERT_TRUE(driver::selectSegment(*list.modeControl(), 0));
    EXPECT_EQ(list.mode(), kivListController::kModeBrief);
    EXPECT_EQ(rowNames(list), (Names{"Project", "Build"}));  // the running ones
    EXPECT_EQ(driver::tableModel(list.tableView())[2].rows.size(), 2u);
    ASSERT_TRUE(list.navigationItem().leftBarButtonItem());
    ASSERT_TRUE(driver::tapBarItem(*list.navigationItem().leftBarButtonItem()));
    EXPECT_EQ(delegate->dismissed, 1);
}

TEST_F(ListScreen, AssignmentsModeIsTitledByTheResourceAndFiltersBrief) {
    start();
    // Set before the list is made, because the title and the rows both depend on this ID.
    delegate->resource = resource;
    auto& list = present(kivListController::kModeAssignments);
    EXPECT_EQ(list.title(), "Ann");
    // Only Build is assigned to Ann; Project is listed as the branch that holds it.
    EXPECT_EQ(rowNames(list), (Names{"Project", "Build"}));
    ASSERT_TRUE(driver::selectSegment(*list.modeControl(), 0));
    EXPECT_TRUE(list.isBriefFilter());
    EXPECT_EQ(driver::tableModel(list.tableView())[2].rows.size(), 2u);  // both run

    delegate->resource = 999999;
    // Built but never presented: the title has to be right without the view being shown, and an ID
    // that matches no resource falls back to the general one.
    kivListController unknown(delegate, kivListController::kModeAssignments);
    EXPECT_EQ(unknown.title(), "Assignments");
}

// With an unnamed trigger and folder at the bottom, each shown by its type's name.
TEST_F(ListScreen, LooksOnTheTablet) {
    start(Idiom::Tablet);
    putUnnamed();
    present(kivListController::kModeDiagramm);
    uitest::compareWithReference("outline-list-tablet.png");
}

TEST_F(ListScreen, LooksOnThePhone) {
    start(Idiom::Phone);
    putUnnamed();
    present(kivListController::kModeDiagramm);
    uitest::compareWithReference("outline-list-phone.png");
}

// Taller than the screen: it opens on the scale row, the search row above it out of sight.
TEST_F(ListScreen, ALongListLooksOpenedPastTheSearchRow) {
    for (Idiom idiom : {Idiom::Tablet, Idiom::Phone}) {
        start(idiom);
        // These rows open nothing, unlike those in the scrolling test, which also has to fill a
        // picker.
        for (int i = 0; i < 30; ++i) put(100 + i, 1, 0, "Row " + std::to_string(i), "", 800 + 10.0 * i);
        present(kivListController::kModeDiagramm);
        uitest::compareWithReference(idiom == Idiom::Tablet ? "outline-list-long-tablet.png"
                                                            : "outline-list-long-phone.png");
        TearDown();
    }
}

// The list opened from the diagram screen's list button: mode 2 over the open diagram; a row
// of another diagram switches the screen to it and closes the list.
TEST(ListFromDiagramScreen, OpensInDiagramModeAndAPickShowsTheRowsDiagram) {
    // Runs without the fixture, so the objects made by the first launch stay, and the diagram
    // opened by one of them serves as the other diagram to switch to.
    uitest::Screen ui(Idiom::Tablet);
    platform::Clock::set(coretest::kNow);
    auto app = AppDelegate_Shared::create();
    app->applicationDidFinishLaunchingBase();
    auto desktop = app->rootDiagramm();
    ASSERT_TRUE(desktop);
    auto screen = kivRootViewController::initWithDiagramm<kivDiagViewController>(desktop);
    app->setWindow(ui.window);
    app->setDiagCont(screen);
    ui.show(screen);
    std::shared_ptr<kivDiagramm> inner;
    for (const auto& o : desktop->kivObjects())
        if (o->name() == std::optional<std::string>("My first diagram")) inner = o->drillDown();
    ASSERT_TRUE(inner);
    auto task = kivObject::createWithName(std::string("Needle task"), platform::Rect{300, 300, 150, 120});
    inner->addObject(task);
    inner->save();

    screen->openList();
    driver::settle();
    auto* list = driver::findController<kivListController>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mode(), kivListController::kModeDiagramm);
    EXPECT_EQ(list->modeControl()->selectedSegmentIndex(), 1);
    ASSERT_NE(driver::findController<kivListNavController>(), nullptr);
    // Searched by name because the launch's own objects share the list; -1 remains if the task is
    // not there, and the check below then stops the test.
    long row = -1;
    for (long i = 0; i < list->itemsCount(); ++i)
        if (list->itemForRow(i)->name == "Needle task") row = i;
    ASSERT_GE(row, 0);
    // The row may lie below the visible part, and a tap needs it in sight. Scrolling without
    // animation and settling puts its cell in place first.
    list->tableView().scrollToRow({2, row}, platform::ui::TableScrollPosition::Middle, false);
    driver::settle();
    ASSERT_TRUE(driver::tapRow(list->tableView(), {2, row}));
    driver::settle();
    // The screen goes to the diagram that contains the task, not to one opened by it.
    EXPECT_EQ(screen->diagramm(), inner);
    // The list is looked up afresh, as the earlier pointer may no longer be used once the list has
    // closed.
    EXPECT_EQ(driver::findController<kivListController>(), nullptr);
}
