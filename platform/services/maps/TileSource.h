#pragma once
// Ground images for the map, in the usual square tiles of 256 pixels: tile (x, y) of zoom
// z covers 1/2^z of the world in each direction. None is built in (nothing is fetched);
// one that reads tiles from a local cache can be plugged into the map and the snapshotter.
#include <optional>

#include "platform/foundation/files/Image.h"
#include "platform/services/maps/MapAnnotation.h"

namespace platform::services {

class TileSource {
public:
    virtual ~TileSource() = default;
    // The tile, or nothing (the grid shows through). Called on any thread.
    virtual std::optional<Image> tile(int zoom, int x, int y, MapType type) = 0;
};

}  // namespace platform::services
