/*
 * Shows two rows, start and end, each with a value label, a picker and a mode selector, and writes
 * picker changes straight into the shared kivCalendarException. A picker change runs through
 * startDateChanged or endDateChanged, which stores the date, refreshes the label, moves the other
 * row's picker limit and then tells the delegate. A selector change goes to dateModeAction, which
 * alters only how the picker is shown. Folded state and mode are kept per row in the controller,
 * and cellForRow sets a cell up from them, so reloaded cells come back in the same state.
 */
#include "management/kivPeriodExceptionController.h"

#include <algorithm>

#include "platform/foundation/text/Localization.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/tables/TableViewCell.h"
#include "platform/ui/views/Label.h"
#include "scheduling/calendars/kivCalendarException.h"

using platform::Rect;
using platform::ui::DatePicker;
using platform::ui::Device;
using platform::ui::IndexPath;
using platform::ui::SegmentedControl;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace period_exception_controller {
constexpr int kCaptionTag = 201, kValueTag = 202, kPickerTag = 203, kSelectorTag = 204;
const platform::gfx::Color kTint = platform::gfx::Color::rgba(0, 0.478, 1.0);

// A code other than 0 or 1 falls to date and time, which is also what kDateAndTime (2) relies on.
platform::ui::DatePickerMode pickerMode(int64_t code) {
    switch (code) {
        case kivPeriodExceptionController::kTimeOnly: return platform::ui::DatePickerMode::Time;
        case kivPeriodExceptionController::kDateOnly: return platform::ui::DatePickerMode::Date;
        default: return platform::ui::DatePickerMode::DateAndTime;
    }
}

// Caption and value over the picker and its mode selector (segments: date and time, date,
// time; index = 2 - code), laid out from the content's width each time.
class PeriodExceptionRowCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    // Frames are computed here because the width is not settled when the parts are created. With a
    // content width of 400 the value label gets 400 - 137 = 263, the picker 400 and the selector
    // 380; max keeps the widths from going negative in a very narrow or not yet sized cell.
    void layoutSubviews() override {
        TableViewCell::layoutSubviews();
        const double w = contentView().bounds().width;
        if (auto* v = contentView().viewWithTag(kValueTag)) v->setFrame(Rect{110, 8, std::max(0.0, w - 137), 26});
        if (auto* p = contentView().viewWithTag(kPickerTag)) p->setFrame(Rect{0, 40, w, 160});
        if (auto* s = contentView().viewWithTag(kSelectorTag)) s->setFrame(Rect{10, 200, std::max(0.0, w - 20), 30});
    }
};
}  // namespace period_exception_controller
namespace pec = period_exception_controller;

std::shared_ptr<kivPeriodExceptionController> kivPeriodExceptionController::initWithException(
    std::shared_ptr<kivCalendarException> ex, std::weak_ptr<kivExceptionControllerDelegate> delegate) {
    // The controller is created empty and filled here; rows read the exception, so it has to be in
    // place before the table asks for cells.
    auto c = std::make_shared<kivPeriodExceptionController>();
    c->ex_ = std::move(ex);
    c->kivDelegate_ = std::move(delegate);
    return c;
}

kivPeriodExceptionController::kivPeriodExceptionController()
    : TableViewController(platform::ui::TableViewStyle::Grouped),
      form_(platform::DateStyle::Short, platform::DateStyle::Short) {
    setTitle(platform::localized("Period exception"));
    setPreferredContentSize({400, 500});
}

std::optional<std::string> kivPeriodExceptionController::titleForHeader(TableView&, long section) {
    // The resource card puts this controller straight into a popover on a tablet, without a
    // navigation container, so there the table itself carries the title.
    if (section == 0 && Device::isTablet()) return platform::localized("Period exception");
    return std::nullopt;
}

// The picker spans 40 to 200 and the selector 200 to 230, so an unfolded row of 240 leaves 10
// below them. The folded 45 fits the caption line alone, which is why cellForRow also hides both
// controls.
std::optional<double> kivPeriodExceptionController::heightForRow(TableView&, const IndexPath& indexPath) {
    const int64_t mode = indexPath.row == 0 ? startDateMode_ : endDateMode_;
    // The mode selector stands below the picker.
    return mode == kFolded ? 45.0 : 240.0;
}

std::shared_ptr<TableViewCell> kivPeriodExceptionController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    // The parts are built once per cell. Both rows share one identifier, so whatever depends on
    // the row is set after this block on each call.
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<pec::PeriodExceptionRowCell>(platform::ui::CellStyle::Default, kCellIdentifier);
        auto caption = std::make_shared<platform::ui::Label>(Rect{10, 8, 90, 26});
        caption->setTag(pec::kCaptionTag);
        caption->setTextAlignment(platform::gfx::TextAlignment::Right);
        caption->setFont(platform::gfx::Font::systemFont(18));
        caption->setTextColor(pec::kTint);
        cell->contentView().addSubview(caption);
        auto value = std::make_shared<platform::ui::Label>();
        value->setTag(pec::kValueTag);
        value->setFont(platform::gfx::Font::boldSystemFont(18));
        value->setAdjustsFontSizeToFitWidth(true);
        value->setMinimumScaleFactor(0.5);
        cell->contentView().addSubview(value);
        auto picker = std::make_shared<DatePicker>();
        picker->setTag(pec::kPickerTag);
        picker->setMinuteInterval(1);
        cell->contentView().addSubview(picker);
        auto selector = std::make_shared<SegmentedControl>(std::vector<std::string>{
            platform::localized("Date & time"), platform::localized("Date"), platform::localized("Time")});
        selector->setTag(pec::kSelectorTag);
        cell->contentView().addSubview(selector);
    }
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    const bool start = indexPath.row == 0;
    const auto& date = start ? ex_->from() : ex_->to();
    auto* caption = dynamic_cast<platform::ui::Label*>(cell->contentView().viewWithTag(pec::kCaptionTag));
    auto* value = dynamic_cast<platform::ui::Label*>(cell->contentView().viewWithTag(pec::kValueTag));
    auto* picker = dynamic_cast<DatePicker*>(cell->contentView().viewWithTag(pec::kPickerTag));
    auto* selector = dynamic_cast<SegmentedControl*>(cell->contentView().viewWithTag(pec::kSelectorTag));
    if (caption) caption->setText(platform::localized(start ? "Start" : "End"));
    // The exception may lack this date; the value is then left blank.
    if (value) value->setText(date ? form_.format(*date) : std::string());
    const bool unfolded = (start ? startDateMode_ : endDateMode_) == kUnfolded;
    const int64_t code = start ? startDateEditMode_ : endDateEditMode_;
    // The cell's actions get a weak pointer: the table holds the cells, so a strong one would form
    // a cycle and keep the controller alive.
    std::weak_ptr<kivPeriodExceptionController> weak =
        std::static_pointer_cast<kivPeriodExceptionController>(shared_from_this());
    if (picker) {
        picker->setHidden(!unfolded);
        picker->setDatePickerMode(pec::pickerMode(code));
        if (date) picker->setDate(*date);
        // Each picker is limited on one side: the start can go back freely but not past the end,
        // and the end can go forward freely but not before the start.
        if (start) {
            picker->setMinimumDate(std::nullopt);
            picker->setMaximumDate(ex_->to());
        } else {
            picker->setMinimumDate(ex_->from());
            picker->setMaximumDate(std::nullopt);
        }
        // A reused cell reports to this row's action alone.
        picker->removeTarget(this);
        picker->addTarget(this, [weak, start](platform::ui::Control& control) {
            auto self = weak.lock();
            if (!self) return;
            const double d = static_cast<DatePicker&>(control).date();
            if (start) self->startDateChanged(d);
            else self->endDateChanged(d);
        }, platform::ui::ControlEventValueChanged);
    }
    if (selector) {
        selector->setHidden(!unfolded);
        selector->setSelectedSegmentIndex(static_cast<long>(2 - code));
        selector->removeTarget(this);
        selector->addTarget(this, [weak, start](platform::ui::Control& control) {
            // The subtraction is its own inverse: segment 0 gives code 2 and segment 2 gives code
            // 0. An index of -1 would give 3, which dateModeAction rejects.
            if (auto self = weak.lock())
                self->dateModeAction(2 - static_cast<SegmentedControl&>(control).selectedSegmentIndex(), start);
        }, platform::ui::ControlEventValueChanged);
    }
    return cell;
}

// Changes the label in place instead of reloading the row, since a reload would run cellForRow and
// set up the picker again while the user is turning it. A row without a live cell is skipped;
// cellForRow reads the current date when it is next shown.
void kivPeriodExceptionController::refreshRow(long row) {
    if (!isViewLoaded()) return;
    auto cell = tableView().cellForRow(IndexPath{0, row});
    if (!cell) return;
    const auto& date = row == 0 ? ex_->from() : ex_->to();
    if (auto* value = dynamic_cast<platform::ui::Label*>(cell->contentView().viewWithTag(pec::kValueTag)))
        value->setText(date ? form_.format(*date) : std::string());
}

void kivPeriodExceptionController::startDateChanged(double date) {
    if (!ex_) return;
    ex_->setFrom(date);
    refreshRow(0);
    // The end picker's lower limit follows the new start at once if its cell is live; otherwise
    // cellForRow takes the limit from the exception.
    if (isViewLoaded())
        if (auto end = tableView().cellForRow(IndexPath{0, 1}))
            if (auto* p = dynamic_cast<DatePicker*>(end->contentView().viewWithTag(pec::kPickerTag)))
                p->setMinimumDate(date);
    // The delegate is told last, when the exception, the label and the other picker's limit
    // already agree on the new date.
    if (auto d = kivDelegate_.lock()) d->updateExeption(*ex_);
}

void kivPeriodExceptionController::endDateChanged(double date) {
    if (!ex_) return;
    ex_->setTo(date);
    refreshRow(1);
    if (isViewLoaded())
        if (auto startCell = tableView().cellForRow(IndexPath{0, 0}))
            if (auto* p = dynamic_cast<DatePicker*>(startCell->contentView().viewWithTag(pec::kPickerTag)))
                p->setMaximumDate(date);
    // As with the start, the report comes after the date is stored, so the delegate reads the new
    // end from the exception.
    if (auto d = kivDelegate_.lock()) d->updateExeption(*ex_);
}

void kivPeriodExceptionController::dateModeAction(int64_t code, bool start) {
    // The check relies on the codes being consecutive, from kTimeOnly (0) to kDateAndTime (2).
    if (code < kTimeOnly || code > kDateAndTime) return;
    (start ? startDateEditMode_ : endDateEditMode_) = code;
    // The code is stored even before the view exists; cellForRow applies it when the row is built.
    if (!isViewLoaded()) return;
    if (auto cell = tableView().cellForRow(IndexPath{0, start ? 0 : 1}))
        if (auto* p = dynamic_cast<DatePicker*>(cell->contentView().viewWithTag(pec::kPickerTag))) {
            // The picker keeps showing the same moment in its new mode.
            const double shown = p->date();
            p->setDatePickerMode(pec::pickerMode(code));
            p->setDate(shown);
        }
}

void kivPeriodExceptionController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section != 0) return;
    // A reference, so the toggle is written back to the controller's field. The reload then makes
    // the table ask for the height again, which moves between 45 and 240.
    int64_t& mode = indexPath.row == 0 ? startDateMode_ : endDateMode_;
    mode = mode == kFolded ? kUnfolded : kFolded;
    tableView.reloadRows({indexPath}, platform::ui::RowAnimation::Automatic);
}
