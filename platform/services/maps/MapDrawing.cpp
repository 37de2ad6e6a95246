/*
 * Draws a map scene into a graphics context and places pins and callouts. drawMap builds a
 * MapProjection that fits the region into the bounds, then paints from back to front: grid, tiles,
 * pins, the user's position. They share that one projection, so they line up. pinHeadRect,
 * calloutRect and calloutAccessoryRect compute positions from the pin's tip without drawing, and
 * drawPin uses the same three, so a caller that places views or tests touches with them agrees
 * with the picture.
 */
#include "platform/services/maps/MapDrawing.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Font.h"
#include "platform/ui/views/View.h"

namespace platform::services {
namespace {

constexpr double kPinHeight = 28;
constexpr double kPinHead = 14;
constexpr double kCalloutWidth = 180;
constexpr double kCalloutHeight = 30;
constexpr double kCalloutInset = 3;      // from the callout's edge to an accessory
constexpr double kCalloutGap = 6;        // between the callout and the pin's head
constexpr double kCalloutTitleRoom = 100;
constexpr double kNamedAccessory = 24;

gfx::Color pinColor(PinColor c) {
    switch (c) {
        case PinColor::Green: return gfx::Color::rgba(0.2, 0.7, 0.25);
        case PinColor::Purple: return gfx::Color::rgba(0.6, 0.3, 0.8);
        case PinColor::Red: break;
    }
    return gfx::Color::rgba(0.9, 0.2, 0.2);
}

// A grid step in degrees that gives lines some 40 to 100 points apart.
double gridStep(double degreesPerPoint) {
    static const double steps[] = {0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1,
                                   0.2,    0.5,    1,      2,     5,     10,    15,   30,   45,   90};
    // Takes the first step that is wide enough: at 0.01 degrees per point, 0.2 gives 20 points and
    // 0.5 gives 50, so 0.5 is chosen.
    for (double s : steps)
        if (s / degreesPerPoint >= 40) return s;
    return 90;
}

void drawGrid(gfx::Context& ctx, const MapProjection& p, MapType type) {
    bool dark = type != MapType::Standard;
    // The ground is filled even when there are tiles, so the grid shows wherever the source has no
    // tile.
    ctx.setFillColor(dark ? gfx::Color::rgba(0.16, 0.22, 0.2) : gfx::Color::rgba(0.93, 0.92, 0.88));
    ctx.fillRect(p.bounds);
    Coordinate topLeft = p.coordinateFor({p.bounds.x, p.bounds.y});
    Coordinate bottomRight = p.coordinateFor({p.bounds.x + p.bounds.width, p.bounds.y + p.bounds.height});
    double step = gridStep((bottomRight.longitude - topLeft.longitude) / std::max(p.bounds.width, 1.0));
    ctx.setLineWidth(1);
    ctx.setStrokeColor(dark ? gfx::Color::white(1, 0.25) : gfx::Color::white(0.6, 0.5));
    ctx.beginPath();
    // Starts at the first multiple of the step inside the view, so lines stay on round degrees
    // when the map moves: from 13.37 with step 0.5 the first is 13.5.
    for (double lon = std::ceil(topLeft.longitude / step) * step; lon <= bottomRight.longitude; lon += step) {
        // The half point centres a line one point wide on a pixel column, which keeps it sharp at
        // scale 1.
        double x = std::round(p.pointFor({0, lon}).x) + 0.5;
        ctx.moveTo(x, p.bounds.y);
        ctx.lineTo(x, p.bounds.y + p.bounds.height);
    }
    // Latitude falls as y grows, so the loop runs from the bottom edge up to the top.
    for (double lat = std::ceil(bottomRight.latitude / step) * step; lat <= topLeft.latitude; lat += step) {
        double y = std::round(p.pointFor({lat, 0}).y) + 0.5;
        ctx.moveTo(p.bounds.x, y);
        ctx.lineTo(p.bounds.x + p.bounds.width, y);
    }
    ctx.stroke();
}

void drawTiles(gfx::Context& ctx, const MapProjection& p, const MapScene& scene) {
    // The zoom whose 256-pixel tiles come closest to one map point per point.
    double pointsPerMapPoint = p.bounds.width / std::max(p.visible.width, 1e-9);
    // With the world 1000 points wide, log2(1000 / 256) is about 1.97 and rounds to zoom 2: four
    // tiles across, each drawn 250 points wide.
    int zoom = std::clamp(static_cast<int>(std::round(std::log2(pointsPerMapPoint * kMapWorldSize / 256))), 0, 20);
    double tileSize = kMapWorldSize / std::pow(2.0, zoom);
    int count = 1 << zoom;
    // Limited to tiles 0 to count - 1, since the visible rectangle can reach past the edge of the
    // world.
    int x0 = std::max(0, static_cast<int>(std::floor(p.visible.origin.x / tileSize)));
    int y0 = std::max(0, static_cast<int>(std::floor(p.visible.origin.y / tileSize)));
    int x1 = std::min(count - 1, static_cast<int>(std::floor((p.visible.origin.x + p.visible.width) / tileSize)));
    int y1 = std::min(count - 1, static_cast<int>(std::floor((p.visible.origin.y + p.visible.height) / tileSize)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (auto image = scene.tiles->tile(zoom, x, y, scene.type)) {
                // The tile's corner relative to the visible one, scaled to points. One scale
                // serves both axes because make gives the rectangle the shape of the bounds.
                double px = p.bounds.x + (x * tileSize - p.visible.origin.x) * pointsPerMapPoint;
                double py = p.bounds.y + (y * tileSize - p.visible.origin.y) * pointsPerMapPoint;
                ctx.drawImage(*image, {px, py, tileSize * pointsPerMapPoint, tileSize * pointsPerMapPoint});
            }
}

void drawPin(gfx::Context& ctx, Point at, const MapScene::Pin& pin) {
    Rect head = pinHeadRect(at);
    ctx.setStrokeColor(gfx::Color::white(0.25));
    ctx.setLineWidth(2);
    ctx.beginPath();
    ctx.moveTo(at.x, at.y);
    ctx.lineTo(at.x, head.y + head.height);
    ctx.stroke();
    ctx.setFillColor(pinColor(pin.style.color));
    ctx.fillEllipse(head);
    ctx.setStrokeColor(gfx::Color::white(0, 0.5));
    ctx.setLineWidth(1);
    ctx.strokeEllipse(head);
    if (!pin.selected || !pin.style.canShowCallout || pin.title.empty()) return;
    gfx::Font font = gfx::Font::systemFont(13);
    Rect box = calloutRect(at, pin.style);
    ctx.setFillColor(gfx::Color::white(1, 0.95));
    ctx.beginPath();
    ctx.addRoundedRect(box, 6);
    ctx.fill();
    // The margin of 8 on each side matches the 16 in calloutRect.
    double left = box.x + 8, right = box.x + box.width - 8;
    for (bool isRight : {false, true}) {
        if (!pin.style.hasAccessory(isRight)) continue;
        Rect a = calloutAccessoryRect(at, pin.style, isRight);
        // A view draws itself over the callout; a named accessory is a dot.
        if (!(isRight ? pin.style.rightAccessoryView : pin.style.leftAccessoryView)) {
            ctx.setFillColor(gfx::Color::rgba(0.2, 0.45, 0.9));
            ctx.fillEllipse({a.x + 2, a.y + 2, a.width - 4, a.height - 4});
        }
        // The title gives way to each accessory and a gap of 4: a named one on the left ends 27
        // points into the box, so the text starts at 31.
        if (isRight) right = a.x - 4;
        else left = a.x + a.width + 4;
    }
    const double lineHeight = 16;
    ctx.drawText(pin.title, {left, box.y + (box.height - lineHeight) / 2, right - left, lineHeight}, font,
                 gfx::Color::black(), gfx::TextAlignment::Left, gfx::LineBreakMode::TruncateTail);
}

// Layout and drawing both take the size from here: the view's current frame if there is a view, 24
// by 24 for a named accessory, else zero.
Size accessorySize(const PinStyle& style, bool right) {
    if (const auto& view = right ? style.rightAccessoryView : style.leftAccessoryView) {
        Rect f = view->frame();
        return {f.width, f.height};
    }
    return style.hasAccessory(right) ? Size{kNamedAccessory, kNamedAccessory} : Size{0, 0};
}

}  // namespace

MapProjection MapProjection::make(const CoordinateRegion& region, const Rect& bounds) {
    MapRect r = mapRectForRegion(region);
    // Keeps an empty region from causing divisions by zero here and in pointFor.
    r.width = std::max(r.width, 1e-9);
    r.height = std::max(r.height, 1e-9);
    // Grow the rectangle to the bounds' shape, keeping its centre.
    double aspect = bounds.width / std::max(bounds.height, 1e-9);
    MapRect v = r;
    // Only one side grows, so the whole region stays visible: 100 by 100 in bounds of 200 by 100
    // becomes 200 by 100, with the origin moved left by 50.
    if (r.width / r.height < aspect) v.width = r.height * aspect;
    else v.height = r.width / aspect;
    v.origin = {r.origin.x + (r.width - v.width) / 2, r.origin.y + (r.height - v.height) / 2};
    return {v, bounds};
}

Point MapProjection::pointFor(Coordinate c) const {
    MapPoint m = mapPointForCoordinate(c);
    return {bounds.x + (m.x - visible.origin.x) / visible.width * bounds.width,
            bounds.y + (m.y - visible.origin.y) / visible.height * bounds.height};
}

// Inverse of pointFor; the bounds need a width and a height, as it divides by both.
Coordinate MapProjection::coordinateFor(Point p) const {
    return coordinateForMapPoint({visible.origin.x + (p.x - bounds.x) / bounds.width * visible.width,
                                  visible.origin.y + (p.y - bounds.y) / bounds.height * visible.height});
}

Rect pinHeadRect(Point at) { return {at.x - kPinHead / 2, at.y - kPinHeight, kPinHead, kPinHead}; }

Rect calloutRect(Point at, const PinStyle& style) {
    const Size left = accessorySize(style, false), right = accessorySize(style, true);
    const double height = std::max(kCalloutHeight, std::max(left.height, right.height) + 2 * kCalloutInset);
    // At least the title's room between the accessories.
    const double sides = (left.width > 0 ? left.width + 4 : 0) + (right.width > 0 ? right.width + 4 : 0);
    // Two views 60 wide need 16 + 128 + 100 = 244; without accessories the minimum of 180 holds.
    const double width = std::max(kCalloutWidth, 16 + sides + kCalloutTitleRoom);
    return {at.x - width / 2, at.y - kPinHeight - kCalloutGap - height, width, height};
}

Rect calloutAccessoryRect(Point at, const PinStyle& style, bool right) {
    Rect box = calloutRect(at, style);
    Size size = accessorySize(style, right);
    return {right ? box.x + box.width - kCalloutInset - size.width : box.x + kCalloutInset,
            box.y + (box.height - size.height) / 2, size.width, size.height};
}

void drawMap(gfx::Context& ctx, const Rect& bounds, const MapScene& scene) {
    if (bounds.width <= 0 || bounds.height <= 0) return;
    MapProjection p = MapProjection::make(scene.region, bounds);
    ctx.save();
    // Tiles and callouts can reach past the bounds; the restore at the end undoes this clip.
    ctx.clipToRect(bounds);
    drawGrid(ctx, p, scene.type);
    if (scene.tiles) drawTiles(ctx, p, scene);
    for (const auto& pin : scene.pins)
        if (!pin.selected) drawPin(ctx, p.pointFor(pin.coordinate), pin);
    // The selected pin and its callout go on top.
    for (const auto& pin : scene.pins)
        if (pin.selected) drawPin(ctx, p.pointFor(pin.coordinate), pin);
    // Painted last, so it covers pins and callouts; the smaller disc leaves a white ring 3 points
    // wide.
    if (scene.userLocation) {
        Point u = p.pointFor(*scene.userLocation);
        ctx.setFillColor(gfx::Color::white(1));
        ctx.fillEllipse({u.x - 9, u.y - 9, 18, 18});
        ctx.setFillColor(gfx::Color::rgba(0.1, 0.45, 0.95));
        ctx.fillEllipse({u.x - 6, u.y - 6, 12, 12});
    }
    ctx.restore();
}

}  // namespace platform::services
