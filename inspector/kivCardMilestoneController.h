#pragma once
// The milestone card: makes a resource object (types 200-204) a milestone by giving it a date,
// and edits that date. An object is a milestone exactly when its objectDate is set.
//
// Section 0 holds the switch "Set milestone date"; section 1, shown only while the object has
// a date, holds a date picker with a selector of its mode: 0 time only, 1 date only, 2 date
// and time (the mode the page opens in). The vertical selector (every tablet, a phone in
// landscape) shows segment = mode; the horizontal one (a phone upright) shows 2 - mode. The
// mode only decides which parts of the date the wheels turn: the date stored is always the
// picker's whole value, and a mode change writes nothing. Switching on proposes a date
// (setSomeMilestoneDate: the end of the current real or plan timing, else the expected start
// from the project's start moved by the best duration in working time); switching off
// removes it, and switching on again proposes afresh.
// In a locked diagram (isCanEdit NO) the switch is disabled and the picker takes no touches;
// the card's object being that diagram itself keeps both usable.
// Keeps the host without owning it; the mode lives only as long as the page.
#include <cstdint>
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;
namespace platform::ui {
class Control;
class Switch;
class DatePicker;
}  // namespace platform::ui

inline constexpr const char* MilestoneSwitchCellIdentifier = "CellIdentifierMS01";
inline constexpr const char* MilestoneDateCellIdentifier = "CellIdentifierMS02";

class kivCardMilestoneController : public platform::ui::TableViewController {
public:
    static constexpr int kSwitchTag = 4;
    static constexpr int kVerticalModeTag = 46;
    static constexpr int kHorizontalModeTag = 47;
    static constexpr int kPickerTag = 49;
    // dateEditMode values.
    static constexpr int64_t kModeTime = 0;
    static constexpr int64_t kModeDate = 1;
    static constexpr int64_t kModeDateAndTime = 2;

    // initWithDelegate:
    explicit kivCardMilestoneController(std::weak_ptr<kivCardDelegate> host);

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    int64_t dateEditMode() const { return dateEditMode_; }
    bool isCanEdit() const;

    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override { return 1; }
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void willAnimateRotationToInterfaceOrientation(platform::ui::Orientation to, double duration) override;

    void milestoneSwitchChanged(const platform::ui::Switch& sender);
    void dateModeAction(const platform::ui::Control& sender);
    void dateChanged(const platform::ui::DatePicker& sender);

private:
    std::shared_ptr<platform::ui::TableViewCell> switchCell(platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> dateCell(platform::ui::TableView& tableView);
    bool hasDate() const;

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    int64_t dateEditMode_ = kModeDateAndTime;
};
