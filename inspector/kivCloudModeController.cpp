#include "inspector/kivCloudModeController.h"

#include "inspector/kivCardDelegate.h"
#include "objects/kivFolder.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controllers/NavigationController.h"

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

kivCloudModeController::kivCloudModeController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Sharing mode"));
}

std::shared_ptr<kivFolder> kivCloudModeController::folder() const {
    auto host = kivDelegate();
    return host ? std::dynamic_pointer_cast<kivFolder>(host->object()) : nullptr;
}

std::shared_ptr<TableViewCell> kivCloudModeController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(CloudModeCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Subtitle, CloudModeCellIdentifier);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    cell->detailTextLabel()->setNumberOfLines(0);
    const auto mode = static_cast<int32_t>(indexPath.row);
    cell->textLabel().setText(kivFolder::folderSyncModeDesc(mode));
    cell->detailTextLabel()->setText(kivFolder::folderSyncModeDetail(mode));
    auto f = folder();
    const bool current = f && f->syncMode() == mode;
    cell->setAccessoryType(current ? platform::ui::AccessoryType::Checkmark : platform::ui::AccessoryType::None);
    return cell;
}

void kivCloudModeController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    if (auto f = folder()) f->setSyncMode(static_cast<int32_t>(indexPath.row));
    tableView.deselectRow(indexPath, true);
    if (auto host = kivDelegate()) host->objectChanged();
    if (auto* nav = navigationController()) nav->popViewController(true);
}
