#include "core/LinkEndLists.h"

#include <limits>
#include <utility>

#include "core/kivLink.h"

void LinkEndLists::clear() {
    places_.clear();
    blocks_.clear();
    used_ = 0;
    free_.clear();
}

const LinkEndLists::Ends* LinkEndLists::find(const kivObject* obj) const {
    auto it = places_.find(obj);
    if (it == places_.end()) return nullptr;
    return &at(it->second);
}

LinkEndLists::Ends* LinkEndLists::find(const kivObject* obj) {
    return const_cast<Ends*>(std::as_const(*this).find(obj));
}

uint32_t LinkEndLists::placeOf(const kivObject* obj) {
    auto [it, made] = places_.try_emplace(obj);
    if (!made) return it->second;
    uint32_t place = 0;
    if (!free_.empty()) {
        place = free_.back();
        free_.pop_back();
    } else {
        if (used_ == blocks_.size() * kBlockSize) blocks_.push_back(std::make_unique<Ends[]>(kBlockSize));
        place = used_++;
    }
    // Taking a free place may not grow the table, so the entry found above still stands.
    it->second = place;
    return place;
}

void LinkEndLists::erase(const kivObject* obj) {
    auto it = places_.find(obj);
    if (it == places_.end()) return;
    const uint32_t place = it->second;
    places_.erase(it);
    // The room goes back with the place: a free place holds none.
    at(place) = Ends{};
    free_.push_back(place);
}

void LinkEndLists::appendAll(const LinkList& links) {
    constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    // The places of each link's ends, looked up once; then the count of each list, its room,
    // and the links, in their order.
    constexpr std::size_t kAhead = 8;
    std::vector<std::pair<uint32_t, uint32_t>> ends(links.size(), {kNone, kNone});
    for (std::size_t i = 0; i < links.size(); ++i) {
        // The table of a large diagram is larger than the cache: the look-ups some links
        // ahead are started early, so that the reads overlap.
        if (i + kAhead < links.size()) {
            places_.prefetch(links[i + kAhead]->from().get());
            places_.prefetch(links[i + kAhead]->to().get());
        }
        if (const kivObject* from = links[i]->from().get()) ends[i].first = placeOf(from);
        if (const kivObject* to = links[i]->to().get()) ends[i].second = placeOf(to);
    }
    std::vector<std::pair<uint32_t, uint32_t>> counts(used_);
    for (const auto& [from, to] : ends) {
        if (from != kNone) ++counts[from].first;
        if (to != kNone) ++counts[to].second;
    }
    for (uint32_t place = 0; place < used_; ++place) {
        const auto [out, in] = counts[place];
        if (out == 0 && in == 0) continue;
        Ends& e = at(place);
        if (out != 0) e.out.reserve(e.out.size() + out);
        if (in != 0) e.in.reserve(e.in.size() + in);
    }
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (ends[i].first != kNone) at(ends[i].first).out.push_back(links[i]);
        if (ends[i].second != kNone) at(ends[i].second).in.push_back(links[i]);
    }
}
