#pragma once
// What a map shows besides the ground: point annotations and the pins that draw them.
#include <optional>
#include <string>

#include "platform/services/maps/MapGeometry.h"

namespace platform::services {

class PointAnnotation {
public:
    Coordinate coordinate;
    std::string title;
    std::string subtitle;
    int annotationType = 0;  // the caller's own kind of annotation
};

enum class PinColor { Red, Green, Purple };

// How one annotation is drawn and what it lets the user do.
struct PinStyle {
    PinColor color = PinColor::Red;
    bool animatesDrop = false;
    bool canShowCallout = false;
    bool draggable = false;
    // Callout accessories, named by the caller; empty: none.
    std::string leftAccessory;
    std::string rightAccessory;
};

// The kinds of maps. Without a tile source all of them draw the same grid.
enum class MapType { Standard = 0, Satellite = 1, Hybrid = 2 };

}  // namespace platform::services
