#pragma once
// One closed integer path of the clipping library (the last point joins the first), and the
// library's operations on single paths. Operations that take polygons hand the library
// copies, so only addPoint, cleanPolygon, reverse and clear ever change a polygon.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "objects/polygon/VtxPoint.h"

class VtxPolygon;
using VtxPolygonList = std::vector<std::shared_ptr<VtxPolygon>>;  // a null item: an empty path

class VtxPolygon {
public:
    VtxPolygon() = default;
    explicit VtxPolygon(const ClipperLib::Path& path) : path_(path) {}

    static std::shared_ptr<VtxPolygon> polygon() { return std::make_shared<VtxPolygon>(); }
    static std::shared_ptr<VtxPolygon> polygonFromPath(const ClipperLib::Path& path) {
        return std::make_shared<VtxPolygon>(path);
    }
    // The library's list of paths as polygons, in its order.
    static VtxPolygonList polygonsFromPaths(const ClipperLib::Paths& paths);
    // The paths of the polygons, in order (a null item as an empty path).
    static ClipperLib::Paths pathsOf(const VtxPolygonList& polygons);
    // A copy of the path of `polygon` (empty for null).
    static ClipperLib::Path pathOf(const std::shared_ptr<VtxPolygon>& polygon);

    // Fill type 0 even-odd (the default), 1 non-zero, 2 positive, 3 negative; another value
    // is logged and taken as even-odd.
    static VtxPolygonList simplifyPolygon(const std::shared_ptr<VtxPolygon>& polygon, int fillType = 0);
    static VtxPolygonList simplifyPolygons(const VtxPolygonList& polygons, int fillType = 0);
    static std::shared_ptr<VtxPolygon> cleanPolygon(const std::shared_ptr<VtxPolygon>& polygon, double distance = 1.415);
    static VtxPolygonList cleanPolygons(const VtxPolygonList& polygons, double distance = 1.415);
    // The fill type that goes to the library.
    static ClipperLib::PolyFillType checkedFillType(int fillType);

    ClipperLib::Path path() const { return path_; }
    // The path itself, for reading without a copy while the polygon lives.
    const ClipperLib::Path& pathRef() const { return path_; }
    // Signed area, positive for a counter-clockwise turn with y up; 0 below 3 points.
    double area() const { return ClipperLib::Area(path_); }
    // 1 when the area is negative, else 0.
    int orientation() const { return area() < 0 ? 1 : 0; }
    // Inside or on the boundary; never for fewer than 3 points.
    bool containsPoint(int64_t x, int64_t y) const;
    bool containsPoint(const VtxPoint& p) const { return containsPoint(p.x(), p.y()); }
    std::size_t count() const { return path_.size(); }
    std::vector<std::shared_ptr<VtxPoint>> points() const;
    void addPoint(int64_t x, int64_t y) { path_.emplace_back(x, y); }
    void addPoint(const VtxPoint& p) { addPoint(p.x(), p.y()); }
    void cleanPolygon() { ClipperLib::CleanPolygon(path_); }
    void cleanPolygonDistance(double distance) { ClipperLib::CleanPolygon(path_, distance); }
    void reverse() { ClipperLib::ReversePath(path_); }
    void clear() { path_.clear(); }
    // "<Path (x,y),(x,y)>"
    std::string description() const;

private:
    ClipperLib::Path path_;
};
