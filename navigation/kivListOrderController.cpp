/*
 * Shows the number wheel alone as the content of a popover. The factory creates the wheel,
 * loadView builds the picker around it, and viewDidAppear turns the picker to the object's present
 * number.
 */
#include "navigation/kivListOrderController.h"

#include "core/kivObject.h"

std::shared_ptr<kivListOrderController> kivListOrderController::initWithDelegate(
    const std::shared_ptr<kivListOrderDelegate>& delegate) {
    auto c = std::make_shared<kivListOrderController>();
    c->kivDelegate_ = delegate;
    // The controller has to own the wheel, because makePicker gives the picker weak references to
    // it.
    c->wheel_ = std::make_shared<listorderwheel::Wheel>(delegate);
    c->setPreferredContentSize({160, 226});
    return c;
}

void kivListOrderController::loadView() {
    auto root = std::make_shared<platform::ui::View>(
        platform::Rect{0, 0, listorderwheel::kWheelWidth, listorderwheel::kWheelHeight});
    root->setBackgroundColor(platform::gfx::Color::clear());
    listOrderPicker_ = listorderwheel::makePicker(root->bounds(), wheel_);
    listOrderPicker_->setAutoresizingMask(platform::ui::FlexibleWidth);
    root->addSubview(listOrderPicker_);
    setView(root);
}

void kivListOrderController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    auto h = kivDelegate();
    // Without a host or an object the picker stays on its row.
    if (h && h->object()) listOrderPicker_->selectRow(wheel_->currentRow(), 0, false);
}
