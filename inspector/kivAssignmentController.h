#pragma once
// The assignment editor: which work resource an object's assignment names, its work units in
// percent, and the mode in which the resource's calendar joins the object's calendar.
//
// Edits go into the assignment at once (its setters mark it for saving when a value changes)
// and the host hears of them through objectChangedWithDelay(1.0), so a burst of changes gives
// one refresh. Without isCanEdit nothing changes: taps do nothing, the mode control is
// disabled, no row shows a disclosure and the resource list is not opened by itself.
// A new assignment (no resource) opens the resource list by itself once per editor.
#include <cstdint>
#include <memory>
#include <string>

#include "management/kivWorkResourcesListController.h"
#include "navigation/kivUnitsController.h"
#include "platform/ui/tables/TableViewController.h"

class kivAssignment;
class kivCardDelegate;
namespace platform {
class Timer;
}
namespace platform::ui {
class Label;
class PopoverController;
}  // namespace platform::ui

class kivAssignmentController : public platform::ui::TableViewController,
                                public kivWorkResourceSelectionDelegate,
                                public kivUnitsDelegate {
public:
    static constexpr long kResourceSection = 0, kModeSection = 1;
    static constexpr long kResourceRow = 0, kUnitsRow = 1;
    static constexpr int kModeControlTag = 4;
    static constexpr double kHostDelay = 1.0;
    static constexpr double kAutoOpenDelay = 0.2;

    // initWithAssignment:delegate:isCanEdit:
    kivAssignmentController(std::shared_ptr<kivAssignment> assignment, std::weak_ptr<kivCardDelegate> host,
                            bool isCanEdit);
    ~kivAssignmentController() override;

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    const std::shared_ptr<kivAssignment>& assignment() const { return assignment_; }
    bool isCanEdit() const { return isCanEdit_; }
    bool isSwiped() const { return isSwiped_; }
    const std::shared_ptr<platform::ui::PopoverController>& presentPopover() const { return presentPopover_; }
    // The description key of an assignment mode; empty for a mode that has none.
    static std::string modeDescriptionKey(int32_t mode);

    void openResourcesList();
    void openUnits();
    void unitsChanged();
    void addModeChanged(long segment);
    void setModeDesc();

    // ---- pickers ----
    void selectedWorkResource(const std::shared_ptr<kivWorkResource>& resource) override;
    int64_t units() override;
    void setUnits(int64_t units) override;
    int64_t minUnits() override { return 5; }
    std::string unitsTitle() override;
    std::string unitsName() override;
    void popoverControllerDidDismissPopover();

    // ---- table ----
    long numberOfSections(platform::ui::TableView& tableView) override { return 2; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void changed();
    std::shared_ptr<platform::ui::TableViewCell> resourceCell(platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> unitsCell(platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> modeCell(platform::ui::TableView& tableView);

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::shared_ptr<kivAssignment> assignment_;
    bool isCanEdit_ = false;
    bool isSwiped_ = false;
    std::shared_ptr<platform::ui::Label> modeDescLabel_;
    std::shared_ptr<platform::ui::PopoverController> presentPopover_;
    std::shared_ptr<platform::Timer> openTimer_;
};
