#include "inspector/kivTimingBarController.h"

#include "inspector/kivTimingDelegate.h"

// SEAM: kivTimingBarController (the timing control is not built yet: an empty strip)
kivTimingBarController::kivTimingBarController(std::weak_ptr<kivTimingDelegate> delegate)
    : kivDelegate_(std::move(delegate)) {
    setPreferredContentSize({400, 72});
}
