/*
 * Gathers assignment load into one row per work resource: collectObject adds an object's real and
 * plan runs to the row that itemFor supplies. loadDiagram fixes the order: load is collected
 * first, masked by the resources' calendars if the scale is short enough, and only then are the
 * rows set up from the finished graphs.
 */
#include "gantt/kivGanttCacheWRSection.h"

#include <cmath>
#include <limits>

#include "core/kivAssignment.h"
#include "core/kivObject.h"
#include "core/kivWorkResource.h"
#include "execution/kivTiming.h"
#include "gantt/GanttChartFrame.h"
#include "platform/foundation/text/Localization.h"

namespace ganttwrsection {

constexpr const char* kHeadingKey = "Work resources";
// Scales of a year or more are not masked; from 90 days on only whole days are.
constexpr double kMaskDays = 366, kIntradayDays = 90;

}  // namespace ganttwrsection

kivGanttCacheWRSection::kivGanttCacheWRSection(GanttChartFrame* cache) : kivGanttCacheAdditionalSection(cache) {
    setName(platform::localized(ganttwrsection::kHeadingKey));
}

std::shared_ptr<kivGanttCacheWRItem> kivGanttCacheWRSection::itemFor(const std::shared_ptr<kivWorkResource>& resource) {
    return itemForRecord<kivGanttCacheWRItem>(
        resource, [](const auto& r) { return std::make_shared<kivGanttCacheWRItem>(r); });
}

void kivGanttCacheWRSection::loadDiagram(const std::shared_ptr<kivDiagramm>& d, bool hide) {
    walkDiagram(d, hide);
    // Masking scales the steps already in a graph, so load added after it would stay on over days
    // off. Without a cache there is no scale to measure, and the rows go to set-up unmasked.
    if (auto* cache = ganttCache()) {
        // Part days are dropped: 89.9 days count as 89 and are still masked within the day.
        const double days = std::trunc((cache->endOfScale() - cache->startOfScale()) / 86400);
        if (days < ganttwrsection::kMaskDays) {
            for (const auto& item : items())
                std::static_pointer_cast<kivGanttCacheWRItem>(item)->multiplayByCalendar(days < ganttwrsection::kIntradayDays);
        }
    }
    setupItems();
}

void kivGanttCacheWRSection::collectObject(const std::shared_ptr<kivObject>& obj) {
    const auto& assignments = obj->assignments();
    if (!assignments) return;
    const auto real = obj->realTimings(), plan = obj->planTimings();
    for (const auto& assignment : *assignments) {
        auto resource = assignment ? assignment->resource() : nullptr;
        if (!resource) continue;
        auto item = itemFor(resource);
        double interval = std::numeric_limits<double>::quiet_NaN();
        for (const auto& t : real) {
            // A run without an end leaves the load on and adds nothing to the booked amount.
            if (auto run = t ? countedRun(*obj, *t, interval) : std::nullopt)
                item->addValue(assignment->units(), run->start, run->end, kivTiming::kReal);
        }
        for (const auto& t : plan) {
            if (auto run = t ? countedRun(*obj, *t, interval) : std::nullopt)
                item->addValue(assignment->units(), run->start, run->end, kivTiming::kPlan);
        }
    }
}
