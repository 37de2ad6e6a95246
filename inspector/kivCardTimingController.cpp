#include "inspector/kivCardTimingController.h"

#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"

// SEAM: kivCardTimingController (its rows are not built yet: an empty card with its title)
kivCardTimingController::kivCardTimingController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Timing"));
}

void kivCardTimingController::addDismissButton() {
    std::weak_ptr<kivCardDelegate> host = kivDelegate_;
    navigationItem().setRightBarButtonItem(
        platform::ui::BarButtonItem::system(platform::ui::SystemItem::Stop, [host](platform::ui::BarButtonItem&) {
            if (auto h = host.lock()) h->dismissCard();
        }));
}
