/*
 * Fills the sharing-mode page of a folder and applies the row the user picks. The row number
 * doubles as the mode number: cellForRow turns it into the texts and the checkmark, and
 * didSelectRow passes it to the folder. A pick runs in a fixed order: read the old mode, write the
 * new one, tell the host, leave the page, then warn if the change calls for it.
 */
#include "inspector/kivCloudModeController.h"

#include <algorithm>

#include "core/kivDiagramm.h"
#include "inspector/kivCardDelegate.h"
#include "objects/kivFolder.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace cloudmodepicker {

constexpr const char* kCatalogTitle = "Share as catalog";
constexpr const char* kCatalogKeepsObjects =
    "A catalog shares only the folders inside \"%@\": its other objects stay on this installation. To share them "
    "too, choose \"Share by versions\".";

// Whether the folder's diagram holds an object a catalog does not share.
bool holdsOtherObjects(const std::shared_ptr<kivFolder>& f) {
    // A folder without a diagram has no objects to leave out, so it gives no warning.
    auto d = f->drillDown();
    if (!d) return false;
    const auto& objects = d->kivObjects();
    return std::any_of(objects.begin(), objects.end(), [](const auto& o) { return o->kivType() != ObjectTypeFolder; });
}

}  // namespace cloudmodepicker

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
    // A reused cell still carries the accessory of its last row, so None is set explicitly;
    // otherwise an old checkmark could turn up on another mode.
    cell->setAccessoryType(current ? platform::ui::AccessoryType::Checkmark : platform::ui::AccessoryType::None);
    return cell;
}

void kivCloudModeController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    auto f = folder();
    // Read before the write, so the test at the end can tell a change into catalog from a second
    // pick of the same mode. That test also asks the folder for its mode again, because the folder
    // may not have accepted the pick.
    const int32_t before = f ? f->syncMode() : SyncModeNone;
    if (f) f->setSyncMode(static_cast<int32_t>(indexPath.row));
    tableView.deselectRow(indexPath, true);
    if (auto host = kivDelegate()) host->objectChanged();
    // After the pop only the local f is used and no member, so the warning does not depend on the
    // page still being on screen.
    if (auto* nav = navigationController()) nav->popViewController(true);
    // Said once, as the folder becomes a catalog: what it will not share.
    if (f && before != SyncModeCatalog && f->syncMode() == SyncModeCatalog && cloudmodepicker::holdsOtherObjects(f)) {
        namespace cm = cloudmodepicker;
        auto alert = platform::ui::AlertController::create(
            platform::localized(cm::kCatalogTitle),
            platform::format(platform::localized(cm::kCatalogKeepsObjects), f->name().value_or("")));
        alert->addAction({platform::localized("Ok"), platform::ui::AlertActionStyle::Cancel, nullptr});
        alert->show(true);
    }
}
