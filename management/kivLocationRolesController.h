#pragma once
// The editor of the roles an allocation gives its location ("Location roles").
#include <cstdint>
#include <memory>

#include "platform/ui/controllers/ViewController.h"

// The owner of the roles being edited.
class kivLocationRolesControllerDelegate {
public:
    virtual ~kivLocationRolesControllerDelegate() = default;
    // The roles chosen now.
    virtual uint64_t locationRoles() = 0;
    // The roles the location offers; others can only be switched off.
    virtual uint64_t locationRolesMask() = 0;
    virtual void locationRolesChanged(uint64_t mask) = 0;
};

class kivLocationRolesController : public platform::ui::ViewController {
public:
    // The editor, or none while it cannot be made. The delegate is not owned.
    static std::shared_ptr<kivLocationRolesController> initWithDelegate(
        const std::shared_ptr<kivLocationRolesControllerDelegate>& delegate);
};
