#include "inspector/kivInspectorPageDelegate.h"

#include "core/kivObject.h"
#include "inspector/InspectorArtwork.h"
#include "inspector/kivCardDelegate.h"
#include "inspector/kivInspectorController.h"
#include "platform/foundation/text/Format.h"
#include "platform/graphics/Font.h"
#include "platform/ui/controllers/NavigationController.h"

using platform::ui::CellEditingStyle;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

kivInspectorPageDelegate::kivInspectorPageDelegate(std::weak_ptr<kivInspectorController> inspector)
    : inspector_(std::move(inspector)) {}

kivInspectorPageDelegate::~kivInspectorPageDelegate() = default;

bool kivInspectorPageDelegate::isCanEdit() const {
    auto i = inspector();
    return i && i->isCanEdit();
}

TableView* kivInspectorPageDelegate::tableView() const {
    auto i = inspector();
    return i ? i->tableView() : nullptr;
}

std::shared_ptr<kivCardDelegate> kivInspectorPageDelegate::kivDelegate() const {
    auto i = inspector();
    return i ? i->kivDelegate() : nullptr;
}

platform::ui::NavigationController* kivInspectorPageDelegate::navigationController() const {
    auto i = inspector();
    return i ? i->navigationController() : nullptr;
}

void kivInspectorPageDelegate::updateEditedObject() {
    if (auto i = inspector()) i->updateEditedObject();
}

std::shared_ptr<kivObject> kivInspectorPageDelegate::object() const {
    auto host = kivDelegate();
    return host ? host->object() : nullptr;
}

bool kivInspectorPageDelegate::isEditing() const {
    auto* table = tableView();
    return table != nullptr && table->isEditing();
}

InspectorPageModel kivInspectorPageDelegate::model() { return {InspectorSection{}}; }

const InspectorRow* kivInspectorPageDelegate::rowAt(const InspectorPageModel& model, const IndexPath& indexPath) {
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(model.size())) return nullptr;
    const auto& rows = model[static_cast<std::size_t>(indexPath.section)].rows;
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rows.size())) return nullptr;
    return &rows[static_cast<std::size_t>(indexPath.row)];
}

long kivInspectorPageDelegate::numberOfSections(TableView&) { return static_cast<long>(model().size()); }

long kivInspectorPageDelegate::numberOfRows(TableView&, long section) {
    const auto m = model();
    if (section < 0 || section >= static_cast<long>(m.size())) return 0;
    return static_cast<long>(m[static_cast<std::size_t>(section)].rows.size());
}

std::shared_ptr<TableViewCell> kivInspectorPageDelegate::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    const auto m = model();
    const InspectorRow* row = rowAt(m, indexPath);
    if (row == nullptr) {
        // A row the page does not describe: the base's numbered cell.
        auto cell = tableView.dequeueReusableCell(InspectorPageCellIdentifier);
        if (!cell) {
            cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Subtitle, InspectorPageCellIdentifier);
            cell->textLabel().setFont(platform::gfx::Font::systemFont(InspectorPageTitleFontSize));
        }
        cell->textLabel().setText(platform::format("%li", indexPath.row));
        return cell;
    }
    auto cell = tableView.dequeueReusableCell(row->reuseIdentifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(row->style, row->reuseIdentifier);
        cell->textLabel().setFont(platform::gfx::Font::systemFont(InspectorPageTitleFontSize));
    }
    cell->textLabel().setText(row->text);
    // A reused cell keeps the colour an earlier row gave it.
    cell->textLabel().setTextColor(row->textColor.value_or(platform::gfx::Color::black()));
    if (auto* detail = cell->detailTextLabel()) detail->setText(row->detail);
    cell->imageView().setImage(row->image.empty() ? std::nullopt : inspectorArtwork(row->image));
    cell->setAccessoryType(row->accessory);
    cell->setEditingAccessoryType(row->editingAccessory);
    cell->setSelectionStyle(row->selectionStyle);
    return cell;
}

std::optional<std::string> kivInspectorPageDelegate::titleForHeader(TableView&, long section) {
    const auto m = model();
    if (section < 0 || section >= static_cast<long>(m.size())) return std::nullopt;
    return m[static_cast<std::size_t>(section)].header;
}

std::optional<std::string> kivInspectorPageDelegate::titleForFooter(TableView&, long section) {
    const auto m = model();
    if (section < 0 || section >= static_cast<long>(m.size())) return std::nullopt;
    return m[static_cast<std::size_t>(section)].footer;
}

bool kivInspectorPageDelegate::canEditRow(TableView&, const IndexPath& indexPath) {
    const auto m = model();
    const InspectorRow* row = rowAt(m, indexPath);
    return row != nullptr && row->canEdit;
}

void kivInspectorPageDelegate::commitEditingStyle(TableView&, CellEditingStyle style, const IndexPath& indexPath) {
    const auto m = model();
    const InspectorRow* row = rowAt(m, indexPath);
    if (row != nullptr && row->commit) row->commit(style);
}

std::optional<double> kivInspectorPageDelegate::heightForRow(TableView&, const IndexPath& indexPath) {
    const auto m = model();
    const InspectorRow* row = rowAt(m, indexPath);
    return row != nullptr ? row->height : std::nullopt;
}

std::optional<double> kivInspectorPageDelegate::heightForHeader(TableView&, long section) {
    const auto m = model();
    if (section < 0 || section >= static_cast<long>(m.size())) return std::nullopt;
    return m[static_cast<std::size_t>(section)].headerHeight;
}

CellEditingStyle kivInspectorPageDelegate::editingStyleForRow(TableView&, const IndexPath& indexPath) {
    const auto m = model();
    const InspectorRow* row = rowAt(m, indexPath);
    return row != nullptr ? row->editingStyle : CellEditingStyle::None;
}

void kivInspectorPageDelegate::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const auto m = model();
    const InspectorRow* row = rowAt(m, indexPath);
    if (row != nullptr && row->select) row->select();
}
