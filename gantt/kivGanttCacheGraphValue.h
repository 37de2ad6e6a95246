#pragma once
// One point of a load section's graph, and the graph itself: points in ascending date order,
// at most one per date. Read as a step graph, a point's value holds from its date to the next
// point's date, 0 before the first point and the last value to the end of the scale; the
// material rows read the same points as a line instead.
#include <vector>

struct kivGanttCacheGraphValue {
    double date = 0;  // seconds since 1970
    double value = 0;
    friend bool operator==(const kivGanttCacheGraphValue&, const kivGanttCacheGraphValue&) = default;
};

using GanttGraph = std::vector<kivGanttCacheGraphValue>;
