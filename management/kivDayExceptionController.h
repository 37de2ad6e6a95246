#pragma once
// Edits a one-day exception in place: its date, and the working intervals of that day.
// Invariant kept on the exception: dayTimes is null exactly when isWorking is false; the first
// interval added creates the day, removing the last one drops it. Every change is reported once
// through kivExceptionControllerDelegate. The table stays in editing mode for the editor's life.
#include <memory>

#include "management/kivExceptionControllerDelegate.h"
#include "management/kivWorkingTimeController.h"
#include "platform/foundation/time/DateFormatter.h"
#include "platform/ui/tables/TableViewController.h"

namespace platform::ui {
class PopoverController;
class DatePicker;
}  // namespace platform::ui
class kivCalendarException;

class kivDayExceptionController : public platform::ui::TableViewController, public kivWorkingTimeDelegate {
public:
    static constexpr const char* kDateCellIdentifier = "CellIdentifierDayExceptionDate";
    static constexpr const char* kTextCellIdentifier = "CellIdentifierDayExceptionText";
    static constexpr const char* kTimeCellIdentifier = "CellIdentifierDayExceptionTime";

    static std::shared_ptr<kivDayExceptionController> initWithException(
        std::shared_ptr<kivCalendarException> ex, std::weak_ptr<kivExceptionControllerDelegate> delegate);
    kivDayExceptionController();

    const std::shared_ptr<kivCalendarException>& ex() const { return ex_; }
    const std::shared_ptr<platform::ui::PopoverController>& presentPopover() const { return presentPopover_; }
    // The working-time editor last opened (in a popover or pushed).
    std::shared_ptr<kivWorkingTimeController> timeEditor() const { return timeEditor_.lock(); }

    void updateTimeIn(kivCalendarDay& day, int64_t index) override;
    void openTimeIn(const std::shared_ptr<kivCalendarDay>& day, int64_t index, const platform::Rect& rect);
    void addTimeWithRect(const platform::Rect& rect);
    // The date picker's new value (a date-only picker keeps the previous time of day).
    void dateChanged(double date);

    void viewDidLoad() override;
    long numberOfSections(platform::ui::TableView& tableView) override { return 2; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    bool canEditRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    platform::ui::CellEditingStyle editingStyleForRow(platform::ui::TableView& tableView,
                                                      const platform::ui::IndexPath& indexPath) override;
    void commitEditingStyle(platform::ui::TableView& tableView, platform::ui::CellEditingStyle style,
                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    bool workingDay() const;
    int64_t intervalCount() const;

    std::shared_ptr<kivCalendarException> ex_;
    std::weak_ptr<kivExceptionControllerDelegate> kivDelegate_;
    platform::DateFormatter form_;
    std::shared_ptr<platform::ui::PopoverController> presentPopover_;
    std::weak_ptr<kivWorkingTimeController> timeEditor_;
};
