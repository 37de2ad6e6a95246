#pragma once
// A map on screen: a region of the projected world drawn as a grid (or tiles), with point
// annotations shown as pins, a callout for the selected pin, and the user's position.
// A tap on a pin selects it; a touch that starts on a draggable selected pin drags it and
// ends with the drag-end event; a tap on a callout's accessory reports it. Each region
// change (set by code or by the user) reports regionDidChange.
//
// The accessory views of a pin's style are subviews of the map exactly while that pin's
// callout shows, standing where the callout places them.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/services/maps/MapDrawing.h"
#include "platform/ui/views/View.h"

namespace platform::services {

class MapView : public ui::View {
public:
    explicit MapView(const Rect& frame = {});

    // --- region ---
    const CoordinateRegion& region() const { return region_; }
    void setRegion(const CoordinateRegion& region, bool animated);
    void setCenterCoordinate(Coordinate center, bool animated);
    // The map rectangle the view shows (the region grown to the view's shape).
    MapRect visibleMapRect() const;
    Point convertCoordinate(Coordinate c) const;
    Coordinate convertPoint(Point p) const;

    MapType mapType() const { return mapType_; }
    void setMapType(MapType type);
    bool showsUserLocation() const { return showsUserLocation_; }
    void setShowsUserLocation(bool shows);
    // Where the user is, when known (a location source sets it).
    const std::optional<Coordinate>& userLocation() const { return userLocation_; }
    void setUserLocation(std::optional<Coordinate> location);
    void setTileSource(std::shared_ptr<TileSource> tiles);

    // --- annotations ---
    void addAnnotation(const std::shared_ptr<PointAnnotation>& annotation);
    void removeAnnotation(const PointAnnotation* annotation);
    void removeAllAnnotations();
    const std::vector<std::shared_ptr<PointAnnotation>>& annotations() const { return annotations_; }
    // The pin style of an annotation (asked of viewForAnnotation when it was added).
    std::optional<PinStyle> pinFor(const PointAnnotation* annotation) const;
    void selectAnnotation(const std::shared_ptr<PointAnnotation>& annotation, bool animated);
    void deselectAnnotation(const PointAnnotation* annotation, bool animated);
    std::vector<std::shared_ptr<PointAnnotation>> selectedAnnotations() const;

    // --- the delegate's part ---
    std::function<void(MapView&, bool animated)> regionDidChange;
    // The pin for an annotation; nothing: a red pin without callout.
    std::function<std::optional<PinStyle>(MapView&, const PointAnnotation&)> viewForAnnotation;
    std::function<void(MapView&, const std::shared_ptr<PointAnnotation>&)> didSelectAnnotation;
    std::function<void(MapView&, const std::shared_ptr<PointAnnotation>&)> annotationDragDidEnd;
    // rightAccessory: which of the callout's accessories was tapped.
    std::function<void(MapView&, const std::shared_ptr<PointAnnotation>&, bool rightAccessory)> calloutAccessoryTapped;

    // The scene drawn now (what a snapshot of this view would show).
    MapScene scene() const;

    void drawRect(gfx::Context& ctx, const Rect& dirty) override;
    void layoutSubviews() override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;

    // The same as a touch at `p` going down, moving to `to` and lifting (tests, hosts).
    void tapAt(Point p) { pressAt(p), releaseAt(p); }
    void pressAt(Point p);
    void moveTo(Point p);
    void releaseAt(Point p);

private:
    std::shared_ptr<PointAnnotation> annotationAt(Point p) const;
    // The callout accessory under p: the selected annotation and which side.
    std::optional<bool> accessoryAt(Point p) const;
    // Puts the selected pin's accessory views in its callout and takes away any other.
    void placeCalloutViews();

    CoordinateRegion region_{{0, 0}, {180, 360}};
    MapType mapType_ = MapType::Standard;
    bool showsUserLocation_ = false;
    std::optional<Coordinate> userLocation_;
    std::shared_ptr<TileSource> tiles_;
    std::vector<std::shared_ptr<PointAnnotation>> annotations_;
    std::vector<PinStyle> pins_;  // parallel to annotations_
    std::vector<std::shared_ptr<ui::View>> calloutViews_;  // the accessory views shown now
    std::shared_ptr<PointAnnotation> selected_;
    std::shared_ptr<PointAnnotation> dragging_;
    Point dragOffset_;
    std::optional<Point> pressed_;
    std::optional<Point> panFrom_;
};

}  // namespace platform::services
