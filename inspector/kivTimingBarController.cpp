/*
 * The control is built in the constructor rather than in loadView, because its frame supplies the
 * preferred size.
 */
#include "inspector/kivTimingBarController.h"

#include "inspector/kivTimingControlView.h"

kivTimingBarController::kivTimingBarController(std::weak_ptr<kivTimingDelegate> delegate)
    : kivDelegate_(std::move(delegate)) {
    tcView_ = std::make_shared<kivTimingControlView>(platform::Rect{0, 0, 400, kivTimingControlView::kHeight},
                                                     kivDelegate_, this);
    setPreferredContentSize(tcView_->frame().size());
}

// The view is shared and can outlive this controller, so its pointer back is cleared.
kivTimingBarController::~kivTimingBarController() { tcView_->setKivControlDelegate(nullptr); }

void kivTimingBarController::loadView() { setView(tcView_); }
