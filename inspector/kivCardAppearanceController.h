#pragma once
// The appearance (fonts) card of the host's object.
// Created with the card's host, which it keeps without owning it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;

class kivCardAppearanceController : public platform::ui::TableViewController {
public:
    // initWithDelegate:
    explicit kivCardAppearanceController(std::weak_ptr<kivCardDelegate> host);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
