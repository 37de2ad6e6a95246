#include "management/kivMaterialResourcesListController.h"

#include "core/kivMaterialResource.h"
#include "management/kivMaterialResourceController.h"
#include "management/kivMaterialResourceIconView.h"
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

namespace material_resources_list {

template <class V>
V* part(TableViewCell& cell, int tag) {
    return dynamic_cast<V*>(cell.contentView().viewWithTag(tag));
}
}  // namespace material_resources_list

std::shared_ptr<kivMaterialResourcesListController> kivMaterialResourcesListController::initWithMode(
    int64_t mode, const std::shared_ptr<kivMaterialResourcesSelectionDelegate>& delegate) {
    auto list = std::make_shared<kivMaterialResourcesListController>(mode);
    list->kivDelegate_ = delegate;
    if (mode & kStopButton) {
        std::weak_ptr<kivMaterialResourcesListController> weak = list;
        list->navigationItem().setLeftBarButtonItem(
            BarButtonItem::system(platform::ui::SystemItem::Stop, [weak](BarButtonItem&) {
                if (auto l = weak.lock()) l->dismiss();
            }));
    }
    return list;
}

kivMaterialResourcesListController::kivMaterialResourcesListController(int64_t mode)
    : TableViewController(platform::ui::TableViewStyle::Grouped), mode_(mode) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized((mode & kPickerTitle) ? "Select material resource" : "Material resources"));
}

void kivMaterialResourcesListController::dismiss() {
    auto* parent = parentViewController();
    (parent ? parent : static_cast<platform::ui::ViewController*>(this))->dismissViewController(true);
}

long kivMaterialResourcesListController::resourceCountForSection(long section) {
    long n = 0;
    for (const auto& r : kivMaterialResource::materialResources())
        if (r->resourceType() == section) ++n;
    return n;
}

std::shared_ptr<kivMaterialResource> kivMaterialResourcesListController::resourceForPath(const IndexPath& indexPath) {
    long rank = 0;
    for (const auto& r : kivMaterialResource::materialResources()) {
        if (r->resourceType() != indexPath.section) continue;
        if (rank++ == indexPath.row) return r;
    }
    return nullptr;
}

bool kivMaterialResourcesListController::isAddRow(const IndexPath& indexPath) const {
    return isEditing() && indexPath.row == resourceCountForSection(indexPath.section);
}

void kivMaterialResourcesListController::addNewResource(int32_t type) {
    if (isReadOnly()) return;
    auto resource = kivMaterialResource::create();
    resource->setResourceType(type);
    resource->setIsNeedSave(true);
    kivMaterialResource::addMtResource(resource);
    openResource(resource, true);
}

void kivMaterialResourcesListController::openResource(const std::shared_ptr<kivMaterialResource>& resource, bool canEdit) {
    if (!resource) return;
    auto editor = kivMaterialResourceController::initWithMaterialResource(resource, canEdit && !isReadOnly());
    if (!editor) return;
    if (auto* nav = navigationController()) nav->pushViewController(editor, true);
}

void kivMaterialResourcesListController::viewDidLoad() {
    TableViewController::viewDidLoad();
    tableView().setAllowsSelectionDuringEditing(true);
    if (!isReadOnly()) navigationItem().setRightBarButtonItem(editButtonItem());
}

void kivMaterialResourcesListController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    tableView().reloadData();
}

void kivMaterialResourcesListController::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    if (kivMaterialResource::materialResources().empty() && !isEditing()) setEditing(true, true);
}

void kivMaterialResourcesListController::setEditing(bool editing, bool animated) {
    if (isReadOnly()) return;
    TableViewController::setEditing(editing, animated);
    tableView().reloadData();
}

long kivMaterialResourcesListController::numberOfSections(TableView&) { return kTypeCount; }

long kivMaterialResourcesListController::numberOfRows(TableView&, long section) {
    const long n = resourceCountForSection(section) + (isEditing() ? 1 : 0);
    return n > 0 ? n : 1;
}

std::optional<std::string> kivMaterialResourcesListController::titleForHeader(TableView&, long section) {
    return kivMaterialResource::mtResourceTypeName(static_cast<int32_t>(section));
}

std::shared_ptr<TableViewCell> kivMaterialResourcesListController::cellForRow(TableView& tableView,
                                                                          const IndexPath& indexPath) {
    if (isAddRow(indexPath)) {
        auto cell = tableView.dequeueReusableCell(kAddCellIdentifier);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, kAddCellIdentifier);
        cell->textLabel().setText(platform::localized("Add new resource"));
        cell->setAccessoryType(AccessoryType::DisclosureIndicator);
        cell->setEditingAccessoryType(AccessoryType::DisclosureIndicator);
        return cell;
    }
    const auto resource = resourceForPath(indexPath);
    if (!resource) {
        auto cell = tableView.dequeueReusableCell(kEmptyCellIdentifier);
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, kEmptyCellIdentifier);
        cell->textLabel().setText(platform::localized("No resources listed"));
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
        auto icon = std::make_shared<kivMaterialResourceIconView>(nullptr, Rect{7, 7, 30, 30});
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
    material_resources_list::part<kivMaterialResourceIconView>(*cell, kIconTag)->setMtResource(resource);
    material_resources_list::part<Label>(*cell, kNameTag)->setText(resource->name().value_or(""));
    auto* key = material_resources_list::part<Label>(*cell, kKeyTag);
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
bool kivMaterialResourcesListController::canEditRow(TableView&, const IndexPath& indexPath) {
    if (isReadOnly()) return false;
    return isAddRow(indexPath) || resourceForPath(indexPath) != nullptr;
}

CellEditingStyle kivMaterialResourcesListController::editingStyleForRow(TableView&, const IndexPath& indexPath) {
    if (isReadOnly()) return CellEditingStyle::None;
    if (isAddRow(indexPath)) return CellEditingStyle::Insert;
    return resourceForPath(indexPath) ? CellEditingStyle::Delete : CellEditingStyle::None;
}

void kivMaterialResourcesListController::commitEditingStyle(TableView& tableView, CellEditingStyle style,
                                                        const IndexPath& indexPath) {
    if (isReadOnly()) return;
    if (style == CellEditingStyle::Insert) {
        addNewResource(static_cast<int32_t>(indexPath.section));
        return;
    }
    if (style != CellEditingStyle::Delete) return;
    const auto resource = resourceForPath(indexPath);
    if (!resource) return;
    kivMaterialResource::deleteMtResource(resource);
    // The section's last resource gives way to its placeholder row.
    if (!isEditing() && resourceCountForSection(indexPath.section) == 0)
        tableView.reloadSections({indexPath.section}, platform::ui::RowAnimation::Fade);
    else
        tableView.deleteRows({indexPath}, platform::ui::RowAnimation::Fade);
}

std::optional<IndexPath> kivMaterialResourcesListController::willSelectRow(TableView&, const IndexPath& indexPath) {
    if (!isAddRow(indexPath) && !resourceForPath(indexPath)) return std::nullopt;
    return indexPath;
}

void kivMaterialResourcesListController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (isAddRow(indexPath)) {
        addNewResource(static_cast<int32_t>(indexPath.section));
        return;
    }
    const auto resource = resourceForPath(indexPath);
    if (!resource) return;
    if (auto delegate = kivDelegate()) {
        delegate->selectedMaterialResource(resource);
        return;
    }
    openResource(resource, !isReadOnly());
}

void kivMaterialResourcesListController::accessoryButtonTapped(TableView&, const IndexPath& indexPath) {
    openResource(resourceForPath(indexPath), false);
}
