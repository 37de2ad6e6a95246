#pragma once
// The late-start card of the host's object: the late start in the object's unit.
// Created with the card's host, which it keeps without owning it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;

class kivCardParmLateStartController : public platform::ui::TableViewController {
public:
    // initWithDelegate:
    explicit kivCardParmLateStartController(std::weak_ptr<kivCardDelegate> host);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
