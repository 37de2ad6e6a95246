// The locations list over a real registry: sections by type, the empty and "Add" rows, picks
// handed to the delegate with the destination flag, the read-only mode that changes nothing,
// adding and deleting.
#include <gtest/gtest.h>

#include "management/kivLocationController.h"
#include "management/kivLocationsController.h"
#include "management/kivLocationsListController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Label.h"
#include "tests/management/LocationTestSupport.h"

using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;
using platform::ui::IndexPath;

namespace {

// Keeps the picks in order, repeats included, so a test can check both how many there were and
// what each one carried.
struct RecordingPick : kivLocationsSelectionDelegate {
    std::vector<std::pair<std::shared_ptr<kivLocation>, bool>> picks;
    void selectedLocation(const std::shared_ptr<kivLocation>& l, bool destination) override {
        picks.emplace_back(l, destination);
    }
};

// The container is a member because rows push editors onto it and the tests read its top
// controller. Calling open again replaces it with a new one.
class LocationsList : public loctest::LocationFixture {
protected:
    // The list inside a navigation container, loaded.
    std::shared_ptr<kivLocationsListController> open(int64_t mode,
                                                     const std::shared_ptr<kivLocationsSelectionDelegate>& d = nullptr) {
        // The mode is a set of bits. In these tests 1 makes the list read-only and 2 marks picks
        // as destinations, while 0 without a delegate manages the locations.
        auto list = kivLocationsListController::initWithMode(mode, d);
        nav = std::make_shared<platform::ui::NavigationController>(list);
        // Asking for the view loads it but runs no appearance callbacks; a test that depends on
        // them calls viewDidAppear itself.
        list->view();
        return list;
    }
    // Each row's main text: the name label of location rows, the text label of the others.
    static std::vector<std::vector<std::string>> rows(kivLocationsListController& list) {
        // Goes through the list's own row methods instead of cells on a screen, so it needs no
        // window and also covers rows that would be scrolled out of sight.
        std::vector<std::vector<std::string>> out;
        auto& table = list.tableView();
        for (long s = 0; s < list.numberOfSections(table); ++s) {
            out.emplace_back();
            for (long r = 0; r < list.numberOfRows(table, s); ++r) {
                auto cell = list.cellForRow(table, {s, r});
                // Location rows carry a tagged name label, while the empty and "Add" rows use the
                // standard text label. Both the tag and the reuse identifier must match before the
                // name label is read.
                auto* name = dynamic_cast<platform::ui::Label*>(cell->contentView().viewWithTag(kivLocationsListController::kNameTag));
                out.back().push_back(name && cell->reuseIdentifier() == kivLocationsListController::kLocationCellIdentifier
                                         ? name->text()
                                         : cell->textLabel().text());
            }
        }
        return out;
    }
    std::shared_ptr<platform::ui::NavigationController> nav;
};

using Rows = std::vector<std::vector<std::string>>;

}  // namespace

TEST_F(LocationsList, EmptyRegistryByMode) {
    // The centre wraps a list in mode 16. After appearing, that list is in editing mode, so with
    // no locations each section holds just its "Add" row.
    auto centre = kivLocationsController::initLocationsController();
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->preferredContentSize().width, 550);
    EXPECT_EQ(centre->preferredContentSize().height, 600);
    auto manage = std::static_pointer_cast<kivLocationsListController>(centre->topViewController());
    ASSERT_TRUE(manage);
    EXPECT_EQ(manage->mode(), 16);
    EXPECT_EQ(manage->title(), "Locations");
    EXPECT_TRUE(manage->navigationItem().leftBarButtonItem());
    manage->view();
    // Nothing is on a screen here, so the appearance is reported by hand; the check for editing
    // follows it.
    manage->viewDidAppear(false);
    EXPECT_TRUE(manage->isEditing());
    EXPECT_EQ(rows(*manage), (Rows{{"Add geographical location"}, {"Add information location"}, {"Add logical location"}}));
    EXPECT_EQ(manage->titleForHeader(manage->tableView(), 1), "Information location");

    // 1 | 4 gives mode 5: read-only with the title for selecting. Appearing does not switch this
    // list to editing, and it has no right bar button.
    auto readOnly = open(1 | 4);
    readOnly->viewDidAppear(false);
    EXPECT_FALSE(readOnly->isEditing());
    EXPECT_FALSE(readOnly->navigationItem().rightBarButtonItem());
    EXPECT_EQ(readOnly->title(), "Select location");
    // Outside editing, an empty section still has one row, which holds the placeholder text. The
    // row count is therefore 1 where the location count is 0.
    EXPECT_EQ(rows(*readOnly), (Rows{{"No locations listed"}, {"No locations listed"}, {"No locations listed"}}));
}

TEST_F(LocationsList, RowsByTypeInRegistryOrder) {
    add(0, std::string("Harbour"), std::string("H"), 1 | 2);
    add(2, std::string("Shelf 4"), std::nullopt);
    add(0, std::string("Airport"), std::string("A"));
    add(7, std::string("Stray"), std::string("S"));  // no such type: in no section
    auto list = open(0);
    EXPECT_EQ(rows(*list), (Rows{{"Harbour", "Airport"}, {"No locations listed"}, {"Shelf 4"}}));
    // Counts locations, not rows: the registry holds four, two of them of type 0. Path {1, 0} is
    // the placeholder row of the empty section, so no location belongs to it.
    EXPECT_EQ(kivLocationsListController::resourceCountForSection(0), 2);
    EXPECT_FALSE(kivLocationsListController::resourceForPath({1, 0}));
    auto& table = list->tableView();
    auto shelf = list->cellForRow(table, {2, 0});
    auto* key = dynamic_cast<platform::ui::Label*>(shelf->contentView().viewWithTag(kivLocationsListController::kKeyTag));
    ASSERT_TRUE(key);
    // A location without a key shows a red warning in place of the key; the row still opens like
    // the others.
    EXPECT_EQ(key->text(), "Warning: no key defined");
    EXPECT_EQ(key->textColor(), platform::gfx::Color::rgba(1, 0, 0));
    EXPECT_EQ(shelf->accessoryType(), AccessoryType::DisclosureIndicator);
    list->setEditing(true, false);
    // Editing adds one row after the locations of each section and drops the placeholder. Section
    // 0 grows from two rows to three, so {0, 1} is still Airport and {0, 2} is the "Add" row,
    // which the two style checks below rely on.
    EXPECT_EQ(rows(*list), (Rows{{"Harbour", "Airport", "Add geographical location"},
                                 {"Add information location"},
                                 {"Shelf 4", "Add logical location"}}));
    EXPECT_EQ(list->editingStyleForRow(table, {0, 1}), CellEditingStyle::Delete);
    EXPECT_EQ(list->editingStyleForRow(table, {0, 2}), CellEditingStyle::Insert);
}

TEST_F(LocationsList, PicksCarryTheDestinationBit) {
    auto harbour = add(0, std::string("Harbour"), std::string("H"));
    // With a delegate both modes hand the location over instead of opening the editor. They differ
    // in the flag: bit 2 is clear in mode 0 and set in mode 2, giving false and true.
    for (int64_t mode : {int64_t{0}, int64_t{2}}) {
        auto chooser = std::make_shared<RecordingPick>();
        auto list = open(mode, chooser);
        EXPECT_EQ(list->cellForRow(list->tableView(), {0, 0})->accessoryType(), AccessoryType::DetailDisclosureButton);
        list->didSelectRow(list->tableView(), {0, 0});
        // The empty row picks nothing.
        list->didSelectRow(list->tableView(), {1, 0});
        // Two rows were selected but one pick is expected, because section 1 has no locations and
        // {1, 0} is its placeholder. The assertion also guards the indexing below.
        ASSERT_EQ(chooser->picks.size(), 1u);
        EXPECT_EQ(chooser->picks[0].first, harbour);
        EXPECT_EQ(chooser->picks[0].second, mode == 2);
        // The list stays; the delegate pops it.
        EXPECT_EQ(nav->topViewController(), list);
        // The detail button opens a read-only editor.
        list->accessoryButtonTapped(list->tableView(), {0, 0});
        auto editor = std::dynamic_pointer_cast<kivLocationController>(nav->topViewController());
        ASSERT_TRUE(editor);
        EXPECT_FALSE(editor->isCanEdit());
    }
}

TEST_F(LocationsList, ManagingAddsOpensAndDeletes) {
    auto harbour = add(0, std::string("Harbour"), std::string("H"));
    // Without a delegate, selecting a row opens the location in an editable editor, where the same
    // mode with a delegate would report a pick.
    auto list = open(0);
    list->didSelectRow(list->tableView(), {0, 0});
    auto editor = std::dynamic_pointer_cast<kivLocationController>(nav->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isCanEdit());
    EXPECT_EQ(editor->editedLocation(), harbour);
    // The first editor has to leave the stack, or the check after adding could find it instead of
    // the editor for the new location.
    nav->popViewController(false);

    list->setEditing(true, false);
    // Section 1 is empty and the list is editing, so {1, 0} is its "Add" row. The new location
    // takes its type from the section, here 1.
    list->didSelectRow(list->tableView(), {1, 0});
    ASSERT_EQ(kivLocation::locations().size(), 2u);
    // New locations go to the end of the registry, so the last one is the one just made.
    auto made = kivLocation::locations().back();
    EXPECT_EQ(made->locationType(), 1);
    // An identifier other than 0 shows that the location has been stored before its editor is
    // closed.
    EXPECT_NE(made->kivID(), 0u);  // written at once
    editor = std::dynamic_pointer_cast<kivLocationController>(nav->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->editedLocation(), made);
    nav->popViewController(false);

    // Deleting the last of a type outside editing brings back the empty row.
    list->setEditing(false, false);
    list->commitEditingStyle(list->tableView(), CellEditingStyle::Delete, {0, 0});
    // Harbour is gone and the location made above remains, so the count drops from 2 to 1 while
    // section 0 becomes empty.
    EXPECT_EQ(kivLocation::locations().size(), 1u);
    EXPECT_EQ(rows(*list)[0], std::vector<std::string>{"No locations listed"});
    // Deleting the empty row does nothing.
    list->commitEditingStyle(list->tableView(), CellEditingStyle::Delete, {0, 0});
    EXPECT_EQ(kivLocation::locations().size(), 1u);
}

TEST_F(LocationsList, ReadOnlyChangesNothing) {
    add(0, std::string("Harbour"), std::string("H"));
    // Mode 1 has to hold on every path to a change, so the test calls the methods directly instead
    // of relying on hidden buttons.
    auto list = open(1);
    auto& table = list->tableView();
    list->setEditing(true, false);
    EXPECT_FALSE(list->isEditing());
    EXPECT_FALSE(list->canEditRow(table, {0, 0}));
    EXPECT_EQ(list->editingStyleForRow(table, {0, 0}), CellEditingStyle::None);
    list->commitEditingStyle(table, CellEditingStyle::Delete, {0, 0});
    // With one location in section 0, row 1 is where the "Add" row would be if the list could be
    // edited.
    list->commitEditingStyle(table, CellEditingStyle::Insert, {0, 1});
    list->addNewLocation(0);
    EXPECT_EQ(kivLocation::locations().size(), 1u);
    // A row opens the editor read-only.
    list->didSelectRow(table, {0, 0});
    auto editor = std::dynamic_pointer_cast<kivLocationController>(nav->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->isCanEdit());
}
