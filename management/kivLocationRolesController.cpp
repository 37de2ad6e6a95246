/*
 * Lets the user switch single roles of a mask on and off in a two-section table. The mask is read
 * from the delegate once, at creation; from then on the picker edits its own copy and reports each
 * new value back. The offered roles, in contrast, are asked for again whenever a role row is built
 * or tapped. The delegate is held weakly, so every use has to cope with its being gone.
 */
#include "management/kivLocationRolesController.h"

#include "core/kivLocation.h"
#include "management/kivLocationRolesCell.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/tables/TableView.h"

using platform::ui::AccessoryType;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace location_roles_picker {
// The rows follow this order, not the order of the bits.
constexpr uint64_t kRowRoles[] = {kivLocation::kWarehouse, kivLocation::kWorkplace, kivLocation::kHome,
                                  kivLocation::kLandmark,  kivLocation::kSource,    kivLocation::kDestination};
// Must equal the length of kRowRoles: it sets the number of rows and bounds the lookup in
// roleForRow.
constexpr long kRoleCount = 6;
}  // namespace location_roles_picker

std::shared_ptr<kivLocationRolesController> kivLocationRolesController::initWithDelegate(
    const std::shared_ptr<kivLocationRolesControllerDelegate>& delegate) {
    if (!delegate) return nullptr;
    auto picker = std::make_shared<kivLocationRolesController>(delegate->locationRoles());
    picker->rolesDelegate_ = delegate;
    return picker;
}

kivLocationRolesController::kivLocationRolesController(uint64_t roles)
    : TableViewController(platform::ui::TableViewStyle::Grouped), locationRoles_(roles) {
    setTitle(platform::localized("Location roles"));
}

// Zero stands for no role, so a caller can test the result instead of checking the row first.
uint64_t kivLocationRolesController::roleForRow(long row) {
    return row >= 0 && row < location_roles_picker::kRoleCount ? location_roles_picker::kRowRoles[row] : 0;
}

long kivLocationRolesController::numberOfSections(TableView&) { return 2; }

long kivLocationRolesController::numberOfRows(TableView&, long section) {
    return section == 0 ? 1 : location_roles_picker::kRoleCount;
}

std::optional<std::string> kivLocationRolesController::titleForHeader(TableView&, long section) {
    if (section == 1) return platform::localized("Select roles");
    return std::nullopt;
}

std::optional<double> kivLocationRolesController::heightForRow(TableView&, const IndexPath&) { return 44.0; }

std::shared_ptr<TableViewCell> kivLocationRolesController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    const bool summary = indexPath.section == 0;
    // Separate identifiers keep summary cells and role cells from being reused for each other.
    const char* id = summary ? kSummaryCellIdentifier : kRoleCellIdentifier;
    auto cell = std::dynamic_pointer_cast<kivLocationRolesCell>(tableView.dequeueReusableCell(id));
    if (!cell) cell = std::make_shared<kivLocationRolesCell>(CellStyle::Default, id);
    if (summary) {
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        cell->setAccessoryType(AccessoryType::None);
        cell->setIsOneRole(false);
        cell->setDisabled(false);
        cell->setLocationRoles(locationRoles_);
        return cell;
    }
    const uint64_t role = roleForRow(indexPath.row);
    const auto delegate = rolesDelegate();
    // With the delegate gone nothing counts as offered, so every role row is dimmed.
    const uint64_t offered = delegate ? delegate->locationRolesMask() : 0;
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::Blue);
    // A reused cell still carries the flags of its former row, and setLocationRoles reads both, so
    // they are set before it.
    cell->setIsOneRole(true);
    cell->setDisabled((offered & role) == 0);
    cell->setLocationRoles(role);
    cell->setAccessoryType((locationRoles_ & role) ? AccessoryType::Checkmark : AccessoryType::None);
    return cell;
}

// Returning no path refuses the selection, so the summary row cannot be selected.
std::optional<IndexPath> kivLocationRolesController::willSelectRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section == 0) return std::nullopt;
    return indexPath;
}

void kivLocationRolesController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (indexPath.section != 1) return;
    const uint64_t role = roleForRow(indexPath.row);
    if (!role) return;
    const auto delegate = rolesDelegate();
    const uint64_t offered = delegate ? delegate->locationRolesMask() : 0;
    // Taken before the mask changes, because both the permission check and the new checkmark
    // depend on the old state.
    const bool had = (locationRoles_ & role) != 0;
    // Removing is always allowed; adding only what the owner offers.
    if (!had && !(offered & role)) return;
    // Flips just this role's bit: with mask 5 and role 4 the result is 1, and a second tap brings
    // back 5 if the role is still offered.
    locationRoles_ = had ? (locationRoles_ & ~role) : (locationRoles_ | role);
    // The visible cells are updated in place rather than by reloading the table; a row without a
    // cell is skipped and gets its state from cellForRow when it is next built.
    if (auto cell = tableView.cellForRow(indexPath))
        cell->setAccessoryType(had ? AccessoryType::None : AccessoryType::Checkmark);
    if (auto summary = std::dynamic_pointer_cast<kivLocationRolesCell>(tableView.cellForRow({0, 0})))
        summary->setLocationRoles(locationRoles_);
    // Told last, once the stored mask and the cells already agree. If the delegate is gone, the
    // change stays in the picker only.
    if (delegate) delegate->locationRolesChanged(locationRoles_);
}
