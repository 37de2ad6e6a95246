/*
 * Collects closed polygons in one library clipper and then runs a boolean operation over
 * everything collected. Numeric codes from the caller are checked before they become library
 * enums, and library exceptions are caught here and logged. hasPaths_ links the two stages: a
 * successful add sets it, executeClipType reads it and clear() resets it.
 */
#include "objects/polygon/VtxClipper.h"

#include <string>

#include "platform/foundation/log/Log.h"

namespace {

void logUnknown(const char* what, int value) {
    platform::log::warning(std::string("Unknown ") + what + ": " + std::to_string(value) + " (something bad might happen)");
}

}  // namespace

// A null polygon arrives as an empty path, which the library refuses, so it ends as false without
// an exception.
bool VtxClipper::addPolygon(const std::shared_ptr<VtxPolygon>& polygon, int polygonType, bool closed) {
    if (!closed) {
        platform::log::error("AddPath: Open paths have been disabled.");
        return false;
    }
    // Only the two codes the library defines; another is not a polygon type at all.
    if (polygonType != ClipperLib::ptSubject && polygonType != ClipperLib::ptClip) {
        logUnknown("Polygon Type", polygonType);
        return false;
    }
    try {
        const bool added = clipper_.AddPath(VtxPolygon::pathOf(polygon), static_cast<ClipperLib::PolyType>(polygonType), true);
        // One accepted path is enough: a later refusal must not reset the flag, since the earlier
        // paths are still in the clipper.
        hasPaths_ = hasPaths_ || added;
        return added;
    } catch (const ClipperLib::clipperException& e) {
        platform::log::error(std::string("AddPath: ") + e.what());
        return false;
    }
}

bool VtxClipper::addPolygons(const VtxPolygonList& polygons, int polygonType, bool closed) {
    bool added = false;
    // The call stands left of ||, so it runs for each item; the other way round, the first success
    // would skip the rest.
    for (const auto& p : polygons) added = addPolygon(p, polygonType, closed) || added;
    return added;
}

std::optional<VtxPolygonList> VtxClipper::executeClipType(int clipType, int subjectFillType, int clipFillType) {
    ClipperLib::ClipType type = ClipperLib::ctDifference;
    if (clipType >= ClipperLib::ctIntersection && clipType <= ClipperLib::ctXor) {
        type = static_cast<ClipperLib::ClipType>(clipType);
    } else {
        logUnknown("Clip Type", clipType);
    }
    const ClipperLib::PolyFillType subjectFill = VtxPolygon::checkedFillType(subjectFillType);
    const ClipperLib::PolyFillType clipFill = VtxPolygon::checkedFillType(clipFillType);
    // This comes after the code checks, so unknown codes are logged even when there is nothing to
    // clip.
    if (!hasPaths_) return VtxPolygonList{};
    ClipperLib::Paths solution;
    try {
        if (!clipper_.Execute(type, solution, subjectFill, clipFill)) return std::nullopt;
    } catch (const ClipperLib::clipperException& e) {
        platform::log::error(std::string("Polygon clipping failed: ") + e.what());
        return std::nullopt;
    }
    return VtxPolygon::polygonsFromPaths(solution);
}

Bounds VtxClipper::bounds() {
    const ClipperLib::IntRect r = clipper_.GetBounds();
    // With left = -5 and right = 20 the width is 25.
    return Bounds{{r.left, r.top}, {r.right - r.left, r.bottom - r.top}};
}
