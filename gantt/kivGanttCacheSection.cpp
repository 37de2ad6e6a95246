// The load sections' empty state: until the load sections are built a section holds nothing,
// takes no height and ends where it starts.
#include "gantt/kivGanttCacheSection.h"

// SEAM: kivGanttCacheSection::clear (load sections are not built yet: nothing to clear)
void kivGanttCacheSection::clear() {}

// SEAM: kivGanttCacheSection::loadDiagram (load sections are not built yet: nothing is loaded)
void kivGanttCacheSection::loadDiagram(const std::shared_ptr<kivDiagramm>&) {}

// SEAM: kivGanttCacheSection::isVisible (load sections are not built yet: an empty section is not shown)
bool kivGanttCacheSection::isVisible() const { return false; }

// SEAM: kivGanttCacheSection::height (load sections are not built yet: no height)
double kivGanttCacheSection::height() const { return 0; }

// SEAM: kivGanttCacheSection::layout (load sections are not built yet: the section ends where it starts)
void kivGanttCacheSection::layout() {
    endPage_ = startPage_;
    endPosition_ = startPosition_;
}

// SEAM: kivGanttCacheSection::drawNames (load sections are not built yet: nothing to draw)
void kivGanttCacheSection::drawNames(platform::gfx::Context&, int64_t) {}

// SEAM: kivGanttCacheSection::drawGraph (load sections are not built yet: nothing to draw)
void kivGanttCacheSection::drawGraph(platform::gfx::Context&, int64_t) {}
