#pragma once
// Edits the start and end of a period exception in place. The pickers' limits keep the start
// not after the end; each start or end change is reported once, a fold or a picker-mode
// change not at all. The exception's working flag and times are never touched.
#include <cstdint>
#include <memory>

#include "management/kivExceptionControllerDelegate.h"
#include "platform/foundation/time/DateFormatter.h"
#include "platform/ui/tables/TableViewController.h"

class kivCalendarException;

class kivPeriodExceptionController : public platform::ui::TableViewController {
public:
    static constexpr const char* kCellIdentifier = "CellIdentifierPeriodException";
    // Row modes and picker mode codes.
    static constexpr int64_t kFolded = 1, kUnfolded = 2;
    static constexpr int64_t kTimeOnly = 0, kDateOnly = 1, kDateAndTime = 2;

    static std::shared_ptr<kivPeriodExceptionController> initWithException(
        std::shared_ptr<kivCalendarException> ex, std::weak_ptr<kivExceptionControllerDelegate> delegate);
    kivPeriodExceptionController();

    const std::shared_ptr<kivCalendarException>& ex() const { return ex_; }
    int64_t startDateMode() const { return startDateMode_; }
    int64_t endDateMode() const { return endDateMode_; }
    int64_t startDateEditMode() const { return startDateEditMode_; }
    int64_t endDateEditMode() const { return endDateEditMode_; }

    void startDateChanged(double date);
    void endDateChanged(double date);
    // A new picker mode code for the start row (start true) or the end row.
    void dateModeAction(int64_t code, bool start);

    long numberOfSections(platform::ui::TableView& tableView) override { return 3; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override { return section == 0 ? 2 : 0; }
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    void refreshRow(long row);

    std::shared_ptr<kivCalendarException> ex_;
    std::weak_ptr<kivExceptionControllerDelegate> kivDelegate_;
    platform::DateFormatter form_;
    int64_t startDateMode_ = kUnfolded, endDateMode_ = kUnfolded;
    int64_t startDateEditMode_ = kDateAndTime, endDateEditMode_ = kDateAndTime;
};
