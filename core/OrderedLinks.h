#pragma once
// Loading object links that keep an order number (diagram layers, folder versions): the list
// is made on the first one and stays sorted by number, equal numbers in their load order.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

template <class L>
void insertByOrderNo(std::optional<std::vector<std::shared_ptr<L>>>& list, const std::shared_ptr<L>& link) {
    if (!list) {
        list.emplace();
        list->reserve(10);
    }
    // Before the first with a greater number, so equal numbers keep their load order.
    auto at = std::find_if(list->begin(), list->end(),
                           [&](const auto& other) { return other->orderNo() > link->orderNo(); });
    list->insert(at, link);
}
