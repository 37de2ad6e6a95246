#pragma once
// The cut of one object by another in the timing-state regions (the part of the canvas on the
// other's side of the separator between them), and whether a cut meets a cell.
#include <polyclipping/clipper.hpp>

#include <vector>

#include "objects/polygon/VtxPolygon.h"
#include "platform/foundation/geometry/Geometry.h"

namespace regioncuts {

// The part of a W x H canvas on b's side of the separator between a and b, as a path with
// integer corners (each coordinate cut toward zero).
ClipperLib::Path cutPath(double W, double H, const platform::Rect& a, const platform::Rect& b);

// Whether the cut and the cell (its polygons) share a point or come within `margin` of each
// other; inside is by the non-zero rule for the cut, the rule cuts are clipped by. The
// margin covers the rounding of the cell's corners: the cell the clipping library meant lies
// within it of the polygons it answered.
bool cutMeets(const ClipperLib::Path& cut, const VtxPolygonList& cell, ClipperLib::cInt margin);

// The cell of `a` asked whether the cuts of many others meet it (within `margin`). Every piece
// of a separator between separated rectangles is the perpendicular bisector of a point of each,
// so a point of b's cut lies no further from b than from the farthest point of a: mayMeet
// rules out, by the cell's box in parts, a b whose cut cannot reach the cell. Of the rest,
// most that miss it lie beyond a line through an edge of its convex hull or of theirs; only
// what that leaves is asked of cutMeets. The answers are cutMeets's. The cell must outlive
// the shape.
class CellShape {
public:
    CellShape(const VtxPolygonList& cell, const platform::Rect& a, ClipperLib::cInt margin);
    // False only where cutMeets(cutPath(.., a, b), cell, margin) is false. False for a box,
    // it is false for every b inside it: a bucket of objects is passed over whole.
    bool mayMeet(const platform::Rect& b) const;
    // cutMeets(cut, cell, margin).
    bool meets(const ClipperLib::Path& cut) const;

private:
    // Whether the hull is apart from the convex points (more than m): the answer of
    // hullsApart over the two, with the hull's side kept per edge.
    bool apartFromHull(const ClipperLib::IntPoint* pts, std::size_t n, double m) const;

    static constexpr int kReachSplit = 4;
    // An edge of the hull: its normal, the hull's extent along it, and the normal's length.
    struct Edge {
        double nx, ny, lo, hi, length;
    };
    struct Part {
        double x0, y0, x1, y1;
        double reach;  // no cut reaching into the part comes from further away
        double reachSquared;
    };
    const VtxPolygonList& cell_;
    platform::Rect a_;
    ClipperLib::cInt margin_;
    ClipperLib::Path hull_;  // empty: every question goes to cutMeets
    std::vector<Edge> edges_;
    std::vector<Part> parts_;
    Part all_{0, 0, 0, 0, 0, 0};  // the box of every part, with the largest reach
};

}  // namespace regioncuts
