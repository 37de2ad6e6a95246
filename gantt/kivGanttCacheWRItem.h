#pragma once
// A work resource's row in the load section: the assigned units in percent of one resource
// over time (100 is one full resource), plan and real, masked by the resource's calendar, and
// the work booked in working time.
#include <memory>

#include "gantt/kivGanttCacheAdditionalItem.h"

class kivWorkResource;

class kivGanttCacheWRItem : public kivGanttCacheAdditionalItem {
public:
    explicit kivGanttCacheWRItem(const std::shared_ptr<kivWorkResource>& resource) : resource_(resource) {}
    const std::shared_ptr<kivWorkResource>& resource() const { return resource_; }

    // Units u from f up to t (none: to the end of the scale); the work in the resource's
    // active calendar (elapsed seconds without one) × u / 100 goes to the mode's amount.
    void addValue(double units, double from, std::optional<double> to, int32_t mode) override;
    // Masks both graphs by the resource's own calendar: 0 on days off and, with `intraday`,
    // outside the working intervals, the intervals' performance within them.
    void multiplayByCalendar(bool intraday);
    void multiplayByCalendar(bool intraday, int32_t mode);
    // Multiplies the mode's step graph by k from a up to b; unchanged elsewhere.
    void multiplayValue(double k, double a, double b, int32_t mode);
    void setupItem() override;
    void drawName(platform::gfx::Context& ctx, double y, GanttChartFrame& cache) override;
    void drawGraph(platform::gfx::Context& ctx, double y, GanttChartFrame& cache) override;

private:
    std::shared_ptr<kivWorkResource> resource_;
};
