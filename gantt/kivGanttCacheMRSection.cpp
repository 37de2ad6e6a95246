// Material collection: each run that is not stopped adds the usage's amount for that run
// (the first run's amount, then the repeat amount), produced positive and consumed negative,
// spread over the run.
#include "gantt/kivGanttCacheMRSection.h"

#include <limits>

#include "core/kivMaterialResource.h"
#include "core/kivMaterialUsage.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "platform/foundation/text/Localization.h"

namespace ganttmrsection {

constexpr const char* kHeadingKey = "Material resources";

}  // namespace ganttmrsection

kivGanttCacheMRSection::kivGanttCacheMRSection(GanttChartFrame* cache) : kivGanttCacheAdditionalSection(cache) {
    setName(platform::localized(ganttmrsection::kHeadingKey));
}

std::shared_ptr<kivGanttCacheMRItem> kivGanttCacheMRSection::itemFor(
    const std::shared_ptr<kivMaterialResource>& resource) {
    return itemForRecord<kivGanttCacheMRItem>(
        resource, [](const auto& r) { return std::make_shared<kivGanttCacheMRItem>(r); });
}

void kivGanttCacheMRSection::loadDiagram(const std::shared_ptr<kivDiagramm>& d, bool hide) {
    walkDiagram(d, hide);
    setupItems();
}

// Adds the object's runs to the row of each material it uses. Usages of the same resource share
// one row, so production and consumption offset each other in its balance.
void kivGanttCacheMRSection::collectObject(const std::shared_ptr<kivObject>& obj) {
    const auto& usages = obj->materialUsages();
    if (!usages) return;
    const auto real = obj->realTimings(), plan = obj->planTimings();
    for (const auto& usage : *usages) {
        auto resource = usage ? usage->resource() : nullptr;
        if (!resource) continue;
        auto item = itemFor(resource);
        const double sign = usage->isProducing() ? 1 : -1;
        // Held per usage: real and plan runs without an end share one estimate, and the next usage
        // asks again.
        double interval = std::numeric_limits<double>::quiet_NaN();
        auto count = [&](const TimingList& timings, int32_t mode) {
            // Restarts for each mode, so real and plan both begin with the first run's amount.
            bool first = true;
            for (const auto& t : timings) {
                if (!t || t->isStopped()) continue;
                auto run = countedRun(*obj, *t, interval);
                if (!run) continue;
                const double amount = mode == kivTiming::kPlan ? usage->iterationAmountPlan(first)
                                                               : usage->iterationAmountReal(first);
                // Cleared only once a run has counted: stopped timings and those `countedRun`
                // rejects, with progress 0 or no start, do not use up the first amount. For a
                // consuming usage with first amount 10 and repeat amount 4, a stopped timing
                // followed by two counted ones adds -10 and -4, a net of -14.
                first = false;
                item->addValue(sign * amount, run->start, run->end, mode);
            }
        };
        count(real, kivTiming::kReal);
        count(plan, kivTiming::kPlan);
    }
}
