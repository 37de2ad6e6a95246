#pragma once
// The card that picks a folder's sharing mode.
// Created with the card's host, which it keeps without owning it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"
class kivCardDelegate;
class kivCloudModeController : public platform::ui::TableViewController {
public:
    // initWithDelegate:
    explicit kivCloudModeController(std::weak_ptr<kivCardDelegate> host);
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
