#pragma once
// One row of the Gantt chart: an object in one execution context, nested under the rows of
// the expanded drill-downs above it.
#include <cstdint>
#include <memory>

#include "core/Vocabulary.h"

class kivObject;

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

private:
    std::shared_ptr<kivObject> obj_;
    int64_t indentLevel_ = 0;
    OptString context_;
    bool isCycle_ = false, isExpanded_ = false;
};
