#pragma once
// The options panel of a main screen: a navigation container whose root is the options menu.
// The panel keeps no state; the main screen that opened it is its (unretained) delegate and
// owns its presentation.
#include <memory>

#include "platform/ui/controllers/NavigationController.h"

class RootScreen;

class kivOptionsController : public platform::ui::NavigationController {
public:
    static constexpr platform::Size kPanelSize{450, 600};

    static std::shared_ptr<kivOptionsController> initWithDelegateOpt(const std::shared_ptr<RootScreen>& delegate);
    explicit kivOptionsController(std::shared_ptr<platform::ui::ViewController> root);

    std::shared_ptr<RootScreen> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<RootScreen> d) { kivDelegate_ = std::move(d); }

private:
    std::weak_ptr<RootScreen> kivDelegate_;
};
