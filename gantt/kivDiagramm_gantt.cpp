// The rows a diagram gives the Gantt chart. A diagram whose parent object runs repeatedly
// shows the parent's runs (each a cycle row at indent 0, its drill-down nested under it when
// expanded); otherwise its objects in list order.
#include "core/kivDiagramm.h"
#include "execution/kivTiming.h"
#include "gantt/kivGanttCache.h"

void kivDiagramm::ganttAddTo(kivGanttCache& cache) {
    auto p = parent();
    if (p && p->isHaveCycles()) {
        const auto contexts = p->parentContextsFor(kivTiming::kBothModes);
        for (const auto& c : contexts) p->ganttAddTo(cache, kivTiming::trueContext(c));
        for (const auto& item : cache.ganttItems()) {
            if (item->indentLevel() == 0) item->setIsCycle(true);
        }
        if (!contexts.empty()) return;
    }
    ganttAddTo(cache, std::nullopt);
}

void kivDiagramm::ganttAddTo(kivGanttCache& cache, const OptString& parentContext) {
    // A copy: adding rows may load drill-downs, never change this list, but stay safe.
    const ObjectList objects = sortedObjects();
    for (const auto& o : objects) o->ganttAddTo(cache, parentContext);
}
