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

}  // namespace

uint64_t ListOrderIndex::cellKey(int64_t cx, int64_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}

int64_t ListOrderIndex::cellOf(double v) { return static_cast<int64_t>(std::floor(v / kCell)); }

void ListOrderIndex::centreOf(const kivObject& obj, double& cx, double& cy) {
    const platform::Rect& r = obj.rect();
    cx = r.x + r.width * 0.5;
    cy = r.y + r.height * 0.5;
}

void ListOrderIndex::build(const KeptList<kivObject>& members) {
    byNumber_.clear();
    irregular_.clear();
    nonPositive_ = 0;
    cells_.clear();
    columns_.clear();
    rows_.clear();
    offGrid_ = 0;
    cells_.reserve(members.size() / 4);
    // One look at each member. Numbers that grow along the list, as numbering gives them,
    // go to the end of the map without a search.
    members.forEachWithKey([&](const std::shared_ptr<kivObject>& o, uint64_t key) {
        const int64_t number = o->listOrder();
        if (number == 0) return;
        const NumberKey at{number, key};
        const Numbered n{o.get(), 0, false};
        auto it = byNumber_.empty() || byNumber_.rbegin()->first < at ? byNumber_.emplace_hint(byNumber_.end(), at, n)
                                                                       : byNumber_.emplace(at, n).first;
        if (number < 1) ++nonPositive_;
        bucket(it->second, key);
    });
    // The irregular numbers, in one walk along the numbers in order.
    const auto m = static_cast<int64_t>(byNumber_.size());
    auto at = byNumber_.begin();
    for (int64_t k = 1; k <= m + 1; ++k) {
        while (at != byNumber_.end() && at->first.first < k) ++at;
        int n = 0;
        for (auto i = at; i != byNumber_.end() && i->first.first == k && n < 2; ++i) ++n;
        if (n != 1) irregular_.insert(irregular_.end(), k);
    }
}

void ListOrderIndex::bucket(Numbered& n, uint64_t key) {
    double cx = 0, cy = 0;
    centreOf(*n.obj, cx, cy);
    n.onGrid = onGrid(cx) && onGrid(cy);
    if (!n.onGrid) {
        ++offGrid_;
        return;
    }
    const int64_t column = cellOf(cx), row = cellOf(cy);
    n.cell = cellKey(column, row);
    cells_[n.cell].push_back(CellItem{n.obj, key});
    ++columns_[column];
    ++rows_[row];
}

void ListOrderIndex::unbucket(const Numbered& n) {
    if (!n.onGrid) {
        --offGrid_;
        return;
    }
    auto cell = cells_.find(n.cell);
    if (cell != cells_.end()) {
        auto& list = cell->second;
        auto it = std::find_if(list.begin(), list.end(), [&](const CellItem& i) { return i.obj == n.obj; });
        if (it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
        if (list.empty()) cells_.erase(cell);
    }
    auto less = [](std::map<int64_t, std::size_t>& counts, int64_t at) {
        auto it = counts.find(at);
        if (it != counts.end() && --it->second == 0) counts.erase(it);
    };
    // The cell's column and row, as cellKey packed them.
    less(columns_, static_cast<int32_t>(n.cell >> 32));
    less(rows_, static_cast<int32_t>(n.cell & 0xffffffffu));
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

void ListOrderIndex::take(kivObject* obj, uint64_t key, int64_t number) {
    const auto before = static_cast<int64_t>(byNumber_.size());
    auto [it, fresh] = byNumber_.emplace(NumberKey{number, key}, Numbered{obj, 0, false});
    if (!fresh) return;
    if (number < 1) ++nonPositive_;
    bucket(it->second, key);
    refreshFree(number);
    refreshFree(before + 2);  // the new end
}

void ListOrderIndex::drop(uint64_t key, int64_t number) {
    auto it = byNumber_.find(NumberKey{number, key});
    if (it == byNumber_.end()) return;
    const auto before = static_cast<int64_t>(byNumber_.size());
    unbucket(it->second);
    byNumber_.erase(it);
    if (number < 1) --nonPositive_;
    refreshFree(number);
    refreshFree(before + 1);  // past the end now
}

void ListOrderIndex::added(kivObject* obj, uint64_t key) {
    if (obj->listOrder() != 0) take(obj, key, obj->listOrder());
}

void ListOrderIndex::removed(kivObject* obj, uint64_t key) {
    if (obj->listOrder() != 0) drop(key, obj->listOrder());
}

void ListOrderIndex::numberChanged(kivObject* obj, uint64_t key, int64_t old) {
    if (old == obj->listOrder()) return;
    if (old != 0) drop(key, old);
    if (obj->listOrder() != 0) take(obj, key, obj->listOrder());
}

void ListOrderIndex::moved(kivObject* obj, uint64_t key) {
    auto it = byNumber_.find(NumberKey{obj->listOrder(), key});
    if (it == byNumber_.end()) return;
    unbucket(it->second);
    bucket(it->second, key);
}

bool ListOrderIndex::isTaken(int64_t number) const { return holders(number) != 0; }

kivObject* ListOrderIndex::firstWithNumber(int64_t number) const {
    auto it = byNumber_.lower_bound(NumberKey{number, 0});
    return it != byNumber_.end() && it->first.first == number ? it->second.obj : nullptr;
}

std::vector<kivObject*> ListOrderIndex::numbered() const {
    std::vector<kivObject*> out;
    out.reserve(byNumber_.size());
    for (const auto& [number, n] : byNumber_) out.push_back(n.obj);
    return out;
}

std::vector<std::pair<kivObject*, uint64_t>> ListOrderIndex::numberedWithKeys() const {
    std::vector<std::pair<kivObject*, uint64_t>> out;
    out.reserve(byNumber_.size());
    for (const auto& [number, n] : byNumber_) out.emplace_back(n.obj, number.second);
    return out;
}

std::vector<kivObject*> ListOrderIndex::numberedBetween(int64_t low, int64_t high) const {
    std::vector<kivObject*> out;
    for (auto it = byNumber_.lower_bound(NumberKey{low, 0}); it != byNumber_.end() && it->first.first <= high; ++it)
        out.push_back(it->second.obj);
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
    auto consider = [&](const CellItem& i) {
        double cx = 0, cy = 0;
        centreOf(*i.obj, cx, cy);
        const double dx = cx - x, dy = cy - y;
        if (dx > 0 || dy > 0) return;
        const double distance = dx * dx + dy * dy;
        if (!best || distance < bestDistance || (distance == bestDistance && i.key < bestKey)) {
            best = i.obj;
            bestDistance = distance;
            bestKey = i.key;
        }
    };
    auto visit = [&](int64_t cx, int64_t cy) {
        auto cell = cells_.find(cellKey(cx, cy));
        if (cell == cells_.end()) return;
        for (const CellItem& i : cell->second) consider(i);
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
                for (const CellItem& i : list) consider(i);
            return best;
        }
        if (inColumns)
            for (int64_t cy = fromRow; cy <= toRow; ++cy) visit(column, cy);
        if (inRows)
            for (int64_t cx = fromColumn; cx <= toColumn; ++cx) visit(cx, row);
    }
    return best;
}
