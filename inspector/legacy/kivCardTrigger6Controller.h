#pragma once
// The older trigger card: the same edits as kivCardTriggerController for the kinds manual,
// date and delay (it has no port kind), laid out as a table of the kinds and one value row
// above a picker along the bottom: the date picker for a date trigger, the delay wheels for a
// delay trigger, none otherwise. The picker is 180 high in landscape, 216 in portrait. No
// screen opens it on the systems we run on; it stays for the single-table card's choice.
// The trigger is asked of the host on every call.
#include <memory>

#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/tables/TableView.h"

class kivCardDelegate;
class TriggerPeriodWheels;
namespace platform::ui {
class DatePicker;
class PickerView;
}  // namespace platform::ui

inline constexpr const char* TriggerValueCellIdentifier = "CellIdentifierTR1";

class kivCardTrigger6Controller : public platform::ui::ViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate {
public:
    // initWithDelegate:
    explicit kivCardTrigger6Controller(std::weak_ptr<kivCardDelegate> host);
    ~kivCardTrigger6Controller() override;

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivCardDelegate> host) { kivDelegate_ = std::move(host); }

    platform::ui::TableView* topView() const { return topView_.get(); }
    platform::ui::DatePicker* datePicker() const { return datePicker_.get(); }
    platform::ui::PickerView* periodPicker() const { return periodPicker_.get(); }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void willAnimateRotationToInterfaceOrientation(platform::ui::Orientation to, double duration) override;
    // Reloads the table, lays the page out and turns the visible picker to the trigger.
    void setupType();
    // Places the table and the pickers for the orientation and the trigger's kind.
    void layout(platform::ui::Orientation orientation);
    void dateChanged();

    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    int64_t storedType() const;
    void reloadValueRow();

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::shared_ptr<platform::ui::TableView> topView_;
    std::shared_ptr<platform::ui::DatePicker> datePicker_;
    std::shared_ptr<platform::ui::PickerView> periodPicker_;
    std::shared_ptr<TriggerPeriodWheels> wheels_;
};
