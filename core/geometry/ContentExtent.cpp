/*
 * Keeps the farthest right and bottom edges of a changing set of rectangles without searching them
 * at every change. A change first checks whether the old edges may have been the farthest, which
 * marks the maximum stale, then raises the maximum with the new ones. While it is stale, changes
 * touch only the entries, until reach() scans them and clears the mark.
 */
#include "core/geometry/ContentExtent.h"

#include <algorithm>

namespace {

// An ordinary object's margin in the fitted size.
constexpr double kContentExtentMargin = 40;

}  // namespace

ContentExtent::Edges ContentExtent::objectEdges(const platform::Rect& rect) {
    // The negative inset grows the rect on every side: x 100 and width 50 become x 60 and width
    // 130, so the right edge is 190.
    const platform::Rect r = rect.inset(-kContentExtentMargin, -kContentExtentMargin);
    return {static_cast<float>(r.x + r.width), static_cast<float>(r.y + r.height)};
}

ContentExtent::Edges ContentExtent::rectEdges(const platform::Rect& bounds) {
    return {static_cast<float>(bounds.x + bounds.width), static_cast<float>(bounds.y + bounds.height)};
}

void ContentExtent::fallsBack(Edges was, const Edges* now) {
    if (stale_) return;
    // A farthest edge that does not reach as far any more (a NaN never does).
    const bool right = was.right > 0 && was.right >= reach_.right && !(now && now->right >= was.right);
    // With the reach at 500, an entry going from 500 to 450 marks it stale, even if another entry
    // also ends at 500; one going to 520 does not, as reaches() then raises the maximum.
    const bool bottom = was.bottom > 0 && was.bottom >= reach_.bottom && !(now && now->bottom >= was.bottom);
    stale_ = right || bottom;
}

void ContentExtent::reaches(Edges e) {
    if (stale_) return;
    if (e.right > reach_.right) reach_.right = e.right;
    if (e.bottom > reach_.bottom) reach_.bottom = e.bottom;
}

void ContentExtent::replace(Edges& kept, Edges now) {
    // The old edges must be compared before they are overwritten.
    fallsBack(kept, &now);
    kept = now;
    reaches(now);
}

void ContentExtent::put(const void* item, Edges edges) {
    auto [it, added] = items_.try_emplace(item, edges);
    if (added) {
        reaches(edges);
    } else {
        replace(it->second, edges);
    }
}

void ContentExtent::update(const void* item, Edges edges) {
    auto it = items_.find(item);
    if (it != items_.end()) replace(it->second, edges);
}

void ContentExtent::movedObject(const kivObject* obj, const platform::Rect& rect) { update(obj, objectEdges(rect)); }

void ContentExtent::movedLink(const kivLink* link, const platform::Rect& bounds) { update(link, rectEdges(bounds)); }

void ContentExtent::putObject(const kivObject* obj, const platform::Rect& rect) { put(obj, objectEdges(rect)); }

void ContentExtent::putLink(const kivLink* link, const platform::Rect& bounds) { put(link, rectEdges(bounds)); }

void ContentExtent::erase(const void* item) {
    auto it = items_.find(item);
    if (it == items_.end()) return;
    // With no new edges to make up for it, an entry that was the farthest makes the maximum stale.
    fallsBack(it->second, nullptr);
    items_.erase(it);
}

ContentExtent::Edges ContentExtent::reach() const {
    // This const method writes the cached maximum, so calls from several threads would need a lock
    // outside.
    if (stale_) {
        reach_ = {0, 0};
        items_.forEach([&](const void*, const Edges& e) {
            if (e.right > reach_.right) reach_.right = e.right;
            if (e.bottom > reach_.bottom) reach_.bottom = e.bottom;
        });
        stale_ = false;
    }
    return reach_;
}
