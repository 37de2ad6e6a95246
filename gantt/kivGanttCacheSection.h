#pragma once
// A resource-load section of the Gantt chart (work resources, material resources, locations),
// drawn after the rows and chained after them across pages. The cache owns its three
// sections; a section refers back to the cache without owning it. A section keeps its page
// span (start page and position, end page and position) as the cache lays it out.
#include <cstdint>
#include <memory>

class kivGanttCache;
class kivDiagramm;
namespace platform::gfx {
class Context;
}

class kivGanttCacheSection {
public:
    explicit kivGanttCacheSection(kivGanttCache* cache) : ganttCache_(cache) {}
    virtual ~kivGanttCacheSection() = default;

    // 0 work resources, 1 material resources, 2 locations.
    virtual int32_t sectionType() const = 0;
    kivGanttCache* ganttCache() const { return ganttCache_; }

    void clear();
    void loadDiagram(const std::shared_ptr<kivDiagramm>& d);
    bool isVisible() const;
    double height() const;
    void setStartPage(int64_t page) { startPage_ = page; }
    void setStartPosition(double y) { startPosition_ = y; }
    // Computes the section's own page span from its start.
    void layout();
    int64_t startPage() const { return startPage_; }
    double startPosition() const { return startPosition_; }
    int64_t endPage() const { return endPage_; }
    double endPosition() const { return endPosition_; }
    void drawNames(platform::gfx::Context& ctx, int64_t page);
    void drawGraph(platform::gfx::Context& ctx, int64_t page);

private:
    kivGanttCache* ganttCache_;
    int64_t startPage_ = 0, endPage_ = 0;
    double startPosition_ = 0, endPosition_ = 0;
};

class kivGanttCacheWRSection : public kivGanttCacheSection {
public:
    using kivGanttCacheSection::kivGanttCacheSection;
    int32_t sectionType() const override { return 0; }
};

class kivGanttCacheMRSection : public kivGanttCacheSection {
public:
    using kivGanttCacheSection::kivGanttCacheSection;
    int32_t sectionType() const override { return 1; }
};

class kivGanttCacheLocationSection : public kivGanttCacheSection {
public:
    using kivGanttCacheSection::kivGanttCacheSection;
    int32_t sectionType() const override { return 2; }
};
