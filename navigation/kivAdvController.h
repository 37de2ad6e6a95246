#pragma once
// The news panel, shown once per version at launch (the application delegate sets and saves
// the version flag as it presents it): the sibling-product panel, the product card, the
// release notes, the web-service panel and the desktop-edition advert. Closing it offers a
// fresh user guide 1.5 s later when the database upgrade asked for one.
#include <memory>

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/tables/TableViewController.h"

class kivLntPanoView;
class kivPldPanoView;

class kivAdvRootController : public platform::ui::TableViewController {
public:
    static constexpr double kGuidePromptDelay = 1.5;
    kivAdvRootController();
    static std::shared_ptr<kivAdvRootController> init();

    // Cancel and Done alike: the guide prompt when pending, then the panel closes.
    void dismiss();

    kivLntPanoView* lntView() const { return lntView_.get(); }
    kivPldPanoView* pldView() const { return pldView_.get(); }

    long numberOfSections(platform::ui::TableView&) override { return 4; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override { return section == 3 ? 2 : 1; }
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void viewDidLayoutSubviews() override;

private:
    std::shared_ptr<kivLntPanoView> lntView_;
    std::shared_ptr<kivPldPanoView> pldView_;
    double laidOutWidth_ = 0;
};

class kivAdvController : public platform::ui::NavigationController {
public:
    explicit kivAdvController(std::shared_ptr<platform::ui::ViewController> root);
    // The panel for the running version.
    static std::shared_ptr<kivAdvController> create();
};
