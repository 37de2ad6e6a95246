// The kept list numbers of a diagram (see ListOrderIndex.h for what it answers and keeps).
#include "core/ListOrderIndex.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/geometry/PlacementGrid.h"
#include "core/kivObject.h"

namespace {

// Centres beyond this stay off the grid (their cells must fit in 32 bits).
constexpr double kGridReach = 1e11;

bool onGrid(double v) { return std::isfinite(v) && std::fabs(v) < kGridReach; }

// A member's centre, as the walk works it out.
void centreOf(const platform::Rect& r, double& cx, double& cy) {
    cx = r.x + r.width * 0.5;
    cy = r.y + r.height * 0.5;
}
void centreOf(const kivObject& obj, double& cx, double& cy) { centreOf(obj.rect(), cx, cy); }

}  // namespace

NumberRow ListOrderIndex::rowOf(kivObject* obj, uint64_t key, int64_t number) {
    double cx = 0, cy = 0;
    centreOf(*obj, cx, cy);
    NumberRow row{number, key, obj, NumberRow::kOffGrid, 0};
    if (onGrid(cx) && onGrid(cy)) {
        row.column = static_cast<int32_t>(PlacementGrid::cellOf(cx));
        row.row = static_cast<int32_t>(PlacementGrid::cellOf(cy));
    }
    return row;
}

void ListOrderIndex::count(const NumberRow& row, int delta) {
    if (!row.onGrid()) {
        offGrid_ = delta > 0 ? offGrid_ + 1 : offGrid_ - 1;
        return;
    }
    for (auto [counts, at] : {std::pair{&columns_, row.column}, std::pair{&rowsOfCells_, row.row}}) {
        if (delta > 0) {
            ++(*counts)[at];
        } else if (auto it = counts->find(at); it != counts->end() && --it->second == 0) {
            counts->erase(it);
        }
    }
}

void ListOrderIndex::build(const KeptList<kivObject>& members) {
    rows_.clear();
    irregular_.clear();
    nonPositive_ = 0;
    columns_.clear();
    rowsOfCells_.clear();
    offGrid_ = 0;
    // One look at each member; numbers that grow along the list, as numbering gives them,
    // go to the end of the rows without a search.
    members.forEachWithKey([&](const std::shared_ptr<kivObject>& o, uint64_t key) {
        const int64_t number = o->listOrder();
        if (number == 0) return;
        const NumberRow row = rowOf(o.get(), key, number);
        rows_.insert(row);
        if (number < 1) ++nonPositive_;
        count(row, 1);
    });
    // The irregular numbers, in one walk along the numbers in order.
    const auto m = static_cast<int64_t>(rows_.size());
    int64_t k = 1, held = 0;
    auto close = [&](int64_t upTo) {
        // Every k before `upTo` not yet looked at is held by nobody, or by `held` rows for k.
        for (; k < upTo && k <= m + 1; ++k) {
            if (held != 1) irregular_.insert(irregular_.end(), k);
            held = 0;
        }
    };
    rows_.forEach([&](const NumberRow& r) {
        if (r.number < k) return;
        close(r.number);
        if (r.number == k) ++held;
    });
    close(m + 2);
}

int ListOrderIndex::holders(int64_t number) const {
    int n = 0;
    rows_.forEachFrom(number, [&](const NumberRow& r) { return r.number == number && ++n < 2; });
    return n;
}

void ListOrderIndex::refreshFree(int64_t k) {
    const auto m = static_cast<int64_t>(rows_.size());
    if (k >= 1 && k <= m + 1 && holders(k) != 1) {
        irregular_.insert(k);
    } else {
        irregular_.erase(k);
    }
}

void ListOrderIndex::take(const NumberRow& row) {
    const auto before = static_cast<int64_t>(rows_.size());
    if (!rows_.insert(row)) return;
    if (row.number < 1) ++nonPositive_;
    count(row, 1);
    refreshFree(row.number);
    refreshFree(before + 2);  // the new end
}

void ListOrderIndex::drop(int64_t number, uint64_t key) {
    const NumberRow* found = rows_.find(number, key);
    if (!found) return;
    const NumberRow row = *found;
    const auto before = static_cast<int64_t>(rows_.size());
    rows_.erase(number, key);
    if (number < 1) --nonPositive_;
    count(row, -1);
    refreshFree(number);
    refreshFree(before + 1);  // past the end now
}

void ListOrderIndex::added(kivObject* obj, uint64_t key) {
    if (obj->listOrder() != 0) take(rowOf(obj, key, obj->listOrder()));
}

void ListOrderIndex::removed(kivObject* obj, uint64_t key) {
    if (obj->listOrder() != 0) drop(obj->listOrder(), key);
}

void ListOrderIndex::numberChanged(kivObject* obj, uint64_t key, int64_t old) {
    if (old == obj->listOrder()) return;
    if (old != 0) drop(old, key);
    if (obj->listOrder() != 0) take(rowOf(obj, key, obj->listOrder()));
}

bool ListOrderIndex::keepsCell(const platform::Rect& before, const platform::Rect& after) {
    double bx = 0, by = 0, ax = 0, ay = 0;
    centreOf(before, bx, by);
    centreOf(after, ax, ay);
    const bool wasOn = onGrid(bx) && onGrid(by), isOn = onGrid(ax) && onGrid(ay);
    // Off the grid, a row records no cell.
    if (wasOn != isOn) return false;
    return !isOn || (PlacementGrid::cellOf(bx) == PlacementGrid::cellOf(ax) && PlacementGrid::cellOf(by) == PlacementGrid::cellOf(ay));
}

void ListOrderIndex::moved(kivObject* obj, uint64_t key) {
    NumberRow* row = rows_.find(obj->listOrder(), key);
    if (!row) return;
    const NumberRow now = rowOf(obj, key, row->number);
    // Within its cell only the row's record changes.
    if (now.column != row->column || now.row != row->row) {
        count(*row, -1);
        count(now, 1);
    }
    *row = now;
}

bool ListOrderIndex::isTaken(int64_t number) const { return holders(number) != 0; }

kivObject* ListOrderIndex::firstWithNumber(int64_t number) const {
    kivObject* found = nullptr;
    rows_.forEachFrom(number, [&](const NumberRow& r) {
        if (r.number == number) found = r.obj;
        return false;
    });
    return found;
}

std::vector<kivObject*> ListOrderIndex::numbered() const {
    std::vector<kivObject*> out;
    out.reserve(rows_.size());
    rows_.forEach([&](const NumberRow& r) { out.push_back(r.obj); });
    return out;
}

std::vector<std::pair<kivObject*, uint64_t>> ListOrderIndex::numberedWithKeys(int64_t low, int64_t high) const {
    std::vector<std::pair<kivObject*, uint64_t>> out;
    rows_.forEachFrom(low, [&](const NumberRow& r) {
        if (r.number >= high) return false;
        out.emplace_back(r.obj, r.key);
        return true;
    });
    return out;
}

std::vector<kivObject*> ListOrderIndex::numberedBetween(int64_t low, int64_t high) const {
    std::vector<kivObject*> out;
    rows_.forEachFrom(low, [&](const NumberRow& r) {
        if (r.number > high) return false;
        out.push_back(r.obj);
        return true;
    });
    return out;
}

int64_t ListOrderIndex::firstFree() const {
    // A number below 1 comes first in the order and already differs from 1.
    if (rows_.empty() || nonPositive_ != 0) return 1;
    // Every number before k is held once. k itself held twice: the order holds k at k and
    // again at k + 1.
    const int64_t k = *irregular_.begin();
    return holders(k) >= 2 ? k + 1 : k;
}

bool ListOrderIndex::canSearchPlaces(double x, double y) const { return offGrid_ == 0 && onGrid(x) && onGrid(y); }

kivObject* ListOrderIndex::nearestAboveLeft(double x, double y, const PlacementGrid& places,
                                            const std::vector<std::shared_ptr<kivObject>>& groups) const {
    if (columns_.empty()) return nullptr;
    const int64_t ix = PlacementGrid::cellOf(x), iy = PlacementGrid::cellOf(y);
    const int64_t firstColumn = columns_.begin()->first, firstRow = rowsOfCells_.begin()->first;
    // Every centre lies right of or below the corner's cell.
    if (ix < firstColumn || iy < firstRow) return nullptr;
    const kivObject* best = nullptr;
    double bestDistance = 0;
    uint64_t bestKey = 0;
    auto consider = [&](const kivObject* o, uint64_t key) {
        if (o->listOrder() == 0) return;
        double cx = 0, cy = 0;
        centreOf(*o, cx, cy);
        const double dx = cx - x, dy = cy - y;
        if (dx > 0 || dy > 0) return;
        const double distance = dx * dx + dy * dy;
        if (!best || distance < bestDistance || (distance == bestDistance && key < bestKey)) {
            best = o;
            bestDistance = distance;
            bestKey = key;
        }
    };
    auto weigh = [&](const PlacementGrid::Entry& e) {
        consider(e.object, e.order);
        return true;
    };
    // What the cells do not hold is looked at first: groups and vast rects.
    for (const auto& g : groups)
        if (const PlacementGrid::Entry* e = places.entry(g.get())) consider(g.get(), e->order);
    places.forEachOutside(weigh);
    // Rings of cells around the corner's cell, left and up: ring r holds the cells r columns
    // or r rows away. A member is in the cell of its centre (among the others its rect meets),
    // and every centre in ring r is more than (r - 1) cells from the corner, so the search
    // ends one ring after the rings can hold nothing nearer than the best, or after the first
    // column and row that hold a numbered centre. The rings before the last such column and
    // row are passed over, and only the columns and rows that hold one are looked at. A
    // search that would look at more cells than there are numbered members looks at each of
    // them instead.
    const int64_t lastColumn = columns_.rbegin()->first, lastRow = rowsOfCells_.rbegin()->first;
    const int64_t last = std::max(ix - firstColumn, iy - firstRow);
    const auto budget = static_cast<int64_t>(4 * rows_.size() + 64);
    int64_t passed = 0;
    for (int64_t r = std::max<int64_t>({0, ix - lastColumn, iy - lastRow}); r <= last; ++r) {
        if (best && r >= 2) {
            const double reach = static_cast<double>(r - 2) * PlacementGrid::kCell;
            if (reach * reach > bestDistance) break;
        }
        const int64_t column = ix - r, row = iy - r;
        const bool inColumns = column >= firstColumn && column <= lastColumn, inRows = row >= firstRow && row <= lastRow;
        const int64_t fromRow = std::max(row, firstRow), toRow = std::min(iy, lastRow);
        const int64_t fromColumn = std::max(column + 1, firstColumn), toColumn = std::min(ix, lastColumn);
        passed += (inColumns ? std::max<int64_t>(0, toRow - fromRow + 1) : 0) +
                  (inRows ? std::max<int64_t>(0, toColumn - fromColumn + 1) : 0);
        if (passed > budget) {
            rows_.forEach([&](const NumberRow& n) { consider(n.obj, n.key); });
            return const_cast<kivObject*>(best);
        }
        if (inColumns)
            for (int64_t cy = fromRow; cy <= toRow; ++cy) places.forEachInCell(column, cy, weigh);
        if (inRows)
            for (int64_t cx = fromColumn; cx <= toColumn; ++cx) places.forEachInCell(cx, row, weigh);
    }
    return const_cast<kivObject*>(best);
}

std::string ListOrderIndex::verify(const KeptList<kivObject>& members) const {
    ListOrderIndex fresh;
    fresh.build(members);
    auto rowsOf = [](const NumberRows& rows) {
        std::vector<std::tuple<int64_t, uint64_t, kivObject*, int32_t, int32_t>> out;
        rows.forEach([&](const NumberRow& r) { out.emplace_back(r.number, r.key, r.obj, r.column, r.row); });
        return out;
    };
    if (rowsOf(rows_) != rowsOf(fresh.rows_)) return "the numbered rows are not the members'";
    if (irregular_ != fresh.irregular_) return "the irregular numbers are not the members'";
    if (nonPositive_ != fresh.nonPositive_) return "the count of numbers below 1 is wrong";
    if (columns_ != fresh.columns_ || rowsOfCells_ != fresh.rowsOfCells_ || offGrid_ != fresh.offGrid_)
        return "the counts by cell are not the members' centres'";
    return {};
}
