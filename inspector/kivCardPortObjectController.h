#pragma once
// The port object picker: a new link of the card's object is made by picking the object at
// its far end. The candidates are the objects of the host's diagram in the diagram's order,
// without the card's object and without groups; none without an object or a diagram. They
// are worked out afresh for every question, never stored. A pick creates the link through
// the diagram (which routes it), tells the host (linkDidAdded) and replaces the picker on
// the card's stack with the port card of the new link, so going back skips the picker.
// There is no check for existing links: picking an object already linked adds another link.
#include <memory>
#include <vector>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;
class kivObject;

inline constexpr const char* PortObjectCellIdentifier = "CellPortObject";

class kivCardPortObjectController : public platform::ui::TableViewController {
public:
    // The icon view laid over each cell's image.
    static constexpr int kIconTag = 567;

    // initWithDirection:delegate: (YES: pick a predecessor; NO: a successor).
    kivCardPortObjectController(bool isInput, std::weak_ptr<kivCardDelegate> host);

    bool isInput() const { return isInput_; }
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    // The candidate of the row, counted over the candidates only; none past them.
    std::shared_ptr<kivObject> objectForRow(long row) const;

    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    std::vector<std::shared_ptr<kivObject>> candidates() const;

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    bool isInput_;
};
