#pragma once
// The assignment editor: the work resource of one assignment, its units and add mode.
// Created with the card's host, which it keeps without owning it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivAssignment;
class kivCardDelegate;

class kivAssignmentController : public platform::ui::TableViewController {
public:
    // initWithAssignment:delegate:isCanEdit:
    kivAssignmentController(std::shared_ptr<kivAssignment> assignment, std::weak_ptr<kivCardDelegate> host, bool isCanEdit);

    const std::shared_ptr<kivAssignment>& assignment() const { return assignment_; }
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    bool isCanEdit() const { return isCanEdit_; }

private:
    std::shared_ptr<kivAssignment> assignment_;
    std::weak_ptr<kivCardDelegate> kivDelegate_;
    bool isCanEdit_ = false;
};
