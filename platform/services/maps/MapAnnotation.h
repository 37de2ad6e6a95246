#pragma once
// What a map shows besides the ground: point annotations and the pins that draw them.
#include <memory>
#include <optional>
#include <string>

#include "platform/services/maps/MapGeometry.h"

namespace platform::ui {
class View;
}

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
    // Callout accessories, named by the caller and drawn as a dot; empty: none.
    std::string leftAccessory;
    std::string rightAccessory;
    // Callout accessories that are views of the caller's (its own size, placed in the callout
    // while the pin is selected); a view stands in for the named accessory of its side. A view
    // that takes no touches lets a tap on it report as the accessory's tap.
    std::shared_ptr<ui::View> leftAccessoryView;
    std::shared_ptr<ui::View> rightAccessoryView;

    bool hasAccessory(bool right) const {
        return right ? (rightAccessoryView || !rightAccessory.empty()) : (leftAccessoryView || !leftAccessory.empty());
    }
};

// The kinds of maps. Without a tile source all of them draw the same grid.
enum class MapType { Standard = 0, Satellite = 1, Hybrid = 2 };

}  // namespace platform::services
