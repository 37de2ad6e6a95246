#include "inspector/kivCardAppearanceController.h"

#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"

// SEAM: kivCardAppearanceController (its rows are not built yet: an empty card with its title)
kivCardAppearanceController::kivCardAppearanceController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Appearance"));
}
