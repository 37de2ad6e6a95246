/*
 * Offers the two flow modes of the host's object as one-row sections and marks the current one. A
 * tap writes the mode that belongs to the section, tells the host and then leaves the page, so
 * section 1 must mean modal in the footer, the cell and the tap handler alike.
 */
#include "inspector/kivCardFlowModeController.h"

#include "core/Vocabulary.h"
#include "core/kivObject.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controllers/NavigationController.h"

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

kivCardFlowModeController::kivCardFlowModeController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Cycle mode short"));
}

std::optional<std::string> kivCardFlowModeController::titleForFooter(TableView&, long section) {
    if (section == 0) return platform::localized("Normal flow mode desc");
    if (section == 1) return platform::localized("Modal flow mode desc");
    return std::nullopt;
}

std::shared_ptr<TableViewCell> kivCardFlowModeController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(FlowModeCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Default, FlowModeCellIdentifier);
    // Style, text and checkmark are set on every request, because a recycled cell may come from
    // the other section.
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    const bool modal = indexPath.section == 1;
    cell->textLabel().setText(platform::localized(modal ? "Modal flow mode short" : "Normal flow mode short"));
    auto host = kivDelegate();
    auto obj = host ? host->object() : nullptr;
    // Without an object the normal row carries the checkmark.
    const int32_t mode = obj ? obj->flowMode() : FlowModeNormal;
    // Each row compares with its own mode, so a value that is neither of the two leaves both rows
    // unmarked.
    const bool current = modal ? mode == FlowModeModal : mode == FlowModeNormal;
    cell->setAccessoryType(current ? platform::ui::AccessoryType::Checkmark : platform::ui::AccessoryType::None);
    return cell;
}

void kivCardFlowModeController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    auto host = kivDelegate();
    auto obj = host ? host->object() : nullptr;
    if (!obj) return;
    obj->setFlowMode(indexPath.section == 1 ? FlowModeModal : FlowModeNormal);
    // The host is told before the page is popped, and also when the tapped mode was already the
    // current one.
    host->objectChanged();
    if (auto* nav = navigationController()) nav->popViewController(true);
}
