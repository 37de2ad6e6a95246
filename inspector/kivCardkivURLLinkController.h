#pragma once
// The card that builds links leading back to the host's object and copies the chosen one.
// Created with the card's host, which it keeps without owning it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;

class kivCardkivURLLinkController : public platform::ui::TableViewController {
public:
    // initWithDelegate:
    explicit kivCardkivURLLinkController(std::weak_ptr<kivCardDelegate> host);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
