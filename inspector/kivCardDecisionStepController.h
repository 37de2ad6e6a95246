#pragma once
// The decision options card: the number of options and their texts A to D.
// Created with the card's host, which it keeps without owning it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;

class kivCardDecisionStepController : public platform::ui::TableViewController {
public:
    // initWithDelegate:
    explicit kivCardDecisionStepController(std::weak_ptr<kivCardDelegate> host);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
