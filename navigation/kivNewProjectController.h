#pragma once
// The new-project wizard: a navigation container around a form of the project's name, its
// targets and its initial resources. Everything typed lives in the form's kivProjectCreateData
// until "Create", which always builds (also with nothing typed), asks the opening screen to
// show the new diagram and closes; Cancel closes and builds nothing.
#include <memory>

#include "platform/ui/controllers/NavigationController.h"

class RootScreen;
class kivNewProjectRootController;

class kivNewProjectController : public platform::ui::NavigationController {
public:
    using NavigationController::NavigationController;
    // The wizard for the screen that opens it (unretained).
    static std::shared_ptr<kivNewProjectController> initWithDelegate(const std::shared_ptr<RootScreen>& delegate);
    std::shared_ptr<RootScreen> kivDelegate() const { return kivDelegate_.lock(); }
    std::shared_ptr<kivNewProjectRootController> form() const;

private:
    std::weak_ptr<RootScreen> kivDelegate_;
};
