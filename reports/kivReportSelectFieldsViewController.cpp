/*
 * Shows a checklist of field types and turns taps into changes to the report the delegate is
 * editing. The report is fetched through a weak delegate whenever it is needed and not kept here;
 * if either is gone, the table has no rows and taps do nothing.
 */
#include "reports/kivReportSelectFieldsViewController.h"

#include "platform/foundation/text/Localization.h"
#include "reports/kivReportDescription.h"

using namespace platform::ui;

kivReportSelectFieldsViewController::kivReportSelectFieldsViewController(std::weak_ptr<kivReportEditDelegate> delegate)
    : TableViewController(TableViewStyle::Grouped), kivDelegate_(std::move(delegate)) {
    setTitle(platform::localized("Select fields"));
}

std::shared_ptr<kivReportDescription> kivReportSelectFieldsViewController::report() const {
    auto d = kivDelegate();
    return d ? d->editedReport() : nullptr;
}

long kivReportSelectFieldsViewController::numberOfSections(TableView&) { return report() ? 1 : 0; }

long kivReportSelectFieldsViewController::numberOfRows(TableView&, long) { return report() ? kFieldTypes : 0; }

std::shared_ptr<TableViewCell> kivReportSelectFieldsViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(ReportFieldTypeCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, ReportFieldTypeCellIdentifier);
    cell->setSelectionStyle(CellSelectionStyle::None);
    // Row 0 is type 1 and row 30 is type 31; didSelectRow must use the same shift, or a tap would
    // change a different type from the one shown.
    const auto type = static_cast<int32_t>(indexPath.row + 1);
    cell->textLabel().setText(kivReportField::fieldNameForType(type));
    auto r = report();
    cell->setAccessoryType(r && r->haveFieldOfType(type) ? AccessoryType::Checkmark : AccessoryType::None);
    return cell;
}

void kivReportSelectFieldsViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    auto r = report();
    if (!r) return;
    const auto type = static_cast<int32_t>(indexPath.row + 1);
    if (r->haveFieldOfType(type)) {
        r->removeFieldOfType(type);
    } else {
        r->addFieldOfType(type);
    }
    // Set after both branches, since removing a type changes the report as much as adding one.
    r->setIsNeedSave(true);
    // Redrawing the row makes cellForRow ask the report again and update the checkmark.
    tableView.reloadRows({indexPath}, RowAnimation::None);
}
