#pragma once
// Offsetting (growing or shrinking) of integer polygons by the clipping library.
#include <optional>

#include <polyclipping/clipper.hpp>

#include "objects/polygon/VtxPolygon.h"

class VtxClipperOffset {
public:
    explicit VtxClipperOffset(double miterLimit = 2.0, double arcTolerance = 0.25) : offset_(miterLimit, arcTolerance) {}
    static std::shared_ptr<VtxClipperOffset> clipperOffset() { return std::make_shared<VtxClipperOffset>(); }
    static std::shared_ptr<VtxClipperOffset> clipperOffsetWithMiterLimit(float miterLimit) {
        return std::make_shared<VtxClipperOffset>(miterLimit, 0.25);
    }
    static std::shared_ptr<VtxClipperOffset> clipperOffsetWithArcTolerance(float arcTolerance) {
        return std::make_shared<VtxClipperOffset>(2.0, arcTolerance);
    }
    static std::shared_ptr<VtxClipperOffset> clipperWithMiterLimit(float miterLimit, float arcTolerance) {
        return std::make_shared<VtxClipperOffset>(miterLimit, arcTolerance);
    }

    // Join type 0 square, 1 round, 2 miter (another: logged, miter); end type 0 closed
    // polygon, 1 closed line, 2 open butt, 3 open square, 4 open round (another: logged,
    // closed line).
    void addPolygon(const std::shared_ptr<VtxPolygon>& polygon, int joinType, int endType);
    void addPolygons(const VtxPolygonList& polygons, int joinType, int endType);
    // The added paths grown by `delta` (shrunk when negative); nothing when the library fails.
    std::optional<VtxPolygonList> executeDelta(double delta);
    void clear() { offset_.Clear(); }

    double miterLimit() const { return offset_.MiterLimit; }
    void setMiterLimit(double v) { offset_.MiterLimit = v; }
    double arcTolerance() const { return offset_.ArcTolerance; }
    void setArcTolerance(double v) { offset_.ArcTolerance = v; }

private:
    ClipperLib::ClipperOffset offset_;
};
