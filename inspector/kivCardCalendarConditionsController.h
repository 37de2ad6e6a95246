#pragma once
// The calendar-conditions card: a read-only page that explains when an object's calendar
// event or reminder is created. One row of text and an info image; it reads nothing from the
// model and a tap does nothing.
#include "platform/ui/tables/TableViewController.h"

inline constexpr const char* CalendarConditionsCellIdentifier = "CellCardCalendarConditions";

class kivCardCalendarConditionsController : public platform::ui::TableViewController {
public:
    static constexpr double kRowHeight = 140;

    // init
    kivCardCalendarConditionsController();

    long numberOfRows(platform::ui::TableView& tableView, long section) override { return 1; }
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override {
        return kRowHeight;
    }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
};
