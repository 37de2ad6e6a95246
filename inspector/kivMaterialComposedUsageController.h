#pragma once
// The material roll-up card: shows one material usage the system built itself (the composed
// usage a drill-down's roll-up puts on its object), read-only: the material and its badge,
// production or consumption and the unit, the real, plan and expected amounts, the reserve,
// the stock left of it and a reserve bar with the stock as a percentage.
//
// Rules: every amount goes through the usage's formatter, allowed at least 2 fraction digits
// here; an amount of 0 reads "no amount"; the reserve, the stock and the bar read "no amount"
// (no marker) when the reserve or the expected amount is 0; a stock at or above the reserve
// shows 100 %. Values are read from the usage each time a cell is filled; the page changes
// nothing and never calls its host.
#include <memory>

#include "platform/foundation/time/NumberFormatter.h"
#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;
class kivMaterialUsage;

inline constexpr const char* MtUsageRowCellIdentifier = "CellMtUsageRowIdentifier";
inline constexpr const char* MtUsageResourceCellIdentifier = "CellViewMtResourceIdentifier";
inline constexpr const char* MtUsageReserveCellIdentifier = "CellMtUsageReserveIdentifier";

class kivMaterialComposedUsageController : public platform::ui::TableViewController {
public:
    // Views in the cells: the badge or the bar, the name label, the second line or percentage.
    static constexpr int kBadgeTag = 67;
    static constexpr int kBarTag = 67;
    static constexpr int kNameTag = 68;
    static constexpr int kDetailTag = 69;

    // initWithUsage:delegate:
    kivMaterialComposedUsageController(std::shared_ptr<kivMaterialUsage> usage, std::weak_ptr<kivCardDelegate> host);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivCardDelegate> host) { kivDelegate_ = std::move(host); }
    const std::shared_ptr<kivMaterialUsage>& mtUsage() const { return mtUsage_; }
    const platform::NumberFormatter& numberFormatter() const { return numberFormatter_; }

    long numberOfSections(platform::ui::TableView& tableView) override { return 3; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<platform::ui::TableViewCell> resourceCell(platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> reserveCell(platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> valueCell(platform::ui::TableView& tableView,
                                                           const platform::ui::IndexPath& indexPath);
    // The amount, or "no amount" when `none`.
    std::string amountText(double value, bool none) const;
    // The reserve or the expected amount is 0: nothing to measure the stock against.
    bool isWithoutReserve() const;

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::shared_ptr<kivMaterialUsage> mtUsage_;
    platform::NumberFormatter numberFormatter_;
};
