#include "inspector/kivCardPortController.h"

#include "core/kivLink.h"
#include "core/kivObject.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"

// SEAM: kivCardPortController (the port and flag rows are not built yet: an empty card)
kivCardPortController::kivCardPortController(std::shared_ptr<kivLink> link, std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)), link_(std::move(link)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized(isInput() ? "Input" : "Output"));
}

bool kivCardPortController::isInput() const {
    auto host = kivDelegate();
    if (!host || !link_) return true;
    auto obj = host->object();
    return !obj || link_->from() != obj;
}
