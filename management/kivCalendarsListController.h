#pragma once
// The calendars of the registry: managed (new, open, duplicate, delete) or picked for a
// delegate, optionally with the natural calendar as the first choice. The list keeps no data:
// every row is read from the registry when drawn, and the registry is saved each time the list
// disappears. With the no-editing bit nothing can be created or deleted.
#include <cstdint>
#include <memory>

#include "management/kivCalendarSelectionDelegate.h"
#include "platform/ui/tables/TableViewController.h"

class kivCalendarsListController : public platform::ui::TableViewController,
                                   public kivCalendarSelectionDelegate {
public:
    // Mode bits; none is the managing list.
    static constexpr int64_t kManage = 0, kNaturalRow = 1, kNoEditing = 2, kPickerTitle = 4, kStopButton = 16;
    static constexpr const char* kCellIdentifier = "CalendarsIdentifier";

    static std::shared_ptr<kivCalendarsListController> initWithMode(int64_t mode,
                                                                   std::weak_ptr<kivCalendarSelectionDelegate> delegate);
    explicit kivCalendarsListController(int64_t mode);

    int64_t mode() const { return mode_; }
    std::shared_ptr<kivCalendarSelectionDelegate> kivDelegate() const { return kivDelegate_.lock(); }
    void setKivDelegate(std::weak_ptr<kivCalendarSelectionDelegate> d) { kivDelegate_ = std::move(d); }
    std::shared_ptr<kivCalendar> checked() const { return checked_.lock(); }
    void setChecked(const std::shared_ptr<kivCalendar>& c) { checked_ = c; }

    // Section numbers; -1 where the section does not exist.
    long nativeSection() const;
    long calendarsSection() const;
    long extendedSection() const;

    void dismiss();
    void openCalendar(const std::shared_ptr<kivCalendar>& calendar);
    void openNewCalendar();
    void selectCalendarToDuplicate();
    void selectedCalendar(const std::shared_ptr<kivCalendar>& calendar) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void setEditing(bool editing, bool animated) override;

    long numberOfSections(platform::ui::TableView& tableView) override;
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    bool canEditRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    platform::ui::CellEditingStyle editingStyleForRow(platform::ui::TableView& tableView,
                                                      const platform::ui::IndexPath& indexPath) override;
    void commitEditingStyle(platform::ui::TableView& tableView, platform::ui::CellEditingStyle style,
                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

private:
    bool hasNatural() const { return (mode_ & kNaturalRow) != 0; }

    int64_t mode_ = 0;
    std::weak_ptr<kivCalendarSelectionDelegate> kivDelegate_;
    std::weak_ptr<kivCalendar> checked_;
};
