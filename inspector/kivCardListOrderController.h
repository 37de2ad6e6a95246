#pragma once
// The card that picks the host's object's list number.
// Created with the card's host, which it keeps without owning it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"
class kivCardDelegate;
class kivCardListOrderController : public platform::ui::TableViewController {
public:
    // initWithDelegate:
    explicit kivCardListOrderController(std::weak_ptr<kivCardDelegate> host);
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
