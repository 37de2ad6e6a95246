#include "management/kivLocationsListController.h"

#include "core/kivLocation.h"
#include "management/kivLocationController.h"
#include "management/kivLocationIconView.h"
#include "management/kivLocationRolesIconView.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/tables/TableViewCell.h"
#include "platform/ui/views/Label.h"

using platform::Rect;
using platform::gfx::Color;
using platform::gfx::Font;
using platform::ui::AccessoryType;
using platform::ui::BarButtonItem;
using platform::ui::CellEditingStyle;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::Label;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace locations_list {
constexpr const char* kAddTexts[] = {"Add geographical location", "Add information location", "Add logical location"};
constexpr double kEditingInset = 18;

bool anyLocation() { return !kivLocation::locations().empty(); }

// The parts of a location row, built once per cell and found again by tag.
template <class V>
V* part(TableViewCell& cell, int tag) {
    return dynamic_cast<V*>(cell.contentView().viewWithTag(tag));
}
}  // namespace locations_list

std::shared_ptr<kivLocationsListController> kivLocationsListController::initWithMode(
    int64_t mode, const std::shared_ptr<kivLocationsSelectionDelegate>& delegate) {
    auto list = std::make_shared<kivLocationsListController>(mode);
    list->kivDelegate_ = delegate;
    if (mode & kStopButton) {
        std::weak_ptr<kivLocationsListController> weak = list;
        list->navigationItem().setLeftBarButtonItem(
            BarButtonItem::system(platform::ui::SystemItem::Stop, [weak](BarButtonItem&) {
                if (auto l = weak.lock()) l->dismiss();
            }));
    }
    return list;
}

kivLocationsListController::kivLocationsListController(int64_t mode)
    : TableViewController(platform::ui::TableViewStyle::Grouped), mode_(mode) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized((mode & kPickerTitle) ? "Select location" : "Locations"));
}

void kivLocationsListController::dismiss() {
    auto* parent = parentViewController();
    (parent ? parent : static_cast<platform::ui::ViewController*>(this))->dismissViewController(true);
}

long kivLocationsListController::resourceCountForSection(long section) {
    long n = 0;
    for (const auto& l : kivLocation::locations())
        if (l->locationType() == section) ++n;
    return n;
}

std::shared_ptr<kivLocation> kivLocationsListController::resourceForPath(const IndexPath& indexPath) {
    long rank = 0;
    for (const auto& l : kivLocation::locations()) {
        if (l->locationType() != indexPath.section) continue;
        if (rank++ == indexPath.row) return l;
    }
    return nullptr;
}

bool kivLocationsListController::isAddRow(const IndexPath& indexPath) const {
    return isEditing() && indexPath.row == resourceCountForSection(indexPath.section);
}

void kivLocationsListController::addNewLocation(int32_t type) {
    if (isReadOnly()) return;
    auto location = kivLocation::create();
    location->setIsNeedSave(true);
    location->setLocationType(type);
    kivLocation::addLocation(location);
    openResource(location, true);
}

void kivLocationsListController::openResource(const std::shared_ptr<kivLocation>& location, bool canEdit) {
    if (!location) return;
    auto editor = std::make_shared<kivLocationController>(location, canEdit && !isReadOnly());
    if (auto* nav = navigationController()) nav->pushViewController(editor, true);
}

void kivLocationsListController::viewDidLoad() {
    TableViewController::viewDidLoad();
    tableView().setAllowsSelectionDuringEditing(true);
    if (!isReadOnly()) navigationItem().setRightBarButtonItem(editButtonItem());
}

void kivLocationsListController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    tableView().reloadData();
}

void kivLocationsListController::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    if (!locations_list::anyLocation() && !isEditing()) setEditing(true, true);
}

void kivLocationsListController::setEditing(bool editing, bool animated) {
    if (isReadOnly()) return;
    TableViewController::setEditing(editing, animated);
    tableView().reloadData();
}

long kivLocationsListController::numberOfSections(TableView&) { return kTypeCount; }

long kivLocationsListController::numberOfRows(TableView&, long section) {
    const long n = resourceCountForSection(section) + (isEditing() ? 1 : 0);
    return n > 0 ? n : 1;
}

std::optional<std::string> kivLocationsListController::titleForHeader(TableView&, long section) {
    return kivLocation::locationTypeName(static_cast<int32_t>(section));
}

std::shared_ptr<TableViewCell> kivLocationsListController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    if (isAddRow(indexPath)) {
        auto cell = tableView.dequeueReusableCell(kAddCellIdentifier);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, kAddCellIdentifier);
        const long s = indexPath.section >= 0 && indexPath.section < kTypeCount ? indexPath.section : 0;
        cell->textLabel().setText(platform::localized(locations_list::kAddTexts[s]));
        cell->setAccessoryType(AccessoryType::DisclosureIndicator);
        cell->setEditingAccessoryType(AccessoryType::DisclosureIndicator);
        return cell;
    }
    const auto location = resourceForPath(indexPath);
    if (!location) {
        auto cell = tableView.dequeueReusableCell(kEmptyCellIdentifier);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, kEmptyCellIdentifier);
        cell->textLabel().setText(platform::localized("No locations listed"));
        cell->textLabel().setTextColor(Color::white(0.5));
        cell->textLabel().setFont(Font::systemFont(17));
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        cell->setAccessoryType(AccessoryType::None);
        cell->setEditingAccessoryType(AccessoryType::None);
        return cell;
    }
    auto cell = tableView.dequeueReusableCell(kLocationCellIdentifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, kLocationCellIdentifier);
        auto& content = cell->contentView();
        auto icon = std::make_shared<kivLocationIconView>(nullptr, Rect{7, 7, 30, 30});
        icon->setTag(kIconTag);
        content.addSubview(icon);
        auto roles = std::make_shared<kivLocationRolesIconView>(Rect{0, 7, 30, 30});
        roles->setTag(kRolesTag);
        roles->setBackgroundColor(Color::clear());
        roles->setAutoresizingMask(platform::ui::FlexibleLeftMargin);
        content.addSubview(roles);
        auto name = std::make_shared<Label>(Rect{42, 5, 100, 20});
        name->setFont(Font::boldSystemFont(17));
        name->setBackgroundColor(Color::clear());
        name->setTag(kNameTag);
        name->setAutoresizingMask(platform::ui::FlexibleWidth);
        content.addSubview(name);
        auto key = std::make_shared<Label>(Rect{42, 24, 100, 17});
        key->setFont(Font::systemFont(12));
        key->setBackgroundColor(Color::clear());
        key->setTag(kKeyTag);
        key->setAutoresizingMask(platform::ui::FlexibleWidth);
        content.addSubview(key);
    }
    const double w = cell->contentView().bounds().width;
    const double inset = isEditing() ? locations_list::kEditingInset : 0;
    auto* icon = locations_list::part<kivLocationIconView>(*cell, kIconTag);
    auto* roles = locations_list::part<kivLocationRolesIconView>(*cell, kRolesTag);
    auto* name = locations_list::part<Label>(*cell, kNameTag);
    auto* key = locations_list::part<Label>(*cell, kKeyTag);
    icon->setLocation(location);
    roles->setLocationRoles(location->locationRoles());
    const double rolesWidth = roles->frame().width;
    roles->setFrame({w - rolesWidth - inset, 7, rolesWidth, 30});
    const double textWidth = w - 63 - rolesWidth - inset;
    name->setText(location->name().value_or(""));
    name->setFrame({42, 5, textWidth, 20});
    if (location->key()) {
        key->setText(*location->key());
        key->setTextColor(Color::white(0.5));
    } else {
        key->setText(platform::localized("Warning: no key defined"));
        key->setTextColor(Color::rgba(1, 0, 0));
    }
    key->setFrame({42, 24, textWidth, 17});
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::Blue);
    if (kivDelegate()) {
        cell->setAccessoryType(AccessoryType::DetailDisclosureButton);
        cell->setEditingAccessoryType(AccessoryType::None);
    } else {
        cell->setAccessoryType(AccessoryType::DisclosureIndicator);
        cell->setEditingAccessoryType(AccessoryType::DisclosureIndicator);
    }
    return cell;
}

// A read-only list deletes nothing, not even by swiping.
bool kivLocationsListController::canEditRow(TableView&, const IndexPath& indexPath) {
    if (isReadOnly()) return false;
    return isAddRow(indexPath) || resourceForPath(indexPath) != nullptr;
}

CellEditingStyle kivLocationsListController::editingStyleForRow(TableView&, const IndexPath& indexPath) {
    if (isReadOnly()) return CellEditingStyle::None;
    if (isAddRow(indexPath)) return CellEditingStyle::Insert;
    return resourceForPath(indexPath) ? CellEditingStyle::Delete : CellEditingStyle::None;
}

void kivLocationsListController::commitEditingStyle(TableView& tableView, CellEditingStyle style,
                                                    const IndexPath& indexPath) {
    if (isReadOnly()) return;
    if (style == CellEditingStyle::Insert) {
        addNewLocation(static_cast<int32_t>(indexPath.section));
        return;
    }
    if (style != CellEditingStyle::Delete) return;
    const auto location = resourceForPath(indexPath);
    if (!location) return;
    kivLocation::deleteLocation(location);
    // The section's last location gives way to its "No locations listed" row.
    if (!isEditing() && resourceCountForSection(indexPath.section) == 0)
        tableView.reloadSections({indexPath.section}, platform::ui::RowAnimation::Fade);
    else
        tableView.deleteRows({indexPath}, platform::ui::RowAnimation::Fade);
}

std::optional<IndexPath> kivLocationsListController::willSelectRow(TableView&, const IndexPath& indexPath) {
    if (!isAddRow(indexPath) && !resourceForPath(indexPath)) return std::nullopt;
    return indexPath;
}

void kivLocationsListController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (isAddRow(indexPath)) {
        addNewLocation(static_cast<int32_t>(indexPath.section));
        return;
    }
    const auto location = resourceForPath(indexPath);
    if (!location) return;
    if (auto delegate = kivDelegate()) {
        delegate->selectedLocation(location, (mode_ & kDestinationBit) != 0);
        return;
    }
    openResource(location, !isReadOnly());
}

void kivLocationsListController::accessoryButtonTapped(TableView&, const IndexPath& indexPath) {
    openResource(resourceForPath(indexPath), false);
}
