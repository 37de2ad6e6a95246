#pragma once
// Draws a map: the visible part of the projected world fitted into a rectangle, as a plain
// grid of meridians and parallels (or the tiles of a tile source), then the pins, the
// selected pin's callout and the user's position. The map view and the snapshotter share it.
#include <memory>
#include <vector>

#include "platform/foundation/geometry/Geometry.h"
#include "platform/graphics/Context.h"
#include "platform/services/maps/MapAnnotation.h"
#include "platform/services/maps/TileSource.h"

namespace platform::services {

struct MapScene {
    struct Pin {
        Coordinate coordinate;
        PinStyle style;
        std::string title;
        bool selected = false;
    };
    CoordinateRegion region;
    MapType type = MapType::Standard;
    std::vector<Pin> pins;
    std::optional<Coordinate> userLocation;
    std::shared_ptr<TileSource> tiles;
};

// Where map points land in `bounds`: the region's map rectangle scaled to fill the bounds'
// width or height (whichever fits) and centred.
struct MapProjection {
    MapRect visible;  // the map rectangle the bounds show (the region's, grown to the bounds' shape)
    Rect bounds;
    Point pointFor(Coordinate c) const;
    Coordinate coordinateFor(Point p) const;
    static MapProjection make(const CoordinateRegion& region, const Rect& bounds);
};

void drawMap(gfx::Context& ctx, const Rect& bounds, const MapScene& scene);

// The pin's head as drawn at `at` (the pin's point): the area a touch selects it by.
Rect pinHeadRect(Point at);
// The callout above a selected pin at `at`, tall and wide enough for its accessories, and
// where each accessory stands (a named one is 24 square, a view keeps its size).
Rect calloutRect(Point at, const PinStyle& style);
Rect calloutAccessoryRect(Point at, const PinStyle& style, bool right);

}  // namespace platform::services
