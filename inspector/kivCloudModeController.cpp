#include "inspector/kivCloudModeController.h"

#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"

// SEAM: kivCloudModeController (its rows are not built yet: an empty card with its title)
kivCloudModeController::kivCloudModeController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("iCloud"));
}
