#pragma once
// The outline list in its navigation container, as the main screens open it: the list screen
// in mode 2 (the open diagram's subtree) is the root. The container keeps the delegate
// without owning it and hands it to the list; every pick goes to the delegate.
#include <memory>

#include "navigation/kivListDelegate.h"
#include "platform/ui/controllers/NavigationController.h"

class kivListController;

class kivListNavController : public platform::ui::NavigationController {
public:
    // initListWithDelegate: (editing NO).
    static std::shared_ptr<kivListNavController> initListWithDelegate(const std::shared_ptr<kivListDelegate>& delegate);
    // initListWithDelegate:editing: (the editing argument has no effect).
    static std::shared_ptr<kivListNavController> initListWithDelegate(const std::shared_ptr<kivListDelegate>& delegate,
                                                                      bool editing);

    explicit kivListNavController(std::shared_ptr<kivListController> list, std::weak_ptr<kivListDelegate> delegate);

    std::shared_ptr<kivListDelegate> kivDelegate() const { return delegate_.lock(); }
    std::shared_ptr<kivListController> listController() const;

private:
    std::weak_ptr<kivListDelegate> delegate_;
};
