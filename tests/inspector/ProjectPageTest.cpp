// The Project page: which sections each object type shows, the time rows in their value and
// add forms, own and inherited assignments and material usages (cells, editing styles, taps,
// deletes checked in the store), what a locked card refuses, and screenshots.
#include <gtest/gtest.h>

#include "core/kivAssignment.h"
#include "core/kivMaterialUsage.h"
#include "inspector/kivAssignmentController.h"
#include "inspector/kivCardParmLateStartController.h"
#include "inspector/kivCardParmTimeController.h"
#include "inspector/kivMaterialComposedUsageController.h"
#include "inspector/kivMaterialUsageController.h"
#include "inspector/kivProjectPageDelegate.h"
#include "platform/ui/views/Label.h"
#include "tests/inspector/PlanningPageFixture.h"
#include "tests/ui/ReferenceImage.h"

using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;
using platform::ui::Idiom;
using platform::ui::IndexPath;
namespace driver = platform::ui::driver;

namespace {

// The helpers put assignments and material usages directly on an object, without going through the
// page. That is how a test gets inherited records, which the page itself offers no row to create,
// and how it can fill an object before the card opens.
class ProjectPage : public inspectortest::PlanningPageFixture {
protected:
    // The subtype decides how the page treats the record: own ones can be edited and deleted,
    // those from a group are shown for reading. Units are a percentage, so 25 is displayed as
    // "25%".
    std::shared_ptr<kivAssignment> assign(const std::shared_ptr<kivObject>& obj, const std::string& who, double units,
                                          uint64_t subtype = kivAssignment::kOwn) {
        auto a = kivAssignment::create();
        a->setResource(person(who));
        a->setUnits(units);
        a->setSubtype(subtype);
        obj->addAssignment(a);
        return a;
    }
    // Works like assign, for materials. The unit is fixed to "kg", and kComposed makes a rolled-up
    // usage that the page does not let the user delete.
    std::shared_ptr<kivMaterialUsage> use(const std::shared_ptr<kivObject>& obj, const std::string& what, double amount,
                                          uint64_t subtype = kivMaterialUsage::kOwn) {
        auto u = kivMaterialUsage::create();
        u->setResource(material(what, "kg"));
        u->setAmount(amount);
        u->setSubtype(subtype);
        obj->addMaterialUsage(u);
        return u;
    }
    // Casts to a reference, so a card open on some other page throws here instead of handing a
    // null pointer to the test.
    kivProjectPageDelegate& page() { return dynamic_cast<kivProjectPageDelegate&>(*inspector->pageDelegate()); }
    platform::ui::ViewController* top() { return card->topViewController().get(); }
    // Counts the rows of one link type in the whole store, not per object, so a test must know all
    // the records it has made. A query without a value gives -1.
    int64_t storedRows(int type) {
        return coretest::scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=" + std::to_string(type))
            .value_or(-1);
    }
};

// The table is opened once and the host's item is swapped under it, so the same page has to
// rebuild its sections for each type. The logical numbers check the mapping from a position in the
// table to a section's meaning: a group has no materials and yields 0 and 1, a time buffer just 0.
TEST_F(ProjectPage, SectionsFollowTheObjectType) {
    struct Case {
        int32_t type;
        std::vector<std::optional<std::string>> headers;
        std::vector<long> logical;
    } cases[] = {
        {ObjectTypeCommonProcess, {std::nullopt, "Work resources", "Material resources"}, {0, 1, 2}},
        {ObjectTypeDecisionPoint, {std::nullopt, "Work resources", "Material resources"}, {0, 1, 2}},
        {ObjectTypeGroup, {std::nullopt, "Work resources"}, {0, 1}},
        {ObjectTypeTimeBuffer, {std::nullopt}, {0}},
        {ObjectTypeProxy, {std::nullopt}, {0}},
    };
    auto& table = open(InspectorPageProject);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        host->item = addObject(c.type, "Item", {100, 100, 100, 80});
        table.reloadData();
        const auto model = driver::tableModel(table);
        // Must hold before the loop, which uses the same index for the model, the headers and the
        // logical numbers.
        ASSERT_EQ(model.size(), c.headers.size());
        for (std::size_t s = 0; s < model.size(); ++s) {
            EXPECT_EQ(model[s].header, c.headers[s]);
            EXPECT_EQ(page().sectionForSection(static_cast<long>(s)), c.logical[s]);
        }
        EXPECT_EQ(model[0].rows.size(), 2u);
        // Entering and leaving editing reloads only the sections that exist.
        inspector->startEdit();
        inspector->cancelEdited();
    }
    host->item = nullptr;  // no object: nothing to show
    table.reloadData();
    for (const auto& section : driver::tableModel(table)) EXPECT_TRUE(section.rows.empty());
}

TEST_F(ProjectPage, TimeRowsOfferToAddOnAnEditableCardAndSayNoTimeOnALockedOne) {
    auto& table = open(InspectorPageProject);
    auto model = driver::tableModel(table);
    EXPECT_EQ(model[0].rows[0].text, "Add expected time");
    EXPECT_EQ(model[0].rows[1].text, "Add late start time");
    EXPECT_TRUE(model[0].rows[1].hasImage);
    EXPECT_EQ(model[0].rows[0].accessory, AccessoryType::DisclosureIndicator);
    inspector->startEdit();
    // The model is a snapshot of the table, so it is taken anew after each change of mode or data.
    model = driver::tableModel(table);
    EXPECT_EQ(model[0].rows[0].editingStyle, CellEditingStyle::Insert);
    EXPECT_EQ(model[0].rows[1].editingStyle, CellEditingStyle::Insert);
    inspector->cancelEdited();

    // A tap opens the three-point editor, the late-start row its card.
    driver::tapRow(table, {0, 0});
    EXPECT_TRUE(dynamic_cast<kivCardParmTimeController*>(top()));
    card->popViewController(false);
    driver::settle();
    driver::tapRow(table, {0, 1});
    EXPECT_TRUE(dynamic_cast<kivCardParmLateStartController*>(top()));
    card->popViewController(false);
    driver::settle();

    // Locks the plan while the card is open. The reload makes the page ask again whether it may
    // edit, and the rows turn from offers to add into plain values.
    d->setIsHiddenOrLocked(true);
    table.reloadData();
    model = driver::tableModel(table);
    EXPECT_EQ(model[0].rows[0].text, "Expected time");
    EXPECT_EQ(model[0].rows[0].detail, "no time");
    EXPECT_EQ(model[0].rows[1].text, "Late start");
    EXPECT_EQ(model[0].rows[1].detail, "no time");
    EXPECT_EQ(model[0].rows[0].accessory, AccessoryType::None);
    // Taps open nothing on a locked card.
    driver::tapRow(table, {0, 0});
    driver::tapRow(table, {0, 1});
    // Just the inspector itself is on the stack, so neither tap pushed a card.
    EXPECT_EQ(card->viewControllers().size(), 1u);
}

TEST_F(ProjectPage, DeletingTheTimesClearsThemAndTheRowsOfferToAddAgain) {
    task->setTimeUnitType(3);
    task->setExpectedTime(7200);
    task->setLateStartTime(3600);
    auto& table = open(InspectorPageProject, Idiom::Tablet, true);
    auto model = driver::tableModel(table);
    EXPECT_EQ(model[0].rows[0].text, "Expected time");
    // The expected text comes from the object's own formatting, so the test checks that the row
    // shows it without fixing how a time is written.
    EXPECT_EQ(model[0].rows[0].detail, task->objectTimeString());
    EXPECT_EQ(model[0].rows[1].detail, task->objectLateStartTimeString());
    EXPECT_EQ(model[0].rows[0].editingStyle, CellEditingStyle::Delete);
    EXPECT_EQ(model[0].rows[1].editingStyle, CellEditingStyle::Delete);

    // Acts as the tap on a row's editing control would. What happens follows the row: these two
    // hold a time and delete it, while an add row would insert.
    table.commitEditing({0, 0});
    table.commitEditing({0, 1});
    // The two times mark absence differently: a cleared expected time is -1, a cleared late start
    // is 0. Code that tests for a missing time must not mix them up.
    EXPECT_DOUBLE_EQ(task->expectedTimeDirect(), -1);
    EXPECT_DOUBLE_EQ(task->lateStartTime(), 0);
    model = driver::tableModel(table);
    EXPECT_EQ(model[0].rows[0].text, "Add expected time");
    EXPECT_EQ(model[0].rows[1].text, "Add late start time");
    EXPECT_EQ(model[0].rows[1].editingStyle, CellEditingStyle::Insert);
    auto back = stored(task);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->isHaveExpectedTime());
    EXPECT_DOUBLE_EQ(back->lateStartTime(), 0);
}

TEST_F(ProjectPage, OwnAndInheritedAssignmentsInEditingMode) {
    assign(task, "Ann", 100);
    assign(task, "Bob", 50);
    auto inherited = assign(task, "Cleo", 25, kivAssignment::kFromGroup);
    auto& table = open(InspectorPageProject, Idiom::Tablet, true);
    auto model = driver::tableModel(table);
    // Three assignments and the add row, which comes last and is there because the table is in
    // editing mode.
    ASSERT_EQ(model[1].rows.size(), 4u);
    EXPECT_EQ(model[1].rows[3].text, "Assign working resource");
    EXPECT_EQ(model[1].rows[3].editingStyle, CellEditingStyle::Insert);
    EXPECT_EQ(model[1].rows[0].editingStyle, CellEditingStyle::Delete);
    EXPECT_EQ(model[1].rows[0].editingAccessory, AccessoryType::DisclosureIndicator);
    EXPECT_EQ(model[1].rows[2].editingStyle, CellEditingStyle::None);
    EXPECT_EQ(model[1].rows[2].accessory, AccessoryType::None);
    EXPECT_EQ(model[1].rows[2].editingAccessory, AccessoryType::None);

    // The cell's own labels: name, units, note; the inherited name in gray.
    auto cell = table.cellForRow({1, 2});
    ASSERT_TRUE(cell);
    auto label = [&](int tag) { return dynamic_cast<platform::ui::Label*>(cell->contentView().viewWithTag(tag)); };
    ASSERT_TRUE(label(kivProjectPageDelegate::kNameTag) && label(kivProjectPageDelegate::kNoteTag));
    EXPECT_EQ(label(kivProjectPageDelegate::kNameTag)->text(), "Cleo");
    EXPECT_EQ(label(kivProjectPageDelegate::kUnitsTag)->text(), "25%");
    EXPECT_EQ(label(kivProjectPageDelegate::kNoteTag)->text(), "group assignment");
    EXPECT_NE(label(kivProjectPageDelegate::kNameTag)->textColor(), platform::gfx::Color::black());

    // A cell that showed the note shows none when it is filled with an own assignment.
    const auto rows = page().model()[1].rows;
    // Fills the cell that showed Cleo with Ann's row, as a table does when it reuses a cell. The
    // note and the gray colour have to be reset explicitly, or an own assignment would look
    // inherited.
    rows[0].customize(*cell);
    EXPECT_EQ(label(kivProjectPageDelegate::kNoteTag)->text(), "");
    EXPECT_EQ(label(kivProjectPageDelegate::kNameTag)->text(), "Ann");
    EXPECT_EQ(label(kivProjectPageDelegate::kNameTag)->textColor(), platform::gfx::Color::black());

    // A tap on the inherited one opens nothing; on an own one the assignment editor.
    driver::tapRow(table, {1, 2});
    EXPECT_EQ(card->viewControllers().size(), 1u);
    driver::tapRow(table, {1, 1});
    auto* editor = dynamic_cast<kivAssignmentController*>(top());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->assignment()->resource()->name(), "Bob");
    EXPECT_TRUE(editor->isCanEdit());
    card->popViewController(false);
    driver::settle();

    // A delete for the inherited one changes nothing; the own one leaves the store.
    d->save();
    // The inherited record is stored as well, so the count starts at 3 and not at 2.
    EXPECT_EQ(storedRows(ObjectLinkTypeAssignment), 3);
    host->calls.clear();
    // Sends the delete although the row offers no delete control. The page has to refuse by
    // itself: no record goes and nothing is reported.
    table.commitEditing({1, 2});
    EXPECT_EQ(task->assignments()->size(), 3u);
    EXPECT_EQ(host->count("objectChangedWithDelay"), 0);
    table.commitEditing({1, 0});
    EXPECT_EQ(task->assignments()->size(), 2u);
    // No save is called between the delete and this count, so the drop from 3 to 2 is the page's
    // own doing.
    EXPECT_EQ(storedRows(ObjectLinkTypeAssignment), 2);
    EXPECT_EQ(host->count("objectChangedWithDelay"), 1);
    // The two assignments left and the add row.
    EXPECT_EQ(texts(table, 1).size(), 3u);
    EXPECT_TRUE(inherited->object());
}

TEST_F(ProjectPage, TheAddRowAddsARecordAndOpensItsEditor) {
    auto& table = open(InspectorPageProject, Idiom::Tablet, true);
    // The task has no assignments yet, so the add row is the first row of its section.
    driver::tapRow(table, {1, 0});
    // The list can be absent until a first record is added, hence the check before it is
    // dereferenced.
    ASSERT_TRUE(task->assignments());
    EXPECT_EQ(task->assignments()->size(), 1u);
    EXPECT_TRUE(dynamic_cast<kivAssignmentController*>(top()));
    card->popViewController(false);
    driver::settle();
    // Until a resource is chosen the row says so.
    auto cell = table.cellForRow({1, 0});
    ASSERT_TRUE(cell);
    auto* name = dynamic_cast<platform::ui::Label*>(cell->contentView().viewWithTag(kivProjectPageDelegate::kNameTag));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "[undefined]");

    table.commitEditing({2, 0});  // the material add row through its insert control
    ASSERT_TRUE(task->materialUsages());
    EXPECT_EQ(task->materialUsages()->size(), 1u);
    auto* usage = dynamic_cast<kivMaterialUsageController*>(top());
    ASSERT_TRUE(usage);
    // The editor works on the very record that was added to the task, not on a copy.
    EXPECT_EQ(usage->mtUsage(), task->materialUsages()->front());
    // One report for both adds together. Opening a material usage reports once, as the next test
    // shows, so adding and opening the assignment contributes none.
    EXPECT_EQ(host->count("objectChanged"), 1);
}

TEST_F(ProjectPage, MaterialRowsOpenTheEditorOrTheReadOnlyView) {
    auto own = use(task, "Flour", 2);
    auto rolled = use(task, "Salt", 1, kivMaterialUsage::kComposed);
    auto& table = open(InspectorPageProject);
    auto model = driver::tableModel(table);
    // Two usages and no add row, since the table is not in editing mode.
    ASSERT_EQ(model[2].rows.size(), 2u);
    EXPECT_EQ(model[2].rows[1].accessory, AccessoryType::DisclosureIndicator);  // inherited ones open too
    auto cell = table.cellForRow({2, 1});
    ASSERT_TRUE(cell);
    auto label = [&](int tag) { return dynamic_cast<platform::ui::Label*>(cell->contentView().viewWithTag(tag)); };
    EXPECT_EQ(label(kivProjectPageDelegate::kNoteTag)->text(), "[D]");
    EXPECT_EQ(label(kivProjectPageDelegate::kUnitsTag)->text(), rolled->objectAmountString());

    driver::tapRow(table, {2, 1});
    // The subtype picks the screen: a rolled-up usage opens in the composed view, an own one in
    // the editor.
    auto* composed = dynamic_cast<kivMaterialComposedUsageController*>(top());
    ASSERT_TRUE(composed);
    EXPECT_EQ(composed->mtUsage(), rolled);
    card->popViewController(false);
    driver::settle();
    driver::tapRow(table, {2, 0});
    auto* editor = dynamic_cast<kivMaterialUsageController*>(top());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->mtUsage(), own);
    // One report for each of the two usages opened, the read-only one included.
    EXPECT_EQ(host->count("objectChanged"), 2);

    // A rolled-up usage cannot be deleted; an own one can.
    card->popViewController(false);
    driver::settle();
    inspector->startEdit();
    model = driver::tableModel(table);
    EXPECT_EQ(model[2].rows[0].editingStyle, CellEditingStyle::Delete);
    EXPECT_EQ(model[2].rows[1].editingStyle, CellEditingStyle::None);
    EXPECT_EQ(model[2].rows[2].text, "Add material resource");
    // As with inherited assignments, the refusal must lie in the page and not just in the missing
    // delete control.
    table.commitEditing({2, 1});
    EXPECT_EQ(task->materialUsages()->size(), 2u);
}

TEST_F(ProjectPage, TheAmountLabelIsNarrowerWhileEditing) {
    use(task, "Flour", 2);
    auto& table = open(InspectorPageProject);
    auto cell = table.cellForRow({2, 0});
    ASSERT_TRUE(cell);
    auto* amount = cell->contentView().viewWithTag(kivProjectPageDelegate::kUnitsTag);
    ASSERT_TRUE(amount);
    // Measured before editing starts, because the same cell is filled again below and its label
    // then has the new width.
    const double viewing = amount->frame().width;
    inspector->startEdit();
    // Fills the cell at hand once more instead of asking the table for a new one, so both widths
    // are measured on the same label.
    page().model()[2].rows[0].customize(*cell);
    EXPECT_DOUBLE_EQ(viewing - amount->frame().width, 20);
}

// Tries each way round the lock: swiping, forcing the table into editing, committing a delete and
// calling the add methods. The task is given an assignment, a material and a time beforehand, so
// that a delete that got through would show.
TEST_F(ProjectPage, ALockedCardHasNoAddRowsAndDeletesNothing) {
    auto a = assign(task, "Ann", 100);
    use(task, "Flour", 2);
    task->setExpectedTime(3600);
    d->setIsHiddenOrLocked(true);
    auto& table = open(InspectorPageProject);
    EXPECT_FALSE(inspector->isCanEdit());
    for (IndexPath at : {IndexPath{0, 0}, IndexPath{1, 0}, IndexPath{2, 0}}) EXPECT_FALSE(table.beginSwipeToDelete(at));
    // Goes past the inspector, which would not start editing here. The add rows must depend on the
    // card being editable and not on the table's mode alone.
    table.setEditing(true);  // even if the table were put into editing
    table.reloadData();
    EXPECT_EQ(texts(table, 1).size(), 1u);
    EXPECT_EQ(texts(table, 2).size(), 1u);
    table.commitEditing({1, 0});
    table.commitEditing({2, 0});
    table.commitEditing({0, 0});
    EXPECT_EQ(task->assignments()->size(), 1u);
    EXPECT_EQ(task->materialUsages()->size(), 1u);
    EXPECT_DOUBLE_EQ(task->expectedTimeDirect(), 3600);
    // Called directly, as a locked card shows no row that would lead to them. Both counts must
    // stay at 1.
    page().addMaterialUsage();
    page().addAssignment();
    EXPECT_EQ(task->assignments()->size(), 1u);
    EXPECT_EQ(task->materialUsages()->size(), 1u);
    // An own assignment opens read-only.
    table.setEditing(false);
    driver::tapRow(table, {1, 0});
    auto* editor = dynamic_cast<kivAssignmentController*>(top());
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->isCanEdit());
}

class ProjectPageLook : public ProjectPage {
protected:
    // Puts the different kinds of row into one picture: an expected time next to an empty late
    // start, an own and a group assignment, and an own usage next to a rolled-up one that is
    // produced rather than used.
    void fill() {
        task->setTimeUnitType(3);
        task->setExpectedTime(5400);
        assign(task, "Ann Baker", 100);
        assign(task, "Oven crew", 50, kivAssignment::kFromGroup);
        use(task, "Flour", 2.5);
        use(task, "Bread", 4, kivMaterialUsage::kComposed)->setIsProducing(true);
    }
};

TEST_F(ProjectPageLook, OnTheTablet) {
    fill();
    // The last argument opens the card in editing mode, so this picture has the add rows and the
    // delete controls. The phone picture leaves it out and shows the same data for viewing.
    open(InspectorPageProject, Idiom::Tablet, true);
    uitest::compareWithReference("inspector-project-tablet.png");
}

TEST_F(ProjectPageLook, OnThePhone) {
    fill();
    open(InspectorPageProject, Idiom::Phone);
    uitest::compareWithReference("inspector-project-phone.png");
}

}  // namespace
