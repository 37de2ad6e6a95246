/*
 * Keeps the region, annotations and selection, builds a scene from them for each drawing, and
 * turns touches into drags, pans and taps. A touch goes through pressAt, moveTo and releaseAt: the
 * press picks a pin drag, a pan or neither, moves act on that choice, and the release ends it or
 * treats it as a tap. Changes that can move or hide the callout also call placeCalloutViews, since
 * accessory views are subviews whose frames must follow the pin.
 */
#include "platform/services/maps/MapView.h"

#include <algorithm>

#include "platform/ui/views/Touch.h"

namespace platform::services {
namespace {

bool contains(const Rect& r, Point p) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; }

}  // namespace

MapView::MapView(const Rect& frame) : View(frame) {}

// Latitude and span are limited before they are stored; a span of 0 becomes 1e-7 degrees, which
// leaves the projection a width to scale. The centre's longitude is kept as given. animated is
// only passed on to regionDidChange, which is called even if the region is the same as before.
void MapView::setRegion(const CoordinateRegion& region, bool animated) {
    CoordinateRegion r = region;
    r.center.latitude = std::clamp(r.center.latitude, -kMapMaxLatitude, kMapMaxLatitude);
    r.span.latitudeDelta = std::clamp(r.span.latitudeDelta, 1e-7, 180.0);
    r.span.longitudeDelta = std::clamp(r.span.longitudeDelta, 1e-7, 360.0);
    region_ = r;
    setNeedsDisplay();
    placeCalloutViews();
    if (regionDidChange) regionDidChange(*this, animated);
}

void MapView::setCenterCoordinate(Coordinate center, bool animated) { setRegion({center, region_.span}, animated); }

MapRect MapView::visibleMapRect() const { return MapProjection::make(region_, bounds()).visible; }
Point MapView::convertCoordinate(Coordinate c) const { return MapProjection::make(region_, bounds()).pointFor(c); }
Coordinate MapView::convertPoint(Point p) const { return MapProjection::make(region_, bounds()).coordinateFor(p); }

void MapView::setMapType(MapType type) {
    mapType_ = type;
    setNeedsDisplay();
}

void MapView::setShowsUserLocation(bool shows) {
    showsUserLocation_ = shows;
    setNeedsDisplay();
}

void MapView::setUserLocation(std::optional<Coordinate> location) {
    userLocation_ = location;
    setNeedsDisplay();
}

void MapView::setTileSource(std::shared_ptr<TileSource> tiles) {
    tiles_ = std::move(tiles);
    setNeedsDisplay();
}

void MapView::addAnnotation(const std::shared_ptr<PointAnnotation>& annotation) {
    if (!annotation || std::find(annotations_.begin(), annotations_.end(), annotation) != annotations_.end()) return;
    std::optional<PinStyle> style;
    // The style is asked for once, before the annotation joins the list; setting another callback
    // later does not restyle the pin.
    if (viewForAnnotation) style = viewForAnnotation(*this, *annotation);
    annotations_.push_back(annotation);
    pins_.push_back(style.value_or(PinStyle{}));
    setNeedsDisplay();
}

void MapView::removeAnnotation(const PointAnnotation* annotation) {
    for (std::size_t i = 0; i < annotations_.size(); ++i) {
        if (annotations_[i].get() != annotation) continue;
        // A removed annotation must not stay selected or dragged. Both vectors then lose the same
        // index, or later pins would take their neighbours' styles.
        if (selected_.get() == annotation) selected_.reset();
        if (dragging_.get() == annotation) dragging_.reset();
        annotations_.erase(annotations_.begin() + static_cast<std::ptrdiff_t>(i));
        pins_.erase(pins_.begin() + static_cast<std::ptrdiff_t>(i));
        setNeedsDisplay();
        placeCalloutViews();
        return;
    }
}

void MapView::removeAllAnnotations() {
    annotations_.clear();
    pins_.clear();
    selected_.reset();
    dragging_.reset();
    setNeedsDisplay();
    placeCalloutViews();
}

std::optional<PinStyle> MapView::pinFor(const PointAnnotation* annotation) const {
    for (std::size_t i = 0; i < annotations_.size(); ++i)
        if (annotations_[i].get() == annotation) return pins_[i];
    return std::nullopt;
}

void MapView::selectAnnotation(const std::shared_ptr<PointAnnotation>& annotation, bool) {
    // pinFor doubles as the membership test: an annotation not on the map cannot be selected.
    // Selecting the selected one again reports nothing.
    if (!annotation || !pinFor(annotation.get()) || selected_ == annotation) return;
    selected_ = annotation;
    setNeedsDisplay();
    placeCalloutViews();
    if (didSelectAnnotation) didSelectAnnotation(*this, annotation);
}

void MapView::deselectAnnotation(const PointAnnotation* annotation, bool) {
    if (selected_.get() != annotation) return;
    selected_.reset();
    setNeedsDisplay();
    placeCalloutViews();
}

std::vector<std::shared_ptr<PointAnnotation>> MapView::selectedAnnotations() const {
    if (!selected_) return {};
    return {selected_};
}

MapScene MapView::scene() const {
    MapScene s;
    s.region = region_;
    s.type = mapType_;
    s.tiles = tiles_;
    if (showsUserLocation_) s.userLocation = userLocation_;
    for (std::size_t i = 0; i < annotations_.size(); ++i)
        s.pins.push_back({annotations_[i]->coordinate, pins_[i], annotations_[i]->title, annotations_[i] == selected_});
    return s;
}

void MapView::drawRect(gfx::Context& ctx, const Rect&) { drawMap(ctx, bounds(), scene()); }

void MapView::layoutSubviews() { placeCalloutViews(); }

void MapView::placeCalloutViews() {
    std::vector<std::shared_ptr<ui::View>> shown;
    auto style = selected_ ? pinFor(selected_.get()) : std::nullopt;
    // The callout shows for a selected pin that has one and a title (as drawMap draws it).
    if (style && style->canShowCallout && !selected_->title.empty()) {
        Point at = convertCoordinate(selected_->coordinate);
        for (bool right : {false, true}) {
            const auto& view = right ? style->rightAccessoryView : style->leftAccessoryView;
            if (!view) continue;
            view->setFrame(calloutAccessoryRect(at, *style, right));
            if (view->superview() != this) addSubview(view);
            shown.push_back(view);
        }
    }
    // Only views that dropped out of the callout are removed, so one that stays is not detached
    // and added again. A view that has since moved to another superview is left there.
    for (const auto& old : calloutViews_)
        if (std::find(shown.begin(), shown.end(), old) == shown.end() && old->superview() == this)
            old->removeFromSuperview();
    calloutViews_ = std::move(shown);
}

std::shared_ptr<PointAnnotation> MapView::annotationAt(Point p) const {
    // The topmost pin first: the selected one, then the last added.
    if (selected_ && contains(pinHeadRect(convertCoordinate(selected_->coordinate)), p)) return selected_;
    for (auto it = annotations_.rbegin(); it != annotations_.rend(); ++it)
        if (contains(pinHeadRect(convertCoordinate((*it)->coordinate)), p)) return *it;
    return nullptr;
}

std::optional<bool> MapView::accessoryAt(Point p) const {
    if (!selected_) return std::nullopt;
    auto style = pinFor(selected_.get());
    if (!style || !style->canShowCallout) return std::nullopt;
    Point at = convertCoordinate(selected_->coordinate);
    // The result holds false for the left accessory and true for the right, so callers must test
    // whether there is a value, not the value itself.
    if (style->hasAccessory(false) && contains(calloutAccessoryRect(at, *style, false), p)) return false;
    if (style->hasAccessory(true) && contains(calloutAccessoryRect(at, *style, true), p)) return true;
    return std::nullopt;
}

void MapView::pressAt(Point p) {
    pressed_ = p;
    auto hit = annotationAt(p);
    auto style = hit ? pinFor(hit.get()) : std::nullopt;
    // Only a pin that was already selected can be dragged. A press on another pin starts neither
    // drag nor pan, which leaves the release to select it.
    if (hit && hit == selected_ && style && style->draggable) {
        dragging_ = hit;
        // The pin keeps its place under the finger, wherever on its head it was taken.
        Point at = convertCoordinate(hit->coordinate);
        // With the pin's point at (100, 200) and the finger at (104, 180) the offset is (-4, 20);
        // moving to (110, 180) puts the point at (106, 200).
        dragOffset_ = {at.x - p.x, at.y - p.y};
    }
    else if (!hit && !accessoryAt(p)) panFrom_ = p;
}

void MapView::moveTo(Point p) {
    if (dragging_) {
        dragging_->coordinate = convertPoint({p.x + dragOffset_.x, p.y + dragOffset_.y});
        setNeedsDisplay();
        placeCalloutViews();
    } else if (panFrom_) {
        // The ground follows the finger.
        MapProjection proj = MapProjection::make(region_, bounds());
        MapPoint c = mapPointForCoordinate(region_.center);
        // The centre moves against the finger: 10 points right in a view 200 wide that shows 1000
        // map points takes it 50 map points west. panFrom_ then advances, so each move adds only
        // its own step. regionDidChange waits for the release.
        c.x -= (p.x - panFrom_->x) / bounds().width * proj.visible.width;
        c.y -= (p.y - panFrom_->y) / bounds().height * proj.visible.height;
        region_.center = coordinateForMapPoint(c);
        panFrom_ = p;
        setNeedsDisplay();
        placeCalloutViews();
    }
}

void MapView::releaseAt(Point p) {
    std::optional<Point> start = pressed_;
    pressed_.reset();
    if (dragging_) {
        moveTo(p);
        // The drag is cleared first, so the callback finds none in progress. Pressing and
        // releasing a selected draggable pin without moving also ends here, not as a tap.
        auto dragged = std::move(dragging_);
        dragging_.reset();
        if (annotationDragDidEnd) annotationDragDidEnd(*this, dragged);
        return;
    }
    if (panFrom_) {
        moveTo(p);
        panFrom_.reset();
        // A press on empty ground begins a pan even if the finger never moves. Lifting at the same
        // point goes on to the tap handling, which can then deselect.
        bool moved = start && (start->x != p.x || start->y != p.y);
        if (moved) {
            if (regionDidChange) regionDidChange(*this, false);
            return;
        }
    }
    // Accessories are tried before pins, so a pin head lying under one does not take the tap.
    if (auto side = accessoryAt(p)) {
        if (calloutAccessoryTapped) calloutAccessoryTapped(*this, selected_, *side);
        return;
    }
    if (auto hit = annotationAt(p)) selectAnnotation(hit, true);
    else if (selected_) deselectAnnotation(selected_.get(), true);
}

void MapView::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
    if (auto t = touches.anyObject()) pressAt(t->locationInView(this));
}
void MapView::touchesMoved(const ui::TouchSet& touches, const ui::Event&) {
    if (auto t = touches.anyObject()) moveTo(t->locationInView(this));
}
void MapView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
    if (auto t = touches.anyObject()) releaseAt(t->locationInView(this));
}
void MapView::touchesCancelled(const ui::TouchSet&, const ui::Event&) {
    // Drops the gesture without treating it as a tap, so the selection is unchanged.
    pressed_.reset();
    panFrom_.reset();
    dragging_.reset();
}

}  // namespace platform::services
