#include "core/PasteNumbering.h"

#include <algorithm>

#include "core/kivObject.h"

PasteNumbering::PasteNumbering(const std::vector<std::shared_ptr<kivObject>>& members) {
    for (const auto& o : members)
        if (o && o->listOrder() != 0) joined(o.get());
    for (Entry& e : entries_) e.counted = true;
}

PasteNumbering::PasteNumbering(Numbered numbered) : numbered_(std::move(numbered)), loaded_(INT64_MAX) {}

void PasteNumbering::load(int64_t number) {
    if (number >= loaded_ || !numbered_) return;
    std::vector<uint32_t> front;
    for (const auto& [obj, key] : numbered_(number, loaded_)) {
        // A pasted object counted already (one that was a member, or its own number joined).
        if (at_.count(obj)) continue;
        const auto entry = static_cast<uint32_t>(entries_.size());
        entries_.push_back(Entry{obj, obj->listOrder(), obj->listOrder(), false, key, true});
        at_.emplace(obj, entry);
        front.push_back(entry);
    }
    // Every entry in sorted_ holds at least loaded_: the new ones go before them, in order.
    sorted_.insert(sorted_.begin(), front.begin(), front.end());
    loaded_ = number;
}

std::size_t PasteNumbering::lowerBound(int64_t number) const {
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), number,
                               [this](uint32_t e, int64_t n) { return entries_[e].number < n; });
    return static_cast<std::size_t>(it - sorted_.begin());
}

bool PasteNumbering::isTaken(int64_t number) {
    if (number < loaded_) {
        // Below every loaded number nothing changed: the kept numbers answer, less the objects
        // counted here (whose numbers are at least loaded_).
        for (const auto& row : numbered_(number, number + 1))
            if (!at_.count(row.first)) return true;
        return false;
    }
    const std::size_t at = lowerBound(number);
    return at < sorted_.size() && entries_[sorted_[at]].number == number;
}

int64_t PasteNumbering::numberOf(const kivObject* obj) const {
    auto it = at_.find(obj);
    return it == at_.end() ? obj->listOrder() : entries_[it->second].number;
}

void PasteNumbering::insertSorted(uint32_t entry) {
    // After the entries of the same number, as a new member comes after the others.
    auto it = std::upper_bound(sorted_.begin(), sorted_.end(), entries_[entry].number,
                               [this](int64_t n, uint32_t e) { return n < entries_[e].number; });
    sorted_.insert(it, entry);
}

void PasteNumbering::removeSorted(uint32_t entry) {
    for (std::size_t i = lowerBound(entries_[entry].number); i < sorted_.size(); ++i) {
        if (sorted_[i] == entry) {
            sorted_.erase(sorted_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void PasteNumbering::joined(kivObject* obj) {
    if (obj->listOrder() != 0) load(obj->listOrder());
    if (at_.count(obj)) return;
    const auto entry = static_cast<uint32_t>(entries_.size());
    entries_.push_back(Entry{obj, obj->listOrder(), obj->listOrder(), false, entry, false});
    at_.emplace(obj, entry);
    if (entries_[entry].number != 0) insertSorted(entry);
}

void PasteNumbering::clear(kivObject* obj) {
    if (const int64_t own = obj->listOrder(); own != 0 && own < loaded_ && !at_.count(obj)) {
        // A member not copied yet is copied first; any other object gives its number up at once.
        for (const auto& row : numbered_(own, own + 1))
            if (row.first == obj) load(own);
    }
    auto it = at_.find(obj);
    if (it == at_.end()) {
        obj->setListOrder(0);
        return;
    }
    Entry& e = entries_[it->second];
    if (e.number == 0) return;
    removeSorted(it->second);
    e.number = 0;
    e.touched = true;
}

void PasteNumbering::place(kivObject* obj, int64_t number, int64_t memberCount) {
    joined(obj);
    const uint32_t self = at_.at(obj);
    const int64_t old = entries_[self].number;
    clear(obj);
    load(number);  // the number it takes is among the copied ones, as every entry's is
    if (isTaken(number)) {
        // Numbers below both thresholds keep their value; the rest is mapped in place, and
        // those that fall to 0 leave the sorted list.
        const int64_t from = old != 0 ? std::min(old + 1, number) : number;
        load(from);
        std::size_t write = lowerBound(from);
        for (std::size_t read = write; read < sorted_.size(); ++read) {
            Entry& e = entries_[sorted_[read]];
            const int64_t l = e.number;
            int64_t m = (old != 0 && l > old) ? l - 1 : l;
            if (m >= number) ++m;
            if (m != l) {
                e.number = m > memberCount ? 0 : m;
                e.touched = true;
            }
            if (e.number != 0) sorted_[write++] = sorted_[read];
        }
        sorted_.resize(write);
    }
    entries_[self].number = number;
    entries_[self].touched = true;
    insertSorted(self);
}

void PasteNumbering::apply(std::vector<std::pair<std::shared_ptr<kivObject>, int64_t>>* changed) {
    if (changed) {
        std::vector<const Entry*> differ;
        for (const Entry& e : entries_)
            if (e.counted && e.number != e.initial) differ.push_back(&e);
        std::sort(differ.begin(), differ.end(), [](const Entry* a, const Entry* b) { return a->place < b->place; });
        for (const Entry* e : differ) changed->emplace_back(e->obj->shared_from_this(), e->initial);
    }
    for (const Entry& e : entries_) {
        if (!e.touched) continue;
        // A number that came back to where it started still records the change.
        if (e.obj->listOrder() != e.number) {
            e.obj->setListOrder(e.number);
        } else {
            e.obj->parmChanged();
        }
        e.obj->setIsNeedSave(true);
    }
}
