#pragma once
// The trigger card: a trigger's kind, port, date and period.
// Created with the card's host, which it keeps without owning it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"
class kivCardDelegate;
class kivCardTriggerController : public platform::ui::TableViewController {
public:
    // initWithDelegate:
    explicit kivCardTriggerController(std::weak_ptr<kivCardDelegate> host);
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
