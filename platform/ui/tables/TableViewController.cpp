/*
 * Builds a table the size of the device's screen as the controller's view and makes the controller
 * its data source and delegate. The first appearance loads the rows, later ones may drop the
 * selection, and an editing change is passed on to the table.
 */
#include "platform/ui/tables/TableViewController.h"

#include "platform/ui/app/Device.h"

namespace platform::ui {

TableViewController::TableViewController(TableViewStyle style) : style_(style) {}

void TableViewController::loadView() {
    Size s = Device::screenSize();
    auto table = std::make_shared<TableView>(Rect{0, 0, s.width, s.height}, style_);
    // shared_from_this needs a shared_ptr that already owns the controller, so this can't run from
    // the constructor.
    auto self = std::dynamic_pointer_cast<TableViewController>(shared_from_this());
    table->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    table->setTableDelegate(std::weak_ptr<TableViewDelegate>(self));
    setView(table);
}

TableView& TableViewController::tableView() { return *tableViewPointer(); }

std::shared_ptr<TableView> TableViewController::tableViewPointer() {
    // The cast is unchecked, so an override of loadView must set a TableView too.
    return std::static_pointer_cast<TableView>(view());
}

void TableViewController::viewWillAppear(bool animated) {
    TableView& table = tableView();
    if (!reloadedOnce_) {
        reloadedOnce_ = true;
        table.reloadData();
    } else if (clearsSelection_) {
        if (auto selected = table.indexPathForSelectedRow()) table.deselectRow(*selected, animated);
    }
}

void TableViewController::setEditing(bool editing, bool animated) {
    ViewController::setEditing(editing, animated);
    tableView().setEditing(editing, animated);
}

std::shared_ptr<TableViewCell> TableViewController::cellForRow(TableView&, const IndexPath&) {
    return std::make_shared<TableViewCell>(CellStyle::Default, "");
}

}  // namespace platform::ui
