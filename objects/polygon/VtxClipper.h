#pragma once
// Boolean operations of the clipping library on closed integer polygons. Added paths stay
// until clear(), so the same inputs can be executed again with another clip type.
#include <cstdint>
#include <optional>

#include <polyclipping/clipper.hpp>

#include "objects/polygon/VtxPolygon.h"

// Integer bounds of all added paths: left/top, then right − left and bottom − top.
struct BoundsPoint {
    int64_t x = 0, y = 0;
};
struct BoundsSize {
    int64_t width = 0, height = 0;
};
struct Bounds {
    BoundsPoint origin;
    BoundsSize size;
};

class VtxClipper {
public:
    static std::shared_ptr<VtxClipper> clipper() { return std::make_shared<VtxClipper>(); }

    // Polygon type 0 subject, 1 clip. Answers whether the library took the path: an empty
    // path, a closed one of fewer than 3 distinct points, an open one (the layer clips closed
    // polygons only) or one with coordinates out of the library's range is refused.
    bool addPolygon(const std::shared_ptr<VtxPolygon>& polygon, int polygonType, bool closed);
    // YES when at least one was taken.
    bool addPolygons(const VtxPolygonList& polygons, int polygonType, bool closed);
    bool addSubjectPolygon(const std::shared_ptr<VtxPolygon>& p) { return addPolygon(p, ClipperLib::ptSubject, true); }
    bool addSubjectPolygons(const VtxPolygonList& p) { return addPolygons(p, ClipperLib::ptSubject, true); }
    bool addClippingPolygon(const std::shared_ptr<VtxPolygon>& p) { return addPolygon(p, ClipperLib::ptClip, true); }
    bool addClippingPolygons(const VtxPolygonList& p) { return addPolygons(p, ClipperLib::ptClip, true); }

    // Clip type 0 intersection, 1 union, 2 difference, 3 exclusive or; another value is
    // logged and runs as a difference. Nothing when the library fails; an empty list when
    // nothing was added.
    std::optional<VtxPolygonList> executeClipType(int clipType, int subjectFillType, int clipFillType);
    std::optional<VtxPolygonList> executeClipType(int clipType) {
        return executeClipType(clipType, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    }

    Bounds bounds();
    void clear() {
        clipper_.Clear();
        hasPaths_ = false;
    }

    bool reverseSolution() { return clipper_.ReverseSolution(); }
    void setReverseSolution(bool v) { clipper_.ReverseSolution(v); }
    bool strictlySimple() { return clipper_.StrictlySimple(); }
    void setStrictlySimple(bool v) { clipper_.StrictlySimple(v); }
    bool preserveCollinear() { return clipper_.PreserveCollinear(); }
    void setPreserveCollinear(bool v) { clipper_.PreserveCollinear(v); }

private:
    ClipperLib::Clipper clipper_;
    bool hasPaths_ = false;  // the library reports failure for an empty clipper
};
