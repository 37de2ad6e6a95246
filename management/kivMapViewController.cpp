/*
 * Shows a map on which the user gives a location its position or its picture. loadView builds the
 * map with its callbacks, then the toolbar, and ends in initPosition, which chooses the first
 * region and adds the first pins. Dragging the own pin, "Place mark" and "Set location" meet in
 * setPlaceTo, which writes the location and reaches the delegate through finishPlacing, for
 * geographical places only once the geocoder has answered. The delegate is held weakly, so the
 * location is fetched from it again at each use. Region and map type are shared by the pickers of
 * the process and outlive the screen.
 */
#include "management/kivMapViewController.h"

#include <algorithm>
#include <mutex>

#include "core/kivLocation.h"
#include "management/kivLocationIconView.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/text/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/services/maps/Geocoder.h"
#include "platform/services/maps/LocationManager.h"
#include "platform/services/maps/MapSnapshotter.h"
#include "platform/services/maps/MapView.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Toolbar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"

namespace maps = platform::services;
using platform::Rect;

namespace map_picker {
// The map type before it is read from the user defaults; the satellite type reads them again.
constexpr int64_t kUnreadMapType = static_cast<int64_t>(maps::MapType::Satellite);

// Shared by every picker of the process.
struct ClassState {
    // Made by the first picker and kept here, so later pickers use the same manager.
    std::shared_ptr<maps::LocationManager> locationManager;
    maps::CoordinateRegion lastRegion{{0, 0}, {0, 0}};
    int64_t lastMapType = kUnreadMapType;
};

// Built on first use. The handler registered here assigns a fresh value in place, so references
// handed out earlier stay valid, and afterwards the region and map type count as unread again.
ClassState& state() {
    static ClassState s;
    static std::once_flag once;
    std::call_once(once, [] { platform::registerReset("kivMapViewController", [] { s = ClassState{}; }); });
    return s;
}

// The callout's accessories: the location's icon on the own pin, "Set location" on a candidate.
constexpr double kCalloutIconSide = 30;
const Rect kSetLocationFrame{0, 0, 100, 30};
constexpr double kSetLocationFontSize = 13;  // the callout's own text size, so the title fits

// Only the exact point (0, 0) counts as no centre; a point on the equator such as (0, 30) still
// has one.
bool hasCentre(const maps::CoordinateRegion& r) { return r.center.latitude != 0 || r.center.longitude != 0; }

// The address text of a place: its name, then street and number, city (district), region,
// sub-region, country and postal code, each on its own line where present.
std::string addressOf(const maps::Placemark& p) {
    std::string text = p.name;
    // Secondary parts appear only beside their main part: a house number without a street is
    // dropped. Name "Town Hall", street "Main Street", number "5", city "Springfield" and district
    // "Centre" give the three lines "Town Hall", "Main Street 5" and "Springfield (Centre)".
    if (!p.thoroughfare.empty()) {
        text += "\n" + p.thoroughfare;
        if (!p.subThoroughfare.empty()) text += " " + p.subThoroughfare;
    }
    if (!p.locality.empty()) {
        text += "\n" + p.locality;
        if (!p.subLocality.empty()) text += " (" + p.subLocality + ")";
    }
    if (!p.administrativeArea.empty()) {
        text += "\n" + p.administrativeArea;
        if (!p.subAdministrativeArea.empty()) text += ", " + p.subAdministrativeArea;
    }
    if (!p.country.empty()) text += "\n" + p.country;
    if (!p.postalCode.empty()) text += "\n" + p.postalCode;
    return text;
}
}  // namespace map_picker

std::shared_ptr<kivMapViewController> kivMapViewController::initWithDelegate(
    const std::shared_ptr<kivMapViewControllerDelegate>& delegate, bool canEdit) {
    if (!delegate) return nullptr;
    // The picker needs a shared owner, because loadView, initPosition, setPlaceTo and takeShot
    // call shared_from_this(). For the same reason the constructor cannot set up the map
    // callbacks; loadView does.
    return std::make_shared<kivMapViewController>(delegate, canEdit);
}

kivMapViewController::kivMapViewController(std::weak_ptr<kivMapViewControllerDelegate> delegate, bool canEdit)
    : mapDelegate_(std::move(delegate)), canEdit_(canEdit) {
    auto& s = map_picker::state();
    if (!s.locationManager) s.locationManager = std::make_shared<maps::LocationManager>();
    // Asks only while the user has not decided, so opening another picker after an answer does not
    // ask again.
    if (s.locationManager->authorizationStatus() == maps::AuthorizationStatus::NotDetermined)
        s.locationManager->requestWhenInUseAuthorization();
    geocoder_ = maps::Geocoder::make();
}

maps::CoordinateRegion kivMapViewController::lastRegion() { return map_picker::state().lastRegion; }
// Setting a region centred on (0, 0) makes the next initPosition that needs the last region read
// it from the user defaults.
void kivMapViewController::setLastRegion(const maps::CoordinateRegion& region) { map_picker::state().lastRegion = region; }
int64_t kivMapViewController::lastMapType() { return map_picker::state().lastMapType; }

// The map type is written together with the region, so with a centre of (0, 0) neither is stored
// and the earlier defaults stay.
void kivMapViewController::saveRegion() {
    const auto& s = map_picker::state();
    if (!map_picker::hasCentre(s.lastRegion)) return;
    auto& defaults = platform::UserDefaults::standard();
    defaults.setDouble(s.lastRegion.center.latitude, kLatitudeKey);
    defaults.setDouble(s.lastRegion.center.longitude, kLongitudeKey);
    defaults.setDouble(s.lastRegion.span.latitudeDelta, kSpanLatitudeKey);
    defaults.setDouble(s.lastRegion.span.longitudeDelta, kSpanLongitudeKey);
    defaults.setInteger(s.lastMapType, kMapTypeKey);
}

// The order matters: the map type must be known before the map is set up, the callbacks must be in
// place before a pin is added, and the toolbar's control takes its first segment from the finished
// map.
void kivMapViewController::loadView() {
    auto page = std::make_shared<platform::ui::View>(Rect{0, 0, 320, 480});
    page->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    setView(page);
    auto& s = map_picker::state();
    if (s.lastMapType == map_picker::kUnreadMapType) s.lastMapType = platform::UserDefaults::standard().integerForKey(kMapTypeKey);

    mapView_ = std::make_shared<maps::MapView>(Rect{0, 0, 320, 480});
    mapView_->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    mapView_->setShowsUserLocation(true);
    // Only the map view's own types are taken from the defaults; anything else shows the standard map.
    const bool known = s.lastMapType == static_cast<int64_t>(maps::MapType::Satellite) ||
                       s.lastMapType == static_cast<int64_t>(maps::MapType::Hybrid);
    mapView_->setMapType(known ? static_cast<maps::MapType>(s.lastMapType) : maps::MapType::Standard);
    // The callbacks are stored in objects this screen owns, so a strong pointer in them would keep
    // the screen alive in a cycle.
    std::weak_ptr<kivMapViewController> weak = std::static_pointer_cast<kivMapViewController>(shared_from_this());
    const bool editable = canEdit_;
    // Needs no picker, as it writes to the shared state. Read-only pickers record their region
    // too.
    mapView_->regionDidChange = [](maps::MapView& map, bool) { map_picker::state().lastRegion = map.region(); };
    mapView_->viewForAnnotation = [weak, editable](maps::MapView&,
                                                   const maps::PointAnnotation& a) -> std::optional<maps::PinStyle> {
        maps::PinStyle pin;
        pin.animatesDrop = true;
        pin.canShowCallout = true;
        pin.draggable = editable;
        // The annotation's type alone decides colour and accessory, which is why addPin sets it
        // before the pin goes on the map.
        if (a.annotationType == kivMapViewAnnotation::kOwn) {
            pin.color = maps::PinColor::Red;
            // The location's own icon (or type sign) in the callout.
            auto self = weak.lock();
            auto delegate = self ? self->mapDelegate() : nullptr;
            auto icon = std::make_shared<kivLocationIconView>(delegate ? delegate->location() : nullptr,
                                                              Rect{0, 0, map_picker::kCalloutIconSide,
                                                                   map_picker::kCalloutIconSide});
            // The icon is only a picture here and must not take touches.
            icon->setUserInteractionEnabled(false);
            pin.leftAccessoryView = icon;
        } else {
            pin.color = maps::PinColor::Purple;
            if (editable) {
                auto set = platform::ui::Button::create(platform::ui::ButtonType::System, map_picker::kSetLocationFrame);
                set->setTitle(platform::localized("Set location"));
                set->setFont(platform::gfx::Font::systemFont(map_picker::kSetLocationFontSize));
                // The button does not know its pin. setPlace asks the map for the selected
                // annotation, which is the one whose callout is open.
                set->addTarget(set.get(), [weak](platform::ui::Control&) {
                    if (auto self = weak.lock()) self->setPlace();
                }, platform::ui::ControlEventTouchUpInside);
                pin.rightAccessoryView = set;
            }
        }
        return pin;
    };
    // Dropping the own pin stores its new position at once and leaves the screen open. A dragged
    // candidate changes nothing in the location until its "Set location" button is tapped.
    mapView_->annotationDragDidEnd = [weak](maps::MapView&, const std::shared_ptr<maps::PointAnnotation>& a) {
        auto self = weak.lock();
        if (self && a && a->annotationType == kivMapViewAnnotation::kOwn) self->setPlaceTo(a, false);
    };
    page->addSubview(mapView_);

    // 436 + 44 = 480, the page's lower edge; the flexible top margin keeps the bar there when the
    // page grows.
    toolbar_ = std::make_shared<platform::ui::Toolbar>(Rect{0, 436, 320, 44});
    toolbar_->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleTopMargin);
    mapType_ = std::make_shared<platform::ui::SegmentedControl>(
        std::vector<std::string>{platform::localized("Map"), platform::localized("Sattelite")}, Rect{0, 0, 200, 30});
    // Satellite and hybrid both light the second segment, although mapTypeChanged only ever sets
    // hybrid for it.
    mapType_->setSelectedSegmentIndex(mapView_->mapType() != maps::MapType::Standard ? 1 : 0);
    mapType_->addTarget(this, [weak](platform::ui::Control&) {
        if (auto self = weak.lock()) self->mapTypeChanged();
    }, platform::ui::ControlEventValueChanged);
    takeShot_ = platform::ui::BarButtonItem::withTitle(platform::localized("Take Shot"), platform::ui::BarItemStyle::Bordered,
                                                       [weak](platform::ui::BarButtonItem&) {
                                                           if (auto self = weak.lock()) self->takeShot();
                                                       });
    takeShot_->setEnabled(canEdit_);
    toolbar_->setItems({takeShot_, platform::ui::BarButtonItem::flexibleSpace(),
                        platform::ui::BarButtonItem::withCustomView(mapType_)});
    page->addSubview(toolbar_);

    auto delegate = mapDelegate();
    auto location = delegate ? delegate->location() : nullptr;
    // Offered only while both coordinates are zero, the mark of a location not yet placed;
    // otherwise initPosition shows the own pin and a second one is not wanted.
    if (canEdit_ && location && location->latitude() == 0 && location->longitude() == 0) {
        placeMark_ = platform::ui::BarButtonItem::withTitle(platform::localized("Place mark"), platform::ui::BarItemStyle::Plain,
                                                            [weak](platform::ui::BarButtonItem&) {
                                                                if (auto self = weak.lock()) self->placeMark();
                                                            });
        navigationItem().setRightBarButtonItem(placeMark_);
    }
    // Comes last because the pins it adds are styled by viewForAnnotation.
    initPosition();
}

// Fills the pin completely before handing it to the map, then returns it so that the caller can
// select it or store its position.
std::shared_ptr<maps::PointAnnotation> kivMapViewController::addPin(maps::Coordinate at, std::string title, int32_t type) {
    auto pin = std::make_shared<kivMapViewAnnotation>();
    pin->coordinate = at;
    pin->title = std::move(title);
    pin->annotationType = type;
    mapView_->addAnnotation(pin);
    return pin;
}

// Tries in turn the location's own coordinates, the region remembered in this process and the one
// in the user defaults. In the last two cases a geographical place with an address is also looked
// up.
void kivMapViewController::initPosition() {
    auto delegate = mapDelegate();
    auto location = delegate ? delegate->location() : nullptr;
    if (!location || !mapView_) return;
    if (location->latitude() != 0 || location->longitude() != 0) {
        const maps::Coordinate at{location->latitude(), location->longitude()};
        // The accuracy serves as a zoom level: an accuracy of 400 opens a region 1200 metres high
        // and wide.
        mapView_->setRegion(maps::regionWithDistance(at, 3 * location->accuracy(), 3 * location->accuracy()), false);
        mapView_->selectAnnotation(addPin(at, location->shortestName(), kivMapViewAnnotation::kOwn), false);
        return;
    }
    auto& s = map_picker::state();
    if (!map_picker::hasCentre(s.lastRegion)) {
        auto& defaults = platform::UserDefaults::standard();
        // Written into the shared state, so the next picker finds a centre there and does not read
        // the defaults again, unless they held (0, 0).
        s.lastRegion = {{defaults.doubleForKey(kLatitudeKey), defaults.doubleForKey(kLongitudeKey)},
                        {defaults.doubleForKey(kSpanLatitudeKey), defaults.doubleForKey(kSpanLongitudeKey)}};
    }
    mapView_->setRegion(s.lastRegion, false);
    if (location->locationType() != LocationGeographical || !location->address()) return;
    std::weak_ptr<kivMapViewController> weak = std::static_pointer_cast<kivMapViewController>(shared_from_this());
    // The answer may come after the screen has gone, hence the weak pointer. On an error or an
    // empty result the map stays at the region set above.
    geocoder_->geocodeAddressString(*location->address(), [weak](const std::vector<maps::Placemark>& places,
                                                                 const std::optional<maps::GeocodeError>& error) {
        auto self = weak.lock();
        if (!self || error || places.empty() || !self->mapView_) return;
        for (const auto& place : places) self->addPin(place.coordinate, place.name, kivMapViewAnnotation::kCandidate);
        // Every match gets a pin, but the map moves to the first one only. A negative accuracy
        // counts as 0; an accuracy of 100 gives a region of 300 metres.
        const double extent = 3 * std::max(0.0, places.front().horizontalAccuracy);
        self->mapView_->setRegion(maps::regionWithDistance(places.front().coordinate, extent, extent), true);
    });
}

// The one place where coordinates are written. A null annotation, a read-only picker or a missing
// location ends it before anything changes, and the screen then stays open even if close is true.
void kivMapViewController::setPlaceTo(const std::shared_ptr<maps::PointAnnotation>& annotation, bool close) {
    if (!annotation || !canEdit_ || !mapView_) return;
    auto delegate = mapDelegate();
    auto location = delegate ? delegate->location() : nullptr;
    if (!location) return;
    location->setLongitude(annotation->coordinate.longitude);
    location->setLatitude(annotation->coordinate.latitude);
    // A third of the visible width: reopening the picker (3 × accuracy) shows about as much.
    location->setAccuracy(mapView_->visibleMapRect().width *
                          maps::metersPerMapPointAtLatitude(annotation->coordinate.latitude) / 3);
    // Marked before the address is requested, so the new coordinates count as unsaved whether or
    // not an answer arrives.
    location->setIsNeedSave(true);
    if (location->locationType() != LocationGeographical) {
        finishPlacing(close);
        return;
    }
    std::weak_ptr<kivMapViewController> weak = std::static_pointer_cast<kivMapViewController>(shared_from_this());
    std::weak_ptr<kivLocation> weakLocation = location;
    // Picker and location are held separately: the address is still written if the picker has gone
    // but the location lives. On an error or an empty result the previous address stays.
    geocoder_->reverseGeocodeLocation(annotation->coordinate, [weak, weakLocation, close](
                                                                  const std::vector<maps::Placemark>& places,
                                                                  const std::optional<maps::GeocodeError>& error) {
        if (auto l = weakLocation.lock(); l && !error && !places.empty()) {
            l->setAddress(map_picker::addressOf(places.front()));
        }
        // Told in a later turn, whatever the answer.
        platform::dispatchMain([weak, close] {
            if (auto self = weak.lock()) self->finishPlacing(close);
        });
    });
}

// The delegate hears of the change before the screen is popped.
void kivMapViewController::finishPlacing(bool close) {
    if (auto delegate = mapDelegate()) delegate->locationDidChanged();
    if (close) dismiss();
}

// Puts the own pin at the centre of the visible region and stores that position at once. The
// screen stays open so that the pin can be dragged further.
void kivMapViewController::placeMark() {
    if (!canEdit_ || !mapView_) return;
    auto delegate = mapDelegate();
    auto location = delegate ? delegate->location() : nullptr;
    if (!location) return;
    auto pin = addPin(mapView_->region().center, location->shortestName(), kivMapViewAnnotation::kOwn);
    mapView_->selectAnnotation(pin, true);
    // A second tap would add a second own pin.
    if (placeMark_) placeMark_->setEnabled(false);
    setPlaceTo(pin, false);
}

void kivMapViewController::setPlace() {
    if (!mapView_) return;
    auto selected = mapView_->selectedAnnotations();
    // With nothing selected this passes null, which setPlaceTo ignores; otherwise the screen
    // closes once the place is stored.
    setPlaceTo(selected.empty() ? nullptr : selected.front(), true);
}

void kivMapViewController::mapTypeChanged() {
    if (!mapView_ || !mapType_) return;
    // The control stores standard or hybrid, never satellite, so its choice is not taken for the
    // unread marker in loadView.
    mapView_->setMapType(mapType_->selectedSegmentIndex() == 0 ? maps::MapType::Standard : maps::MapType::Hybrid);
    map_picker::state().lastMapType = static_cast<int64_t>(mapView_->mapType());
}

// Copies the region and map type as they are now; the location's coordinates are not touched.
// Without an image the icon stays as it was and the screen remains open.
void kivMapViewController::takeShot() {
    if (!canEdit_ || !mapView_) return;
    maps::MapSnapshotOptions options;
    options.region = mapView_->region();
    options.mapType = mapView_->mapType();
    auto snapshotter = maps::MapSnapshotter::make(options);
    std::weak_ptr<kivMapViewController> weak = std::static_pointer_cast<kivMapViewController>(shared_from_this());
    snapshotter->start([weak](const std::optional<platform::Image>& image, const std::string&) {
        auto self = weak.lock();
        if (!self || !image) return;
        auto delegate = self->mapDelegate();
        auto location = delegate ? delegate->location() : nullptr;
        if (!location) return;
        location->setIcon(std::make_shared<platform::Image>(*image));
        location->setIsNeedSave(true);
        delegate->locationDidChanged();
        self->dismiss();
    });
}

// Pops only while this screen is on top. The geocoder and the snapshot answer later, and by then
// an unconditional pop could remove another screen.
void kivMapViewController::dismiss() {
    if (auto* nav = navigationController(); nav && nav->topViewController().get() == this) nav->popViewController(true);
}

// Read-only pickers save as well, since there is no check of canEdit_ here.
void kivMapViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    saveRegion();
}
