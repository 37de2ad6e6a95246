// The assignment editor: its rows with and without a resource, the units as shown and as
// offered to the picker, the three modes and their descriptions, the picks written to the
// assignment with one delayed host update, the list opened once for a new assignment, what a
// read-only editor refuses, and its look.
#include <gtest/gtest.h>

#include "core/kivAssignment.h"
#include "core/kivDiagramm.h"
#include "core/kivWorkResource.h"
#include "inspector/kivAssignmentController.h"
#include "inspector/kivInspectorController.h"
#include "navigation/kivUnitsController.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/views/Label.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/inspector/InspectorTestSupport.h"
#include "tests/ui/ReferenceImage.h"

using inspectortest::CardScreen;
using inspectortest::RecordingHost;
using platform::ui::AccessoryType;
using platform::ui::Idiom;
namespace driver = platform::ui::driver;

namespace {

// The fixture is one diagram with the object "Pack", which holds one assignment of 100 units and
// no resource. A test may call open() several times: each call builds a new screen, card and
// editor, but over the same assignment, so units, mode and resource set earlier in the test carry
// over into the next editor.
class AssignmentEditor : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The default page is set on the class, not on one card, so it is put back to General
        // before each test; otherwise a card could start on a page chosen elsewhere.
        kivInspectorController::setDefaultPageTag(InspectorPageGeneral);
        d = kivDiagramm::diagrammWithName("Plan", platform::Rect{0, 0, 2000, 2000});
        host = std::make_shared<RecordingHost>();
        host->shown = d;
        obj = kivObject::kivObjectByType(ObjectTypeCommonProcess);
        obj->initWithName("Pack", platform::Rect{400, 300, 150, 100});
        d->addObject(obj);
        host->item = obj;
        worker = kivWorkResource::create();
        worker->setName(std::string("Ann Lee"));
        worker->setKey(std::string("ANN-7"));
        // The worker is registered but not given to the assignment, so a test starts from the case
        // without a resource and calls setResource itself when it needs one.
        kivWorkResource::addWorkResource(worker);
        assignment = kivAssignment::create();
        assignment->setUnits(100);
        obj->addAssignment(assignment);
    }
    // The card leaves the screen before it is released, and the base fixture goes down last
    // because the objects shown belong to its store. The null check covers a test that ended
    // before open().
    void TearDown() override {
        if (screen) screen->close();
        card.reset();
        screen.reset();
        CoreTest::TearDown();
    }
    // Shows the editor over the inspector of a fresh card. The host's modal flag follows the idiom
    // and is set before the card is built from that host. settle() lets the push finish, so the
    // caller can read the table at once.
    kivAssignmentController& open(Idiom idiom = Idiom::Tablet, bool canEdit = true) {
        screen = std::make_unique<CardScreen>(idiom);
        host->modal = idiom == Idiom::Phone;
        card = std::make_shared<kivCardController>(host);
        screen->open(card);
        editor = std::make_shared<kivAssignmentController>(assignment, host, canEdit);
        card->pushViewController(editor, false);
        driver::settle();
        return *editor;
    }
    platform::ui::TableView& table() { return editor->tableView(); }
    // The name and key lines of the resource row.
    std::vector<std::string> resourceLines() {
        // The labels come in the order in which the view search meets them, and the tests compare
        // that order: name first, key second. Empty labels are left out, so a line without text
        // makes the result shorter rather than adding "".
        std::vector<std::string> out;
        auto cell = table().cellForRow({0, 0});
        for (auto* label : driver::findAll<platform::ui::Label>(&cell->contentView()))
            if (!label->text().empty()) out.push_back(label->text());
        return out;
    }
    // Searches the whole table for a segmented control, as the modes have one and the other rows
    // none. The result is null when the row is not there, and the pointer belongs to the view tree
    // of the editor now open.
    platform::ui::SegmentedControl* modes() { return driver::find<platform::ui::SegmentedControl>(&table()); }
    // The description label is told from the other labels of the row by its limit of 7 lines. If
    // that limit changes in the cell, this returns "?", which fails a comparison with a readable
    // text instead of a crash.
    std::string modeText() {
        auto cell = table().cellForRow({1, 0});
        for (auto* label : driver::findAll<platform::ui::Label>(&cell->contentView()))
            if (label->numberOfLines() == 7) return label->text();
        return "?";
    }

    std::shared_ptr<kivDiagramm> d;
    std::shared_ptr<kivObject> obj;
    std::shared_ptr<RecordingHost> host;
    std::shared_ptr<kivWorkResource> worker;
    std::shared_ptr<kivAssignment> assignment;
    std::unique_ptr<CardScreen> screen;
    std::shared_ptr<kivCardController> card;
    std::shared_ptr<kivAssignmentController> editor;
};

TEST_F(AssignmentEditor, RowsWithAndWithoutResource) {
    struct Case {
        bool withResource;
        double units;
        Idiom idiom;
        std::vector<std::string> lines;
        std::string unitsText;
        AccessoryType unitsAccessory;
    };
    // 99.6 tells rounding from cutting: the row shows it rounded as "100%", while units() below
    // gives 99. The units row has a disclosure mark on the phone but not on the tablet; the
    // resource row has one on both.
    const std::vector<Case> cases{
        {false, 100, Idiom::Tablet, {"[undefined]", "\u2722 ?"}, "100%", AccessoryType::None},
        {true, 99.6, Idiom::Tablet, {"Ann Lee", "ANN-7"}, "100%", AccessoryType::None},
        {true, 45, Idiom::Phone, {"Ann Lee", "ANN-7"}, "45%", AccessoryType::DisclosureIndicator},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unitsText);
        // Both values are written again for each case, since the assignment still holds those of
        // the case before. A null resource gives the two placeholder lines of the first case.
        assignment->setResource(c.withResource ? worker : nullptr);
        assignment->setUnits(c.units);
        open(c.idiom);
        EXPECT_EQ(editor->title(), "Assignment");
        const auto model = driver::tableModel(table());
        // The checks below index both sections directly, so a wrong count has to end the test
        // here.
        ASSERT_EQ(model.size(), 2u);
        EXPECT_EQ(model[0].header, "Working resource");
        EXPECT_EQ(model[1].header, "Assignment mode");
        EXPECT_EQ(resourceLines(), c.lines);
        EXPECT_EQ(model[0].rows[0].accessory, AccessoryType::DisclosureIndicator);
        EXPECT_EQ(model[0].rows[1].text, "Work units");
        EXPECT_EQ(model[0].rows[1].detail, c.unitsText);
        EXPECT_EQ(model[0].rows[1].accessory, c.unitsAccessory);
        EXPECT_DOUBLE_EQ(model[0].rows[0].height, 55);
        EXPECT_DOUBLE_EQ(model[1].rows[0].height, c.idiom == Idiom::Tablet ? 120 : 140);
        screen->close();
    }
    // The picker is offered the units cut to a whole number, and its least value.
    assignment->setUnits(99.6);
    // This controller is never pushed on a card: the values offered to the picker come from the
    // assignment alone and need no view.
    kivAssignmentController plain(assignment, host, true);
    EXPECT_EQ(plain.units(), 99);
    EXPECT_EQ(plain.minUnits(), 5);
    EXPECT_EQ(plain.unitsTitle(), "Assignment units");
}

// Each segment is picked through the control itself, so the test covers the path from the tap to
// the assignment, the description and the host.
TEST_F(AssignmentEditor, EachModeShowsItsDescriptionAndTellsTheHostLater) {
    assignment->setResource(worker);
    open();
    auto* control = modes();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->numberOfSegments(), 3);
    EXPECT_EQ(control->selectedSegmentIndex(), 0);
    std::vector<std::string> seen;
    // The editor starts in mode 0, so the order 1, 2, 0 makes each pick a real change and still
    // ends by showing the text of mode 0. The expected texts below therefore stand in pick order,
    // not in mode order.
    for (long mode : {1L, 2L, 0L}) {
        ASSERT_TRUE(driver::selectSegment(*control, mode));
        EXPECT_EQ(assignment->addMode(), mode);
        seen.push_back(modeText());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "The resource's working time, scaled by its work units, is added to the object's calendar.",
                        "The resource's work units scale the object's working time: at 50% the work takes twice as long.",
                        "The resource's working time is added to the object's calendar: the work runs whenever the "
                        "resource works."}));
    // Three picks give three delayed updates, one for each, and no immediate one.
    EXPECT_EQ(host->count("objectChangedWithDelay"), 3);
    EXPECT_EQ(host->count("objectChanged"), 0);
    // The modes run from 0 to 2; a number past the last gives an empty key.
    EXPECT_EQ(kivAssignmentController::modeDescriptionKey(3), "");
}

// Calls the two methods through which a pick comes back, setUnits and selectedWorkResource,
// without going through the wheels or the list.
TEST_F(AssignmentEditor, PicksAreWrittenToTheAssignment) {
    open();
    // Cleared first, so that a set flag below can come only from setUnits.
    assignment->setIsNeedSave(false);
    editor->setUnits(50);
    EXPECT_DOUBLE_EQ(assignment->units(), 50);
    EXPECT_TRUE(assignment->isNeedSave());
    // The test does not reload the table: setUnits itself has to bring the row up to date.
    EXPECT_EQ(driver::rowModel(table(), {0, 1})->detail, "50%");

    // The resource list sits on top while the user picks; the pick closes it.
    card->pushViewController(std::make_shared<platform::ui::ViewController>(), false);
    driver::settle();
    editor->selectedWorkResource(worker);
    driver::settle();
    EXPECT_EQ(assignment->resource(), worker);
    EXPECT_EQ(card->topViewController(), editor);
    EXPECT_EQ(resourceLines(), (std::vector<std::string>{"Ann Lee", "ANN-7"}));
    // One update for the units and one for the resource.
    EXPECT_EQ(host->count("objectChangedWithDelay"), 2);
}

TEST_F(AssignmentEditor, TheUnitsRowOpensTheWheels) {
    // With a resource, so the resource list does not open over the wheels.
    assignment->setResource(worker);
    assignment->setUnits(120);
    open(Idiom::Phone);
    ASSERT_TRUE(driver::tapRow(table(), {0, 1}));
    auto picker = std::dynamic_pointer_cast<kivUnitsController>(card->topViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "Assignment units");
    // 120 stands on the wheels as 1, 2 and 0 in components 0, 1 and 2. In the calls below the row
    // comes before the component: row 0 in component 0 leaves 020, which is 20, and row 0 in
    // component 1 then leaves 000, which is raised to 5.
    EXPECT_EQ(picker->wheelsValue(), 120);
    // Hundreds to 0: 20 is reported as it is.
    ASSERT_TRUE(driver::selectPickerRow(*picker->unitsPicker(), 0, 0));
    EXPECT_DOUBLE_EQ(assignment->units(), 20);
    // Tens to 0 as well: below the least 5, the ones wheel turns up to it.
    ASSERT_TRUE(driver::selectPickerRow(*picker->unitsPicker(), 0, 1));
    EXPECT_DOUBLE_EQ(assignment->units(), 5);
    EXPECT_EQ(picker->unitsPicker()->selectedRow(2), 5);
}

TEST_F(AssignmentEditor, TheEditsReachTheStore) {
    // Saved once before the edits, so the second save has to carry changes made to a diagram that
    // was stored already.
    d->save();
    assignment->setResource(worker);
    open();
    editor->setUnits(60);
    ASSERT_TRUE(driver::selectSegment(*modes(), 2));
    d->save();
    // Reads one column of the object's assignment record. The object has a single assignment, so
    // its id and the link type are enough to find it. A missing record gives -1, which cannot be
    // mistaken for a mode or a number of units.
    auto stored = [&](const char* column) {
        return coretest::scalar(db(), std::string("SELECT ") + column +
                                          " FROM kiv_object_link WHERE link_type=1 AND ol_object_id=" +
                                          std::to_string(obj->kivID()))
            .value_or(-1);
    };
    // Units, mode and resource share one link record: 60 goes to the float column, mode 2 to the
    // integer column and the worker's id to the linked id.
    EXPECT_EQ(stored("ol_float_parm"), 60);
    EXPECT_EQ(stored("ol_int_parm"), 2);
    EXPECT_EQ(stored("linked_id"), static_cast<int64_t>(worker->kivID()));
}

TEST_F(AssignmentEditor, ANewAssignmentOpensTheResourceListOnce) {
    open();
    // isSwiped() is the mark that the list has had its one automatic opening. It is checked here,
    // after the return from another screen, and for the two cases that must leave it false.
    EXPECT_TRUE(editor->isSwiped());
    platform::RunLoop::main().advance(kivAssignmentController::kAutoOpenDelay);
    // Back from another screen: the list is not opened again.
    card->pushViewController(std::make_shared<platform::ui::ViewController>(), false);
    driver::settle();
    card->popViewController(false);
    driver::settle();
    EXPECT_TRUE(editor->isSwiped());
    screen->close();

    // A named resource, or an editor that may not edit, opens nothing by itself.
    open(Idiom::Tablet, false);
    EXPECT_FALSE(editor->isSwiped());
    screen->close();
    assignment->setResource(worker);
    open();
    EXPECT_FALSE(editor->isSwiped());
}

TEST_F(AssignmentEditor, AReadOnlyEditorChangesNothing) {
    assignment->setResource(worker);
    assignment->setAddMode(1);
    // The phone is used because an editor that may edit shows a disclosure mark on both rows
    // there, so their absence comes from canEdit alone.
    open(Idiom::Phone, false);
    const auto model = driver::tableModel(table());
    EXPECT_EQ(model[0].rows[0].accessory, AccessoryType::None);
    EXPECT_EQ(model[0].rows[1].accessory, AccessoryType::None);
    EXPECT_FALSE(modes()->isEnabled());
    EXPECT_EQ(modes()->selectedSegmentIndex(), 1);
    // The methods are called directly, past the disabled controls, because the editor itself has
    // to refuse. Each value differs from the one held (100 units, mode 1, the worker), so a write
    // that slipped through would show.
    editor->setUnits(20);
    editor->addModeChanged(2);
    editor->selectedWorkResource(nullptr);
    driver::tapRow(table(), {0, 0});
    driver::tapRow(table(), {0, 1});
    EXPECT_DOUBLE_EQ(assignment->units(), 100);
    EXPECT_EQ(assignment->addMode(), 1);
    EXPECT_EQ(assignment->resource(), worker);
    EXPECT_EQ(card->topViewController(), editor);
    EXPECT_EQ(host->count("objectChangedWithDelay"), 0);
}

TEST_F(AssignmentEditor, LooksOnTheTabletAndPhone) {
    // Set before the first opening and left alone afterwards, so both pictures show the same
    // assignment and differ by the idiom.
    assignment->setResource(worker);
    assignment->setUnits(75);
    assignment->setAddMode(2);
    open(Idiom::Tablet);
    uitest::compareWithReference("inspector-assignment-tablet.png");
    screen->close();
    open(Idiom::Phone);
    uitest::compareWithReference("inspector-assignment-phone.png");
}

}  // namespace
