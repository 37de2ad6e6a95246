#pragma once
// The file manager: a navigation container around its list of the Documents folder's files,
// presented by a main screen as a form sheet of 550 x 550.
#include <memory>

#include "platform/ui/controllers/NavigationController.h"

class RootScreen;
class kivOptionsFilesController;

class kivFilesController : public platform::ui::NavigationController {
public:
    kivFilesController(std::weak_ptr<RootScreen> delegate, bool showLast);
    // The screen for a main screen; `showLast` selects the newest file and shares it.
    static std::shared_ptr<kivFilesController> initWithDelegate(const std::shared_ptr<RootScreen>& delegate,
                                                                 bool showLast);

    std::shared_ptr<RootScreen> kivDelegate() const { return kivDelegate_.lock(); }
    kivOptionsFilesController* list() const;

private:
    std::weak_ptr<RootScreen> kivDelegate_;
};
