#pragma once
// Edits one working interval of a calendar day in place: start, end and performance, on two
// wheel pickers. Every selection is written into the day at once, the day is normalised (an
// end before its start is raised to it, later intervals are pushed past earlier ones) and the
// opener is told through kivWorkingTimeDelegate; there is no Done or Cancel.
#include <cstdint>
#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/PickerView.h"
#include "scheduling/calendars/kivCalendarDay.h"

namespace platform::ui {
class Label;
}

class kivWorkingTimeDelegate {
public:
    virtual ~kivWorkingTimeDelegate() = default;
    // After every selection on either picker, with the day already changed in place.
    virtual void updateTimeIn(kivCalendarDay& day, int64_t index) = 0;
};

class kivWorkingTimeController : public platform::ui::ViewController,
                                 public platform::ui::PickerViewDataSource,
                                 public platform::ui::PickerViewDelegate {
public:
    static std::shared_ptr<kivWorkingTimeController> initWithDay(std::shared_ptr<kivCalendarDay> day, int64_t index,
                                                                 std::weak_ptr<kivWorkingTimeDelegate> delegate);

    const std::shared_ptr<kivCalendarDay>& day() const { return day_; }
    int64_t index() const { return index_; }
    std::shared_ptr<platform::ui::PickerView> timePicker() const { return timePicker_; }
    std::shared_ptr<platform::ui::PickerView> perfPicker() const { return perfPicker_; }

    // Moves the wheels to the interval's values.
    void setupPickersAnimated(bool animated);

    // ---- picker data and delegate ----
    long numberOfComponents(platform::ui::PickerView& picker) override;
    long numberOfRows(platform::ui::PickerView& picker, long component) override;
    std::optional<std::string> titleForRow(platform::ui::PickerView& picker, long row, long component) override;
    double widthForComponent(platform::ui::PickerView& picker, long component) override;
    double rowHeightForComponent(platform::ui::PickerView& picker, long component) override;
    void didSelectRow(platform::ui::PickerView& picker, long row, long component) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    kivWorkingInterval* interval();
    void layout();

    std::shared_ptr<kivCalendarDay> day_;
    int64_t index_ = 0;
    std::weak_ptr<kivWorkingTimeDelegate> kivDelegate_;
    std::shared_ptr<platform::ui::PickerView> timePicker_;
    std::shared_ptr<platform::ui::PickerView> perfPicker_;
    std::shared_ptr<platform::ui::Label> timeLabel_;
    std::shared_ptr<platform::ui::Label> perfLabel_;
};
