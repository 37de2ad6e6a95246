/*
 * Shows a work calendar as a grouped table and lets the user edit it. Section 0 holds the name and
 * the hour totals, sections 1 to 7 the week days, section 8 has no rows, and kExceptionsSection
 * lists the exceptions. Row counts, cells, editing styles and tap handling each work out the same
 * row layout from the calendar data and isEditing, so they must be changed together. Edits go
 * straight into the shared calendar, which is then marked for saving before the affected sections
 * are reloaded. Time and exception editors receive the shared day or exception and this controller
 * as their delegate.
 */
#include "management/kivCalendarController.h"

#include <algorithm>
#include <cstdio>

#include "management/kivAnnualExceptionController.h"
#include "management/kivCalendarTimeCell.h"
#include "management/kivDayExceptionController.h"
#include "management/kivPeriodExceptionController.h"
#include "platform/foundation/text/Localization.h"
#include "platform/foundation/time/Calendar.h"
#include "platform/foundation/time/Clock.h"
#include "platform/foundation/time/DateFormatter.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "scheduling/calendars/kivCalendar.h"
#include "scheduling/calendars/kivCalendarException.h"

using platform::Rect;
using platform::ui::AccessoryType;
using platform::ui::CellEditingStyle;
using platform::ui::CellStyle;
using platform::ui::Device;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace calendar_controller {
// Each identifier stands for one cell style, since a dequeued cell keeps the style it was created
// with. kDayId serves both the action rows and the nonworking row, so both must set text, font,
// colour and accessories each time.
constexpr const char* kNameId = "CellIdentifierCalendarName";
constexpr const char* kNameEditId = "CellIdentifierCalendarNameEdit";
constexpr const char* kTimeParmId = "CellIdentifierCalendarTimeParm";
constexpr const char* kDayId = "CellIdentifierCalendarDay";
constexpr const char* kDayTimeId = "CellIdentifierCalendarDayTime";
constexpr const char* kExceptionId = "CellIdentifierCalendarException";

// A missing date gives an empty string; the time of day is left out.
std::string shortDate(const std::optional<double>& instant) {
    return instant ? platform::DateFormatter(platform::DateStyle::Short, platform::DateStyle::None).format(*instant)
                   : std::string();
}

// Performance as this screen shows it: rounded to a whole percent.
std::string roundedPercent(float performance) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.0f%%", static_cast<double>(performance));
    return buf;
}
}  // namespace calendar_controller
namespace cc = calendar_controller;

std::shared_ptr<kivCalendarController> kivCalendarController::initWithCalendar(const std::shared_ptr<kivCalendar>& calendar,
                                                                               bool canEdit) {
    // The other methods use calendar_ without a check, so a null calendar is turned away here and
    // the caller gets a null controller.
    if (!calendar) return nullptr;
    return std::make_shared<kivCalendarController>(calendar, canEdit);
}

kivCalendarController::kivCalendarController(std::shared_ptr<kivCalendar> calendar, bool canEdit)
    : TableViewController(platform::ui::TableViewStyle::Grouped), calendar_(std::move(calendar)), isCanEdit_(canEdit) {
    setTitle(platform::localized("Calendar"));
    setPreferredContentSize({400, 460});
    // Read once, so the order of the week day sections stays fixed for the life of this
    // controller.
    firstWeekday_ = kivCalendar::baseCalendar().firstWeekday();
}

std::string kivCalendarController::hoursText(double seconds) {
    const long hours = static_cast<long>(seconds / 3600);
    const long minutes = static_cast<long>((seconds / 3600 - static_cast<double>(hours)) * 60);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%li:%02li", hours, minutes);
    return buf;
}

// Maps sections 1 to 7 to an index from 0 to 6 in the calendar's day list, starting at the first
// day of the week. With firstWeekday_ 2, section 1 gives index 1, section 6 gives 6, and section 7
// wraps to 0.
int64_t kivCalendarController::weekDayIndForSection(long section) const { return (firstWeekday_ + section - 2) % 7; }

std::shared_ptr<kivCalendarDay> kivCalendarController::weekDayForSection(long section) const {
    const auto& days = calendar_->weekDays();
    const auto i = static_cast<size_t>(weekDayIndForSection(section));
    // A list with too few days gives null, which callers must check. The cast to an unsigned type
    // makes a negative index fail the same test.
    return i < days.size() ? days[i] : nullptr;
}

std::string kivCalendarController::weekDayNameForSection(long section) const {
    const auto names = platform::Calendar::current().weekdaySymbols(platform::SymbolWidth::Full,
                                                                    platform::SymbolContext::Standalone);
    // The same index picks the day and its name, so weekDays() and the symbol list must begin with
    // the same week day.
    const auto i = static_cast<size_t>(weekDayIndForSection(section));
    return i < names.size() ? names[i] : std::string();
}

long kivCalendarController::exceptionCount() const { return static_cast<long>(calendar_->exceptions().size()); }

void kivCalendarController::viewDidLoad() {
    TableViewController::viewDidLoad();
    if (isCanEdit_) navigationItem().setRightBarButtonItem(editButtonItem());
    // Without this, taps in editing mode would not reach didSelectRow, and the copy and add rows
    // depend on them.
    tableView().setAllowsSelectionDuringEditing(true);
}

void kivCalendarController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    // An editor pushed on top may have changed the shared data, so the rows are rebuilt on each
    // return.
    tableView().reloadData();
}

void kivCalendarController::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    // A calendar without a name opens ready for typing one. The isEditing test keeps the mode from
    // being switched on again when the screen reappears while already editing.
    if (isCanEdit_ && !calendar_->name() && !isEditing()) setEditing(true, true);
}

void kivCalendarController::setEditing(bool editing, bool animated) {
    if (!isCanEdit_) return;
    // The name typed so far is kept before the field leaves the table.
    if (!editing && nameEditCell_)
        if (auto* field = dynamic_cast<platform::ui::TextField*>(nameEditCell_->contentView().viewWithTag(kNameTag)))
            textFieldDidEndEditing(*field);
    // The base call comes before the reload because row counts and the name cell are chosen by
    // isEditing.
    TableViewController::setEditing(editing, animated);
    tableView().reloadData();
}

long kivCalendarController::numberOfRows(TableView&, long section) {
    // The name, the hours per day and the hours per week.
    if (section == 0) return 3;
    if (section == 8) return 0;
    const long extra = isEditing() ? 1 : 0;
    if (section == kExceptionsSection) {
        // An empty list still has one row, which offers the common annual exceptions. Editing adds
        // three more add rows: no exceptions give 1 row, or 4 while editing; two exceptions give
        // 2, or 5.
        const long n = exceptionCount();
        return (n > 0 ? n : 1) + (isEditing() ? 3 : 0);
    }
    auto day = weekDayForSection(section);
    if (!day) return 0;
    // A day without working intervals keeps one row for its nonworking text. Editing adds a row
    // for new time, so a day with two intervals has 3 rows then.
    return (day->isWorking() && day->timesCount() > 0 ? day->timesCount() : 1) + extra;
}

std::optional<std::string> kivCalendarController::titleForHeader(TableView&, long section) {
    if (section >= 1 && section <= 7) return weekDayNameForSection(section);
    if (section == kExceptionsSection) return platform::localized("Exceptions");
    return std::nullopt;
}

std::optional<double> kivCalendarController::heightForRow(TableView&, const IndexPath& indexPath) {
    return indexPath.section == 0 && indexPath.row > 0 ? 30.0 : 45.0;
}

std::shared_ptr<TableViewCell> kivCalendarController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    // Phones push editors onto the navigation stack, so the rows that open one carry an arrow
    // there; tablets use a popover and show none.
    const bool phoneArrow = !Device::isTablet() && isCanEdit_;
    // A dequeued cell may still carry the content of another row, so callers set whatever can
    // differ between the rows sharing an identifier.
    auto plainCell = [&](const char* id, CellStyle style) {
        auto cell = tableView.dequeueReusableCell(id);
        if (!cell) cell = std::make_shared<TableViewCell>(style, id);
        cell->setSelectionStyle(platform::ui::CellSelectionStyle::None);
        return cell;
    };
    auto actionCell = [&](const std::string& text) {
        auto cell = plainCell(cc::kDayId, CellStyle::Default);
        cell->textLabel().setText(text);
        cell->textLabel().setFont(platform::gfx::Font::boldSystemFont(15));
        cell->textLabel().setTextColor(platform::gfx::Color::black());
        cell->setAccessoryType(phoneArrow ? AccessoryType::DisclosureIndicator : AccessoryType::None);
        // The table has a separate accessory for editing mode; copying it keeps the arrow the same
        // in both modes.
        cell->setEditingAccessoryType(cell->accessoryType());
        return cell;
    };

    if (indexPath.section == 0) {
        if (indexPath.row == 0 && isEditing()) {
            // The cell is built once and kept outside the reuse queue, so text being typed
            // survives table reloads. The calendar's name is read into the field on creation and
            // not again here.
            if (!nameEditCell_) {
                nameEditCell_ = std::make_shared<TableViewCell>(CellStyle::Default, cc::kNameEditId);
                nameEditCell_->setSelectionStyle(platform::ui::CellSelectionStyle::None);
                const Rect content = nameEditCell_->contentView().bounds();
                auto field = std::make_shared<platform::ui::TextField>(
                    Rect{10, 0, std::max(0.0, content.width - 20), std::max(45.0, content.height)});
                field->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
                field->setBackgroundColor(platform::gfx::Color::clear());
                field->setFont(platform::gfx::Font::boldSystemFont(18));
                field->setText(calendar_->name().value_or(""));
                field->setPlaceholder(platform::localized("Enter calendar name"));
                field->setDelegate(std::static_pointer_cast<kivCalendarController>(shared_from_this()));
                // setEditing finds the field by this tag to store its text when editing ends.
                field->setTag(kNameTag);
                nameEditCell_->contentView().addSubview(field);
            }
            return nameEditCell_;
        }
        if (indexPath.row == 0) {
            auto cell = plainCell(cc::kNameId, CellStyle::Default);
            cell->textLabel().setFont(platform::gfx::Font::boldSystemFont(18));
            cell->textLabel().setText(calendar_->name().value_or(""));
            return cell;
        }
        auto cell = plainCell(cc::kTimeParmId, CellStyle::Value1);
        cell->textLabel().setFont(platform::gfx::Font::systemFont(15));
        cell->detailTextLabel()->setFont(platform::gfx::Font::systemFont(15));
        // Row 0 has been handled above, so row 1 is the daily total and row 2 the weekly one.
        const bool perDay = indexPath.row == 1;
        cell->textLabel().setText(platform::localized(perDay ? "Working hours per day" : "Working hours per week"));
        cell->detailTextLabel()->setText(hoursText(perDay ? calendar_->workTimeOfDay() : calendar_->workTimeOfWeek()));
        return cell;
    }

    if (indexPath.section == kExceptionsSection) {
        const long n = exceptionCount();
        // Exceptions come first and the add rows follow, so a row below n is also the index into
        // the list.
        if (indexPath.row < n) {
            auto cell = plainCell(cc::kExceptionId, CellStyle::Value1);
            const auto& ex = calendar_->exceptions()[static_cast<size_t>(indexPath.row)];
            const auto [title, detail] = exceptionTexts(*ex);
            cell->textLabel().setText(title);
            if (cell->detailTextLabel()) cell->detailTextLabel()->setText(detail);
            cell->setAccessoryType(phoneArrow ? AccessoryType::DisclosureIndicator : AccessoryType::None);
            cell->setEditingAccessoryType(cell->accessoryType());
            return cell;
        }
        // Gives the action number that exceptionAction expects. With three exceptions, row 3 gives
        // 0, the annual day; with none, row 0 gives -1, the common exceptions. The same formula
        // stands in commitEditingStyle and didSelectRow, and the order of kActions must match the
        // cases in exceptionAction.
        const long k = n > 0 ? indexPath.row - n : indexPath.row - 1;
        static const char* const kActions[] = {"Add common annual exceptions", "Add annual day exception",
                                               "Add non working period", "Add day exception"};
        return actionCell(platform::localized(kActions[std::clamp<long>(k + 1, 0, 3)]));
    }

    auto day = weekDayForSection(indexPath.section);
    // A day flagged as working but without intervals is shown as nonworking; the row count and the
    // tap handling use the same test.
    const bool working = day && day->isWorking() && day->timesCount() > 0;
    if (working && indexPath.row < day->timesCount()) {
        auto cell = std::dynamic_pointer_cast<kivCalendarTimeCell>(tableView.dequeueReusableCell(cc::kDayTimeId));
        if (!cell) {
            // Before the table has a width, 400 is used, which matches the preferred content width
            // of this screen.
            const double width = tableView.bounds().width > 0 ? tableView.bounds().width : 400;
            cell = std::make_shared<kivCalendarTimeCell>(cc::kDayTimeId, width, 45);
        }
        // Reuse clears the accessory, so it is set on every request.
        const auto arrow = Device::isTablet() ? AccessoryType::None : AccessoryType::DisclosureIndicator;
        cell->setAccessoryType(arrow);
        cell->setEditingAccessoryType(arrow);
        const auto& t = day->times()[static_cast<size_t>(indexPath.row)];
        cell->setInterval(t, cc::roundedPercent(t.performance));
        return cell;
    }
    if (!working && indexPath.row == 0) {
        auto cell = plainCell(cc::kDayId, CellStyle::Default);
        // While editing, the nonworking row becomes the copy command. Section 1 is left out
        // because no day stands above it; didSelectRow applies the same condition.
        const bool copyRow = isEditing() && indexPath.section >= 2;
        cell->textLabel().setText(platform::localized(copyRow ? "Copy schedule from previous day" : "Nonworking day"));
        cell->textLabel().setFont(platform::gfx::Font::systemFont(15));
        cell->textLabel().setTextColor(copyRow ? platform::gfx::Color::black() : platform::gfx::Color::white(0.5));
        cell->setAccessoryType(AccessoryType::None);
        cell->setEditingAccessoryType(AccessoryType::None);
        return cell;
    }
    // What remains is the extra editing row: the one after the last interval, or row 1 of a
    // nonworking day.
    return actionCell(platform::localized("Add working time"));
}

bool kivCalendarController::canEditRow(TableView&, const IndexPath& indexPath) {
    return isCanEdit_ && ((indexPath.section >= 1 && indexPath.section <= 7) || indexPath.section == kExceptionsSection);
}

CellEditingStyle kivCalendarController::editingStyleForRow(TableView& tableView, const IndexPath& indexPath) {
    // Rows that cannot be edited, such as the name and totals, get neither a delete nor an insert
    // control.
    if (!canEditRow(tableView, indexPath)) return CellEditingStyle::None;
    if (indexPath.section == kExceptionsSection)
        return indexPath.row < exceptionCount() ? CellEditingStyle::Delete : CellEditingStyle::Insert;
    auto day = weekDayForSection(indexPath.section);
    if (day && day->isWorking() && day->timesCount() > 0)
        return indexPath.row < day->timesCount() ? CellEditingStyle::Delete : CellEditingStyle::Insert;
    return CellEditingStyle::Insert;
}

void kivCalendarController::commitEditingStyle(TableView& tableView, CellEditingStyle style, const IndexPath& indexPath) {
    if (!canEditRow(tableView, indexPath)) return;
    // Taken before anything changes, because the edits below reload the table; it later anchors
    // the popover.
    const Rect rect = tableView.rectForRow(indexPath);
    if (indexPath.section == kExceptionsSection) {
        const long n = exceptionCount();
        if (style == CellEditingStyle::Insert) {
            exceptionAction(n > 0 ? indexPath.row - n : indexPath.row - 1);
        } else if (style == CellEditingStyle::Delete && indexPath.row < n) {
            auto& list = calendar_->exceptions();
            // The list shrinks before the table is told, so that the row counts it asks for match
            // the removal.
            list.erase(list.begin() + indexPath.row);
            calendar_->setIsNeedSave(true);
            // With two or more exceptions the section really loses one row. Removing the last one
            // leaves the count unchanged, since the row for common exceptions takes its place, so
            // the whole section is reloaded instead of deleting a row.
            if (n >= 2) tableView.deleteRows({indexPath}, platform::ui::RowAnimation::Fade);
            else tableView.reloadSections({kExceptionsSection}, platform::ui::RowAnimation::Fade);
        }
        return;
    }
    auto day = weekDayForSection(indexPath.section);
    if (!day) return;
    if (style == CellEditingStyle::Insert) {
        addTimeTo(day, indexPath.section, rect);
    } else if (style == CellEditingStyle::Delete && indexPath.row < day->timesCount()) {
        day->removeTimeAt(indexPath.row);
        calendar_->setIsNeedSave(true);
        updateTimeIn(*day, -1);
    }
}

// Runs the action behind an add row, numbered as in cellForRow. Any other number does nothing.
void kivCalendarController::exceptionAction(long k) {
    switch (k) {
        case -1: addCommonExceptions(); break;
        case 0: addException(kivCalendarException::kAnnual); break;
        case 1: addException(kivCalendarException::kPeriod); break;
        case 2: addException(kivCalendarException::kOneDay); break;
        default: break;
    }
}

// Opens the editor for an existing entry or runs the command in the row. Tapping a nonworking day
// outside editing mode changes nothing.
void kivCalendarController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    if (!isCanEdit_) return;
    const Rect rect = tableView.rectForRow(indexPath);
    if (indexPath.section == kExceptionsSection) {
        const long n = exceptionCount();
        if (indexPath.row < n) openException(calendar_->exceptions()[static_cast<size_t>(indexPath.row)], rect);
        else exceptionAction(n > 0 ? indexPath.row - n : indexPath.row - 1);
        return;
    }
    if (indexPath.section < 1 || indexPath.section > 7) return;
    auto day = weekDayForSection(indexPath.section);
    if (!day) return;
    if (day->isWorking() && day->timesCount() > 0) {
        if (indexPath.row < day->timesCount()) openTimeIn(day, indexPath.row, rect);
        else addTimeTo(day, indexPath.section, rect);
        return;
    }
    // A nonworking day has a row 1 only while editing, and that is the row for adding time.
    if (indexPath.row == 1) {
        addTimeTo(day, indexPath.section, rect);
    } else if (isEditing() && indexPath.section >= 2) {
        if (auto previous = weekDayForSection(indexPath.section - 1)) {
            // Fills this day from the one shown above it; the shared day object stays the same, so
            // updateTimeIn can still find its section.
            day->copyFrom(*previous);
            updateTimeIn(*day, -1);
        }
    }
}

// Adds an interval with suggested hours, saves it into the day at once and opens the editor on it.
// The suggestion follows the day's last interval, or else the first interval of the previous day,
// or else 9:00 to 10:00.
void kivCalendarController::addTimeTo(const std::shared_ptr<kivCalendarDay>& day, long section, const Rect& rect) {
    if (!day) return;
    kivWorkingInterval t{9 * 3600, 10 * 3600, 100};
    if (day->timesCount() > 0) {
        // Continues where the last interval ends: after one ending at 18:00 comes 18:00 to 19:00.
        t.from = day->times().back().to;
        t.to = t.from + 3600;
    } else if (section != 1) {
        // The previous week day, Saturday before Sunday.
        const auto& days = calendar_->weekDays();
        // Adding 6 modulo 7 steps back one day without going negative: index 3 gives 2, and 0
        // gives 6.
        const auto& prev = days[static_cast<size_t>((weekDayIndForSection(section) + 6) % 7)];
        if (prev && prev->isWorking() && prev->timesCount() > 0) {
            t.from = prev->times().front().from;
            t.to = prev->times().front().to;
            // An end of 0 would not lie after the start, so the interval is made one hour long.
            if (t.to == 0) t.to = t.from + 3600;
        }
    }
    // An hour added near the end of the day is cut at kDayLength and so becomes shorter.
    t.to = std::min<int64_t>(t.to, kivCalendarDay::kDayLength);
    day->insertTime(t);
    updateTimeIn(*day, day->timesCount() - 1);
    // The checks run again after the insertion, so no editor opens if the day still has no
    // interval to show.
    if (day->isWorking() && day->timesCount() > 0) openTimeIn(day, day->timesCount() - 1, rect);
}

// Follows up a change to a day's times. The totals are recalculated before the reload so that
// section 0 shows the new values. The index argument is not used, so -1 and a real index have the
// same effect.
void kivCalendarController::updateTimeIn(kivCalendarDay& day, int64_t) {
    calendar_->calculateSummaryTimes();
    calendar_->setIsNeedSave(true);
    if (!isViewLoaded()) return;
    std::vector<long> sections{0};
    // The day is matched by address, not by content, so two days with equal hours are not
    // confused.
    for (long s = 1; s <= 7; ++s)
        if (weekDayForSection(s).get() == &day) sections.push_back(s);
    tableView().reloadSections(sections, platform::ui::RowAnimation::None);
}

// Called by an exception editor after it has changed the shared object. The row is found by
// address, so the editor must pass the very object held in the list, not a copy. An unknown object
// still marks the calendar for saving but reloads nothing.
void kivCalendarController::updateExeption(kivCalendarException& ex) {
    calendar_->setIsNeedSave(true);
    if (!isViewLoaded()) return;
    const auto& list = calendar_->exceptions();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &ex) {
            tableView().reloadRows({IndexPath{kExceptionsSection, static_cast<long>(i)}}, platform::ui::RowAnimation::Fade);
            return;
        }
}

// Builds the title and detail of an exception row; an unknown type leaves both empty.
std::pair<std::string, std::string> kivCalendarController::exceptionTexts(const kivCalendarException& ex) {
    std::string title, detail;
    switch (ex.type()) {
        case kivCalendarException::kOneDay: {
            title = platform::localized("Day");
            const std::string d = cc::shortDate(ex.from());
            if (ex.isWorking()) {
                // A working day without stored times counts as 0 seconds.
                const double secs = ex.dayTimes() ? ex.dayTimes()->workTimeDuration() : 0;
                detail = d + " [" + platform::localized("Working time") + ": " +
                         kivCalendarDay::workingTimeDesc(static_cast<int64_t>(secs)) + " h]";
            } else {
                detail = d + " [" + platform::localized("Non working") + "]";
            }
            break;
        }
        case kivCalendarException::kPeriod:
            title = platform::localized("Period");
            detail = cc::shortDate(ex.from()) + " - " + cc::shortDate(ex.to());
            break;
        case kivCalendarException::kAnnual: {
            title = platform::localized("Annual date");
            const auto months = platform::Calendar::current().monthSymbols();
            // Months count from 1 and names from 0, so month 3 reads names[2]. A month outside the
            // list leaves the name empty instead of reading past the end.
            const int64_t m = ex.month();
            detail = std::to_string(ex.day()) + " " +
                     (m >= 1 && m <= static_cast<int64_t>(months.size()) ? months[static_cast<size_t>(m - 1)]
                                                                          : std::string());
            break;
        }
        default: break;
    }
    return {title, detail};
}

// Shows an editor in a popover on tablets and pushes it on phones, where size and rect are not
// used. Without a navigation controller a phone shows nothing.
void kivCalendarController::present(const std::shared_ptr<platform::ui::ViewController>& editor, platform::Size size,
                                    const Rect& rect) {
    lastOpened_ = editor;
    if (Device::isTablet()) {
        if (presentPopover_) presentPopover_->dismiss(true);
        presentPopover_ = platform::ui::PopoverController::create(editor);
        presentPopover_->setPopoverContentSize(size);
        // The popover is owned by this controller and stores the callback, so a strong reference
        // here would make a cycle that keeps both alive.
        std::weak_ptr<kivCalendarController> weak = std::static_pointer_cast<kivCalendarController>(shared_from_this());
        presentPopover_->didDismiss = [weak](platform::ui::PopoverController&) {
            if (auto self = weak.lock()) self->presentPopover_.reset();
        };
        // A popover needs a view that is on screen to point from; otherwise it is created but not
        // presented.
        if (isViewLoaded() && view()->window())
            presentPopover_->presentFromRect(rect, view().get(), platform::ui::ArrowAny, true);
    } else if (auto* nav = navigationController()) {
        nav->pushViewController(editor, true);
    }
}

void kivCalendarController::openTimeIn(const std::shared_ptr<kivCalendarDay>& day, int64_t index, const Rect& rect) {
    // Checked here as well as in didSelectRow, because addTimeTo also leads here.
    if (!isCanEdit_) return;
    auto self = std::static_pointer_cast<kivCalendarController>(shared_from_this());
    present(kivWorkingTimeController::initWithDay(day, index, self), {460, 250}, rect);
}

// Chooses the editor by exception type and passes this controller as its delegate. The shared
// exception is edited in place; a null one or an unknown type opens nothing.
void kivCalendarController::openException(const std::shared_ptr<kivCalendarException>& ex, const Rect& rect) {
    if (!isCanEdit_ || !ex) return;
    auto self = std::static_pointer_cast<kivCalendarController>(shared_from_this());
    switch (ex->type()) {
        case kivCalendarException::kAnnual:
            present(kivAnnualExceptionController::initWithException(ex, self), {250, 216}, rect);
            break;
        case kivCalendarException::kPeriod:
            present(kivPeriodExceptionController::initWithException(ex, self), {400, 500}, rect);
            break;
        case kivCalendarException::kOneDay:
            present(kivDayExceptionController::initWithException(ex, self), {400, 500}, rect);
            break;
        default: break;
    }
}

// Creates an exception with valid starting values but does not add it to the calendar;
// addException does that.
std::shared_ptr<kivCalendarException> kivCalendarController::newException(int32_t type) {
    auto ex = std::make_shared<kivCalendarException>();
    ex->setType(type);
    if (type == kivCalendarException::kAnnual) {
        // 1 January puts both wheels of the annual editor on their first row.
        ex->setMonth(1);
        ex->setDay(1);
    } else {
        // Starts at the beginning of today and ends with the same day, so a new period first
        // covers a single day.
        const double today = kivCalendar::baseCalendar().startOfDay(platform::Clock::now());
        ex->setFrom(today);
        ex->setTo(kivCalendarException::oneDayEnd(today));
    }
    return ex;
}

void kivCalendarController::addException(int32_t type) {
    auto ex = newException(type);
    // The exception joins the list before the reload so that its row exists when the rectangle is
    // taken, and before the editor opens so that updateExeption can find it. It stays in the list
    // even if the user changes nothing in the editor.
    calendar_->exceptions().push_back(ex);
    calendar_->setIsNeedSave(true);
    Rect rect{};
    if (isViewLoaded()) {
        tableView().reloadSections({kExceptionsSection}, platform::ui::RowAnimation::Fade);
        // New exceptions are appended, so the row is the last one before the add rows: with three
        // in the list, row 2.
        rect = tableView().rectForRow(IndexPath{kExceptionsSection, exceptionCount() - 1});
    }
    openException(ex, rect);
}

// The calendar fills in the entries itself; the section is reloaded as a whole because the number
// of new rows is not known here.
void kivCalendarController::addCommonExceptions() {
    calendar_->addCommonExceptions();
    if (isViewLoaded()) tableView().reloadSections({kExceptionsSection}, platform::ui::RowAnimation::Fade);
}

// Stores the typed name. It serves as the field's callback and is also called by setEditing when
// editing mode ends. A missing name is what makes viewDidAppear start editing.
void kivCalendarController::textFieldDidEndEditing(platform::ui::TextField& field) {
    // An empty field stores no name.
    calendar_->setName(field.text().empty() ? OptString{} : OptString{field.text()});
    calendar_->setIsNeedSave(true);
}

bool kivCalendarController::textFieldShouldReturn(platform::ui::TextField& field) {
    // Giving up focus ends the editing of the field, which leads to textFieldDidEndEditing and so
    // stores the name.
    field.resignFirstResponder();
    return false;
}
