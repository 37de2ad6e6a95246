#pragma once
// A location's row in the load section: how many counted objects occupy it over time, 100 %
// per running object, plan and real, and the occupied time (overlapping runs counted once).
#include <memory>

#include "gantt/kivGanttCacheAdditionalItem.h"

class kivLocation;

class kivGanttCacheLocationItem : public kivGanttCacheAdditionalItem {
public:
    explicit kivGanttCacheLocationItem(const std::shared_ptr<kivLocation>& location) : location_(location) {}
    const std::shared_ptr<kivLocation>& location() const { return location_; }

    void addValue(double v, double a, std::optional<double> b, int32_t mode) override;
    // The amounts become the time during which each graph is not 0, up to its last point.
    void setupItem() override;
    void drawName(platform::gfx::Context& ctx, double y, GanttChartFrame& cache) override;
    void drawGraph(platform::gfx::Context& ctx, double y, GanttChartFrame& cache) override;

private:
    std::shared_ptr<kivLocation> location_;
};
