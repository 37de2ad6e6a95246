/*
 * Fills the location rows: the inherited walk hands over the objects to be counted, and their real
 * and plan runs go to the row of their allocation's location at 100 % per run. Objects at the same
 * location share one row, so overlapping runs add up there. The rows are finished only after the
 * whole walk, when their graphs hold all the runs.
 */
#include "gantt/kivGanttCacheLocationSection.h"

#include <limits>

#include "core/kivAllocation.h"
#include "core/kivLocation.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "platform/foundation/text/Localization.h"

namespace ganttlocationsection {

constexpr const char* kHeadingKey = "Locations";
constexpr double kOccupied = 100;  // percent per running object

}  // namespace ganttlocationsection

kivGanttCacheLocationSection::kivGanttCacheLocationSection(GanttChartFrame* cache)
    : kivGanttCacheAdditionalSection(cache) {
    setName(platform::localized(ganttlocationsection::kHeadingKey));
}

std::shared_ptr<kivGanttCacheLocationItem> kivGanttCacheLocationSection::itemFor(
    const std::shared_ptr<kivLocation>& location) {
    return itemForRecord<kivGanttCacheLocationItem>(
        location, [](const auto& l) { return std::make_shared<kivGanttCacheLocationItem>(l); });
}

void kivGanttCacheLocationSection::loadDiagram(const std::shared_ptr<kivDiagramm>& d, bool hide) {
    walkDiagram(d, hide);
    setupItems();
}

void kivGanttCacheLocationSection::collectObject(const std::shared_ptr<kivObject>& obj) {
    auto allocation = obj->allocation();
    auto location = allocation ? allocation->location() : nullptr;
    if (!location) return;
    const auto real = obj->realTimings(), plan = obj->planTimings();
    // Leaving before `itemFor` keeps an object without timings from creating an empty row.
    if (real.empty() && plan.empty()) return;
    auto item = itemFor(location);
    // NaN stands for "not asked yet". Real and plan runs share this holder, so the interval
    // fetched for the first run without an end serves the later ones too.
    double interval = std::numeric_limits<double>::quiet_NaN();
    for (const auto& t : real) {
        if (auto run = t ? countedRun(*obj, *t, interval) : std::nullopt)
            item->addValue(ganttlocationsection::kOccupied, run->start, run->end, kivTiming::kReal);
    }
    for (const auto& t : plan) {
        if (auto run = t ? countedRun(*obj, *t, interval) : std::nullopt)
            item->addValue(ganttlocationsection::kOccupied, run->start, run->end, kivTiming::kPlan);
    }
}
