// The work and material resource lists over real registries: sections by kind, placeholder
// and add rows, picks handed to the delegate, the read-only mode that changes nothing, adding
// with the default calendar, deleting the last of a section.
#include <gtest/gtest.h>

#include "core/kivMaterialResource.h"
#include "core/kivWorkResource.h"
#include "management/kivMaterialResourcesController.h"
#include "management/kivMaterialResourcesListController.h"
#include "management/kivWorkResourcesController.h"
#include "management/kivWorkResourcesListController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/views/Label.h"
#include "tests/management/LocationTestSupport.h"

using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;

namespace {

using ResRows = std::vector<std::vector<std::string>>;

// Drives the work and material lists by calling their table methods directly, as a table view
// would, and then checks the rows, the registries and the picks. addWork and addMaterial fill the
// registries, open builds a list in a chosen mode and loads its view, and rows reads the whole
// table back as text, one vector per section. The delegate structs record what a list hands over.
// The tests count whole registries, so each relies on starting with empty ones. Editing state
// decides whether a section ends in an add row, so it has to be set before rows is called.
struct WorkPicks : kivWorkResourceSelectionDelegate {
    std::vector<std::shared_ptr<kivWorkResource>> picks;
    void selectedWorkResource(const std::shared_ptr<kivWorkResource>& r) override { picks.push_back(r); }
};
// Keeps the shared pointers themselves, so a test can check that the very object in the registry
// was handed over and not just one with an equal name.
struct MaterialPicks : kivMaterialResourcesSelectionDelegate {
    std::vector<std::shared_ptr<kivMaterialResource>> picks;
    void selectedMaterialResource(const std::shared_ptr<kivMaterialResource>& r) override { picks.push_back(r); }
};

// Holds helpers that work for both lists, provided the list class offers initWithMode, kNameTag
// and kResourceCellIdentifier.
class ResourcesList : public loctest::LocationFixture {
protected:
    // D is deduced from the pointer, so a test without a delegate has to pass an empty shared_ptr
    // of the delegate type; a bare nullptr would not compile.
    template <class L, class D>
    std::shared_ptr<L> open(int64_t mode, const std::shared_ptr<D>& d) {
        auto list = L::initWithMode(mode, d);
        nav = std::make_shared<platform::ui::NavigationController>(list);
        // The result is dropped because the call is made for its effect: the view is loaded before
        // a test touches the table.
        list->view();
        return list;
    }
    // Each row's main text: the name label of resource rows, the text label of the others.
    template <class L>
    static ResRows rows(L& list) {
        ResRows out;
        auto& table = list.tableView();
        for (long s = 0; s < list.numberOfSections(table); ++s) {
            // The section's vector is added before its rows are read, so a section with no rows
            // would still appear, as an empty vector, and later sections keep their index.
            out.emplace_back();
            for (long r = 0; r < list.numberOfRows(table, s); ++r) {
                auto cell = list.cellForRow(table, {s, r});
                // The cast gives null when the tag finds nothing or a view of another kind, and
                // the row then falls back to its text label. The identifier is checked as well, so
                // a name label in another kind of cell is not read. "Drill" comes from the name
                // label, "No companies listed" from the text label.
                auto* name = dynamic_cast<platform::ui::Label*>(cell->contentView().viewWithTag(L::kNameTag));
                out.back().push_back(name && cell->reuseIdentifier() == L::kResourceCellIdentifier ? name->text()
                                                                                                 : cell->textLabel().text());
            }
        }
        return out;
    }
    // Fills the resource before registering it. Leaving the key out gives a resource whose row
    // shows the key warning.
    static std::shared_ptr<kivWorkResource> addWork(int32_t type, std::string name, OptString key = std::nullopt) {
        auto r = kivWorkResource::create();
        r->setResourceType(type);
        r->setName(std::move(name));
        r->setKey(std::move(key));
        kivWorkResource::addWorkResource(r);
        return r;
    }
    static std::shared_ptr<kivMaterialResource> addMaterial(int32_t type, std::string name) {
        auto r = kivMaterialResource::create();
        r->setResourceType(type);
        r->setName(std::move(name));
        kivMaterialResource::addMtResource(r);
        return r;
    }
    // Keeps the navigation controller of the last opened list alive for the test; a second call to
    // open replaces it.
    std::shared_ptr<platform::ui::NavigationController> nav;
};

}  // namespace

TEST_F(ResourcesList, WorkCentreOnAnEmptyRegistryOffersTheAddRows) {
    auto centre = kivWorkResourcesController::initWorkResourcesController();
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->preferredContentSize().width, 550);
    EXPECT_EQ(centre->modalPresentationStyle(), platform::ui::ModalPresentationStyle::FormSheet);
    auto list = std::static_pointer_cast<kivWorkResourcesListController>(centre->topViewController());
    EXPECT_EQ(list->mode(), 16);
    EXPECT_TRUE(list->navigationItem().leftBarButtonItem());
    list->view();
    EXPECT_EQ(rows(*list), (ResRows{{"No people listed"}, {"No equipment listed"}, {"No companies listed"}}));
    // Appearing is what puts the centre's list into editing, with no call to setEditing. The add
    // row then takes the placeholder's place, so each empty section has one row before and after.
    list->viewDidAppear(false);
    EXPECT_TRUE(list->isEditing());
    EXPECT_EQ(rows(*list), (ResRows{{"Add human resource"}, {"Add new equipment"}, {"Add new company"}}));
    EXPECT_EQ(list->titleForHeader(list->tableView(), 2), "Companies");
}

TEST_F(ResourcesList, WorkRowsByKindWithKeyWarning) {
    addWork(0, "Ann", std::string("ann"));
    addWork(1, "Drill");
    // Added after the drill on purpose: Bob must still land beside Ann, which shows that rows are
    // grouped by type and not listed in registry order.
    addWork(0, "Bob", std::string("bob"));
    auto list = open<kivWorkResourcesListController>(0, std::shared_ptr<kivWorkResourceSelectionDelegate>());
    EXPECT_EQ(rows(*list), (ResRows{{"Ann", "Bob"}, {"Drill"}, {"No companies listed"}}));
    auto& table = list->tableView();
    // Ask it for resource rows only, since the cast must find a key label.
    auto keyOf = [&](long s, long r) {
        auto cell = list->cellForRow(table, {s, r});
        return dynamic_cast<platform::ui::Label*>(cell->contentView().viewWithTag(kivWorkResourcesListController::kKeyTag))
            ->text();
    };
    EXPECT_EQ(keyOf(0, 1), "bob");
    EXPECT_EQ(keyOf(1, 0), "Warning: no key defined");
    EXPECT_EQ(list->cellForRow(table, {0, 0})->accessoryType(), AccessoryType::DisclosureIndicator);
    list->setEditing(true, false);
    // The add row follows the two people, at row 2, which is why that row's style is Insert while
    // row 0 offers Delete.
    EXPECT_EQ(rows(*list)[0], (std::vector<std::string>{"Ann", "Bob", "Add human resource"}));
    EXPECT_EQ(list->editingStyleForRow(table, {0, 2}), CellEditingStyle::Insert);
    EXPECT_EQ(list->editingStyleForRow(table, {0, 0}), CellEditingStyle::Delete);
}

TEST_F(ResourcesList, WorkPickerHandsThePickAndChangesNothing) {
    auto ann = addWork(0, "Ann");
    auto picks = std::make_shared<WorkPicks>();
    auto list = open<kivWorkResourcesListController>(kivWorkResourcesListController::kModeSelect, picks);
    EXPECT_EQ(list->title(), "Select work resource");
    EXPECT_FALSE(list->navigationItem().rightBarButtonItem());
    // In select mode the request to edit is ignored, so no add rows appear either.
    list->setEditing(true, false);
    EXPECT_FALSE(list->isEditing());
    auto& table = list->tableView();
    EXPECT_EQ(list->cellForRow(table, {0, 0})->accessoryType(), AccessoryType::DetailDisclosureButton);
    list->didSelectRow(table, {0, 0});
    ASSERT_EQ(picks->picks.size(), 1u);
    EXPECT_EQ(picks->picks[0], ann);
    // Read-only refuses deleting and adding, even by a swipe.
    EXPECT_FALSE(list->canEditRow(table, {0, 0}));
    // Called directly, past the canEditRow check above, so the list itself has to refuse. Ann must
    // remain the only resource after both calls.
    list->commitEditingStyle(table, CellEditingStyle::Delete, {0, 0});
    list->addNewResource(1);
    EXPECT_EQ(kivWorkResource::workResources().size(), 1u);
}

TEST_F(ResourcesList, WorkAddAndDeleteTheLastOfASection) {
    auto list = open<kivWorkResourcesListController>(0, std::shared_ptr<kivWorkResourceSelectionDelegate>());
    list->setEditing(true, false);
    auto& table = list->tableView();
    // With no companies yet, the add row is row 0 of section 2. The section index becomes the type
    // of the new resource, hence the 2 expected below.
    list->commitEditingStyle(table, CellEditingStyle::Insert, {2, 0});
    ASSERT_EQ(kivWorkResource::workResources().size(), 1u);
    auto company = kivWorkResource::workResources()[0];
    EXPECT_EQ(company->resourceType(), 2);
    EXPECT_NE(company->kivID(), 0u);
    // Editing is ended so that the emptied section shows its placeholder at the end; in editing
    // mode it would show the add row.
    list->setEditing(false, false);
    list->commitEditingStyle(table, CellEditingStyle::Delete, {2, 0});
    EXPECT_TRUE(kivWorkResource::workResources().empty());
    EXPECT_EQ(rows(*list)[2], (std::vector<std::string>{"No companies listed"}));
}

TEST_F(ResourcesList, MaterialSixSectionsPickAndAdd) {
    auto centre = kivMaterialResourcesController::initMaterialResourcesController();
    ASSERT_TRUE(centre);
    auto manage = std::static_pointer_cast<kivMaterialResourcesListController>(centre->topViewController());
    manage->view();
    manage->viewDidAppear(false);
    // Parentheses select the count and value constructor: six sections, each holding the single
    // add row.
    EXPECT_EQ(rows(*manage), ResRows(6, {"Add new resource"}));
    EXPECT_EQ(manage->titleForHeader(manage->tableView(), 0), "Means of payment");
    EXPECT_EQ(manage->titleForHeader(manage->tableView(), 5), "Product");
    // Inserting in section 5 must create a resource of type 5, the same mapping as in the work
    // list.
    manage->commitEditingStyle(manage->tableView(), CellEditingStyle::Insert, {5, 0});
    ASSERT_EQ(kivMaterialResource::materialResources().size(), 1u);
    EXPECT_EQ(kivMaterialResource::materialResources()[0]->resourceType(), 5);
    EXPECT_NE(kivMaterialResource::materialResources()[0]->kivID(), 0u);

    auto water = addMaterial(3, "Water");
    auto picks = std::make_shared<MaterialPicks>();
    // This second list reads the same registry as the centre's, which now holds the inserted
    // product and Water.
    auto picker = open<kivMaterialResourcesListController>(kivMaterialResourcesListController::kModeSelect, picks);
    EXPECT_EQ(picker->title(), "Select material resource");
    // Unlike the centre's list above, a picker stays out of editing when it appears, so section 3
    // shows Water with no add row after it.
    picker->viewDidAppear(false);
    EXPECT_FALSE(picker->isEditing());
    EXPECT_EQ(rows(*picker)[3], (std::vector<std::string>{"Water"}));
    EXPECT_EQ(rows(*picker)[1], (std::vector<std::string>{"No resources listed"}));
    picker->didSelectRow(picker->tableView(), {3, 0});
    ASSERT_EQ(picks->picks.size(), 1u);
    EXPECT_EQ(picks->picks[0], water);
    picker->commitEditingStyle(picker->tableView(), CellEditingStyle::Delete, {3, 0});
    // The refused delete leaves both the type 5 resource and Water in place.
    EXPECT_EQ(kivMaterialResource::materialResources().size(), 2u);
}
