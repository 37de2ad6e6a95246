#pragma once
// The calendar editor: name, summary hours, the seven week days in the user's week order with
// their intervals, and the exceptions. It changes the calendar in place and marks it as needing
// a save after every change; the calendars list saves the registry. Read-only, it ignores taps
// and offers no editing. Sub-editors open in a popover on the tablet (one at a time) and are
// pushed on the phone.
#include <cstdint>
#include <memory>
#include <utility>

#include "management/kivExceptionControllerDelegate.h"
#include "management/kivWorkingTimeController.h"
#include "platform/ui/tables/TableViewController.h"
#include "platform/ui/text/TextField.h"

namespace platform::ui {
class PopoverController;
}
class kivCalendar;
class kivCalendarException;

class kivCalendarController : public platform::ui::TableViewController,
                              public platform::ui::TextFieldDelegate,
                              public kivWorkingTimeDelegate,
                              public kivExceptionControllerDelegate {
public:
    static constexpr long kExceptionsSection = 9;
    static constexpr int kNameTag = 3;

    static std::shared_ptr<kivCalendarController> initWithCalendar(const std::shared_ptr<kivCalendar>& calendar,
                                                                   bool canEdit = true);
    kivCalendarController(std::shared_ptr<kivCalendar> calendar, bool canEdit);

    const std::shared_ptr<kivCalendar>& calendar() const { return calendar_; }
    bool isCanEdit() const { return isCanEdit_; }
    int64_t firstWeekday() const { return firstWeekday_; }
    const std::shared_ptr<platform::ui::PopoverController>& presentPopover() const { return presentPopover_; }
    // The sub-editor last opened (interval or exception editor).
    std::shared_ptr<platform::ui::ViewController> lastOpened() const { return lastOpened_.lock(); }

    // Week-day mapping of sections 1 to 7 (index 0 Sunday ... 6 Saturday).
    int64_t weekDayIndForSection(long section) const;
    std::shared_ptr<kivCalendarDay> weekDayForSection(long section) const;
    std::string weekDayNameForSection(long section) const;

    void updateTimeIn(kivCalendarDay& day, int64_t index) override;
    void updateExeption(kivCalendarException& ex) override;
    void openTimeIn(const std::shared_ptr<kivCalendarDay>& day, int64_t index, const platform::Rect& rect);
    void addTimeTo(const std::shared_ptr<kivCalendarDay>& day, long section, const platform::Rect& rect);
    void openException(const std::shared_ptr<kivCalendarException>& ex, const platform::Rect& rect);
    void addException(int32_t type);
    void addCommonExceptions();
    // "h:mm" of a duration in seconds, truncated.
    static std::string hoursText(double seconds);
    // The title and detail of an exception's row ("Day", "Period", "Annual date").
    static std::pair<std::string, std::string> exceptionTexts(const kivCalendarException& ex);
    // An exception of the type as the editors add it (here and on a work resource's card): an
    // annual one on 1 January, any other covering today's local calendar day, up to the next
    // local midnight.
    static std::shared_ptr<kivCalendarException> newException(int32_t type);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void setEditing(bool editing, bool animated) override;

    long numberOfSections(platform::ui::TableView& tableView) override { return 10; }
    long numberOfRows(platform::ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& tableView, long section) override;
    std::optional<double> heightForRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& indexPath) override;
    bool canEditRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    platform::ui::CellEditingStyle editingStyleForRow(platform::ui::TableView& tableView,
                                                      const platform::ui::IndexPath& indexPath) override;
    void commitEditingStyle(platform::ui::TableView& tableView, platform::ui::CellEditingStyle style,
                            const platform::ui::IndexPath& indexPath) override;
    void didSelectRow(platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

private:
    void present(const std::shared_ptr<platform::ui::ViewController>& editor, platform::Size size,
                 const platform::Rect& rect);
    void exceptionAction(long k);
    long exceptionCount() const;

    std::shared_ptr<kivCalendar> calendar_;
    bool isCanEdit_ = true;
    int64_t firstWeekday_ = 1;
    std::shared_ptr<platform::ui::TableViewCell> nameEditCell_;
    std::shared_ptr<platform::ui::PopoverController> presentPopover_;
    std::weak_ptr<platform::ui::ViewController> lastOpened_;
};
