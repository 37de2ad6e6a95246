#pragma once
// The sharing-mode picker: one row per sharing mode of a folder (none, catalog, versions) with
// its name and explanation, the folder's current mode checked. A pick hands the row number to
// the folder's setSyncMode unchanged - the folder applies its own rules (system folders keep
// fixed modes) and starts or stops the cloud sharing - then the host hears objectChanged and
// the page pops itself. A folder that becomes a catalog while its diagram holds objects other
// than folders is told once that a catalog leaves those here. The picker marks nothing itself.
// Keeps the host without owning it and reads the folder through it on every call; a host
// object that is not a folder shows no checkmark and a pick changes nothing.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;
class kivFolder;

inline constexpr const char* CloudModeCellIdentifier = "CloudModeCell";

class kivCloudModeController : public platform::ui::TableViewController {
public:
    static constexpr double kRowHeight = 80;
    static constexpr long kModeCount = 3;

    // initWithDelegate:
    explicit kivCloudModeController(std::weak_ptr<kivCardDelegate> host);
    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }

    long numberOfRows(platform::ui::TableView& tableView, long section) override { return kModeCount; }
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override {
        return kRowHeight;
    }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<kivFolder> folder() const;
    std::weak_ptr<kivCardDelegate> kivDelegate_;
};
