#pragma once
// The queue options: the work resource whose tasks alone the task queues show, chosen from
// the work-resource list or cleared. A navigation controller of 400 x 460 (a popover on the
// tablet, a form sheet on the phone) whose root shows the filter; a change tells the panel
// (`queuesChanged`) and then closes the options (`dismissQueuesSetup`).
#include <memory>

#include "management/kivWorkResourcesListController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"

namespace platform::ui {
class Button;
class Label;
}  // namespace platform::ui

class kivWorkResourceIconView;

class kivQueuesSetupDelegate {
public:
    virtual ~kivQueuesSetupDelegate() = default;
    virtual void queuesChanged() = 0;
    virtual void dismissQueuesSetup() = 0;
};

class kivQueuesSetupRootController : public platform::ui::ViewController, public kivWorkResourceSelectionDelegate {
public:
    explicit kivQueuesSetupRootController(const std::shared_ptr<kivQueuesSetupDelegate>& delegate);

    void loadView() override;
    void viewDidLayoutSubviews() override;
    void layoutViews();
    void setupResource();
    void selectResource();
    void selectedWorkResource(const std::shared_ptr<kivWorkResource>& resource) override;
    void clearResource();
    void dismissQueuesSetup();

    // Whether the layout for short views applies to this height and guides.
    static bool isCompactLayout(double height, double topGuide, double bottomGuide);
    // The sign of the filter resource (a ghost person without one).
    kivWorkResourceIconView* iconView() const { return wrIconView_.get(); }
    platform::ui::Label* nameLabel() const { return wrNameLabel_.get(); }
    platform::ui::Button* selectButton() const { return wrSelect_.get(); }
    platform::ui::Button* deleteButton() const { return wrDelete_.get(); }

private:
    void filterChanged(const std::shared_ptr<kivWorkResource>& resource);

    std::weak_ptr<kivQueuesSetupDelegate> kivDelegate_;
    std::shared_ptr<kivWorkResourceIconView> wrIconView_;
    std::shared_ptr<platform::ui::Label> wrNameLabel_;
    std::shared_ptr<platform::ui::Button> wrSelect_;
    std::shared_ptr<platform::ui::Button> wrDelete_;
};

class kivQueuesSetupController : public platform::ui::NavigationController {
public:
    explicit kivQueuesSetupController(const std::shared_ptr<kivQueuesSetupDelegate>& delegate);
};
