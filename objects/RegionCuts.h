#pragma once
// The cut of one object by another in the timing-state regions (the part of the canvas on the
// other's side of the separator between them), and whether a cut meets a cell.
#include <polyclipping/clipper.hpp>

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

}  // namespace regioncuts
