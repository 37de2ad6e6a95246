#pragma once
// The checklist card of a diagram: its checklist stages and steps.
// Created with the card's host, which it keeps without owning it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;

class kivCardChecklistController : public platform::ui::TableViewController {
public:
    // initWithDelegate:
    explicit kivCardChecklistController(std::weak_ptr<kivCardDelegate> host);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
