/*
 * Supplies the location-specific parts of the shared registry list: where entries come from, how
 * they are made, removed, edited and picked, and how their rows look. The base template is handed
 * these through its hooks, while the entries themselves live in kivLocation, so adding and
 * deleting go there and no copy is kept here. Section numbers double as location types, which ties
 * headers, add texts and new entries together.
 */
#include "management/kivLocationsListController.h"

#include "core/kivLocation.h"
#include "management/RegistryListController_impl.h"
#include "management/kivLocationController.h"
#include "management/kivLocationIconView.h"
#include "management/kivLocationRolesIconView.h"

// Instantiates the base template here, where its bodies from the _impl header are visible.
template class RegistryListController<kivLocationsListController, kivLocation, kivLocationsSelectionDelegate>;

namespace locations_list {
// Indexed by section, so the order must follow the location types that headerText names.
constexpr const char* kAddTexts[] = {"Add geographical location", "Add information location", "Add logical location"};
constexpr double kEditingInset = 18;

// The parts of a location row, built once per cell and found again by tag.
template <class V>
V* part(platform::ui::TableViewCell& cell, int tag) {
    // Gives null when the tag is absent or belongs to another view class. The row code below uses
    // the result unchecked, so every tag it asks for must be set when the cell is built.
    return dynamic_cast<V*>(cell.contentView().viewWithTag(tag));
}
}  // namespace locations_list

kivLocationsListController::kivLocationsListController(int64_t mode)
    : RegistryListController(mode, "Locations", "Select location") {}

const std::vector<std::shared_ptr<kivLocation>>& kivLocationsListController::entries() {
    return kivLocation::locations();
}

int32_t kivLocationsListController::typeOf(const kivLocation& location) { return location.locationType(); }

std::shared_ptr<kivLocation> kivLocationsListController::newEntry(int32_t type) {
    auto location = kivLocation::create();
    location->setIsNeedSave(true);
    // The type is set before the location joins the shared list, so whoever reads the list finds
    // it already under its type.
    location->setLocationType(type);
    kivLocation::addLocation(location);
    return location;
}

void kivLocationsListController::removeEntry(const std::shared_ptr<kivLocation>& location) {
    kivLocation::deleteLocation(location);
}

std::shared_ptr<platform::ui::ViewController> kivLocationsListController::editorFor(
    const std::shared_ptr<kivLocation>& location, bool canEdit) {
    return std::make_shared<kivLocationController>(location, canEdit);
}

void kivLocationsListController::pickEntry(kivLocationsSelectionDelegate& delegate,
                                           const std::shared_ptr<kivLocation>& location) {
    // The delegate also learns whether this list was opened to choose a destination, which is
    // carried as a bit of the mode.
    delegate.selectedLocation(location, (mode() & kDestinationBit) != 0);
}

std::optional<std::string> kivLocationsListController::headerText(long section) {
    return kivLocation::locationTypeName(static_cast<int32_t>(section));
}

// There is no range check: the section must be 0, 1 or 2.
const char* kivLocationsListController::addTextKey(long section) { return locations_list::kAddTexts[section]; }

std::shared_ptr<platform::ui::TableViewCell> kivLocationsListController::entryCell(
    platform::ui::TableView& tableView, const std::shared_ptr<kivLocation>& location) {
    using platform::ui::Label;
    // The labels are placed at each showing, by the width the roles take.
    auto cell = iconEntryCell(
        tableView, kLocationCellIdentifier, location, &kivLocationIconView::setLocation, kIconTag, kNameTag, kKeyTag,
        [](platform::ui::View& content) {
            // The x of 0 is only a starting value; the strip is moved to the right edge below,
            // once its width is known.
            auto roles = std::make_shared<kivLocationRolesIconView>(platform::Rect{0, 7, 30, 30});
            roles->setTag(kRolesTag);
            roles->setBackgroundColor(platform::gfx::Color::clear());
            // Keeps the strip at the right edge if the content's width changes between two
            // showings.
            roles->setAutoresizingMask(platform::ui::FlexibleLeftMargin);
            content.addSubview(roles);
        },
        100);
    const double w = cell->contentView().bounds().width;
    const double inset = isEditing() ? locations_list::kEditingInset : 0;
    auto* roles = locations_list::part<kivLocationRolesIconView>(*cell, kRolesTag);
    // Cells are reused and this call changes the strip's width, so the width is read only after
    // it.
    roles->setLocationRoles(location->locationRoles());
    const double rolesWidth = roles->frame().width;
    roles->setFrame({w - rolesWidth - inset, 7, rolesWidth, 30});
    // Leaves 21 pt between text and strip: with w = 320, a 30 pt strip and no inset, the text is
    // 227 wide and ends at 269, and the strip starts at 290. While editing, both move 18 left and
    // the gap stays.
    const double textWidth = w - 63 - rolesWidth - inset;
    locations_list::part<Label>(*cell, kNameTag)->setFrame({42, 5, textWidth, 20});
    locations_list::part<Label>(*cell, kKeyTag)->setFrame({42, 24, textWidth, 17});
    return cell;
}
