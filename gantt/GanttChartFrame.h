#pragma once
// What the load sections of a Gantt chart and their items ask of the chart they are drawn in:
// its page, the header's and the names column's sizes, the scale's span and width, the x of a
// date, and which timings it shows. kivGanttCache answers with its own members; a section holds
// it without owning it (the cache owns its sections). The sections and items include this, not
// the cache's header, which includes theirs, so that they and the cache are no include circle.
#include "platform/foundation/geometry/Geometry.h"

class GanttChartFrame {
public:
    // Page that names and graph must fit; a height of 0 is one unpaginated page.
    virtual const platform::Size& pageSize() const = 0;
    virtual double ganttHeaderHeight() const = 0;
    // Header + 24 + the chart's height, but at most a set page height.
    virtual double ganttDiagHeight() const = 0;
    // Width of the names column.
    virtual double namesWidth() const = 0;
    // The scale's first and last date, and its width.
    virtual double startOfScale() const = 0;
    virtual double endOfScale() const = 0;
    virtual double scaleWidth() const = 0;
    // x of a date in the graph and scale panes.
    virtual double datePosition(double date) const = 0;
    virtual bool isRealTimingOn() const = 0;
    virtual bool isPlanTimingOn() const = 0;

protected:
    ~GanttChartFrame() = default;
};
