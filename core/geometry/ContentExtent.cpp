#include "core/geometry/ContentExtent.h"

namespace {

// An ordinary object's margin in the fitted size.
constexpr double kContentExtentMargin = 40;

}  // namespace

ContentExtent::Edges ContentExtent::objectEdges(const platform::Rect& rect) {
    const platform::Rect r = rect.inset(-kContentExtentMargin, -kContentExtentMargin);
    return {static_cast<float>(r.x + r.width), static_cast<float>(r.y + r.height)};
}

ContentExtent::Edges ContentExtent::rectEdges(const platform::Rect& bounds) {
    return {static_cast<float>(bounds.x + bounds.width), static_cast<float>(bounds.y + bounds.height)};
}

void ContentExtent::count(std::map<float, uint32_t>& edges, float v) {
    if (v > 0) ++edges[v];
}

void ContentExtent::uncount(std::map<float, uint32_t>& edges, float v) {
    if (!(v > 0)) return;
    auto it = edges.find(v);
    if (it != edges.end() && --it->second == 0) edges.erase(it);
}

void ContentExtent::put(const void* item, Edges edges) {
    auto [it, added] = items_.try_emplace(item, edges);
    if (!added) {
        uncount(rights_, it->second.right);
        uncount(bottoms_, it->second.bottom);
        it->second = edges;
    }
    count(rights_, edges.right);
    count(bottoms_, edges.bottom);
}

void ContentExtent::update(const void* item, Edges edges) {
    if (items_.count(item)) put(item, edges);
}

void ContentExtent::movedObject(const kivObject* obj, const platform::Rect& rect) { update(obj, objectEdges(rect)); }

void ContentExtent::movedLink(const kivLink* link, const platform::Rect& bounds) { update(link, rectEdges(bounds)); }

void ContentExtent::putObject(const kivObject* obj, const platform::Rect& rect) { put(obj, objectEdges(rect)); }

void ContentExtent::putLink(const kivLink* link, const platform::Rect& bounds) { put(link, rectEdges(bounds)); }

void ContentExtent::erase(const void* item) {
    auto it = items_.find(item);
    if (it == items_.end()) return;
    uncount(rights_, it->second.right);
    uncount(bottoms_, it->second.bottom);
    items_.erase(it);
}

ContentExtent::Edges ContentExtent::reach() const {
    return {rights_.empty() ? 0.0f : rights_.rbegin()->first, bottoms_.empty() ? 0.0f : bottoms_.rbegin()->first};
}
