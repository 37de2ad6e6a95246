#include "inspector/kivCardTimingController.h"

#include "execution/kivTiming.h"
#include "inspector/kivCardDelegate.h"
#include "platform/foundation/text/Localization.h"

// SEAM: kivCardTimingController (its rows are not built yet: an empty card with its title)
kivCardTimingController::kivCardTimingController(std::weak_ptr<kivCardDelegate> host)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized("Timing"));
}

// SEAM: kivCardTimingController::initWithDelegate:timing: (its rows are not built yet: an empty card with its title)
kivCardTimingController::kivCardTimingController(std::weak_ptr<kivCardDelegate> host, std::shared_ptr<kivTiming> timing)
    : TableViewController(platform::ui::TableViewStyle::Grouped), kivDelegate_(std::move(host)), timing_(std::move(timing)) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized(timing_ && timing_->mode() == kivTiming::kPlan ? "Planned timing" : "Timing"));
}

void kivCardTimingController::addDismissButton() {
    std::weak_ptr<kivCardDelegate> host = kivDelegate_;
    navigationItem().setRightBarButtonItem(
        platform::ui::BarButtonItem::system(platform::ui::SystemItem::Stop, [host](platform::ui::BarButtonItem&) {
            if (auto h = host.lock()) h->dismissCard();
        }));
}
