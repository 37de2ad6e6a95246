// What a record gives the Gantt chart: its rows, the end date of its bars and which of a
// row's timings are drawn; and the table of what differs by record type.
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
// - A diagram whose parent object runs repeatedly shows the parent's runs (each a cycle row at
//   indent 0, its drill-down nested under it when expanded); otherwise its objects in list
//   order.
#include <cmath>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "gantt/GanttRows.h"
#include "gantt/kivGanttCache.h"
#include "scheduling/kivTimeBuffer.h"

namespace {

// The rows of a diagram's objects under the parent context.
void addDiagrammRows(kivDiagramm& diagramm, kivGanttCache& cache, const OptString& parentContext) {
    // A copy: adding rows may load drill-downs, never change this list, but stay safe.
    const kivDiagramm::ObjectList objects = diagramm.sortedObjects();
    for (const auto& o : objects) ganttAddTo(*o, cache, parentContext);
}

void addObjectRows(kivObject& obj, kivGanttCache& cache, const OptString& parentContext) {
    auto contexts = obj.contextsForParentContext(parentContext, kivTiming::kBothModes);
    if (contexts.empty()) contexts.push_back(kivTiming::safeContext(kivTiming::childContextFor(parentContext)));
    auto self = obj.shared_from_this();
    for (size_t i = 0; i < contexts.size(); ++i) {
        const OptString tc = kivTiming::trueContext(contexts[i]);
        auto item = cache.addObject(self, tc, i > 0);
        if (!obj.haveDrillDown()) continue;
        auto real = obj.timingFor(tc, kivTiming::kReal);
        auto plan = obj.timingFor(tc, kivTiming::kPlan);
        std::shared_ptr<kivTiming> deciding;
        if (real && cache.isRealTimingOn()) {
            deciding = real;
        } else if (plan && cache.isPlanTimingOn()) {
            deciding = plan;
        }
        const bool expanded = deciding ? deciding->isExpandedInGantt() : obj.isExpandedInGantt();
        item->setIsExpanded(expanded);
        if (!expanded) continue;
        auto down = obj.drillDown();
        if (!down) continue;
        cache.setIndentLevel(cache.indentLevel() + 1);
        ganttAddTo(*down, cache, tc);
        cache.setIndentLevel(cache.indentLevel() - 1);
    }
}

// What differs by record type; a type not listed, or an entry left empty, takes the object's
// way. Each entry checks the record's class, so a record whose type code and class disagree
// is drawn as a plain object rather than cast wrongly.
struct GanttRowType {
    int32_t type;
    void (*addRows)(kivObject&, kivGanttCache&, const OptString&);
    void (*drawName)(kivObject&, platform::gfx::Context&, double, double, const kivGanttCacheItem&);
};

const GanttRowType kGanttRowTypes[] = {
    {ObjectTypeDiagram,
     [](kivObject& o, kivGanttCache& cache, const OptString& parentContext) {
         if (auto* d = dynamic_cast<kivDiagramm*>(&o)) addDiagrammRows(*d, cache, parentContext);
         else addObjectRows(o, cache, parentContext);
     },
     nullptr},
    {ObjectTypeTimeBuffer, nullptr,
     [](kivObject& o, platform::gfx::Context& ctx, double width, double top, const kivGanttCacheItem& item) {
         if (auto* b = dynamic_cast<kivTimeBuffer*>(&o)) ganttDrawBufferName(*b, ctx, width, top, item);
         else ganttDrawObjectName(o, ctx, width, top, item);
     }},
};

const GanttRowType* ganttRowType(const kivObject& obj) {
    for (const auto& t : kGanttRowTypes) {
        if (t.type == obj.kivType()) return &t;
    }
    return nullptr;
}

}  // namespace

void ganttAddTo(kivDiagramm& diagramm, kivGanttCache& cache) {
    auto p = diagramm.parent();
    if (p && p->isHaveCycles()) {
        const auto contexts = p->parentContextsFor(kivTiming::kBothModes);
        for (const auto& c : contexts) ganttAddTo(*p, cache, kivTiming::trueContext(c));
        for (const auto& item : cache.ganttItems()) {
            if (item->indentLevel() == 0) item->setIsCycle(true);
        }
        if (!contexts.empty()) return;
    }
    addDiagrammRows(diagramm, cache, std::nullopt);
}

void ganttAddTo(kivObject& obj, kivGanttCache& cache, const OptString& parentContext) {
    const GanttRowType* t = ganttRowType(obj);
    if (t && t->addRows) t->addRows(obj, cache, parentContext);
    else addObjectRows(obj, cache, parentContext);
}

void ganttDrawName(kivObject& obj, platform::gfx::Context& ctx, double width, double top,
                   const kivGanttCacheItem& item) {
    const GanttRowType* t = ganttRowType(obj);
    if (t && t->drawName) t->drawName(obj, ctx, width, top, item);
    else ganttDrawObjectName(obj, ctx, width, top, item);
}

namespace {

// The start plus a working interval, when the interval is known (not negative).
OptDate ganttAddWork(kivObject& obj, double start, double interval) {
    if (interval < 0) return std::nullopt;
    return obj.dateByAddingTo(start, interval);
}

}  // namespace

OptDate ganttEndDate(kivObject& obj, int32_t mode, const OptString& context) {
    auto t = obj.timingFor(context, mode);
    if (!t) return std::nullopt;
    if (t->end()) return t->end();
    if (!t->start()) return std::nullopt;
    if (t->isStopped()) return t->start();
    const double start = *t->start();
    if (mode == kivTiming::kPlan && obj.isHaveExpectedTime()) return obj.dateByAddingTo(start, obj.expectedTime());
    auto plan = mode == kivTiming::kReal ? obj.timingFor(context, kivTiming::kPlan) : nullptr;
    if (plan && plan->end()) {
        const double d = obj.timeIntervalFrom(plan->start(), plan->end());
        if (d > 0) return obj.dateByAddingTo(start, d);
    }
    if (auto d = ganttAddWork(obj, start, obj.bestTimingInterval())) return d;
    if (!obj.haveDrillDown()) return std::nullopt;
    auto down = obj.drillDown();
    if (!down) return std::nullopt;
    // The drill-down's runs for this row carry the row's context as their parent context
    // ("a" for the runs "a/", "a/b", ...; none for the top level).
    const OptString pc = kivTiming::parentContextFor(kivTiming::childContextFor(context));
    OptDate latest = down->maxEndDateForMode(mode, pc);
    if (mode == kivTiming::kReal && plan && !latest) {
        OptDate planLatest = down->maxEndDateForMode(kivTiming::kPlan, pc);
        if (!planLatest) return std::nullopt;
        const double d = obj.timeIntervalFrom(plan->start(), planLatest);
        return d > 0 ? OptDate(obj.dateByAddingTo(start, d)) : std::nullopt;
    }
    return latest;
}

OptDate ganttEndDate(kivObject& obj, int32_t mode) {
    if (mode == kivTiming::kPlan) {
        auto t = obj.planTiming();
        if (!t) return std::nullopt;
        if (t->end()) return t->end();
        if (!t->start()) return std::nullopt;
        const double start = *t->start();
        if (obj.isHaveExpectedTime()) return obj.dateByAddingTo(start, obj.expectedTime());
        if (obj.haveDrillDown()) {
            if (auto down = obj.drillDown()) {
                if (auto latest = down->maxEndDateForMode(kivTiming::kPlan)) return latest;
            }
        }
        return ganttAddWork(obj, start, obj.bestTimingInterval());
    }
    auto t = obj.realTiming();
    if (!t) return std::nullopt;
    if (t->end()) return t->end();
    if (!t->start()) return std::nullopt;
    const double start = *t->start();
    if (auto d = ganttAddWork(obj, start, obj.bestTimingInterval())) return d;
    if (!obj.haveDrillDown()) return std::nullopt;
    auto down = obj.drillDown();
    if (!down) return std::nullopt;
    if (auto latest = down->maxEndDateForMode(kivTiming::kReal)) return latest;
    auto plan = obj.planTiming();
    if (!plan) return std::nullopt;
    OptDate planLatest = down->maxEndDateForMode(kivTiming::kPlan);
    if (!planLatest) return std::nullopt;
    const double d = obj.timeIntervalFrom(plan->start(), planLatest);
    return d > 0 ? OptDate(obj.dateByAddingTo(start, d)) : std::nullopt;
}

namespace {

bool ganttDatesDiffer(const OptDate& a, const OptDate& b) {
    if (!a || !b) return a.has_value() != b.has_value();
    return std::fabs(*a - *b) > 1.5;
}

kivGanttTimingModeSet ganttModesOf(const kivGanttCache& cache, const std::shared_ptr<kivTiming>& real,
                                   const std::shared_ptr<kivTiming>& plan) {
    kivGanttTimingModeSet set;
    set.planMode = plan && cache.isPlanTimingOn() ? GanttBarShown : GanttBarHidden;
    set.realMode = real && cache.isRealTimingOn() ? GanttBarShown : GanttBarHidden;
    if (set.planMode == GanttBarShown && set.realMode == GanttBarShown) {
        const bool differ = ganttDatesDiffer(plan->start(), real->start()) ||
                            (plan->end() && real->end() && ganttDatesDiffer(plan->end(), real->end()));
        if (differ) set.planMode = set.realMode = GanttBarSplit;
    }
    return set;
}

}  // namespace

kivGanttTimingModeSet ganttTimingModesFor(kivObject& obj, const kivGanttCache& cache, const OptString& context) {
    return ganttModesOf(cache, obj.timingFor(context, kivTiming::kReal), obj.timingFor(context, kivTiming::kPlan));
}

kivGanttTimingModeSet ganttTimingModesFor(kivObject& obj, const kivGanttCache& cache) {
    return ganttModesOf(cache, obj.realTiming(), obj.planTiming());
}
