#pragma once
// The field picker of the report editor: every field type 1 to 31, a checkmark on those the
// edited report has; a tap adds the type at the end of the field list or removes it.
#include <memory>

#include "platform/ui/tables/TableViewController.h"
#include "reports/kivReportDelegates.h"

inline constexpr const char* ReportFieldTypeCellIdentifier = "CellIdentifierField";

class kivReportSelectFieldsViewController : public platform::ui::TableViewController {
public:
    static constexpr long kFieldTypes = 31;

    explicit kivReportSelectFieldsViewController(std::weak_ptr<kivReportEditDelegate> delegate);
    std::shared_ptr<kivReportEditDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    std::shared_ptr<kivReportDescription> report() const;

    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    std::weak_ptr<kivReportEditDelegate> kivDelegate_;
};
