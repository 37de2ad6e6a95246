#pragma once
// One row of the Gantt chart: an object in one execution context, nested under the rows of
// the expanded drill-downs above it. Rows are 30 points high; each indent level moves the
// row's content 15 points to the right of the names column's 12-point margin.
#include <cstdint>
#include <memory>

#include "core/Vocabulary.h"

class kivObject;

// What a tap at an x of the names pane hits in a row.
enum class GanttRowZone {
    None,        // the margin left of the names column
    Name,        // the name (or the indent before the expander)
    Expander,    // the drill-down expander
    ListNumber,  // the list-number box
};

class kivGanttCacheItem {
public:
    const std::shared_ptr<kivObject>& obj() const { return obj_; }
    void setObj(const std::shared_ptr<kivObject>& o) { obj_ = o; }
    // Nesting depth: 0 for the chart's own diagram, one more per expanded drill-down above.
    int64_t indentLevel() const { return indentLevel_; }
    void setIndentLevel(int64_t v) { indentLevel_ = v; }
    // The execution context of the row's timings; none for the top-level context.
    const OptString& context() const { return context_; }
    void setContext(const OptString& c) { context_ = c; }
    bool isCycle() const { return isCycle_; }
    void setIsCycle(bool v) { isCycle_ = v; }
    bool isExpanded() const { return isExpanded_; }
    void setIsExpanded(bool v) { isExpanded_ = v; }

    // The zone under x, measured from the names pane's left edge; with A = indent × 15 + 12:
    // up to 12 nothing, up to A the name, 32 points of expander, 35 of list number, then name.
    GanttRowZone zoneForX(double x) const {
        const double a = static_cast<double>(indentLevel_) * 15 + 12;
        if (x <= 12) return GanttRowZone::None;
        if (x <= a) return GanttRowZone::Name;
        if (x <= a + 32) return GanttRowZone::Expander;
        if (x <= a + 67) return GanttRowZone::ListNumber;
        return GanttRowZone::Name;
    }

private:
    std::shared_ptr<kivObject> obj_;
    int64_t indentLevel_ = 0;
    OptString context_;
    bool isCycle_ = false, isExpanded_ = false;
};
