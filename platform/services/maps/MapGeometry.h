#pragma once
// Map coordinates and the flat map they are projected onto: Web Mercator over a square
// world of 2^28 map points, x growing east from longitude −180°, y growing south from the
// top latitude (±85.0511°, where the square ends).
#include <cmath>

namespace platform::services {

inline constexpr double kMapWorldSize = 268435456.0;  // 2^28 map points
inline constexpr double kMapMaxLatitude = 85.05112877980659;
inline constexpr double kEarthRadius = 6378137.0;  // metres, WGS 84 equator

struct Coordinate {
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const Coordinate&, const Coordinate&) = default;
};
struct CoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
    friend bool operator==(const CoordinateSpan&, const CoordinateSpan&) = default;
};
struct CoordinateRegion {
    Coordinate center;
    CoordinateSpan span;
    friend bool operator==(const CoordinateRegion&, const CoordinateRegion&) = default;
};

struct MapPoint {
    double x = 0, y = 0;
};
struct MapRect {
    MapPoint origin;
    double width = 0, height = 0;
};

MapPoint mapPointForCoordinate(Coordinate c);
Coordinate coordinateForMapPoint(MapPoint p);
// Metres on the ground that one map point covers at a latitude.
double metersPerMapPointAtLatitude(double latitude);
// A region centred on `center` that is `latitudeMeters` tall and `longitudeMeters` wide.
CoordinateRegion regionWithDistance(Coordinate center, double latitudeMeters, double longitudeMeters);
MapRect mapRectForRegion(const CoordinateRegion& region);
CoordinateRegion regionForMapRect(const MapRect& rect);

}  // namespace platform::services
