/*
 * Presents the curator's reports in a form sheet where they can be chosen, edited, added, deleted
 * and reordered. The root table works directly on the curator's own list, reached through a weak
 * delegate that is locked for each operation, so without a delegate or curator the table is empty.
 * While editing, one extra row follows the last report, and comparing a row with reportCount() is
 * what tells the two kinds apart. Choosing or editing a report first dismisses this panel and then
 * hands the report to the delegate.
 */
#include "reports/kivReportSelectViewController.h"

#include <algorithm>

#include "platform/foundation/text/Localization.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/BarButtonItem.h"

using namespace platform::ui;

namespace reportselect {
constexpr const char* kTitle = "Select report";
constexpr const char* kAddRow = "Add new report";
constexpr platform::Size kPanelSize{450, 600};
}  // namespace reportselect

kivReportSelectViewController::kivReportSelectViewController(std::weak_ptr<kivReportSelectDelegate> delegate)
    : NavigationController(std::make_shared<kivReportSelectRootViewController>(delegate)), kivDelegate_(delegate) {
    setPreferredContentSize(reportselect::kPanelSize);
    setModalPresentationStyle(ModalPresentationStyle::FormSheet);
}

kivReportSelectRootViewController::kivReportSelectRootViewController(std::weak_ptr<kivReportSelectDelegate> delegate)
    : TableViewController(TableViewStyle::Grouped), kivDelegate_(std::move(delegate)) {
    setTitle(platform::localized(reportselect::kTitle));
    setPreferredContentSize(reportselect::kPanelSize);
    setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    navigationItem().setLeftBarButtonItem(BarButtonItem::system(SystemItem::Stop, [this](BarButtonItem&) { dismissReportSelection(); }));
    navigationItem().setRightBarButtonItem(editButtonItem());
}

// The pointer is borrowed from the curator, and null means that there is no delegate or no
// curator. It is fetched anew in each method instead of being stored.
kivReportCurator::ReportList* kivReportSelectRootViewController::reports() const {
    auto d = kivDelegate();
    if (!d || !d->curator()) return nullptr;
    return &d->curator()->reports();
}

long kivReportSelectRootViewController::reportCount() const {
    auto* list = reports();
    return list ? static_cast<long>(list->size()) : 0;
}

void kivReportSelectRootViewController::dismissReportSelection() {
    if (auto d = kivDelegate()) d->dismissReportSelection(true);
}

void kivReportSelectRootViewController::viewDidLoad() {
    TableViewController::viewDidLoad();
    // The add row exists only in edit mode, so rows must accept taps then for didSelectRow to
    // reach it.
    tableView().setAllowsSelectionDuringEditing(true);
}

void kivReportSelectRootViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    auto d = kivDelegate();
    auto* list = reports();
    // A non-null list means that a curator was found, which is why the curator is used here
    // without its own check.
    if (!d || !list || !d->curator()->report()) return;
    // Pointers are compared, so this finds the very same report object, not one with an equal
    // name.
    auto it = std::find(list->begin(), list->end(), d->curator()->report());
    if (it == list->end()) return;
    const IndexPath row{0, static_cast<long>(it - list->begin())};
    tableView().selectRow(row, false, TableScrollPosition::Middle);
}

void kivReportSelectRootViewController::setEditing(bool editing, bool animated) {
    // Read before the base call, which changes the state.
    const bool was = isEditing();
    // The base class switches mode first so that numberOfRows already gives the new count when the
    // row is inserted or deleted. With three reports the count goes from 3 to 4 and row 3 is
    // inserted.
    TableViewController::setEditing(editing, animated);
    // A repeated call with the same mode must not insert or delete the add row a second time.
    if (was == editing || !reports()) return;
    const IndexPath addRow{0, reportCount()};
    if (editing) {
        tableView().insertRows({addRow}, RowAnimation::Right);
    } else {
        tableView().deleteRows({addRow}, RowAnimation::Right);
    }
}

long kivReportSelectRootViewController::numberOfRows(TableView&, long) {
    if (!reports()) return 0;
    return reportCount() + (isEditing() ? 1 : 0);
}

std::shared_ptr<TableViewCell> kivReportSelectRootViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(ReportCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, ReportCellIdentifier);
    cell->setSelectionStyle(CellSelectionStyle::Blue);
    auto* list = reports();
    if (list && indexPath.row < reportCount()) {
        // A report without a name shows an empty text.
        cell->textLabel().setText((*list)[static_cast<size_t>(indexPath.row)]->name().value_or(""));
        cell->setAccessoryType(AccessoryType::DetailDisclosureButton);
    } else {
        cell->textLabel().setText(platform::localized(reportselect::kAddRow));
        cell->setAccessoryType(AccessoryType::DisclosureIndicator);
    }
    return cell;
}

bool kivReportSelectRootViewController::canEditRow(TableView&, const IndexPath&) { return reports() != nullptr; }

CellEditingStyle kivReportSelectRootViewController::editingStyleForRow(TableView&, const IndexPath& indexPath) {
    return indexPath.row < reportCount() ? CellEditingStyle::Delete : CellEditingStyle::Insert;
}

void kivReportSelectRootViewController::addReport() {
    auto d = kivDelegate();
    auto* list = reports();
    if (!d || !list) return;
    // The new report goes at the end of the list and is opened for editing straight away, still
    // with its default contents.
    auto report = std::make_shared<kivReportDescription>();
    list->push_back(report);
    kivReportCurator::setReportsNeedSave();
    // After the dismissal only the locals d and report are used, so the hand-over does not depend
    // on this controller's members; d also keeps the delegate alive until the end.
    d->dismissReportSelection(Device::isTablet());
    d->editReport(report);
}

void kivReportSelectRootViewController::commitEditingStyle(TableView& tableView, CellEditingStyle style,
                                                           const IndexPath& indexPath) {
    // Handled before the range check below, because the add row lies just past the last report and
    // would be turned away there.
    if (style == CellEditingStyle::Insert) {
        addReport();
        return;
    }
    auto d = kivDelegate();
    auto* list = reports();
    if (style != CellEditingStyle::Delete || !d || !list || indexPath.row >= reportCount()) return;
    // The report has to leave the list before deleteRows runs, since the table then expects
    // numberOfRows to be one lower.
    d->deleteReport((*list)[static_cast<size_t>(indexPath.row)]);
    tableView.deleteRows({indexPath}, RowAnimation::Fade);
}

bool kivReportSelectRootViewController::canMoveRow(TableView&, const IndexPath& indexPath) {
    return indexPath.row < reportCount();
}

IndexPath kivReportSelectRootViewController::targetIndexPathForMove(TableView&, const IndexPath&, const IndexPath& proposed) {
    // Keeps a dragged report above the add row: with three reports, a drop on row 3 becomes row 2.
    // The inner max gives an empty list the upper bound 0, as std::clamp needs a high bound not
    // below the low one.
    return {0, std::clamp(proposed.row, 0L, std::max(reportCount() - 1, 0L))};
}

void kivReportSelectRootViewController::moveRow(TableView&, const IndexPath& from, const IndexPath& to) {
    auto* list = reports();
    if (!list || from.row >= reportCount()) return;
    // The check above means that there is at least one report, so the upper bound is never
    // negative.
    const long target = std::clamp(to.row, 0L, reportCount() - 1);
    // This copy keeps the report alive while it is out of the list.
    auto report = (*list)[static_cast<size_t>(from.row)];
    list->erase(list->begin() + from.row);
    // The target is the position after the removal, so it needs no correction. Moving row 0 of A,
    // B, C to row 2 leaves B, C after the erase and B, C, A after the insert.
    list->insert(list->begin() + target, report);
    kivReportCurator::setReportsNeedSave();
}

void kivReportSelectRootViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    auto d = kivDelegate();
    auto* list = reports();
    if (!d || !list) return;
    // A row past the last report is the add row.
    if (indexPath.row >= reportCount()) {
        addReport();
        return;
    }
    // The pointer is copied out before the dismissal, so the selection no longer depends on the
    // list.
    auto report = (*list)[static_cast<size_t>(indexPath.row)];
    d->dismissReportSelection(true);
    d->selectReport(report);
}

void kivReportSelectRootViewController::accessoryButtonTapped(TableView&, const IndexPath& indexPath) {
    auto d = kivDelegate();
    auto* list = reports();
    // Only report rows lead to the editor from here; the add row is ignored.
    if (!d || !list || indexPath.row >= reportCount()) return;
    auto report = (*list)[static_cast<size_t>(indexPath.row)];
    d->dismissReportSelection(Device::isTablet());
    d->editReport(report);
}
