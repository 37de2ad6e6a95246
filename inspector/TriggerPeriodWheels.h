#pragma once
// The edits both trigger cards make outside their type list: the delay wheels and the fire
// date. The wheels are four components: hundreds, tens and units of the delay's length, and
// its unit (rows 0-5 for the unit codes 1-6, seconds to years).
//
// Rules the wheels keep:
// - shown from the trigger: the length cut toward zero and capped at 999 (a longer delay
//   shows 9-9-9 while the card's label names the real one); a unit without a row (weeks, or
//   none) leaves the unit wheel where it is;
// - a unit pick stores the unit and shows the wheels again from the stored values: the
//   length is kept, fractions included;
// - a digit pick stores the length the three digit wheels show; 0 is stored as 1 (a delay of
//   nothing cannot be kept) and the units wheel moves to 1.
// Every edit marks the trigger for saving and re-checks its runs (checkTriggerFull); the
// card's `changed` callback then refreshes the card and tells the host. Without an object a
// pick does nothing. The trigger is asked of the host on every call.
#include <functional>
#include <memory>

#include "core/Vocabulary.h"
#include "platform/ui/controls/PickerView.h"

class kivCardDelegate;
class kivObject;

class TriggerPeriodWheels : public platform::ui::PickerViewDataSource, public platform::ui::PickerViewDelegate {
public:
    static constexpr long kUnitWheel = 3;
    static constexpr int32_t kUnitRows = 6;
    static constexpr int64_t kLongestShown = 999;
    static constexpr double kRowHeight = 50;

    TriggerPeriodWheels(std::weak_ptr<kivCardDelegate> host, std::function<void()> changed);

    // Turns the wheels to the trigger's delay.
    static void setWheels(platform::ui::PickerView& picker, const kivObject& trigger, bool animated);
    // The date pick: stores the fire date, marks for saving, re-checks the runs.
    static void storeDate(kivObject& trigger, const OptDate& date);
    // After a stored edit: marks the trigger for saving and re-checks its runs.
    static void triggerEdited(kivObject& trigger);

    long numberOfComponents(platform::ui::PickerView& picker) override { return 4; }
    long numberOfRows(platform::ui::PickerView& picker, long component) override;
    std::shared_ptr<platform::ui::View> viewForRow(platform::ui::PickerView& picker, long row, long component,
                                                   std::shared_ptr<platform::ui::View> reusing) override;
    double widthForComponent(platform::ui::PickerView& picker, long component) override;
    double rowHeightForComponent(platform::ui::PickerView& picker, long component) override { return kRowHeight; }
    void didSelectRow(platform::ui::PickerView& picker, long row, long component) override;

private:
    std::weak_ptr<kivCardDelegate> host_;
    std::function<void()> changed_;
};
