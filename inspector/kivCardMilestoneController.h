#pragma once
// The milestone card: the milestone date of the host's object (resources and documents).
// Created with the card's host, which it keeps without owning it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;

class kivCardMilestoneController : public platform::ui::TableViewController {
public:
    // initWithDelegate:
    explicit kivCardMilestoneController(std::weak_ptr<kivCardDelegate> host);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
