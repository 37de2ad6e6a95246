#pragma once
// A material resource's row in the load section: the running balance over time, plan and
// real. Its graphs are line graphs: the balance runs straight between points, is 0 before the
// first and keeps the last value after it. Values are in the material's own units.
#include <memory>

#include "gantt/kivGanttCacheAdditionalItem.h"

class kivMaterialResource;

class kivGanttCacheMRItem : public kivGanttCacheAdditionalItem {
public:
    explicit kivGanttCacheMRItem(const std::shared_ptr<kivMaterialResource>& resource) : resource_(resource) {}
    const std::shared_ptr<kivMaterialResource>& resource() const { return resource_; }
    double topValue() const { return topValue_; }
    double bottomValue() const { return bottomValue_; }

    // Amount v spread evenly from a to b; the net amount of the mode grows by v. A run without
    // end (or ending at its start) brings its whole amount at a.
    void addValue(double v, double a, std::optional<double> b, int32_t mode) override;
    // Adds a ramp: 0 up to a, rising straight to v at b, v after b.
    void addLineValue(double v, double a, double b, int32_t mode);
    // The balance of a line graph at a date.
    static double lineValueAt(const GanttGraph& graph, double date);
    // Height above the row's base line of a value.
    double yForValue(double x) const;
    void setupItem() override;
    void drawName(platform::gfx::Context& ctx, double y, GanttChartFrame& cache) override;
    void drawGraph(platform::gfx::Context& ctx, double y, GanttChartFrame& cache) override;

private:
    std::shared_ptr<kivMaterialResource> resource_;
    double topValue_ = 0, bottomValue_ = 0;
};
