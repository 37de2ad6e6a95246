/*
 * Runs a picker with a day wheel and a month wheel over one shared exception object.
 * initWithException stores the exception and the delegate, loadView builds the picker and label,
 * and setupPickerAnimated turns the wheels to the stored date. From then on didSelectRow writes
 * each choice straight into the exception and tells the delegate, so there is no separate save or
 * cancel step.
 */
#include "management/kivAnnualExceptionController.h"

#include <cstdio>

#include "platform/foundation/time/Calendar.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Label.h"
#include "scheduling/calendars/kivCalendarException.h"

using platform::Rect;
using platform::ui::Device;
using platform::ui::PickerView;

// The exception is shared with the caller, so edits show up in the caller's list at once. The
// delegate is kept weakly and may disappear while the editor is open.
std::shared_ptr<kivAnnualExceptionController> kivAnnualExceptionController::initWithException(
    std::shared_ptr<kivCalendarException> ex, std::weak_ptr<kivExceptionControllerDelegate> delegate) {
    auto c = std::make_shared<kivAnnualExceptionController>();
    c->ex_ = std::move(ex);
    c->kivDelegate_ = std::move(delegate);
    c->setTitle("Annual date exception");
    c->setPreferredContentSize({250, 216});
    return c;
}

void kivAnnualExceptionController::loadView() {
    ViewController::loadView();
    auto root = view();
    root->setBackgroundColor(Device::isTablet() ? platform::gfx::Color::white(1, 0.5) : platform::gfx::Color::white(1));
    // shared_from_this needs an existing shared_ptr owner, which initWithException provides
    // through make_shared.
    auto self = std::static_pointer_cast<kivAnnualExceptionController>(shared_from_this());
    exPicker_ = std::make_shared<PickerView>();
    exPicker_->setShowsSelectionIndicator(true);
    exPicker_->setDataSource(std::weak_ptr<platform::ui::PickerViewDataSource>(self));
    exPicker_->setDelegate(std::weak_ptr<platform::ui::PickerViewDelegate>(self));
    exPicker_->reloadAllComponents();
    root->addSubview(exPicker_);
    dayLabel_ = std::make_shared<platform::ui::Label>();
    dayLabel_->setText("Day & month");
    dayLabel_->setFont(platform::gfx::Font::systemFont(20));
    dayLabel_->setTextColor(platform::gfx::Color::rgba(0, 0.478, 1.0));
    dayLabel_->setTextAlignment(platform::gfx::TextAlignment::Center);
    dayLabel_->setBackgroundColor(platform::gfx::Color::clear());
    root->addSubview(dayLabel_);
}

void kivAnnualExceptionController::viewDidLayoutSubviews() {
    // Layout does nothing until loadView has made the picker; the label is created in the same
    // method.
    if (!exPicker_) return;
    const double top = topLayoutGuideLength();
    const double w = view()->bounds().width;
    const auto o = Device::orientation();
    const bool landscape =
        o == platform::ui::Orientation::LandscapeLeft || o == platform::ui::Orientation::LandscapeRight;
    if (Device::isTablet()) {
        dayLabel_->setHidden(true);
        exPicker_->setFrame(Rect{0, top, w, 216});
    } else {
        dayLabel_->setHidden(false);
        // On a phone in portrait the label spans top+30 to top+60 and the picker starts at top+60;
        // in landscape both move up by 20.
        const double gap = landscape ? 10 : 30;
        dayLabel_->setFrame(Rect{0, top + gap, w, 30});
        exPicker_->setFrame(Rect{0, top + gap + 30, w, 216});
    }
}

void kivAnnualExceptionController::setupPickerAnimated(bool animated) {
    if (!ex_ || !exPicker_) return;
    // Rows count from 0 and dates from 1, so 31 December selects rows 30 and 11.
    exPicker_->selectRow(static_cast<long>(ex_->day() - 1), 0, animated);
    exPicker_->selectRow(static_cast<long>(ex_->month() - 1), 1, animated);
}

long kivAnnualExceptionController::numberOfRows(PickerView&, long component) { return component == 0 ? 31 : 12; }

std::optional<std::string> kivAnnualExceptionController::titleForRow(PickerView&, long row, long component) {
    if (component == 1) {
        const auto months = platform::Calendar::current().monthSymbols();
        return row >= 0 && row < static_cast<long>(months.size()) ? months[static_cast<size_t>(row)] : std::string();
    }
    char buf[8];
    // Width two pads single digits: row 0 gives " 1" and row 30 gives "31".
    std::snprintf(buf, sizeof buf, "%2li", row + 1);
    return std::string(buf);
}

double kivAnnualExceptionController::widthForComponent(PickerView&, long component) {
    return component == 0 ? 50 : 150;
}

void kivAnnualExceptionController::didSelectRow(PickerView&, long row, long component) {
    if (!ex_) return;
    if (component == 1) ex_->setMonth(row + 1);
    else ex_->setDay(row + 1);
    // The exception is changed before this call, so a delegate that redraws from it sees the new
    // date.
    if (auto d = kivDelegate_.lock()) d->updateExeption(*ex_);
}
