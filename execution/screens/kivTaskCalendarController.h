#pragma once
// The task calendar: the month grid above (or, in landscape, beside) the selected day's tasks,
// grouped by the folder they belong to, then a row that picks or clears the work resource
// that filters the calendar and, while a task of the day is running, a row that opens the
// task queues. The chosen filter is one process-wide identifier kept in the user defaults.
#include <memory>
#include <vector>

#include "execution/screens/kivMonthView.h"
#include "management/kivWorkResourcesListController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/tables/TableViewCell.h"
#include "platform/ui/tables/TableViewDataSource.h"
#include "platform/ui/tables/TableViewDelegate.h"

class kivIconView;
class kivObject;

namespace platform::ui {
class Label;
class TableView;
}  // namespace platform::ui

inline constexpr const char* TaskCalendarWorkResourceKey = "zendrak.Plenvio:task_calendar_wr";

class kivTaskCalendarControllerDelegate {
public:
    virtual ~kivTaskCalendarControllerDelegate() = default;
    virtual void dismissOptions() = 0;
    virtual void showDiagrammFor(const std::shared_ptr<kivObject>& obj) = 0;
    virtual void openQueues() = 0;
};

// One task of the day: its icon coloured by its state that day and its name.
class kivCalTaskCell : public platform::ui::TableViewCell {
public:
    kivCalTaskCell();
    static std::shared_ptr<kivCalTaskCell> cellForTable(platform::ui::TableView& table);
    const std::shared_ptr<kivObject>& object() const { return object_; }
    void setObject(const std::shared_ptr<kivObject>& obj);
    // The task's kivPeriodCollection state that day.
    int32_t state() const { return state_; }
    void setState(int32_t state) { state_ = state; }
    kivIconView& iconView() { return *iconView_; }
    platform::ui::Label& nameLabel() { return *nameLabel_; }

private:
    std::shared_ptr<kivIconView> iconView_;
    std::shared_ptr<platform::ui::Label> nameLabel_;
    std::shared_ptr<platform::ui::View> selectedBackground_;
    std::shared_ptr<kivObject> object_;
    int32_t state_ = 0;
};

class kivTaskCalendarController : public platform::ui::ViewController,
                                  public kivMonthViewParent,
                                  public kivWorkResourceSelectionDelegate,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate {
public:
    explicit kivTaskCalendarController(const std::shared_ptr<kivTaskCalendarControllerDelegate>& delegate);

    // The remembered filter identifier: -1 before the first screen, 0 for none.
    static int64_t rememberedFilter();

    void loadView() override;
    void viewDidLayoutSubviews() override;
    void layoutViews();
    void setDay(kivMonthViewDay& day) override;
    void selectedWorkResource(const std::shared_ptr<kivWorkResource>& resource) override;
    void saveWRID();

    kivMonthView* monthView() const { return monthView_.get(); }
    platform::ui::TableView* tasksView() const { return tasksView_.get(); }
    const std::vector<std::vector<std::shared_ptr<kivObject>>>& folders() const { return folders_; }
    bool isQueues() const { return isQueues_; }

    // Table
    long numberOfSections(platform::ui::TableView&) override;
    long numberOfRows(platform::ui::TableView& table, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                            const platform::ui::IndexPath& ip) override;
    std::optional<std::string> titleForHeader(platform::ui::TableView& table, long section) override;
    bool canEditRow(platform::ui::TableView& table, const platform::ui::IndexPath& ip) override;
    void commitEditingStyle(platform::ui::TableView& table, platform::ui::CellEditingStyle style,
                            const platform::ui::IndexPath& ip) override;
    platform::ui::CellEditingStyle editingStyleForRow(platform::ui::TableView& table,
                                                      const platform::ui::IndexPath& ip) override;
    void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& ip) override;

private:
    bool isFilterRow(const platform::ui::IndexPath& ip) const;
    std::shared_ptr<kivWorkResource> filterResource() const;
    void showFilterChange();

    std::weak_ptr<kivTaskCalendarControllerDelegate> kivDelegate_;
    std::shared_ptr<kivMonthView> monthView_;
    std::shared_ptr<platform::ui::TableView> tasksView_;
    std::vector<std::vector<std::shared_ptr<kivObject>>> folders_;
    bool isQueues_ = false;
    double dayDate_ = 0;
};
