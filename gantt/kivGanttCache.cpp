// The rows of the Gantt chart: reload, reuse of row records, look-ups, expansion and the
// rows' geometry. The diagram and its objects add the rows (gantt/GanttRows.cpp);
// this file keeps them and the timing range they cover.
#include "gantt/GanttRows.h"
#include "gantt/kivGanttCache.h"

#include <cmath>

#include "core/kivDiagramm.h"
#include "core/kivObject.h"
#include "execution/kivTiming.h"
#include "gantt/kivGanttCacheSection.h"

namespace {

// The name cells draw their icons 22 high from 4 below the row's top, ending at 26, so a smaller
// row height needs those offsets changed with it.
constexpr double kGanttRowHeight = 30;
constexpr size_t kGanttRowRoom = 20;

}  // namespace

kivGanttCache::kivGanttCache() {
    ganttItems_.reserve(kGanttRowRoom);
    ganttItemsCache_.reserve(kGanttRowRoom);
    // Each section gets a raw pointer back to this cache, so none may be used after the cache is
    // gone.
    ganttSections_.push_back(std::make_shared<kivGanttCacheWRSection>(this));
    ganttSections_.push_back(std::make_shared<kivGanttCacheMRSection>(this));
    ganttSections_.push_back(std::make_shared<kivGanttCacheLocationSection>(this));
}

kivGanttCache::~kivGanttCache() = default;

void kivGanttCache::setDiagramm(const std::shared_ptr<kivDiagramm>& d) {
    // A null diagram is allowed: the reload still clears the old rows and then adds none.
    diagramm_ = d;
    reloadObjects();
}

// The order matters. The indent restarts at 0 because addObject stamps it on each row, clear()
// empties the timing range, adding the rows widens it again, and only then is the scale set up,
// followed by the sections.
void kivGanttCache::reloadObjects(bool reloadSectionsToo) {
    indentLevel_ = 0;
    clear();
    if (diagramm_) ganttAddTo(*diagramm_, *this);
    setupScale();
    if (reloadSectionsToo) {
        reloadSections();
    } else {
        layoutSections();
    }
}

// Row records go to a pool that addObject draws from. Their object is dropped so that the pool
// keeps none alive. An item held across a reload may therefore have no object or stand for another
// row, and should be looked up again.
void kivGanttCache::clear() {
    for (const auto& item : ganttItems_) {
        item->setObj(nullptr);
        ganttItemsCache_.push_back(item);
    }
    ganttItems_.clear();
    rowIndexValid_ = false;
    arrowsPerPage_ = -1;
    startOfTiming_ = GanttUnsetTime;
    endOfTiming_ = GanttUnsetTime;
}

// Appends a row at the current indent and widens the timing range by its timings. A pooled record
// keeps its old values until they are overwritten here. The expanded flag is not among them:
// addObjectRows sets it for objects with a drill-down.
std::shared_ptr<kivGanttCacheItem> kivGanttCache::addObject(const std::shared_ptr<kivObject>& obj,
                                                            const OptString& context, bool cycle) {
    std::shared_ptr<kivGanttCacheItem> item;
    if (ganttItemsCache_.empty()) {
        item = std::make_shared<kivGanttCacheItem>();
    } else {
        item = ganttItemsCache_.back();
        ganttItemsCache_.pop_back();
    }
    item->setObj(obj);
    item->setContext(context);
    item->setIsCycle(cycle);
    item->setIndentLevel(indentLevel_);
    if (obj) {
        // Both modes count, even one that is not shown. With a plan from 100 whose end is unknown
        // and a real run from 90 to 150, the plan sets the range to 100–100 and the real run
        // widens it to 90–150.
        for (int32_t mode : {kivTiming::kPlan, kivTiming::kReal}) {
            auto t = obj->timingFor(context, mode);
            if (!t || !t->start()) continue;
            const double s = *t->start();
            const OptDate end = ganttEndDate(*obj, mode, context);
            // A bar with no known end covers just its start.
            const double e = end ? *end : s;
            if (startOfTiming_ == GanttUnsetTime || startOfTiming_ > s) startOfTiming_ = s;
            if (e != 0 && (endOfTiming_ == GanttUnsetTime || endOfTiming_ < e)) endOfTiming_ = e;
        }
    }
    // A valid index is extended rather than rebuilt. This must come before the push_back, while
    // the list's size is still the new row's position.
    if (rowIndexValid_) rowIndex_[obj.get()].push_back(static_cast<int64_t>(ganttItems_.size()));
    arrowsPerPage_ = -1;
    ganttItems_.push_back(item);
    return item;
}

// ---- expansion ----

namespace {

// The flag goes to the object and to both timings, because addObjectRows reads whichever of them
// decides for the timings shown. The reload comes last: it clears the item's object, so nothing
// after it may use obj.
void setGanttExpansion(kivGanttCache& cache, const std::shared_ptr<kivGanttCacheItem>& item, bool expanded) {
    const auto& obj = item->obj();
    item->setIsExpanded(expanded);
    obj->setIsExpandedInGantt(expanded);
    obj->setIsNeedSave(true);
    for (int32_t mode : {kivTiming::kReal, kivTiming::kPlan}) {
        if (auto t = obj->timingFor(item->context(), mode)) t->setIsExpandedInGantt(expanded);
    }
    // Only a folder's expansion changes what the load sections hold.
    cache.reloadObjects(obj->kivType() == ObjectTypeFolder);
}

}  // namespace

void kivGanttCache::expand(const std::shared_ptr<kivGanttCacheItem>& item) {
    // An item already expanded returns early, which spares a save mark and a full reload.
    if (!item || !item->obj() || !item->obj()->haveDrillDown() || item->isExpanded()) return;
    setGanttExpansion(*this, item, true);
}

void kivGanttCache::collapse(const std::shared_ptr<kivGanttCacheItem>& item) {
    if (!item || !item->obj() || !item->obj()->haveDrillDown() || !item->isExpanded()) return;
    setGanttExpansion(*this, item, false);
}

void kivGanttCache::switchDrillDown(const std::shared_ptr<kivGanttCacheItem>& item) {
    if (!item || !item->obj() || !item->obj()->haveDrillDown()) return;
    if (item->isExpanded()) {
        collapse(item);
    } else {
        expand(item);
    }
}

// Sets the mode shared by all objects to match what is shown. When both timings are shown, the
// item's object decides: real if it has a current real timing, else plan. Without an item the mode
// then stays as it was.
void kivGanttCache::setItemTimingMode(const std::shared_ptr<kivGanttCacheItem>& item) {
    if (!isRealTimingOn_) {
        kivObject::setTimingMode(kivTiming::kPlan);
    } else if (!isPlanTimingOn_) {
        kivObject::setTimingMode(kivTiming::kReal);
    } else if (item && item->obj()) {
        kivObject::setTimingMode(item->obj()->realTiming() ? kivTiming::kReal : kivTiming::kPlan);
    }
}

// ---- look-ups ----

const std::vector<int64_t>* kivGanttCache::rowsOf(const kivObject* obj) const {
    // The index from object to its rows is built on the first look-up after a change. Positions
    // are added in ascending order, so the front one is the object's topmost row. The returned
    // pointer must not be kept across a change of rows.
    if (!rowIndexValid_) {
        rowIndex_.clear();
        for (size_t i = 0; i < ganttItems_.size(); ++i)
            rowIndex_[ganttItems_[i]->obj().get()].push_back(static_cast<int64_t>(i));
        rowIndexValid_ = true;
    }
    auto found = rowIndex_.find(obj);
    return found == rowIndex_.end() ? nullptr : &found->second;
}

std::shared_ptr<kivGanttCacheItem> kivGanttCache::itemOfObject(const std::shared_ptr<kivObject>& obj) const {
    const int64_t i = positionOfObject(obj);
    return i < 0 ? nullptr : ganttItems_[static_cast<size_t>(i)];
}

// Gives no value, rather than an empty list, for an object without rows.
std::optional<kivGanttCache::ItemList> kivGanttCache::itemsOfObject(const std::shared_ptr<kivObject>& obj) const {
    const auto* rows = rowsOf(obj.get());
    if (!rows) return std::nullopt;
    ItemList out;
    for (int64_t i : *rows) out.push_back(ganttItems_[static_cast<size_t>(i)]);
    return out;
}

std::shared_ptr<kivGanttCacheItem> kivGanttCache::itemOfObject(const std::shared_ptr<kivObject>& obj,
                                                               const OptString& context) const {
    const int64_t i = positionOfObject(obj, context);
    return i < 0 ? nullptr : ganttItems_[static_cast<size_t>(i)];
}

void kivGanttCache::transformObject(const std::shared_ptr<kivObject>& oldObject,
                                    const std::shared_ptr<kivObject>& newObject) {
    if (auto item = itemOfObject(oldObject)) {
        item->setObj(newObject);
        // The index is keyed by object pointer, so it would still find the row under the old
        // object.
        rowIndexValid_ = false;
        arrowsPerPage_ = -1;
    }
}

int64_t kivGanttCache::indexOfItem(const std::shared_ptr<kivGanttCacheItem>& item) const {
    if (!item) return -1;
    // The search covers just the rows of the item's object, not the whole chart.
    if (const auto* rows = rowsOf(item->obj().get())) {
        for (int64_t i : *rows) {
            if (ganttItems_[static_cast<size_t>(i)] == item) return i;
        }
    }
    return -1;
}

int64_t kivGanttCache::positionOfObject(const std::shared_ptr<kivObject>& obj) const {
    const auto* rows = rowsOf(obj.get());
    return rows ? rows->front() : -1;
}

int64_t kivGanttCache::positionOfObject(const std::shared_ptr<kivObject>& obj, const OptString& context) const {
    if (const auto* rows = rowsOf(obj.get())) {
        for (int64_t i : *rows) {
            // An object can have one row per context, so the context picks among them; the first
            // equal one wins.
            if (kivTiming::isContextEqual(ganttItems_[static_cast<size_t>(i)]->context(), context)) return i;
        }
    }
    return -1;
}

// Turns a chart row into a row on the page, or a negative code: −1 for no row, −2 for a row on an
// earlier page, −3 for one on a later page or when the page is past the last. With 10 rows a page,
// row 23 is 3 on page 2 and −3 on page 1.
int64_t kivGanttCache::positionOnPage(int64_t index, int64_t page) const {
    if (index == -1) return -1;
    if (page >= totalObjectPages()) return -3;
    const int64_t perPage = onPage();
    // With 0 rows a page, every row counts as lying on page 0.
    const int64_t itemPage = perPage == 0 ? 0 : index / perPage;
    if (itemPage < page) return -2;
    if (itemPage > page) return -3;
    return index - page * perPage;
}

int64_t kivGanttCache::positionOfObject(const std::shared_ptr<kivObject>& obj, int64_t page) const {
    return positionOnPage(positionOfObject(obj), page);
}

int64_t kivGanttCache::positionOfObject(const std::shared_ptr<kivObject>& obj, int64_t page,
                                        const OptString& context) const {
    return positionOnPage(positionOfObject(obj, context), page);
}

// Measured on the whole chart, not on a page. An item without a row gives −30.
double kivGanttCache::topOfItem(const std::shared_ptr<kivGanttCacheItem>& item) const {
    return static_cast<double>(indexOfItem(item)) * kGanttRowHeight;
}

double kivGanttCache::topOfObject(const std::shared_ptr<kivObject>& obj, int64_t page) const {
    const int64_t p = positionOfObject(obj, page);
    // Negative codes pass through unscaled, so a caller can still tell −1, −2 and −3 apart.
    return p < 0 ? static_cast<double>(p) : static_cast<double>(p) * kGanttRowHeight;
}

double kivGanttCache::topOfObject(const std::shared_ptr<kivObject>& obj, int64_t page, const OptString& context) const {
    const int64_t p = positionOfObject(obj, page, context);
    return p < 0 ? static_cast<double>(p) : static_cast<double>(p) * kGanttRowHeight;
}

std::shared_ptr<kivGanttCacheItem> kivGanttCache::itemForY(double y) const {
    const double index = std::trunc(y / kGanttRowHeight);
    // The negated test also rejects NaN, and the upper bound is checked before the cast. With 3
    // rows, y 65 gives row 2 and y 90 gives none.
    if (!(index >= 0) || index >= static_cast<double>(ganttItems_.size())) return nullptr;
    return ganttItems_[static_cast<size_t>(index)];
}

// ---- geometry ----

double kivGanttCache::ganttHeight() const {
    // The load sections add their heights to that of the rows.
    double h = static_cast<double>(ganttItems_.size()) * kGanttRowHeight;
    for (const auto& s : ganttSections_) h += s->height();
    return h;
}

double kivGanttCache::ganttDiagHeight() const {
    const double h = ganttHeaderHeight() + 24 + ganttHeight();
    // With a header of 40 and 10 rows but no section height, h is 364; a page height of 300 gives
    // 300, and 0 leaves 364.
    return pageSize_.height != 0 && pageSize_.height < h ? pageSize_.height : h;
}

platform::Rect kivGanttCache::itemNamesRect(const std::shared_ptr<kivGanttCacheItem>& item) const {
    // The width gives back the left inset of 12, so the right edge stays at the names column's
    // width.
    return {12, topOfItem(item), namesWidth() - 12, kGanttRowHeight};
}

platform::Rect kivGanttCache::itemGraphRect(const std::shared_ptr<kivGanttCacheItem>& item) const {
    return {0, topOfItem(item), scaleWidth_ - 12, kGanttRowHeight};
}

platform::Rect kivGanttCache::itemListOrderRect(const std::shared_ptr<kivGanttCacheItem>& item) const {
    const double indent = item ? static_cast<double>(item->indentLevel()) : 0;
    // Follows the Gantt mark of the name cell, drawn 22 wide at indent + 48, with 4 to spare on
    // either side. At indent level 2 it spans 74 to 104, around the mark at 78 to 100.
    return {indent * 15 + 44, topOfItem(item), 30, kGanttRowHeight};
}
