#include "inspector/kivCardTypeController.h"

#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"

// SEAM: kivCardTypeController (the list of types is not built yet: no type can be picked)
kivCardTypeController::kivCardTypeController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Plain), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    auto h = kivDelegate_.lock();
    if (h && h->object()) {
        setTitle(platform::localized("Object type"));
        return;
    }
    setTitle(platform::localized("New object type"));
    std::weak_ptr<kivCardDelegate> weakHost = kivDelegate_;
    navigationItem().setLeftBarButtonItem(
        platform::ui::BarButtonItem::system(platform::ui::SystemItem::Stop, [weakHost](platform::ui::BarButtonItem&) {
            if (auto hh = weakHost.lock()) hh->dismissCard();
        }));
}
