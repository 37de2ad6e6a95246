#pragma once
// The list-number card: picks the card object's number among all the numbers its diagram can
// hold - "None #" and 1 to the diagram's object count - showing beside each number the object
// that holds it now (the card's object first, else the first holder in the diagram's order).
// A pick goes through the diagram's setListOrder, which keeps the numbers unique; without a
// diagram the object just stores the number. Then the host hears objectChanged and the page
// pops itself. Keeps the host without owning it and reads object and diagram on every call.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;

inline constexpr const char* ListNumberCellIdentifier = "CardNumberSelectCell";

class kivCardListOrderController : public platform::ui::TableViewController {
public:
    // initWithDelegate:
    explicit kivCardListOrderController(std::weak_ptr<kivCardDelegate> host);
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
