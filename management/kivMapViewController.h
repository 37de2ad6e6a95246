#pragma once
// Places a location on the map: its own pin (red, draggable) or, for a location without
// coordinates, the last region looked at and, for a geographical place with an address, the
// places the address names (purple candidates with "Set location"). Placing writes latitude,
// longitude, an accuracy of a third of the visible width in metres and, for geographical
// places, the address found by reverse geocoding. "Take Shot" makes a snapshot of the map the
// location's icon. The picker never saves: its owner does when it next leaves the screen.
//
// Class-wide: the last region (all zero until a region was shown or read) and the last map
// type (1 until read from the user defaults); the region is written to the user defaults when
// a picker disappears, unless its centre is (0, 0). A read-only picker only shows the map.
#include <cstdint>
#include <memory>

#include "management/kivMapViewControllerDelegate.h"
#include "platform/services/maps/MapAnnotation.h"
#include "platform/ui/controllers/ViewController.h"

namespace platform::services {
class Geocoder;
class MapView;
}  // namespace platform::services
namespace platform::ui {
class BarButtonItem;
class SegmentedControl;
class Toolbar;
}  // namespace platform::ui

// A pin of the picker: 0 the location's own, 1 a place found for its address.
class kivMapViewAnnotation : public platform::services::PointAnnotation {
public:
    static constexpr int32_t kOwn = 0;
    static constexpr int32_t kCandidate = 1;
};

class kivMapViewController : public platform::ui::ViewController {
public:
    static constexpr const char* kLatitudeKey = "zendrak.Plenvio:last_region_latitude";
    static constexpr const char* kLongitudeKey = "zendrak.Plenvio:last_region_longitude";
    static constexpr const char* kSpanLatitudeKey = "zendrak.Plenvio:last_region_span_latitude";
    static constexpr const char* kSpanLongitudeKey = "zendrak.Plenvio:last_region_span_longitude";
    static constexpr const char* kMapTypeKey = "zendrak.Plenvio:last_map_type";
    static constexpr const char* kOwnPinIdentifier = "LocationPinAnnotationView";
    static constexpr const char* kCandidatePinIdentifier = "CustomPinAnnotationView";

    // The picker; none without a delegate. The delegate is not owned.
    static std::shared_ptr<kivMapViewController> initWithDelegate(
        const std::shared_ptr<kivMapViewControllerDelegate>& delegate, bool canEdit = true);
    kivMapViewController(std::weak_ptr<kivMapViewControllerDelegate> delegate, bool canEdit);

    std::shared_ptr<kivMapViewControllerDelegate> mapDelegate() const { return mapDelegate_.lock(); }
    bool canEdit() const { return canEdit_; }
    platform::services::MapView* mapView() const { return mapView_.get(); }
    platform::ui::SegmentedControl* mapTypeControl() const { return mapType_.get(); }
    // "Place mark", while the location had no coordinates when the screen was built.
    platform::ui::BarButtonItem* placeMarkButton() const { return placeMark_.get(); }
    platform::ui::BarButtonItem* takeShotButton() const { return takeShot_.get(); }

    // Class-wide memory.
    static platform::services::CoordinateRegion lastRegion();
    static void setLastRegion(const platform::services::CoordinateRegion& region);
    static int64_t lastMapType();
    static void saveRegion();

    void initPosition();
    void setPlaceTo(const std::shared_ptr<platform::services::PointAnnotation>& annotation, bool close);
    void placeMark();
    void setPlace();
    void mapTypeChanged();
    void takeShot();
    void dismiss();

    void loadView() override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<platform::services::PointAnnotation> addPin(platform::services::Coordinate at, std::string title,
                                                                int32_t type);
    void finishPlacing(bool close);

    std::weak_ptr<kivMapViewControllerDelegate> mapDelegate_;
    bool canEdit_ = true;
    std::shared_ptr<platform::services::MapView> mapView_;
    std::shared_ptr<platform::ui::Toolbar> toolbar_;
    std::shared_ptr<platform::ui::SegmentedControl> mapType_;
    std::shared_ptr<platform::ui::BarButtonItem> placeMark_;
    std::shared_ptr<platform::ui::BarButtonItem> takeShot_;
    std::shared_ptr<platform::services::Geocoder> geocoder_;
};
