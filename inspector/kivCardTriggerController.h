#pragma once
// The trigger card: a trigger's kind (manual, date, delay, port) and, by kind, its port, its
// fire date or its delay. Section 0 lists the four kinds with a check mark on the trigger's;
// section 1 (not for kind 0 or 1) holds the five ports of a port trigger, or one row with a
// date picker (kind 2) or the delay wheels (any other kind).
//
// Every pick goes into the trigger at once through its own setters (setTriggerType,
// setActivePort) or, for the date and the delay, the stored field followed by a save mark and
// the full trigger check; then the host hears objectChanged. The trigger is asked of the host
// on every call; the page keeps only the host and the wheels' data source.
#include <memory>

#include "platform/ui/tables/TableViewController.h"

class kivCardDelegate;
class kivObject;
class TriggerPeriodWheels;
namespace platform::ui {
class DatePicker;
}

inline constexpr const char* TriggerTypeCellIdentifier = "CellIdentifierTR0";
inline constexpr const char* TriggerPortCellIdentifier = "CellIdentifierTRPort";
inline constexpr const char* TriggerDateCellIdentifier = "CellIdentifierTRDate";
inline constexpr const char* TriggerPeriodCellIdentifier = "CellIdentifierTRPeriod";

class kivCardTriggerController : public platform::ui::TableViewController {
public:
    // View tags in the date and period rows.
    static constexpr int kCaptionTag = 8;
    static constexpr int kValueTag = 11;
    static constexpr int kPickerTag = 49;

    // initWithDelegate:
    explicit kivCardTriggerController(std::weak_ptr<kivCardDelegate> host);
    ~kivCardTriggerController() override;

    std::shared_ptr<kivCardDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivCardDelegate> host) { kivDelegate_ = std::move(host); }

    void viewWillAppear(bool animated) override;
    // Reloads the table from the trigger.
    void setupType();
    // The date picker's value changed.
    void dateChanged(platform::ui::DatePicker& picker);

    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

    // Shared with the legacy trigger card: the row of kind `row` + 1, and the pick of that
    // kind (answers whether the kind changed; the card then reloads and tells the host).
    static std::shared_ptr<platform::ui::TableViewCell> typeCell(platform::ui::TableView& tableView, long row,
                                                                 const std::shared_ptr<kivObject>& obj);
    static bool pickType(const std::shared_ptr<kivObject>& obj, long row);

private:
    // The trigger's kind as stored; 0 without an object.
    int64_t storedType() const;
    // The date or period row on screen, if it is.
    std::shared_ptr<platform::ui::TableViewCell> valueCell();
    std::shared_ptr<platform::ui::TableViewCell> valueRowCell(platform::ui::TableView& tableView, bool isDate);

    std::weak_ptr<kivCardDelegate> kivDelegate_;
    std::shared_ptr<TriggerPeriodWheels> wheels_;
};
