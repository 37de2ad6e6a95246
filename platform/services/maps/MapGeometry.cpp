/*
 * Converts between coordinates, points on the square projected world, and regions or rectangles of
 * it. The two point conversions are inverses of each other and the region functions are built on
 * them, so a change to one projection formula needs the matching change in the other.
 */
#include "platform/services/maps/MapGeometry.h"

#include <algorithm>
#include <numbers>

namespace platform::services {
namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180; }
double degrees(double radians) { return radians * 180 / std::numbers::pi; }

}  // namespace

MapPoint mapPointForCoordinate(Coordinate c) {
    // Clamping keeps y inside the world square, as the tangent and 1/cos grow without bound
    // towards the poles. Latitude 0, longitude 0 gives x = y = 134217728, the middle of the world.
    double lat = radians(std::clamp(c.latitude, -kMapMaxLatitude, kMapMaxLatitude));
    double x = (c.longitude + 180) / 360 * kMapWorldSize;
    double y = (1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / std::numbers::pi) / 2 * kMapWorldSize;
    return {x, y};
}

Coordinate coordinateForMapPoint(MapPoint p) {
    double lon = p.x / kMapWorldSize * 360 - 180;
    double n = std::numbers::pi * (1 - 2 * p.y / kMapWorldSize);
    return {degrees(std::atan(std::sinh(n))), lon};
}

double metersPerMapPointAtLatitude(double latitude) {
    double lat = std::clamp(latitude, -kMapMaxLatitude, kMapMaxLatitude);
    return 2 * std::numbers::pi * kEarthRadius * std::cos(radians(lat)) / kMapWorldSize;
}

CoordinateRegion regionWithDistance(Coordinate center, double latitudeMeters, double longitudeMeters) {
    double metresPerDegree = 2 * std::numbers::pi * kEarthRadius / 360;
    // The floor avoids dividing by almost zero at a pole. One degree is about 111319 m, so 1113 m
    // each way at latitude 60 (cosine 0.5) gives spans of about 0.01 and 0.02 degrees.
    double cosLat = std::max(std::cos(radians(center.latitude)), 1e-9);
    return {center, {latitudeMeters / metresPerDegree, std::min(longitudeMeters / (metresPerDegree * cosLat), 360.0)}};
}

MapRect mapRectForRegion(const CoordinateRegion& region) {
    // Centred on the centre's map point: Mercator stretches the half of the span nearer the
    // pole, so the span's edges are not equally far from it.
    const auto& c = region.center;
    MapPoint centre = mapPointForCoordinate(c);
    double top = mapPointForCoordinate({c.latitude + region.span.latitudeDelta / 2, c.longitude}).y;
    double bottom = mapPointForCoordinate({c.latitude - region.span.latitudeDelta / 2, c.longitude}).y;
    double width = region.span.longitudeDelta / 360 * kMapWorldSize;
    double height = bottom - top;
    return {{centre.x - width / 2, centre.y - height / 2}, width, height};
}

CoordinateRegion regionForMapRect(const MapRect& rect) {
    // y grows southwards, so the origin is the north-west corner and top minus bottom comes out
    // positive.
    Coordinate top = coordinateForMapPoint(rect.origin);
    Coordinate bottom = coordinateForMapPoint({rect.origin.x + rect.width, rect.origin.y + rect.height});
    Coordinate center = coordinateForMapPoint({rect.origin.x + rect.width / 2, rect.origin.y + rect.height / 2});
    return {center, {top.latitude - bottom.latitude, rect.width / kMapWorldSize * 360}};
}

}  // namespace platform::services
