#pragma once
// An interval row of the calendar and day exception editors: the interval bar across the row
// with the start, a dash, the end and the performance over it.
#include <memory>
#include <string>

#include "platform/ui/tables/TableViewCell.h"
#include "scheduling/calendars/kivCalendarDay.h"

class kivCalendarTimesView;

class kivCalendarTimeCell : public platform::ui::TableViewCell {
public:
    kivCalendarTimeCell(std::string reuseIdentifier, double width, double height);

    // The performance text is the caller's: the editors round it differently.
    void setInterval(const kivWorkingInterval& interval, const std::string& performanceText);

    void layoutSubviews() override;

    kivCalendarTimesView& timesView() { return *timesView_; }
    const platform::ui::Label& fromLabel() const { return *from_; }
    const platform::ui::Label& toLabel() const { return *to_; }
    const platform::ui::Label& perfLabel() const { return *perf_; }

private:
    std::shared_ptr<kivCalendarTimesView> timesView_;
    std::shared_ptr<platform::ui::Label> from_, dash_, to_, perf_;
};
