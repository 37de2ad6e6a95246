#pragma once
// The tablet's list-order picker: the wheel of numbers alone in a popover that points at the
// row. Each settled turn takes effect at once; the host closes the popover.
#include <memory>

#include "navigation/kivListOrderDelegate.h"
#include "navigation/kivListOrderWheel.h"
#include "platform/ui/controllers/ViewController.h"

class kivListOrderController : public platform::ui::ViewController {
public:
    static std::shared_ptr<kivListOrderController> initWithDelegate(const std::shared_ptr<kivListOrderDelegate>& delegate);

    std::shared_ptr<kivListOrderDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    const std::shared_ptr<platform::ui::PickerView>& listOrderPicker() const { return listOrderPicker_; }

    void loadView() override;
    void viewDidAppear(bool animated) override;

private:
    std::weak_ptr<kivListOrderDelegate> kivDelegate_;
    std::shared_ptr<listorderwheel::Wheel> wheel_;
    std::shared_ptr<platform::ui::PickerView> listOrderPicker_;
};
