#pragma once
// The "Complete %" card: fixes the object's completion weight or makes it automatic.
// Created with the card's host, which it keeps without owning it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"
class kivCardDelegate;
class kivCardFixBonusController : public platform::ui::TableViewController {
public:
    // initWithDelegate:
    explicit kivCardFixBonusController(std::weak_ptr<kivCardDelegate> host);
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
