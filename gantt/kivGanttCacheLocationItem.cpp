/*
 * Turns the runs counted at one location into plan and real step graphs, then into occupied times
 * and a row height. Runs arrive one by one through `addValue`; `setupItem` has to follow the last
 * of them, because it reads the finished graphs and replaces the amounts summed until then.
 */
#include "gantt/kivGanttCacheLocationItem.h"

#include "core/kivLocation.h"

namespace ganttlocationitem {

// Seconds during which a step graph is not 0, up to its last point.
double occupiedTime(const GanttGraph& graph) {
    double total = 0;
    // Runs 0 to 100 and 50 to 150 give 150 seconds here, not 200. Comparing i + 1 also covers an
    // empty graph, where size() - 1 would wrap around.
    for (size_t i = 0; i + 1 < graph.size(); ++i)
        if (graph[i].value != 0) total += graph[i + 1].date - graph[i].date;
    return total;
}

}  // namespace ganttlocationitem

void kivGanttCacheLocationItem::addValue(double v, double a, std::optional<double> b, int32_t mode) {
    addStepValue(v, a, mode);
    // A run without an end is not taken back, so its 100 % stays in the graph.
    if (b) addStepValue(-v, *b, mode);
    amountFor(mode) += (b ? *b - a : 0) * v / 100;
}

void kivGanttCacheLocationItem::setupItem() {
    setRealAmount(ganttlocationitem::occupiedTime(realGraph()));
    setPlanAmount(ganttlocationitem::occupiedTime(planGraph()));
    detectValuesRange();
    // Location rows have no 80-point minimum: 100 to 200 % gives 55 points.
    setHeight(percentageRowHeight(55));
}

void kivGanttCacheLocationItem::drawName(platform::gfx::Context& ctx, double y, GanttChartFrame& cache) {
    if (!location_) return kivGanttCacheAdditionalItem::drawName(ctx, y, cache);
    drawNameColumn(ctx, y, cache, lookOf(*location_), periodText(realAmount(), nullptr),
                   periodText(planAmount(), nullptr), true);
}

void kivGanttCacheLocationItem::drawGraph(platform::gfx::Context& ctx, double y, GanttChartFrame& cache) {
    drawPercentageGraph(ctx, y, cache, 0.45);
}
