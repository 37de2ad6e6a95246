#pragma once
// The editor of a role mask ("Location roles"): a summary row and one row per role in the
// fixed order Warehouse, Workplace, Home, Landmark, Source, Destination. A role the owner
// does not offer is dimmed: it can be removed but never added. Every change goes to the
// owner at once; the picker has no Done and never closes itself.
#include <cstdint>
#include <memory>

#include "platform/ui/tables/TableViewController.h"

// The owner of the roles being edited.
class kivLocationRolesControllerDelegate {
public:
    virtual ~kivLocationRolesControllerDelegate() = default;
    // The roles chosen now.
    virtual uint64_t locationRoles() = 0;
    // The roles the location offers; others can only be switched off.
    virtual uint64_t locationRolesMask() = 0;
    virtual void locationRolesChanged(uint64_t mask) = 0;
};

class kivLocationRolesController : public platform::ui::TableViewController {
public:
    static constexpr const char* kSummaryCellIdentifier = "LocationRolesSummaryCell";
    static constexpr const char* kRoleCellIdentifier = "LocationRoleCell";

    // The editor; none without a delegate. The delegate is not owned.
    static std::shared_ptr<kivLocationRolesController> initWithDelegate(
        const std::shared_ptr<kivLocationRolesControllerDelegate>& delegate);
    explicit kivLocationRolesController(uint64_t roles);

    // The role bit of a row of the role section; 0 beyond the sixth.
    static uint64_t roleForRow(long row);

    uint64_t locationRoles() const { return locationRoles_; }
    std::shared_ptr<kivLocationRolesControllerDelegate> rolesDelegate() const { return rolesDelegate_.lock(); }

    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::optional<platform::ui::IndexPath> willSelectRow(platform::ui::TableView& tableView,
                                                         const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    std::weak_ptr<kivLocationRolesControllerDelegate> rolesDelegate_;
    uint64_t locationRoles_ = 0;
};
