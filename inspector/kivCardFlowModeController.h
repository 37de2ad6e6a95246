#pragma once
// The flow-mode picker: two sections, normal and modal, each one row with a checkmark on the
// object's current mode and a footer explaining the choice. A tap writes the mode into the
// object (setFlowMode does nothing when it is unchanged), tells the host and pops the page;
// without an object a tap does nothing and the page stays. The object is read through the
// host on every call; the page keeps no other state.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;

inline constexpr const char* FlowModeCellIdentifier = "CellIdentifierFM";

class kivCardFlowModeController : public platform::ui::TableViewController {
public:
    // initWithDelegate:
    explicit kivCardFlowModeController(std::weak_ptr<kivCardDelegate> host);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

    long numberOfSections(platform::ui::TableView& tableView) override { return 2; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override { return 1; }
    std::optional<std::string> titleForFooter(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
