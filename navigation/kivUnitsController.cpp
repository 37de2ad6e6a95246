/*
 * Edits a number whose digits live in the rows of three wheels. loadView creates the wheels and
 * the name label, viewDidLoad then spreads the owner's value over them, and each turn makes
 * didSelectRow put the digits together again, raise the result to the minimum if needed and hand
 * it to the owner. The owner is held weakly; once it is gone, turning the wheels has no effect
 * beyond the screen.
 */
#include "navigation/kivUnitsController.h"

#include <algorithm>

#include "platform/foundation/text/Format.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Label.h"

using platform::Rect;

namespace units_picker {
constexpr double kLabelFontSize = 20;
constexpr double kDigitFontSize = 27;
constexpr double kLabelHeight = 30;
// The highest minimum the wheels enforce.
constexpr int64_t kMinimumCap = 9;
}  // namespace units_picker

std::shared_ptr<kivUnitsController> kivUnitsController::initWithDelegate(const std::shared_ptr<kivUnitsDelegate>& delegate) {
    if (!delegate) return nullptr;
    auto c = std::make_shared<kivUnitsController>();
    c->unitsDelegate_ = delegate;
    c->setTitle(delegate->unitsTitle());
    // The height is that of the wheels alone, since the tablet layout hides the label.
    c->setPreferredContentSize({200, kPickerHeight});
    return c;
}

void kivUnitsController::loadView() {
    auto root = std::make_shared<platform::ui::View>(Rect{0, 0, 200, 400});
    root->setBackgroundColor(platform::gfx::Color::white(1));
    root->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    // shared_from_this needs a controller already owned by a shared pointer, as initWithDelegate
    // makes it. The picker receives weak pointers because the controller owns the picker, and
    // strong ones could form a cycle.
    auto self = std::static_pointer_cast<kivUnitsController>(shared_from_this());
    unitsPicker_ = std::make_shared<platform::ui::PickerView>(Rect{0, 0, 200, kPickerHeight});
    unitsPicker_->setDataSource(std::weak_ptr<platform::ui::PickerViewDataSource>(self));
    unitsPicker_->setDelegate(std::weak_ptr<platform::ui::PickerViewDelegate>(self));
    unitsPicker_->setShowsSelectionIndicator(true);
    root->addSubview(unitsPicker_);
    label_ = std::make_shared<platform::ui::Label>(Rect{0, 0, 200, units_picker::kLabelHeight});
    label_->setFont(platform::gfx::Font::systemFont(units_picker::kLabelFontSize));
    label_->setBackgroundColor(platform::gfx::Color::clear());
    label_->setTextAlignment(platform::gfx::TextAlignment::Center);
    if (auto d = unitsDelegate()) label_->setText(d->unitsName());
    root->addSubview(label_);
    setView(root);
}

void kivUnitsController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto d = unitsDelegate();
    if (!d) return;

    // Keeps each digit within the rows 0 to 9: 1250 shows as 999 and -5 as 0. The clamped value is
    // not written back here. For 375 the split gives 3, then (375 - 300) / 10 = 7, then 5.
    const int64_t v = std::clamp<int64_t>(d->units(), 0, 999);
    const int64_t hundreds = v / 100, tens = (v - 100 * hundreds) / 10, ones = v - 100 * hundreds - 10 * tens;
    unitsPicker_->selectRow(static_cast<long>(hundreds), 0, true);
    unitsPicker_->selectRow(static_cast<long>(tens), 1, true);
    unitsPicker_->selectRow(static_cast<long>(ones), 2, true);
}

void kivUnitsController::viewDidLayoutSubviews() {
    // Covers a layout pass before loadView has made the subviews; the label is made in the same
    // method as the wheels.
    if (!unitsPicker_) return;
    const double top = topLayoutGuideLength(), width = view()->bounds().width;
    if (platform::ui::Device::isTablet()) {
        label_->setHidden(true);
        unitsPicker_->setFrame(Rect{0, top, width, kPickerHeight});
        return;
    }
    label_->setHidden(false);
    const bool portrait = platform::ui::Device::isPortrait();
    // On the phone the wheels follow directly below the label: with a top guide of 64 in portrait
    // the label takes 94 to 124 and the wheels start at 124. Landscape has less height, so the gap
    // shrinks to 10.
    const double labelTop = top + (portrait ? 30 : 10);
    label_->setFrame(Rect{0, labelTop, width, units_picker::kLabelHeight});
    unitsPicker_->setFrame(Rect{0, labelTop + units_picker::kLabelHeight, width, kPickerHeight});
}

int64_t kivUnitsController::wheelsValue() const {
    if (!unitsPicker_) return 0;
    return 100 * unitsPicker_->selectedRow(0) + 10 * unitsPicker_->selectedRow(1) + unitsPicker_->selectedRow(2);
}

std::shared_ptr<platform::ui::View> kivUnitsController::viewForRow(platform::ui::PickerView&, long row, long,
                                                                   std::shared_ptr<platform::ui::View> reusing) {
    // The cast gives null both for no view and for a view of another kind, and a new label is made
    // then. A recycled label already has its font and alignment, so only its text changes.
    auto label = std::dynamic_pointer_cast<platform::ui::Label>(reusing);
    if (!label) {
        label = std::make_shared<platform::ui::Label>(Rect{0, 0, 30, 40});
        label->setFont(platform::gfx::Font::boldSystemFont(units_picker::kDigitFontSize));
        label->setBackgroundColor(platform::gfx::Color::clear());
        label->setTextAlignment(platform::gfx::TextAlignment::Center);
    }
    label->setText(platform::format("%li", static_cast<long>(row)));
    return label;
}

void kivUnitsController::didSelectRow(platform::ui::PickerView&, long, long) {
    auto d = unitsDelegate();
    if (!d) return;
    int64_t value = wheelsValue();
    // The cap of 9 is what makes turning one wheel enough: a value below a minimum of at most 9
    // has zeros in the hundreds and tens already. With a minimum of 5, wheels at 003 go to 005 and
    // the owner receives 5.
    const int64_t minimum = std::min(d->minUnits(), units_picker::kMinimumCap);
    if (value < minimum) {
        unitsPicker_->selectRow(static_cast<long>(minimum), 2, true);
        // Set directly, so that what the owner receives does not depend on what the wheel reports
        // while it is still turning.
        value = minimum;
    }
    d->setUnits(value);
}
