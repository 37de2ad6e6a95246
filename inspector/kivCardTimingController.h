#pragma once
// The timing card of the host's object (the host's `timing` when it answers one, else the
// object's own in the current timing mode).
// Created with the card's host, which it keeps without owning it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;

class kivCardTimingController : public platform::ui::TableViewController {
public:
    // initWithDelegate:
    explicit kivCardTimingController(std::weak_ptr<kivCardDelegate> host);

    // A close button (host dismissCard) on the right of the bar, for a card opened at its stage.
    void addDismissButton();
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
