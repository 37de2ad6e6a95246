#include "core/geometry/ContentExtent.h"

#include <algorithm>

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

void ContentExtent::countAll(std::map<float, uint32_t>& edges, std::vector<float>& values) {
    std::sort(values.begin(), values.end());
    for (std::size_t i = 0; i < values.size();) {
        std::size_t j = i;
        while (j < values.size() && values[j] == values[i]) ++j;
        edges.emplace_hint(edges.end(), values[i], static_cast<uint32_t>(j - i));
        i = j;
    }
}

void ContentExtent::putAll(const std::vector<Item>& items) {
    if (!items_.empty()) {
        for (const auto& [item, edges] : items) put(item, edges);
        return;
    }
    items_.reserve(items.size());
    for (const auto& [item, edges] : items) items_[item] = edges;
    std::vector<float> rights, bottoms;
    rights.reserve(items_.size());
    bottoms.reserve(items_.size());
    // Only edges past the origin count (a NaN, which sorting cannot place, is not one).
    items_.forEach([&](const void*, const Edges& e) {
        if (e.right > 0) rights.push_back(e.right);
        if (e.bottom > 0) bottoms.push_back(e.bottom);
    });
    countAll(rights_, rights);
    countAll(bottoms_, bottoms);
}

void ContentExtent::update(const void* item, Edges edges) {
    if (items_.count(item) != 0) put(item, edges);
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
