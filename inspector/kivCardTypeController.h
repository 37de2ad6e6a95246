#pragma once
// The type card: the root of a card without object, where the user picks the type of a new
// object (or, on a card with an object, a new type for it). Keeps the host without owning it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;

class kivCardTypeController : public platform::ui::TableViewController {
public:
    // initWithDelegate:
    explicit kivCardTypeController(std::weak_ptr<kivCardDelegate> host);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
