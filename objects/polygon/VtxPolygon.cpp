/*
 * Converts between shared polygon objects and the library's plain paths, and wraps the library's
 * simplify, clean and hit-test functions. The static operations follow one route: pathOf or
 * pathsOf copies the input out, the library fills a fresh result, and polygonFromPath or
 * polygonsFromPaths wraps it in new objects. The inputs therefore stay unchanged.
 */
#include "objects/polygon/VtxPolygon.h"

#include "platform/foundation/log/Log.h"

VtxPolygonList VtxPolygon::polygonsFromPaths(const ClipperLib::Paths& paths) {
    VtxPolygonList list;
    list.reserve(paths.size());
    for (const auto& p : paths) list.push_back(polygonFromPath(p));
    return list;
}

// A null item keeps its place as an empty path, so index i of the result still belongs to polygon
// i.
ClipperLib::Paths VtxPolygon::pathsOf(const VtxPolygonList& polygons) {
    ClipperLib::Paths paths;
    paths.reserve(polygons.size());
    for (const auto& p : polygons) paths.push_back(pathOf(p));
    return paths;
}

ClipperLib::Path VtxPolygon::pathOf(const std::shared_ptr<VtxPolygon>& polygon) {
    return polygon ? polygon->path() : ClipperLib::Path{};
}

// VtxClipper::executeClipType uses this too, once for the subject and once for the clip fill.
ClipperLib::PolyFillType VtxPolygon::checkedFillType(int fillType) {
    if (fillType >= ClipperLib::pftEvenOdd && fillType <= ClipperLib::pftNegative)
        return static_cast<ClipperLib::PolyFillType>(fillType);
    platform::log::warning("Unknown Polygon Fill Type: " + std::to_string(fillType) + " (something bad might happen)");
    return ClipperLib::pftEvenOdd;
}

// The library refuses coordinates out of its range by throwing; the caller then gets no
// polygons rather than a partial result.
VtxPolygonList VtxPolygon::simplifyPolygon(const std::shared_ptr<VtxPolygon>& polygon, int fillType) {
    // The result is a list because one self-crossing outline can fall apart into several simple
    // ones.
    return simplifyPolygons({polygon}, fillType);
}

VtxPolygonList VtxPolygon::simplifyPolygons(const VtxPolygonList& polygons, int fillType) {
    ClipperLib::Paths out;
    const ClipperLib::PolyFillType fill = checkedFillType(fillType);
    try {
        // The polygons go in together, so overlapping ones can merge and the result need not match
        // the input in number or order.
        ClipperLib::SimplifyPolygons(pathsOf(polygons), out, fill);
    } catch (const ClipperLib::clipperException& e) {
        platform::log::error(std::string("Polygon simplification failed: ") + e.what());
        return {};
    }
    return polygonsFromPaths(out);
}

std::shared_ptr<VtxPolygon> VtxPolygon::cleanPolygon(const std::shared_ptr<VtxPolygon>& polygon, double distance) {
    ClipperLib::Path out;
    ClipperLib::CleanPolygon(pathOf(polygon), out, distance);
    return polygonFromPath(out);
}

// Each polygon is cleaned by itself and keeps its position; one that collapses stays in the list
// as an empty path.
VtxPolygonList VtxPolygon::cleanPolygons(const VtxPolygonList& polygons, double distance) {
    ClipperLib::Paths out;
    ClipperLib::CleanPolygons(pathsOf(polygons), out, distance);
    return polygonsFromPaths(out);
}

bool VtxPolygon::containsPoint(int64_t x, int64_t y) const {
    if (path_.size() < 3) return false;
    // For a square from (0,0) to (10,10), (5,5) gives 1 and (10,5) gives -1, both contained;
    // (11,5) gives 0.
    return ClipperLib::PointInPolygon(ClipperLib::IntPoint(x, y), path_) != 0;  // -1 on the boundary
}

// The points are new objects, so moving one does not move the polygon's vertex.
std::vector<std::shared_ptr<VtxPoint>> VtxPolygon::points() const {
    std::vector<std::shared_ptr<VtxPoint>> list;
    list.reserve(path_.size());
    for (const auto& p : path_) list.push_back(VtxPoint::pointWithX(p.X, p.Y));
    return list;
}

std::string VtxPolygon::description() const {
    std::string text = "<Path ";
    for (std::size_t i = 0; i < path_.size(); ++i) {
        if (i) text += ",";
        text += VtxPoint(path_[i].X, path_[i].Y).description();
    }
    return text + ">";
}
