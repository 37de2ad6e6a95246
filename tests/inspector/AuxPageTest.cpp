// The Auxiliary page: the hidden flag, "Link to this object", the location rows (own,
// inherited from a group, destination of a logistics process) with choices and deletes read
// back from the store, the parameter rows in viewing and editing mode, the first tint, and
// what a locked card refuses. Screenshots on tablet and phone.
#include <gtest/gtest.h>

#include "core/kivAllocation.h"
#include "core/kivLocation.h"
#include "inspector/kivAuxPageDelegate.h"
#include "inspector/kivCardAppearanceController.h"
#include "inspector/kivCardImageController.h"
#include "inspector/kivCardParmLinkController.h"
#include "inspector/kivCardkivURLLinkController.h"
#include "management/kivLocationCell.h"
#include "objects/screens/kivCardColorController.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/views/Label.h"
#include "tests/core/RegistryTestSupport.h"
#include "tests/inspector/PlanningPageFixture.h"
#include "tests/ui/ReferenceImage.h"

using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;
using platform::ui::Idiom;
namespace driver = platform::ui::driver;
using Aux = kivAuxPageDelegate;

namespace {

// Adds two registered locations to the planning page fixture, from which the open card, the host,
// the object `task` and the helpers that read an object back are inherited. Neither location is
// placed on an object here; a test does that with allocate() or through the page.
class AuxPage : public inspectortest::PlanningPageFixture {
protected:
    void SetUp() override {
        PlanningPageFixture::SetUp();
        // The role masks differ: 5 has bits 1 and 4 set, 3 has bits 1 and 2. The roles of an
        // allocation therefore tell from which of the two places they were taken.
        yard = place("Yard", 5);
        dock = place("Dock", 3);
    }
    // Makes a location and adds it to the common list of locations; `roles` is a bit mask.
    static std::shared_ptr<kivLocation> place(const std::string& name, uint64_t roles) {
        auto l = kivLocation::create();
        l->setName(name);
        l->setLocationRoles(roles);
        kivLocation::addLocation(l);
        return l;
    }
    // Places an object without going through the page. The allocation starts with the roles of its
    // location, as it does after a choice on the page, and from then on has a mask of its own.
    // Nothing is saved here.
    static std::shared_ptr<kivAllocation> allocate(const std::shared_ptr<kivObject>& obj,
                                                   const std::shared_ptr<kivLocation>& where) {
        auto a = kivAllocation::create();
        a->setObject(obj);
        a->setLocation(where);
        a->setLocationRoles(where->locationRoles());
        obj->setAllocation(a);
        return a;
    }
    // Casts to a reference, so a call while another page is showing throws std::bad_cast and the
    // test fails at once instead of going on with a null pointer.
    Aux& page() { return dynamic_cast<Aux&>(*inspector->pageDelegate()); }
    // What the tint row (row 2 of the parameters while editing) says, or "-" without its label
    // and swatch.
    static std::string tintText(platform::ui::TableView& table) {
        // Row 2 is the tint only while the link and the illustration have rows above it, as they
        // do in editing. Both views are found by tag, and a missing cell, label or swatch gives
        // "-" rather than a null access.
        auto tint = table.cellForRow({Aux::kParmSection, 2});
        auto* label = tint ? dynamic_cast<platform::ui::Label*>(tint->contentView().viewWithTag(Aux::kTintLabelTag)) : nullptr;
        return label && tint->contentView().viewWithTag(Aux::kSwatchTag) ? label->text() : "-";
    }
    // The cell is borrowed from the table, so a test fetches it again after reloadData() instead
    // of keeping the old pointer. The result is null when the row is missing or its cell is of
    // another class.
    kivLocationCell* locationCell(platform::ui::TableView& table, long row) {
        return dynamic_cast<kivLocationCell*>(table.cellForRow({Aux::kLocationSection, row}).get());
    }
    // Counts the allocations of the whole store, not those of one object, so a test either starts
    // with none or compares with an earlier count.
    int64_t storedAllocations() {
        return coretest::scalar(db(), "SELECT count(*) FROM kiv_object_link WHERE link_type=4").value_or(-1);
    }
    std::shared_ptr<kivLocation> yard, dock;
};

TEST_F(AuxPage, FlagAndLinkRows) {
    auto& table = open(InspectorPageAuxiliary);
    auto model = driver::tableModel(table);
    ASSERT_EQ(model.size(), 3u);
    EXPECT_EQ(texts(table, 0), (std::vector<std::string>{"Hidden object", "Link to this object"}));
    EXPECT_EQ(model[0].rows[1].accessory, AccessoryType::DisclosureIndicator);
    auto cell = table.cellForRow({0, 0});
    // The flag's switch is the accessory view of the cell, not a part of its content.
    auto* sw = dynamic_cast<platform::ui::Switch*>(cell->shownAccessoryView().get());
    ASSERT_TRUE(sw);
    EXPECT_TRUE(sw->isEnabled());
    driver::toggle(*sw);
    EXPECT_TRUE(task->isHiddenOrLocked());
    EXPECT_EQ(host->count("objectChanged"), 0);  // the host is not told
    auto back = stored(task);
    EXPECT_TRUE(back->isHiddenOrLocked());

    // The row opens its page although the card is not in editing mode.
    driver::tapRow(table, {0, 1});
    EXPECT_TRUE(dynamic_cast<kivCardkivURLLinkController*>(card->topViewController().get()));
}

// The pages of one card share the table and its cells: the Schedule page's "Fix start date"
// takes the cell the hidden flag had, and shows one switch, which sets what it names.
TEST_F(AuxPage, ASwitchCellTakenOverFromAnotherPageShowsOnlyItsOwnSwitch) {
    auto& table = open(InspectorPageAuxiliary);
    // Editing starts on the first page and stays on through the change of page, and the flag's
    // cell is fetched so that it exists before the Schedule page can take it over.
    inspector->startEdit();
    ASSERT_TRUE(table.cellForRow({0, 0}));
    inspector->setPage(InspectorPageSchedule);
    driver::settle();
    // The row is searched by its text, as its section and index are the Schedule page's own
    // business. A row that is not found leaves the optional empty and stops the test at the next
    // assertion.
    std::optional<platform::ui::IndexPath> fix;
    for (const auto& s : driver::tableModel(table))
        for (const auto& r : s.rows)
            if (r.text == "Fix start date") fix = r.indexPath;
    ASSERT_TRUE(fix);
    // Brought on screen first, so that the table has a cell for the row when it is asked for one.
    table.scrollToRow(*fix, platform::ui::TableScrollPosition::Middle, false);
    driver::settle();
    auto cell = table.cellForRow(*fix);
    ASSERT_TRUE(cell);
    // The search starts at the cell and not at its content view, so a switch left behind as the
    // accessory would be counted too.
    const auto shown = driver::findAll<platform::ui::Switch>(cell.get());
    ASSERT_EQ(shown.size(), 1u);
    // Both flags are checked after one toggle: the fixed start must be set, and the hidden flag,
    // which a switch in this cell set before, must stay clear.
    EXPECT_TRUE(driver::toggle(*shown.front()));
    EXPECT_TRUE(task->isStartDateFixed());
    EXPECT_FALSE(task->isHiddenOrLocked());
}

// In editing, an ordinary process has one location row, a logistics process a second one for its
// destination, and a comment or a time buffer has none.
TEST_F(AuxPage, LocationRowsByTypeAndMode) {
    struct Case {
        int32_t type;
        long editingRows;
    } cases[] = {{ObjectTypeCommonProcess, 1}, {ObjectTypeLogisticsProcess, 2}, {ObjectTypeComment, 0},
                 {ObjectTypeTimeBuffer, 0}};
    // The card is opened once; each case then changes the host's item and reloads the table, which
    // makes the page read the new object.
    auto& table = open(InspectorPageAuxiliary);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        host->item = addObject(c.type, "Item", {1500, 1500, 100, 80});
        table.reloadData();
        auto model = driver::tableModel(table);
        EXPECT_EQ(model[1].header, std::nullopt);  // nothing placed: no title outside editing
        EXPECT_TRUE(model[1].rows.empty());
        inspector->startEdit();
        model = driver::tableModel(table);
        // While editing, the title shows even for the two types without a row, so the header alone
        // does not tell that a place can be set.
        EXPECT_EQ(model[1].header, "Locations");
        // The count is asserted because row 1 is fetched as a destination cell below.
        ASSERT_EQ(static_cast<long>(model[1].rows.size()), c.editingRows);
        for (auto& row : model[1].rows) EXPECT_EQ(row.editingStyle, CellEditingStyle::Insert);
        if (c.editingRows == 2) {
            auto* destination = locationCell(table, 1);
            ASSERT_TRUE(destination);
            EXPECT_EQ(destination->mode(), kivLocationCell::kModeDestination);
        }
        // Goes back to viewing, since the next case first checks that there is no title and no row
        // outside editing.
        inspector->cancelEdited();
    }
}

TEST_F(AuxPage, AGroupsPlaceIsShownUntilTheObjectGetsItsOwn) {
    // The group alone gets a place, and task->allocation() then returns the group's. What tells an
    // own place from an inherited one is the object() of the allocation: the task in the first
    // case, the group in the second.
    auto group = addObject(ObjectTypeGroup, "Lane", {300, 200, 500, 400});
    allocate(group, yard);
    ASSERT_TRUE(task->allocation());
    auto& table = open(InspectorPageAuxiliary, Idiom::Tablet, true);
    auto model = driver::tableModel(table);
    EXPECT_EQ(model[1].header, "Locations");
    auto* cell = locationCell(table, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->mode(), kivLocationCell::kModeFromGroup);
    EXPECT_EQ(cell->location(), yard);
    // An inherited place offers an insert: it can be covered by an own one but not removed from
    // here.
    EXPECT_EQ(model[1].rows[0].editingStyle, CellEditingStyle::Insert);
    // A delete for the inherited place changes nothing.
    table.commitEditing({1, 0});  // insert: opens the location list (none can be made yet)
    // Sent to the page directly, because commitEditing on the table carries out the style the row
    // has, which is still an insert.
    page().commitEditingStyle(table, CellEditingStyle::Delete, {1, 0});
    EXPECT_EQ(task->allocation()->object(), group);

    // The second argument chooses the allocation: false is the object's own place, true the
    // destination of a logistics process.
    page().selectedLocation(dock, false);
    auto own = task->allocation();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->object(), task);
    EXPECT_EQ(own->location(), dock);
    // Dock's mask, copied into the new allocation; Yard's would be 5.
    EXPECT_EQ(own->locationRoles(), 3u);
    EXPECT_EQ(host->count("objectChanged"), 1);
    EXPECT_FALSE(page().isDestinationLocationEdit());
    table.reloadData();
    cell = locationCell(table, 0);
    EXPECT_EQ(cell->mode(), kivLocationCell::kModeOwn);
    EXPECT_EQ(driver::tableModel(table)[1].rows[0].editingStyle, CellEditingStyle::Delete);

    // Roles: the location offers its roles; a change is the own allocation's.
    EXPECT_EQ(page().locationRoles(), 3u);
    EXPECT_EQ(page().locationRolesMask(), 3u);
    // 3 is bits 1 and 2; choosing 1 drops bit 2 from the allocation, and the object read back must
    // hold the smaller mask as well.
    page().locationRolesChanged(1);
    EXPECT_EQ(own->locationRoles(), 1u);
    auto back = stored(task);
    ASSERT_TRUE(back && back->allocation());
    EXPECT_EQ(back->allocation()->location(), dock);
    EXPECT_EQ(back->allocation()->locationRoles(), 1u);

    // Deleting the own place brings back the group's.
    const int64_t before = storedAllocations();
    // The same call was an insert at the top of this test. Now the row holds an own place and has
    // the delete style, so it removes the allocation.
    table.commitEditing({1, 0});
    EXPECT_EQ(storedAllocations(), before - 1);
    ASSERT_TRUE(task->allocation());
    EXPECT_EQ(task->allocation()->object(), group);
}

// The destination is an allocation of its own beside the source: setting or deleting one must
// leave the other as it is.
TEST_F(AuxPage, ALogisticsProcessGetsADestination) {
    auto truck = addObject(ObjectTypeLogisticsProcess, "Truck", {1500, 1500, 100, 80});
    host->item = truck;
    auto& table = open(InspectorPageAuxiliary, Idiom::Tablet, true);
    // Tells the page that the edit is about the destination; isDestinationLocationEdit() reports
    // which of the two is meant.
    page().selectLocationRolesDestination(true);
    EXPECT_TRUE(page().isDestinationLocationEdit());
    page().selectedLocation(dock, true);
    auto destination = truck->destinationAllocation();
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->location(), dock);
    EXPECT_EQ(destination->object(), truck);
    EXPECT_EQ(truck->allocation(), nullptr);  // the source stays unplaced
    table.reloadData();
    // Row 0 is the source and row 1 the destination, and row 1 keeps its index although the source
    // is empty.
    auto* cell = locationCell(table, 1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->location(), dock);
    EXPECT_EQ(driver::tableModel(table)[1].rows[1].editingStyle, CellEditingStyle::Delete);
    auto back = stored(truck);
    ASSERT_TRUE(back && back->destinationAllocation());
    EXPECT_EQ(back->destinationAllocation()->location(), dock);
    table.commitEditing({1, 1});
    EXPECT_EQ(truck->destinationAllocation(), nullptr);
    // The truck's destination was the one allocation in this test, so none may be left in the
    // store.
    EXPECT_EQ(storedAllocations(), 0);
}

// Viewing lists the parameters that have a value, and Appearance. Editing lists all four, and a
// parameter without a value becomes an "Add" row.
TEST_F(AuxPage, ParameterRowsInViewingAndEditingMode) {
    task->setImage(coretest::smallIcon());
    auto& table = open(InspectorPageAuxiliary);
    EXPECT_EQ(page().parmSectionRows(), (std::vector<int32_t>{Aux::kParmIllustration, Aux::kParmAppearance}));
    auto model = driver::tableModel(table);
    ASSERT_EQ(model[2].rows.size(), 2u);
    EXPECT_EQ(model[2].rows[1].text, "Appearance");
    EXPECT_TRUE(model[2].rows[1].hasImage);
    auto image = table.cellForRow({2, 0});
    ASSERT_TRUE(image && image->contentView().viewWithTag(Aux::kImageTag));

    // Set after the viewing check, so that the rows seen there are the illustration and the
    // appearance alone; startEdit() then makes the page read the new values.
    task->setLinkTitle(std::string("Recipe"));
    task->setLinkRef(std::string("https://example.com/bread"));
    task->setColorRed(1);
    task->setColorAlpha(0.5);
    inspector->startEdit();
    EXPECT_EQ(page().parmSectionRows(),
              (std::vector<int32_t>{Aux::kParmLink, Aux::kParmIllustration, Aux::kParmTint, Aux::kParmAppearance}));
    model = driver::tableModel(table);
    EXPECT_EQ(model[2].rows[0].text, "Recipe");
    EXPECT_EQ(model[2].rows[0].detail, "https://example.com/bread");
    // The tint's own label: the colour's name and the opacity in whole percent.
    EXPECT_EQ(tintText(table), kivColorSelectionController::colorName(1, 0, 0) + " (50%)");
    // The first three rows hold a value and can be deleted. Appearance opens a page and has
    // nothing to delete.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(model[2].rows[static_cast<std::size_t>(i)].editingStyle, CellEditingStyle::Delete);
    EXPECT_EQ(model[2].rows[3].editingStyle, CellEditingStyle::None);

    // Deletes clear each value, store it and tell the host.
    for (long row : {0, 1, 2}) table.commitEditing({2, row});
    EXPECT_FALSE(task->linkRef());
    // The link's address and title share a row, and one delete clears both.
    EXPECT_FALSE(task->linkTitle());
    EXPECT_FALSE(task->image());
    // No tint is the same as an opacity of 0.
    EXPECT_DOUBLE_EQ(task->colorAlpha(), 0);
    EXPECT_EQ(host->count("objectChanged"), 3);
    EXPECT_EQ(texts(table, 2), (std::vector<std::string>{"Add external link", "Add illustration", "Add tint color", "Appearance"}));
    auto back = stored(task);
    EXPECT_FALSE(back->linkRef());
    EXPECT_DOUBLE_EQ(back->colorAlpha(), 0);

    // Inserts open the cards.
    table.commitEditing({2, 0});
    EXPECT_TRUE(dynamic_cast<kivCardParmLinkController*>(card->topViewController().get()));
    card->popViewController(false);
    table.commitEditing({2, 1});
    EXPECT_TRUE(dynamic_cast<kivCardImageController*>(card->topViewController().get()));
    card->popViewController(false);
    driver::settle();
    driver::tapRow(table, {2, 3});
    EXPECT_TRUE(dynamic_cast<kivCardAppearanceController*>(card->topViewController().get()));
}

TEST_F(AuxPage, TheFirstTintGetsAColourAndAFifthOfOpacity) {
    // A channel is its draw divided by 2^32: 0x80000000 gives 0.5 for red, 0x40000000 gives 0.25
    // for green, and 0xFFFFFFFF gives about 0.9999999998 for blue. The index wraps around, so
    // further draws do not run past the end of the list.
    std::vector<uint32_t> draws{0x80000000u, 0x40000000u, 0xFFFFFFFFu};
    std::size_t next = 0;
    Aux::setRandomSource([&] { return draws[next++ % draws.size()]; });
    auto& table = open(InspectorPageAuxiliary, Idiom::Tablet, true);
    table.commitEditing({2, 2});
    EXPECT_DOUBLE_EQ(task->colorAlpha(), Aux::kFirstTintAlpha);
    EXPECT_DOUBLE_EQ(task->colorRed(), 0.5);
    EXPECT_DOUBLE_EQ(task->colorGreen(), 0.25);
    EXPECT_LT(task->colorBlue(), 1);  // the largest draw stays below 1
    EXPECT_GT(task->colorBlue(), 0.99);
    EXPECT_EQ(host->count("objectChanged"), 1);
    EXPECT_TRUE(dynamic_cast<kivCardColorController*>(card->topViewController().get()));
    EXPECT_DOUBLE_EQ(stored(task)->colorAlpha(), Aux::kFirstTintAlpha);

    // An object with a stored colour keeps it.
    auto other = addObject(ObjectTypeCommonProcess, "Proof", {1500, 1500, 100, 80});
    // Green is set while the opacity is still 0, so the colour counts as stored although no tint
    // is visible. Opening the tint then changes the opacity alone: a new draw would have given red
    // 0.5, and red stays 0.
    other->setColorGreen(0.5);
    host->item = other;
    page().openTintColor();
    EXPECT_DOUBLE_EQ(other->colorAlpha(), Aux::kFirstTintAlpha);
    EXPECT_DOUBLE_EQ(other->colorRed(), 0);
    EXPECT_DOUBLE_EQ(other->colorGreen(), 0.5);
}

// A tint picked on the colour page shows in the tint row as soon as the page is left.
TEST_F(AuxPage, APickedTintShowsInItsRowWhenTheColourPageCloses) {
    task->setColorRed(1);
    task->setColorAlpha(0.5);
    auto& table = open(InspectorPageAuxiliary, Idiom::Tablet, true);
    // The test taps row 2, so the tint has to be there.
    ASSERT_EQ(page().parmSectionRows()[2], Aux::kParmTint);
    ASSERT_TRUE(driver::tapRow(table, {2, 2}));
    auto* colours = dynamic_cast<kivCardColorController*>(card->topViewController().get());
    ASSERT_TRUE(colours);
    // Does what a pick on the colour page does. It gives the three channels and no opacity, which
    // is why the row still says 50% afterwards.
    colours->setColorName("blue", 0, 0, 1);
    card->popViewController(false);
    // The test never reloads the table: closing the page has to refresh the row.
    driver::settle();
    EXPECT_EQ(tintText(table), kivColorSelectionController::colorName(0, 0, 1) + " (50%)");
}

TEST_F(AuxPage, ALockedCardChangesNothing) {
    // The place, the tint and the link are set before the lock, so there is something of each kind
    // to lose.
    auto own = allocate(task, yard);
    task->setColorAlpha(0.4);
    task->setLinkRef(std::string("https://example.com"));
    // It is the diagram that is locked, not the task; the card over any of its objects then cannot
    // be edited, while the task's own flag stays clear and is checked below.
    d->setIsHiddenOrLocked(true);
    auto& table = open(InspectorPageAuxiliary);
    EXPECT_FALSE(inspector->isCanEdit());
    auto* sw = dynamic_cast<platform::ui::Switch*>(table.cellForRow({0, 0})->shownAccessoryView().get());
    ASSERT_TRUE(sw);
    EXPECT_FALSE(sw->isEnabled());
    auto model = driver::tableModel(table);
    EXPECT_EQ(model[2].rows.back().accessory, AccessoryType::None);  // appearance
    EXPECT_FALSE(table.beginSwipeToDelete({1, 0}));                   // no swipe delete of the place

    // The calls go to the page directly, past the disabled switch and the refused swipe, because
    // each method has to check the lock itself. Their arguments differ from the present state, so
    // a change would show.
    page().lockChanged(true);
    page().selectedLocation(dock, false);
    page().locationRolesChanged(0);
    page().commitEditingStyle(table, CellEditingStyle::Delete, {1, 0});
    page().commitEditingStyle(table, CellEditingStyle::Delete, {2, 0});
    page().commitEditingStyle(table, CellEditingStyle::Delete, {2, 1});
    page().openTintColor();
    EXPECT_FALSE(task->isHiddenOrLocked());
    // Compares the allocation itself and not just its place, so one replaced by an equal copy
    // would fail too.
    EXPECT_EQ(task->allocation(), own);
    EXPECT_EQ(own->location(), yard);
    EXPECT_EQ(own->locationRoles(), 5u);
    EXPECT_DOUBLE_EQ(task->colorAlpha(), 0.4);
    EXPECT_EQ(task->linkRef(), "https://example.com");
    EXPECT_EQ(host->count("objectChanged"), 0);

    // Taps on the parameter rows open nothing; the link back and the location list still can.
    driver::tapRow(table, {2, 0});
    driver::tapRow(table, {2, 1});
    // Just the inspector is on the card, so neither tap pushed a page.
    EXPECT_EQ(card->viewControllers().size(), 1u);
    driver::tapRow(table, {0, 1});
    EXPECT_TRUE(dynamic_cast<kivCardkivURLLinkController*>(card->topViewController().get()));
}

// A fixture of its own for the pictures, so that both show the same filled object.
class AuxPageLook : public AuxPage {
protected:
    // Has to run before open(), which builds the rows from these values. The place is needed for
    // the tablet picture, as a location row outside editing appears only for an object that has
    // one.
    void fill() {
        allocate(task, yard);
        task->setLinkTitle(std::string("Recipe"));
        task->setLinkRef(std::string("https://example.com/bread"));
        task->setColorRed(0.2);
        task->setColorGreen(0.6);
        task->setColorBlue(0.3);
        task->setColorAlpha(0.35);
    }
};

TEST_F(AuxPageLook, OnTheTablet) {
    fill();
    open(InspectorPageAuxiliary, Idiom::Tablet);
    uitest::compareWithReference("inspector-aux-tablet.png");
}

TEST_F(AuxPageLook, OnThePhoneWhileEditing) {
    fill();
    open(InspectorPageAuxiliary, Idiom::Phone, true);
    uitest::compareWithReference("inspector-aux-phone.png");
}

}  // namespace
