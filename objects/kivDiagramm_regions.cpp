// Timing-state regions: every object of a layer owns a cell, the working area less the part
// of the canvas on the far side of a separator from each object in another state; the cells
// of one state are united.
//
// Kept: each cell is kept with the rect it was made for and its reach, the gap within which
// another object's change can alter it. When the run-state revision (core/RunStateRevision.h)
// moved, the members are compared with what was seen: only the cells within reach of a
// changed, new or gone member are made again, and only the tiles (1024-point squares, by a
// cell's centre) holding a changed cell are united again. Drawing fills the tiles' unions
// that meet the area drawn, by the non-zero rule, so what several tiles cover is filled once:
// they cover what the union of all cells covers (vorAreaForTimingState, made when asked),
// up to the rounding of crossings. Filling only the polygons that meet the area drawn leaves
// every pixel in it as filling them all would. A new canvas size or footer, or a change
// outside the canvas, makes everything again.
//
// Pruning: the part of the canvas on b's side of the separator lies at least half the gap
// between the two rectangles (their largest distance along an axis) away from a, less the
// integer rounding of its corners. So once a cell is known to lie within R of a (made with
// a's nearest other-state objects first), no object further than 2 (R + slack) away can cut
// it, and it is left out of the clip. Objects that reach outside the canvas are never left
// out. The clipping library rounds crossings within the bands between all corners it was
// given, so a pruned cell may differ from the cell cut by everything by a point's rounding.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include "core/RunStateRevision.h"
#include "core/kivDiagramm.h"
#include "objects/ColorIdentifiers.h"
#include "objects/polygon/VtxClipper.h"
#include "objects/polygon/VtxPolygon.h"
#include "platform/graphics/Context.h"

namespace {

constexpr double kMargin = 12;
constexpr double kHeaderBand = 30;
constexpr int kClipUnion = 1, kClipDifference = 2;
constexpr int kFillEvenOdd = 0, kFillNonZero = 1;
constexpr int32_t kStateRunning = 1, kStateDone = 2, kStateFailed = 4;

struct P {
    double x, y;
};

// The perpendicular bisector of p and q. Where it is undefined (p equals q, which only a
// zero gap makes) the caller runs straight instead.
struct Bisector {
    P m, d;  // midpoint, q - p
    double xAtY(double y) const { return m.x - (y - m.y) * d.y / d.x; }
    double yAtX(double x) const { return m.y - (x - m.x) * d.x / d.y; }
};
Bisector bisector(P p, P q) { return {{(p.x + q.x) / 2, (p.y + q.y) / 2}, {q.x - p.x, q.y - p.y}}; }

// One end of a side separator: a facing-corner pair limited to the gap g. `low` is the top or
// left end (the smaller coordinate is raised), else the larger is lowered.
struct End {
    double a, b;  // the pair's coordinates after limiting (a's corner, b's corner)
    bool straight;
    double mean() const { return (a + b) / 2; }
};
End limitEnd(double a, double b, double g, bool low) {
    End e{a, b, a == b};
    if (a != b && std::fabs(a - b) > g) {
        if (low) (a < b ? e.a : e.b) = std::max(a, b) - g;
        else (a > b ? e.a : e.b) = std::min(a, b) + g;
    }
    // With no gap the limited corners coincide and the bisector is undefined: run straight.
    if (e.a == e.b) e.straight = true;
    return e;
}

void add(VtxPolygon& poly, double x, double y) {
    poly.addPoint(static_cast<int64_t>(std::trunc(x)), static_cast<int64_t>(std::trunc(y)));
}

}  // namespace

std::shared_ptr<VtxPolygon> kivDiagramm::vorDiagrammArea() {
    const double W = rect().width, H = rect().height, F = footerHeight();
    auto poly = VtxPolygon::polygon();
    add(*poly, kMargin, kMargin + kHeaderBand);
    add(*poly, W - kMargin, kMargin + kHeaderBand);
    add(*poly, W - kMargin, H - kMargin - F);
    add(*poly, kMargin, H - kMargin - F);
    return poly;
}

std::shared_ptr<VtxPolygon> kivDiagramm::vorAreaFor(const platform::Rect& ra, const platform::Rect& rb) {
    const double W = rect().width, H = rect().height;
    const double ax = ra.minX(), ay = ra.minY(), aR = ra.maxX(), aB = ra.maxY();
    const double bx = rb.minX(), by = rb.minY(), bR = rb.maxX(), bB = rb.maxY();
    auto poly = VtxPolygon::polygon();
    auto& v = *poly;

    // Diagonal cases: the bisector of the two nearest corners cuts off b's canvas corner.
    if (aR < bx && bB < ay) {
        const auto l = bisector({aR, ay}, {bx, bB});
        add(v, l.xAtY(0), 0), add(v, W, l.yAtX(W)), add(v, W, 0);
        return poly;
    }
    if (aR < bx && aB < by) {
        const auto l = bisector({aR, aB}, {bx, by});
        add(v, W, H), add(v, W, l.yAtX(W)), add(v, l.xAtY(H), H);
        return poly;
    }
    if (bR < ax && bB < ay) {
        const auto l = bisector({ax, ay}, {bR, bB});
        add(v, 0, 0), add(v, 0, l.yAtX(0)), add(v, l.xAtY(0), 0);
        return poly;
    }
    if (bR < ax && aB < by) {
        const auto l = bisector({ax, aB}, {bR, by});
        add(v, 0, H), add(v, l.xAtY(H), H), add(v, 0, l.yAtX(0));
        return poly;
    }

    if (aR < bx || bR < ax) {
        // b to the right or to the left: a vertical middle line through the gap.
        const bool right = aR < bx;
        const double g = right ? bx - aR : ax - bR;
        const double ea = right ? aR : ax, eb = right ? bx : bR;  // the facing edges
        const double xm = (right ? aR : bR) + g / 2;
        const End top = limitEnd(ay, by, g, true), bottom = limitEnd(aB, bB, g, false);
        const double yT = top.mean(), yB = bottom.mean();
        auto xAt = [&](const End& e, double y) {
            return e.straight ? xm : bisector({ea, e.a}, {eb, e.b}).xAtY(y);
        };
        if (right) {
            add(v, xAt(top, 0), 0), add(v, xm, yT), add(v, xm, yB), add(v, xAt(bottom, H), H);
            add(v, W, H), add(v, W, 0);
        } else {
            add(v, 0, 0), add(v, 0, H), add(v, xAt(bottom, H), H), add(v, xm, yB), add(v, xm, yT);
            add(v, xAt(top, 0), 0);
        }
        return poly;
    }

    // b above or below (overlapping rectangles count as below): a horizontal middle line.
    const bool above = bB <= ay;
    const double g = above ? ay - bB : by - aB;
    const double ea = above ? ay : aB, eb = above ? bB : by;
    const double ym = above ? bB + g / 2 : (aB + by) / 2;
    const End left = limitEnd(ax, bx, g, true), right = limitEnd(aR, bR, g, false);
    const double xL = left.mean(), xR = right.mean();
    auto yAt = [&](const End& e, double x) {
        return e.straight ? ym : bisector({e.a, ea}, {e.b, eb}).yAtX(x);
    };
    if (above) {
        add(v, W, 0), add(v, 0, 0), add(v, 0, yAt(left, 0)), add(v, xL, ym), add(v, xR, ym);
        add(v, W, yAt(right, W));
    } else {
        add(v, W, yAt(right, W)), add(v, xR, ym), add(v, xL, ym), add(v, 0, yAt(left, 0));
        add(v, 0, H), add(v, W, H);
    }
    return poly;
}

int32_t kivDiagramm::vorTimingState(const std::shared_ptr<kivObject>& obj, int32_t mode) {
    const int32_t state = obj->timingState(mode);
    // A folder shows only its failure.
    if (obj->kivType() == ObjectTypeFolder && state != kStateFailed) return 0;
    return state;
}

// The kept regions of a diagram, one per state, mode and layer drawn (see the top of the file).
struct TimingRegionCache {
    struct Cell {
        platform::Rect rect;
        double reach = 0;          // a change of an object within this gap can change the cell
        bool everyCutter = false;  // cut by every other object (it reaches outside the canvas)
        std::optional<VtxPolygonList> polygons;
        uint64_t tile = 0;
        uint64_t pass = 0;  // the last update that met it
    };
    struct Seen {
        platform::Rect rect;
        bool in = false;
        uint64_t pass = 0;  // the last update that met it
    };
    struct Tile {
        std::optional<VtxPolygonList> polygons;  // the union of its cells
        std::vector<platform::Rect> bounds;      // of each of its polygons
        bool dirty = true;
    };
    struct Entry {
        int32_t state = 0, mode = 0;
        int64_t layer = 0;
        uint64_t revision = 0;
        double width = 0, height = 0, footer = 0;
        bool made = false;
        uint64_t pass = 0;
        std::unordered_map<const kivObject*, Seen> seen;
        std::unordered_map<const kivObject*, Cell> cells;
        std::map<uint64_t, Tile> tiles;
        std::vector<const kivObject*> order;  // the objects in the state, in the diagram's order
        // What drawing fills: the tiles' unions, with each polygon's bounds.
        std::optional<VtxPolygonList> drawn;
        std::vector<platform::Rect> bounds;
        // The union of every cell, made when asked.
        bool wholeMade = false;
        std::optional<VtxPolygonList> whole;
    };
    std::vector<Entry> entries;
};

namespace {

constexpr double kRegionCell = 256;
// The rounding of a separator's corners to integers, with room to spare.
constexpr double kRegionSlack = 4;
// Nearest objects wanted for the first estimate of a cell.
constexpr std::size_t kRegionFirstNeighbours = 8;

// The largest distance along an axis between the two rectangles (negative when they overlap).
double regionGap(const platform::Rect& a, const platform::Rect& b) {
    return std::max({b.minX() - a.maxX(), a.minX() - b.maxX(), b.minY() - a.maxY(), a.minY() - b.maxY()});
}

double regionDistanceToRect(double x, double y, const platform::Rect& r) {
    const double dx = std::max({r.minX() - x, 0.0, x - r.maxX()});
    const double dy = std::max({r.minY() - y, 0.0, y - r.maxY()});
    return std::hypot(dx, dy);
}

// The objects of the other states, bucketed by cell, found by their gap to a rectangle.
class RegionNeighbours {
public:
    RegionNeighbours(const std::vector<platform::Rect>& rects, double width, double height)
        : rects_(rects), stamp_(rects.size(), 0) {
        for (uint32_t i = 0; i < rects.size(); ++i) {
            const platform::Rect& r = rects[i];
            if (!insideCanvas(r, width, height)) {
                always_.push_back(i);
                continue;
            }
            for (int64_t cx = cell(r.minX()); cx <= cell(r.maxX()); ++cx)
                for (int64_t cy = cell(r.minY()); cy <= cell(r.maxY()); ++cy) cells_[key(cx, cy)].push_back(i);
        }
        span_ = std::hypot(width, height) + kRegionCell;
    }

    static bool insideCanvas(const platform::Rect& r, double width, double height) {
        return r.minX() >= 0 && r.minY() >= 0 && r.maxX() <= width && r.maxY() <= height;
    }
    double span() const { return span_; }
    std::size_t size() const { return rects_.size(); }

    // Adds to `found` (unsorted, without repeats) every object whose gap to `a` is at most `reach`,
    // and every object outside the canvas.
    void gather(const platform::Rect& a, double reach, std::vector<uint32_t>& found) {
        ++query_;
        for (uint32_t i : found) stamp_[i] = query_;
        auto take = [&](uint32_t i) {
            if (stamp_[i] == query_) return;
            stamp_[i] = query_;
            found.push_back(i);
        };
        for (uint32_t i : always_) take(i);
        const int64_t x0 = cell(a.minX() - reach), x1 = cell(a.maxX() + reach);
        const int64_t y0 = cell(a.minY() - reach), y1 = cell(a.maxY() + reach);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<int64_t>(cells_.size())) {
            for (const auto& [k, list] : cells_)
                for (uint32_t i : list)
                    if (regionGap(a, rects_[i]) <= reach) take(i);
            return;
        }
        for (int64_t cx = x0; cx <= x1; ++cx) {
            for (int64_t cy = y0; cy <= y1; ++cy) {
                auto it = cells_.find(key(cx, cy));
                if (it == cells_.end()) continue;
                for (uint32_t i : it->second)
                    if (regionGap(a, rects_[i]) <= reach) take(i);
            }
        }
    }

private:
    static int64_t cell(double v) { return static_cast<int64_t>(std::floor(v / kRegionCell)); }
    static uint64_t key(int64_t cx, int64_t cy) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
    }
    const std::vector<platform::Rect>& rects_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
    std::vector<uint32_t> always_;
    std::vector<uint64_t> stamp_;
    uint64_t query_ = 0;
    double span_ = 0;
};

}  // namespace

std::optional<VtxPolygonList> kivDiagramm::vorCellFor(const platform::Rect& a, const std::vector<platform::Rect>& others,
                                                      const std::vector<uint32_t>& cutters) {
    auto clipper = VtxClipper::clipper();
    clipper->addSubjectPolygon(vorDiagrammArea());
    for (uint32_t b : cutters) {
        if (auto cut = vorAreaFor(a, others[b])) clipper->addClippingPolygon(cut);
    }
    return clipper->executeClipType(kClipDifference, kFillEvenOdd, kFillNonZero);
}

namespace {

constexpr double kRegionTile = 1024;

uint64_t regionTileOf(const platform::Rect& r) {
    const double cx = std::floor((r.minX() + r.maxX()) / 2 / kRegionTile), cy = std::floor((r.minY() + r.maxY()) / 2 / kRegionTile);
    if (std::isnan(cx) || std::isnan(cy)) return 0;
    const auto ix = static_cast<int64_t>(std::clamp(cx, -1e9, 1e9)), iy = static_cast<int64_t>(std::clamp(cy, -1e9, 1e9));
    return (static_cast<uint64_t>(static_cast<uint32_t>(ix)) << 32) | static_cast<uint32_t>(iy);
}

platform::Rect regionBoundsOf(const std::shared_ptr<VtxPolygon>& poly) {
    if (!poly) return {};
    const auto path = poly->path();
    if (path.empty()) return {};
    ClipperLib::cInt x0 = path[0].X, x1 = x0, y0 = path[0].Y, y1 = y0;
    for (const auto& pt : path) {
        x0 = std::min(x0, pt.X), x1 = std::max(x1, pt.X);
        y0 = std::min(y0, pt.Y), y1 = std::max(y1, pt.Y);
    }
    return platform::Rect{static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1 - x0),
                          static_cast<double>(y1 - y0)};
}

// The union of cells in the given order, as one region: nothing without a cell.
std::optional<VtxPolygonList> regionUnionOf(const std::vector<const VtxPolygonList*>& cells) {
    if (cells.empty()) return std::nullopt;
    if (cells.size() == 1) return *cells.front();
    auto clipper = VtxClipper::clipper();
    clipper->addSubjectPolygons(*cells.front());
    for (std::size_t i = 1; i < cells.size(); ++i) clipper->addClippingPolygons(*cells[i]);
    return clipper->executeClipType(kClipUnion, kFillNonZero, kFillNonZero);
}

}  // namespace

std::optional<VtxPolygonList> kivDiagramm::vorComputeAreaForTimingState(int32_t state, int32_t mode, int64_t layer) {
    // Brings the kept entry up to date and answers the union of all its cells.
    const std::vector<platform::Rect>* unused = nullptr;
    vorKeptAreaForTimingState(state, mode, layer, &unused);
    for (auto& e : timingRegions_->entries) {
        if (e.state != state || e.mode != mode || e.layer != layer) continue;
        if (!e.wholeMade) {
            std::vector<const VtxPolygonList*> cells;
            for (const kivObject* o : e.order) {
                auto it = e.cells.find(o);
                if (it != e.cells.end() && it->second.polygons) cells.push_back(&*it->second.polygons);
            }
            e.whole = regionUnionOf(cells);
            e.wholeMade = true;
        }
        return e.whole;
    }
    return std::nullopt;
}

const std::optional<VtxPolygonList>& kivDiagramm::vorKeptAreaForTimingState(int32_t state, int32_t mode, int64_t layer,
                                                                             const std::vector<platform::Rect>** bounds) {
    // Answers the drawn form: the union of the cells of each tile, which together cover what
    // the union of all cells covers (filled by the non-zero rule, overlaps count once).
    if (!timingRegions_) timingRegions_ = std::make_shared<TimingRegionCache>();
    const uint64_t revision = runstate::revision();
    const double W = rect().width, H = rect().height, F = footerHeight();
    TimingRegionCache::Entry* entry = nullptr;
    for (auto& e : timingRegions_->entries) {
        if (e.state == state && e.mode == mode && e.layer == layer) entry = &e;
    }
    if (!entry) {
        entry = &timingRegions_->entries.emplace_back();
        entry->state = state, entry->mode = mode, entry->layer = layer;
    }
    if (bounds) *bounds = &entry->bounds;
    if (entry->made && entry->revision == revision && entry->width == W && entry->height == H && entry->footer == F)
        return entry->drawn;

    // The members as they are now, and what changed since the entry was made.
    struct Now {
        const kivObject* object;
        platform::Rect rect;
        bool in;
    };
    std::vector<Now> now;
    now.reserve(kivObjects().size());
    for (const auto& o : kivObjects()) {
        if (o->kivType() == ObjectTypeGroup || !o->isInLayer(layer)) continue;
        now.push_back({o.get(), o->rect(), vorTimingState(o, mode) == state});
    }
    bool everything = !entry->made || entry->width != W || entry->height != H || entry->footer != F;
    std::vector<platform::Rect> changed;
    const uint64_t pass = ++entry->pass;
    for (const auto& n : now) {
        auto [it, added] = entry->seen.try_emplace(n.object, TimingRegionCache::Seen{n.rect, n.in, pass});
        if (added) {
            changed.push_back(n.rect);
            continue;
        }
        if (it->second.rect != n.rect || it->second.in != n.in) changed.push_back(n.rect), changed.push_back(it->second.rect);
        it->second = TimingRegionCache::Seen{n.rect, n.in, pass};
    }
    if (entry->seen.size() != now.size()) {
        for (auto it = entry->seen.begin(); it != entry->seen.end();) {
            if (it->second.pass == pass) {
                ++it;
                continue;
            }
            changed.push_back(it->second.rect);  // gone
            it = entry->seen.erase(it);
        }
    }
    for (const auto& r : changed)
        if (!RegionNeighbours::insideCanvas(r, W, H)) everything = true;

    std::vector<platform::Rect> out;
    for (const auto& n : now)
        if (!n.in) out.push_back(n.rect);
    // Made when the first cell needs making.
    std::optional<RegionNeighbours> nearby;
    std::vector<uint32_t> all;

    auto dirtyTile = [&](uint64_t key) { entry->tiles[key].dirty = true; };
    std::vector<uint32_t> first, second;
    entry->order.clear();
    for (const auto& n : now) {
        if (!n.in) continue;
        entry->order.push_back(n.object);
        auto kept = entry->cells.find(n.object);
        bool remake = everything || kept == entry->cells.end() || kept->second.rect != n.rect || kept->second.everyCutter;
        if (!remake) {
            for (const auto& r : changed) {
                if (regionGap(n.rect, r) <= kept->second.reach) {
                    remake = true;
                    break;
                }
            }
        }
        if (!remake) {
            kept->second.pass = pass;
            continue;
        }
        if (kept != entry->cells.end()) dirtyTile(kept->second.tile);
        TimingRegionCache::Cell cell;
        cell.pass = pass;
        cell.rect = n.rect;
        cell.tile = regionTileOf(n.rect);
        const platform::Rect& a = n.rect;
        if (!nearby) {
            nearby.emplace(out, W, H);
            all.resize(out.size());
            for (uint32_t i = 0; i < all.size(); ++i) all[i] = i;
        }
        RegionNeighbours& near = *nearby;
        if (!RegionNeighbours::insideCanvas(a, W, H)) {
            cell.everyCutter = true;
            cell.polygons = vorCellFor(a, out, all);
        } else {
            // A first estimate from the nearest objects, then every object that can still cut it.
            first.clear();
            double reach = kRegionCell;
            for (;; reach *= 2) {
                near.gather(a, reach, first);
                if (first.size() >= kRegionFirstNeighbours || first.size() == out.size() || reach > near.span()) break;
            }
            // With every other object among the first, any new one changes what the search takes.
            cell.reach = first.size() == out.size() ? std::numeric_limits<double>::infinity() : reach;
            std::sort(first.begin(), first.end());
            cell.polygons = vorCellFor(a, out, first);
            if (cell.polygons && !cell.polygons->empty() && first.size() < out.size()) {
                double far = 0;
                for (const auto& poly : *cell.polygons) {
                    if (!poly) continue;
                    for (const auto& pt : poly->path())
                        far = std::max(far, regionDistanceToRect(static_cast<double>(pt.X), static_cast<double>(pt.Y), a));
                }
                const double cutReach = 2 * (far + kRegionSlack);
                cell.reach = std::max(cell.reach, cutReach);
                second = first;
                near.gather(a, cutReach, second);
                if (second.size() != first.size()) {
                    std::sort(second.begin(), second.end());
                    cell.polygons = vorCellFor(a, out, second);
                }
            }
        }
        dirtyTile(cell.tile);
        entry->cells.insert_or_assign(n.object, std::move(cell));
    }
    if (entry->cells.size() != entry->order.size()) {
        for (auto it = entry->cells.begin(); it != entry->cells.end();) {
            if (it->second.pass == pass) {
                ++it;
                continue;
            }
            dirtyTile(it->second.tile);  // no longer in the state
            it = entry->cells.erase(it);
        }
    }

    // Each changed tile unites its cells again, in the diagram's order.
    std::unordered_map<uint64_t, std::vector<const VtxPolygonList*>> members;
    for (const kivObject* o : entry->order) {
        const auto& cell = entry->cells.at(o);
        auto tile = entry->tiles.find(cell.tile);
        if (tile != entry->tiles.end() && tile->second.dirty && cell.polygons) members[cell.tile].push_back(&*cell.polygons);
    }
    bool tilesChanged = !entry->made;
    for (auto it = entry->tiles.begin(); it != entry->tiles.end();) {
        if (it->second.dirty) {
            tilesChanged = true;
            TimingRegionCache::Tile& tile = it->second;
            tile.polygons = regionUnionOf(members[it->first]);
            tile.dirty = false;
            tile.bounds.clear();
            if (tile.polygons)
                for (const auto& poly : *tile.polygons) tile.bounds.push_back(regionBoundsOf(poly));
        }
        if (!it->second.polygons) it = entry->tiles.erase(it);
        else ++it;
    }

    if (tilesChanged) {
        entry->drawn.reset();
        entry->bounds.clear();
        if (!entry->cells.empty() && !entry->tiles.empty()) {
            entry->drawn.emplace();
            for (const auto& [key, tile] : entry->tiles) {
                entry->drawn->insert(entry->drawn->end(), tile.polygons->begin(), tile.polygons->end());
                entry->bounds.insert(entry->bounds.end(), tile.bounds.begin(), tile.bounds.end());
            }
        }
    }
    entry->made = true;
    entry->revision = revision;
    entry->width = W, entry->height = H, entry->footer = F;
    entry->wholeMade = false;
    entry->whole.reset();
    return entry->drawn;
}

std::optional<VtxPolygonList> kivDiagramm::vorAreaForTimingState(int32_t state, int32_t mode, int64_t layer) {
    return vorComputeAreaForTimingState(state, mode, layer);
}

std::optional<VtxPolygonList> kivDiagramm::vorAreaForTimingState(int32_t state) {
    return vorAreaForTimingState(state, timingMode(), activeLayer());
}

void kivDiagramm::vorPathForAreas(const VtxPolygonList& areas, platform::gfx::Context& ctx) {
    for (const auto& poly : areas) {
        if (!poly) continue;
        const auto path = poly->path();
        for (std::size_t i = 0; i < path.size(); ++i) {
            const auto x = static_cast<double>(path[i].X), y = static_cast<double>(path[i].Y);
            if (i == 0) ctx.moveTo(x, y);
            else ctx.lineTo(x, y);
        }
    }
}

void kivDiagramm::vorPathDraw(platform::gfx::Context& ctx, int64_t layer) { vorPathDraw(ctx, layer, std::nullopt); }

void kivDiagramm::vorPathDraw(platform::gfx::Context& ctx, int64_t layer, const std::optional<platform::Rect>& area) {
    if (!isTacticalColoring()) return;
    // Running regions are painted over done ones.
    const std::pair<int32_t, std::pair<int32_t, double>> passes[] = {{kStateDone, {ctDone, 0.15}},
                                                                      {kStateRunning, {ctActive, 0.3}}};
    // A polygon that does not meet the area adds nothing inside it, whatever its winding.
    const std::optional<platform::Rect> wanted = area ? std::optional(area->inset(-2, -2)) : std::nullopt;
    for (const auto& [state, paint] : passes) {
        const std::vector<platform::Rect>* bounds = nullptr;
        const auto& region = vorKeptAreaForTimingState(state, timingMode(), layer, &bounds);
        if (!region) continue;
        VtxPolygonList shown;
        const VtxPolygonList* drawn = &*region;
        if (wanted) {
            for (std::size_t i = 0; i < region->size(); ++i) {
                const platform::Rect& b = (*bounds)[i];
                if (b.maxX() >= wanted->minX() && b.minX() <= wanted->maxX() && b.maxY() >= wanted->minY() &&
                    b.minY() <= wanted->maxY())
                    shown.push_back((*region)[i]);
            }
            if (shown.empty()) continue;
            drawn = &shown;
        }
        ctx.setFillColor(getColor(paint.first).color.withAlpha(paint.second));
        ctx.beginPath();
        vorPathForAreas(*drawn, ctx);
        ctx.fill(platform::gfx::FillRule::NonZero);
    }
}
