// The polygon wrapper: boolean operations and offsets on shapes of known area, results as
// polygons, failures answered with nothing, and the checks of the library's codes.
#include <gtest/gtest.h>

#include "objects/polygon/VtxClipper.h"
#include "objects/polygon/VtxClipperOffset.h"
#include "objects/polygon/VtxPolygon.h"
#include "platform/foundation/log/Log.h"

namespace {

constexpr int64_t kOutOfRange = int64_t{1} << 62;  // past the library's coordinate range

std::shared_ptr<VtxPolygon> rect(int64_t x, int64_t y, int64_t w, int64_t h) {
    auto p = VtxPolygon::polygon();
    p->addPoint(x, y);
    p->addPoint(x + w, y);
    p->addPoint(x + w, y + h);
    p->addPoint(x, y + h);
    return p;
}

double totalArea(const VtxPolygonList& list) {
    double a = 0;
    for (const auto& p : list) a += std::abs(p->area());
    return a;
}

size_t countContaining(const platform::log::Capture& log, const std::string& text) {
    size_t n = 0;
    for (const auto& e : log.entries()) n += e.message.find(text) != std::string::npos;
    return n;
}

TEST(Polygon, AreaOrientationAndPoints) {
    auto square = rect(0, 0, 10, 10);
    EXPECT_EQ(square->area(), 100);
    EXPECT_EQ(square->orientation(), 0);
    square->reverse();
    EXPECT_EQ(square->area(), -100);
    EXPECT_EQ(square->orientation(), 1);
    EXPECT_EQ(square->count(), 4u);
    EXPECT_EQ(square->points()[1]->description(), "(10,10)");

    auto copy = square->path();
    copy.emplace_back(5, 5);
    EXPECT_EQ(square->count(), 4u);

    auto two = VtxPolygon::polygon();
    two->addPoint(VtxPoint(1, 2));
    two->addPoint(3, 4);
    EXPECT_EQ(two->description(), "<Path (1,2),(3,4)>");
    EXPECT_EQ(two->area(), 0);
    EXPECT_FALSE(two->containsPoint(2, 3));
    two->clear();
    EXPECT_EQ(two->count(), 0u);

    EXPECT_TRUE(square->containsPoint(10, 5));  // on an edge
    EXPECT_TRUE(square->containsPoint(VtxPoint(5, 5)));
    EXPECT_FALSE(square->containsPoint(11, 5));
}

TEST(Polygon, BooleanOperationsOnKnownAreas) {
    // Two 10 x 10 squares overlapping in a 5 x 5 corner.
    auto clipper = VtxClipper::clipper();
    ASSERT_TRUE(clipper->addSubjectPolygon(rect(0, 0, 10, 10)));
    ASSERT_TRUE(clipper->addClippingPolygon(rect(5, 5, 10, 10)));
    struct Case {
        int clipType;
        double area;
        size_t pieces;  // 0: not checked (the two halves of an exclusive or touch at corners)
    };
    for (const Case& c : {Case{0, 25, 1}, Case{1, 175, 1}, Case{2, 75, 1}, Case{3, 150, 0}}) {
        auto result = clipper->executeClipType(c.clipType);  // inputs stay for the next type
        ASSERT_TRUE(result) << c.clipType;
        EXPECT_EQ(totalArea(*result), c.area) << c.clipType;
        if (c.pieces) {
            EXPECT_EQ(result->size(), c.pieces) << c.clipType;
        }
    }
    const Bounds b = clipper->bounds();
    EXPECT_EQ(b.origin.x, 0);
    EXPECT_EQ(b.origin.y, 0);
    EXPECT_EQ(b.size.width, 15);
    EXPECT_EQ(b.size.height, 15);

    // A hole: the difference of a square and an inner square has the area between them.
    auto holed = VtxClipper::clipper();
    holed->addSubjectPolygons({rect(0, 0, 30, 30)});
    holed->addClippingPolygons({rect(10, 10, 10, 10), nullptr});
    auto ring = holed->executeClipType(2);
    ASSERT_TRUE(ring);
    double signedSum = 0;
    for (const auto& p : *ring) signedSum += p->area();
    EXPECT_EQ(std::abs(signedSum), 800);

    clipper->clear();
    EXPECT_EQ(clipper->bounds().size.width, 0);
    auto nothing = clipper->executeClipType(1);
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(nothing->empty());
}

TEST(Polygon, UnknownCodesAreLoggedAndReplaced) {
    auto clipper = VtxClipper::clipper();
    clipper->addSubjectPolygon(rect(0, 0, 10, 10));
    clipper->addClippingPolygon(rect(5, 5, 10, 10));
    {
        platform::log::Capture log;
        auto result = clipper->executeClipType(7, 0, 0);
        ASSERT_TRUE(result);
        EXPECT_EQ(totalArea(*result), 75);  // a difference
        EXPECT_EQ(countContaining(log, "Unknown Clip Type: 7 (something bad might happen)"), 1u);
        EXPECT_EQ(log.entries().size(), 1u);
    }
    {
        // A fill type of 9 is logged and taken as even-odd.
        platform::log::Capture log;
        auto result = clipper->executeClipType(1, 9, 0);
        ASSERT_TRUE(result);
        EXPECT_EQ(totalArea(*result), 175);
        EXPECT_EQ(countContaining(log, "Unknown Polygon Fill Type: 9 (something bad might happen)"), 1u);
    }
    {
        // Overlapping windings: even-odd leaves the overlap out, non-zero keeps it.
        auto twice = std::vector<std::shared_ptr<VtxPolygon>>{rect(0, 0, 10, 10), rect(5, 0, 10, 10)};
        platform::log::Capture log;
        EXPECT_EQ(totalArea(VtxPolygon::simplifyPolygons(twice, 1)), 150);
        EXPECT_EQ(totalArea(VtxPolygon::simplifyPolygons(twice)), 100);
        EXPECT_EQ(totalArea(VtxPolygon::simplifyPolygons(twice, -1)), 100);
        EXPECT_EQ(countContaining(log, "Unknown Polygon Fill Type: -1"), 1u);
    }
}

TEST(Polygon, RefusedInputsAndFailures) {
    auto clipper = VtxClipper::clipper();
    EXPECT_FALSE(clipper->addSubjectPolygon(VtxPolygon::polygon()));
    EXPECT_FALSE(clipper->addSubjectPolygon(nullptr));
    EXPECT_FALSE(clipper->addSubjectPolygons({VtxPolygon::polygon(), VtxPolygon::polygon()}));
    EXPECT_TRUE(clipper->addSubjectPolygons({VtxPolygon::polygon(), rect(0, 0, 4, 4)}));

    platform::log::Capture log;
    // Open paths and out-of-range coordinates are refused, not thrown at the caller.
    EXPECT_FALSE(clipper->addPolygon(rect(0, 0, 4, 4), 0, false));
    EXPECT_TRUE(log.contains("AddPath: Open paths have been disabled."));
    EXPECT_FALSE(clipper->addClippingPolygon(rect(0, 0, kOutOfRange, 4)));
    EXPECT_TRUE(log.contains("Coordinate outside allowed range"));
    EXPECT_FALSE(clipper->addPolygon(rect(0, 0, 4, 4), 5, true));
    // What was taken still clips.
    auto result = clipper->executeClipType(1);
    ASSERT_TRUE(result);
    EXPECT_EQ(totalArea(*result), 16);

    // Simplifying out-of-range coordinates answers nothing.
    EXPECT_TRUE(VtxPolygon::simplifyPolygon(rect(0, 0, kOutOfRange, 4)).empty());
}

TEST(Polygon, CleaningAndSimplifying) {
    auto line = VtxPolygon::polygon();
    line->addPoint(0, 0);
    line->addPoint(5, 5);
    line->addPoint(10, 10);
    auto cleaned = VtxPolygon::cleanPolygon(line);
    ASSERT_NE(cleaned, nullptr);
    EXPECT_EQ(cleaned->count(), 0u);
    EXPECT_EQ(line->count(), 3u);  // the input is left alone

    auto nearly = rect(0, 0, 10, 10);
    nearly->addPoint(0, 5);  // collinear with its neighbours
    EXPECT_EQ(VtxPolygon::cleanPolygons({nearly, nullptr}).size(), 2u);
    nearly->cleanPolygon();
    EXPECT_EQ(nearly->count(), 4u);

    // A bow tie splits into its two triangles.
    auto bow = VtxPolygon::polygon();
    bow->addPoint(0, 0);
    bow->addPoint(10, 10);
    bow->addPoint(10, 0);
    bow->addPoint(0, 10);
    auto parts = VtxPolygon::simplifyPolygon(bow);
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_EQ(totalArea(parts), 50);
}

TEST(Polygon, Offsets) {
    auto offset = VtxClipperOffset::clipperOffset();
    EXPECT_EQ(offset->miterLimit(), 2.0);
    EXPECT_EQ(offset->arcTolerance(), 0.25);
    auto limited = VtxClipperOffset::clipperOffsetWithMiterLimit(3);
    EXPECT_EQ(limited->miterLimit(), 3.0);
    EXPECT_EQ(limited->arcTolerance(), 0.25);

    offset->addPolygon(rect(0, 0, 10, 10), 2, 0);  // miter join, closed polygon
    auto grown = offset->executeDelta(2);
    ASSERT_TRUE(grown);
    ASSERT_EQ(grown->size(), 1u);
    EXPECT_EQ(std::abs((*grown)[0]->area()), 196);
    auto shrunk = offset->executeDelta(-2);
    ASSERT_TRUE(shrunk);
    EXPECT_EQ(totalArea(*shrunk), 36);

    platform::log::Capture log;
    offset->clear();
    offset->addPolygons({rect(0, 0, 10, 10)}, 7, 9);  // miter and closed line
    EXPECT_TRUE(log.contains("Unknown Join Type: 7 (something bad might happen)"));
    EXPECT_TRUE(log.contains("Unknown End Type: 9 (something bad might happen)"));
    auto outline = offset->executeDelta(1);
    ASSERT_TRUE(outline);
    // A closed line makes a band around the outline: an outer and an inner ring.
    EXPECT_EQ(outline->size(), 2u);
}

}  // namespace
