#pragma once
// A load section of the Gantt chart (work resources, material resources, locations): a
// heading and one item per record that the chart's objects use, drawn after the rows and
// chained after them across pages. The cache owns its three sections; a section refers back
// to the cache without owning it, as the chart frame its items are drawn in
// (gantt/GanttChartFrame.h), and owns its items.
//
// Invariants:
// - `items` keeps the order in which the walk first met the records, one item per record
//   (by identity); the index by record mirrors it.
// - A section without items is invisible, has height 0 and ends where it starts.
// - Positions are points from the top of a page's rows area; the section spans
//   `startPage`/`startPosition` to `endPage`/`endPosition` as `layout` placed it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "gantt/kivGanttCacheAdditionalItem.h"

class GanttChartFrame;
class kivDiagramm;
class kivObject;
class kivTiming;
namespace platform::gfx {
class Context;
}

class kivGanttCacheAdditionalSection {
public:
    using ItemList = std::vector<std::shared_ptr<kivGanttCacheAdditionalItem>>;

    // Starts empty (the placeholders a first reload would remove are never shown).
    explicit kivGanttCacheAdditionalSection(GanttChartFrame* cache);
    virtual ~kivGanttCacheAdditionalSection() = default;

    // What a section shows (`sectionType`).
    static constexpr int32_t kWorkResources = 0;
    static constexpr int32_t kMaterialResources = 1;
    static constexpr int32_t kLocations = 2;
    virtual int32_t sectionType() const = 0;
    GanttChartFrame* ganttCache() const { return ganttCache_; }
    const std::string& name() const { return name_; }
    const ItemList& items() const { return items_; }

    void clear();
    void loadDiagram(const std::shared_ptr<kivDiagramm>& d) { loadDiagram(d, false); }
    // The walk over the diagram tree, then each item finished once. Base: nothing.
    virtual void loadDiagram(const std::shared_ptr<kivDiagramm>& d, bool hide);
    bool isVisible() const { return !items_.empty(); }
    // 0 without items, else the heading's 45 points and the items' heights.
    double height() const;
    void setStartPage(int64_t page) { startPage_ = page; }
    void setStartPosition(double y) { startPosition_ = y; }
    // Computes the section's own page span from its start.
    void layout();
    int64_t startPage() const { return startPage_; }
    double startPosition() const { return startPosition_; }
    int64_t endPage() const { return endPage_; }
    double endPosition() const { return endPosition_; }
    void drawNames(platform::gfx::Context& ctx, int64_t page) { drawNames(ctx, page, -1e300, 1e300); }
    void drawGraph(platform::gfx::Context& ctx, int64_t page) { drawGraph(ctx, page, -1e300, 1e300); }
    // Only the items that reach into the band from `bandTop` to `bandBottom` (y of the page's
    // rows area): what a pane needs for the part of it that is redrawn.
    void drawNames(platform::gfx::Context& ctx, int64_t page, double bandTop, double bandBottom);
    void drawGraph(platform::gfx::Context& ctx, int64_t page, double bandTop, double bandBottom);

protected:
    void setName(const std::string& n) { name_ = n; }
    // The item of a record (by identity), made by `make` and appended when there is none yet.
    template <class Item, class Record, class Make>
    std::shared_ptr<Item> itemForRecord(const std::shared_ptr<Record>& record, Make make) {
        auto found = itemIndex_.find(record.get());
        if (found != itemIndex_.end()) return std::static_pointer_cast<Item>(found->second);
        auto item = make(record);
        itemIndex_.emplace(record.get(), item);
        items_.push_back(item);
        return item;
    }
    // Walks the tree under d as every section does and hands each object to be counted to
    // `collectObject`; logistics processes too unless `skipsLogistics`.
    void walkDiagram(const std::shared_ptr<kivDiagramm>& d, bool hide);
    virtual void collectObject(const std::shared_ptr<kivObject>& obj) = 0;
    virtual bool skipsLogistics() const { return false; }
    // Calls setupItem on every item.
    void setupItems();

    // One timing as the sections count it: its start and its end, estimated from the object's
    // best interval when it has none (none when that is unknown).
    struct CountedRun {
        double start = 0;
        std::optional<double> end;
    };
    // The best interval is asked once per `interval` holder and reused; unset is NaN.
    static std::optional<CountedRun> countedRun(kivObject& obj, const kivTiming& t, double& interval);

private:
    // Runs the placement of layout step 5 from the section's start; `visit` gets each item
    // with its page and top and answers NO to stop.
    template <class Visit>
    void placeItems(double usable, Visit visit) const;

    GanttChartFrame* ganttCache_;
    std::string name_;
    ItemList items_;
    std::unordered_map<const void*, std::shared_ptr<kivGanttCacheAdditionalItem>> itemIndex_;
    int64_t startPage_ = 0, endPage_ = 0;
    double startPosition_ = 0, endPosition_ = 0;
};
