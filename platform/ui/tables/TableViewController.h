#pragma once
// A screen that is one table: its view is the table, and it is the table's data source and
// delegate (override the data-source and delegate calls). Editing follows setEditing; the
// selection is cleared when the screen appears again (clearsSelectionOnViewWillAppear).
#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/tables/TableView.h"

namespace platform::ui {

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit TableViewController(TableViewStyle style = TableViewStyle::Plain);

    TableView& tableView();
    std::shared_ptr<TableView> tableViewPointer();
    TableViewStyle tableStyle() const { return style_; }
    bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
    void setClearsSelectionOnViewWillAppear(bool on) { clearsSelection_ = on; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void setEditing(bool editing, bool animated) override;

    // The data source's required calls: an empty table until a screen says otherwise.
    long numberOfRows(TableView& tableView, long section) override { return 0; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;

private:
    TableViewStyle style_;
    bool clearsSelection_ = true;
    bool reloadedOnce_ = false;
};

}  // namespace platform::ui
