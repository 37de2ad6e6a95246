/*
 * Takes the project's start from the planned start of the critical path's first object.
 */
#include "core/kivDiagramm.h"
#include "execution/kivTiming.h"

OptDate kivDiagramm::projectStartDate() {
    auto chain = tocFindCriticalPath();
    if (!chain || chain->empty()) return std::nullopt;
    auto plan = chain->front()->stdPlanTiming();
    return plan ? plan->start() : std::nullopt;
}
