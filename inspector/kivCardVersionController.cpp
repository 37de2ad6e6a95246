#include "inspector/kivCardVersionController.h"

#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"

// SEAM: kivCardVersionController (its rows are not built yet: an empty card with its title)
kivCardVersionController::kivCardVersionController(std::shared_ptr<kivFolderVersion> version, std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), version_(std::move(version)), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Version"));
}
