/*
 * Tests the map from its arithmetic up to its pictures: coordinates to map points and back, pins
 * and callouts under touch, a snapshot drawn to an image, and address look-up. The fixture builds
 * a map of 320 by 480 points centred on one draggable pin, and the touch tests work out their
 * positions from that. Touches go straight to the map as press, move and release, and their
 * effects are read from its callbacks, its region and the pin's coordinate. Snapshots and
 * geocoders answer after the call has returned, so those tests run the main loop before they look
 * at the answer.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/files/Paths.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/graphics/RecordingContext.h"
#include "platform/services/maps/FakeGeocoder.h"
#include "platform/services/maps/MapSnapshotter.h"
#include "platform/services/maps/MapView.h"
#include "tests/services/ServicesTestSupport.h"

using namespace platform;
using namespace platform::services;

namespace {

// Map points start at the north-west corner: x grows eastwards and y southwards, so the highest
// latitude has y 0. For longitude 90 the share of the width is (90 + 180) / 360 = 0.75.
TEST(MapGeometry, ProjectionScaleAndRegions) {
    struct Case {
        Coordinate c;
        double x, y;
    };
    const double w = kMapWorldSize;
    const Case cases[] = {
        {{0, 0}, w / 2, w / 2},
        {{kMapMaxLatitude, -180}, 0, 0},
        {{-kMapMaxLatitude, 180}, w, w},
        {{0, 90}, w * 0.75, w / 2},
    };
    for (const auto& c : cases) {
        MapPoint p = mapPointForCoordinate(c.c);
        EXPECT_NEAR(p.x, c.x, 1e-3) << c.c.latitude << "," << c.c.longitude;
        EXPECT_NEAR(p.y, c.y, 1e-3) << c.c.latitude << "," << c.c.longitude;
    }
    Coordinate berlin{52.52, 13.405};
    // Going to map points and back must return the same place, far more closely than the table
    // above asks.
    Coordinate back = coordinateForMapPoint(mapPointForCoordinate(berlin));
    EXPECT_NEAR(back.latitude, berlin.latitude, 1e-9);
    EXPECT_NEAR(back.longitude, berlin.longitude, 1e-9);

    // The length of the equator in metres, spread over the width of the world.
    EXPECT_NEAR(metersPerMapPointAtLatitude(0), 40075016.686 / w, 1e-6);
    // The scale shrinks with the cosine of the latitude, and cos 60° is one half.
    EXPECT_NEAR(metersPerMapPointAtLatitude(60), metersPerMapPointAtLatitude(0) / 2, 1e-9);

    // A region 3 km square around Berlin covers about 3 km of map points on the ground.
    CoordinateRegion region = regionWithDistance(berlin, 3000, 3000);
    MapRect rect = mapRectForRegion(region);
    // Map points are turned into metres with the scale at Berlin's own latitude; the equator's
    // scale would give a much larger figure.
    EXPECT_NEAR(rect.width * metersPerMapPointAtLatitude(berlin.latitude), 3000, 5);
    EXPECT_NEAR(rect.height * metersPerMapPointAtLatitude(berlin.latitude), 3000, 30);
    // The way back from rectangle to region has to keep both spans and the centre.
    CoordinateRegion again = regionForMapRect(rect);
    EXPECT_NEAR(again.span.longitudeDelta, region.span.longitudeDelta, 1e-9);
    EXPECT_NEAR(again.center.latitude, region.center.latitude, 1e-9) << "the region stays centred on its centre";
    EXPECT_NEAR(again.span.latitudeDelta, region.span.latitudeDelta, 1e-6);
}

struct MapFixture : ::testing::Test {
    void SetUp() override {
        map = std::make_shared<MapView>(Rect{0, 0, 320, 480});
        // Set before the pin is added, so the style is ready when the map asks for it. Type 1
        // gives a purple pin that can be dragged; other types give a red one that stays put.
        map->viewForAnnotation = [](MapView&, const PointAnnotation& a) -> std::optional<PinStyle> {
            PinStyle s;
            s.color = a.annotationType == 1 ? PinColor::Purple : PinColor::Red;
            s.canShowCallout = true;
            s.draggable = a.annotationType == 1;
            s.rightAccessory = "detail";
            return s;
        };
        // Puts the pin's coordinate in the middle of the view, at (160, 240).
        map->setRegion(regionWithDistance(center, 3000, 3000), false);
        pin = std::make_shared<PointAnnotation>();
        pin->coordinate = center;
        pin->title = "Depot";
        pin->annotationType = 1;
        map->addAnnotation(pin);
    }
    Coordinate center{52.52, 13.405};
    std::shared_ptr<MapView> map;
    std::shared_ptr<PointAnnotation> pin;
};

// One run through the gestures, each starting from the state the last one left. The callbacks are
// installed after SetUp, so the region set there is not among the events, and the single list
// checks their order as well as their number.
TEST_F(MapFixture, TapSelectsDragMovesAndEndsAndTheAccessoryReports) {
    std::vector<std::string> events;
    map->didSelectAnnotation = [&](MapView&, const auto& a) { events.push_back("select " + a->title); };
    map->annotationDragDidEnd = [&](MapView&, const auto& a) { events.push_back("drag end " + a->title); };
    map->calloutAccessoryTapped = [&](MapView&, const auto&, bool right) { events.push_back(right ? "right" : "left"); };
    map->regionDidChange = [&](MapView&, bool) { events.push_back("region"); };

    Point at = map->convertCoordinate(center);
    EXPECT_NEAR(at.x, 160, 1e-6);
    EXPECT_NEAR(at.y, 240, 1e-6);
    // The pin's tip marks the coordinate, so its head is above it: 240 - 21 gives y 219.
    Point head = {at.x, at.y - 21};  // on the pin's head
    map->tapAt(head);
    ASSERT_EQ(map->selectedAnnotations().size(), 1u);

    // The accessory is there to tap because the tap before it selected the pin and opened its
    // callout.
    Rect accessory = calloutAccessoryRect(at, *map->pinFor(pin.get()), true);
    map->tapAt({accessory.x + 12, accessory.y + 12});

    map->pressAt(head);
    map->moveTo({head.x + 40, head.y});
    // The whole drag is 50 points right and 10 down, so the pin ends further east and further
    // south.
    map->releaseAt({head.x + 50, head.y + 10});
    EXPECT_GT(pin->coordinate.longitude, center.longitude);
    EXPECT_LT(pin->coordinate.latitude, center.latitude);
    EXPECT_EQ(map->region().center, center) << "dragging a pin does not move the map";

    // Dragging the ground pans the map and reports the new region once.
    map->pressAt({20, 400});
    map->moveTo({60, 400});
    map->releaseAt({80, 400});
    // The ground follows the finger 60 points to the right, which brings land further west to the
    // centre.
    EXPECT_LT(map->region().center.longitude, center.longitude);
    EXPECT_EQ(events, (std::vector<std::string>{"select Depot", "right", "drag end Depot", "region"}));

    // A tap on empty ground deselects.
    map->tapAt({10, 10});
    EXPECT_TRUE(map->selectedAnnotations().empty());
}

// A pin's style may carry views for its callout: they are on the map exactly while the pin's
// callout shows, where the callout (grown to hold them) places them.
TEST_F(MapFixture, AnAnnotationCarriesItsCalloutView) {
    auto icon = std::make_shared<ui::View>(Rect{0, 0, 30, 30});
    // Needed for the hit test below: a view that took touches would get the tap itself, and the
    // map would not report the accessory.
    icon->setUserInteractionEnabled(false);
    // Replaces the fixture's callback before the new pin is added. The pin from SetUp was added
    // under the old one and carries no view.
    map->viewForAnnotation = [icon](MapView&, const PointAnnotation&) -> std::optional<PinStyle> {
        PinStyle s;
        s.canShowCallout = true;
        s.leftAccessoryView = icon;
        return s;
    };
    auto own = std::make_shared<PointAnnotation>();
    // A little north-west of the centre, well inside the 3 km region, so the pin is in view.
    own->coordinate = {52.525, 13.40};
    own->title = "Yard";
    map->addAnnotation(own);
    std::vector<std::string> taps;
    map->calloutAccessoryTapped = [&](MapView&, const auto& a, bool right) { taps.push_back(a->title + (right ? " right" : " left")); };
    EXPECT_FALSE(icon->superview()) << "no callout before the pin is chosen";

    map->selectAnnotation(own, false);
    ASSERT_EQ(icon->superview(), map.get());
    const PinStyle style = *map->pinFor(own.get());
    Point at = map->convertCoordinate(own->coordinate);
    const Rect box = calloutRect(at, style);
    // 30 points for the view and 3 above and below make 36; the frame checked next starts 3 points
    // in from the box's corner.
    EXPECT_EQ(box.height, 36) << "room for the 30-point view";
    EXPECT_EQ(icon->frame(), (Rect{box.x + 3, box.y + 3, 30, 30}));
    EXPECT_EQ(icon->frame(), calloutAccessoryRect(at, style, false));

    // It goes with the map when the ground is dragged.
    map->pressAt({20, 400});
    map->moveTo({60, 420});
    map->releaseAt({60, 420});
    // The pin's place in the view has moved with the map, so it is worked out again before the
    // frames are compared.
    at = map->convertCoordinate(own->coordinate);
    EXPECT_EQ(icon->frame(), calloutAccessoryRect(at, style, false));

    // A view that takes no touches leaves the tap to the map, which reports the accessory.
    const Point onIcon{icon->frame().midX(), icon->frame().midY()};
    EXPECT_EQ(map->hitTest(onIcon), map.get());
    map->tapAt(onIcon);
    EXPECT_EQ(taps, std::vector<std::string>{"Yard left"});

    // Choosing a pin without views, or none, takes it off the map.
    map->selectAnnotation(pin, false);
    EXPECT_FALSE(icon->superview());
    // The same view must come back when its pin is chosen again, and go once more when nothing is
    // chosen.
    map->selectAnnotation(own, false);
    EXPECT_TRUE(icon->superview());
    map->deselectAnnotation(own.get(), false);
    EXPECT_FALSE(icon->superview());
}

// Sizes are in points and pixels are twice that: 200 by 150 at scale 2 gives 400 by 300.
TEST_F(MapFixture, SnapshotPngShowsTheGridAndThePin) {
    MapSnapshotOptions options;
    options.region = map->region();
    options.size = {200, 150};
    options.scale = 2;
    options.pins = map->scene().pins;
    auto snapshotter = MapSnapshotter::make(options);
    std::optional<Image> image;
    // A marker that the answer overwrites, so the wait ends on success and on failure alike.
    std::string error = "none yet";
    snapshotter->start([&](const std::optional<Image>& i, const std::string& e) {
        image = i;
        error = e;
    });
    ASSERT_TRUE(services_test::runUntil([&] { return error != "none yet"; }));
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->pixelWidth(), 400);
    EXPECT_EQ(image->pixelHeight(), 300);
    image->writeToFile(std::filesystem::path(Paths::temporaryFolder()) / "map-snapshot.png");
    // The purple pin's head sits 21 points above the centre.
    Rgba8 headPixel = image->pixel(200, 2 * (75 - 21));
    // The image centre is (100, 75) in points, so the head is at y 54, which is pixel 108. Blue
    // well above green tells purple from the greyish ground.
    EXPECT_GT(headPixel.b, headPixel.g + 60) << int(headPixel.r) << "," << int(headPixel.g) << "," << int(headPixel.b);
    Rgba8 ground = image->pixel(5, 5);
    EXPECT_EQ(ground.a, 255);
    EXPECT_NEAR(ground.r, 237, 3);
}

TEST(Geocoder, DesktopGeocoderFailsLaterAndFakeAnswersFromItsTable) {
    int calls = 0;
    std::optional<GeocodeError> error;
    // Made before the factory is replaced further down, so this is the desktop geocoder.
    Geocoder::make()->geocodeAddressString("1 Main St", [&](const auto& places, const auto& e) {
        ++calls;
        EXPECT_TRUE(places.empty());
        error = e;
    });
    EXPECT_EQ(calls, 0) << "never inside the call";
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, kGeocodeErrorUnavailable);

    auto fake = std::make_shared<FakeGeocoder>();
    Placemark place;
    place.name = "Depot";
    place.coordinate = {52.5, 13.4};
    fake->reverse[{52.5, 13.4}] = {place};
    // From here on make() returns the fake, whose table has a single place.
    Geocoder::setFactory([fake] { return fake; });
    std::vector<std::string> names;
    Geocoder::make()->reverseGeocodeLocation({52.5, 13.4}, [&](const auto& places, const auto&) {
        for (const auto& p : places) names.push_back(p.name);
    });
    // An address the fake has no entry for. The error still holds "unavailable" from the first
    // part, so the last check also proves that this call answered.
    Geocoder::make()->geocodeAddressString("nowhere", [&](const auto&, const auto& e) { error = e; });
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(names, std::vector<std::string>{"Depot"});
    EXPECT_EQ(error->code, kGeocodeErrorNoResult);
}

}  // namespace
