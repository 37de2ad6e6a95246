#pragma once
// One working interval drawn as a band on a 24-hour strip: the background of every interval
// row of the calendar and day exception editors.
#include "platform/ui/views/View.h"
#include "scheduling/calendars/kivCalendarDay.h"

class kivCalendarTimesView : public platform::ui::View {
public:
    explicit kivCalendarTimesView(const platform::Rect& frame = {});

    const kivWorkingInterval& workingTime() const { return workingTime_; }
    void setWorkingTime(const kivWorkingInterval& interval);

    void drawRect(platform::gfx::Context& ctx, const platform::Rect& dirty) override;

private:
    kivWorkingInterval workingTime_{};
};
