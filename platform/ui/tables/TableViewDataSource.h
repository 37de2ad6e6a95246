#pragma once
// What a table asks of the screen that drives it. Only the row count and the cell are
// required; every other answer has the platform's default. The table holds its data source
// and delegate weakly (screens own their tables, not the other way round).
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/tables/IndexPath.h"
#include "platform/ui/tables/TableViewCell.h"

namespace platform::ui {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual long numberOfSections(TableView& tableView) { return 1; }
    virtual long numberOfRows(TableView& tableView, long section) = 0;
    // A cell for the row, usually from tableView.dequeueReusableCell.
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) = 0;

    virtual std::optional<std::string> titleForHeader(TableView& tableView, long section) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooter(TableView& tableView, long section) { return std::nullopt; }

    // Editing: rows can be edited unless told otherwise; a row moves only where canMoveRow
    // says so and the data source implements moveRow.
    virtual bool canEditRow(TableView& tableView, const IndexPath& indexPath) { return true; }
    virtual void commitEditingStyle(TableView& tableView, CellEditingStyle style, const IndexPath& indexPath) {}
    virtual bool canMoveRow(TableView& tableView, const IndexPath& indexPath) { return false; }
    virtual void moveRow(TableView& tableView, const IndexPath& from, const IndexPath& to) {}
    // Answer true where commitEditingStyle deletes: only then does a swipe offer Delete
    // outside editing mode (the platform offers it where the commit is implemented).
    virtual bool supportsCommit() const { return false; }
};

}  // namespace platform::ui
