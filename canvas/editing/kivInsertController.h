#pragma once
// The add-from-text sheet's navigation wrapper, with the sheet itself as its root.
#include <memory>
#include <string>

#include "platform/ui/controllers/NavigationController.h"

class kivInsertDelegate;
class kivInsertRootController;

class kivInsertController : public platform::ui::NavigationController {
public:
    // initWithDelegateIns:text: (the delegate is not owned).
    kivInsertController(std::weak_ptr<kivInsertDelegate> delegate, const std::string& text);

    std::shared_ptr<kivInsertDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    std::shared_ptr<kivInsertRootController> sheet() const;

private:
    std::weak_ptr<kivInsertDelegate> kivDelegate_;
};
