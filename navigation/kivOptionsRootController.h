#pragma once
// The options menu: the timing mode, the root view type and the colour scheme, the commands of
// the main screen and the resource, location and settings screens. It holds no model data:
// every row rereads its state from the delegate or the class-wide settings when drawn, and
// every action changes a class-wide setting or hands over to the delegate.
//
// Sections: 0 mode rows (per the delegate), 1 queues/calendar/checklist/reports,
// 2 operations, 3 settings, 4 the style row.
#include <memory>
#include <string>
#include <vector>

#include "execution/screens/kivTaskCalendarController.h"
#include "platform/ui/tables/TableViewController.h"

class RootScreen;

namespace platform::ui {
class SegmentedControl;
}

class kivOptionsRootController : public platform::ui::TableViewController, public kivTaskCalendarControllerDelegate {
public:
    enum Section : long { kModeSection = 0, kCommandsSection, kOperationsSection, kSettingsSection, kStyleSection };

    static std::shared_ptr<kivOptionsRootController> initWithDelegate(const std::shared_ptr<RootScreen>& delegate);
    explicit kivOptionsRootController(std::weak_ptr<RootScreen> delegate);

    std::shared_ptr<RootScreen> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<RootScreen> d) { kivDelegate_ = std::move(d); }

    // The scheme a control shows: {first control's segment, second control's segment}, -1 for none.
    static std::pair<long, long> segmentsForScheme(int32_t scheme);

    void timingModeChanged(long segment);
    void rootViewTypeChanged(long segment);
    void diagramStyle1Changed(long segment);
    void diagramStyle2Changed(long segment);

    // kivTaskCalendarControllerDelegate: forwarded to the main screen.
    void dismissOptions() override;
    void showDiagrammFor(const std::shared_ptr<kivObject>& obj) override;
    void openQueues() override;

    void viewWillAppear(bool animated) override;
    long numberOfSections(platform::ui::TableView& tableView) override { return 5; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    // An empty mode section (the report screen's) takes no room: the commands open the menu.
    std::optional<double> heightForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForFooter(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    // The row's key ("Task Queues", "timing", ...) or empty.
    std::string rowKey(const platform::ui::IndexPath& indexPath) const;
    std::shared_ptr<platform::ui::TableViewCell> styleCell(platform::ui::TableView& tableView);
    void afterStyleChange();
    void push(const std::shared_ptr<platform::ui::ViewController>& screen);

    std::weak_ptr<RootScreen> kivDelegate_;
    platform::ui::SegmentedControl* segStyles1_ = nullptr;
    platform::ui::SegmentedControl* segStyles2_ = nullptr;
};
