#pragma once
// The report list: a navigator over the list screen. The list shows the curator's reports;
// in editing mode one trailing "Add new report" row follows them. Every action that leaves
// the list (choose, add, edit) first asks the delegate to close it, then calls the delegate.
// Reordering changes the shared list in place and marks it for saving.
#include <memory>

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/tables/TableViewController.h"
#include "reports/kivReportCurator.h"
#include "reports/kivReportDelegates.h"

inline constexpr const char* ReportCellIdentifier = "CellIdentifierReport";

class kivReportSelectRootViewController : public platform::ui::TableViewController {
public:
    explicit kivReportSelectRootViewController(std::weak_ptr<kivReportSelectDelegate> delegate);

    std::shared_ptr<kivReportSelectDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    // The delegate's curator's list; none without a curator.
    kivReportCurator::ReportList* reports() const;
    void dismissReportSelection();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void setEditing(bool editing, bool animated) override;

    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    bool canEditRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    platform::ui::CellEditingStyle editingStyleForRow(platform::ui::TableView& tableView,
                                                      const platform::ui::IndexPath& indexPath) override;
    void commitEditingStyle(platform::ui::TableView& tableView, platform::ui::CellEditingStyle style,
                            const platform::ui::IndexPath& indexPath) override;
    bool supportsCommit() const override { return true; }
    bool canMoveRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    platform::ui::IndexPath targetIndexPathForMove(platform::ui::TableView& tableView, const platform::ui::IndexPath& from,
                                                   const platform::ui::IndexPath& proposed) override;
    void moveRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& from,
                 const platform::ui::IndexPath& to) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void accessoryButtonTapped(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    long reportCount() const;
    // A new report at the end of the list, then the editor on it.
    void addReport();

    std::weak_ptr<kivReportSelectDelegate> kivDelegate_;
};

class kivReportSelectViewController : public platform::ui::NavigationController {
public:
    // initWithSelectDelegate:
    explicit kivReportSelectViewController(std::weak_ptr<kivReportSelectDelegate> delegate);
    std::shared_ptr<kivReportSelectDelegate> kivDelegate() const { return kivDelegate_.lock(); }

private:
    std::weak_ptr<kivReportSelectDelegate> kivDelegate_;
};
