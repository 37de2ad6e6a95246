#pragma once
// The Gantt model of one diagram: its rows (one per object and execution context, the rows of
// an expanded drill-down nested under their parent's row), the time span their timings cover,
// the time scale fitted to it, and the load sections that follow the rows. To its sections it
// is the frame they draw in (GanttChartFrame).
//
// Invariants:
// - After every `reloadObjects:` the rows, the timing range and the scale describe the diagram
//   as it stands; between reloads only a row's `isExpanded` and `obj` change.
// - Times are seconds since 1970; `GanttUnsetTime` (compared exactly) marks an unset one.
// - Expansion lives in the object and timing records, never here, so every cache of a diagram
//   (the screen's and the PDF maker's) shows the same drill-downs.
// - Row records are reused across reloads through the reuse list. Look-ups by object go
//   through an index of the rows by object identity, rebuilt on first use after the rows
//   changed, so the arrows of a whole chart cost time in proportion to its rows.
// - Horizontal positions come only from `datePosition`; row i has its top at i × 30.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Vocabulary.h"
#include "gantt/GanttChartFrame.h"
#include "gantt/kivGanttCacheItem.h"
#include "platform/foundation/geometry/Geometry.h"
#include "platform/foundation/time/Calendar.h"
#include "platform/foundation/time/DateFormatter.h"

class kivDiagramm;
class kivLink;
class kivObject;
class kivGanttCacheAdditionalSection;
namespace platform::gfx {
class Context;
}

// The unset time of the Gantt model.
inline constexpr double GanttUnsetTime = -7777777777777777.0;

// Which timings of a row are drawn, each as a GanttBarMode.
// (The record the chart's drawing reads; named without the leading underscore of the
// original, which C++ reserves.)
struct kivGanttTimingModeSet {
    int32_t realMode = 0;
    int32_t planMode = 0;
};

// How a row's plan or real timing is drawn.
enum GanttBarMode : int32_t {
    GanttBarHidden = 0,  // not drawn
    GanttBarShown = 1,   // drawn mid-row (with both shown, the real bar stands for both)
    GanttBarSplit = 2,   // both drawn and differing: plan in the upper, real in the lower half
};

class kivGanttCache final : public GanttChartFrame {
public:
    using ItemList = std::vector<std::shared_ptr<kivGanttCacheItem>>;
    using SectionList = std::vector<std::shared_ptr<kivGanttCacheAdditionalSection>>;

    // ---- rows (gantt/kivGanttCache.cpp) ----
    kivGanttCache();
    ~kivGanttCache();
    kivGanttCache(const kivGanttCache&) = delete;
    kivGanttCache& operator=(const kivGanttCache&) = delete;

    const std::shared_ptr<kivDiagramm>& diagramm() const { return diagramm_; }
    // Stores the diagram and reloads everything.
    void setDiagramm(const std::shared_ptr<kivDiagramm>& d);
    // Page that names and graph must fit; a height of 0 is one unpaginated page.
    const platform::Size& pageSize() const override { return pageSize_; }
    void setPageSize(const platform::Size& s) { pageSize_ = s; }
    bool isPortrait() const { return isPortrait_; }
    void setIsPortrait(bool v) { isPortrait_ = v; }
    bool isRealTimingOn() const override { return isRealTimingOn_; }
    void setIsRealTimingOn(bool v) { isRealTimingOn_ = v; }
    bool isPlanTimingOn() const override { return isPlanTimingOn_; }
    void setIsPlanTimingOn(bool v) { isPlanTimingOn_ = v; }
    const ItemList& ganttItems() const { return ganttItems_; }
    const ItemList& ganttItemsCache() const { return ganttItemsCache_; }
    const SectionList& ganttSections() const { return ganttSections_; }
    double startOfTiming() const { return startOfTiming_; }
    double endOfTiming() const { return endOfTiming_; }
    // The indent given to rows while they are added.
    int64_t indentLevel() const { return indentLevel_; }
    void setIndentLevel(int64_t v) { indentLevel_ = v; }

    void reloadObjects() { reloadObjects(true); }
    // Rebuilds rows and scale, then reloads the sections (YES) or lays them out again (NO).
    void reloadObjects(bool reloadSectionsToo);
    // Empties the rows into the reuse list and unsets the timing range.
    void clear();
    // Appends one row at the current indent and widens the timing range by its timings.
    std::shared_ptr<kivGanttCacheItem> addObject(const std::shared_ptr<kivObject>& obj, const OptString& context,
                                                 bool cycle);
    // Show or hide a row's drill-down rows; the choice is stored in the object and its timings.
    void expand(const std::shared_ptr<kivGanttCacheItem>& item);
    void collapse(const std::shared_ptr<kivGanttCacheItem>& item);
    void switchDrillDown(const std::shared_ptr<kivGanttCacheItem>& item);
    // The class-wide timing mode for editing the row's timing.
    void setItemTimingMode(const std::shared_ptr<kivGanttCacheItem>& item);

    std::shared_ptr<kivGanttCacheItem> itemOfObject(const std::shared_ptr<kivObject>& obj) const;
    // All rows of the object, in row order; none (not an empty list) without any.
    std::optional<ItemList> itemsOfObject(const std::shared_ptr<kivObject>& obj) const;
    std::shared_ptr<kivGanttCacheItem> itemOfObject(const std::shared_ptr<kivObject>& obj,
                                                    const OptString& context) const;
    // Replaces the object of the old object's first row (after a type change).
    void transformObject(const std::shared_ptr<kivObject>& oldObject, const std::shared_ptr<kivObject>& newObject);
    // Row index, −1 when the object has no such row.
    int64_t positionOfObject(const std::shared_ptr<kivObject>& obj) const;
    int64_t positionOfObject(const std::shared_ptr<kivObject>& obj, const OptString& context) const;
    // Index within the page, or −1 (no row), −2 (an earlier page), −3 (a later page, or a page
    // past the row pages).
    int64_t positionOfObject(const std::shared_ptr<kivObject>& obj, int64_t page) const;
    int64_t positionOfObject(const std::shared_ptr<kivObject>& obj, int64_t page, const OptString& context) const;
    double topOfItem(const std::shared_ptr<kivGanttCacheItem>& item) const;
    // The row's top on the page (position × 30), or the negative code unchanged.
    double topOfObject(const std::shared_ptr<kivObject>& obj, int64_t page) const;
    double topOfObject(const std::shared_ptr<kivObject>& obj, int64_t page, const OptString& context) const;
    // The row under y of the rows area; a y between −30 and 0 gives the first row.
    std::shared_ptr<kivGanttCacheItem> itemForY(double y) const;
    double ganttHeaderHeight() const override { return 30; }
    // Rows × 30 plus the heights of the three sections.
    double ganttHeight() const;
    // Header + 24 + the chart's height, but at most a set page height.
    double ganttDiagHeight() const override;
    platform::Rect itemNamesRect(const std::shared_ptr<kivGanttCacheItem>& item) const;
    platform::Rect itemGraphRect(const std::shared_ptr<kivGanttCacheItem>& item) const;
    platform::Rect itemListOrderRect(const std::shared_ptr<kivGanttCacheItem>& item) const;

    // ---- time scale (gantt/kivGanttCache_scale.cpp) ----
    double startOfScale() const override { return startOfScale_; }
    double endOfScale() const override { return endOfScale_; }
    int32_t scaleUnits() const { return scaleUnits_; }
    double scaleWidth() const override { return scaleWidth_; }
    void setScaleWidth(double v) { scaleWidth_ = v; }
    double scaleUnitWidth() const { return scaleUnitWidth_; }
    int64_t dateUnitsInUnit() const { return dateUnitsInUnit_; }
    platform::Calendar& gregorian() { return gregorian_; }
    const std::unordered_set<double>& skipDates() const { return skipDates_; }
    void clearSkipDates() { skipDates_.clear(); }
    // Fits unit, unit width, start and end to the timing range.
    void setupScale();
    // x of a date in the graph and scale panes.
    double datePosition(double date) const override;
    // One column step of the current unit.
    platform::DateComponents addComponents() const;
    std::string dateToString(double date);
    // The label of a date, none when there is no date or it was labelled in this drawing.
    std::optional<std::string> dateString(const OptDate& date);
    // The scale band above the graph.
    void drawScale(platform::gfx::Context& ctx);
    // Weekend shading, column grid and the today line behind the bars.
    void drawGraphScale(platform::gfx::Context& ctx, int64_t page, double height);

    // ---- pages and graph (gantt/kivGanttCache_pages.cpp) ----
    // Rows per page, and the number of row pages.
    int64_t onPage() const;
    int64_t totalObjectPages() const;
    int64_t totalPages() const;
    // Clears and reloads the sections, then lays them out; chains them after the rows.
    void reloadSections();
    void layoutSections();
    // Width of the names column and of what is left for the graph.
    double namesWidth() const override;
    double fieldWidth() const { return pageSize_.width - namesWidth(); }
    // The graph of a page: grid, then every row's link arrows, then the page's bars and labels.
    void drawGraph(platform::gfx::Context& ctx, int64_t page) { drawGraph(ctx, page, -1e300, 1e300); }
    void drawGraph(platform::gfx::Context& ctx) { drawGraph(ctx, 0); }
    // Only the rows and arrows near the band from `bandTop` to `bandBottom` (y of the rows
    // area): what a pane needs for the part of it that is redrawn.
    void drawGraph(platform::gfx::Context& ctx, int64_t page, double bandTop, double bandBottom);
    // Sorts every row's arrows by the row pages they reach, for drawing whole pages one after
    // another (the PDF): drawGraph of a whole page then walks that page's arrows instead of
    // every row's links. Dropped when the rows change; unused after a change of page size.
    void indexArrowsByPage();
    // The header box and the names column of a page (gantt/kivGanttCache_names.cpp).
    void drawHeader(platform::gfx::Context& ctx, int64_t page);
    void drawHeader(platform::gfx::Context& ctx) { drawHeader(ctx, 0); }
    void drawNames(platform::gfx::Context& ctx, int64_t page) { drawNames(ctx, page, -1e300, 1e300); }
    void drawNames(platform::gfx::Context& ctx) { drawNames(ctx, 0); }
    void drawNames(platform::gfx::Context& ctx, int64_t page, double bandTop, double bandBottom);
    // The whole chart as PDF pages of the current paper size; none without a diagram.
    std::optional<std::vector<uint8_t>> makePDFDataLandscape(bool landscape, bool addBlankPage);
    // A page of the PDF on a print cache, scaled from the cache's page to the paper.
    void drawPrintPage(platform::gfx::Context& ctx, int64_t page);
    // The cache the PDF is drawn from: this one's diagram and timing switches on a page 1.5
    // times the paper, its scale filling what the names column leaves.
    std::unique_ptr<kivGanttCache> makePrintCache(platform::Size paper, bool landscape) const;

private:
    // Index of the row, −1 when it is not one of the rows.
    int64_t indexOfItem(const std::shared_ptr<kivGanttCacheItem>& item) const;
    // The row indexes of an object, ascending; null when it has no row.
    const std::vector<int64_t>* rowsOf(const kivObject* obj) const;
    // Position of a row index on a page, as positionOfObject:page: answers it.
    int64_t positionOnPage(int64_t index, int64_t page) const;
    // Calls f(row index, row, link) for each link from each row's object that has timings, in
    // the order the graph draws their arrows.
    template <class F>
    void forEachRowLink(F&& f) const;
    // The rows' height on the last row page, or the rows area height on the others.
    double contentHeightOnPage(int64_t page) const;
    // The unit boundary at or before t, and t moved by n columns.
    double roundDownToUnit(double t) const;
    double stepColumns(double t, int64_t n) const;
    // Length of the unit in seconds, as the unit choice and the margins count it.
    double unitLength() const;

    std::shared_ptr<kivDiagramm> diagramm_;
    platform::Size pageSize_{480, 0};
    bool isPortrait_ = true;
    ItemList ganttItems_, ganttItemsCache_;
    SectionList ganttSections_;
    bool isRealTimingOn_ = true, isPlanTimingOn_ = true;
    double startOfTiming_ = GanttUnsetTime, endOfTiming_ = GanttUnsetTime;
    int64_t indentLevel_ = 0;
    // Row indexes by object; valid while rowIndexValid_.
    mutable std::unordered_map<const kivObject*, std::vector<int64_t>> rowIndex_;
    mutable bool rowIndexValid_ = false;
    // The arrows by row page (indexArrowsByPage): every row link once, in drawing order, and
    // per page the indexes of those whose arrows reach it, for `arrowsPerPage_` rows a page.
    struct RowLink {
        size_t row;
        std::shared_ptr<kivLink> link;
    };
    std::vector<RowLink> rowLinks_;
    std::vector<std::vector<uint32_t>> arrowsByPage_;
    int64_t arrowsPerPage_ = -1;  // −1: no index

    double startOfScale_ = GanttUnsetTime, endOfScale_ = GanttUnsetTime;
    int32_t scaleUnits_ = GanttScaleDay;
    double scaleWidth_ = 614;
    double scaleUnitWidth_ = 0;
    int64_t dateUnitsInUnit_ = 0;
    platform::Calendar gregorian_ = platform::Calendar::current();
    platform::DateFormatter dateFormatter_;
    std::unordered_set<double> skipDates_;
};
