#pragma once
// The tablet's host of the timing control: the content of the popover the canvas presents
// from an object's timing rectangle. Its view is the control, and its preferred size the
// control's (320 x 72, or 270 x 72 for a resource). Closing is the popover owner's business:
// the canvas dismisses the popover in dismissTiming and showTimingDetail, so `close` does
// nothing here.
#include <memory>

#include "inspector/kivTimingDelegate.h"
#include "platform/ui/controllers/ViewController.h"

class kivTimingControlView;

class kivTimingBarController : public platform::ui::ViewController, public kivTimingControlDelegate {
public:
    // initWithDelegate:
    explicit kivTimingBarController(std::weak_ptr<kivTimingDelegate> delegate);
    ~kivTimingBarController() override;

    void loadView() override;
    void close() override {}

    std::shared_ptr<kivTimingDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivTimingDelegate> d) { kivDelegate_ = std::move(d); }
    const std::shared_ptr<kivTimingControlView>& tcView() const { return tcView_; }

private:
    std::weak_ptr<kivTimingDelegate> kivDelegate_;
    std::shared_ptr<kivTimingControlView> tcView_;
};
