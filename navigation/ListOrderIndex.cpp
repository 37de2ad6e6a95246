// The kept list numbers of a diagram (see ListOrderIndex.h for what it answers and keeps).
#include "navigation/ListOrderIndex.h"

#include <algorithm>
#include <cmath>

#include "core/kivObject.h"

namespace {

constexpr double kCell = 512;
// Centres beyond this stay off the grid (cell numbers must fit in 32 bits).
constexpr double kGridReach = 1e11;

bool onGrid(double v) { return std::isfinite(v) && std::fabs(v) < kGridReach; }

int64_t cellOf(double v) { return static_cast<int64_t>(std::floor(v / kCell)); }

}  // namespace

uint64_t ListOrderIndex::cellKey(int64_t cx, int64_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}

bool ListOrderIndex::build(const KeptList<kivObject>& members) {
    entries_.clear();
    byNumber_.clear();
    irregular_.clear();
    nonPositive_ = 0;
    cells_.clear();
    columns_.clear();
    rows_.clear();
    offGrid_ = 0;
    entries_.reserve(members.size());
    bool once = true;
    // One look at each member: its number and, when it has one, its centre.
    std::vector<std::pair<NumberKey, kivObject*>> numbered;
    std::vector<std::pair<uint64_t, kivObject*>> placed;
    members.forEachWithKey([&](const std::shared_ptr<kivObject>& o, uint64_t key) {
        auto [it, fresh] = entries_.try_emplace(o.get());
        if (!fresh) once = false;
        if (!fresh || !once) return;
        Entry& e = it->second;
        e.key = key;
        e.number = o->listOrder();
        if (e.number == 0) return;
        numbered.emplace_back(NumberKey{e.number, key}, o.get());
        locate(*o, e);
        if (e.onGrid) {
            placed.emplace_back(cellKey(e.cellX, e.cellY), o.get());
        } else {
            ++offGrid_;
        }
    });
    if (!once) {
        entries_.clear();
        return false;
    }
    // Sorted once and appended in order, rather than placed one by one; the cells likewise,
    // each made at its size.
    std::sort(numbered.begin(), numbered.end());
    for (const auto& [number, obj] : numbered) {
        byNumber_.emplace_hint(byNumber_.end(), number, obj);
        if (number.first < 1) ++nonPositive_;
    }
    std::sort(placed.begin(), placed.end());
    cells_.reserve(placed.size() / 2);
    for (std::size_t from = 0, to = 0; from < placed.size(); from = to) {
        while (to < placed.size() && placed[to].first == placed[from].first) ++to;
        std::vector<kivObject*> cell;
        cell.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) cell.push_back(placed[i].second);
        const Entry& e = entries_.at(cell.front());
        columns_[e.cellX] += cell.size();
        rows_[e.cellY] += cell.size();
        cells_.emplace(placed[from].first, std::move(cell));
    }
    // The irregular numbers, in one walk along the numbers in order.
    const auto m = static_cast<int64_t>(numbered.size());
    std::size_t at = 0;
    for (int64_t k = 1; k <= m + 1; ++k) {
        while (at < numbered.size() && numbered[at].first.first < k) ++at;
        std::size_t n = 0;
        while (at + n < numbered.size() && numbered[at + n].first.first == k && n < 2) ++n;
        if (n != 1) irregular_.insert(irregular_.end(), k);
    }
    return true;
}

void ListOrderIndex::locate(const kivObject& obj, Entry& e) {
    const platform::Rect& r = obj.rect();
    e.cx = r.x + r.width * 0.5;
    e.cy = r.y + r.height * 0.5;
    e.onGrid = onGrid(e.cx) && onGrid(e.cy);
    if (!e.onGrid) return;
    e.cellX = cellOf(e.cx);
    e.cellY = cellOf(e.cy);
}

void ListOrderIndex::place(kivObject* obj, Entry& e) {
    locate(*obj, e);
    if (!e.onGrid) {
        ++offGrid_;
        return;
    }
    cells_[cellKey(e.cellX, e.cellY)].push_back(obj);
    ++columns_[e.cellX];
    ++rows_[e.cellY];
}

void ListOrderIndex::unplace(kivObject* obj, const Entry& e) {
    if (!e.onGrid) {
        --offGrid_;
        return;
    }
    auto cell = cells_.find(cellKey(e.cellX, e.cellY));
    if (cell != cells_.end()) {
        auto& list = cell->second;
        auto it = std::find(list.begin(), list.end(), obj);
        if (it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
        if (list.empty()) cells_.erase(cell);
    }
    auto drop = [](std::map<int64_t, std::size_t>& counts, int64_t at) {
        auto it = counts.find(at);
        if (it != counts.end() && --it->second == 0) counts.erase(it);
    };
    drop(columns_, e.cellX);
    drop(rows_, e.cellY);
}

int ListOrderIndex::holders(int64_t number) const {
    auto it = byNumber_.lower_bound(NumberKey{number, 0});
    int n = 0;
    for (; it != byNumber_.end() && it->first.first == number && n < 2; ++it) ++n;
    return n;
}

void ListOrderIndex::refreshFree(int64_t k) {
    const auto m = static_cast<int64_t>(byNumber_.size());
    if (k >= 1 && k <= m + 1 && holders(k) != 1) {
        irregular_.insert(k);
    } else {
        irregular_.erase(k);
    }
}

void ListOrderIndex::dropNumber(kivObject* obj, Entry& e) {
    if (e.number == 0) return;
    const auto before = static_cast<int64_t>(byNumber_.size());
    byNumber_.erase(NumberKey{e.number, e.key});
    if (e.number < 1) --nonPositive_;
    unplace(obj, e);
    refreshFree(e.number);
    refreshFree(before + 1);  // past the end now
    e.number = 0;
}

void ListOrderIndex::takeNumber(kivObject* obj, Entry& e, int64_t number) {
    e.number = number;
    const auto before = static_cast<int64_t>(byNumber_.size());
    byNumber_.emplace(NumberKey{number, e.key}, obj);
    if (number < 1) ++nonPositive_;
    place(obj, e);
    refreshFree(number);
    refreshFree(before + 2);  // the new end
}

void ListOrderIndex::added(kivObject* obj, uint64_t key) {
    auto [it, fresh] = entries_.try_emplace(obj);
    if (!fresh) return;
    it->second.key = key;
    if (obj->listOrder() != 0) takeNumber(obj, it->second, obj->listOrder());
}

void ListOrderIndex::removed(const kivObject* obj) {
    auto it = entries_.find(obj);
    if (it == entries_.end()) return;
    dropNumber(const_cast<kivObject*>(obj), it->second);
    entries_.erase(it);
}

void ListOrderIndex::numberChanged(kivObject* obj) {
    auto it = entries_.find(obj);
    if (it == entries_.end() || obj->listOrder() == it->second.number) return;
    dropNumber(obj, it->second);
    if (obj->listOrder() != 0) takeNumber(obj, it->second, obj->listOrder());
}

void ListOrderIndex::moved(kivObject* obj) {
    auto it = entries_.find(obj);
    if (it == entries_.end() || it->second.number == 0) return;
    unplace(obj, it->second);
    place(obj, it->second);
}

bool ListOrderIndex::isTaken(int64_t number) const { return holders(number) != 0; }

kivObject* ListOrderIndex::firstWithNumber(int64_t number) const {
    auto it = byNumber_.lower_bound(NumberKey{number, 0});
    return it != byNumber_.end() && it->first.first == number ? it->second : nullptr;
}

std::vector<kivObject*> ListOrderIndex::numbered() const {
    std::vector<kivObject*> out;
    out.reserve(byNumber_.size());
    for (const auto& [number, obj] : byNumber_) out.push_back(obj);
    return out;
}

std::vector<std::pair<kivObject*, uint64_t>> ListOrderIndex::numberedWithKeys() const {
    std::vector<std::pair<kivObject*, uint64_t>> out;
    out.reserve(byNumber_.size());
    for (const auto& [number, obj] : byNumber_) out.emplace_back(obj, number.second);
    return out;
}

std::vector<kivObject*> ListOrderIndex::numberedBetween(int64_t low, int64_t high) const {
    std::vector<kivObject*> out;
    for (auto it = byNumber_.lower_bound(NumberKey{low, 0}); it != byNumber_.end() && it->first.first <= high; ++it)
        out.push_back(it->second);
    return out;
}

int64_t ListOrderIndex::firstFree() const {
    // A number below 1 comes first in the order and already differs from 1.
    if (byNumber_.empty() || nonPositive_ != 0) return 1;
    // Every number before k is held once. k itself held twice: the order holds k at k and
    // again at k + 1.
    const int64_t k = *irregular_.begin();
    return holders(k) >= 2 ? k + 1 : k;
}

bool ListOrderIndex::canSearchPlaces(double x, double y) const { return offGrid_ == 0 && onGrid(x) && onGrid(y); }

kivObject* ListOrderIndex::nearestAboveLeft(double x, double y) const {
    if (columns_.empty()) return nullptr;
    const int64_t ix = cellOf(x), iy = cellOf(y);
    const int64_t firstColumn = columns_.begin()->first, firstRow = rows_.begin()->first;
    // Every centre lies right of or below the corner's cell.
    if (ix < firstColumn || iy < firstRow) return nullptr;
    kivObject* best = nullptr;
    double bestDistance = 0;
    uint64_t bestKey = 0;
    auto consider = [&](kivObject* o) {
        const Entry& e = entries_.at(o);
        const double dx = e.cx - x, dy = e.cy - y;
        if (dx > 0 || dy > 0) return;
        const double distance = dx * dx + dy * dy;
        if (!best || distance < bestDistance || (distance == bestDistance && e.key < bestKey)) {
            best = o;
            bestDistance = distance;
            bestKey = e.key;
        }
    };
    auto visit = [&](int64_t cx, int64_t cy) {
        auto cell = cells_.find(cellKey(cx, cy));
        if (cell == cells_.end()) return;
        for (kivObject* o : cell->second) consider(o);
    };
    // Rings of cells around the corner's cell, left and up: ring r holds the cells r columns
    // or r rows away. Every centre in ring r is more than (r - 1) cells from the corner, so
    // the search ends one ring after the rings can hold nothing nearer than the best, or
    // after the first column and row that hold anything. The rings before the last column
    // and row that hold anything are passed over, and only the columns and rows that hold
    // anything are looked at. A search that would look at more cells than there are numbered members
    // looks at each of them instead.
    const int64_t lastColumn = columns_.rbegin()->first, lastRow = rows_.rbegin()->first;
    const int64_t last = std::max(ix - firstColumn, iy - firstRow);
    const auto budget = static_cast<int64_t>(4 * byNumber_.size() + 64);
    int64_t passed = 0;
    for (int64_t r = std::max<int64_t>({0, ix - lastColumn, iy - lastRow}); r <= last; ++r) {
        if (best && r >= 2) {
            const double reach = static_cast<double>(r - 2) * kCell;
            if (reach * reach > bestDistance) break;
        }
        const int64_t column = ix - r, row = iy - r;
        const bool inColumns = column >= firstColumn && column <= lastColumn, inRows = row >= firstRow && row <= lastRow;
        const int64_t fromRow = std::max(row, firstRow), toRow = std::min(iy, lastRow);
        const int64_t fromColumn = std::max(column + 1, firstColumn), toColumn = std::min(ix, lastColumn);
        passed += (inColumns ? std::max<int64_t>(0, toRow - fromRow + 1) : 0) + (inRows ? std::max<int64_t>(0, toColumn - fromColumn + 1) : 0);
        if (passed > budget) {
            best = nullptr;
            for (const auto& [key, list] : cells_)
                for (kivObject* o : list) consider(o);
            return best;
        }
        if (inColumns)
            for (int64_t cy = fromRow; cy <= toRow; ++cy) visit(column, cy);
        if (inRows)
            for (int64_t cx = fromColumn; cx <= toColumn; ++cx) visit(cx, row);
    }
    return best;
}
