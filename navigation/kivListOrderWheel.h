#pragma once
// The wheel of list numbers that both list-order pickers show: row 0 "None #", row r the
// number r, as many rows as the picked object's diagram has objects, plus one (10 without an
// object in a diagram). A settled row is given to the object at once through its diagram.
#include <functional>
#include <memory>

#include "navigation/kivListOrderDelegate.h"
#include "platform/ui/controls/PickerView.h"

namespace listorderwheel {

constexpr double kWheelWidth = 100;
constexpr double kWheelHeight = 216;

class Wheel : public platform::ui::PickerViewDataSource, public platform::ui::PickerViewDelegate {
public:
    explicit Wheel(std::weak_ptr<kivListOrderDelegate> host) : host_(std::move(host)) {}

    long numberOfComponents(platform::ui::PickerView&) override { return 1; }
    long numberOfRows(platform::ui::PickerView& picker, long component) override;
    double widthForComponent(platform::ui::PickerView&, long) override { return 90; }
    double rowHeightForComponent(platform::ui::PickerView&, long) override { return 50; }
    std::shared_ptr<platform::ui::View> viewForRow(platform::ui::PickerView& picker, long row, long component,
                                                   std::shared_ptr<platform::ui::View> reusing) override;
    void didSelectRow(platform::ui::PickerView& picker, long row, long component) override;

    // Called after a number was given (the overlay redraws its arrow).
    std::function<void()> picked;
    // The wheel's row for the host's object now (0 without one).
    long currentRow() const;

private:
    std::weak_ptr<kivListOrderDelegate> host_;
};

// A wheel picker of the pickers' size, fed by `wheel`.
std::shared_ptr<platform::ui::PickerView> makePicker(const platform::Rect& frame, const std::shared_ptr<Wheel>& wheel);

}  // namespace listorderwheel
