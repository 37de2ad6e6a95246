// The map picker over the grid map: positioning, placing with the accuracy from the visible
// width, the address from reverse geocoding (or kept where geocoding is unavailable), the
// region remembered only with a centre other than (0, 0), the map type, the snapshot icon and
// the read-only picker.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "management/kivLocationIconView.h"
#include "management/kivMapViewController.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/files/Image.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/services/maps/FakeGeocoder.h"
#include "platform/services/maps/MapView.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/management/LocationTestSupport.h"
#include "tests/ui/ControllerTestSupport.h"

namespace maps = platform::services;
using platform::RunLoop;

namespace {

struct MapOwner : kivMapViewControllerDelegate {
    std::shared_ptr<kivLocation> placed;
    int changes = 0;
    std::shared_ptr<kivLocation> location() override { return placed; }
    void locationDidChanged() override { ++changes; }
};

class MapPicker : public loctest::LocationFixture {
protected:
    void SetUp() override {
        LocationFixture::SetUp();
        fake = std::make_shared<maps::FakeGeocoder>();
        owner = std::make_shared<MapOwner>();
    }
    void useFakeGeocoder() {
        maps::Geocoder::setFactory([f = fake] { return f; });
    }
    // onScreen: in a window on the phone, so taps go through real touches.
    std::shared_ptr<kivMapViewController> open(const std::shared_ptr<kivLocation>& l, bool canEdit = true,
                                               bool onScreen = false) {
        owner->placed = l;
        auto picker = kivMapViewController::initWithDelegate(owner, canEdit);
        root = std::make_shared<platform::ui::ViewController>();
        nav = std::make_shared<platform::ui::NavigationController>(root);
        nav->pushViewController(picker, false);
        if (onScreen) {
            screen = std::make_unique<uitest::Screen>(platform::ui::Idiom::Phone, true);
            screen->show(nav);
        }
        picker->view();
        return picker;
    }
    static std::shared_ptr<maps::PointAnnotation> ownPin(kivMapViewController& picker) {
        for (const auto& a : picker.mapView()->annotations())
            if (a->annotationType == kivMapViewAnnotation::kOwn) return a;
        return nullptr;
    }
    std::shared_ptr<maps::FakeGeocoder> fake;
    std::shared_ptr<MapOwner> owner;
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<platform::ui::NavigationController> nav;
    std::unique_ptr<uitest::Screen> screen;
};

}  // namespace

TEST_F(MapPicker, PlacedLocationOpensOnItsPinAndAccuracyRoundTrips) {
    auto depot = add(2, std::string("Depot"), std::string("D"));
    depot->setShortName(std::string("Dp"));
    depot->setLatitude(52.5);
    depot->setLongitude(13.4);
    depot->setAccuracy(1000);
    auto picker = open(depot);
    EXPECT_FALSE(picker->placeMarkButton());
    auto pin = ownPin(*picker);
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->title, "Dp");
    EXPECT_EQ(picker->mapView()->selectedAnnotations().front(), pin);
    EXPECT_EQ(picker->mapView()->pinFor(pin.get())->color, maps::PinColor::Red);
    EXPECT_TRUE(picker->mapView()->pinFor(pin.get())->draggable);
    // The callout carries the location's icon view, 30 points square, on the map while the pin
    // is selected; it takes no touches of its own.
    auto icon = std::dynamic_pointer_cast<kivLocationIconView>(picker->mapView()->pinFor(pin.get())->leftAccessoryView);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->location(), depot);
    EXPECT_EQ(icon->frame().width, 30);
    EXPECT_EQ(icon->frame().height, 30);
    EXPECT_EQ(icon->superview(), picker->mapView());
    EXPECT_FALSE(icon->isUserInteractionEnabled());
    // Placing the pin again where the map shows 3 × accuracy gives back the accuracy.
    depot->setAccuracy(0);
    picker->setPlaceTo(pin, false);
    const double visible = picker->mapView()->visibleMapRect().width * maps::metersPerMapPointAtLatitude(52.5);
    EXPECT_NEAR(depot->accuracy(), visible / 3, 1e-6);
    EXPECT_NEAR(depot->accuracy(), 1000, 10);
    EXPECT_TRUE(depot->isNeedSave());
    // A logical position never gets an address, and the owner is told at once.
    EXPECT_FALSE(depot->address());
    EXPECT_EQ(owner->changes, 1);
}

TEST_F(MapPicker, FreshInstallationShowsAnEmptyRegionAndPlacesAMark) {
    auto place = add(0, std::string("Yard"), std::string("Y"));
    auto picker = open(place);
    EXPECT_EQ(picker->mapView()->region().center, (maps::Coordinate{0, 0}));
    EXPECT_EQ(picker->mapView()->mapType(), maps::MapType::Standard);
    EXPECT_EQ(picker->mapTypeControl()->selectedSegmentIndex(), 0);
    ASSERT_TRUE(picker->placeMarkButton());
    // Leaving without a region writes no defaults, not even the map type.
    picker->viewWillDisappear(false);
    auto& defaults = platform::UserDefaults::standard();
    for (const char* key : {kivMapViewController::kLatitudeKey, kivMapViewController::kSpanLongitudeKey,
                            kivMapViewController::kMapTypeKey})
        EXPECT_FALSE(defaults.objectIsPresent(key)) << key;

    // Place mark: a pin at the centre, the button used up, the picker stays.
    picker->mapView()->setRegion(maps::regionWithDistance({48.1, 11.6}, 2000, 2000), false);
    picker->placeMark();
    EXPECT_FALSE(picker->placeMarkButton()->isEnabled());
    EXPECT_NEAR(place->latitude(), 48.1, 1e-9);
    EXPECT_NEAR(place->longitude(), 11.6, 1e-9);
    EXPECT_GT(place->accuracy(), 0);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(owner->changes, 1);
    EXPECT_EQ(nav->topViewController(), picker);
    // Where geocoding is unavailable the address stays as typed.
    EXPECT_FALSE(place->address());

    // Now the region is remembered, with the map type.
    picker->viewWillDisappear(false);
    EXPECT_NEAR(defaults.doubleForKey(kivMapViewController::kLatitudeKey), 48.1, 1e-9);
    EXPECT_NEAR(defaults.doubleForKey(kivMapViewController::kLongitudeKey), 11.6, 1e-9);
    EXPECT_GT(defaults.doubleForKey(kivMapViewController::kSpanLatitudeKey), 0);
    EXPECT_TRUE(defaults.objectIsPresent(kivMapViewController::kMapTypeKey));
}

TEST_F(MapPicker, SecondSegmentStoresHybrid) {
    auto picker = open(add(0, std::string("Yard")));
    picker->mapTypeControl()->setSelectedSegmentIndex(1);
    picker->mapTypeChanged();
    EXPECT_EQ(kivMapViewController::lastMapType(), 2);
    EXPECT_EQ(picker->mapView()->mapType(), maps::MapType::Hybrid);
}

TEST_F(MapPicker, GeographicalPlaceGetsCandidatesAndTheReverseAddress) {
    useFakeGeocoder();
    maps::Placemark found;
    found.name = "Harbour gate";
    found.coordinate = {53.54, 9.98};
    found.horizontalAccuracy = 100;
    fake->forward["Harbour gate, Hamburg"] = {found};
    maps::Placemark there;
    there.name = "Gate 4";
    there.thoroughfare = "Kai";
    there.subThoroughfare = "12";
    there.locality = "Hamburg";
    there.subLocality = "Altona";
    there.administrativeArea = "HH";
    there.subAdministrativeArea = "North";
    there.country = "Germany";
    there.postalCode = "20457";
    fake->reverse[{53.54, 9.98}] = {there};

    auto place = add(0, std::string("Harbour"), std::string("H"));
    place->setAddress(std::string("Harbour gate, Hamburg"));
    auto picker = open(place, true, true);
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(picker->mapView()->annotations().size(), 1u);
    auto candidate = picker->mapView()->annotations().front();
    EXPECT_EQ(candidate->annotationType, kivMapViewAnnotation::kCandidate);
    EXPECT_EQ(picker->mapView()->pinFor(candidate.get())->color, maps::PinColor::Purple);
    EXPECT_NEAR(picker->mapView()->region().center.latitude, 53.54, 1e-9);

    // Dragging a candidate changes nothing in the location.
    picker->mapView()->annotationDragDidEnd(*picker->mapView(), candidate);
    EXPECT_EQ(place->latitude(), 0);

    // "Set location" is a button in the candidate's callout, shown once the candidate is chosen.
    auto set = std::dynamic_pointer_cast<platform::ui::Button>(picker->mapView()->pinFor(candidate.get())->rightAccessoryView);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->titleForState(platform::ui::ControlStateNormal), "Set location");
    EXPECT_EQ(set->frame().width, 100);
    EXPECT_FALSE(set->superview());
    picker->mapView()->selectAnnotation(candidate, false);
    platform::ui::driver::settle();
    ASSERT_TRUE(platform::ui::driver::tapView(*set));
    EXPECT_NEAR(place->latitude(), 53.54, 1e-9);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(place->address(), "Gate 4\nKai 12\nHamburg (Altona)\nHH, North\nGermany\n20457");
    EXPECT_EQ(owner->changes, 1);
    // "Set location" closes the picker once the address has come.
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(MapPicker, TakeShotReplacesTheIconAndCloses) {
    auto place = add(1, std::string("Wiki"));
    place->setLatitude(10);
    place->setLongitude(20);
    place->setAccuracy(500);
    auto picker = open(place);
    picker->takeShot();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!place->icon() && std::chrono::steady_clock::now() < until) {
        RunLoop::main().runUntilIdle();
        std::this_thread::yield();
    }
    ASSERT_TRUE(place->icon());
    EXPECT_GT(place->icon()->size().width, 0);
    EXPECT_TRUE(place->isNeedSave());
    EXPECT_EQ(owner->changes, 1);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(MapPicker, ReadOnlyPickerOnlyShows) {
    auto place = add(0, std::string("Yard"), std::string("Y"));
    place->save();
    auto picker = open(place, false);
    EXPECT_FALSE(picker->placeMarkButton());
    EXPECT_FALSE(picker->takeShotButton()->isEnabled());
    picker->mapView()->setRegion(maps::regionWithDistance({48.1, 11.6}, 2000, 2000), false);
    picker->placeMark();
    picker->takeShot();
    auto pin = std::make_shared<kivMapViewAnnotation>();
    pin->coordinate = {1, 2};
    picker->setPlaceTo(pin, true);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(place->latitude(), 0);
    EXPECT_FALSE(place->icon());
    EXPECT_FALSE(place->isNeedSave());
    EXPECT_EQ(owner->changes, 0);
}
