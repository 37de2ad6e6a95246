#pragma once
// The external-link card: the title and address of the host's object's link.
// Created with the card's host, which it keeps without owning it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;

class kivCardParmLinkController : public platform::ui::TableViewController {
public:
    // initWithDelegate:
    explicit kivCardParmLinkController(std::weak_ptr<kivCardDelegate> host);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
