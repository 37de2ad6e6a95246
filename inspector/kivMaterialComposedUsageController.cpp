#include "inspector/kivMaterialComposedUsageController.h"

#include "core/kivMaterialUsage.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"

// SEAM: kivMaterialComposedUsageController (its rows are not built yet: an empty card with its title)
kivMaterialComposedUsageController::kivMaterialComposedUsageController(std::shared_ptr<kivMaterialUsage> usage,
                                                                       std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), mtUsage_(std::move(usage)), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Material usage"));
}
