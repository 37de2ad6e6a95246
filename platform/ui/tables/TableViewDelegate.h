#pragma once
// The table's optional questions and reports to its screen. A height answered as nothing
// means the table's default.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/tables/IndexPath.h"
#include "platform/ui/tables/TableViewCell.h"
#include "platform/ui/views/ScrollView.h"

namespace platform::ui {

class TableView;

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRow(TableView& tableView, const IndexPath& indexPath) { return std::nullopt; }
    virtual std::optional<double> heightForHeader(TableView& tableView, long section) { return std::nullopt; }
    virtual std::optional<double> heightForFooter(TableView& tableView, long section) { return std::nullopt; }
    // Views in place of the header or footer titles.
    virtual std::shared_ptr<View> viewForHeader(TableView& tableView, long section) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooter(TableView& tableView, long section) { return nullptr; }

    virtual void willDisplayCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {}

    // Selection: willSelect may redirect or refuse (nothing); didSelect follows.
    virtual std::optional<IndexPath> willSelectRow(TableView& tableView, const IndexPath& indexPath) { return indexPath; }
    virtual void didSelectRow(TableView& tableView, const IndexPath& indexPath) {}
    virtual std::optional<IndexPath> willDeselectRow(TableView& tableView, const IndexPath& indexPath) { return indexPath; }
    virtual void didDeselectRow(TableView& tableView, const IndexPath& indexPath) {}
    virtual void accessoryButtonTapped(TableView& tableView, const IndexPath& indexPath) {}

    // Editing. The default style is delete for rows the data source lets edit.
    virtual CellEditingStyle editingStyleForRow(TableView& tableView, const IndexPath& indexPath) {
        return CellEditingStyle::Delete;
    }
    virtual bool shouldIndentWhileEditing(TableView& tableView, const IndexPath& indexPath) { return true; }
    virtual std::string titleForDeleteConfirmationButton(TableView& tableView, const IndexPath& indexPath) {
        return "Delete";
    }
    virtual void willBeginEditingRow(TableView& tableView, const IndexPath& indexPath) {}
    virtual void didEndEditingRow(TableView& tableView, const std::optional<IndexPath>& indexPath) {}
    // Where a row being moved to `proposed` may go (clamp it to its section, for instance).
    virtual IndexPath targetIndexPathForMove(TableView& tableView, const IndexPath& from, const IndexPath& proposed) {
        return proposed;
    }
};

}  // namespace platform::ui
