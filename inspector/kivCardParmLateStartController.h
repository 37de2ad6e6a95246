#pragma once
// The late-start card: one number field with the object's late start in its time unit, and a
// selector of the unit (seconds to years; weeks have no segment and show none selected).
//
// The field shows the stored working seconds divided by the object's period ratio (the length
// of one unit in working time of its actual calendar, or elapsed time without one), read as a
// single-precision number; what is typed goes back through setLateStartTimeInUnits. An empty
// field removes the late start; a text the formatter cannot read (letters, a negative number)
// is stored as no late start. Changing the unit changes how the same seconds are shown, never
// the seconds. Every edit ends in one objectChanged, also when nothing changed. Leaving the
// page ends a pending edit first, so a typed value is never lost.
// Keeps the host without owning it; owns the formatter and the one field, which is made on row
// 0's first fill and moved into whichever cell shows row 0.
#include <memory>

#include "platform/foundation/time/NumberFormatter.h"
#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/text/TextField.h"

class kivCardDelegate;
namespace platform::ui {
class SegmentedControl;
}

inline constexpr const char* LateStartFieldCellIdentifier = "ParmlateStartFieldCell";
inline constexpr const char* LateStartUnitsCellIdentifier = "ParmExpectedTimeUnitsCell";

class kivCardParmLateStartController : public platform::ui::TableViewController, public platform::ui::TextFieldDelegate {
public:
    static constexpr int kFieldTag = 7;
    static constexpr int kUnitsTag = 3;

    // initWithDelegate: an object without a unit gets days at once (marked for saving).
    explicit kivCardParmLateStartController(std::weak_ptr<kivCardDelegate> host);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    const platform::NumberFormatter& numberFormatter() const { return formatter_; }
    // The field; none before row 0's first fill.
    const std::shared_ptr<platform::ui::TextField>& lateStartField() const { return field_; }

    long numberOfRows(platform::ui::TableView& tableView, long section) override { return 2; }
    std::optional<std::string> titleForFooter(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override {
        return indexPath.row == 1 ? 73 : 45;
    }
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void viewWillDisappear(bool animated) override;

    // Shows the stored late start in the field, reloads row 0 and tells the host.
    void updateTimeFields();
    void unitsChanged(const platform::ui::SegmentedControl& sender);
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;

private:
    std::shared_ptr<platform::ui::TableViewCell> fieldCell(platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> unitsCell(platform::ui::TableView& tableView);
    // The field's text for the object's late start ("" for none).
    std::string fieldText() const;

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    platform::NumberFormatter formatter_;
    std::shared_ptr<platform::ui::TextField> field_;
};
