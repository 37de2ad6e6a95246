/*
 * Shows one calendar exception as a two-section table and edits it in place. Section 0 is the date
 * row; section 1 lists the intervals above an add row, or a nonworking notice above that row.
 * Edits change ex_ first, then updateTimeIn or dateChanged refreshes the screen and tells the
 * delegate. openTimeIn gives the day to a kivWorkingTimeController with this controller as
 * delegate, so updateTimeIn is that editor's way back too. The controller must be held by a
 * shared_ptr, because openTimeIn and cellForRow call shared_from_this.
 */
#include "management/kivDayExceptionController.h"

#include <algorithm>
#include <cstdio>

#include "management/kivCalendarTimeCell.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/views/Label.h"
#include "scheduling/calendars/kivCalendarException.h"

using platform::Rect;
using platform::ui::CellEditingStyle;
using platform::ui::Device;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace day_exception_controller {
constexpr int kCaptionTag = 101, kValueTag = 102, kPickerTag = 103;
const platform::gfx::Color kTint = platform::gfx::Color::rgba(0, 0.478, 1.0);

// The date row: caption and value over an inline date picker, laid out from the content's
// width each time (a cell may be made before the table has its final width).
class DayExceptionDateCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    // The value starts at 110 and leaves 27 free on the right: a width of 320 gives 320 - 137 =
    // 183, ending at 293. std::max stops the width going negative in a cell narrower than 137.
    void layoutSubviews() override {
        TableViewCell::layoutSubviews();
        const double w = contentView().bounds().width;
        if (auto* value = contentView().viewWithTag(kValueTag)) value->setFrame(Rect{110, 8, std::max(0.0, w - 137), 26});
        if (auto* picker = contentView().viewWithTag(kPickerTag)) picker->setFrame(Rect{0, 40, w, 160});
    }
};

// Performance as this screen shows it: truncated to a whole percent.
std::string truncatedPercent(float performance) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%li%%", static_cast<long>(performance));
    return buf;
}
}  // namespace day_exception_controller
namespace dec = day_exception_controller;

std::shared_ptr<kivDayExceptionController> kivDayExceptionController::initWithException(
    std::shared_ptr<kivCalendarException> ex, std::weak_ptr<kivExceptionControllerDelegate> delegate) {
    auto c = std::make_shared<kivDayExceptionController>();
    c->ex_ = std::move(ex);
    c->kivDelegate_ = std::move(delegate);
    return c;
}

kivDayExceptionController::kivDayExceptionController()
    : TableViewController(platform::ui::TableViewStyle::Grouped),
      form_(platform::DateStyle::Short, platform::DateStyle::Short) {
    setTitle(platform::localized("Day exception"));
    setPreferredContentSize({400, 500});
}

// Needs the exception's flag, an existing day and that day's own flag together. cellForRow,
// editingStyleForRow and didSelectRow ask this one method, so that a row's look, control and tap
// agree.
bool kivDayExceptionController::workingDay() const {
    return ex_ && ex_->isWorking() && ex_->dayTimes() && ex_->dayTimes()->isWorking();
}

int64_t kivDayExceptionController::intervalCount() const {
    return ex_ && ex_->dayTimes() ? ex_->dayTimes()->timesCount() : 0;
}

void kivDayExceptionController::viewDidLoad() {
    TableViewController::viewDidLoad();
    tableView().setAllowsSelectionDuringEditing(true);
    setEditing(true, false);
}

// Ignores both arguments: section 1 is rebuilt from ex_ whatever changed, which is why a deletion
// can pass -1. The date row is left alone. Change the exception before calling, because the
// delegate is told straight away.
void kivDayExceptionController::updateTimeIn(kivCalendarDay&, int64_t) {
    if (isViewLoaded()) tableView().reloadSections({1}, platform::ui::RowAnimation::None);
    if (auto d = kivDelegate_.lock(); d && ex_) d->updateExeption(*ex_);
}

// Rewrites the value label in place rather than reloading the row, so the picker in use is not
// rebuilt while the user turns it. If the table returns no cell, cellForRow fills the label from
// ex_ later.
void kivDayExceptionController::dateChanged(double date) {
    if (!ex_) return;
    ex_->setFrom(date);
    if (isViewLoaded()) {
        if (auto cell = tableView().cellForRow(IndexPath{0, 0}))
            if (auto* value = dynamic_cast<platform::ui::Label*>(cell->contentView().viewWithTag(dec::kValueTag)))
                value->setText(form_.format(date));
    }
    if (auto d = kivDelegate_.lock()) d->updateExeption(*ex_);
}

// Adds an interval and opens it for editing. rect is measured before the reload: with two
// intervals the add row is row 2, and afterwards the third interval stands at row 2, so the
// popover still points at the right place.
void kivDayExceptionController::addTimeWithRect(const Rect& rect) {
    if (!ex_) return;
    auto day = ex_->dayTimes();
    // A nonworking exception has no day yet. Day and flag are set together, because workingDay
    // would still answer false for a day without the flag.
    if (!day) {
        day = std::make_shared<kivCalendarDay>();
        ex_->setDayTimes(day);
        ex_->setIsWorking(true);
    }
    kivWorkingInterval t;
    if (day->timesCount() > 0) {
        // The new interval follows on from the last one. An end at 17:00 (61200) gives 61200 to
        // 64800; an end at 23:00 (82800) gives 82800 to 86400. From 82801 on, adding 3600 would
        // run past midnight, so the end is kDayLength instead.
        t.from = day->times().back().to;
        t.to = t.from >= 82801 ? kivCalendarDay::kDayLength : t.from + 3600;
    } else {
        t.from = 9 * 3600;
        t.to = 10 * 3600;
    }
    t.performance = 100;
    day->insertTime(t);
    updateTimeIn(*day, day->timesCount() - 1);
    if (day->isWorking() && day->timesCount() > 0) openTimeIn(day, day->timesCount() - 1, rect);
}

// Uses a popover anchored at rect on a tablet and a push elsewhere; with no navigation controller
// to push on, the editor is not shown. timeEditor_ is weak, so it does not prolong the editor's
// life.
void kivDayExceptionController::openTimeIn(const std::shared_ptr<kivCalendarDay>& day, int64_t index, const Rect& rect) {
    auto editor = kivWorkingTimeController::initWithDay(
        day, index, std::static_pointer_cast<kivDayExceptionController>(shared_from_this()));
    timeEditor_ = editor;
    if (Device::isTablet()) {
        if (presentPopover_) presentPopover_->dismiss(false);
        presentPopover_ = platform::ui::PopoverController::create(editor);
        presentPopover_->setPopoverContentSize({460, 250});
        // This controller owns the popover and the popover holds the callback, so a strong capture
        // would form a cycle and neither would be freed.
        std::weak_ptr<kivDayExceptionController> weak =
            std::static_pointer_cast<kivDayExceptionController>(shared_from_this());
        presentPopover_->didDismiss = [weak](platform::ui::PopoverController&) {
            if (auto self = weak.lock()) self->presentPopover_.reset();
        };
        if (isViewLoaded() && view()->window())
            presentPopover_->presentFromRect(rect, view().get(), platform::ui::ArrowAny, true);
    } else if (auto* nav = navigationController()) {
        nav->pushViewController(editor, true);
    }
}

long kivDayExceptionController::numberOfRows(TableView&, long section) {
    if (section == 0) return 1;
    // A working day has its intervals plus the add row, so three intervals give 4 rows. Otherwise
    // there are two: the notice and the add row.
    return ex_ && ex_->isWorking() ? intervalCount() + 1 : 2;
}

std::optional<std::string> kivDayExceptionController::titleForHeader(TableView&, long section) {
    if (section == 0 && Device::isTablet()) return platform::localized("Day exception");
    return std::nullopt;
}

std::optional<double> kivDayExceptionController::heightForRow(TableView&, const IndexPath& indexPath) {
    // The picker runs from 40 to 200 within the date row, so 210 leaves 10 below it.
    return indexPath.section == 0 ? 210.0 : 45.0;
}

std::shared_ptr<TableViewCell> kivDayExceptionController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    const double width = tableView.bounds().width > 0 ? tableView.bounds().width : preferredContentSize().width;
    if (indexPath.section == 0) {
        auto cell = tableView.dequeueReusableCell(kDateCellIdentifier);
        if (!cell) {
            cell = std::make_shared<dec::DayExceptionDateCell>(platform::ui::CellStyle::Default, kDateCellIdentifier);
            cell->setFrame(Rect{0, 0, width, 210});
            auto caption = std::make_shared<platform::ui::Label>(Rect{10, 8, 90, 26});
            caption->setTag(dec::kCaptionTag);
            caption->setTextAlignment(platform::gfx::TextAlignment::Right);
            caption->setFont(platform::gfx::Font::systemFont(18));
            caption->setTextColor(dec::kTint);
            caption->setText(platform::localized("Date"));
            cell->contentView().addSubview(caption);
            auto value = std::make_shared<platform::ui::Label>(Rect{110, 8, std::max(0.0, width - 137), 26});
            value->setTag(dec::kValueTag);
            value->setFont(platform::gfx::Font::boldSystemFont(18));
            value->setAdjustsFontSizeToFitWidth(true);
            value->setMinimumScaleFactor(0.5);
            value->setAutoresizingMask(platform::ui::FlexibleWidth);
            cell->contentView().addSubview(value);
            auto picker = std::make_shared<platform::ui::DatePicker>(Rect{0, 40, width, 160});
            picker->setTag(dec::kPickerTag);
            picker->setDatePickerMode(platform::ui::DatePickerMode::Date);
            picker->setAutoresizingMask(platform::ui::FlexibleWidth);
            cell->contentView().addSubview(picker);
        }
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        const double from = ex_ && ex_->from() ? *ex_->from() : 0;
        if (auto* value = dynamic_cast<platform::ui::Label*>(cell->contentView().viewWithTag(dec::kValueTag)))
            value->setText(ex_ && ex_->from() ? form_.format(from) : std::string());
        if (auto* picker = dynamic_cast<platform::ui::DatePicker*>(cell->contentView().viewWithTag(dec::kPickerTag))) {
            picker->setDate(from);
            // A reused cell reports to this editor alone.
            picker->removeTarget(this);
            // The picker sits in a cell of this controller's own table, so the handler holds the
            // controller weakly; a strong capture could keep both alive.
            std::weak_ptr<kivDayExceptionController> weak =
                std::static_pointer_cast<kivDayExceptionController>(shared_from_this());
            picker->addTarget(this, [weak](platform::ui::Control& control) {
                if (auto self = weak.lock()) self->dateChanged(static_cast<platform::ui::DatePicker&>(control).date());
            }, platform::ui::ControlEventValueChanged);
        }
        return cell;
    }

    const auto accessory = Device::isTablet() ? platform::ui::AccessoryType::None
                                              : platform::ui::AccessoryType::DisclosureIndicator;
    const bool working = workingDay();
    if (working && indexPath.row < intervalCount()) {
        auto cell = std::dynamic_pointer_cast<kivCalendarTimeCell>(tableView.dequeueReusableCell(kTimeCellIdentifier));
        if (!cell) cell = std::make_shared<kivCalendarTimeCell>(kTimeCellIdentifier, width, 45);
        const auto& t = ex_->dayTimes()->times()[static_cast<size_t>(indexPath.row)];
        cell->setInterval(t, dec::truncatedPercent(t.performance));
        cell->setAccessoryType(accessory);
        cell->setEditingAccessoryType(accessory);
        return cell;
    }
    auto cell = tableView.dequeueReusableCell(kTextCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(platform::ui::CellStyle::Default, kTextCellIdentifier);
    cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
    // The notice and the add row share one cell identifier, so each branch sets text, font, colour
    // and accessories in full; a value left out would survive from the cell's last use.
    const bool nonworkingRow = !working && indexPath.row == 0;
    if (nonworkingRow) {
        cell->textLabel().setText(platform::localized("Nonworking day"));
        cell->textLabel().setFont(platform::gfx::Font::systemFont(15));
        cell->textLabel().setTextColor(platform::gfx::Color::white(0.5));
        cell->setAccessoryType(platform::ui::AccessoryType::None);
        cell->setEditingAccessoryType(platform::ui::AccessoryType::None);
    } else {
        cell->textLabel().setText(platform::localized("Add working time"));
        cell->textLabel().setFont(platform::gfx::Font::boldSystemFont(15));
        cell->textLabel().setTextColor(platform::gfx::Color::black());
        cell->setAccessoryType(accessory);
        cell->setEditingAccessoryType(accessory);
    }
    return cell;
}

bool kivDayExceptionController::canEditRow(TableView&, const IndexPath& indexPath) { return indexPath.section == 1; }

// With two intervals, rows 0 and 1 delete and row 2 inserts. On a nonworking day row 0 is the
// notice, without a control, and row 1 inserts.
CellEditingStyle kivDayExceptionController::editingStyleForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section != 1) return CellEditingStyle::None;
    if (workingDay()) return indexPath.row < intervalCount() ? CellEditingStyle::Delete : CellEditingStyle::Insert;
    return indexPath.row == 1 ? CellEditingStyle::Insert : CellEditingStyle::None;
}

void kivDayExceptionController::commitEditingStyle(TableView& tableView, CellEditingStyle style,
                                                   const IndexPath& indexPath) {
    if (indexPath.section != 1 || !ex_) return;
    if (style == CellEditingStyle::Insert) {
        addTimeWithRect(tableView.rectForRow(indexPath));
        return;
    }
    if (style != CellEditingStyle::Delete) return;
    // This local pointer keeps the day alive after setDayTimes(nullptr), so the reference handed
    // to updateTimeIn below stays valid.
    auto day = ex_->dayTimes();
    if (!day) return;
    day->removeTimeAt(indexPath.row);
    if (day->timesCount() == 0) {
        ex_->setDayTimes(nullptr);
        ex_->setIsWorking(false);
    }
    updateTimeIn(*day, -1);
}

// Tapping the add row does the same as its insert control. On a nonworking day the notice at row 0
// matches no branch, so a tap there has no effect.
void kivDayExceptionController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.section != 1 || !ex_) return;
    if (workingDay()) {
        if (indexPath.row < intervalCount()) openTimeIn(ex_->dayTimes(), indexPath.row, tableView.rectForRow(indexPath));
        else addTimeWithRect(tableView.rectForRow(indexPath));
    } else if (indexPath.row == 1) {
        addTimeWithRect(tableView.rectForRow(indexPath));
    }
}
