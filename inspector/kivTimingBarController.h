#pragma once
// The tablet host of the timing control: the content of the popover the canvas opens from an
// object's timing strip. Keeps its timing delegate without owning it.
#include <memory>

#include "platform/ui/controllers/ViewController.h"

class kivTimingDelegate;

class kivTimingBarController : public platform::ui::ViewController {
public:
    // initWithDelegate:
    explicit kivTimingBarController(std::weak_ptr<kivTimingDelegate> delegate);

    std::shared_ptr<kivTimingDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivTimingDelegate> d) { kivDelegate_ = std::move(d); }

private:
    std::weak_ptr<kivTimingDelegate> kivDelegate_;
};
