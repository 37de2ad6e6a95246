#pragma once
// Minimal geometry until the drawing layer's full version of this header lands.
namespace platform {

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace platform
