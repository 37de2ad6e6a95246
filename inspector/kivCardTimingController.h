#pragma once
// The timing card of the host's object (the host's `timing` when it answers one, else the
// object's own in the current timing mode).
// Created with the card's host, which it keeps without owning it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;
class kivTiming;

class kivCardTimingController : public platform::ui::TableViewController {
public:
    // initWithDelegate:
    explicit kivCardTimingController(std::weak_ptr<kivCardDelegate> host);
    // initWithDelegate:timing: the card of one timing record ("Planned timing" for a plan one).
    kivCardTimingController(std::weak_ptr<kivCardDelegate> host, std::shared_ptr<kivTiming> timing);

    // A close button (host dismissCard) on the right of the bar, for a card opened at its stage.
    void addDismissButton();
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

    const std::shared_ptr<kivTiming>& timing() const { return timing_; }

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::shared_ptr<kivTiming> timing_;
};
