/*
 * Pins down the arithmetic of Rect, Point and AffineTransform with small values worked out by
 * hand. Each test builds its own values and shares nothing with the others. Plain rectangle
 * arithmetic is compared exactly, while results that pass through a rotation or an inverse get a
 * tolerance, because those round.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/geometry/Geometry.h"

using platform::AffineTransform;
using platform::Point;
using platform::Rect;

TEST(Geometry, RectHelpersStandardizeNegativeSizes) {
    // A width of -4 from x = 10 spans 6 to 10, and a height of -6 from y = 20 spans 14 to 20.
    Rect r{10, 20, -4, -6};
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.minY(), 14);
    EXPECT_EQ(r.maxY(), 20);
    EXPECT_EQ(r.standardized(), Rect(6, 14, 4, 6));
    EXPECT_TRUE(r.contains(Point{7, 15}));
}

TEST(Geometry, ContainsIsHalfOpen) {
    Rect r{0, 0, 10, 10};
    EXPECT_TRUE(r.contains(Point{0, 0}));
    EXPECT_FALSE(r.contains(Point{10, 5}));
    EXPECT_FALSE(r.contains(Point{5, 10}));
    EXPECT_FALSE(Rect(0, 0, 0, 10).contains(Point{0, 5}));
    // For a rectangle the far edges may coincide: 2 + 8 = 10 still fits, 2 + 9 = 11 does not.
    EXPECT_TRUE(r.contains(Rect(2, 2, 8, 8)));
    EXPECT_FALSE(r.contains(Rect(2, 2, 9, 8)));
}

TEST(Geometry, IntersectionAndUnion) {
    struct Case { Rect a, b, intersection; bool intersects; };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {}, false},  // touching edges do not overlap
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {}, false},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.intersection(c.b), c.intersection);
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
    }
    EXPECT_EQ(Rect(0, 0, 10, 10).unionWith(Rect(20, 5, 5, 10)), Rect(0, 0, 25, 15));
    // A default rectangle adds nothing; counting 0, 0 as a corner would give 8 x 10 instead.
    EXPECT_EQ(Rect().unionWith(Rect(3, 4, 5, 6)), Rect(3, 4, 5, 6));
}

TEST(Geometry, InsetOffsetIntegral) {
    EXPECT_EQ(Rect(0, 0, 10, 10).inset(2, 3), Rect(2, 3, 6, 4));
    EXPECT_EQ(Rect(0, 0, 10, 10).inset(-1, -1), Rect(-1, -1, 12, 12));
    EXPECT_EQ(Rect(1, 2, 3, 4).offset(10, 20), Rect(11, 22, 3, 4));
    // Rounds outward: x from 0.5 to 2.6 becomes 0 to 3, y from 1.2 to 4.1 becomes 1 to 5.
    EXPECT_EQ(Rect(0.5, 1.2, 2.1, 2.9).integral(), Rect(0, 1, 3, 4));
}

TEST(Geometry, TransformsComposeInContextOrder) {
    // translate then scale, as a context would: a point is scaled first, then moved.
    AffineTransform t = AffineTransform().translated(10, 20).scaled(2, 3);
    // 1 * 2 + 10 = 12 and 1 * 3 + 20 = 23; moving first would give 22 and 63.
    Point p = t.apply(Point{1, 1});
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, 23);
    Point q = t.inverted().apply(p);
    EXPECT_NEAR(q.x, 1, 1e-12);
    EXPECT_NEAR(q.y, 1, 1e-12);
    // A quarter turn takes +x to +y (clockwise on screen).
    Point r = AffineTransform::rotation(M_PI / 2).apply(Point{1, 0});
    EXPECT_NEAR(r.x, 0, 1e-12);
    EXPECT_NEAR(r.y, 1, 1e-12);
    Rect box = AffineTransform::rotation(M_PI / 2).apply(Rect{0, 0, 10, 5});
    EXPECT_NEAR(box.x, -5, 1e-9);
    EXPECT_NEAR(box.width, 5, 1e-9);
    EXPECT_NEAR(box.height, 10, 1e-9);
    // A zero x scale cannot be undone, so inverted() answers with the identity.
    EXPECT_TRUE(AffineTransform::scaling(0, 1).inverted().isIdentity());
}
