#pragma once
// The month grid of the task calendar: six weeks from the start of the week that holds the
// first of the month, each day with its number and a row of marks for its done, running and
// planned tasks; the selected day ringed in blue, today in red. Swipes change the month, a tap
// selects a day (a day of another month shows that month).
// Rules: every cell starts at local midnight, found by calendar-day steps in the base
// calendar (never 86,400-second steps, which drift on clock-change days); the grid's period
// is [start of the first cell, start of the 43rd day); the tasks come from one period
// collection rebuilt on every month shown.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "execution/kivPeriodCollection.h"
#include "platform/foundation/time/Calendar.h"
#include "platform/ui/views/View.h"

class kivObject;
class kivMonthViewDay;

namespace platform::ui {
class Label;
}

// Who lists the selected day's tasks (the task calendar).
class kivMonthViewParent {
public:
    virtual ~kivMonthViewParent() = default;
    virtual void setDay(kivMonthViewDay& day) = 0;
};

class kivMonthViewDay {
public:
    double date = 0;
    std::string text;
    bool isOuterPeriod = false;
    bool isWeekend = false;
    int64_t completeCount = 0;
    int64_t runCount = 0;
    int64_t plannedCount = 0;

    const std::optional<kivPeriodCollection::ObjectList>& kivObjects() const { return kivObjects_; }
    void setKivObjects(std::optional<kivPeriodCollection::ObjectList> list) {
        kivObjects_ = std::move(list);
        isSorted_ = false;
    }
    bool isSorted() const { return isSorted_; }
    // Sorts the tasks once: by folder diagram, status (running, planned, done), real start,
    // plan start and identifier.
    void sortObjects();

private:
    std::optional<kivPeriodCollection::ObjectList> kivObjects_;
    bool isSorted_ = false;
};

class kivMonthView : public platform::ui::View {
public:
    // A mark under a day.
    enum Mark { MarkDone, MarkRunning, MarkPlanned };

    kivMonthView(const platform::Rect& frame, const std::shared_ptr<kivMonthViewParent>& parent);

    // The 42 cell starts of the month's grid and the grid's start (the week's first day).
    static std::vector<double> gridDates(const platform::Calendar& calendar, long year, long month);
    // The marks that fit a day of that column width, in drawing order.
    static std::vector<Mark> marksFor(int64_t done, int64_t running, int64_t planned, double dayWidth);

    double date() const { return date_; }
    void setDate(std::optional<double> date);
    long month() const { return month_; }
    long year() const { return year_; }
    double startDate() const { return startDate_; }
    double endDate() const { return endDate_; }
    int firstWeekday() const { return firstWeekday_; }
    double dayWidth() const { return dayWidth_; }
    std::vector<kivMonthViewDay>& days() { return days_; }
    kivPeriodCollection& periodCollection() { return *periodCollection_; }
    platform::ui::Label& monthLabel() { return *monthLabel_; }
    platform::ui::Label& dayLabel() { return *dayLabel_; }

    void previousMonth();
    void nextMonth();
    void selectDay(std::size_t cell);
    void handleTap(platform::Point p);
    void resetFrame();
    void setMonthLabelText();
    int weekDayIndForSection(int column) const;
    std::string weekDayNameForSection(int column) const;

    void layoutSubviews() override;
    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

    static constexpr double kTop = 37;
    static constexpr double kPaddingLeft = 5;

private:
    bool selectedIsToday() const;

    std::weak_ptr<kivMonthViewParent> parent_;
    double date_ = 0;
    long month_ = 0;
    long year_ = 0;
    double startDate_ = 0;
    double endDate_ = 0;
    double dayWidth_ = 0;
    int firstWeekday_ = 1;
    std::shared_ptr<platform::ui::Label> monthLabel_;
    std::shared_ptr<platform::ui::Label> dayLabel_;
    std::vector<kivMonthViewDay> days_;
    std::unique_ptr<kivPeriodCollection> periodCollection_;
};
