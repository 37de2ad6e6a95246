/*
 * Lists objects under every grid cell their margin-widened rectangles touch, within a session
 * found by diagram. Sessions on one thread form a stack linked through outer_, so they must end in
 * reverse order of creation. Rectangles are copied at construction.
 */
#include "canvas/PlacementGrid.h"

#include <cmath>

#include "core/kivDiagramm.h"

namespace {

// The innermost running session; the main thread owns placement.
thread_local PlacementSession* current = nullptr;

}  // namespace

PlacementGrid::PlacementGrid(const std::vector<std::shared_ptr<kivObject>>& objects, double margin) {
    entries_.reserve(objects.size());
    for (const auto& o : objects) {
        if (!o || o->kivType() == ObjectTypeGroup) continue;
        const platform::Rect& r = o->rect();
        entries_.push_back(Entry{o.get(), {r.x - margin, r.y - margin, r.width + 2 * margin, r.height + 2 * margin}});
    }
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        const platform::Rect& t = entries_[i].taken;
        // Both ends are inclusive, so an entry spanning several cells is listed in each.
        for (int64_t cx = cellOf(t.minX()); cx <= cellOf(t.maxX()); ++cx)
            for (int64_t cy = cellOf(t.minY()); cy <= cellOf(t.maxY()); ++cy) cells_[key(cx, cy)].push_back(i);
    }
}

// Floor keeps negative coordinates apart: half a cell left of zero gives -1, where a plain cast
// would give 0.
int64_t PlacementGrid::cellOf(double v) { return static_cast<int64_t>(std::floor(v / kCell)); }

PlacementSession::PlacementSession(kivDiagramm& diagram)
    : diagram_(diagram), outer_(current), grid_(diagram.kivObjects(), kPlacementObjectMargin) {
    current = this;
}

PlacementSession::~PlacementSession() { current = outer_; }

PlacementSession* PlacementSession::of(const kivDiagramm* diagram) {
    for (PlacementSession* s = current; s != nullptr; s = s->outer_)
        if (&s->diagram_ == diagram) return s;
    return nullptr;
}

bool PlacementSession::skips(const std::vector<std::shared_ptr<kivObject>>* skipSet, const kivObject* object) {
    if (skipSet == nullptr) return false;
    // The set is rebuilt only when the list's address changes, so its contents must stay fixed
    // between calls.
    if (skipSet != skipList_) {
        skipList_ = skipSet;
        skipSet_.clear();
        for (const auto& o : *skipSet) skipSet_.insert(o.get());
    }
    return skipSet_.count(object) != 0;
}
