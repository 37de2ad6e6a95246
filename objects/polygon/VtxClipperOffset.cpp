/*
 * Collects paths with their join and end styles in the library's offsetter, then produces the
 * outlines for a given delta. The style codes are checked on each add, while miter limit and arc
 * tolerance belong to the whole object. Added paths stay until clear(), so one set can be run with
 * several deltas.
 */
#include "objects/polygon/VtxClipperOffset.h"

#include <string>

#include "platform/foundation/log/Log.h"

namespace {

ClipperLib::JoinType checkedJoinType(int joinType) {
    if (joinType >= ClipperLib::jtSquare && joinType <= ClipperLib::jtMiter) return static_cast<ClipperLib::JoinType>(joinType);
    platform::log::warning("Unknown Join Type: " + std::to_string(joinType) + " (something bad might happen)");
    return ClipperLib::jtMiter;
}

// The fallback is a closed line, not the first code: 5 is logged and treated like 1.
ClipperLib::EndType checkedEndType(int endType) {
    if (endType >= ClipperLib::etClosedPolygon && endType <= ClipperLib::etOpenRound) return static_cast<ClipperLib::EndType>(endType);
    platform::log::warning("Unknown End Type: " + std::to_string(endType) + " (something bad might happen)");
    return ClipperLib::etClosedLine;
}

}  // namespace

void VtxClipperOffset::addPolygon(const std::shared_ptr<VtxPolygon>& polygon, int joinType, int endType) {
    const ClipperLib::JoinType join = checkedJoinType(joinType);
    const ClipperLib::EndType end = checkedEndType(endType);
    offset_.AddPath(VtxPolygon::pathOf(polygon), join, end);
}

void VtxClipperOffset::addPolygons(const VtxPolygonList& polygons, int joinType, int endType) {
    // The codes are checked anew for each polygon, so one unknown code with ten polygons logs ten
    // warnings.
    for (const auto& p : polygons) addPolygon(p, joinType, endType);
}

std::optional<VtxPolygonList> VtxClipperOffset::executeDelta(double delta) {
    ClipperLib::Paths solution;
    try {
        offset_.Execute(solution, delta);
    } catch (const ClipperLib::clipperException& e) {
        platform::log::error(std::string("Polygon offsetting failed: ") + e.what());
        return std::nullopt;
    }
    // An empty list is a valid result: a closed 10 by 10 square with delta -6 shrinks to nothing,
    // which differs from the nullopt of a failure.
    return VtxPolygon::polygonsFromPaths(solution);
}
