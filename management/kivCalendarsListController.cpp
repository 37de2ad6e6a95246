/*
 * Shows the registry's calendars and either lets the user manage them or hands the tapped one to a
 * delegate. The mode bits given at creation decide which rows and edits are offered, and the
 * section helpers turn them into the numbers that the table callbacks compare against. Taps and
 * edit controls lead to the same few actions: open, create, or duplicate. Duplicating pushes a
 * second list of this class with the first as its delegate, so the choice comes back through
 * selectedCalendar.
 */
#include "management/kivCalendarsListController.h"

#include "management/kivCalendarController.h"
#include "platform/foundation/text/Localization.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/tables/TableViewCell.h"
#include "scheduling/calendars/kivCalendar.h"

using platform::ui::AccessoryType;
using platform::ui::BarButtonItem;
using platform::ui::CellEditingStyle;
using platform::ui::CellStyle;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace calendars_list {
long calendarCount() { return static_cast<long>(kivCalendar::calendars().size()); }
}  // namespace calendars_list

std::shared_ptr<kivCalendarsListController> kivCalendarsListController::initWithMode(
    int64_t mode, std::weak_ptr<kivCalendarSelectionDelegate> delegate) {
    auto list = std::make_shared<kivCalendarsListController>(mode);
    list->kivDelegate_ = std::move(delegate);
    if (mode & kStopButton) {
        // The list's own navigation item holds the button, so a strong pointer in the handler
        // would form a cycle and keep the list alive.
        std::weak_ptr<kivCalendarsListController> weak = list;
        list->navigationItem().setLeftBarButtonItem(
            BarButtonItem::system(platform::ui::SystemItem::Stop, [weak](BarButtonItem&) {
                if (auto l = weak.lock()) l->dismiss();
            }));
    }
    return list;
}

kivCalendarsListController::kivCalendarsListController(int64_t mode)
    : TableViewController(platform::ui::TableViewStyle::Grouped), mode_(mode) {
    setPreferredContentSize({400, 460});
    setTitle(platform::localized((mode & kPickerTitle) ? "Select calendar" : "Calendars"));
}

// With the natural row the three sections are 0, 1 and 2, without it -1, 0 and 1; -1 equals no
// real section, so comparisons with it simply fail. extendedSection gives its number even while
// that section is hidden, and numberOfSections decides whether it shows.
long kivCalendarsListController::nativeSection() const { return hasNatural() ? 0 : -1; }
long kivCalendarsListController::calendarsSection() const { return hasNatural() ? 1 : 0; }
long kivCalendarsListController::extendedSection() const { return hasNatural() ? 2 : 1; }

// Inside a container the request goes to the parent, so the whole container closes and not just
// the list within it.
void kivCalendarsListController::dismiss() {
    auto* parent = parentViewController();
    (parent ? parent : static_cast<platform::ui::ViewController*>(this))->dismissViewController(true);
}

void kivCalendarsListController::openCalendar(const std::shared_ptr<kivCalendar>& calendar) {
    auto editor = kivCalendarController::initWithCalendar(calendar);
    if (!editor) return;
    if (auto* nav = navigationController()) nav->pushViewController(editor, true);
}

void kivCalendarsListController::openNewCalendar() {
    if (mode_ & kNoEditing) return;
    auto calendar = kivCalendar::create();
    // The calendar joins the registry before its editor opens, so it stays in the list even if the
    // user leaves the editor without changing anything.
    kivCalendar::addCalendar(calendar);
    openCalendar(calendar);
}

void kivCalendarsListController::selectCalendarToDuplicate() {
    if (mode_ & kNoEditing) return;
    // The picker's mode is 2 | 4 = 6: no editing, so it cannot start another duplication, and no
    // natural row, which has nothing to copy. shared_from_this needs this list to be owned by a
    // shared_ptr, as initWithMode arranges.
    auto picker = initWithMode(kNoEditing | kPickerTitle,
                               std::static_pointer_cast<kivCalendarsListController>(shared_from_this()));
    if (auto* nav = navigationController()) nav->pushViewController(picker, true);
}

// Receives the choice from the picker pushed by selectCalendarToDuplicate. The pop removes that
// picker, which is on top, and returns to this list; a null choice leaves the picker open.
void kivCalendarsListController::selectedCalendar(const std::shared_ptr<kivCalendar>& calendar) {
    if (!calendar) return;
    kivCalendar::duplicate(calendar);
    tableView().reloadData();
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void kivCalendarsListController::viewDidLoad() {
    TableViewController::viewDidLoad();
    tableView().setAllowsSelectionDuringEditing(true);
    if (!(mode_ & kNoEditing)) navigationItem().setRightBarButtonItem(editButtonItem());
}

void kivCalendarsListController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    // An editor pushed from here may have renamed the calendar, so the rows are read again on each
    // return.
    tableView().reloadData();
}

void kivCalendarsListController::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    // An empty list would offer no row to tap, so editing is switched on to bring up the "New
    // calendar" row. With kNoEditing, setEditing returns at once and the list stays empty.
    if (calendars_list::calendarCount() == 0 && !isEditing()) setEditing(true, true);
}

void kivCalendarsListController::viewWillDisappear(bool animated) {
    TableViewController::viewWillDisappear(animated);
    // Pushing an editor also makes the list disappear, so this saves before the user edits; the
    // editor's own changes wait for the next time the list disappears.
    kivCalendar::saveCalendars();
}

void kivCalendarsListController::setEditing(bool editing, bool animated) {
    if (mode_ & kNoEditing) return;
    TableViewController::setEditing(editing, animated);
    // Editing adds the "New calendar" row and, if there are calendars, the duplicate section, so
    // the row and section counts have to be asked for again.
    tableView().reloadData();
}

// With the natural row and three calendars, editing gives three sections of 1, 4 and 1 rows;
// outside editing there are two, of 1 and 3.
long kivCalendarsListController::numberOfSections(TableView&) {
    long n = hasNatural() ? 2 : 1;
    if (isEditing() && calendars_list::calendarCount() > 0) ++n;
    return n;
}

long kivCalendarsListController::numberOfRows(TableView&, long section) {
    if (section == nativeSection() || section == extendedSection()) return 1;
    return calendars_list::calendarCount() + (isEditing() ? 1 : 0);
}

std::shared_ptr<TableViewCell> kivCalendarsListController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, kCellIdentifier);
    // A reused cell may still carry a calendar's icon, and the natural, new and duplicate rows set
    // none of their own.
    cell->imageView().setImage(std::nullopt);
    // Every row shows the same accessory in editing mode as outside it (where the table would
    // show none).
    auto accessory = [&cell](AccessoryType type) {
        cell->setAccessoryType(type);
        cell->setEditingAccessoryType(type);
    };
    const auto defaultCalendar = kivCalendar::defaultCalendar();
    const auto checked = checked_.lock();
    if (indexPath.section == nativeSection()) {
        cell->textLabel().setText(platform::localized("Natural calendar"));
        accessory(!checked && !defaultCalendar ? AccessoryType::Checkmark : AccessoryType::None);
        return cell;
    }
    if (indexPath.section == extendedSection()) {
        cell->textLabel().setText(platform::localized("Duplicate calendar"));
        accessory(AccessoryType::DisclosureIndicator);
        return cell;
    }
    const auto& calendars = kivCalendar::calendars();
    // Matches didSelectRow: while picking, a tap reports the calendar and the row shows a
    // checkmark or nothing; otherwise a tap opens the editor and the row shows a disclosure arrow.
    const bool picking = !isEditing() && kivDelegate();
    if (indexPath.row >= static_cast<long>(calendars.size())) {
        cell->textLabel().setText(platform::localized("New calendar"));
        accessory(picking ? AccessoryType::None : AccessoryType::DisclosureIndicator);
        return cell;
    }
    const auto& calendar = calendars[static_cast<size_t>(indexPath.row)];
    cell->textLabel().setText(calendar->name().value_or(""));
    cell->imageView().setImage(calendar->icon());
    if (picking) {
        // An explicitly checked calendar wins over the default one. Pointers are compared, so an
        // equal copy of the calendar would not be marked.
        const auto& marked = checked ? checked : defaultCalendar;
        accessory(marked == calendar ? AccessoryType::Checkmark : AccessoryType::None);
    } else {
        accessory(AccessoryType::DisclosureIndicator);
    }
    return cell;
}

// The new and duplicate rows count as editable too, because they need it to show their insert
// control.
bool kivCalendarsListController::canEditRow(TableView&, const IndexPath& indexPath) {
    return !(mode_ & kNoEditing) && indexPath.section != nativeSection();
}

CellEditingStyle kivCalendarsListController::editingStyleForRow(TableView&, const IndexPath& indexPath) {
    if ((mode_ & kNoEditing) || indexPath.section == nativeSection()) return CellEditingStyle::None;
    if (indexPath.section == extendedSection()) return CellEditingStyle::Insert;
    // With three calendars, rows 0 to 2 get a delete control and row 3, the "New calendar" row, an
    // insert control.
    return indexPath.row < calendars_list::calendarCount() ? CellEditingStyle::Delete : CellEditingStyle::Insert;
}

void kivCalendarsListController::commitEditingStyle(TableView& tableView, CellEditingStyle style,
                                                    const IndexPath& indexPath) {
    if (mode_ & kNoEditing) return;
    if (style == CellEditingStyle::Insert) {
        if (indexPath.section == extendedSection()) selectCalendarToDuplicate();
        else openNewCalendar();
        return;
    }
    if (style != CellEditingStyle::Delete || indexPath.section != calendarsSection()) return;
    const auto& calendars = kivCalendar::calendars();
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(calendars.size())) return;
    // Holds its own pointer to the calendar, so the object outlives its removal from the registry.
    const auto calendar = calendars[static_cast<size_t>(indexPath.row)];
    kivCalendar::deleteCalendar(calendar);
    // Deleting the last calendar while editing also removes the duplicate section, which a single
    // row deletion would not account for, so the whole table is reloaded.
    if (calendars_list::calendarCount() > 0) tableView.deleteRows({indexPath}, platform::ui::RowAnimation::Fade);
    else tableView.reloadData();
}

void kivCalendarsListController::didSelectRow(TableView&, const IndexPath& indexPath) {
    // Locked once for the whole call, so the receiver stays alive while it handles the choice.
    const auto delegate = kivDelegate();
    if (indexPath.section == nativeSection()) {
        if (delegate) delegate->selectedCalendar(nullptr);
        return;
    }
    if (indexPath.section == extendedSection()) {
        selectCalendarToDuplicate();
        return;
    }
    const auto& calendars = kivCalendar::calendars();
    if (indexPath.row >= static_cast<long>(calendars.size())) {
        openNewCalendar();
        return;
    }
    const auto calendar = calendars[static_cast<size_t>(indexPath.row)];
    // Editing takes priority over picking: even with a delegate, a tap during editing opens the
    // calendar instead of choosing it.
    if (!isEditing() && delegate) delegate->selectedCalendar(calendar);
    else openCalendar(calendar);
}
