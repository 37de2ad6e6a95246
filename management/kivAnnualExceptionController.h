/*
 * Declares a view controller that is its own picker data source and delegate: the picker asks it
 * for rows, titles and sizes and hands selections back to it.
 */
#pragma once
// Edits the day and month of an annual exception in place on two wheels; any day 1-31 goes
// with any month (the month's length is not checked). Each turn is reported to the opener.
#include <memory>

#include "management/kivExceptionControllerDelegate.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/PickerView.h"

namespace platform::ui {
class Label;
}

class kivAnnualExceptionController : public platform::ui::ViewController,
                                     public platform::ui::PickerViewDataSource,
                                     public platform::ui::PickerViewDelegate {
public:
    static std::shared_ptr<kivAnnualExceptionController> initWithException(
        std::shared_ptr<kivCalendarException> ex, std::weak_ptr<kivExceptionControllerDelegate> delegate);

    const std::shared_ptr<kivCalendarException>& ex() const { return ex_; }
    std::shared_ptr<platform::ui::PickerView> exPicker() const { return exPicker_; }
    // Moves both wheels to the exception's current date. It does nothing while the exception or
    // the picker is missing, so a call before loadView has no effect.
    void setupPickerAnimated(bool animated);

    // Component 0 is the day and component 1 the month; the row counts, titles, widths and
    // selection handling all rely on this order.
    long numberOfComponents(platform::ui::PickerView& picker) override { return 2; }
    long numberOfRows(platform::ui::PickerView& picker, long component) override;
    std::optional<std::string> titleForRow(platform::ui::PickerView& picker, long row, long component) override;
    double widthForComponent(platform::ui::PickerView& picker, long component) override;
    double rowHeightForComponent(platform::ui::PickerView& picker, long component) override { return 40; }
    void didSelectRow(platform::ui::PickerView& picker, long row, long component) override;

protected:
    void loadView() override;
    // The wheels are set here because loadView has created the picker by this point.
    void viewDidLoad() override { setupPickerAnimated(true); }
    void viewDidLayoutSubviews() override;

private:
    // The same object the opener holds, not a copy.
    std::shared_ptr<kivCalendarException> ex_;
    // Weak, so an open editor does not keep its opener alive.
    std::weak_ptr<kivExceptionControllerDelegate> kivDelegate_;
    std::shared_ptr<platform::ui::PickerView> exPicker_;
    std::shared_ptr<platform::ui::Label> dayLabel_;
};
