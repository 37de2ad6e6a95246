#pragma once
// The units picker: a whole number from 0 to 999 on three digit wheels (hundreds, tens, ones),
// for percentages (the work units of an assignment, the share of an iteration). It keeps no
// copy of the value: `units` is read once when the view loads and every settled turn goes to
// the owner through setUnits at once. The owner's minimum is enforced only up to 9, by
// turning the ones wheel. The caller presents it (popover or push) and dismisses it.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/PickerView.h"

namespace platform::ui {
class Label;
}

// What the picker asks of the value's owner.
class kivUnitsDelegate {
public:
    virtual ~kivUnitsDelegate() = default;
    virtual int64_t units() = 0;
    virtual void setUnits(int64_t units) = 0;
    virtual int64_t minUnits() = 0;
    virtual std::string unitsTitle() = 0;
    virtual std::string unitsName() = 0;
};

class kivUnitsController : public platform::ui::ViewController,
                           public platform::ui::PickerViewDataSource,
                           public platform::ui::PickerViewDelegate {
public:
    static constexpr double kPickerHeight = 216;
    static constexpr double kComponentWidth = 50;

    // The picker, or none without an owner.
    static std::shared_ptr<kivUnitsController> initWithDelegate(const std::shared_ptr<kivUnitsDelegate>& delegate);

    std::shared_ptr<kivUnitsDelegate> unitsDelegate() const { return unitsDelegate_.lock(); }
    const std::shared_ptr<platform::ui::PickerView>& unitsPicker() const { return unitsPicker_; }
    const std::shared_ptr<platform::ui::Label>& label() const { return label_; }
    // The value the wheels show now.
    int64_t wheelsValue() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    long numberOfComponents(platform::ui::PickerView& picker) override { return 3; }
    long numberOfRows(platform::ui::PickerView& picker, long component) override { return 10; }
    double widthForComponent(platform::ui::PickerView& picker, long component) override { return kComponentWidth; }
    std::shared_ptr<platform::ui::View> viewForRow(platform::ui::PickerView& picker, long row, long component,
                                                   std::shared_ptr<platform::ui::View> reusing) override;
    void didSelectRow(platform::ui::PickerView& picker, long row, long component) override;

private:
    std::weak_ptr<kivUnitsDelegate> unitsDelegate_;
    std::shared_ptr<platform::ui::PickerView> unitsPicker_;
    std::shared_ptr<platform::ui::Label> label_;
};
