#pragma once
// What the model's records give the Gantt chart: their rows, the end dates of their bars,
// which of a row's timings are drawn, and their drawing in the chart and the names column.
// The records know nothing of the chart; what differs by record type (a diagram gives its
// objects' rows in place of a row of its own, a time buffer draws its own name cell) is one
// table in GanttRows.cpp.
#include <cstdint>

#include "core/Vocabulary.h"

class kivDiagramm;
class kivGanttCache;
class kivGanttCacheItem;
class kivLink;
class kivObject;
class kivTimeBuffer;
struct kivGanttTimingModeSet;
namespace platform::gfx {
class Context;
}

// ---- rows (gantt/GanttRows.cpp) ----
// The diagram's rows: those of a cycling parent's runs, else those of its objects.
void ganttAddTo(kivDiagramm& diagramm, kivGanttCache& cache);
// The object's rows (one per context under the parent context, its expanded drill-down's
// rows under each); a diagram adds its objects' rows instead.
void ganttAddTo(kivObject& obj, kivGanttCache& cache, const OptString& parentContext);
// The date a bar of the mode ends at, in a context or over the current timings.
OptDate ganttEndDate(kivObject& obj, int32_t mode, const OptString& context);
OptDate ganttEndDate(kivObject& obj, int32_t mode);
// Which of the row's timings are drawn.
kivGanttTimingModeSet ganttTimingModesFor(kivObject& obj, const kivGanttCache& cache, const OptString& context);
kivGanttTimingModeSet ganttTimingModesFor(kivObject& obj, const kivGanttCache& cache);
// The row's cell in the names column, `width` wide from the column's left edge at `top`.
void ganttDrawName(kivObject& obj, platform::gfx::Context& ctx, double width, double top,
                   const kivGanttCacheItem& item);

// ---- drawing (gantt/GanttBars.cpp, gantt/GanttArrows.cpp) ----
// The graphics of a row with its labels: toning, date diamond, plan and real bars.
void ganttDrawTiming(kivObject& obj, platform::gfx::Context& ctx, kivGanttCache& cache, double top,
                     const OptString& context);
// The same for the object's current plan and real timings.
void ganttDrawTiming(kivObject& obj, platform::gfx::Context& ctx, kivGanttCache& cache, double top);
// The link's plan and real arrows on a page of the chart, from the source's row in the
// context to the target's row.
void ganttDrawTiming(kivLink& link, platform::gfx::Context& ctx, kivGanttCache& cache, int64_t page,
                     const OptString& context);
// The same for the current timings of source and target.
void ganttDrawTiming(kivLink& link, platform::gfx::Context& ctx, kivGanttCache& cache, int64_t page);
// The rows the link's arrows from the source's row in the context join: the source's row and
// the target's (−1 for an end without a row). On a page that neither row lies on and that does
// not lie between them the arrows draw nothing.
struct GanttArrowRows {
    int64_t from, to;
};
GanttArrowRows ganttArrowRows(const kivLink& link, const kivGanttCache& cache, const OptString& context);

// ---- the name cells of the table (gantt/kivGanttCache_names.cpp, gantt/GanttBufferName.cpp) ----
// An object's cell: expander or icon, list-number box, name (or context and name on a cycle row).
void ganttDrawObjectName(kivObject& obj, platform::gfx::Context& ctx, double width, double top,
                         const kivGanttCacheItem& item);
// A time buffer's cell: icon, Gantt mark with its list number, the share left in its level's colour.
void ganttDrawBufferName(kivTimeBuffer& buffer, platform::gfx::Context& ctx, double width, double top,
                         const kivGanttCacheItem& item);
