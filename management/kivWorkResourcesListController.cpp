#include "management/kivWorkResourcesListController.h"

#include "core/kivWorkResource.h"
#include "management/kivWorkResourceController.h"
#include "management/kivWorkResourceIconView.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/tables/TableViewCell.h"
#include "platform/ui/views/Label.h"
#include "scheduling/calendars/kivCalendar.h"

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

namespace work_resources_list {
constexpr const char* kHeaders[] = {"Humans", "Equipments", "Companyes"};
constexpr const char* kEmptyTexts[] = {"No humans listed", "No equipment listed", "No companyes listed"};
constexpr const char* kAddTexts[] = {"Add human resource", "Add new equipment", "Add new company"};

long sectionIndex(long section) { return section >= 0 && section < kivWorkResourcesListController::kTypeCount ? section : 0; }

template <class V>
V* part(TableViewCell& cell, int tag) {
    return dynamic_cast<V*>(cell.contentView().viewWithTag(tag));
}
}  // namespace work_resources_list

std::shared_ptr<kivWorkResourcesListController> kivWorkResourcesListController::initWithMode(
    int64_t mode, const std::shared_ptr<kivWorkResourceSelectionDelegate>& delegate) {
    auto list = std::make_shared<kivWorkResourcesListController>(mode);
    list->kivDelegate_ = delegate;
    if (mode & kStopButton) {
        std::weak_ptr<kivWorkResourcesListController> weak = list;
        list->navigationItem().setLeftBarButtonItem(
            BarButtonItem::system(platform::ui::SystemItem::Stop, [weak](BarButtonItem&) {
                if (auto l = weak.lock()) l->dismiss();
            }));
    }
    return list;
}

kivWorkResourcesListController::kivWorkResourcesListController(int64_t mode)
    : TableViewController(platform::ui::TableViewStyle::Grouped), mode_(mode) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized((mode & kPickerTitle) ? "Select work resource" : "Work resources"));
}

void kivWorkResourcesListController::dismiss() {
    auto* parent = parentViewController();
    (parent ? parent : static_cast<platform::ui::ViewController*>(this))->dismissViewController(true);
}

long kivWorkResourcesListController::resourceCountForSection(long section) {
    long n = 0;
    for (const auto& r : kivWorkResource::workResources())
        if (r->resourceType() == section) ++n;
    return n;
}

std::shared_ptr<kivWorkResource> kivWorkResourcesListController::resourceForPath(const IndexPath& indexPath) {
    long rank = 0;
    for (const auto& r : kivWorkResource::workResources()) {
        if (r->resourceType() != indexPath.section) continue;
        if (rank++ == indexPath.row) return r;
    }
    return nullptr;
}

bool kivWorkResourcesListController::isAddRow(const IndexPath& indexPath) const {
    return isEditing() && indexPath.row == resourceCountForSection(indexPath.section);
}

void kivWorkResourcesListController::addNewResource(int32_t type) {
    if (isReadOnly()) return;
    auto resource = kivWorkResource::create();
    resource->setResourceType(type);
    resource->setCalendar(kivCalendar::defaultCalendar());
    kivWorkResource::addWorkResource(resource);
    openResource(resource, true);
}

void kivWorkResourcesListController::openResource(const std::shared_ptr<kivWorkResource>& resource, bool canEdit) {
    if (!resource) return;
    auto editor = kivWorkResourceController::initWithWorkResource(resource, canEdit && !isReadOnly());
    if (!editor) return;
    if (auto* nav = navigationController()) nav->pushViewController(editor, true);
}

void kivWorkResourcesListController::viewDidLoad() {
    TableViewController::viewDidLoad();
    tableView().setAllowsSelectionDuringEditing(true);
    if (!isReadOnly()) navigationItem().setRightBarButtonItem(editButtonItem());
}

void kivWorkResourcesListController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    tableView().reloadData();
}

void kivWorkResourcesListController::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    if (kivWorkResource::workResources().empty() && !isEditing()) setEditing(true, true);
}

void kivWorkResourcesListController::setEditing(bool editing, bool animated) {
    if (isReadOnly()) return;
    TableViewController::setEditing(editing, animated);
    tableView().reloadData();
}

long kivWorkResourcesListController::numberOfSections(TableView&) { return kTypeCount; }

long kivWorkResourcesListController::numberOfRows(TableView&, long section) {
    const long n = resourceCountForSection(section) + (isEditing() ? 1 : 0);
    return n > 0 ? n : 1;
}

std::optional<std::string> kivWorkResourcesListController::titleForHeader(TableView&, long section) {
    return platform::localized(work_resources_list::kHeaders[work_resources_list::sectionIndex(section)]);
}

std::shared_ptr<TableViewCell> kivWorkResourcesListController::cellForRow(TableView& tableView,
                                                                          const IndexPath& indexPath) {
    const long s = work_resources_list::sectionIndex(indexPath.section);
    if (isAddRow(indexPath)) {
        auto cell = tableView.dequeueReusableCell(kAddCellIdentifier);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, kAddCellIdentifier);
        cell->textLabel().setText(platform::localized(work_resources_list::kAddTexts[s]));
        cell->setAccessoryType(AccessoryType::DisclosureIndicator);
        cell->setEditingAccessoryType(AccessoryType::DisclosureIndicator);
        return cell;
    }
    const auto resource = resourceForPath(indexPath);
    if (!resource) {
        auto cell = tableView.dequeueReusableCell(kEmptyCellIdentifier);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, kEmptyCellIdentifier);
        cell->textLabel().setText(platform::localized(work_resources_list::kEmptyTexts[s]));
        cell->textLabel().setTextColor(Color::white(0.5));
        cell->textLabel().setFont(Font::systemFont(17));
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        cell->setAccessoryType(AccessoryType::None);
        cell->setEditingAccessoryType(AccessoryType::None);
        return cell;
    }
    auto cell = tableView.dequeueReusableCell(kResourceCellIdentifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(CellStyle::Default, kResourceCellIdentifier);
        auto& content = cell->contentView();
        const double w = content.bounds().width;
        auto icon = std::make_shared<kivWorkResourceIconView>(nullptr, Rect{7, 7, 30, 30});
        icon->setTag(kIconTag);
        content.addSubview(icon);
        auto name = std::make_shared<Label>(Rect{42, 5, w - 50, 20});
        name->setFont(Font::boldSystemFont(17));
        name->setBackgroundColor(Color::clear());
        name->setTag(kNameTag);
        name->setAutoresizingMask(platform::ui::FlexibleWidth);
        content.addSubview(name);
        auto key = std::make_shared<Label>(Rect{42, 24, w - 50, 17});
        key->setFont(Font::systemFont(12));
        key->setBackgroundColor(Color::clear());
        key->setTag(kKeyTag);
        key->setAutoresizingMask(platform::ui::FlexibleWidth);
        content.addSubview(key);
    }
    work_resources_list::part<kivWorkResourceIconView>(*cell, kIconTag)->setWorkResource(resource);
    work_resources_list::part<Label>(*cell, kNameTag)->setText(resource->name().value_or(""));
    auto* key = work_resources_list::part<Label>(*cell, kKeyTag);
    if (resource->key()) {
        key->setText(*resource->key());
        key->setTextColor(Color::white(0.5));
    } else {
        key->setText(platform::localized("Warning: no key defined"));
        key->setTextColor(Color::rgba(1, 0, 0));
    }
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
bool kivWorkResourcesListController::canEditRow(TableView&, const IndexPath& indexPath) {
    if (isReadOnly()) return false;
    return isAddRow(indexPath) || resourceForPath(indexPath) != nullptr;
}

CellEditingStyle kivWorkResourcesListController::editingStyleForRow(TableView&, const IndexPath& indexPath) {
    if (isReadOnly()) return CellEditingStyle::None;
    if (isAddRow(indexPath)) return CellEditingStyle::Insert;
    return resourceForPath(indexPath) ? CellEditingStyle::Delete : CellEditingStyle::None;
}

void kivWorkResourcesListController::commitEditingStyle(TableView& tableView, CellEditingStyle style,
                                                        const IndexPath& indexPath) {
    if (isReadOnly()) return;
    if (style == CellEditingStyle::Insert) {
        addNewResource(static_cast<int32_t>(indexPath.section));
        return;
    }
    if (style != CellEditingStyle::Delete) return;
    const auto resource = resourceForPath(indexPath);
    if (!resource) return;
    kivWorkResource::deleteWorkResource(resource);
    // The section's last resource gives way to its placeholder row.
    if (!isEditing() && resourceCountForSection(indexPath.section) == 0)
        tableView.reloadSections({indexPath.section}, platform::ui::RowAnimation::Fade);
    else
        tableView.deleteRows({indexPath}, platform::ui::RowAnimation::Fade);
}

std::optional<IndexPath> kivWorkResourcesListController::willSelectRow(TableView&, const IndexPath& indexPath) {
    if (!isAddRow(indexPath) && !resourceForPath(indexPath)) return std::nullopt;
    return indexPath;
}

void kivWorkResourcesListController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (isAddRow(indexPath)) {
        addNewResource(static_cast<int32_t>(indexPath.section));
        return;
    }
    const auto resource = resourceForPath(indexPath);
    if (!resource) return;
    if (auto delegate = kivDelegate()) {
        delegate->selectedWorkResource(resource);
        return;
    }
    openResource(resource, !isReadOnly());
}

void kivWorkResourcesListController::accessoryButtonTapped(TableView&, const IndexPath& indexPath) {
    openResource(resourceForPath(indexPath), false);
}
