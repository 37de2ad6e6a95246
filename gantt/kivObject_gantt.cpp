// What an object gives the Gantt chart: its rows, the end date of its bars and which of a
// row's timings are drawn.
//
// Rules:
// - One row per context of the object under the parent context (both modes, sorted); an
//   object without such timings still gets one row, in the parent's child context. Rows after
//   the first are cycle rows.
// - A drill-down row is expanded by the flag of its deciding timing (the real one when real
//   timings are shown, else the plan one when plan timings are shown), else by the object's
//   own flag; an expanded row's drill-down rows follow it one indent deeper.
// - A bar ends at the first date these give: the end; the start of a stopped run; the plan
//   start plus the expected time; the real start plus the plan's working length; the start
//   plus the best known duration; the drill-down's latest end. All additions are in working
//   time of the object's calendar.
#include <cmath>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "gantt/kivGanttCache.h"

void kivObject::ganttAddTo(kivGanttCache& cache, const OptString& parentContext) {
    auto contexts = contextsForParentContext(parentContext, kivTiming::kBothModes);
    if (contexts.empty()) contexts.push_back(kivTiming::safeContext(kivTiming::childContextFor(parentContext)));
    auto self = shared_from_this();
    for (size_t i = 0; i < contexts.size(); ++i) {
        const OptString tc = kivTiming::trueContext(contexts[i]);
        auto item = cache.addObject(self, tc, i > 0);
        if (!haveDrillDown()) continue;
        auto real = timingFor(tc, kivTiming::kReal);
        auto plan = timingFor(tc, kivTiming::kPlan);
        std::shared_ptr<kivTiming> deciding;
        if (real && cache.isRealTimingOn()) {
            deciding = real;
        } else if (plan && cache.isPlanTimingOn()) {
            deciding = plan;
        }
        const bool expanded = deciding ? deciding->isExpandedInGantt() : isExpandedInGantt();
        item->setIsExpanded(expanded);
        if (!expanded) continue;
        auto down = drillDown();
        if (!down) continue;
        cache.setIndentLevel(cache.indentLevel() + 1);
        down->ganttAddTo(cache, tc);
        cache.setIndentLevel(cache.indentLevel() - 1);
    }
}

namespace {

// The start plus a working interval, when the interval is known (not negative).
OptDate ganttAddWork(kivObject& obj, double start, double interval) {
    if (interval < 0) return std::nullopt;
    return obj.dateByAddingTo(start, interval);
}

}  // namespace

OptDate kivObject::ganttEndDate(int32_t mode, const OptString& context) {
    auto t = timingFor(context, mode);
    if (!t) return std::nullopt;
    if (t->end()) return t->end();
    if (!t->start()) return std::nullopt;
    if (t->isStopped()) return t->start();
    const double start = *t->start();
    if (mode == kivTiming::kPlan && isHaveExpectedTime()) return dateByAddingTo(start, expectedTime());
    auto plan = mode == kivTiming::kReal ? timingFor(context, kivTiming::kPlan) : nullptr;
    if (plan && plan->end()) {
        const double d = timeIntervalFrom(plan->start(), plan->end());
        if (d > 0) return dateByAddingTo(start, d);
    }
    if (auto d = ganttAddWork(*this, start, bestTimingInterval())) return d;
    if (!haveDrillDown()) return std::nullopt;
    auto down = drillDown();
    if (!down) return std::nullopt;
    // The drill-down's runs for this row carry the row's context as their parent context
    // ("a" for the runs "a/", "a/b", ...; none for the top level).
    const OptString pc = kivTiming::parentContextFor(kivTiming::childContextFor(context));
    OptDate latest = down->maxEndDateForMode(mode, pc);
    if (mode == kivTiming::kReal && plan && !latest) {
        OptDate planLatest = down->maxEndDateForMode(kivTiming::kPlan, pc);
        if (!planLatest) return std::nullopt;
        const double d = timeIntervalFrom(plan->start(), planLatest);
        return d > 0 ? OptDate(dateByAddingTo(start, d)) : std::nullopt;
    }
    return latest;
}

OptDate kivObject::ganttEndDate(int32_t mode) {
    if (mode == kivTiming::kPlan) {
        auto t = planTiming_;
        if (!t) return std::nullopt;
        if (t->end()) return t->end();
        if (!t->start()) return std::nullopt;
        const double start = *t->start();
        if (isHaveExpectedTime()) return dateByAddingTo(start, expectedTime());
        if (haveDrillDown()) {
            if (auto down = drillDown()) {
                if (auto latest = down->maxEndDateForMode(kivTiming::kPlan)) return latest;
            }
        }
        return ganttAddWork(*this, start, bestTimingInterval());
    }
    auto t = realTiming_;
    if (!t) return std::nullopt;
    if (t->end()) return t->end();
    if (!t->start()) return std::nullopt;
    const double start = *t->start();
    if (auto d = ganttAddWork(*this, start, bestTimingInterval())) return d;
    if (!haveDrillDown()) return std::nullopt;
    auto down = drillDown();
    if (!down) return std::nullopt;
    if (auto latest = down->maxEndDateForMode(kivTiming::kReal)) return latest;
    auto plan = planTiming_;
    if (!plan) return std::nullopt;
    OptDate planLatest = down->maxEndDateForMode(kivTiming::kPlan);
    if (!planLatest) return std::nullopt;
    const double d = timeIntervalFrom(plan->start(), planLatest);
    return d > 0 ? OptDate(dateByAddingTo(start, d)) : std::nullopt;
}

namespace {

bool ganttDatesDiffer(const OptDate& a, const OptDate& b) {
    if (!a || !b) return a.has_value() != b.has_value();
    return std::fabs(*a - *b) > 1.5;
}

kivGanttTimingModeSet ganttModesOf(const kivGanttCache& cache, const std::shared_ptr<kivTiming>& real,
                                   const std::shared_ptr<kivTiming>& plan) {
    kivGanttTimingModeSet set;
    set.planMode = plan && cache.isPlanTimingOn() ? 1 : 0;
    set.realMode = real && cache.isRealTimingOn() ? 1 : 0;
    if (set.planMode == 1 && set.realMode == 1) {
        const bool differ = ganttDatesDiffer(plan->start(), real->start()) ||
                            (plan->end() && real->end() && ganttDatesDiffer(plan->end(), real->end()));
        if (differ) set.planMode = set.realMode = 2;
    }
    return set;
}

}  // namespace

kivGanttTimingModeSet kivObject::ganttTimingModesFor(const kivGanttCache& cache, const OptString& context) {
    return ganttModesOf(cache, timingFor(context, kivTiming::kReal), timingFor(context, kivTiming::kPlan));
}

kivGanttTimingModeSet kivObject::ganttTimingModesFor(const kivGanttCache& cache) {
    return ganttModesOf(cache, realTiming_, planTiming_);
}
